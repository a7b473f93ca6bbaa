/*
 * Fills, sorts and sizes table grids, with small helpers for text selection, popup placement,
 * frozen drawing and the wait cursor. A fill buffers the query's rows before it sets cells, and
 * collects unreadable ones in an object the caller reports later. Column shares are worked out in
 * twips, applied in pixels, and kept by a child object of the grid that applies them again when it
 * is resized. Sort state stays with the caller, while LockWindow and UnlockWindow share one static
 * lock.
 */
#include "core/ui/GridHelpers.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

#include "data/AppError.h"
#include "core/Currency.h"
#include "core/Helpers.h"

#include <QApplication>
#include <QEvent>
#include <QComboBox>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace OstrevanBas {

namespace {

using ErrorNumber::DivisionByZero;
using ErrorNumber::Overflow;

QString headerText(QTableWidget *grid, int column)
{
    if (QTableWidgetItem *item = grid->horizontalHeaderItem(column)) return item->text();
    return grid->model()->headerData(column, Qt::Horizontal).toString();
}

void setHeaderText(QTableWidget *grid, int column, const QString &text)
{
    QTableWidgetItem *item = grid->horizontalHeaderItem(column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setHorizontalHeaderItem(column, item);
    }
    item->setText(text);
}

// A width in whole twips: nearest, halves to the even neighbour, within 16 bits.
int toTwips(double value)
{
    const double r = std::nearbyint(value);
    // The range test is negated so that NaN, which fails both comparisons, throws too instead of
    // reaching the cast.
    if (!(r >= -32768.0 && r <= 32767.0)) throw AppError(Overflow, QStringLiteral("Overflow"));
    return static_cast<int>(r);
}

double divide(double a, double b)
{
    if (b == 0.0) throw AppError(DivisionByZero, QStringLiteral("Division by zero"));
    return a / b;
}

int pixels(int twips) { return px(twips); }

} // namespace

void SortGrid(QTableWidget *grid, int clickedColumn, int &sortedCol, bool &ascending)
{
    const int rows = grid->rowCount();
    // An empty grid keeps its sort state and header marks, so the click does not turn the
    // direction.
    if (rows < 1) return;
    if (clickedColumn < 0 || clickedColumn >= grid->columnCount()) return;

    // mid(2) strips the two-character mark before the new one goes on: "> Name" becomes "< Name".
    // The strip is unconditional, so sortedCol must be -1 or name a column whose header carries a
    // mark.
    if (clickedColumn == sortedCol) {
        ascending = !ascending;
        setHeaderText(grid, sortedCol,
                      (ascending ? QStringLiteral("> ") : QStringLiteral("< ")) + headerText(grid, sortedCol).mid(2));
    } else {
        if (sortedCol >= 0 && sortedCol < grid->columnCount())
            setHeaderText(grid, sortedCol, headerText(grid, sortedCol).mid(2));
        sortedCol = clickedColumn;
        ascending = true;
        setHeaderText(grid, sortedCol, QStringLiteral("> ") + headerText(grid, sortedCol));
    }

    const int col = sortedCol;
    // Row 0 alone picks the comparison for the whole column. In a numeric column, text that
    // NumberFromText cannot convert counts as 0, so 5, abc, -2 sorts ascending as -2, abc, 5.
    const bool numeric = IsNumericText(GridCellText(grid, 0, col));
    QList<QString> texts(rows);
    QList<double> numbers(rows);
    for (int r = 0; r < rows; ++r) {
        texts[r] = GridCellText(grid, r, col);
        if (numeric) numbers[r] = NumberFromText(texts[r]).value_or(0.0);
    }
    std::vector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    const bool asc = ascending;
    // Descending swaps the operands rather than negating the result, so equal rows still compare
    // as not less, which std::stable_sort requires, and keep their present order in both
    // directions.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        if (!asc) std::swap(x, y);
        if (numeric) return numbers[x] < numbers[y];
        return QString::compare(texts[x], texts[y], Qt::CaseSensitive) < 0;
    });

    const bool sorting = grid->isSortingEnabled();
    grid->setSortingEnabled(false);
    const int cols = grid->columnCount();
    // takeItem passes ownership here, and the grid is emptied before anything goes back, because
    // setItem deletes an item it replaces. order[r] is the old row that moves to r: ascending
    // texts b, c, a give order 2, 0, 1.
    QList<QList<QTableWidgetItem *>> taken(rows);
    for (int r = 0; r < rows; ++r) {
        taken[r].resize(cols);
        for (int c = 0; c < cols; ++c) taken[r][c] = grid->takeItem(r, c);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (QTableWidgetItem *item = taken[order[r]][c]) grid->setItem(r, c, item);
    grid->setSortingEnabled(sorting);
    // The old selection named rows that have moved.
    grid->clearSelection();
    // NoUpdate moves the current cell without selecting it, so SelectedRows then falls back to row
    // 0.
    grid->setCurrentCell(0, col, QItemSelectionModel::NoUpdate);
}

