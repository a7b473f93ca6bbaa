/*
 * Runs the stock browser window, which shows either the category list in batchGrid or search
 * results in grdSearch, both occupying the same place. Choosing a tab sets the category and bundle
 * state, then reloads the list and the manufacturer filter. Filters, quick search and advanced
 * search each build a statement for the current roles, switch to the search grid and fill it; a
 * list refresh switches back. A double-click in either grid ends in openLine, which works from the
 * texts of the row. Each grid keeps its own sort state, reset whenever it is refilled.
 */
#include "browser/ui/stockMainFrm.h"

#include "browser/BrowserSearch.h"
#include "browser/LineOpening.h"
#include "browser/ui/BrowserGrid.h"
#include "browser/ui/stockSearchfrm.h"
#include "data/AppError.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "mainwindow/MainMenuBas.h"
#include "stock/StockCount.h"
#include "core/ui/StockUiHooks.h"
#include "core/ui/WindowEntries.h"
#include "core/ui/Shell.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSqlError>
#include <QTabBar>
#include <QTableWidget>
#include <optional>

using namespace OstrevanBas;

namespace {

const QString FormName = QStringLiteral("stockMainFrm");

constexpr int MinWidth = 11950;  // twips
constexpr int MinHeight = 6400;
// Error number raised when the text in column 0 does not read as a whole number.
constexpr int TypeMismatch = 13;

using OstrevanBas::px;
using OstrevanBas::twips;

void place(QWidget *w, int left, int top, int width, int height) { w->setGeometry(px(left), px(top), px(width), px(height)); }

// Leaves the combo with no entry chosen. Signals are blocked so that refilling is not taken for a
// choice, and entries that differ only in letter case keep their given order.
void sortedFill(QComboBox *combo, QStringList entries, bool sorted)
{
    if (sorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(-1);
}

// A column without a header item yields an empty string, so that positions here still match those
// from cells().
QStringList headings(QTableWidget *grid)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem *h = grid->horizontalHeaderItem(c);
        out << (h ? h->text() : QString());
    }
    return out;
}

QStringList cells(QTableWidget *grid, int row)
{
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem *i = grid->item(row, c);
        out << (i ? i->text() : QString());
    }
    return out;
}

// Layout columns count from 0 with -1 for none, while SetColWidths is given column + 1: wide
// column 3 is passed as 4, and a missing narrow column as 0 with a share of 0. A grid emptied by a
// query without rows has no columns and is left alone.
void shareWidths(QTableWidget *grid, const Browser::GridLayout &layout)
{
    if (grid->columnCount() == 0) return;
    if (layout.moneyColumn >= 0) FormatMoneyColumn(grid, layout.moneyColumn);
    if (layout.wideColumn < 0) return;
    SetColWidths(grid, layout.wideColumn + 1, 0.42f, layout.narrowColumn >= 0 ? layout.narrowColumn + 1 : 0,
                 layout.narrowColumn >= 0 ? 0.003f : 0.0f, 0);
}

} // namespace

