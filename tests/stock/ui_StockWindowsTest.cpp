/*
 * Exercises the units list, the unit window and the add-unit window together with the rows they
 * read and write. A test inserts lines and units through StockRows, opens a window as a user
 * would, calls its handlers directly and then compares boxes, messages and stored rows. Questions
 * and input boxes take their replies from queues in seams, so replies must be queued before the
 * handler runs, and the boxes shown are recorded there. Windows are reused or closed by the
 * handlers, so tests look them up again by name and call settle() after a close.
 */
#include "data/AppError.h"
#include "core/Currency.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/frmProgress.h"
#include "data/Database.h"
#include "core/ui/ItemCheck.h"
#include "core/ui/Openers.h"
#include "stock/StockItemEdit.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/StockItemListFrm.h"
#include "stock/ui/frmAnotherModel.h"
#include "support/Eventually.h"
#include "support/HeldEvents.h"
#include "support/ScopedHook.h"
#include "support/StockRows.h"
#include "support/WindowTest.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace OstrevanBas;

namespace {

// Looked up afresh on each call, because a release closes the window; a null result is how the
// tests see that it has gone.
StockItemFrm *unitWindow() { return Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm")); }
StockItemListFrm *unitsList() { return Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm")); }

// A closed window is deleted by a deferred event. No event loop runs between the statements of a
// test, so without this call a window that has been closed could still be found by name.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Column 1 holds the barcode. The answer is -1 when no row matches, so callers check it before
// they use it as an index.
int rowOf(QTableWidget *grid, const QString &barcode)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->text() == barcode) return r;
    return -1;
}

// Opens the line in the units list and the unit in the unit window, as a user would.
StockItemFrm *openFromList(qint64 batch, const QString &barcode)
{
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot be used in
    // a function that returns one.
    EXPECT_TRUE(OpenUnitsList(batch));
    StockItemListFrm *list = unitsList();
    const int row = rowOf(list->ItemListGrd, barcode);
    EXPECT_GE(row, 0);
    list->ItemListGrd_DblClick(row);
    return unitWindow();
}

// The add-unit window opened from the line's units list, with the unit's entries typed.
frmAnotherModel *openAddWindow(qint64 batch, const QString &serial = QString())
{
    EXPECT_TRUE(OpenUnitsList(batch));
    unitsList()->cbtAddItem_Click();
    // Opening the add window closes the units list; its deletion is carried out here so that later
    // look-ups do not meet the old list.
    settle();
    auto *add = Forms::Find<frmAnotherModel>(QStringLiteral("frmAnotherModel"));
    EXPECT_TRUE(add);
    // An empty serial number suits the several-units add, which generates its own. The other
    // entries are filled so that the add is not held up by a missing one.
    add->txtSerialNo->setText(serial);
    add->txtLocation->setText(QStringLiteral("SHELF2"));
    add->cboGrade->setEditText(QStringLiteral("A"));
    add->cboCondition->setEditText(QStringLiteral("NEW"));
    return add;
}

// SQLite counts the rows inserted, changed or deleted on this connection since it was opened. Two
// equal readings around a step therefore show that the step wrote no rows.
int changesSoFar() { return Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt(); }

// The line's counts as one text, so a single comparison covers them all. The first number follows
// the units in stock: "1/0/0" after one add, "0/0/0" after its release.
QString lineCounts(qint64 batch) { return StockRows::Counts(batch); }

class StockWindows : public WindowTest {};

} // namespace

// Painting and counting follow different rules. The red background needs the word FAULTY in
// capitals, blanks around it ignored, while the faulty count ignores letter case. Of the five
// units two are painted and four are counted.
TEST_F(StockWindows, OnlyTheExactWordFaultyIsPaintedYetEveryLetterCaseCounts)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("M"), 1);
    const std::pair<const char *, bool> conditions[] = {
        {"FAULTY", true}, {" FAULTY ", true}, {"Faulty", false}, {"faulty", false}, {"NEW", false}};
    int n = 0;
    for (const auto &[condition, painted] : conditions) {
        ++n;
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QString::number(n), QStringLiteral("S%1").arg(n),
                           {{QStringLiteral("Condition"), QString::fromLatin1(condition)}});
    }
    ASSERT_TRUE(OpenUnitsList(line));
    StockItemListFrm *list = unitsList();
    // Counting again from 0 gives each condition the barcode, "1" to "5", that it got in the first
    // loop, whatever order the grid shows the rows in.
    n = 0;
    for (const auto &[condition, painted] : conditions) {
        const int row = rowOf(list->ItemListGrd, QString::number(++n));
        ASSERT_GE(row, 0);
        // Column 5 is the condition cell. Comparing the colour test with painted checks both
        // directions: red where expected and not red elsewhere.
        EXPECT_EQ(list->ItemListGrd->item(row, 5)->background().color() == QColor(255, 0, 0), painted) << condition;
    }
    list->RefreshList();
    EXPECT_EQ(list->txtFaulty->text(), QStringLiteral("4"));
}

