/*
 * Small helpers that create named controls, read text out of boxes and grids, and size grid
 * columns. They keep no state, and missing cells or settings come back as plain defaults, so
 * callers need no checks of their own.
 */
#include "sales/ui/SalesOrderParts.h"

#include "core/Currency.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace OstrevanBas;

namespace SalesOrderUi {

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = Named<QPushButton>(parent, name);
    b->setText(caption);
    return b;
}

QLineEdit *line(QWidget *parent, const QString &name, bool locked)
{
    auto *e = Named<QLineEdit>(parent, name);
    e->setReadOnly(locked);
    return e;
}

// A cell that was never set reads as empty text, which toLongLong then turns into 0.
QString Cell(QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

QString Text(const QVariant &v) { return Db::Text(v); }

QString BoxText(const QPlainTextEdit *box)
{
    QString t = box->toPlainText();
    // Existing pairs are reduced first; otherwise the next step would turn CR LF into CR CR LF.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// The column a counts from 1, and 0 means there is no wide column to shrink.
void ShareColumns(QTableWidget *grid, int a, float shareA, int b, float shareB)
{
    SetColWidths(grid, a, shareA, b, shareB, 0);
    QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem *heading = grid->horizontalHeaderItem(c);
        const int needed = heading ? header->fontMetrics().horizontalAdvance(heading->text()) + 16 : 0;
        if (header->sectionSize(c) < needed) header->resizeSection(c, needed);
    }
    // The wide column gives back what the headings took, so the grid still fits.
    if (a > 0 && a <= grid->columnCount()) {
        int total = 0;
        for (int c = 0; c < grid->columnCount(); ++c) total += header->sectionSize(c);
        const int excess = total - grid->viewport()->width();
        // With columns totalling 860 in a viewport of 800, a wide column of 300 shrinks to 240. It
        // is not taken below 80, so a very narrow grid may still scroll.
        if (excess > 0) header->resizeSection(a - 1, std::max(80, header->sectionSize(a - 1) - excess));
    }
}

// A missing constant and one that does not parse both give "0", so the result is always a number's
// text.
QString GetSurcharge()
{
    const auto row = FindGlobalConstant(QStringLiteral("SURCHARGE"));
    if (!row) return QStringLiteral("0");
    const auto n = Currency::parse(row->value.toString());
    return n ? n->toDbText() : QStringLiteral("0");
}

} // namespace SalesOrderUi