// For width 9000, 4 columns, a = 2 with share 0.5, b = 0 and hidden = 4, n is 3: column a gets
// 4500 - 30 = 4470 and the other two (9000 - 4470) / 2 - 50 = 2215 each, beside the hidden one's
// 7. With a = 0, b is ignored.
QMap<int, int> ColWidthsTwips(double width, int cols, int a, float shareA, int b, float shareB, int hidden)
{
    QMap<int, int> w;
    // Counting one column as two keeps n - 1 from being zero when a is 1 and nothing is hidden.
    int n = cols == 1 ? 2 : cols;
    const int span = n; // the columns shared out, before the hidden one is taken off
    if (hidden > 0) {
        w[hidden - 1] = 7;
        --n;
    }
    // The hidden column keeps its 7 twips; every other column takes part.
    auto others = [&](int exceptA, int exceptB, int each) {
        for (int c = 0; c < span; ++c)
            if (c != hidden - 1 && c != exceptA && c != exceptB) w[c] = each;
    };
    if (a == 0) {
        others(-1, -1, toTwips(divide(width, n) - 30));
    } else if (a > 0 && b == 0) {
        const int wa = toTwips(width * shareA - 30);
        others(a - 1, -1, toTwips(divide(width - wa, n - 1) - 50));
        w[a - 1] = wa;
    } else if (a > 0 && b > 0) {
        const int wa = toTwips(width * shareA - 30);
        const int wb = toTwips(width * shareB - 30);
        // n already excludes the hidden column, so three columns with one hidden divide by zero
        // here just as two plain ones do.
        others(a - 1, b - 1, toTwips(divide(width - wa - wb, n - 2) - 50));
        w[b - 1] = wb;
        w[a - 1] = wa;
    }
    // Columns the grid does not have (a one-column grid is shared as two) are dropped.
    for (auto it = w.begin(); it != w.end();) it = it.key() >= cols ? w.erase(it) : std::next(it);
    return w;
}