// The order of the checks is location, model, manufacturer, specification, grade, condition, cost
// price, sales price. The first two cases spoil two neighbouring boxes at once, so the message
// tells which of them is looked at first.
TEST_F(StockWindows, UpdateChecksTheBoxesInOrderAndNamesTheFirstFault)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));

    struct Case {
        // Makes the unlocked window invalid just before Update is pressed.
        std::function<void(StockItemFrm *)> spoil;
        QString message;
        Seams::Icon icon;
        const char *focus;
    };
    const auto warn = Seams::Icon::Exclamation;
    // A missing grade or condition is shown with the Information icon, the other faults with
    // Exclamation. The two price cases show that a number followed by a letter, "12x", is refused
    // just like plain text.
    const Case cases[] = {
        {[](StockItemFrm *w) { w->locationTxt->clear(); w->modelTxt->clear(); },
         QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item."), warn,
         "locationTxt"},
        {[](StockItemFrm *w) { w->modelTxt->clear(); w->manufacturerTxt->clear(); },
         QStringLiteral("Model has not been entered."), warn, "modelTxt"},
        {[](StockItemFrm *w) { w->manufacturerTxt->clear(); }, QStringLiteral("Manufacturer has not been entered."),
         warn, "manufacturerTxt"},
        {[](StockItemFrm *w) { w->specTxt->clear(); }, QStringLiteral("Specification has not been entered."), warn,
         "specTxt"},
        {[](StockItemFrm *w) { w->gradeCbo->setEditText(QString()); }, QStringLiteral("Grade has not been specified."),
         Seams::Icon::Information, "gradeCbo"},
        {[](StockItemFrm *w) { w->conditionCbo->setEditText(QString()); },
         QStringLiteral("Condition has not been specified."), Seams::Icon::Information, "conditionCbo"},
        {[](StockItemFrm *w) { w->costTxt->setText(QStringLiteral("abc")); },
         QStringLiteral("Unit Price should be numeric in currency format"), warn, "costTxt"},
        {[](StockItemFrm *w) { w->sellTxt->setText(QStringLiteral("12x")); },
         QStringLiteral("Sales Price should be numeric in currency format"), warn, "sellTxt"},
    };
    StockItemFrm *w = openFromList(line, QStringLiteral("B1"));
    ASSERT_TRUE(w);
    w->cbtUpdate_Click(); // unlock
    ASSERT_EQ(w->cbtUpdate->text(), QStringLiteral("Update"));
    for (const Case &c : cases) {
        // Opening the unit again fills the boxes from the stored row and locks them. Each case
        // thus starts clean of the previous one's damage, and the next click on Update unlocks
        // rather than saves.
        w = openFromList(line, QStringLiteral("B1"));
        w->cbtUpdate_Click();
        c.spoil(w);
        // Drops the earlier messages, so that a count of 1 after the click means one fault was
        // named and the checks stopped there.
        seams->clear();
        w->cbtUpdate_Click();
        ASSERT_EQ(seams->messages.size(), 1) << c.message.toStdString();
        EXPECT_EQ(seams->messages[0].text, c.message);
        EXPECT_EQ(seams->messages[0].title, QStringLiteral("Invalid Entry"));
        EXPECT_EQ(seams->messages[0].icon, c.icon);
    }
    // Nothing was written by a refused update.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Location FROM stock_items WHERE Barcode_No = 'B1'")).toString(),
              QStringLiteral("SHELF1"));
}

// The unit window and the units list are open together, and the list may have moved on to another
// line since the unit was opened. The save must write the unit but refill the list only when both
// show the same line.
TEST_F(StockWindows, UpdateSavesTheUnitAndRefreshesOnlyAListOfTheSameLine)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    const qint64 other = StockRows::AddLine(QStringLiteral("ZZ1"), 1);
    // A report stored: "none" typed over it is a change, which clears it and the damage mark.
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"),
                       {{QStringLiteral("Fault_Report"), QStringLiteral("cracked lid")},
                        {QStringLiteral("Cosmetic_Damage"), QStringLiteral("TRUE")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), other, QStringLiteral("Z1"), QStringLiteral("ZS1"),
                       {{QStringLiteral("Model_Name"), QStringLiteral("ZZ1")}});

    StockItemFrm *w = openFromList(line, QStringLiteral("B1"));
    w->cbtUpdate_Click();
    // Blanks are trimmed and letters raised on saving: " bay 4 " is stored as "BAY 4".
    w->locationTxt->setText(QStringLiteral(" bay 4 "));
    // An empty cost is not a fault, unlike "abc": it is saved as zero, and the box then shows
    // 0.00.
    w->costTxt->clear();
    w->faultTxt->setPlainText(QStringLiteral("none"));
    // The list now shows another line: the update must leave it alone.
    ASSERT_TRUE(OpenUnitsList(other));
    seams->clear();
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Update successful!"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Confirm"));
    EXPECT_EQ(w->costTxt->text(), QStringLiteral("0.00"));
    const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = 'B1'"));
    EXPECT_EQ(row->value(QStringLiteral("Location")).toString(), QStringLiteral("BAY 4"));
    EXPECT_EQ(row->value(QStringLiteral("Fault_Report")).toString(), QString());
    EXPECT_EQ(row->value(QStringLiteral("Cosmetic_Damage")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(Currency::fromVariant(row->value(QStringLiteral("Unit_Price"))), Currency());
    // Had the list been refreshed for the saved unit, it would show the code and model of the
    // first line here.
    EXPECT_EQ(unitsList()->txtBatchCode->text(), QString::number(other));
    EXPECT_EQ(unitsList()->txtModelName->text(), QStringLiteral("ZZ1"));
}

// A released unit can be opened and its boxes unlocked, but the save writes to stock_items, where
// the unit has no row. The user must get the message that says so and not the one for success.
TEST_F(StockWindows, UpdateOfAReleasedUnitSavesNothingAndSaysSo)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0);
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("R1"), QStringLiteral("RS1"),
                       {{QStringLiteral("Status"), QStringLiteral("Sold")}});
    StockItemFrm *w = openFromList(line, QStringLiteral("R1"));
    ASSERT_TRUE(w);
    // The button reads Restock for a released unit and Release for one in stock, which confirms
    // where the window found it.
    EXPECT_EQ(w->cbtRelease->text(), QStringLiteral("Restock"));
    w->cbtUpdate_Click();
    w->locationTxt->setText(QStringLiteral("ELSEWHERE"));
    seams->clear();
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Unit is not in the Stock Database; no changes have been saved."));
    EXPECT_FALSE(seams->messageTexts().contains(QStringLiteral("Update successful!")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Location FROM released_items WHERE Barcode_No = 'R1'")).toString(),
              QStringLiteral("SHELF1"));
}