// Builds all widgets and connections before load() runs, since load() fills the tabs and the
// search field list. No category is listed yet; that happens when a tab is selected.
stockMainFrm::stockMainFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Stock"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    setMinimumSize(px(MinWidth) + 1, px(MinHeight) + 1);

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    stockTab = named(new QTabBar(this), "stockTab");
    stockTab->setExpanding(false);
    stockTab->setDrawBase(true);
    cboSearch = named(new QComboBox(this), "cboSearch");
    cboSearch->setEditable(true);
    cboSearch->setInsertPolicy(QComboBox::NoInsert);
    txtSearch = named(new QLineEdit(this), "txtSearch");
    cbtSearch = named(new QPushButton(QStringLiteral("Search"), this), "cbtSearch");
    cbtAdvanced = named(new QPushButton(QStringLiteral("Advanced..."), this), "cbtAdvanced");
    chkShowAll = named(new QPushButton(QStringLiteral("Show All"), this), "chkShowAll");
    chkShowAll->setCheckable(true);
    cbtRefresh = named(new QPushButton(QStringLiteral("Refresh"), this), "cbtRefresh");
    closeCbt = named(new QPushButton(QStringLiteral("Close"), this), "closeCbt");
    place(cboSearch, 240, 480, 2055, 315);
    place(txtSearch, 2280, 480, 2055, 315);
    place(cbtSearch, 4320, 480, 975, 315);
    place(cbtAdvanced, 5280, 480, 1215, 315);
    place(chkShowAll, 6840, 480, 1095, 315);
    place(cbtRefresh, 9240, 480, 1095, 315);
    place(closeCbt, 10440, 480, 1095, 315);

    fraFilters = named(new QFrame(this), "fraFilters");
    fraFilters->setFrameShape(QFrame::NoFrame);
    place(fraFilters, 120, 840, 11415, 615);
    // Positions are relative to fraFilters, not the window: the label sits at the top and its
    // combo 240 twips below it.
    auto filter = [&](const char *name, const QString &heading, int left, int width) {
        auto *label = new QLabel(heading, fraFilters);
        place(label, left, 0, width, 240);
        auto *combo = named(new QComboBox(fraFilters), name);
        place(combo, left, 240, width, 315);
        return combo;
    };
    cboManu = filter("cboManu", QStringLiteral("Manufacturer:"), 120, 2055);
    cboModel = filter("cboModel", QStringLiteral("Model Name:"), 2160, 2055);
    cboQty = filter("cboQty", QStringLiteral("Specificaton:"), 4200, 5415);
    cboSubCat = filter("cboSubCat", QStringLiteral("Sub Category:"), 9600, 1815);

    batchGrid = named(new QTableWidget(this), "batchGrid");
    grdSearch = named(new QTableWidget(this), "grdSearch");
    for (QTableWidget *g : {batchGrid, grdSearch}) {
        BrowserGrid::SetUpListGrid(g);
        BrowserGrid::Clear(g);
        // Qt's own heading clicks are switched off and presses are caught by the event filter
        // instead. The filter goes on the header's viewport because that is the widget which
        // receives the mouse events.
        g->horizontalHeader()->setSectionsClickable(false);
        g->horizontalHeader()->viewport()->installEventFilter(this);
    }
    place(batchGrid, 240, 1440, 11415, 4455);
    place(grdSearch, 240, 1440, 11295, 4455);
    grdSearch->hide();
    // resizeEvent stretches the tab bar over nearly the whole window, so it must lie beneath the
    // other widgets or it would cover them and take their clicks.
    stockTab->lower();

    connect(stockTab, &QTabBar::currentChanged, this, &stockMainFrm::stockTab_Click);
    connect(chkShowAll, &QPushButton::clicked, this, &stockMainFrm::chkShowAll_Click);
    connect(cbtRefresh, &QPushButton::clicked, this, &stockMainFrm::cbtRefresh_Click);
    connect(closeCbt, &QPushButton::clicked, this, &stockMainFrm::closeCbt_Click);
    connect(cbtSearch, &QPushButton::clicked, this, &stockMainFrm::cbtSearch_Click);
    connect(txtSearch, &QLineEdit::returnPressed, this, &stockMainFrm::cbtSearch_Click);
    connect(cbtAdvanced, &QPushButton::clicked, this, &stockMainFrm::cbtAdvanced_Click);
    // activated fires only when the user picks an entry, not when code fills or clears a combo, so
    // refilling the filter lists never starts a search.
    connect(cboSearch, &QComboBox::activated, this, [this](int) {
        txtSearch->setFocus();
        SelectAllText(txtSearch);
    });
    connect(cboManu, &QComboBox::activated, this, &stockMainFrm::cboManu_Click);
    connect(cboModel, &QComboBox::activated, this, &stockMainFrm::cboModel_Click);
    connect(cboQty, &QComboBox::activated, this, &stockMainFrm::cboQty_Click);
    connect(cboSubCat, &QComboBox::activated, this, &stockMainFrm::cboSubCat_Click);
    // Lines of the bundle view do not open on a double-click.
    connect(batchGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) {
        if (!m_bundleView) DoubleClicker(batchGrid);
    });
    connect(grdSearch, &QTableWidget::cellDoubleClicked, this, [this](int, int) { DoubleClicker(grdSearch); });

    load();
}

// The advanced search window is closed together with the browser.
stockMainFrm::~stockMainFrm() { Forms::UnloadFormByName(StockSearch::FormName); }

