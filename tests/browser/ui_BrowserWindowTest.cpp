/*
 * Drives the stock browser and its advanced search window as a user would, against a test
 * database, and reads the results back from the grids. Categories and roles are set for a scope
 * before a window opens, since they decide its tabs and its columns. Messages do not pop up but
 * are collected in the fixture's seams, which also hold the answers to questions. Closed windows
 * are deleted late, so the tests flush those deletions before they ask whether a window is gone.
 */
#include "core/ui/Shell.h"
#include "browser/ui/StockBrowser.h"
#include "browser/ui/stockMainFrm.h"
#include "browser/ui/stockSearchfrm.h"
#include "core/ui/Forms.h"
#include "stock/ui/StockItemListFrm.h"
#include "BrowserFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

using namespace OstrevanBas;

namespace {

// The window is looked up afresh at each call, so after a close and settle() the result is null,
// which the tests use as proof that it is gone.
stockMainFrm *browser() { return Forms::Find<stockMainFrm>(QStringLiteral("stockMainFrm")); }
StockItemListFrm *unitsList() { return Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm")); }
stockSearchfrm *searchWindow() { return Forms::Find<stockSearchfrm>(StockSearch::FormName); }
// Deferred deletes normally wait for the event loop, which does not run between the steps of a
// test. Sending them here, for all receivers, makes a closed window disappear at once.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Gives the text as shown, so a sorted column comes back with its "> " or "< " mark.
QStringList headings(QTableWidget *g)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c) out << g->horizontalHeaderItem(c)->text();
    return out;
}

// Every cell of the column must hold an item, as the text is read without a check for null.
QStringList column(QTableWidget *g, int c)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
    return out;
}

// Compares column 0 as text, so it suits grids that show the batch code first. Gives -1 when the
// code is not listed.
int rowOf(QTableWidget *g, qint64 code)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == QString::number(code)) return r;
    return -1;
}

// True only if every cell of the row has the red background; a row painted in part counts as not
// red. The row must exist.
bool red(QTableWidget *g, int row)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->item(row, c)->background().color() != QColor(255, 0, 0)) return false;
    return true;
}

// A press of any mouse button on the heading row, over the column.
void pressHeading(QTableWidget *g, int col, Qt::MouseButton button = Qt::LeftButton)
{
    // The events of a header view arrive at its viewport, so the press goes there. The offset of 2
    // pixels keeps it inside the section, just past its left edge.
    QHeaderView *h = g->horizontalHeader();
    QTest::mousePress(h->viewport(), button, {}, QPoint(h->sectionViewportPosition(col) + 2, 3));
}

// Gives this suite its own name on top of the shared window fixture.
class BrowserWindow : public BrowserWindowTest {};

} // namespace

