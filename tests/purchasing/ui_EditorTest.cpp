/*
 * Drives the purchase order editor, its line window and the order list by calling their click
 * handlers, then checks the boxes, the stored rows and the messages. Orders are either created by
 * the editor or written straight to the database, which also allows states that a Save would
 * refuse. Prompts take their answers from queues in the seams object, so an answer has to be
 * queued before the click that asks for it. The status and the new-order flag are static and
 * shared by the windows, and are set before a window opens. The last tests write through a second
 * connection between opening and saving, to show which changes are kept and which are refused.
 */
#include "PurchasingFixture.h"

#include "data/AppError.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Openers.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POMainFrm.h"
#include "stock/ui/specFrm.h"
#include "support/ScopedHook.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Opens editors on new orders, finds the open one, and builds stored orders without going through
// the editor.
class PurchaseOrderEditor : public PurchasingTest {
protected:
    // Both static values are set before Open, which starts the order from them; the number it was
    // given is then in poNo.
    POrderFrm *newOrder()
    {
        OstrevanBas::NewPurchaseOrder = true;
        POrderFrm::POStatus = QStringLiteral("Pending");
        return POrderFrm::Open();
    }
    // Null when no editor is open, which the tests use to check that a window has closed.
    POrderFrm *editor() { return Forms::Find<POrderFrm>(QStringLiteral("POrderFrm")); }
    // Writes the given columns directly, one UPDATE for each. A column name cannot be a bound
    // parameter, so the key is placed in the statement text and must be a real column; the value
    // is bound, and a null QVariant stores NULL.
    static int orderWith(const QVariantMap &cols)
    {
        const int po = Purchasing::CreateOrder(QStringLiteral("stores1"));
        for (auto it = cols.begin(); it != cols.end(); ++it)
            Db::Exec(QStringLiteral("UPDATE purchase_order SET %1 = ? WHERE PO_No = ?").arg(it.key()), {it.value(), po});
        return po;
    }
};

} // namespace