void stockMainFrm::load()
{
    Guarded(FormName, QStringLiteral("Load"), [&] {
        HourGlass wait;
        QSize screen(1024, 768);
        if (const QScreen *s = QGuiApplication::primaryScreen()) screen = s->size();
        resize(QSize(px(twips(screen.width()) - 110), px(twips(screen.height()) - 2700)).expandedTo(minimumSize()));
        // Adding the first tab makes it current, which would run stockTab_Click in the middle of
        // loading; the list is left to SelectTab.
        const QSignalBlocker block(stockTab);
        while (stockTab->count() > 0) stockTab->removeTab(0);
        batchSortCol = searchSortCol = -1;
        m_showAll = m_bundleView = false;
        for (int i = 0; i < CategoryList.rowCount(); ++i) stockTab->addTab(CategoryList.text(0, i));
        // With no categories a blank tab is added, so that index 0 exists for SelectTab to fall
        // back on.
        if (stockTab->count() == 0) stockTab->addTab(QString());
        PopSearchCombo();
    });
}

void stockMainFrm::PopSearchCombo()
{
    cboSearch->clear();
    cboSearch->addItems(Browser::QuickSearchFields());
    cboSearch->setCurrentIndex(-1);
    cboSearch->setEditText(QString());
}

void stockMainFrm::SelectTab(int index)
{
    if (index < 0 || index >= stockTab->count()) index = 0;
    // QTabBar signals only a change of tab, so when the tab is already current the handler is
    // called directly; otherwise the list would not be read again.
    if (stockTab->currentIndex() == index) stockTab_Click(index);
    else stockTab->setCurrentIndex(index);
}

// The category and bundle state must be set before RefreshList, which chooses its view and query
// from them.
void stockMainFrm::stockTab_Click(int index)
{
    m_bundleView = false;
    HourGlass wait;
    m_currentCategory = stockTab->tabText(index);
    m_bundleView = Browser::IsBundleCaption(m_currentCategory);
    RefreshList();
    PopFilterCombo();
}

// Reads the roles afresh each time, so a changed user state shows at the next refresh. Errors are
// reported here and not passed on; the step text names the stage reached and goes to the status
// bar on failure.
void stockMainFrm::RefreshList()
{
    batchGrid->show();
    grdSearch->hide();
    HourGlass wait;
    WindowLock freeze(this);
    QString step;
    try {
        // Taken before the grid is cleared, because clearing resets the current row to -1.
        const int remembered = batchGrid->currentRow();
        batchSortCol = -1;
        BrowserGrid::Clear(batchGrid);
        const Browser::Roles roles = Browser::Roles::Current();
        const Browser::ListView view = Browser::ChooseListView(m_bundleView, roles);
        const Browser::ListQuery list = Browser::ListQueryFor(view, m_showAll, m_currentCategory, roles.canSell);
        step = list.stepText;
        QSqlQuery q(Db::ControlCN());
        q.setForwardOnly(true);
        if (!q.prepare(list.statement.sql)) throw AppError(ErrorNumber::Database, q.lastError().text());
        for (const QVariant &v : list.statement.binds) q.addBindValue(v);
        if (!q.exec()) throw AppError(ErrorNumber::Database, q.lastError().text());
        step = QStringLiteral("recordset opened");
        const int rows = BrowserGrid::Fill(batchGrid, q);
        // Only stock views are checked for reorder marks, as GetReorder needs a batch code in
        // column 0 of every row.
        if (list.stockView) {
            step = QStringLiteral("GetReorder");
            GetReorder();
        }
        if (rows > 0) {
            step = QStringLiteral("pre-adjust grid");
            SetRowHeights(batchGrid, list.layout.rowHeight);
        }
        if (list.stockView)
            step = view == Browser::ListView::Admin ? QStringLiteral("Adjust Grid - Admin")
                                                    : QStringLiteral("Adjust Grid - non admin");
        shareWidths(batchGrid, list.layout);
        // The old position is restored only from row 1 up to the new last row: with 5 rows,
        // position 4 is restored, while 0 and 5 are not.
        step = QStringLiteral("post-adjust grid");
        // The row at the same position, not necessarily the same line.
        if (remembered >= 1 && remembered < rows) {
            batchGrid->setFocus();
            batchGrid->scrollToItem(batchGrid->item(remembered, 0), QAbstractItemView::PositionAtTop);
            batchGrid->selectRow(remembered);
            batchGrid->setCurrentCell(remembered, 0);
        }
    } catch (const AppError &e) {
        SetStatusText(step);
        ReportError(FormName, QStringLiteral("RefreshList"), e.number(), e.description());
    } catch (const std::exception &e) {
        SetStatusText(step);
        ReportError(FormName, QStringLiteral("RefreshList"), ErrorNumber::Generic, QString::fromUtf8(e.what()));
    }
}