TEST_F(BrowserWindow, TheStockPopupOpensTheTabListsTheViewPaintsReorderLinesAndSorts)
{
    ScopedCategories cats({"DESKTOPS", "LAPTOPS"});
    ScopedRoles roles(true, false, false);
    // B has the first model name but one but belongs to TOSH, so it must come last if the
    // manufacturer is sorted first.
    Line("LAPTOPS", "TOSH", "B", 5, 0, 1);
    // Z is flagged for reorder but has 3 available against a level of 2, so it stays unpainted; A
    // has exactly 2 and must be red.
    const qint64 notRed = Line("LAPTOPS", "ACME", "Z", 3, 0, 0, {{"Reorder", "TRUE"}, {"Reorder_Level", 2}});
    const qint64 atLevel = Line("LAPTOPS", "ACME", "A", 2, 0, 2, {{"Reorder", "TRUE"}, {"Reorder_Level", 2}});
    Line("LAPTOPS", "ACME", "F", 2, 0, 0, {{"Reorder", "FALSE"}, {"Reorder_Level", 2}});
    Line("DESKTOPS", "ACME", "D", 1);

    // The number passed to the opener is the index of the category, so 1 opens on LAPTOPS.
    ASSERT_TRUE(Openers::Open(QStringLiteral("Stock"), 1));
    stockMainFrm *b = browser();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Stock"));
    EXPECT_EQ(b->stockTab->count(), 2);
    EXPECT_EQ(b->stockTab->currentIndex(), 1);
    EXPECT_EQ(b->currentCategory(), QStringLiteral("LAPTOPS"));
    QTableWidget *g = b->batchGrid;
    EXPECT_FALSE(g->isHidden());
    EXPECT_TRUE(b->grdSearch->isHidden());
    EXPECT_EQ(headings(g), (QStringList{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                        "Allocated", "Faulty", "Cost_Price", "Multi_Item", "Stock_Code", "Location"}));
    EXPECT_EQ(column(g, 2), (QStringList{"A", "F", "Z", "B"}));
    // The line was inserted without a price, so 100 is the fixture's own value, shown with two
    // decimals.
    EXPECT_EQ(column(g, 7).first(), QStringLiteral("100.00"));
    EXPECT_TRUE(red(g, rowOf(g, atLevel)));
    EXPECT_FALSE(red(g, rowOf(g, notRed)));
    // Layout sizes are kept in units of a fifteenth of a pixel, so 500 becomes 33 pixels.
    EXPECT_EQ(g->rowHeight(0), 500 / 15);
    // Multi_Item has to stay in the grid, as the double-click reads it, but is made too narrow to
    // be seen.
    EXPECT_LT(g->columnWidth(8), 2);
    EXPECT_GT(g->columnWidth(3), g->columnWidth(2));
    EXPECT_EQ(b->cboManu->count(), 2);

    // The first press sorts upwards and marks the heading with ">", the next on the same column
    // turns the order round, whichever button is used.
    pressHeading(g, 4);
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), QStringLiteral("> Qty"));
    EXPECT_EQ(column(g, 4), (QStringList{"2", "2", "3", "5"}));
    pressHeading(g, 4, Qt::RightButton);
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), QStringLiteral("< Qty"));
    EXPECT_EQ(column(g, 4), (QStringList{"5", "3", "2", "2"}));
    // Sorting by another column must take the mark off the previous one, so that only one heading
    // carries it.
    pressHeading(g, 6);
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), QStringLiteral("Qty"));
    EXPECT_EQ(g->horizontalHeaderItem(6)->text(), QStringLiteral("> Faulty"));
    // Rows move with their paint.
    EXPECT_TRUE(red(g, rowOf(g, atLevel)));

    // A refresh forgets the sort column. The next press on Qty therefore starts upwards again
    // instead of continuing from an earlier direction.
    b->cbtRefresh_Click();
    EXPECT_EQ(b->batchSortCol, -1);
    pressHeading(g, 4);
    EXPECT_EQ(g->horizontalHeaderItem(4)->text(), QStringLiteral("> Qty"));

    // Choosing another entry of the popup moves the open window to that tab.
    ASSERT_TRUE(Openers::Open(QStringLiteral("Stock"), 0));
    // The same pointer proves that the open window was reused and no second one was made.
    EXPECT_EQ(browser(), b);
    EXPECT_EQ(column(g, 2), QStringList{"D"});
}