// Typed into the unit window, "supplier" is refused with its box after the save is
// undone, and nothing is written; the window stays open for another place.
TEST_F(StockWindows, UpdateToTheSupplierByHandIsRefusedAndSavesNothing)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));
    StockItemFrm *w = openFromList(line, QStringLiteral("B1"));
    ASSERT_TRUE(w);
    w->cbtUpdate_Click();
    // Lower case, to show that the word is recognised however it is typed.
    w->locationTxt->setText(QStringLiteral("supplier"));
    // A second and valid change. It must be undone together with the location, which comparing the
    // full dump before and after the save shows.
    w->modelTxt->setText(QStringLiteral("QX10"));
    const QStringList before = TestRows::DumpAll();
    seams->clear();
    // Starts as true so that the test also fails if no box appears. It must turn false: the
    // transaction has to be over before a box waits for the user.
    bool inTransaction = true;
    seams->onMessage = [&](const ShownMessage &) { inTransaction = Db::InTransaction(); };
    w->cbtUpdate_Click();
    // The hook refers to a local variable, so it is taken out once the click is done.
    seams->onMessage = nullptr;
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("A unit is put with the supplier only by Send to Supplier on its return: "
                                                   "the Location SUPPLIER cannot be typed here. No changes have been saved."));
    EXPECT_EQ(seams->messages.last().icon, Seams::Icon::Exclamation);
    EXPECT_FALSE(inTransaction);
    EXPECT_EQ(TestRows::DumpAll(), before);
    EXPECT_EQ(unitWindow(), w);
}

// A line whose code is past 32 bits: its units list shows its units, and the unit
// window's save refreshes that list.
TEST_F(StockWindows, ALineCodePastThirtyTwoBitsOpensItsOwnUnits)
{
    // Cut to a signed 32-bit number, this code would become -727379968 and find no such line. It
    // has to stay a qint64 from the list through the unit window and back to the refresh.
    const qint64 code = 1000000000000;
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    // The line gets its large code before the unit is added, so that the unit is stored under the
    // code the window will search for.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Batch_Code = ? WHERE Batch_Code = ?"), {code, line});
    StockRows::AddUnit(QStringLiteral("stock_items"), code, QStringLiteral("B1"), QStringLiteral("S1"));
    StockItemFrm *w = openFromList(code, QStringLiteral("B1"));
    ASSERT_TRUE(w);
    EXPECT_EQ(unitsList()->txtBatchCode->text(), QString::number(code));
    w->cbtUpdate_Click();
    w->locationTxt->setText(QStringLiteral("BAY 9"));
    seams->clear();
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Update successful!"));
    // The row is looked up again after the save. Column 3 is the location, so "BAY 9" there proves
    // that the list was refilled for this line.
    const int row = rowOf(unitsList()->ItemListGrd, QStringLiteral("B1"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(unitsList()->ItemListGrd->item(row, 3)->text(), QStringLiteral("BAY 9"));
}

TEST_F(StockWindows, OpeningAReleasedUnitWithoutAnOrderSaysSoAndShowsIt)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0);
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("R1"), QStringLiteral("RS1"),
                       {{QStringLiteral("PO_No"), QVariant()}, {QStringLiteral("Status"), QStringLiteral("Sold")}});
    StockItemFrm *w = openFromList(line, QStringLiteral("R1"));
    ASSERT_TRUE(w);
    // The missing order is a notice and not a refusal: the window still opens, and the unit's cost
    // is filled in.
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Purchase Order could not located."));
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->costTxt->text(), QStringLiteral("12.5"));
}

// The first unit is released, with a fault report and a battery serial; the second is in stock and
// has neither. What the first left in the window would therefore show up as a wrong button, an
// unlocked box or an old text.
TEST_F(StockWindows, RefillingTheUnitWindowStartsFromAFreshState)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0);
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("R1"), QStringLiteral("RS1"),
                       {{QStringLiteral("Fault_Report"), QStringLiteral("cracked lid")},
                        {QStringLiteral("Extra1"), QStringLiteral("BATT1")}});
    // The extra columns replace the serial number and the fault report with NULL, to try the
    // window on a unit that lacks both.
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B2"), QVariant().toString(),
                       {{QStringLiteral("Serial_No"), QVariant()}, {QStringLiteral("Fault_Report"), QVariant()}});
    StockItemFrm *w = openFromList(line, QStringLiteral("R1"));
    w->cbtUpdate_Click(); // unlocked on the first unit
    ASSERT_EQ(w->cbtRelease->text(), QStringLiteral("Restock"));

    // The same window shows the second unit: nothing of the first survives.
    StockItemListFrm *list = unitsList();
    // The list was showing the released unit. With releaseCheck off, the refresh lists the units
    // in stock, which gives B2 a row to double-click.
    list->releaseCheck = false;
    list->RefreshList();
    list->ItemListGrd_DblClick(rowOf(list->ItemListGrd, QStringLiteral("B2")));
    ASSERT_EQ(unitWindow(), w);
    EXPECT_EQ(w->cbtRelease->text(), QStringLiteral("Release"));
    EXPECT_EQ(w->cbtUpdate->text(), QStringLiteral("Unlock"));
    EXPECT_TRUE(w->locationTxt->isReadOnly());
    EXPECT_EQ(w->faultTxt->toPlainText(), QString());
    // A NULL serial number is shown as "0", whereas a NULL fault report gives an empty box.
    EXPECT_EQ(w->serialTxt->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtBattSerial->text(), QString());
    EXPECT_EQ(w->barcodeTxt->text(), QStringLiteral("B2"));
    EXPECT_FALSE(w->showsReleasedUnit());
}

TEST_F(StockWindows, ReleaseWithACauseMovesTheUnitAndClosesTheWindow)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    // Status Sold and an order number are what make this release write an invoice line as well as
    // move the unit.
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"),
                       {{QStringLiteral("Status"), QStringLiteral("Sold")}, {QStringLiteral("Sales_Order_No"), 7}});
    ItemCheck(QStringLiteral("B1"));
    StockItemFrm *w = unitWindow();
    ASSERT_TRUE(w);
    // isVisibleTo asks whether the button would show if its window did, so the result does not
    // depend on the window being on screen.
    ASSERT_TRUE(w->cbtRelease->isVisibleTo(w));
    // The release asks twice: first for a confirmation, then for the cause. Both replies must be
    // waiting before the click.
    seams->answers.enqueue(Seams::Answer::Yes);
    seams->inputs.enqueue(QStringLiteral("dropped"));
    w->cbtRelease_Click();
    settle();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This item has been Released from current stock"));
    EXPECT_FALSE(unitWindow());
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("B1")), 0);
    const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM released_items WHERE Barcode_No = 'B1'"));
    ASSERT_TRUE(row);
    // The unit had no cause of its own; the text typed is stored behind the "- RELEASED - "
    // prefix, and the status changes from Sold to Released.
    EXPECT_EQ(row->value(QStringLiteral("Fault_Report")).toString(), QStringLiteral("- RELEASED - dropped"));
    EXPECT_EQ(row->value(QStringLiteral("Status")).toString(), QStringLiteral("Released"));
    // The window showed "Sold": the invoice line comes with the move.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items WHERE Barcode_No = 'B1'")).toInt(), 1);
    // The line's count follows the move, from 1 to 0.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {line})
                  .toInt(),
              0);
}

