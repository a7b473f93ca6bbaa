/*
 * Tests the quantity window for new and existing lines, largely by calling its click handlers
 * directly and then reading the widgets, the messages recorded in seams and the stock_batch rows.
 * Existing lines are made by quantityLine and passed to OpenExistingLine, while new ones are
 * filled from a purchase order and saved through the window. Row and change counts taken before
 * and after a step show whether it wrote anything. The user's rights and the sales-order flag are
 * shared state that outlives a window, so tests that change them do so before opening one and hold
 * a UserScope to put them back.
 */
#include "core/ui/Shell.h"
#include "core/ui/ItemCheck.h"
#include "settings/UserAdmin.h"
#include "QuantityWindowSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace OstrevanBas;

namespace {

// Inserts a complete line with 10 available and 2 allocated, then returns the row as read back, so
// the result also holds the id and the columns not named here. Entries in extra replace a default
// or add a column. Batch_Code needs a second statement because it must equal the id, which exists
// only once the row has been inserted.
QVariantMap quantityLine(const QVariantMap &extra = {})
{
    QVariantMap cols{{QStringLiteral("Status"), QStringLiteral("Complete")},
                     {QStringLiteral("Category"), QStringLiteral("PC")},
                     {QStringLiteral("Manufacturer"), QStringLiteral("ACME")},
                     {QStringLiteral("Model_Name"), QStringLiteral("X1")},
                     {QStringLiteral("Model_Specification"), QStringLiteral("SPEC")},
                     {QStringLiteral("Quantity_available"), 10},
                     {QStringLiteral("Allocated"), 2},
                     {QStringLiteral("Faulty"), 0},
                     {QStringLiteral("Multi_Item"), QStringLiteral("TRUE")},
                     {QStringLiteral("Direct"), QStringLiteral("FALSE")}};
    // Assigning by key means a null in extra overrides the default and does not drop the column:
    // {"Multi_Item", QVariant()} stores null in place of TRUE.
    for (auto it = extra.begin(); it != extra.end(); ++it) cols[it.key()] = it.value();
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
    // keys() and values() of a QVariantMap come in the same key order, so each question mark
    // receives the value of its own column. Column names cannot be bound as parameters, which is
    // why they are joined into the text.
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (") + cols.keys().join(QStringLiteral(", ")) +
                 QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
             cols.values());
    const qint64 id = Db::LastInsertId();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Batch_Code = id WHERE id = ?"), {id});
    return Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE id = ?"), {id}).value();
}

// Reads the running total of changed rows on the connection. Two readings are compared, which also
// catches updates that lineCount would miss. Inserts made by a test count as well, so the first
// reading belongs after the test data is in place.
int changesSoFar() { return Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt(); }

// Restores the sales-order booking flag and the signed-in user's rights.
struct UserScope {
    // The current values are copied when the object is created, so it must be declared before the
    // test changes any of them. The destructor then runs even when an ASSERT leaves the test
    // early.
    bool admin = IsAdmin, bookIn = CanBookIn, booking = BookForSalesOrder;
    ~UserScope()
    {
        IsAdmin = admin;
        CanBookIn = bookIn;
        BookForSalesOrder = booking;
    }
};

} // namespace