TEST_F(BrowserWindow, EmptyCategoriesNoCategoriesAndTheBundleTab)
{
    {
        // The inner block ends the empty category set before the next one is put in place.
        ScopedCategories none({});
        StockBrowser::OpenOnTab(0);
        stockMainFrm *b = browser();
        // Without categories one tab with no text remains, and the grid has neither rows nor
        // columns.
        EXPECT_EQ(b->stockTab->count(), 1);
        EXPECT_EQ(b->stockTab->tabText(0), QString());
        EXPECT_EQ(b->batchGrid->rowCount(), 0);
        EXPECT_EQ(b->batchGrid->columnCount(), 0);
        EXPECT_TRUE(b->batchGrid->horizontalHeader()->isHidden());
        // There is no column 0 in this grid, so the handler has to cope with a press that has
        // nothing to sort.
        b->HeadingPressed(b->batchGrid, 0);
        b->closeCbt_Click();
        // The window must really be gone here, or the next OpenOnTab would find the old one with
        // its old tabs.
        settle();
    }
    // The first two names differ only in letter case. Just the exact "BUNDLE" gets the bundle
    // list; "Bundle" is an ordinary category with the stock columns.
    ScopedCategories cats({"BUNDLE", "Bundle", "EMPTY"});
    Line("BUNDLE", "ACME", "P1", 4, 0, 0, {{"Bundle_No", 2}, {"Bundle_Des", "Pair"}, {"Bundle_Price", "1234.5"}});
    Line("Bundle", "ACME", "P2", 3);
    StockBrowser::OpenOnTab(0);
    stockMainFrm *b = browser();
    EXPECT_TRUE(b->bundleView());
    EXPECT_EQ(headings(b->batchGrid), (QStringList{"Bundle_No", "Bundle_Des", "Bundle_Price", "Bundle_Qty"}));
    // Bundle_Price is the money column of this view, so 1234.5 is shown with a thousands separator
    // and two decimals.
    EXPECT_EQ(column(b->batchGrid, 2), QStringList{"1,234.50"});
    EXPECT_EQ(b->batchGrid->rowHeight(0), 300 / 15);
    // A double-click on the bundle list opens nothing.
    b->batchGrid->setCurrentCell(0, 0);
    // Emitting the grid's own signal also tests the connection to the handler, which a direct call
    // would pass by.
    emit b->batchGrid->cellDoubleClicked(0, 0);
    EXPECT_FALSE(unitsList());
    EXPECT_TRUE(seams->messages.isEmpty());

    StockBrowser::OpenOnTab(1);
    EXPECT_FALSE(b->bundleView());
    EXPECT_EQ(b->batchGrid->columnCount(), 11);
    StockBrowser::OpenOnTab(2);
    // A category without lines clears the columns too, so none are left over from the tab shown
    // before.
    EXPECT_EQ(b->batchGrid->rowCount(), 0);
    EXPECT_EQ(b->batchGrid->columnCount(), 0);
}

TEST_F(BrowserWindow, RefreshKeepsTheRowPositionSizingSpringsBackAndFailuresNameTheirStep)
{
    ScopedCategories cats({"LAPTOPS"});
    QList<qint64> codes;
    for (const char *m : {"A", "B", "C", "D", "E", "F"}) codes << Line("LAPTOPS", "ACME", m, 1);
    StockBrowser::OpenOnTab(0);
    stockMainFrm *b = browser();
    QTableWidget *g = b->batchGrid;

    // Row 4 is the fifth of six, and the refresh puts the selection back by position.
    g->setCurrentCell(4, 0);
    b->RefreshList();
    EXPECT_EQ(g->currentRow(), 4);
    // The first row is the exception: after a refresh from row 0 nothing is selected.
    g->setCurrentCell(0, 0);
    b->RefreshList();
    EXPECT_TRUE(g->selectedItems().isEmpty());
    // Three lines are deleted, so position 4 no longer exists among the remaining three rows, and
    // the refresh must drop the selection instead of reaching past the end.
    g->setCurrentCell(4, 0);
    Db::Exec("DELETE FROM stock_batch WHERE Model_Name IN ('D', 'E', 'F')");
    b->RefreshList();
    EXPECT_EQ(g->rowCount(), 3);
    EXPECT_TRUE(g->selectedItems().isEmpty());

    // Qt holds back the resize event of a hidden widget until it is shown, so the sizing code
    // needs a visible window.
    main->show();
    b->resize(10, 10);
    // The least size is 11950 by 6400 units, about 797 by 427 pixels, so a resize to 10 by 10 must
    // be undone.
    EXPECT_GE(b->width() * 15, 11950);
    EXPECT_GE(b->height() * 15, 6400);
    b->resize(1000, 600);
    // The margins are taken off in units and the result is rounded once: 1000 * 15 - 200 = 14800,
    // and 14800 / 15 gives 987 pixels. Rounding each margin by itself could differ by a pixel.
    EXPECT_EQ(b->stockTab->width(), int(std::lround((1000 * 15 - 200) / 15.0)));
    EXPECT_EQ(b->stockTab->height(), int(std::lround((600 * 15 - 400) / 15.0)));
    EXPECT_EQ(g->width(), int(std::lround((1000 * 15 - 200 - 350) / 15.0)));
    EXPECT_EQ(g->height(), int(std::lround((600 * 15 - 400 - 1600) / 15.0)));
    // The two grids take turns in the same place, so they must have the same size.
    EXPECT_EQ(b->grdSearch->size(), g->size());

    // A line whose code is no number fails the reorder painting, which goes on.
    Db::Exec("UPDATE stock_batch SET Batch_Code = NULL WHERE Model_Name = 'A'");
    // Flags every line that is left, so the painting surely has work to do when it meets the empty
    // code.
    Db::Exec("UPDATE stock_batch SET Reorder = 'TRUE', Reorder_Level = 5");
    seams->clear();
    b->RefreshList();
    EXPECT_EQ(seams->messageTexts(), QStringList{"Error in stockMainFrm.GetReorder : 13 : Type mismatch"});
    // The painting reports its own failure, and the refresh still runs to its end with the status
    // text cleared and all three rows shown.
    EXPECT_EQ(Shell::Current()->StatusText(), QString());
    EXPECT_EQ(g->rowCount(), 3);

    seams->clear();
    // With the table renamed the list statement itself fails, which is a failure of the whole
    // refresh and not just of the painting.
    Db::Exec("ALTER TABLE stock_batch RENAME TO stock_batch_gone");
    b->RefreshList();
    ASSERT_EQ(seams->messages.size(), 1);
    // Only the start is compared, since the rest is the database's own wording.
    EXPECT_TRUE(seams->lastMessage().startsWith("Error in stockMainFrm.RefreshList : -2147467259 : "));
    // The status text still names the step that was running, here the step text of the Admin view,
    // and the grid is left empty.
    EXPECT_EQ(Shell::Current()->StatusText(), QStringLiteral("Admin"));
    EXPECT_EQ(g->rowCount(), 0);
    // Puts the table back under its name, so that whatever runs after this finds it.
    Db::Exec("ALTER TABLE stock_batch_gone RENAME TO stock_batch");
}