TEST_F(StockWindows, ReleaseAndRestockCheckTheRightsInTheHandler)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));
    StockItemFrm *w = openFromList(line, QStringLiteral("B1"));
    // The rights are withdrawn after the window has opened, so hiding the button beforehand cannot
    // be what stops the release; the handler has to check for itself.
    IsAdmin = false;
    CanBookIn = false;
    seams->clear();
    // A confirmation and a cause are queued although neither should be used. Without the check in
    // the handler the release would go through, and the count below would be 0.
    seams->answers.enqueue(Seams::Answer::Yes);
    seams->inputs.enqueue(QStringLiteral("dropped"));
    w->cbtRelease_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("You do not have permission to make changes to items"));
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("B1")), 1);
}

// The move inserts into one table and deletes from the other. The trigger refuses the insert, so
// the unit must remain in the table it came from, in both directions. The window closes even so,
// after the error box.
TEST_F(StockWindows, AReleaseOrRestockWhoseMoveFailsClosesTheWindowAfterTheBox)
{
    const struct {
        const char *from, *to;
    } cases[] = {{"stock_items", "released_items"}, {"released_items", "stock_items"}};
    for (const auto &c : cases) {
        const QString from = QString::fromLatin1(c.from);
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
        StockRows::AddUnit(from, line, QStringLiteral("B1"), QStringLiteral("S1"));
        Db::Run(QStringLiteral("CREATE TRIGGER refuse_move BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                    .arg(QString::fromLatin1(c.to)));
        ItemCheck(QStringLiteral("B1"));
        ASSERT_TRUE(unitWindow()) << c.from;
        seams->clear();
        seams->answers.enqueue(Seams::Answer::Yes);
        // The release needs this cause; a restock asks just for the confirmation.
        seams->inputs.enqueue(QStringLiteral("dropped"));
        unitWindow()->cbtRelease_Click();
        settle();
        EXPECT_TRUE(seams->lastMessage().endsWith(QStringLiteral("disk full"))) << seams->lastMessage().toStdString();
        EXPECT_FALSE(unitWindow()) << c.from;
        EXPECT_EQ(StockRows::Count(from, QStringLiteral("B1")), 1);
        // The next case uses the same trigger name and the same barcode, so both are cleared away.
        Db::Run(QStringLiteral("DROP TRIGGER refuse_move"));
        TestRows::Write(QStringLiteral("DELETE FROM ") + from);
    }
}

// The menu for adding units to a sales order needs two things: booking must be on, and the click
// must be on the row where the selection ended. Rows 0 and 1 are selected too but do not offer it.
TEST_F(StockWindows, AddToSalesOrderIsOfferedOnlyOverTheSelectionsEndRow)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 3);
    for (int i = 0; i < 3; ++i)
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B%1").arg(i), QStringLiteral("S%1").arg(i));
    ASSERT_TRUE(OpenUnitsList(line));
    main->show();
    // Real mouse positions are used below, so the window has to be on screen and laid out before
    // the cells are measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, HangLimitMs));
    QTableWidget *grid = unitsList()->ItemListGrd;
    QWidget *viewport = grid->viewport();
    auto at = [&](int row) { return grid->visualItemRect(grid->item(row, 1)).center(); };
    // Rows 0 to 2 selected by a click and a shift-click: row 2 is the end row.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at(0));
    // The shift-click extends the selection from row 0 and makes row 2 the current row.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at(2));
    QStringList shown;
    // Takes the place of the call that pops up the menu. The menu is noted by name and not opened,
    // so the test does not wait for a choice.
    ScopedHook<std::function<void(QMenu *, const QPoint &)>> popup(Openers::PopupMenu,
                                                                   [&](QMenu *menu, const QPoint &) { shown << menu->objectName(); });
    const struct {
        int row;
        bool booking, offered;
    } cases[] = {{0, true, false}, {1, true, false}, {2, true, true}, {2, false, false}};
    for (const auto &c : cases) {
        BookForSalesOrder = c.booking;
        shown.clear();
        // Press, menu event and release are sent in turn, since the press alone could already
        // disturb the selection that the menu depends on.
        QTest::mousePress(viewport, Qt::RightButton, {}, at(c.row));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at(c.row), viewport->mapToGlobal(at(c.row)));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at(c.row));
        EXPECT_EQ(shown, c.offered ? QStringList{QStringLiteral("mnuAddStock")} : QStringList()) << c.row;
    }
    // The flag is a global, not a member of this test, so it is switched off again.
    BookForSalesOrder = false;
    // The right button left the user's selection as it was.
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 3);
}