// Opens the window for four modes under three sets of rights, twelve combinations in all. The mode
// settles the title, which of the two frames is shown and whether the condition can be edited; the
// rights settle the Add and Remove buttons and whether the selling price is read-only.
TEST_F(QuantityWindow, ModesAndRightsShapeTheWindow)
{
    UserScope scope;
    const QVariantMap existing = quantityLine();
    struct Mode {
        bool sales, newLine;
        const char *caption;
        bool orderFrame;
    };
    // The order frame belongs to one combination only, an existing line opened while booking for a
    // sales order. A new line in the same booking mode still shows the stock adjustment frame.
    const Mode modes[] = {
        {false, true, "Add Stock", false},
        {true, true, "Add Stock and Sales Item", false},
        {false, false, "Stock View", false},
        {true, false, "Stock Entry", true},
    };
    struct Rights {
        bool admin, bookIn, mayAdd;
    };
    // Either right is enough to add stock and to edit the selling price, but Remove is shown to
    // the administrator alone, so the second row differs from the first in that button.
    const Rights rights[] = {{true, false, true}, {false, true, true}, {false, false, false}};
    for (const Mode &m : modes)
        for (const Rights &r : rights) {
            // Names the mode and the rights in a failure report, since the same checks run for
            // each combination.
            SCOPED_TRACE(std::string(m.caption) + (r.admin ? " admin" : r.bookIn ? " booking in" : " plain"));
            IsAdmin = r.admin;
            CanBookIn = r.bookIn;
            BookForSalesOrder = m.sales;
            AddStockFrm *w = m.newLine ? AddStockFrm::OpenMultipleItems() : AddStockFrm::OpenExistingLine(existing);
            EXPECT_EQ(w->windowTitle(), QString::fromLatin1(m.caption));
            // isHidden() reflects the widget's own state, whereas isVisible() would also be false
            // for as long as a parent is not shown.
            EXPECT_EQ(!w->fraOrder->isHidden(), m.orderFrame);
            EXPECT_EQ(!w->fraAdjustStock->isHidden(), !m.orderFrame);
            if (m.orderFrame) { EXPECT_EQ(w->txtOrderQty->text(), QStringLiteral("1")); }
            EXPECT_EQ(w->cbtAdd->isEnabled(), r.mayAdd);
            EXPECT_EQ(w->cboCondition->isEnabled(), m.newLine);
            EXPECT_EQ(!w->cbtRemove->isHidden(), r.admin);
            EXPECT_EQ(w->txtSellPrice2->isReadOnly(), !r.admin && !r.bookIn);
            EXPECT_TRUE(w->chkMulti->isHidden());
            EXPECT_TRUE(w->chkDirect->isHidden());
        }
}