// Paints every cell of a row red when its batch code is among the reorder codes. An AppError is
// reported here rather than passed on, so RefreshList still goes on to lay out the grid.
void stockMainFrm::GetReorder()
{
    QString point = QStringLiteral("Point1");
    try {
        const QSet<qint64> codes = Browser::ReorderCodes(Db::ControlCN());
        if (codes.isEmpty()) return;
        point = QStringLiteral("Point2");
        point = codes.size() == 1 ? QStringLiteral("Point3") : QStringLiteral("Point4");
        const QBrush red(QColor(255, 0, 0));
        const QBrush text = palette().highlightedText();
        for (int r = 0; r < batchGrid->rowCount(); ++r) {
            const QTableWidgetItem *first = batchGrid->item(r, 0);
            bool ok = false;
            const qint64 code = first ? first->text().trimmed().toLongLong(&ok) : 0;
            // A missing or non-numeric code stops the marking at that row; rows coloured before it
            // stay coloured.
            if (!ok) throw AppError(TypeMismatch, QStringLiteral("Type mismatch"));
            if (!codes.contains(code)) continue;
            for (int c = 0; c < batchGrid->columnCount(); ++c)
                if (QTableWidgetItem *cell = batchGrid->item(r, c)) {
                    cell->setBackground(red);
                    cell->setForeground(text);
                }
        }
    } catch (const AppError &e) {
        SetStatusText(point);
        ReportError(FormName, QStringLiteral("GetReorder"), e.number(), e.description());
        SetStatusText(QString());
    }
}

void stockMainFrm::FormatSearchGrid()
{
    const Browser::GridLayout layout = Browser::SearchLayout(Browser::ChooseSearchView(Browser::Roles::Current()));
    shareWidths(grdSearch, layout);
    SetRowHeights(grdSearch, layout.rowHeight);
}

// Runs before the search query, so a query that fails leaves an empty search grid on screen and
// not the results of an earlier search.
void stockMainFrm::showSearchGrid()
{
    batchGrid->hide();
    grdSearch->show();
    searchSortCol = -1;
    BrowserGrid::Clear(grdSearch);
}

// Expects showSearchGrid to have run. Binds are added in the order of the statement's
// placeholders, and database errors are thrown for the caller to report.
void stockMainFrm::fillSearch(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(Db::PrintCN());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw AppError(ErrorNumber::Database, q.lastError().text());
    for (const QVariant &v : binds) q.addBindValue(v);
    if (!q.exec()) throw AppError(ErrorNumber::Database, q.lastError().text());
    HourGlass wait;
    WindowLock freeze(this);
    BrowserGrid::Fill(grdSearch, q);
    FormatSearchGrid();
}

// Filters on one column only, within the category or over all of them as Show All says. The other
// filter combos are not consulted, so each choice replaces the previous result instead of
// narrowing it.
void stockMainFrm::Searcher(const QString &column, const QString &value)
{
    Guarded(FormName, QStringLiteral("Searcher"), [&] {
        showSearchGrid();
        const auto view = Browser::ChooseSearchView(Browser::Roles::Current());
        const Browser::Statement s = Browser::FilterStatement(view, m_showAll, m_currentCategory, column, value);
        fillSearch(s.sql, s.binds);
    });
}

void stockMainFrm::PopFilterCombo()
{
    Guarded(FormName, QStringLiteral("PopFilterCombo"), [&] {
        cboManu->clear();
        sortedFill(cboManu, Browser::FilterManufacturers(m_showAll, m_currentCategory), true);
    });
}