// An untouched empty box and a box of blanks mean different things for these three columns. Empty
// keeps the stored "OLD", blanks overwrite it with empty text, and " usb " is stored as "USB".
TEST_F(StockWindows, UnitUpdateWritesABoxOfBlanksAsEmptyText)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    const QStringList columns = {QStringLiteral("Sub_Category"), QStringLiteral("Part_Number"), QStringLiteral("Interface")};
    const struct {
        const char *box, *stored;
    } cases[] = {{"", "OLD"}, {"   ", ""}, {" usb ", "USB"}};
    for (const auto &c : cases) {
        QVariantMap old;
        for (const QString &col : columns) old.insert(col, QStringLiteral("OLD"));
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"), old);
        StockItemEdit::UnitEdits e;
        // The remaining fields hold valid entries, so the save is not refused and the three
        // columns under test are what differs between the cases.
        e.manufacturer = QStringLiteral("ACME");
        e.modelName = QStringLiteral("QX9");
        e.grade = QStringLiteral("A");
        e.condition = QStringLiteral("NEW");
        e.location = QStringLiteral("SHELF1");
        e.serialNo = QStringLiteral("S1");
        e.specification = QStringLiteral("SPEC");
        e.subCategory = e.partNumber = e.interfaceText = QString::fromLatin1(c.box);
        qint64 batch = 0;
        ASSERT_TRUE(StockRows::SaveUnitNow(QStringLiteral("B1"), e, batch).ok());
        const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = 'B1'"));
        for (const QString &col : columns) {
            // A NULL read as a string is empty as well, so this check is needed to tell stored
            // empty text from NULL.
            EXPECT_FALSE(row->value(col).isNull()) << col.toStdString() << c.box;
            EXPECT_EQ(row->value(col).toString(), QString::fromLatin1(c.stored)) << col.toStdString() << c.box;
        }
        // Frees barcode B1 and serial number S1 for the next case.
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
    }
}

// Ten units exist before three more are added, so the generated numbers must carry on from 11 and
// the line's count must rise from 10 to 13.
TEST_F(StockWindows, SeveralUnitsAddThroughTheWindow)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0);
    for (int i = 0; i < 10; ++i)
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B%1").arg(i),
                           QStringLiteral("S%1").arg(i));
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 10 WHERE id = ?"), {line});
    ASSERT_TRUE(OpenUnitsList(line));
    unitsList()->cbtAddItem_Click();
    settle();
    EXPECT_FALSE(unitsList());
    auto *add = Forms::Find<frmAnotherModel>(QStringLiteral("frmAnotherModel"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->lblBatch->text(), QString::number(line));
    EXPECT_EQ(add->lblEngineer->text(), QStringLiteral("stores1"));
    add->txtLocation->setText(QStringLiteral("SHELF2"));
    add->cboGrade->setEditText(QStringLiteral("A"));
    add->cboCondition->setEditText(QStringLiteral("NEW"));
    seams->inputs.enqueue(QStringLiteral("3"));
    add->cbtMultiAdd_Click();
    settle();
    EXPECT_FALSE(Forms::Find(QStringLiteral("frmAnotherModel")));
    // The new units are picked out by their location, which the ten earlier ones do not have;
    // ordering by id gives the order in which they were added.
    const auto serials = Db::Rows(QStringLiteral("SELECT Serial_No, Barcode_No FROM stock_items WHERE Location = "
                                                 "'SHELF2' ORDER BY id"));
    ASSERT_EQ(serials.size(), 3);
    const QString code = QString::number(line);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(serials[i].value(QStringLiteral("Serial_No")).toString(),
                  QStringLiteral("QX9") + code + QString::number(11 + i));
    EXPECT_TRUE(serials[0].value(QStringLiteral("Barcode_No")).toString().startsWith(code + QLatin1Char('-')));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE id = ?"), {line}).toInt(), 13);
}

// No quantity is queued, which the input box treats as Cancel. The run must end without a row and
// hand the window back enabled, with the entries still there to try again.
TEST_F(StockWindows, CancelledQuantityLeavesTheAddWindowOpenAndWritesNothing)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0);
    ASSERT_TRUE(OpenUnitsList(line));
    unitsList()->cbtAddItem_Click();
    auto *add = Forms::Find<frmAnotherModel>(QStringLiteral("frmAnotherModel"));
    add->txtLocation->setText(QStringLiteral("SHELF2"));
    add->cboGrade->setEditText(QStringLiteral("A"));
    add->cboCondition->setEditText(QStringLiteral("NEW"));
    add->cbtMultiAdd_Click(); // the quantity box is cancelled
    settle();
    EXPECT_TRUE(Forms::Find(QStringLiteral("frmAnotherModel")));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), 0);
}

TEST_F(StockWindows, AddingOneUnitShowsItInTheUnitWindow)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0);
    ASSERT_TRUE(OpenUnitsList(line));
    unitsList()->cbtAddItem_Click();
    auto *add = Forms::Find<frmAnotherModel>(QStringLiteral("frmAnotherModel"));
    // Typed in lower case but stored in capitals, which is why the row is looked up as SN-77
    // below.
    add->txtSerialNo->setText(QStringLiteral("sn-77"));
    add->txtLocation->setText(QStringLiteral("SHELF2"));
    add->cboGrade->setEditText(QStringLiteral("A"));
    add->cboCondition->setEditText(QStringLiteral("NEW"));
    seams->inputs.enqueue(QString()); // generated barcode
    add->cbtAdd_Click();
    settle();
    EXPECT_FALSE(Forms::Find(QStringLiteral("frmAnotherModel")));
    const auto unit = Db::FirstRow(QStringLiteral("SELECT id, Barcode_No FROM stock_items WHERE Serial_No = 'SN-77'"));
    ASSERT_TRUE(unit);
    // The add window has closed, and the unit window opens on the new unit without a search by the
    // user.
    StockItemFrm *w = unitWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->barcodeTxt->text(), unit->value(QStringLiteral("Barcode_No")).toString());
    EXPECT_EQ(w->serialTxt->text(), QStringLiteral("SN-77")); // as stored
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("In Stock"));
}

// The window must show what the database holds and not what was typed. Seven boxes are compared
// with their columns, among them a location typed with blanks and in lower case.
TEST_F(StockWindows, TheAddedUnitsWindowShowsTheUnitAsStored)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0, {{QStringLiteral("Sales_Price"), QStringLiteral("249.99")}});
    frmAnotherModel *add = openAddWindow(line, QStringLiteral("sn-78"));
    add->txtLocation->setText(QStringLiteral("  shelf2 "));
    seams->inputs.enqueue(QString()); // generated barcode
    add->cbtAdd_Click();
    settle();
    const auto unit = Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Serial_No = 'SN-78'"));
    ASSERT_TRUE(unit);
    StockItemFrm *w = unitWindow();
    ASSERT_TRUE(w);
    // Nobody typed a sales price: it comes from the line, which was created with 249.99.
    EXPECT_EQ(w->sellTxt->text(), QStringLiteral("249.99"));
    const std::pair<QLineEdit *, const char *> shown[] = {
        {w->sellTxt, "Sales_Price"}, {w->locationTxt, "Location"}, {w->serialTxt, "Serial_No"},
        {w->manufacturerTxt, "Manufacturer"}, {w->modelTxt, "Model_Name"}, {w->costTxt, "Unit_Price"},
        {w->barcodeTxt, "Barcode_No"}};
    for (const auto &[box, column] : shown)
        EXPECT_EQ(box->text(), Db::Text(unit->value(QString::fromLatin1(column))).trimmed()) << column;
}