// A direct line carries the fixed quantity 999999 and the location DIRECT. The test checks that
// these survive the category handling and the save, and that answering Yes leaves the same window
// ready for another direct line, with its category and batch code empty.
TEST_F(QuantityWindow, DirectItemsKeepsItsQuantityAndReopensTheSameWay)
{
    ASSERT_TRUE(Openers::Open(QStringLiteral("Direct Items")));
    AddStockFrm *w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Add Stock"));
    EXPECT_EQ(w->txtAddQty->text(), QStringLiteral("999999"));
    EXPECT_TRUE(w->txtAddQty->isReadOnly());
    EXPECT_TRUE(w->chkDirect->isChecked());
    EXPECT_TRUE(w->chkMulti->isChecked());
    EXPECT_FALSE(w->cboPONo->isEnabled());
    EXPECT_TRUE(w->cbtPrint->isHidden());
    EXPECT_TRUE(w->cboTemplate->isHidden());
    EXPECT_EQ(w->txtLocation2->text(), QStringLiteral("DIRECT"));
    EXPECT_TRUE(w->txtLocation2->font().bold());

    w->cboCategory->setEditText(QStringLiteral("PC")); // typed: the category handling runs
    EXPECT_EQ(w->cboSubCategory->count(), 2);
    EXPECT_EQ(w->txtAddQty->text(), QStringLiteral("999999"));
    w->cboManufacturer->setEditText(QStringLiteral("Acme"));
    w->cboModelName->setEditText(QStringLiteral("Drop1"));
    w->specTxt->setPlainText(QStringLiteral("Sent direct"));
    seams->answers.enqueue(Seams::Answer::Yes);
    w->cbtAdd_Click();
    const QVariantMap r = line(lastLine());
    EXPECT_EQ(r.value(QStringLiteral("Quantity_available")).toInt(), 999999);
    EXPECT_EQ(r.value(QStringLiteral("Direct")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(r.value(QStringLiteral("Location")).toString(), QStringLiteral("DIRECT"));
    // The order list is disabled in this mode, and the saved line has a null order number.
    EXPECT_TRUE(r.value(QStringLiteral("PO_No")).isNull());

    ASSERT_EQ(window(), w);
    EXPECT_TRUE(w->newStock);
    EXPECT_EQ(w->txtAddQty->text(), QStringLiteral("999999"));
    EXPECT_TRUE(w->txtAddQty->isReadOnly());
    EXPECT_TRUE(w->chkDirect->isChecked());
    EXPECT_EQ(w->cboCategory->currentText(), QString());
    EXPECT_EQ(w->txtBatchCode->text(), QString());
}

// Opens a line with many fields filled and then a sparse one. Whatever the second line lacks must
// be shown as empty or at its default, with nothing left over from the first.
TEST_F(QuantityWindow, AnExistingLineIsShownAfterAFreshReset)
{
    const QVariantMap first = quantityLine({{QStringLiteral("PO_No"), 7},
                                            {QStringLiteral("Supplier"), QStringLiteral("OLDSUP")},
                                            {QStringLiteral("Part_Number"), QStringLiteral("PN7")},
                                            {QStringLiteral("Serial_No"), QStringLiteral("REF7")},
                                            {QStringLiteral("Location"), QStringLiteral("BAY7")},
                                            {QStringLiteral("Cost_Price"), QStringLiteral("12.5")},
                                            {QStringLiteral("Condition"), QStringLiteral("NEW")},
                                            {QStringLiteral("Reorder"), QStringLiteral("TRUE")},
                                            {QStringLiteral("Reorder_Level"), 4},
                                            {QStringLiteral("Stock_Code"), QStringLiteral("SC7")}});
    AddStockFrm *w = AddStockFrm::OpenExistingLine(first);
    EXPECT_EQ(w->txtCostPrice2->text(), QStringLiteral("12.50"));
    EXPECT_EQ(w->txtSellPrice2->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->lblPONo->text(), QStringLiteral("7"));
    // Order 7 is known, so its SUP7 is shown in place of the OLDSUP stored on the line.
    EXPECT_EQ(w->lblSupplier2->text(), QStringLiteral("SUP7")); // the order's supplier
    EXPECT_EQ(w->cboCondition->currentText(), QStringLiteral("NEW"));
    EXPECT_TRUE(w->chkReorder2->isChecked());
    EXPECT_EQ(w->txtReorderLevel2->text(), QStringLiteral("4"));
    EXPECT_EQ(w->cboStockCode->currentText(), QStringLiteral("SC7"));
    EXPECT_EQ(w->lblAvailable->text(), QStringLiteral("10"));
    EXPECT_EQ(w->lblAllocated->text(), QStringLiteral("2"));
    EXPECT_EQ(w->lblid->text(), first.value(QStringLiteral("id")).toString());

    // Unknown orders change nothing.
    w->SetPONo(QStringLiteral("999"));
    EXPECT_EQ(w->lblPODate2->text(), QStringLiteral("30/11/2026"));

    // The condition is matched with regard to case: NEW was selected for the first line, but new
    // finds no entry and the index stays at -1.
    const QVariantMap second = quantityLine({{QStringLiteral("Condition"), QStringLiteral("new")}});
    w = AddStockFrm::OpenExistingLine(second);
    for (QLabel *l : {w->lblPONo, w->lblSupplier2, w->lblPODate2}) EXPECT_EQ(l->text(), QString()) << l->objectName().toStdString();
    for (QLineEdit *e : {w->txtPartNumber, w->txtInterface, w->txtLocation2, w->txtReorderLevel2})
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
    EXPECT_EQ(w->txtCostPrice2->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->cboCondition->currentIndex(), -1);
    EXPECT_FALSE(w->chkReorder2->isChecked());
    EXPECT_EQ(w->cboStockCode->currentText(), QString());
}

TEST_F(QuantityWindow, OpeningLinesWritesNothingAndUnreadableLinesOpenNoWindow)
{
    // The first line is direct but has no stored location. The window shows DIRECT for it all the
    // same, and the change count proves that this is not written back. The second spells its flag
    // True, which must open as well as TRUE does.
    const QVariantMap lines[] = {
        quantityLine({{QStringLiteral("Direct"), QStringLiteral("TRUE")}, {QStringLiteral("Location"), QVariant()}}),
        quantityLine({{QStringLiteral("Multi_Item"), QStringLiteral("True")}}),
        quantityLine(),
    };
    // Read after the three inserts, so that the comparison measures the openings alone.
    const int before = changesSoFar();
    // The first pass opens each line over the window left by the one before; the second unloads
    // the window after each line. Neither way may write to the database.
    for (int pass = 0; pass < 2; ++pass)
        for (const QVariantMap &l : lines) {
            AddStockFrm *w = AddStockFrm::OpenExistingLine(l);
            if (Db::Text(l.value(QStringLiteral("Direct"))) == QLatin1String("TRUE")) {
                EXPECT_EQ(w->txtLocation2->text(), QStringLiteral("DIRECT"));
                EXPECT_TRUE(w->txtLocation2->font().bold());
            }
            if (pass == 1) {
                Forms::Unload(w);
                settle();
            }
        }
    EXPECT_EQ(changesSoFar(), before);

    // The item check shows one error and no window for a flag that reads neither way.
    Forms::UnloadByName(QStringLiteral("AddStockFrm"));
    settle();
    // No window is open at this point, so the check below shows that the item check did not leave
    // one behind.
    const QVariantMap bad = quantityLine({{QStringLiteral("Multi_Item"), QVariant()}});
    ItemCheck(bad.value(QStringLiteral("Batch_Code")).toString());
    settle();
    EXPECT_FALSE(window());
    // seams has not been cleared in this test, so a count of one also shows that the openings
    // above raised no message.
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in MainMenuFrm.ItemCheck : 94 : ")));

    // A serialised line shown by the item check takes no count from this window.
    const QVariantMap serialised = quantityLine({{QStringLiteral("Multi_Item"), QStringLiteral("FALSE")}});
    ItemCheck(serialised.value(QStringLiteral("Batch_Code")).toString());
    ASSERT_TRUE(window());
    window()->txtAddQty->setText(QStringLiteral("5"));
    window()->cbtAdd_Click();
    // Accepting the 5 would have made the count 15; it stays at 10.
    EXPECT_EQ(line(serialised.value(QStringLiteral("Batch_Code")).toLongLong()).value(QStringLiteral("Quantity_available")).toInt(), 10);
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Entry"));
}

// Follows the choices down from order to category, maker, model, stock code and price. Each list
// must hold what fits the choices above it, and a change higher up must replace everything below.
TEST_F(QuantityWindow, TheOrderChainFollowsItsLists)
{
    // Order 8: two categories; makers differing in case; models A, B, A.
    addOrder(8, QStringLiteral("2026-10-01"), QStringLiteral("SUP8"));
    addOrderLine(8, QStringLiteral("PC"), QStringLiteral("acme"), QStringLiteral("A"), QStringLiteral("1"), 1, QStringLiteral("CA"));
    addOrderLine(8, QStringLiteral("PC"), QStringLiteral("ACME"), QStringLiteral("B"), QStringLiteral("2"), 2, QStringLiteral("CB"));
    addOrderLine(8, QStringLiteral("PC"), QStringLiteral("acme"), QStringLiteral("B"), QStringLiteral("3"), 3, QStringLiteral("CB2"));
    addOrderLine(8, QStringLiteral("MONITOR"), QStringLiteral("VIEW"), QStringLiteral("M1"), QStringLiteral("4"), 4);
    // Order 9: its first line's category is not listed.
    addOrder(9, QString(), QString());
    addOrderLine(9, QStringLiteral("PRINTER"), QStringLiteral("HP"), QStringLiteral("P1"), QStringLiteral("5"), 5);
    reloadLists();
    AddStockFrm *w = AddStockFrm::OpenMultipleItems();

    choosePO(w, QStringLiteral("8"));
    EXPECT_EQ(w->cboCategory->currentText(), QStringLiteral("PC"));
    ASSERT_EQ(w->cboManufacturer->count(), 2);
    EXPECT_EQ(w->cboManufacturer->currentText(), w->cboManufacturer->itemText(0));
    // The list holds both acme and ACME, so the search has to respect case; otherwise it would
    // return whichever comes first.
    w->cboManufacturer->setCurrentIndex(w->cboManufacturer->findText(QStringLiteral("acme"), Qt::MatchExactly | Qt::MatchCaseSensitive));
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the handler is called
    // directly after the selection is moved.
    w->cboManufacturer_Click();
    ASSERT_EQ(w->cboModelName->count(), 2);
    // Going back to A after B must restore A's own code and price, CA and 1. Two stock codes after
    // three picks show that the return to A did not add CA a second time.
    for (const char *model : {"A", "B", "A"}) {
        w->cboModelName->setCurrentIndex(w->cboModelName->findText(QString::fromLatin1(model)));
        w->cboModelName_Click();
    }
    EXPECT_EQ(w->cboStockCode->currentText(), QStringLiteral("CA"));
    EXPECT_EQ(w->cboStockCode->count(), 2);
    EXPECT_EQ(w->txtCostPrice2->text(), QStringLiteral("1"));

    // Another category of the same order lists that category's makers.
    w->cboCategory->setCurrentIndex(w->cboCategory->findText(QStringLiteral("MONITOR")));
    w->cboCategory_Change();
    EXPECT_EQ(w->cboManufacturer->currentText(), QStringLiteral("VIEW"));
    EXPECT_EQ(w->cboModelName->currentText(), QStringLiteral("M1"));
    EXPECT_EQ(w->cboSubCategory->count(), 1);

    // The chain stops at the category, so the makers, quantity, price and supplier left from order
    // 8 must be cleared. The order line's own price and quantity of 5 are not taken over either:
    // the boxes show 0.00 and 0.
    choosePO(w, QStringLiteral("9"));
    EXPECT_EQ(w->cboCategory->currentText(), QString());
    EXPECT_EQ(w->cboManufacturer->count(), 0);
    EXPECT_EQ(w->txtAddQty->text(), QStringLiteral("0"));
    EXPECT_EQ(w->txtCostPrice2->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->lblSupplier2->text(), QString());

    // Without an order: the category's makers from its lines, deleted ones too.
    quantityLine({{QStringLiteral("Category"), QStringLiteral("MONITOR")}, {QStringLiteral("Manufacturer"), QStringLiteral("OLDCO")},
                  {QStringLiteral("Status"), QStringLiteral("Deleted")}});
    w = AddStockFrm::OpenMultipleItems();
    w->cboCategory->setEditText(QStringLiteral("MONITOR"));
    EXPECT_EQ(w->cboManufacturer->currentText(), QStringLiteral("OLDCO"));
    EXPECT_EQ(w->cboModelName->count(), 0);
    EXPECT_EQ(w->txtCostPrice2->text(), QStringLiteral("0.00"));
}

// The price boxes are checked as their text changes, without any click, and a bad entry must give
// one message and not a series.
TEST_F(QuantityWindow, PriceBoxesRefuseWhatIsNoNumberOnce)
{
    AddStockFrm *w = AddStockFrm::OpenMultipleItems();
    w->txtCostPrice2->setFocus();
    w->txtCostPrice2->setText(QStringLiteral("-"));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Cost Price has to be numerical"));
    EXPECT_EQ(seams->messages.last().title, Seams::AppTitle);
    // A price ending in a point is accepted as it stands. The total afterwards is two, one message
    // for the dash and one for the x, so this line added none.
    w->txtCostPrice2->setText(QStringLiteral("12."));
    w->txtSellPrice2->setText(QStringLiteral("x"));
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Price has to be numerical"));
}

// Starts each case from a line that could be saved, spoils it and looks at the first complaint.
// Nothing may reach stock_batch in any of them.
TEST_F(QuantityWindow, AddToStockChecksANewLineInOrder)
{
    struct Case {
        std::function<void(AddStockFrm *)> spoil;
        QString message;
    };
    // The first two cases each spoil two fields, which pins the order of the checks: location
    // before model, and model before manufacturer. The two price cases block the box's signals
    // while the text is set, since the check made on each change would otherwise put its own
    // message in front of the one expected from Add to Stock.
    const Case cases[] = {
        {[](AddStockFrm *w) { w->txtLocation2->clear(); w->cboModelName->setEditText(QString()); },
         QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item.")},
        {[](AddStockFrm *w) { w->cboModelName->setEditText(QString()); w->cboManufacturer->setEditText(QString()); },
         QStringLiteral("Model has not been entered.")},
        {[](AddStockFrm *w) { w->cboManufacturer->setEditText(QString()); }, QStringLiteral("Manufacturer has not been entered.")},
        {[](AddStockFrm *w) { const QSignalBlocker b(w->txtCostPrice2); w->txtCostPrice2->setText(QStringLiteral("1x")); },
         QStringLiteral("Unit Price should be numeric in currency format")},
        {[](AddStockFrm *w) { const QSignalBlocker b(w->txtSellPrice2); w->txtSellPrice2->setText(QStringLiteral("y")); },
         QStringLiteral("Sales Price should be numeric in currency format")},
        {[](AddStockFrm *w) { w->cboPONo->setCurrentIndex(-1); }, QStringLiteral("You have not selected a PO Number!")},
        {[](AddStockFrm *w) { w->specTxt->clear(); }, QStringLiteral("Specification has not been entered.")},
    };
    const int lines = Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        AddStockFrm *w = AddStockFrm::OpenMultipleItems();
        choosePO(w, QStringLiteral("7"));
        w->txtLocation2->setText(QStringLiteral("BAY"));
        w->specTxt->setPlainText(QStringLiteral("SPEC"));
        // Clears whatever the preparation recorded, so that first() below is the first message of
        // the spoiled line.
        seams->clear();
        c.spoil(w);
        w->cbtAdd_Click();
        ASSERT_FALSE(seams->messages.isEmpty());
        EXPECT_EQ(seams->messages.first().text, c.message);
        EXPECT_EQ(seams->messages.first().title, QStringLiteral("Invalid Entry"));
        // The builder is a window of its own, so it is unloaded after each case and the next one
        // starts without it.
        specFrm::UnloadBuilder();
        settle();
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt(), lines);
    EXPECT_EQ(builder.shown, 1); // the missing specification opened the builder

    // An empty or zero quantity is refused.
    for (const char *qty : {"", "0", "0.4"}) {
        AddStockFrm *w = AddStockFrm::OpenMultipleItems();
        choosePO(w, QStringLiteral("7"));
        w->txtLocation2->setText(QStringLiteral("BAY"));
        w->specTxt->setPlainText(QStringLiteral("SPEC"));
        w->txtAddQty->setText(QString::fromLatin1(qty));
        seams->clear();
        w->cbtAdd_Click();
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Quantity cannot be zero!")) << qty;
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt(), lines);
}

// With the booking flag set, saving a new line also asks how many the sales order needs and passes
// the window to HandOverNewLine. The hook is replaced for the length of the click, and a second
// click must not save the line again.
TEST_F(QuantityWindow, BookingForAnOrderHandsTheSavedLineOverOnce)
{
    UserScope scope;
    BookForSalesOrder = true;
    AddStockFrm *handed = nullptr;
    QString handedQty, handedAvailable;
    const auto previous = StockUiHooks::HandOverNewLine;
    // The texts are copied at the moment of the call, because the window goes on changing
    // afterwards and a later reading would show only its final state.
    StockUiHooks::HandOverNewLine = [&](AddStockFrm *w) {
        handed = w;
        handedQty = w->txtOrderQty->text();
        handedAvailable = w->lblAvailable->text();
    };
    AddStockFrm *w = AddStockFrm::OpenMultipleItems();
    choosePO(w, QStringLiteral("7"));
    w->txtLocation2->setText(QStringLiteral("BAY"));
    w->specTxt->setPlainText(QStringLiteral("SPEC"));
    // The reply becomes the order quantity. The line itself is saved with the 10 from the purchase
    // order, which is what the hook sees as available.
    seams->inputs.enqueue(QStringLiteral("5"));
    w->cbtAdd_Click();
    // Put back before the first ASSERT. An early return from there would leave a hook holding
    // references to locals that no longer exist.
    StockUiHooks::HandOverNewLine = previous;
    ASSERT_EQ(handed, w);
    EXPECT_EQ(handedQty, QStringLiteral("5"));
    EXPECT_EQ(handedAvailable, QStringLiteral("10"));
    EXPECT_EQ(seams->prompts.last().title, QStringLiteral("Add to Sales Order"));
    EXPECT_FALSE(w->newStock);
    EXPECT_EQ(w->txtBatchCode->text(), QString::number(lastLine()));
    EXPECT_EQ(w->txtAddQty->text(), QString());
    const int lines = Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt();
    // The window now stands on a saved line with an empty quantity box, so this click must leave
    // the number of rows unchanged.
    w->cbtAdd_Click();
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt(), lines);

    // With no allocation yet, the window says so.
    w->cbtOrderAdd_Click();
    EXPECT_EQ(Shell::Current()->StatusText(), StockUiHooks::AddToOrderNotAvailable);
}

// For a user without rights, each press of the update button asks for a name and a password, once
// to unlock and again to save. A failed login leaves the caption at Unlock and the fields
// disabled.
TEST_F(QuantityWindow, UnlockAsksForAnAdministratorEachTime)
{
    UserScope scope;
    Settings::AddUser({QStringLiteral("boss"), QStringLiteral("secret"), QStringLiteral("BS"), true, 8191});
    IsAdmin = false;
    CanBookIn = false;
    const QVariantMap l = quantityLine({{QStringLiteral("Location"), QStringLiteral("BAY")}});
    AddStockFrm *w = AddStockFrm::OpenExistingLine(l);
    EXPECT_FALSE(w->cbtAdd->isEnabled());
    // Replies are used up in the order they are queued: the name first, then the password.
    seams->inputs << QStringLiteral("boss") << QStringLiteral("wrong");
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Login was incorrect!"));
    EXPECT_EQ(w->cbtUpdate->text(), QStringLiteral("Unlock"));
    EXPECT_FALSE(w->cboCategory->isEnabled());

    seams->inputs << QStringLiteral("boss") << QStringLiteral("secret");
    w->cbtUpdate_Click();
    EXPECT_EQ(w->cbtUpdate->text(), QStringLiteral("Update"));
    EXPECT_TRUE(w->cbtAdd->isEnabled());
    w->specTxt->clear();
    // Counted after the unlock, so the difference of two belongs to the save alone.
    const int prompts = int(seams->prompts.size());
    seams->inputs << QStringLiteral("boss") << QStringLiteral("secret");
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->prompts.size(), prompts + 2);
    // The login is accepted this time, so the press gets as far as the specification check, which
    // refuses the empty text.
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Specification must not be empty."));
    EXPECT_EQ(seams->messages.last().title, Seams::AppTitle);

    // The prompt passed at Unlock lets this user add stock to this line.
    w->txtAddQty->setText(QStringLiteral("3"));
    w->cbtAdd_Click();
    // 10 available plus 3 gives 13, although the test began with both rights switched off.
    EXPECT_EQ(line(l.value(QStringLiteral("Batch_Code")).toLongLong()).value(QStringLiteral("Quantity_available")).toInt(), 13);
}

