/*
 * Loads a query result into a table widget, buffering all cells first because the row count is
 * known only once a forward-only query has been read to its end. The grid is cleared before
 * reading, so a failed or empty query leaves it without rows, columns or header.
 */
#include "browser/ui/BrowserGrid.h"

#include "data/AppError.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlRecord>
#include <QTableWidget>

namespace BrowserGrid {

void SetUpListGrid(QTableWidget *grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setWordWrap(true);
}

void Clear(QTableWidget *grid)
{
    grid->setRowCount(0);
    grid->setColumnCount(0);
    grid->horizontalHeader()->hide();
}

int Fill(QTableWidget *grid, QSqlQuery &query)
{
    Clear(grid);
    const QSqlRecord record = query.record();
    const int cols = record.count();
    QList<QString> cells;
    int rows = 0;
    while (query.next()) {
        for (int c = 0; c < cols; ++c) {
            const QVariant v = query.value(c);
            cells << (v.isNull() ? QString() : v.toString());
        }
        ++rows;
    }
    // next() returns false both at the end and on an error, so the error must be checked before
    // the rows are trusted as complete.
    if (query.lastError().isValid()) throw AppError(ErrorNumber::Database, query.lastError().text());
    query.finish();
    if (rows == 0) return 0;
    QStringList headings;
    for (int c = 0; c < cols; ++c) headings << record.fieldName(c);
    grid->setColumnCount(cols);
    grid->setHorizontalHeaderLabels(headings);
    grid->setRowCount(rows);
    // The buffer runs row by row: with 3 columns, row 2 column 1 is cell 7. The grid owns the
    // items.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) grid->setItem(r, c, new QTableWidgetItem(cells.at(r * cols + c)));
    grid->horizontalHeader()->show();
    return rows;
}

} // namespace BrowserGrid