TEST_F(BrowserWindow, FiltersAndQuickSearchShowTheirLinesInTheSearchGrid)
{
    ScopedCategories cats({"LAPTOPS", "DESKTOPS"});
    // Each line differs in one point that a filter can pick out: sub-category, blanks in the
    // maker's name, specification, letter case or location.
    Line("LAPTOPS", "ACME", "Latitude", 2, 0, 0, {{"Sub_Category", "15"}});
    Line("LAPTOPS", " ACME ", "Other", 0, 1, 0, {{"Model_Specification", "8GB"}});
    Line("LAPTOPS", "Acme", "Small", 1);
    Line("LAPTOPS", "INSIDE", "Kept", 1, 0, 0, {{"Location", "INTERNAL"}});
    Line("DESKTOPS", "DELTA", "Tower", 1);
    StockBrowser::OpenOnTab(0);
    stockMainFrm *b = browser();

    ASSERT_EQ(b->cboManu->count(), 3);
    EXPECT_EQ(b->cboManu->itemText(0), QStringLiteral("ACME"));
    b->cboManu_Click(0);
    EXPECT_TRUE(b->batchGrid->isHidden());
    EXPECT_FALSE(b->grdSearch->isHidden());
    // One column fewer than the admin's tab list, as the search grid leaves out Stock_Code.
    EXPECT_EQ(b->grdSearch->columnCount(), 10);
    // Text compares without letter case; " ACME " is stored with its blanks.
    EXPECT_EQ(column(b->grdSearch, 2), (QStringList{"Latitude", "Small"}));
    // Choosing a maker narrows the models to those of the two lines shown. The list in cboQty
    // holds specifications and still offers 8GB, which belongs to the line that is not shown.
    EXPECT_EQ(b->cboModel->count(), 2);
    EXPECT_EQ(b->cboQty->count(), 2);
    EXPECT_EQ(b->cboSubCat->count(), 1);
    // A filter replaces the previous one and does not add to it: "Other" was not among the lines
    // found for ACME.
    b->cboQty_Click(b->cboQty->findText("8GB"));
    EXPECT_EQ(column(b->grdSearch, 2), QStringList{"Other"});

    // The field is given with a blank, as the user reads it, and has to lead to the column
    // Model_Name. The text "lat" finds "Latitude" without regard to letter case.
    b->cboSearch->setEditText("Model Name");
    b->txtSearch->setText("lat");
    b->cbtSearch_Click();
    EXPECT_EQ(column(b->grdSearch, 2), QStringList{"Latitude"});
    b->cbtRefresh_Click();
    EXPECT_TRUE(b->grdSearch->isHidden());

    // Picking a field by key moves on to the value, its text selected.
    main->show();
    // Qt gives keyboard focus only within the active window, so without this the focus checks
    // below could not hold.
    QApplication::setActiveWindow(main);
    b->cboSearch->setFocus();
    QTest::keyClick(b->cboSearch, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), b->txtSearch);
    EXPECT_EQ(b->txtSearch->selectedText(), QStringLiteral("lat"));

    b->cboSearch->setEditText("Colour");
    b->cbtSearch_Click();
    // An unknown field name is reported and leaves an empty search grid, not the previous result.
    EXPECT_EQ(seams->messageTexts(), QStringList{"Error in stockMainFrm.cbtSearch : 3265 : Unknown column: Colour"});
    EXPECT_EQ(b->grdSearch->rowCount(), 0);
    seams->clear();
    // With no search text nothing is reported, even though the field still reads "Colour".
    b->txtSearch->clear();
    b->cbtSearch_Click();
    EXPECT_TRUE(seams->messages.isEmpty());

    // A seller with Show All: every category's makers, but no line at INTERNAL.
    ScopedRoles seller(false, false, true);
    b->chkShowAll->click();
    // Ticking the box alone leaves the makers as they were; the refresh then rebuilds the list and
    // brings in DELTA from the other category.
    EXPECT_EQ(b->cboManu->count(), 3);
    b->cbtRefresh_Click();
    EXPECT_EQ(b->cboManu->count(), 4);
    // INSIDE can be chosen, but its only line is at INTERNAL, which a seller's search leaves out,
    // so the result is empty.
    b->cboManu_Click(b->cboManu->findText("INSIDE"));
    EXPECT_EQ(b->grdSearch->rowCount(), 0);
    b->cboManu_Click(b->cboManu->findText("DELTA"));
    // The seller's grid has no "Allo" column: nine headings instead of ten, and Cost_Price moves
    // from 7 to 6.
    EXPECT_EQ(headings(b->grdSearch).size(), 9);
    EXPECT_EQ(column(b->grdSearch, 6), QStringList{"100.00"});
}

