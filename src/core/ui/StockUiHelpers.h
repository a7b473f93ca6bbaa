#pragma once
// Small window helpers shared by the stock windows: the hourglass and the drawing
// freeze are held by objects so that every way out of a handler releases them.
#include "core/ui/Shell.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace StockUi {

// A database cell as the window shows it: null is empty; trimmed when asked.
inline QString CellText(const QVariant &v, bool trimmed)
{
    if (v.isNull()) return QString();
    const QString s = v.toString();
    return trimmed ? s.trimmed() : s;
}

// Locks a box against typing (combo boxes cannot be read-only, so they are disabled).
inline void SetLocked(QLineEdit *e, bool locked) { e->setReadOnly(locked); }
inline void SetLocked(QPlainTextEdit *e, bool locked) { e->setReadOnly(locked); }
inline void SetLocked(QComboBox *c, bool locked) { c->setEnabled(!locked); }

// Puts the focus on a refused box and selects its text.
// Creates a control under its window-wide name.
template <class T>
T *Named(QWidget *parent, const char *name)
{
    T *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The stock windows' type face.
inline void UseWindowFont(QWidget *w)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    w->setFont(f);
}

// Fills a combo box's list from a lookup list's first cell, with no entry chosen.
template <class List>
void FillCombo(QComboBox *c, const List &list)
{
    c->clear();
    for (int i = 0; i < list.rowCount(); ++i) c->addItem(list.text(0, i));
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

// Refills a sub-category list with the entries of the category (cells: category,
// sub-category), the text typed in the box kept.
template <class List>
void FillSubCategories(QComboBox *c, const List &subCategories, const QString &category)
{
    const QString keep = c->currentText();
    c->clear();
    for (int i = 0; i < subCategories.rowCount(); ++i)
        if (subCategories.text(0, i) == category) c->addItem(subCategories.text(1, i));
    c->setCurrentIndex(-1);
    c->setEditText(keep);
}

// The day number from 30 December 1899 with the time of day as a fraction, as the
// stock windows put it in the status line when they load.
inline QString DayNumberText(const QDateTime &when)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    return QString::number(double(days) + fraction, 'g', 15);
}

inline void FocusAndSelect(QLineEdit *e)
{
    e->setFocus();
    e->selectAll();
}

} // namespace StockUi