// Follows one unit through its whole life: added, found, released, found again among the released
// units and restocked. The line's counts and the table holding the unit are checked along the way.
TEST_F(StockWindows, MainRoadAddFindReleaseFindAgainRestock)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0, {{QStringLiteral("Supplier"), QStringLiteral("SUPP01")}});
    seams->inputs.enqueue(QString()); // generated barcode
    openAddWindow(line, QStringLiteral("sn-1"))->cbtAdd_Click();
    settle();
    const auto added = Db::FirstRow(QStringLiteral("SELECT id, Barcode_No FROM stock_items WHERE Serial_No = 'SN-1'"));
    ASSERT_TRUE(added);
    const QString barcode = added->value(QStringLiteral("Barcode_No")).toString();
    EXPECT_EQ(barcode, QString::number(line) + QLatin1Char('-') +
                           QString::number(added->value(QStringLiteral("id")).toLongLong(), 16).toUpper());
    EXPECT_EQ(lineCounts(line), QStringLiteral("1/0/0"));
    // The added unit has its stock code set here, so that the search can be tried with three
    // different texts.
    Db::Exec(QStringLiteral("UPDATE stock_items SET Stock_Code = 'SC1'"));

    // Found by barcode, serial number and stock code; a look-up writes nothing.
    int before = changesSoFar();
    for (const QString &text : {barcode, QStringLiteral("SN-1"), QStringLiteral("SC1")}) {
        ItemCheck(text);
        ASSERT_TRUE(unitWindow()) << text.toStdString();
        EXPECT_EQ(unitWindow()->barcodeTxt->text(), barcode);
        EXPECT_EQ(unitWindow()->cbtRelease->text(), QStringLiteral("Release"));
    }
    EXPECT_EQ(changesSoFar(), before);

    seams->answers.enqueue(Seams::Answer::Yes);
    seams->inputs.enqueue(QStringLiteral("dropped"));
    unitWindow()->cbtRelease_Click();
    settle();
    EXPECT_EQ(lineCounts(line), QStringLiteral("0/0/0"));

    // Read again, because the release has written rows since the first reading.
    before = changesSoFar();
    for (const QString &text : {barcode, QStringLiteral("SN-1")}) {
        ItemCheck(text);
        ASSERT_TRUE(unitWindow()) << text.toStdString();
        EXPECT_EQ(unitWindow()->cbtRelease->text(), QStringLiteral("Restock"));
        EXPECT_EQ(unitWindow()->lblStatus->text(), QStringLiteral("Released"));
    }
    EXPECT_EQ(changesSoFar(), before);

    // Restock asks one question and no cause, so nothing is queued for the input box.
    seams->answers.enqueue(Seams::Answer::Yes);
    unitWindow()->cbtRelease_Click();
    settle();
    EXPECT_FALSE(unitWindow());
    // The unit is back under its old barcode and has left the released table, so it exists once.
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), barcode), 1);
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), barcode), 0);
    EXPECT_EQ(lineCounts(line), QStringLiteral("1/0/0"));
}

TEST_F(StockWindows, SeveralUnitsAddHoldsTheWindowDisabledBehindTheProgressWindow)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 0);
    frmAnotherModel *add = openAddWindow(line);
    // The first reply is refused with an error box and the quantity is asked for again; the second
    // starts a run of two units.
    seams->inputs << QStringLiteral("abc") << QStringLiteral("2");
    // The refused quantity's error box comes up mid-run: a second click then starts nothing.
    bool disabledAtBox = false;
    // Clicking from inside the box tries to start a second run while the first is waiting. A
    // second run would ask for its own quantity, which the count of two prompts below rules out.
    seams->onMessage = [&](const ShownMessage &) {
        disabledAtBox = !add->isEnabled();
        add->cbtMultiAdd_Click();
    };
    // The run paints the progress window's bar, and nothing else runs meanwhile.
    int shownMaximum = -1;
    bool disabledWhileWriting = false;
    HeldEvents held(main);
    held.onBarPaint = [&](QProgressBar *bar) {
        shownMaximum = bar->maximum();
        disabledWhileWriting = !add->isEnabled();
    };
    add->cbtMultiAdd_Click();
    held.expectHeldUntilNow();
    settle();
    EXPECT_TRUE(disabledAtBox);
    EXPECT_TRUE(disabledWhileWriting);
    // The bar's full length is the number of units to add.
    EXPECT_EQ(shownMaximum, 2);
    EXPECT_EQ(seams->prompts.size(), 2); // the quantity was asked twice, by one run
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), 2);
    EXPECT_FALSE(Forms::Find(QStringLiteral("frmProgress")));
    EXPECT_FALSE(Forms::Find(QStringLiteral("frmAnotherModel")));
}