TEST_F(QuantityWindow, RemoveActsOnlyOnASavedLine)
{
    AddStockFrm *w = AddStockFrm::OpenMultipleItems();
    // Read once the window is open, so only the click on Remove is measured.
    const int before = changesSoFar();
    w->cbtRemove_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("There is no saved stock line to remove."));
    EXPECT_EQ(changesSoFar(), before);
    EXPECT_EQ(window(), w);
}

TEST_F(QuantityWindow, TheItemCheckFindsLinesByCodeWhateverTheirStatus)
{
    // The stock code is all digits and could pass for a batch number. The window must show the
    // batch code given at the insert, which proves that the line was found through Stock_Code, and
    // its Deleted status must not hide it.
    const QVariantMap deleted = quantityLine({{QStringLiteral("Status"), QStringLiteral("Deleted")},
                                              {QStringLiteral("Stock_Code"), QStringLiteral("900123")},
                                              {QStringLiteral("PO_No"), 55},
                                              {QStringLiteral("Supplier"), QStringLiteral("LINESUP")}});
    ItemCheck(QStringLiteral("900123"));
    AddStockFrm *w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtBatchCode->text(), deleted.value(QStringLiteral("Batch_Code")).toString());
    // Order 55 is not in the list: the line's own supplier stays, no date.
    EXPECT_EQ(w->lblPONo->text(), QStringLiteral("55"));
    EXPECT_EQ(w->lblSupplier2->text(), QStringLiteral("LINESUP"));
    EXPECT_EQ(w->lblPODate2->text(), QString());
}