// Reads the manufacturer from cboManu's current text, so that combo must be set first.
// Sub-categories keep the order they are delivered in; the other two lists are sorted.
void stockMainFrm::PopModelFilterCombo()
{
    Guarded(FormName, QStringLiteral("PopModelFilterCombo"), [&] {
        for (QComboBox *c : {cboModel, cboQty, cboSubCat}) c->clear();
        const Browser::ModelLists lists = Browser::FilterModelLists(m_currentCategory, cboManu->currentText());
        sortedFill(cboModel, lists.models, true);
        sortedFill(cboQty, lists.specifications, true);
        sortedFill(cboSubCat, lists.subCategories, false);
    });
}

void stockMainFrm::cboManu_Click(int index)
{
    if (index < 0) return;
    {
        // Sets the combo to match the index even when this slot is called from code, because
        // PopModelFilterCombo reads the combo's text and not the index.
        const QSignalBlocker block(cboManu);
        cboManu->setCurrentIndex(index);
    }
    Searcher(QStringLiteral("Manufacturer"), cboManu->itemText(index));
    PopModelFilterCombo();
}

void stockMainFrm::cboModel_Click(int index)
{
    if (index >= 0) Searcher(QStringLiteral("Model_Name"), cboModel->itemText(index));
}

void stockMainFrm::cboQty_Click(int index)
{
    if (index >= 0) Searcher(QStringLiteral("Model_Specification"), cboQty->itemText(index));
}

void stockMainFrm::cboSubCat_Click(int index)
{
    if (index >= 0) Searcher(QStringLiteral("Sub_Category"), cboSubCat->itemText(index));
}

void stockMainFrm::cbtSearch_Click()
{
    Guarded(FormName, QStringLiteral("cbtSearch"), [&] {
        const QString field = cboSearch->currentText();
        const QString value = txtSearch->text();
        // Checked before the grids are switched, so an incomplete search leaves the current list
        // on screen.
        if (field.isEmpty() || value.isEmpty()) return;
        showSearchGrid();
        const auto view = Browser::ChooseSearchView(Browser::Roles::Current());
        const Browser::Statement s =
            Browser::QuickSearchStatement(view, m_showAll, m_currentCategory, field, value, Db::PrintCN());
        fillSearch(s.sql, s.binds);
    });
}

QString stockMainFrm::AdvancedSearch(const QList<SearchTerms::Term> &terms)
{
    const auto view = Browser::ChooseSearchView(Browser::Roles::Current());
    const SearchTerms::Condition c =
        Browser::AdvancedSearchStatement(view, m_showAll, m_currentCategory, terms, Db::PrintCN());
    // A refusal returns before showSearchGrid, which keeps the present grid and its contents.
    // After this point failures are thrown instead.
    if (c.refused()) return c.refusal;
    showSearchGrid();
    fillSearch(c.sql, c.binds);
    return QString();
}

void stockMainFrm::cbtAdvanced_Click()
{
    Guarded(FormName, QStringLiteral("cbtAdvanced"), [&] {
        // The position is converted to the MDI area's coordinates when there is one. The window
        // opens two button heights below the button's top: a button at y 100 and 20 high gives
        // 140.
        QPoint at = cbtAdvanced->pos();
        if (QMdiArea *area = Forms::MdiArea()) at = cbtAdvanced->mapTo(area->viewport(), QPoint(0, 0));
        StockSearch::Open(QPoint(at.x(), at.y() + 2 * cbtAdvanced->height()));
    });
}

void stockMainFrm::chkShowAll_Click()
{
    m_showAll = chkShowAll->isChecked();
    RefreshList();
}

// Also leaves a search, since RefreshList shows the category grid again.
void stockMainFrm::cbtRefresh_Click()
{
    RefreshList();
    PopFilterCombo();
}

void stockMainFrm::closeCbt_Click()
{
    m_showAll = false;
    Forms::Unload(this);
}

void stockMainFrm::HeadingPressed(QTableWidget *grid, int column)
{
    // A press beyond the last column gives -1 and sorts nothing.
    if (column < 0) return;
    WindowLock freeze(this);
    if (grid == batchGrid) SortGrid(grid, column, batchSortCol, batchSortAsc);
    else SortGrid(grid, column, searchSortCol, searchSortAsc);
}

// Returning true swallows the press, so the header itself does not act on it. This applies to each
// mouse button, as only the event type is tested.
bool stockMainFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (QTableWidget *g : {batchGrid, grdSearch})
            if (watched == g->horizontalHeader()->viewport()) {
                const auto *me = static_cast<QMouseEvent *>(event);
                HeadingPressed(g, g->horizontalHeader()->logicalIndexAt(me->position().toPoint()));
                return true;
            }
    return QWidget::eventFilter(watched, event);
}