namespace {

void ApplyColWidths(QTableWidget *grid, int a, float shareA, int b, float shareB, int hidden)
{
    // All widths are worked out before a column is touched, so an AppError leaves the grid as it
    // was.
    const QMap<int, int> w =
        ColWidthsTwips(double(grid->width()) * TwipsPerPixel, grid->columnCount(), a, shareA, b, shareB, hidden);
    // A column the rule shares out shows its header whole (the grid scrolls sideways when
    // they do not all fit); a column it leaves without width (the hidden one) stays
    // hidden rather than showing a cut-off header, and so does one given a share of
    // almost no width, at whatever width the grid has.
    constexpr float HidingShare = 0.01f;
    const auto hiding = [&](int col) {
        return (col == a - 1 && shareA < HidingShare) || (col == b - 1 && shareB < HidingShare);
    };
    QHeaderView *header = grid->horizontalHeader();
    for (auto it = w.cbegin(); it != w.cend(); ++it) {
        const int px = qMax(0, pixels(it.value()));
        grid->setColumnHidden(it.key(), hiding(it.key()));
        grid->setColumnWidth(it.key(), it.key() == hidden - 1 || px < 2 ? px : qMax(px, header->sectionSizeHint(it.key())));
    }
}

// A grid is usually filled before its window is laid out, at a width it does not
// keep: the last shares are given out again whenever the grid changes width.
class ColWidthKeeper : public QObject {
public:
    // The grid is the parent, so the keeper dies with it and m_grid cannot outlive its target;
    // SetColWidths also finds the keeper among the grid's children.
    explicit ColWidthKeeper(QTableWidget *grid) : QObject(grid), m_grid(grid) { grid->installEventFilter(this); }
    void set(int a, float shareA, int b, float shareB, int hidden)
    {
        m_a = a;
        m_shareA = shareA;
        m_b = b;
        m_shareB = shareB;
        m_hidden = hidden;
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Without columns, a = 0 would divide by zero. The filter returns false so that the grid
        // still handles its own resize.
        if (event->type() == QEvent::Resize && m_grid->columnCount() > 0) {
            try {
                ApplyColWidths(m_grid, m_a, m_shareA, m_b, m_shareB, m_hidden);
            } catch (const AppError &) {
                // A width the rule cannot share keeps the columns as they are.
            }
        }
        return false;
    }

private:
    QTableWidget *m_grid;
    int m_a = 0, m_b = 0, m_hidden = 0;
    float m_shareA = 0, m_shareB = 0;
};

} // namespace

void SetColWidths(QTableWidget *grid, int a, float shareA, int b, float shareB, int hidden)
{
    ColWidthKeeper *keeper = nullptr;
    // The class has no Q_OBJECT, so qobject_cast would not serve here. Reusing the keeper found
    // holds the grid to one, so older shares are not applied again on a resize.
    for (QObject *child : grid->children())
        if ((keeper = dynamic_cast<ColWidthKeeper *>(child))) break;
    if (!keeper) keeper = new ColWidthKeeper(grid);
    // Stored before applying: if ApplyColWidths throws to the caller, the next resize still tries
    // these shares.
    keeper->set(a, shareA, b, shareB, hidden);
    ApplyColWidths(grid, a, shareA, b, shareB, hidden);
}

void SetRowHeights(QTableWidget *grid, int heightTwips)
{
    const int h = qMax(0, pixels(heightTwips));
    grid->verticalHeader()->setMinimumSectionSize(0);
    for (int r = 0; r < grid->rowCount(); ++r) grid->setRowHeight(r, h);
    grid->horizontalHeader()->setFixedHeight(pixels(250));
}

void FormatMoneyColumn(QTableWidget *grid, int column)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem *item = grid->item(r, column)) item->setText(FormatMoneyText(item->text()));
}

void SelectAllText() { SelectAllText(QApplication::focusWidget()); }

// A null control fails each cast and nothing happens, which covers the case of no focused widget.
// A combo box has a line edit only when editable; the call then recurses into it.
void SelectAllText(QWidget *control)
{
    if (auto *box = qobject_cast<QLineEdit *>(control)) {
        box->setSelection(0, box->text().size());
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        if (combo->lineEdit()) SelectAllText(combo->lineEdit());
    } else if (auto *edit = qobject_cast<QTextEdit *>(control)) {
        edit->selectAll();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->selectAll();
    }
}

void SetSelStart(QLineEdit *box, int position) { box->setCursorPosition(position); }

void CaretToEnd(QLineEdit *box) { box->setCursorPosition(box->text().size()); }

void SetComboDropWidth(QComboBox *combo, int widthPixels) { combo->view()->setMinimumWidth(widthPixels); }

void ShowBelow(QWidget *popup, QWidget *under)
{
    QWidget *window = popup->parentWidget();
    const QSize size = popup->sizeHint();
    popup->resize(size);
    QPoint at = window ? under->mapTo(window, QPoint(0, under->height())) : QPoint();
    if (window) {
        // In a window 300 high, a popup 120 high under a box at y 200 and height 20 would run from
        // 220 to 340, so it goes above instead, at 200 - 120 = 80.
        if (at.y() + size.height() > window->height()) at.setY(under->mapTo(window, QPoint()).y() - size.height());
        at.setX(qBound(0, at.x(), qMax(0, window->width() - size.width())));
        at.setY(qMax(0, at.y()));
    }
    popup->move(at);
    popup->show();
    popup->raise();
}