// Both windows are kept and filled again for another line. The first line has a part number, a
// reorder level and a unit with a fault report; the second has none of them, so leftovers would be
// visible.
TEST_F(StockWindows, UnitsListAndAddWindowStartFreshWhenRefilled)
{
    const qint64 first = StockRows::AddLine(QStringLiteral("QX9"), 1,
                                            {{QStringLiteral("Part_Number"), QStringLiteral("PN1")},
                                             {QStringLiteral("Reorder"), QStringLiteral("TRUE")},
                                             {QStringLiteral("Reorder_Level"), 3}});
    const qint64 second = StockRows::AddLine(QStringLiteral("ZZ1"), 0);
    StockRows::AddUnit(QStringLiteral("stock_items"), first, QStringLiteral("B1"), QStringLiteral("S1"),
                       {{QStringLiteral("Fault_Report"), QStringLiteral("dented")}});

    ASSERT_TRUE(OpenUnitsList(first));
    StockItemListFrm *list = unitsList();
    list->ItemListGrd_Click(rowOf(list->ItemListGrd, QStringLiteral("B1")));
    // Makes sure the fault text was there, so that finding the box empty later means it was
    // cleared.
    ASSERT_EQ(list->txtFault->toPlainText(), QStringLiteral("dented"));
    ASSERT_TRUE(OpenUnitsList(second));
    ASSERT_EQ(unitsList(), list);
    EXPECT_EQ(list->txtPartNo->text(), QString());
    EXPECT_FALSE(list->chkReorder->isChecked());
    // The level box follows the reorder tick: with the tick gone it is empty and disabled.
    EXPECT_FALSE(list->txtReorder->isEnabled());
    EXPECT_EQ(list->txtReorder->text(), QString());
    EXPECT_EQ(list->txtFault->toPlainText(), QString());
    EXPECT_EQ(list->ItemListGrd->rowCount(), 0);

    // The typed serial number and battery serial belong to the second line and must not follow the
    // window to the first.
    frmAnotherModel *add = openAddWindow(second, QStringLiteral("typed"));
    add->txtBattSerial->setText(QStringLiteral("BATT"));
    EXPECT_TRUE(OpenUnitsList(first));
    unitsList()->cbtAddItem_Click();
    settle();
    // The same window object is found again, which proves that it was refilled and not replaced.
    ASSERT_EQ(Forms::Find<frmAnotherModel>(QStringLiteral("frmAnotherModel")), add);
    EXPECT_EQ(add->lblBatch->text(), QString::number(first));
    EXPECT_EQ(add->lblPartNumber->text(), QStringLiteral("PN1"));
    EXPECT_EQ(add->txtSerialNo->text(), QString());
    EXPECT_EQ(add->txtBattSerial->text(), QString());
    EXPECT_TRUE(add->isEnabled());
}

// One unit is allocated ("True"), one is faulty ("Faulty") and one is neither. Each count must
// come to 1, and the available count takes in neither of the first two.
TEST_F(StockWindows, UnitsListCountsFlagsAndConditionsInAnyLetterCase)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 3);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"),
                       {{QStringLiteral("Allocated"), QStringLiteral("True")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B2"), QStringLiteral("S2"),
                       {{QStringLiteral("Condition"), QStringLiteral("Faulty")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B3"), QStringLiteral("S3"));
    ASSERT_TRUE(OpenUnitsList(line));
    StockItemListFrm *list = unitsList();
    list->RefreshList();
    EXPECT_EQ(list->txtAllocated->text(), QStringLiteral("1"));
    EXPECT_EQ(list->txtFaulty->text(), QStringLiteral("1"));
    EXPECT_EQ(list->txtQuantityavailable->text(), QStringLiteral("1"));
}

namespace {
// Six columns as one text for a single comparison. NULL gives an empty cell, so a unit without a
// part number reads "ACME|QX9||2GB RAM|4|10".
QString unitColumns(const QString &barcode)
{
    const auto r = Db::FirstRow(QStringLiteral("SELECT Manufacturer, Model_Name, Part_Number, Specification, Unit_Price, "
                                               "Sales_Price FROM stock_items WHERE Barcode_No = ?"),
                                {barcode});
    QStringList cells;
    for (const char *c : {"Manufacturer", "Model_Name", "Part_Number", "Specification", "Unit_Price", "Sales_Price"})
        cells << r->value(QString::fromLatin1(c)).toString();
    return cells.join(QLatin1Char('|'));
}
} // namespace

// Update of the units list: the line always; its units only when the user says so,
// with the prices only where prices are to be set.
TEST_F(StockWindows, UnitsListSavesTheLineAndOnRequestItsUnits)
{
    struct Case {
        Seams::Answer allUnits;
        bool throughWindow;
        bool withPrices;
        const char *unitAfter;
    };
    // Answering No leaves the unit as it was. Yes copies the line's texts and prices to it. The
    // third case saves without the window and with prices off: the texts change, while 4 and 10
    // stay.
    const Case cases[] = {
        {Seams::Answer::No, true, true, "ACME|QX9||2GB RAM|4|10"},
        {Seams::Answer::Yes, true, true, "NEWCO|QX10|PN-7|Fast one|5.5|12.25"},
        {Seams::Answer::Yes, false, false, "NEWCO|QX10|PN-7|Fast one|4|10"},
    };
    for (const Case &c : cases) {
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
        // Units of earlier cases are not deleted, so the barcode is built from the line code to
        // keep it unique.
        const QString barcode = QStringLiteral("L%1").arg(line);
        StockRows::AddUnit(QStringLiteral("stock_items"), line, barcode, barcode);
        TestRows::Write(QStringLiteral("UPDATE stock_items SET Part_Number = NULL, Unit_Price = '4', Sales_Price = '10' "
                                       "WHERE Barcode_No = ?"),
                        {barcode});
        if (c.throughWindow) {
            ASSERT_TRUE(OpenUnitsList(line));
            StockItemListFrm *list = unitsList();
            list->txtManufacturer->setText(QStringLiteral("NEWCO"));
            list->txtModelName->setText(QStringLiteral("QX10"));
            // The single quotes are dropped on saving, for the line and for the unit: both end up
            // with "Fast one".
            list->txtModelSpecification->setPlainText(QStringLiteral("Fast 'one'"));
            list->txtPartNo->setText(QStringLiteral("PN-7"));
            list->txtCostPrice->setText(QStringLiteral("5.50"));
            list->txtSalesPrice->setText(QStringLiteral("12.25"));
            seams->answers << c.allUnits;
            list->cbtUpdate_Click();
            settle();
        } else {
            StockItemEdit::LineEdits e;
            e.manufacturer = QStringLiteral("NEWCO");
            e.modelName = QStringLiteral("QX10");
            e.specification = QStringLiteral("Fast 'one'");
            e.partNumber = QStringLiteral("PN-7");
            e.costPrice = *Currency::parse(QStringLiteral("5.50"));
            e.salesPrice = *Currency::parse(QStringLiteral("12.25"));
            // The first flag includes the line's units, the second their prices; the line itself
            // gets its new prices in any case.
            ASSERT_TRUE(StockRows::SaveLineNow(line, e, true, c.withPrices).ok());
        }
        const auto l = Db::FirstRow(QStringLiteral("SELECT Manufacturer, Model_Name, Model_Specification, Part_Number, "
                                                   "Cost_Price, Sales_Price FROM stock_batch WHERE Batch_Code = ?"),
                                    {line});
        EXPECT_EQ(l->value(QStringLiteral("Manufacturer")).toString(), QStringLiteral("NEWCO"));
        EXPECT_EQ(l->value(QStringLiteral("Model_Specification")).toString(), QStringLiteral("Fast one"));
        // The price is stored as a number without its trailing zero, so 5.50 is read back as 5.5.
        EXPECT_EQ(l->value(QStringLiteral("Cost_Price")).toString(), QStringLiteral("5.5"));
        EXPECT_EQ(l->value(QStringLiteral("Sales_Price")).toString(), QStringLiteral("12.25"));
        EXPECT_EQ(unitColumns(barcode), QString::fromLatin1(c.unitAfter)) << c.unitAfter;
    }
}

// A refused Update saves nothing, and the list then shows the line as it is stored.
TEST_F(StockWindows, AUnitsListUpdateRefusedShowsTheStoredLine)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    Db::Run(QStringLiteral("UPDATE stock_batch SET Cost_Price = '4', Sales_Price = '10' WHERE Batch_Code = ?"), {line});
    // A pending despatch holds the line's one unit, and that blocks a change of its sell price.
    Db::Exec(QStringLiteral("INSERT INTO despatch (Despatch_No, Status) VALUES (40, 'Pending')"));
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("GOING"), QStringLiteral("GOING"),
                       {{QStringLiteral("Despatch_No"), 40}, {QStringLiteral("Sales_Price"), QStringLiteral("10")}});
    ASSERT_TRUE(OpenUnitsList(line));
    StockItemListFrm *list = unitsList();
    list->txtModelName->setText(QStringLiteral("QX10"));
    list->txtCostPrice->setText(QStringLiteral("5.50"));
    list->txtSalesPrice->setText(QStringLiteral("12.25"));
    // Yes extends the update to the units, which brings in the unit on the despatch. The refusal
    // then covers the line as well, so its new model and cost are not saved either.
    seams->answers << Seams::Answer::Yes;
    list->cbtUpdate_Click();
    settle();
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("Item GOING is on Despatch 40, so its sell price cannot change: complete or cancel Despatch 40 first. "
                             "Nothing has been changed."));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Sales_Price FROM stock_batch WHERE Batch_Code = ?"), {line}).toString(),
              QStringLiteral("10"));
    ASSERT_EQ(unitsList(), list);
    // The typed 12.25 is replaced by the stored 10, shown with two decimals. Without this refill
    // the user would see values that were never saved.
    EXPECT_EQ(list->txtSalesPrice->text(), QStringLiteral("10.00"));
    EXPECT_EQ(list->txtCostPrice->text(), QStringLiteral("4.00"));
    EXPECT_EQ(list->txtModelName->text(), QStringLiteral("QX9"));
    EXPECT_EQ(list->ItemListGrd->rowCount(), 1);
}

