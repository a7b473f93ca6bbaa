#pragma once
// Grid, text-box and window helpers shared by the business windows. The list grids
// are QTableWidgets whose horizontal header is the header row; data rows are the
// table's rows 0..n-1. Widths and heights are given in twips (15 twips = 1 px).
#include "core/Twips.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QComboBox;
class QSqlQuery;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace OstrevanBas {

// Sorts the grid by the clicked column. sortedCol (-1 = none) and ascending are the
// window's sort state for this grid; the header of the sorted column carries "> "
// (ascending) or "< " (descending). A column whose first data cell holds a number
// sorts numerically, any other as text with letter case counting.
void SortGrid(QTableWidget *grid, int clickedColumn, int &sortedCol, bool &ascending);

// The widths (twips, by grid column from 0) that SetColWidths gives a grid of the
// given width and column count. Columns a, b and hidden are numbered from 1, 0 = none.
// Throws AppError for a division by zero (two wide columns on two columns) or a
// width outside the 16-bit range.
QMap<int, int> ColWidthsTwips(double gridWidthTwips, int cols, int a, float shareA, int b, float shareB, int hidden);
// Shares the grid's width among its columns: a and b get their shares, hidden gets 7
// twips, the rest share what is left.
void SetColWidths(QTableWidget *grid, int a, float shareA, int b, float shareB, int hidden);
// Every row gets the height (twips); the header row gets 250 twips.
void SetRowHeights(QTableWidget *grid, int heightTwips);
// Rewrites the column's data cells in the money format; text that is not a number stays.
void FormatMoneyColumn(QTableWidget *grid, int column);

// The text of a grid's cell; empty where the grid holds no item.
QString GridCellText(const QTableWidget *grid, int row, int column);

// What a grid cell shows for a stored value it cannot read.
extern const QString UnreadableCellText;

// The cells of one fill whose stored values cannot be read. The fill goes on: each
// such cell says so, and Report raises one failure for all of them once the grid is
// whole, so that every row is there to be seen and double-clicked.
class UnreadableCells {
public:
    // The text `read` gives, or UnreadableCellText when it throws AppError.
    QString Text(const std::function<QString()> &read);
    int count() const { return m_count; }
    // Throws one AppError for the unreadable cells; nothing when there are none.
    void Report() const;

private:
    int m_count = 0;
    int m_number = 0;
    QString m_description;
};

// The rows of the grid's selection, top to bottom whichever way it was made; the
// current row when nothing is selected.
QList<int> SelectedRows(const QTableWidget *grid);
// A grid with no rows shows nothing at all, not even its header.
void EmptyGrid(QTableWidget *grid);
// Fills the grid in one pass over a forward-only query: the header row shows the column
// names, each cell the value as text (or as `cellText` writes it). No rows: EmptyGrid.
// A cell `cellText` cannot read (AppError) is shown as unreadable; the caller reports
// them through the result once it has finished with the grid.
UnreadableCells FillGridFromQuery(QTableWidget *grid, QSqlQuery &query,
                                  const std::function<QString(int column, const QVariant &value)> &cellText = {});

// Selects the whole text of the focused text box (or of the given one).
void SelectAllText();
void SelectAllText(QWidget *control);
void SetSelStart(QLineEdit *box, int position);
void CaretToEnd(QLineEdit *box);
// Makes the drop-down list of the combo box at least this wide (pixels).
void SetComboDropWidth(QComboBox *combo, int widthPixels);

// Shows a pop-up control of its window (a calendar, a list) at its own size just below
// `under`, moved left or above as far as it must to stay inside the window.
void ShowBelow(QWidget *popup, QWidget *under);

// Freezes the drawing of a window for its lifetime; drawing resumes however the
// scope is left.
class WindowLock {
public:
    explicit WindowLock(QWidget *window);
    ~WindowLock();
    WindowLock(const WindowLock &) = delete;
    WindowLock &operator=(const WindowLock &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasEnabled = true;
};

// One locked window at a time, as callers that lock and unlock in different places
// expect. Prefer WindowLock inside one scope.
void LockWindow(QWidget *window);
void UnlockWindow();

// The hourglass pointer for its lifetime.
class HourGlass {
public:
    HourGlass();
    ~HourGlass();
    HourGlass(const HourGlass &) = delete;
    HourGlass &operator=(const HourGlass &) = delete;
};

} // namespace OstrevanBas