TEST_F(BrowserWindow, ADoubleClickRecountsAndOpensWhatTheRowAsksFor)
{
    ScopedCategories cats({"LAPTOPS"});
    // This row names the maintenance user, whose name the cases below compare with the current
    // user.
    Db::Exec("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Maintenance', 'UserName', 'keeper')");
    // The line is stored with no faulty units although one of its units is faulty, so the recount
    // has something to correct. Of the four units, 1002 is faulty and 1004 is sold, which leaves
    // 1001 and 1003 to sell.
    const qint64 inStock = Line("LAPTOPS", "ACME", "U", 3, 0, 0, {{"Part_Number", "PN1"}});
    StockRows::AddUnit("stock_items", inStock, "1001", "S1");
    StockRows::AddUnit("stock_items", inStock, "1002", "S2", {{"Condition", "FAULTY"}});
    StockRows::AddUnit("stock_items", inStock, "1003", "S3");
    StockRows::AddUnit("stock_items", inStock, "1004", "S4", {{"Status", "Sold"}});
    const qint64 released = Line("LAPTOPS", "ACME", "R", 0);
    StockRows::AddUnit("released_items", released, "2001", "R1");
    StockRows::AddUnit("released_items", released, "2002", "R2", {{"Allocated", "TRUE"}});
    StockRows::AddUnit("released_items", released, "2003", "R3", {{"Condition", "FAULTY"}});
    // Stored with 2 allocated while just one unit carries the flag, so the grid's figure and the
    // recounted one can be told apart.
    const qint64 allocated = Line("LAPTOPS", "ACME", "Al", 0, 2);
    StockRows::AddUnit("stock_items", allocated, "3001", "A1", {{"Allocated", "TRUE"}});
    const qint64 quantity = Line("LAPTOPS", "ACME", "Q", 9, 0, 0, {{"Multi_Item", "True"}});
    const qint64 missing = Line("LAPTOPS", "ACME", "M", 1);
    const qint64 noCode = Line("LAPTOPS", "ACME", "N", 1);
    // The value Line returns is used both as the row's id and as its batch code, so the line can
    // still be found by id once its code is gone.
    Db::Exec("UPDATE stock_batch SET Batch_Code = NULL WHERE id = ?", {noCode});

    StockBrowser::OpenOnTab(0);
    stockMainFrm *b = browser();
    QTableWidget *g = b->batchGrid;
    // Deleted only after the browser has read its list, so the row is still there to be
    // double-clicked.
    Db::Exec("DELETE FROM stock_batch WHERE id = ?", {missing});
    // Clears the messages, selects the row and calls the handler for it. Code 0 stands for the row
    // whose code cell is empty, as no code could be searched for there.
    auto open = [&](qint64 code) {
        seams->clear();
        const int row = code ? rowOf(g, code) : [&] {
            for (int r = 0; r < g->rowCount(); ++r)
                if (g->item(r, 0)->text().isEmpty()) return r;
            return -1;
        }();
        EXPECT_GE(row, 0);
        g->setCurrentCell(row, 0);
        b->DoubleClicker(g);
        settle();
    };
    // Gives an empty list both when no units window is open and when it has no rows.
    auto barcodes = [] {
        QStringList out;
        if (StockItemListFrm *l = unitsList()) out = column(l->ItemListGrd, 1);
        return out;
    };

    struct Case {
        const char *name;
        bool admin, sell;
        const char *user;
        bool picking;
        // Queued before the double-click and used only if a question is asked; what is left over
        // is cleared in the next case.
        Seams::Answer answer;
        qint64 code;
        QStringList units;
        bool releasedList;
        QStringList messages;
    };
    const QString question = "There are no Units available, only Allocated and Faulty stock.\r\nDo you wish to continue?";
    // The units are expected with the highest barcode first. A user who may not see every unit
    // gets neither faulty nor sold ones, and from the released units neither allocated nor faulty
    // ones. Answering No opens no list at all.
    const Case cases[] = {
        {"maintenance admin sees every unit", true, true, "keeper", false, Seams::Answer::OK, inStock,
         {"1004", "1003", "1002", "1001"}, false, {}},
        {"an admin with Sales sees sellable units", true, true, "anne", false, Seams::Answer::OK, inStock,
         {"1003", "1001"}, false, {}},
        {"a user with none of the roles sees sellable units", false, false, "nobody", false, Seams::Answer::OK,
         inStock, {"1003", "1001"}, false, {}},
        {"admin released list", true, false, "anne", false, Seams::Answer::OK, released, {"2003", "2002", "2001"},
         true, {}},
        {"others' released list", false, true, "sam", false, Seams::Answer::OK, released, {"2001"}, true, {}},
        {"released while picking asks nothing", true, true, "anne", true, Seams::Answer::OK, released,
         {"2003", "2002", "2001"}, true, {}},
        {"picking, allocated only, No", true, true, "anne", true, Seams::Answer::No, allocated, {}, false, {question}},
        {"picking, allocated only, Yes", true, false, "anne", true, Seams::Answer::Yes, allocated, {"3001"}, false,
         {question}},
        {"in stock while picking asks nothing", false, true, "sam", true, Seams::Answer::OK, inStock,
         {"1003", "1001"}, false, {}},
        {"a line gone since the list was read", true, true, "anne", false, Seams::Answer::OK, missing, {}, false,
         {"There are no units available"}},
        {"an empty code", true, true, "anne", false, Seams::Answer::OK, 0, {}, false,
         {"Missing BatchCode. Please inform support administrator."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A list left from the previous case would otherwise be read as the result of this one,
        // above all in the cases that should open nothing.
        if (StockItemListFrm *l = unitsList()) Forms::Unload(l);
        settle();
        ScopedRoles roles(c.admin, false, c.sell, c.picking);
        CurrentUser = QString::fromLatin1(c.user);
        seams->answers.clear();
        seams->answers.enqueue(c.answer);
        open(c.code);
        EXPECT_EQ(seams->messageTexts(), c.messages);
        EXPECT_EQ(barcodes(), c.units);
        // releaseCheck tells whether the list was filled from the released units; it can be read
        // only when a list is open.
        if (!c.units.isEmpty()) { EXPECT_EQ(unitsList()->releaseCheck, c.releasedList); }
        // Faulty units are painted, whatever the list.
        if (StockItemListFrm *l = unitsList()) {
            for (int r = 0; r < l->ItemListGrd->rowCount(); ++r) {
                EXPECT_EQ(l->ItemListGrd->item(r, 5)->background().color() == QColor(255, 0, 0),
                          l->ItemListGrd->item(r, 5)->text() == QLatin1String("FAULTY"));
            }
        }
    }
    // The missing line's message is titled; the list is gone.
    open(missing);
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Stock Check"));
    EXPECT_FALSE(unitsList());

    // The recount ran before the list opened.
    EXPECT_EQ(Db::Scalar("SELECT Faulty FROM stock_batch WHERE id = ?", {inStock}).toInt(), 1);
    // One unit, 3001, carries the flag, so the stored 2 has been corrected to 1.
    EXPECT_EQ(Db::Scalar("SELECT Allocated FROM stock_batch WHERE id = ?", {allocated}).toInt(), 1);

    // A reused list shows nothing of the previous line; counts come from the grid row.
    open(inStock);
    EXPECT_EQ(unitsList()->txtPartNo->text(), QStringLiteral("PN1"));
    // The list from the line before is still open here. The new line has no part number, so a
    // field that was not cleared would still show PN1.
    open(allocated);
    EXPECT_EQ(unitsList()->txtPartNo->text(), QString());
    // The grid was read before the recount and still says 2, while the table already holds 1.
    EXPECT_EQ(unitsList()->txtAllocated->text(), QStringLiteral("2"));

    // "True" is a quantity line: the stock line window's hook takes it.
    open(quantity);
    // With no hook set, the double-click only leaves a note in the status text.
    EXPECT_EQ(Shell::Current()->StatusText(), QStringLiteral("Stock line window is not available yet."));
    QList<qint64> opened;
    // The hook is handed the line as a map of its columns; collecting the codes shows that it was
    // called once and for the right line.
    StockUiHooks::OpenStockLine = [&](const QVariantMap &row) { opened << row.value("Batch_Code").toLongLong(); };
    open(quantity);
    EXPECT_EQ(opened, QList<qint64>{quantity});
    // A quantity line gone since the list was read closes the browser.
    Db::Exec("DELETE FROM stock_batch WHERE id = ?", {quantity});
    // This step comes last because it closes the browser, and the grid that open() works on goes
    // with it.
    open(quantity);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Batch %1 could not be found!").arg(quantity)});
    EXPECT_FALSE(browser());
}

TEST_F(BrowserWindow, TheAdvancedSearchWindowBuildsRowsAndSearchesTheTab)
{
    struct Geo {
        int rows, rowTop, frame, labels, window;
    };
    // Each row adds 415 units: row tops at 240, 655 and 1070, and a frame height of 800 + 415 *
    // rows. The labels sit 495 above the frame's lower end, and the window is 1080 higher than the
    // frame, so 2 rows give 1630, 1135 and 2710.
    for (const Geo g : {Geo{1, 240, 1215, 720, 2295}, Geo{2, 655, 1630, 1135, 2710}, Geo{3, 1070, 2045, 1550, 3125}}) {
        const StockSearch::Geometry geo{g.rows, 315};
        EXPECT_EQ(geo.rowTop(g.rows), g.rowTop);
        EXPECT_EQ(geo.frameHeight(), g.frame);
        EXPECT_EQ(geo.labelsTop(), g.labels);
        EXPECT_EQ(geo.windowHeight(), g.window);
    }

    ScopedCategories cats({"LAPTOPS", "DESKTOPS"});
    // T1 matches both conditions used below, T2 is too dear, and T3 would match but lies in the
    // other category.
    Line("LAPTOPS", "Toshiba", "T1", 0, 0, 0, {{"Cost_Price", "25.50"}});
    Line("LAPTOPS", "TOSH", "T2", 3, 0, 0, {{"Cost_Price", "150"}});
    Line("DESKTOPS", "Tosh", "T3", 1, 0, 0, {{"Cost_Price", "20"}});
    StockBrowser::OpenOnTab(0);
    stockMainFrm *b = browser();
    b->cbtAdvanced_Click();
    stockSearchfrm *s = searchWindow();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->rows().size(), 1);
    // The first condition row cannot be removed, so "less" stays hidden until there is a second.
    EXPECT_TRUE(s->lblLess->isHidden());
    EXPECT_EQ(s->lblMore->y(), int(std::lround(720 / 15.0)));
    EXPECT_EQ(s->rows()[0].op->count(), 5);
    EXPECT_EQ(s->rows()[0].field->itemText(0), QStringLiteral("id"));

    // Sets the three parts of one condition row; the row must already exist.
    auto fill = [&](int i, const char *field, const char *op, const char *value) {
        const auto &r = s->rows()[i];
        r.field->setCurrentText(QString::fromLatin1(field));
        r.op->setCurrentText(QString::fromLatin1(op));
        r.value->setText(QString::fromLatin1(value));
    };
    // Only the field is filled in, so asking for another row is refused and the count stays at 1.
    s->rows()[0].field->setCurrentText("Manufacturer");
    s->lblMore_Click();
    EXPECT_EQ(s->rows().size(), 1);
    fill(0, "Manufacturer", "LIKE", "tosh");
    s->lblMore_Click();
    fill(1, "Cost_Price", "<", "cheap");
    s->lblMore_Click();
    // The last row is left without a value on purpose, which must stop the search with the warning
    // about empty conditions.
    fill(2, "Model_Name", "<>", "");
    ASSERT_EQ(s->rows().size(), 3);
    EXPECT_FALSE(s->lblLess->isHidden());
    // Three rows give 415 * 3 + 800 = 2045 units, which is 136 pixels.
    EXPECT_EQ(s->fraCondition->height(), int(std::lround((415 * 3 + 800) / 15.0)));

    s->cbtGenerate_Click();
    EXPECT_EQ(seams->messageTexts(), QStringList{SearchTerms::EmptyConditionWarning});
    s->rows()[2].value->setText("*");
    s->cbtGenerate_Click();
    // The messages were not cleared, so 2 means one more was raised. The window stays open for
    // correction and the browser's grid has not changed.
    EXPECT_EQ(seams->messages.size(), 2);
    EXPECT_TRUE(searchWindow());
    EXPECT_TRUE(b->grdSearch->isHidden());
    // Takes away the last row, leaving the first two with what was typed into them.
    s->lblLess_Click();
    EXPECT_EQ(s->rows().size(), 2);
    fill(1, "Cost_Price", "<", "100");
    s->cbtGenerate_Click();
    settle();
    EXPECT_FALSE(searchWindow());
    EXPECT_FALSE(b->grdSearch->isHidden());
    // The price must be compared as a number: 25.50 is below 100, but as text "25.50" would sort
    // after "100" and T1 would be lost. LIKE finds "tosh" within "Toshiba" in any letter case.
    EXPECT_EQ(column(b->grdSearch, 2), QStringList{"T1"});
    EXPECT_EQ(headings(b->grdSearch)[5], QStringLiteral("Allo"));

    // Closing the browser closes the search window with it.
    b->cbtAdvanced_Click();
    ASSERT_TRUE(searchWindow());
    b->closeCbt_Click();
    settle();
    EXPECT_FALSE(browser());
    EXPECT_FALSE(searchWindow());
}

TEST_F(BrowserWindow, TheStockWindowsRefreshAnOpenBrowserOnly)
{
    ScopedCategories cats({"LAPTOPS"});
    Line("LAPTOPS", "ACME", "A", 1);
    // With no browser open the hook must do nothing, and above all not open one.
    StockUiHooks::CallRefreshStockBrowser();
    EXPECT_FALSE(browser());
    StockBrowser::OpenOnTab(0);
    Line("LAPTOPS", "ACME", "B", 1);
    // The new line is in the table but not in the grid, so the second row below can come only from
    // the hook's refresh.
    EXPECT_EQ(browser()->batchGrid->rowCount(), 1);
    StockUiHooks::CallRefreshStockBrowser();
    EXPECT_EQ(browser()->batchGrid->rowCount(), 2);
}
