#pragma once
// What the sales order window's files share: its module name, the line's supplier
// column, and the small helpers that build and read its boxes and grids.
#include "core/ui/Shell.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVariant;
class QWidget;

namespace SalesOrderUi {

inline const QString Module = QStringLiteral("SalesOrderFrm");
inline constexpr int SupplierColumn = 8;

template <class T>
T *Named(QWidget *parent, const QString &name)
{
    T *w = new T(parent);
    w->setObjectName(name);
    return w;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption);
QLineEdit *line(QWidget *parent, const QString &name, bool locked = false);
QString Cell(QTableWidget *grid, int row, int col);
QString Text(const QVariant &v);
// A multi-line box's text with the CR LF line breaks the stored texts use.
QString BoxText(const QPlainTextEdit *box);
// The grid's columns shared out, none narrower than its heading.
void ShareColumns(QTableWidget *grid, int a, float shareA, int b, float shareB);
QString GetSurcharge();

} // namespace SalesOrderUi