TEST_F(PurchaseOrderEditor, SaveRefusesInOrderThenStores)
{
    // Qt reports a focus widget just for the active window, so without these two lines the focus
    // checks below would find none.
    static_cast<QWidget *>(main)->show();
    QApplication::setActiveWindow(static_cast<QWidget *>(main));
    POrderFrm *po = newOrder();
    // A fix that supplies what the step before was refused for, the message expected from the next
    // Save, and the object name of the box that must get the focus. A null focus marks the Save
    // that succeeds.
    struct Step { std::function<void()> fix; const char *message; const char *focus; };
    // The fixes add up on one order, so the sequence also pins the order of the checks: supplier,
    // delivery date, payment method, lines, currency. A changed order of checks in Save would fail
    // at the first step that no longer matches.
    const Step steps[] = {
        {[] {}, "Enter a Supplier No.", "supplierTxt"},
        {[&] { po->supplierTxt->setText(QStringLiteral("ACME01")); }, "Enter a date in the Delivery Date field.", "txtDeliveryDate"},
        {[&] { po->delCal_Click(QDate(2026, 12, 20)); }, "Select a Payment method", "cboPaymentType"},
        {[&] { po->cboPaymentType->setEditText(QStringLiteral("Cheque")); },
         "There are no items in this Purchase Order.\nThis Purchase Order cannot be saved.", "addItemCbt"},
        {[&] {
             // The line goes straight into the database, so the editor has to refresh its grid
             // before the Save can get past the check for items.
             addLine(po->poNo, "LAPTOP", "ACME", "X1", "spec", 1, "10");
             po->RefreshList();
             po->cboCurrency->setEditText(QStringLiteral("EURO"));
         },
         "Currency code is invalid!", "cboCurrency"},
        {[&] { po->cboCurrency->setEditText(QStringLiteral("EUR")); }, "Purchase Order Saved", nullptr},
    };
    for (const Step &s : steps) {
        s.fix();
        seams->clear();
        // A refused Save returns false and leaves the editor open, which lets the next step go on
        // with the same window.
        const bool saved = po->finishCbt_Click();
        EXPECT_EQ(seams->lastMessage(), QString::fromLatin1(s.message));
        EXPECT_EQ(saved, s.focus == nullptr) << s.message;
        if (s.focus) {
            EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Entry"));
            EXPECT_EQ(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                      QString::fromLatin1(s.focus)) << s.message;
        }
    }
    // One line of 10 with 17.5% tax gives 11.75. The boxes that were left alone are stored as
    // FALSE and 0.
    const auto row = Purchasing::OrderRow(po->poNo);
    EXPECT_EQ(row->value(QStringLiteral("Currency")).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(row->value(QStringLiteral("Gross")).toString(), QStringLiteral("11.75"));
    EXPECT_EQ(row->value(QStringLiteral("Surcharge")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(row->value(QStringLiteral("Carriage_Net")).toString(), QStringLiteral("0"));
    // Saved a second time on a row another workstation removed meanwhile.
    Db::Exec(QStringLiteral("DELETE FROM purchase_order WHERE PO_No = ?"), {po->poNo});
    seams->clear();
    // The editor still holds its number and its valid boxes, so the checks pass and the Save fails
    // on the missing row instead of putting the order back.
    EXPECT_FALSE(po->finishCbt_Click());
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Very strange! This PO Number cannot be found!"));
}

TEST_F(PurchaseOrderEditor, CompleteGoesOnOnlyAfterSave)
{
    // The supplier is filled in so that the missing delivery date is the first thing Save refuses.
    const int po = orderWith({{QStringLiteral("Supplier_No"), QStringLiteral("ACME01")}});
    addLine(po, "LAPTOP", "ACME", "X1", "spec", 1, "10", "TRUE");
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    seams->clear();
    w->cbtComplete_Click(); // no delivery date: Save refuses, so nothing is completed
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Enter a date in the Delivery Date field."));
    // Complete runs the Save first and stops when that returns false, so the status stays as it
    // was and the editor stays open for the correction.
    EXPECT_EQ(Purchasing::OrderRow(po)->value(QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_TRUE(editor());
}

TEST_F(PurchaseOrderEditor, CloseWalksTheOtherOrdersOfTheSalesOrder)
{
    // Fixes the numbers the test relies on: 15, 16 and 17 belong to sales order 9, and 18 to sales
    // order 10.
    nextNumber("purchase_order", 15);
    for (int i = 0; i < 3; ++i)
        orderWith({{QStringLiteral("Sales_Order_No"), 9}, {QStringLiteral("Direct"), QStringLiteral("TRUE")},
                   {QStringLiteral("Supplier_No"), QStringLiteral("S%1").arg(i)}});
    orderWith({{QStringLiteral("Sales_Order_No"), 10}}); // another sales order's
    // With this flag set, closing an order moves to the next one of the same sales order. Here one
    // click passes 16 and stops at 17, with a message for each, and the count goes from 2 to 1
    // without order 18.
    OstrevanBas::MultiplePOsForOrder = true;
    POrderFrm *w = Purchasing::ShowPurchaseOrder(15);
    EXPECT_TRUE(w->isDirectOrder);
    w->cbtCancel_Click();
    EXPECT_EQ(seams->messageTexts(), (QStringList{QStringLiteral("There are 2 Purchase Order 16 for Sales Order 9 left!"),
                                                  QStringLiteral("There are 1 Purchase Order 17 for Sales Order 9 left!")}));
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Info"));
    EXPECT_EQ(w->txtPONo->text(), QStringLiteral("17"));
    EXPECT_EQ(w->supplierTxt->text(), QStringLiteral("S2"));
    // The flag is cleared once the last order is reached, so the second click closes the editor.
    EXPECT_FALSE(OstrevanBas::MultiplePOsForOrder);
    EXPECT_TRUE(editor());
    w->cbtCancel_Click();
    EXPECT_FALSE(editor());
}

TEST_F(PurchaseOrderEditor, ClosingANewOrderAsksWhetherToDeleteIt)
{
    POrderFrm *w = newOrder();
    // The number is copied while the editor is open, because the window must not be used after
    // Cancel has closed it.
    const int kept = w->poNo;
    // No keeps the order as Pending and still closes the editor; the answer decides about the row,
    // not about the closing.
    seams->answers.enqueue(Seams::Answer::No);
    w->cbtCancel_Click();
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Confirm Delete"));
    EXPECT_FALSE(editor());
    EXPECT_EQ(Purchasing::OrderRow(kept)->value(QStringLiteral("Status")).toString(), QStringLiteral("Pending"));

    w = newOrder();
    const int dropped = w->poNo;
    EXPECT_NE(dropped, kept);
    // Given a line so that the deletion can be seen to take the order's items along with its row.
    addLine(dropped, "LAPTOP", "ACME", "X1", "spec", 1, "10");
    seams->answers.enqueue(Seams::Answer::Yes);
    w->cbtCancel_Click();
    EXPECT_FALSE(editor());
    EXPECT_FALSE(Purchasing::OrderRow(dropped));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM purchase_order_items WHERE PO_No = ?"), {dropped}).toInt(), 0);
    // The list opened by the editor shows the order kept.
    ASSERT_TRUE(POMainFrm::Loaded());
    // Two orders were created and one was dropped, so a count of 1 shows that the list no longer
    // holds the deleted one.
    EXPECT_EQ(POMainFrm::Loaded()->POGrd->rowCount(), 1);
}

TEST_F(PurchaseOrderEditor, LoadingAnotherOrderStartsFromEmptyBoxes)
{
    // Fills boxes of several kinds, so that anything the next load fails to reset would still be
    // seen.
    const int dated = orderWith({{QStringLiteral("Supplier_No"), QStringLiteral("ACME01")},
                                 {QStringLiteral("Delivery_Date"), QStringLiteral("2026-12-20 00:00:00")},
                                 {QStringLiteral("Payment_Type"), QStringLiteral("Credit Card")},
                                 {QStringLiteral("Surcharge"), QStringLiteral("TRUE")},
                                 {QStringLiteral("Surcharge_Percent"), QStringLiteral("2.5")},
                                 {QStringLiteral("Surcharge_Amount"), QStringLiteral("3.23")},
                                 {QStringLiteral("Net"), QStringLiteral("1234.5")},
                                 {QStringLiteral("Notes"), QStringLiteral("rush")}});
    const int bare = orderWith({});
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(dated);
    EXPECT_EQ(w->txtDeliveryDate->text(), QStringLiteral("20/12/2026"));
    EXPECT_EQ(w->txtNet->text(), QStringLiteral("1,234.50"));
    EXPECT_TRUE(w->chkSurcharge->isChecked());
    EXPECT_TRUE(w->chkSurcharge->isEnabled());
    EXPECT_TRUE(POrderFrm::ready);
    // Loads the second order into the same window; a newly opened editor would have empty boxes
    // anyway and prove nothing.
    w->POView(bare);
    for (QLineEdit *e : {w->txtDeliveryDate, w->supplierTxt, w->txtNet, w->txtSurcharge})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    // The surcharge amount is reset to a formatted zero, unlike the percentage box, which is
    // emptied.
    EXPECT_EQ(w->txtSurchargeAmount->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(w->chkSurcharge->isChecked());
    EXPECT_TRUE(w->txtNotes->toPlainText().isEmpty());
    EXPECT_TRUE(w->cboPaymentType->currentText().isEmpty());
    // The tick box can be used when the payment type is a card, and this order has no payment
    // type.
    EXPECT_FALSE(w->chkSurcharge->isEnabled());
}

TEST_F(PurchaseOrderEditor, PaymentWithoutCardTakesTheSurchargeOff)
{
    const int po = orderWith({{QStringLiteral("Supplier_No"), QStringLiteral("ACME01")},
                              {QStringLiteral("Payment_Type"), QStringLiteral("Credit Card")}});
    // The goods come to 8 x 12.5 = 100, with 17.50 tax.
    addLine(po, "LAPTOP", "ACME", "X1", "spec", 8, "12.5");
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    w->txtCarriageNet->setText(QStringLiteral("10"));
    // Ticking the box by click asks for the percentage, so the answer is queued first. Goods and
    // carriage with their tax make 117.50 + 11.75 = 129.25; 2.5% of that is 3.23, giving 132.48.
    seams->inputs.enqueue(QStringLiteral("2.5"));
    w->chkSurcharge->click();
    EXPECT_EQ(w->txtGross->text(), QStringLiteral("132.48"));
    // The change of text alone unticks and disables the box and recalculates, so the gross falls
    // back to 129.25 without a press of the calculate button.
    w->cboPaymentType->setEditText(QStringLiteral("Cheque"));
    EXPECT_FALSE(w->chkSurcharge->isEnabled());
    EXPECT_FALSE(w->chkSurcharge->isChecked());
    EXPECT_EQ(w->txtSurchargeAmount->text(), QStringLiteral("0.00"));
    EXPECT_EQ(w->txtGross->text(), QStringLiteral("129.25"));

    // Zero and text answers keep the box; the carriage must be a number.
    w->cboPaymentType->setEditText(QStringLiteral("Credit Card"));
    for (const auto &[answer, message] :
         {std::pair{"0", "Zero Surcharge will not alter amounts!"}, std::pair{"two", "Was not a Numeric Value!"}}) {
        // Unticked without a click, so the next click ticks the box again and asks for the
        // percentage. A click here would turn the box over twice in each round.
        w->chkSurcharge->setChecked(false);
        seams->inputs.enqueue(QString::fromLatin1(answer));
        w->chkSurcharge->click();
        EXPECT_EQ(seams->lastMessage(), QString::fromLatin1(message));
        // An answer that is refused must not replace the percentage accepted earlier.
        EXPECT_EQ(w->txtSurcharge->text(), QStringLiteral("2.5"));
    }
    w->txtCarriageNet->setText(QStringLiteral("abc"));
    // Kept for comparison: a carriage that is no number stops the calculation before it changes
    // the gross.
    const QString gross = w->txtGross->text();
    w->cbtCalc_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Carriage Net value is not numeric!"));
    EXPECT_EQ(w->txtGross->text(), gross);
}

TEST_F(PurchaseOrderEditor, TaxListsFollowTheTaxCodes)
{
    // One tax code: both lists stay empty and Save leaves the stored codes.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = 'Tax_Code' AND Name = 'T0'"));
    reloadLists();
    // T9 is not among the tax codes, so it can survive the Save just because the empty list offers
    // nothing to store in its place.
    const int po = orderWith({{QStringLiteral("Supplier_No"), QStringLiteral("ACME01")},
                              {QStringLiteral("Delivery_Date"), QStringLiteral("2026-12-20")},
                              {QStringLiteral("Payment_Type"), QStringLiteral("Cheque")},
                              {QStringLiteral("Tax_Code"), QStringLiteral("T9")}});
    addLine(po, "LAPTOP", "ACME", "X1", "spec", 1, "10");
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    EXPECT_EQ(w->cboSalesTax->count(), 0);
    EXPECT_EQ(w->cboCarrTax->count(), 0);
    // The payment types are still filled, so a lack of tax codes does not cut short the loading of
    // the lists.
    EXPECT_EQ(w->cboPaymentType->count(), 2);
    ASSERT_TRUE(w->finishCbt_Click());
    EXPECT_EQ(Purchasing::OrderRow(po)->value(QStringLiteral("Tax_Code")).toString(), QStringLiteral("T9"));
    // The editor is closed before the constants change, so the next one fills its lists from the
    // new values.
    Forms::Unload(w);

    // No "17.5" entry: the first is chosen and the other lists are filled all the same.
    Db::Exec(QStringLiteral("UPDATE Global_Constants SET Value = '20' WHERE Type = 'Tax_Code'"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T5', '5')"));
    reloadLists();
    w = Purchasing::ShowPurchaseOrder(po);
    EXPECT_EQ(w->cboSalesTax->currentText(), QStringLiteral("20"));
    // The rate used for the totals must agree with the entry shown in the list.
    EXPECT_EQ(w->salesTaxRate, *Currency::parse(QStringLiteral("20")));
    EXPECT_EQ(w->cboCurrency->currentText(), QStringLiteral("GBP"));
    EXPECT_EQ(w->cboPaymentTerm->count(), 1);
}

TEST_F(PurchaseOrderEditor, LinesThroughTheLineEditorAndTheGrid)
{
    const int po = orderWith({{QStringLiteral("Supplier_No"), QStringLiteral("ACME01")}});
    // The two lines look the same apart from the quantity, so a lookup by content could find the
    // wrong one. The sub-category given to the second tells them apart in the line window.
    const int first = addLine(po, "MEMORY", "ACME", "X1", "same", 1, "10");
    const int second = addLine(po, "MEMORY", "ACME", "X1", "same", 2, "10");
    Db::Exec(QStringLiteral("UPDATE purchase_order_items SET SubCategory = 'DIMM' WHERE id = ?"), {second});
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    ASSERT_EQ(w->POItemsGrd->rowCount(), 2);
    // The receipt tick turns a line over and back; other cells only select.
    w->POItemsGrd_Click(1, 6);
    EXPECT_EQ(w->POItemsGrd->item(1, 6)->data(Qt::UserRole).toString(), QStringLiteral("ON"));
    EXPECT_EQ(w->POItemsGrd->item(1, 0)->background().color(), QColor(Qt::white));
    w->POItemsGrd_Click(1, 6);
    EXPECT_EQ(w->POItemsGrd->item(1, 0)->background().color(), QColor(255, 0, 0));
    w->POItemsGrd_Click(1, 2);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Received FROM purchase_order_items WHERE id = ?"), {second}).toString(),
              QStringLiteral("FALSE"));

    // Two identical lines: the second row opens its own line.
    w->POItemsGrd_DblClick(1);
    // Fetched again after each opening, because a successful Update or Delete closes the window
    // and the old pointer must not be used.
    POItemFrm *item = Forms::Find<POItemFrm>(QStringLiteral("POItemFrm"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->lblID->text(), QString::number(second));
    EXPECT_EQ(item->cbtAdd->text(), QStringLiteral("Update"));
    EXPECT_EQ(item->cboCategory->currentText(), QStringLiteral("MEMORY"));
    EXPECT_EQ(item->cboSubCat->currentText(), QStringLiteral("DIMM"));
    struct Case { const char *qty; const char *message; };
    // A number that is not whole or is below 1 gets one message, text gets another. The window
    // stays open after each refusal, so the same pointer serves for the whole loop.
    for (const Case &c : {Case{"2.5", "The Quantity must be a whole number of 1 or more!"},
                          Case{"0", "The Quantity must be a whole number of 1 or more!"},
                          Case{"x", "Only numbers should be entered in Quantity field!"}}) {
        item->txtQty->setText(QString::fromLatin1(c.qty));
        item->cbtAdd_Click();
        EXPECT_EQ(seams->lastMessage(), QString::fromLatin1(c.message)) << c.qty;
    }
    // The thousands separator is accepted, and the price keeps its third decimal: 1000 x 0.125 =
    // 125. Rounding the price to 0.13 first would give 130.
    item->txtQty->setText(QStringLiteral("1,000"));
    item->txtUnitPrice->setText(QStringLiteral("0.125"));
    item->cbtAdd_Click();
    EXPECT_FALSE(Forms::Find(QStringLiteral("POItemFrm")));
    const auto line = Db::FirstRow(QStringLiteral("SELECT * FROM purchase_order_items WHERE id = ?"), {second});
    EXPECT_EQ(line->value(QStringLiteral("Quantity")).toInt(), 1000);
    EXPECT_EQ(line->value(QStringLiteral("Total_Price")).toString(), QStringLiteral("125"));
    // The other line keeps its quantity of 1, so the Update went by the line's id.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity FROM purchase_order_items WHERE id = ?"), {first}).toInt(), 1);
    EXPECT_FALSE(OstrevanBas::NewPurchaseOrder);

    // A completed order's line opens in text mode and keeps its sub-category on Update.
    POrderFrm::POStatus = QStringLiteral("Complete");
    w->POItemsGrd_DblClick(1);
    item = Forms::Find<POItemFrm>(QStringLiteral("POItemFrm"));
    // isHidden tells whether the box itself was hidden, whatever the state of the window around
    // it.
    EXPECT_TRUE(item->cboCategory->isHidden());
    EXPECT_FALSE(item->cbtDelete->isEnabled());
    item->txtUnitPrice->setText(QStringLiteral("2"));
    item->cbtAdd_Click();
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT SubCategory FROM purchase_order_items WHERE id = ?"), {second}).toString(),
              QStringLiteral("DIMM"));

    // Delete asks first; the totals stay until recalculated.
    POrderFrm::POStatus = QStringLiteral("Pending");
    w->POItemsGrd_DblClick(0);
    item = Forms::Find<POItemFrm>(QStringLiteral("POItemFrm"));
    // Queued before the click, as the confirmation is answered within cbtDelete_Click.
    seams->answers.enqueue(Seams::Answer::Yes);
    item->cbtDelete_Click();
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(w->POItemsGrd->rowCount(), 1);
}

TEST_F(PurchaseOrderEditor, ListMarksOverdueOrdersAndOpensThem)
{
    // Taken from the clock of the seams object, so the expected colours hold on whatever day the
    // test runs.
    const QDate today = seams->clock.date();
    // Delivery date and whether the row is red. Yesterday is overdue, today is not yet, and no
    // date counts as overdue. The last entry is the 20th of the month before, which a comparison
    // of day numbers alone would get wrong early in a month.
    const QList<QPair<QVariant, bool>> orders = {
        {today.addDays(-1).toString(Qt::ISODate), true},
        {today.toString(Qt::ISODate), false},
        {QVariant(), true},
        {QDate(today.year(), today.month(), 1).addMonths(-1).addDays(19).toString(Qt::ISODate), true},
    };
    QList<int> numbers;
    for (const auto &o : orders) numbers << orderWith({{QStringLiteral("Delivery_Date"), o.first}});
    // The fifth order is complete, so it is missing from the four rows of the first tab and is the
    // single row of the second. It has no delivery date either, yet must not be red there.
    orderWith({{QStringLiteral("Status"), QStringLiteral("Complete")}, {QStringLiteral("Checked"), QStringLiteral("TRUE")}});
    Openers::Open(QStringLiteral("Purchases"));
    POMainFrm *list = POMainFrm::Loaded();
    ASSERT_EQ(list->POGrd->rowCount(), 4);
    for (int i = 0; i < orders.size(); ++i) {
        // The orders were created in rising number and the list runs the other way: with four of
        // them, i = 0 is in row 3.
        const int row = int(orders.size()) - 1 - i; // newest first
        EXPECT_EQ(list->POGrd->item(row, 0)->text().toInt(), numbers[i]);
        EXPECT_EQ(list->POGrd->item(row, 0)->background().color() == QColor(255, 0, 0), orders[i].second) << i;
    }
    list->POGrd_HeaderClick(0);
    EXPECT_TRUE(list->POGrd->horizontalHeaderItem(0)->text().startsWith(QStringLiteral("> ")));
    list->TabStrip1_Click(1);
    ASSERT_EQ(list->POGrd->rowCount(), 1);
    // The sort mark set on the first tab is gone after the change of tab, and the header has its
    // plain name again.
    EXPECT_EQ(list->POGrd->horizontalHeaderItem(0)->text(), QStringLiteral("PO_No"));
    EXPECT_NE(list->POGrd->item(0, 0)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(list->POGrd->item(0, 7)->text(), QStringLiteral("TRUE"));
    list->POGrd_DblClick(0);
    POrderFrm *w = editor();
    ASSERT_TRUE(w);
    // The double-click hands the status of the tab to the editor, which then allows no new lines.
    EXPECT_EQ(POrderFrm::POStatus, QStringLiteral("Complete"));
    EXPECT_FALSE(w->addItemCbt->isEnabled());
    list->TabStrip1_Click(0);
    // A row of -1 must be ignored before it is used to look up a cell.
    list->POGrd_DblClick(-1); // the header: nothing
}

// An order whose stored amount cannot be read keeps its row: the list is whole, the
// cell says so, the failure is reported once, and every row opens on a double-click.
TEST_F(PurchaseOrderEditor, ListShowsEveryRowWhenOneAmountCannotBeRead)
{
    QList<int> numbers;
    // The unreadable amount sits between two good ones, so both a list that stops at it and one
    // that skips it would be noticed.
    for (const char *net : {"10", "abc", "30"})
        numbers << orderWith({{QStringLiteral("Net"), QString::fromLatin1(net)}, {QStringLiteral("Gross"), QStringLiteral("12")}});
    seams->clear();
    Openers::Open(QStringLiteral("Purchases"));
    POMainFrm *list = POMainFrm::Loaded();
    // One message for the whole load, naming the value that failed, and not one for each cell or
    // row.
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().contains(QStringLiteral("\"abc\""))) << seams->lastMessage().toStdString();
    ASSERT_EQ(list->POGrd->rowCount(), 3);
    // A missing cell is a null pointer, so this check also protects the reads below.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < list->POGrd->columnCount(); ++c) ASSERT_TRUE(list->POGrd->item(row, c)) << row << "," << c;
    // Newest first: the bad order is the middle row.
    EXPECT_EQ(list->POGrd->item(1, 0)->text().toInt(), numbers[1]);
    EXPECT_EQ(list->POGrd->item(1, 3)->text(), OstrevanBas::UnreadableCellText);
    EXPECT_EQ(list->POGrd->item(0, 3)->text(), QStringLiteral("30.00"));
    EXPECT_EQ(list->POGrd->item(2, 3)->text(), QStringLiteral("10.00"));
    // The gross of the same row is still shown: the failure is confined to the one cell.
    EXPECT_EQ(list->POGrd->item(1, 5)->text(), QStringLiteral("12.00"));

    for (int row : {2, 0}) {
        // Closed first, so that the editor found afterwards was opened by this double-click and is
        // not left from the round before.
        Forms::UnloadFormByName(QStringLiteral("POrderFrm"));
        list->POGrd_DblClick(row);
        ASSERT_TRUE(editor()) << row;
        // Rows run against the order of creation: row 2 holds numbers[0] and row 0 holds
        // numbers[2].
        EXPECT_EQ(editor()->txtPONo->text().toInt(), numbers[2 - row]);
    }
    list->POGrd_DblClick(1); // reported by the editor, whatever it shows
}

TEST_F(PurchaseOrderEditor, TickSetsTheOppositeOfWhatTheGridShows)
{
    const int po = orderWith({{QStringLiteral("Supplier_No"), QStringLiteral("ACME01")}});
    const int id = addLine(po, "LAPTOP", "ACME", "X1", "spec", 1, "10");
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    // Another workstation ticks the line while this grid still shows "FALSE".
    Db::Exec(QStringLiteral("UPDATE purchase_order_items SET Received = 'TRUE' WHERE id = ?"), {id});
    // The new value comes from the grid: it shows FALSE, so the click stores TRUE. Turning over
    // the stored value would have taken off the tick that the other workstation had just set.
    w->POItemsGrd_Click(0, 6);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Received FROM purchase_order_items WHERE id = ?"), {id}).toString(),
              QStringLiteral("TRUE"));
    EXPECT_EQ(w->POItemsGrd->item(0, 6)->data(Qt::UserRole).toString(), QStringLiteral("ON"));
}

TEST_F(PurchaseOrderEditor, FailuresOfTheNewOrderAndTheBuilderAreSaidInFull)
{
    // The trigger makes the insert of a new order fail inside the database, which lets the test
    // follow a real error through the editor's start.
    Db::Exec(QStringLiteral("CREATE TRIGGER refuse_order BEFORE INSERT ON purchase_order "
                            "BEGIN SELECT RAISE(ABORT, 'orders refused'); END"));
    newOrder();
    QStringList said = seams->messageTexts();
    ASSERT_EQ(said.size(), 2);
    const QString reported = QStringLiteral("Error in POrderFrm.POrderInit : ");
    ASSERT_TRUE(said[0].startsWith(reported)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("orders refused")));
    // The failure is reported twice with the same text, first with the name of the routine and
    // then with an empty one. Cutting off the first prefix lets the rest be compared without
    // writing out the database's wording.
    EXPECT_EQ(said[1], QStringLiteral("Error in  : ") + said[0].mid(reported.size()));
    Forms::Unload(editor());
    // Dropped before the next part, which has to insert an order of its own.
    Db::Exec(QStringLiteral("DROP TRIGGER refuse_order"));

    // The line editor's specification builder fails while it is shown.
    const int po = orderWith({});
    // The line window is filled by hand here; it needs an order number and a category before the
    // builder can be asked for.
    POItemFrm *item = POItemFrm::Load();
    item->lblPONo->setText(QString::number(po));
    item->txtCategory->setText(QStringLiteral("LAPTOP"));
    // Stands in for showing the builder, so the error is raised at the moment the window would
    // have appeared.
    ScopedHook<std::function<void(specFrm *)>> failing(
        specFrm::ShowModal, [](specFrm *) { throw AppError(ErrorNumber::Generic, QStringLiteral("Invalid procedure call")); });
    seams->clear();
    item->SpecTxt_DblClick();
    EXPECT_EQ(seams->messageTexts(), (QStringList{QStringLiteral("Error in POItemFrm.specTxt_DblClick : 5 : Invalid procedure call"),
                                                  QStringLiteral("Error in specTxt_DblClick : 5 : Invalid procedure call")}));
    // The error also closes the line window, so the user does not go on with a half-built
    // specification.
    EXPECT_FALSE(Forms::Find(QStringLiteral("POItemFrm")));
    // The builder is a window of its own and is not removed with the line window.
    specFrm::UnloadBuilder();
}

TEST_F(PurchaseOrderEditor, DeliveryCalendarShowsWholeOverTheWindow)
{
    static_cast<QWidget *>(main)->show();
    POrderFrm *po = newOrder();
    // The button is really clicked here, so its connection to the calendar is tested along with
    // the placing.
    po->cbtDelDate->click();
    ASSERT_FALSE(po->delCal->isHidden());
    // Every week row and the weekday names: the calendar at its own size, inside the window.
    EXPECT_EQ(po->delCal->size(), po->delCal->sizeHint());
    // Both rectangles are in the editor's own coordinates, so a calendar running over an edge
    // would fail here.
    EXPECT_TRUE(po->rect().contains(po->delCal->geometry()));
    // Choosing a day fills the box in day-first form and hides the calendar again.
    po->delCal_Click(QDate(2026, 12, 22));
    EXPECT_EQ(po->txtDeliveryDate->text(), QStringLiteral("22/12/2026"));
    EXPECT_TRUE(po->delCal->isHidden());
}

namespace {

// Starts with a space because the tests put the subject in front: the order with its number, or
// the line of that order.
const QString EditorRefusal = QStringLiteral(" was changed on another workstation since you opened it. Nothing has been saved: "
                                             "open it again to see the other change, then make yours.");

} // namespace

// Two workstations on one order: what the other stored between this editor's fill and its
// Save stays, this editor's changes go in beside it, a change over the other's goes nowhere.
TEST_F(PurchaseOrderEditor, SaveWritesOnlyTheChangedBoxesOverWhatTheEditorWasFilledWith)
{
    // What the other workstation stores, what this user changes, and whether the Save is refused.
    // The expected columns name both sides' values, so a Save that wrote the whole form back would
    // be caught.
    struct Case {
        const char *name;
        const char *elsewhere;            // run at the other workstation after the fill (%1: the order)
        std::function<void(POrderFrm *)> here;
        bool refused;
        QVariantMap after;                // columns expected once saved (or refused)
    };
    auto notes = [](POrderFrm *w) { w->txtNotes->setPlainText(QStringLiteral("ring first")); };
    auto terms = [](POrderFrm *w) { w->cboPaymentTerm->setEditText(QStringLiteral("30 Days")); };
    // A clash is judged by box: notes against terms goes through, notes against notes is refused.
    // In the third case the other's quantity of 2 gives 20 net and 3.50 tax, and the carriage 7
    // and 1.23, so the gross is 31.73 although the editor was filled with 11.75.
    const std::vector<Case> cases{
        {"another box", "UPDATE purchase_order SET Notes = 'from stores' WHERE PO_No = %1", terms, false,
         {{"Notes", "from stores"}, {"Payment_Terms", "30 Days"}, {"Gross", "11.75"}}},
        {"the same box", "UPDATE purchase_order SET Notes = 'from stores' WHERE PO_No = %1", notes, true,
         {{"Notes", "from stores"}}},
        // The totals are those of what is stored: the other's carriage and line count in.
        {"the carriage and a line elsewhere", "UPDATE purchase_order SET Carriage_Net = '7' WHERE PO_No = %1; "
                                              "UPDATE purchase_order_items SET Quantity = 2 WHERE PO_No = %1", notes, false,
         {{"Notes", "ring first"}, {"Carriage_Net", "7"}, {"Net", "20"}, {"Carriage_Tax", "1.23"}, {"Gross", "31.73"}}},
        // Completed meanwhile: the save neither reopens it nor loses what this user typed.
        {"completed elsewhere", "UPDATE purchase_order_items SET Received = 'TRUE' WHERE PO_No = %1; "
                                "UPDATE purchase_order SET Status = 'Complete', Checked = 'TRUE' WHERE PO_No = %1", notes, false,
         {{"Notes", "ring first"}, {"Status", "Complete"}, {"Checked", "TRUE"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int po = SaveableOrder();
        POrderFrm::POStatus = QStringLiteral("Pending");
        POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
        ASSERT_TRUE(w);
        // arg replaces both places of %1 in a text with two statements, which are then split and
        // run one at a time on the second connection.
        for (const QString &statement : QString::fromLatin1(c.elsewhere).arg(po).split(QStringLiteral("; ")))
            Db::Exec(statement, {}, secondWorkstation());
        // Read after the other workstation's change, so that for a refused Save an equal row means
        // that this editor wrote nothing, its totals included.
        const QVariantMap before = *Purchasing::OrderRow(po);
        c.here(w);
        seams->clear();
        EXPECT_EQ(w->finishCbt_Click(), !c.refused);
        const QVariantMap after = *Purchasing::OrderRow(po);
        for (auto it = c.after.begin(); it != c.after.end(); ++it)
            EXPECT_EQ(after.value(it.key()).toString(), it.value().toString()) << it.key().toStdString();
        ASSERT_EQ(seams->messages.size(), 1);
        if (c.refused) {
            EXPECT_EQ(after, before);
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("Purchase order %1").arg(po) + EditorRefusal);
            EXPECT_EQ(seams->messages.last().title, QStringLiteral("Changed on Another Workstation"));
            // The refusal must not reload the boxes, or the user would lose the text that was
            // typed.
            EXPECT_EQ(w->txtNotes->toPlainText(), QStringLiteral("ring first")); // as typed
        } else {
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("Purchase Order Saved"));
            // The editor shows what is stored now.
            EXPECT_EQ(w->txtNotes->toPlainText(), after.value(QStringLiteral("Notes")).toString());
        }
        Forms::UnloadAllForms();
    }
}

// The line window is a write-back of its own row.
TEST_F(PurchaseOrderEditor, LineUpdateWritesOnlyTheChangedBoxesOverWhatTheLineWindowShowed)
{
    const int po = SaveableOrder();
    const qint64 id = Db::Scalar(QStringLiteral("SELECT id FROM purchase_order_items WHERE PO_No = ?"), {po}).toLongLong();
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    // Reads the row afresh on each call; the dereference needs the line to exist, and nothing in
    // this test deletes it.
    auto line = [&] { return *Db::FirstRow(QStringLiteral("SELECT * FROM purchase_order_items WHERE id = ?"), {id}); };
    // Opens the window on the first row again and returns the new pointer, as the Update in the
    // first part closes the old window.
    auto openLine = [&] {
        w->POItemsGrd_DblClick(0);
        return Forms::Find<POItemFrm>(QStringLiteral("POItemFrm"));
    };

    // The model changed elsewhere, the quantity here: both kept, the total of both.
    POItemFrm *item = openLine();
    ASSERT_TRUE(item);
    // The price changes along with the model. The window still shows 10, but the total has to use
    // the stored 12 with the quantity typed here: 3 x 12 = 36.
    Db::Exec(QStringLiteral("UPDATE purchase_order_items SET Model_No = 'X2', Unit_Price = '12' WHERE id = ?"), {id}, secondWorkstation());
    item->txtQty->setText(QStringLiteral("3"));
    seams->clear();
    item->cbtAdd_Click();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_FALSE(Forms::Find(QStringLiteral("POItemFrm")));
    QVariantMap stored = line();
    EXPECT_EQ(stored.value(QStringLiteral("Model_No")).toString(), QStringLiteral("X2"));
    EXPECT_EQ(stored.value(QStringLiteral("Quantity")).toInt(), 3);
    EXPECT_EQ(stored.value(QStringLiteral("Total_Price")).toString(), QStringLiteral("36"));

    // The quantity changed elsewhere and here: nothing of this window's is written.
    item = openLine();
    ASSERT_TRUE(item);
    Db::Exec(QStringLiteral("UPDATE purchase_order_items SET Quantity = 5 WHERE id = ?"), {id}, secondWorkstation());
    // Taken after the other's quantity of 5 is in, as the state that the refused Update must leave
    // untouched.
    stored = line();
    item->txtQty->setText(QStringLiteral("4"));
    // The model was changed here alone, yet it is not written either: one clash refuses the whole
    // Update.
    item->txtModelNo->setText(QStringLiteral("X3"));
    item->cbtAdd_Click();
    EXPECT_EQ(line(), stored);
    // The messages were cleared before the first Update, which added none, so the single one here
    // is the refusal.
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("The line of purchase order %1").arg(po) + EditorRefusal);
    ASSERT_TRUE(Forms::Find(QStringLiteral("POItemFrm"))); // still open, as typed
    EXPECT_EQ(item->txtQty->text(), QStringLiteral("4"));
}