// The units are deleted and the line's counts renewed as one step. The test first makes the
// recount fail, then lets it succeed, and last tries a line with a unit on an order.
TEST_F(StockWindows, RemoveAllDeletesTheUnitsAndRecountsInOneTransaction)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 2);
    const qint64 other = StockRows::AddLine(QStringLiteral("QX8"), 1);
    for (const char *b : {"R1", "R2"}) StockRows::AddUnit(QStringLiteral("stock_items"), line, QString::fromLatin1(b), QString::fromLatin1(b));
    StockRows::AddUnit(QStringLiteral("stock_items"), other, QStringLiteral("KEEP"), QStringLiteral("KEEP"));

    // A recount the database refuses leaves every unit in place and says why.
    Db::Run(QStringLiteral("CREATE TRIGGER no_recount BEFORE UPDATE OF Faulty ON stock_batch "
                           "BEGIN SELECT RAISE(ABORT, 'recount refused'); END"));
    ASSERT_TRUE(OpenUnitsList(line));
    seams->answers << Seams::Answer::Yes;
    unitsList()->cbtRemove_Click();
    settle();
    // The delete runs before the recount, so the unit is still here because the failure undid the
    // delete too.
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("R1")), 1);
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("Error in OstrevanBas.CheckItemQty : %1 : recount refused").arg(ErrorNumber::Database));
    EXPECT_FALSE(seams->messageTexts().contains(QStringLiteral("Successfully deleted")));

    Db::Run(QStringLiteral("DROP TRIGGER no_recount"));
    seams->clear();
    // The line is opened again so that the second attempt starts from a list filled with the units
    // still stored.
    ASSERT_TRUE(OpenUnitsList(line));
    seams->answers << Seams::Answer::Yes;
    unitsList()->cbtRemove_Click();
    settle();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Successfully deleted"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Batch_Code = ?"), {line}).toInt(), 0);
    EXPECT_EQ(lineCounts(line), QStringLiteral("0/0/0"));
    // The other line's unit is untouched: the delete goes by line code.
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("KEEP")), 1);
    EXPECT_FALSE(unitsList());

    // A unit an order holds is looked for first: nothing is asked, nothing removed.
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status) VALUES (61, 'Pending')"));
    StockRows::AddUnit(QStringLiteral("stock_items"), other, QStringLiteral("HELD"), QStringLiteral("HELD"),
                       {{QStringLiteral("Sales_Order_No"), 61}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")}});
    ASSERT_TRUE(OpenUnitsList(other));
    seams->clear();
    unitsList()->cbtRemove_Click();
    settle();
    // The complete list of messages is compared, so a further box, such as one reporting success,
    // would fail the test.
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Item HELD is on Sales Order 61, so the units of this line cannot be "
                                                                "removed: take it off Sales Order 61 first. Nothing has been changed.")});
    // KEEP is on no order but stays as well: one held unit stops the removal for the whole line.
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("KEEP")), 1);
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("HELD")), 1);
}
