#pragma once
// Filling the browser's read-only list grids from a query in one pass.
#include <QSqlQuery>

class QTableWidget;

namespace BrowserGrid {

// Sets up a read-only list grid: whole rows selected, one at a time.
void SetUpListGrid(QTableWidget *grid);
// Empties the grid: no rows, no columns, no header.
void Clear(QTableWidget *grid);
// Reads the query (forward only) into the grid: the header row holds the result's
// column names, one row per record. With no record the grid stays empty. Returns
// the number of rows.
int Fill(QTableWidget *grid, QSqlQuery &query);

} // namespace BrowserGrid