// Works in twips and lets place() convert to pixels. A window 12000 by 6400 gives a tab bar of
// 11800 by 6000 and grids of 11450 by 4400. Both grids are sized, including the hidden one, so
// switching between them needs no new layout.
void stockMainFrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int tabWidth = twips(width()) - 200, tabHeight = twips(height()) - 400;
    place(stockTab, 0, 0, tabWidth, tabHeight);
    const int gridWidth = tabWidth - 350, gridHeight = tabHeight - 1600;
    place(batchGrid, 240, 1440, gridWidth, gridHeight);
    place(grdSearch, 240, 1440, gridWidth, gridHeight);
    // Each grid shares its new width out as its last filling did (SetColWidths keeps
    // those shares), so a column that filling hid stays hidden.
}

// Uses the grid's current row rather than the clicked cell, so it can be called from code as well;
// with no current row it does nothing.
void stockMainFrm::DoubleClicker(QTableWidget *grid)
{
    Guarded(FormName, QStringLiteral("DoubleClicker"), [&] {
        const int row = grid->currentRow();
        if (row < 0 || row >= grid->rowCount()) return;
        openLine(grid, row);
    });
}

// Checks the code in column 0, decides from the row's counts what to open, and then shows the
// stock line window or the units list. Errors are thrown to the Guarded call in DoubleClicker.
void stockMainFrm::openLine(QTableWidget *grid, int row)
{
    const QStringList values = cells(grid, row);
    if (values.value(0).trimmed().isEmpty()) {
        Seams::MsgBox(Browser::MissingCodeMessage);
        return;
    }
    // Held in an optional so the wait cursor can be ended before a message or window appears and
    // started again afterwards.
    std::optional<HourGlass> wait(std::in_place);
    bool ok = false;
    const qint64 code = values.value(0).trimmed().toLongLong(&ok);
    if (!ok) throw AppError(TypeMismatch, QStringLiteral("Type mismatch"));
    Stock::CheckItemQty(code);
    // The counts come from the grid's texts as last filled; they are not read from the database
    // again here.
    const Browser::GridRow line = Browser::ReadGridRow(headings(grid), values);
    const Browser::Roles roles = Browser::Roles::Current();
    switch (Browser::DecideOpening(line, roles.bookForSalesOrder)) {
    case Browser::Opening::MissingCode:
        return;
    case Browser::Opening::QuantityLine:
        wait.reset();
        // The hook is empty until the stock line window has registered itself; that gives only a
        // status text. A registered hook returning false means the batch was not found, and the
        // browser is then closed, so nothing after Unload uses the form.
        if (!StockUiHooks::OpenStockLine) {
            SetStatusText(QStringLiteral("Stock line window is not available yet."));
        } else if (!StockUiHooks::CallOpenStockLine(code)) {
            Seams::MsgBox(QStringLiteral("This Batch %1 could not be found!").arg(code), Seams::Icon::Stop);
            Forms::Unload(this);
        }
        return;
    case Browser::Opening::AskPicking:
        wait.reset();
        // Any answer but Yes ends here without opening anything; Yes goes on to the same units
        // list as the two cases below.
        if (Seams::MsgBox(Browser::PickingQuestion, Seams::Icon::None, Seams::Buttons::YesNo) != Seams::Answer::Yes)
            return;
        wait.emplace();
        break;
    case Browser::Opening::Units:
    case Browser::Opening::Released:
        break;
    }
    // Units and Released share this path. The list receives the row's three counts and two flags,
    // chosen from the roles and the user name, for showing every unit in stock or every released
    // one.
    const Browser::UnitsChoice choice =
        Browser::ChooseUnitsList(roles, CurrentUser, MainMenuBas::MaintenanceUserName());
    UnitsOpening opening;
    opening.available = line.available;
    opening.allocated = line.allocated;
    opening.faulty = line.faulty;
    opening.everyUnitInStock = choice.everyUnitInStock;
    opening.everyReleasedUnit = choice.everyReleasedUnit;
    wait.reset();
    OpenUnitsList(code, opening);
}