TEST_F(QuantityWindow, WithoutOrdersTheOrderListHoldsOneEmptyEntry)
{
    Db::Exec(QStringLiteral("DELETE FROM purchase_order"));
    AddStockFrm *w = AddStockFrm::OpenMultipleItems();
    ASSERT_EQ(w->cboPONo->count(), 1);
    EXPECT_EQ(w->cboPONo->itemText(0), QString());
}

namespace {

// A new line's window with every check passed, ready to save.
AddStockFrm *newLineReady()
{
    AddStockFrm *w = AddStockFrm::OpenMultipleItems();
    w->cboPONo->setCurrentIndex(w->cboPONo->findText(QStringLiteral("7")));
    // The click handler fills in the category, maker, model, price and quantity from order 7,
    // which leaves only the location and the specification to enter.
    w->cboPONo_Click();
    w->txtLocation2->setText(QStringLiteral("BAY"));
    w->specTxt->setPlainText(QStringLiteral("SPEC"));
    return w;
}

// Counts lines of any status, so it shows whether a save added a row but not whether an existing
// one was altered.
int lineCount() { return Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt(); }

} // namespace

// Add to Stock and Print Barcode both save a new line: each is refused without the
// rights, and a save the database refuses stops either after its error box.
TEST_F(QuantityWindow, SavingANewLineNeedsTheRightsAndStopsWhenItFails)
{
    UserScope scope;
    const int lines = lineCount();
    const std::function<void(AddStockFrm *)> callers[] = {[](AddStockFrm *w) { w->cbtAdd_Click(); },
                                                          [](AddStockFrm *w) { w->cbtPrint_Click(); }};
    for (const auto &click : callers) {
        IsAdmin = false;
        CanBookIn = false;
        AddStockFrm *w = newLineReady();
        seams->clear();
        click(w);
        // The whole list is compared, so the refusal must be the only message: no question and no
        // second error may follow it.
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("You do not have privileges to add stock")});
        EXPECT_EQ(seams->messages.last().title, QStringLiteral("Access Restricted"));
        EXPECT_EQ(lineCount(), lines);
        specFrm::UnloadBuilder();
        Forms::Unload(w);
        settle();
    }
    // With the right granted, the save passes the privileges check and reaches the database, where
    // the trigger can stop it.
    IsAdmin = true;
    // RAISE(ABORT) makes SQLite undo the insert and return an error. From here on no stock line
    // can be added, so lines needed by the test must exist before this point.
    Db::Run(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON stock_batch BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    for (const auto &click : callers) {
        AddStockFrm *w = newLineReady();
        seams->clear();
        click(w);
        // Neither "Do you wish to continue adding Stock?" nor the template check follows.
        ASSERT_EQ(seams->messages.size(), 1) << seams->lastMessage().toStdString();
        EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in AddStockFrm.Saver : ")));
        // The failed save leaves the same window open without a batch code, so the entry still
        // counts as unsaved.
        EXPECT_EQ(window(), w);
        EXPECT_EQ(w->txtBatchCode->text(), QString());
        specFrm::UnloadBuilder();
        Forms::Unload(w);
        settle();
    }
    EXPECT_EQ(lineCount(), lines);
}

// The line is saved before the order quantity is asked for, so a reply that is no number comes too
// late to prevent the save. What it does stop is the hand-over; the booking flag is cleared and
// the window closes.
TEST_F(QuantityWindow, AnOrderQuantityThatIsNoNumberIsReportedAndNothingIsHandedOver)
{
    UserScope scope;
    BookForSalesOrder = true;
    int handed = 0;
    const auto previous = StockUiHooks::HandOverNewLine;
    // Counts calls through a reference to a local, so the earlier hook has to be back in place
    // before the test ends.
    StockUiHooks::HandOverNewLine = [&](AddStockFrm *) { ++handed; };
    const int lines = lineCount();
    newLineReady();
    seams->inputs.enqueue(QStringLiteral("five"));
    window()->cbtAdd_Click();
    settle();
    StockUiHooks::HandOverNewLine = previous;
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Error in AddStockFrm.cbtAdd (addQty)  : 13 : Type mismatch"));
    // The error itself clears the flag, and UserScope then restores the value from before the
    // test.
    EXPECT_FALSE(BookForSalesOrder);
    EXPECT_FALSE(window());
    EXPECT_EQ(lineCount(), lines + 1); // the line saved before the question stays
}