WindowLock::WindowLock(QWidget *window) : m_window(window)
{
    if (m_window) {
        // Its own setting, not the one it inherits from a window frozen around it: taking
        // that would leave it frozen for good once the outer freeze ends.
        m_wasEnabled = !m_window->testAttribute(Qt::WA_ForceUpdatesDisabled);
        m_window->setUpdatesEnabled(false);
    }
}

WindowLock::~WindowLock()
{
    // Null when no window was given or it was destroyed during the lock. An inner lock on the same
    // window recorded false, so it leaves the window frozen for the outer one.
    if (m_window) m_window->setUpdatesEnabled(m_wasEnabled);
}

namespace {
std::unique_ptr<WindowLock> &lockedWindow()
{
    static std::unique_ptr<WindowLock> lock;
    return lock;
}
} // namespace

void LockWindow(QWidget *window)
{
    // The old lock must end before the new one is built. Otherwise locking the same window twice
    // would record it as frozen, the old lock's end would thaw it at once, and UnlockWindow would
    // later freeze it for good.
    lockedWindow().reset();
    lockedWindow() = std::make_unique<WindowLock>(window);
}

void UnlockWindow() { lockedWindow().reset(); }

HourGlass::HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
HourGlass::~HourGlass() { QApplication::restoreOverrideCursor(); }

QString GridCellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

const QString UnreadableCellText = QStringLiteral("(unreadable)");

QString UnreadableCells::Text(const std::function<QString()> &read)
{
    try {
        return read();
    } catch (const AppError &e) {
        // The first failure supplies number and description; later ones only count. After three,
        // Report appends "(and 2 more values cannot be read)".
        if (m_count++ == 0) {
            m_number = e.number();
            m_description = e.description();
        }
        return UnreadableCellText;
    }
}

void UnreadableCells::Report() const
{
    if (m_count == 0) return;
    QString description = m_description;
    if (m_count > 1) description += QStringLiteral(" (and %1 more values cannot be read)").arg(m_count - 1);
    throw AppError(m_number, description);
}

QList<int> SelectedRows(const QTableWidget *grid)
{
    QList<int> rows;
    for (const QModelIndex &i : grid->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row())) rows << i.row();
    if (rows.isEmpty() && grid->currentRow() >= 0) rows << grid->currentRow();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void EmptyGrid(QTableWidget *g)
{
    g->clear();
    g->setRowCount(0);
    g->setColumnCount(0);
    g->horizontalHeader()->hide();
}

UnreadableCells FillGridFromQuery(QTableWidget *g, QSqlQuery &q, const std::function<QString(int, const QVariant &)> &cellText)
{
    UnreadableCells unreadable;
    WindowLock freeze(g);
    // Sorting would move rows during setItem and break the placement by r * cols + c; it stays off
    // after the fill.
    g->setSortingEnabled(false);
    EmptyGrid(g);
    const QSqlRecord rec = q.record();
    const int cols = rec.count();
    // Cells are buffered row after row because the row count is known only once the query is read
    // through, and an empty result must leave the grid without columns. With 3 columns, 12 items
    // make 4 rows, and row 2, column 1 is item 7.
    QList<QTableWidgetItem *> items;
    while (q.next())
        for (int c = 0; c < cols; ++c) {
            const QVariant v = q.value(c);
            items.append(new QTableWidgetItem(cellText ? unreadable.Text([&] { return cellText(c, v); })
                                                       : (v.isNull() ? QString() : v.toString())));
        }
    q.finish();
    const int rows = cols > 0 ? int(items.size() / cols) : 0;
    if (rows > 0) {
        g->setColumnCount(cols);
        QStringList headers;
        for (int c = 0; c < cols; ++c) headers << rec.fieldName(c);
        g->setHorizontalHeaderLabels(headers);
        g->horizontalHeader()->show();
        g->setRowCount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) g->setItem(r, c, items.at(r * cols + c));
    }
    return unreadable;
}

} // namespace OstrevanBas
