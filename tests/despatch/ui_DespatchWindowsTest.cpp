// The despatch list and the record window, through their controls.
#include "DespatchFixture.h"

#include "core/ui/Forms.h"
#include "despatch/ui/DespatchFrm.h"
#include "despatch/ui/DespatchItemsFrm.h"
#include "core/ui/Openers.h"
#include "invoicing/Invoicing.h"
#include "support/RowChanges.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace {

// Returns the texts in row order, so one comparison checks the values, their order and the row
// count. Each cell must have an item, as item() gives null for a cell that was never filled.
QStringList column(QTableWidget *g, int c)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
    return out;
}

// Gives an empty list for a grid without columns; otherwise every column needs a header item.
QStringList headers(QTableWidget *g)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c) out << g->horizontalHeaderItem(c)->text();
    return out;
}

// The first cell stands for its row. A cell with no background set has a default brush, whose
// colour is black, so it does not count as red.
bool red(QTableWidget *g, int row) { return g->item(row, 0)->background().color() == QColor(255, 0, 0); }

} // namespace

// The helpers follow the user's way in: the list is opened by name, a row is made current and
// opened, and the record window is then read through its controls. The tests write rows straight
// into the database beforehand, and read them back afterwards to see what a button or a closing
// stored.
class DespatchWindowsTest : public DespatchTest {
protected:
    DespatchFrm *openList()
    {
        // The opening must also pass without a message. The check covers messages recorded earlier
        // too, so a test has to open the list before it provokes one.
        EXPECT_TRUE(Openers::Open(QStringLiteral("Despatch")));
        EXPECT_EQ(seams->messageTexts(), QStringList());
        return DespatchFrm::Instance();
    }
    // Selects the list row of the despatch and double-clicks it.
    DespatchItemsFrm *openRow(DespatchFrm *list, qint64 no)
    {
        // Column 1 holds the despatch number. A despatch that is not listed gives -1, so the
        // caller must first choose the tab that shows its status.
        const int row = column(list->DespatchListGrd, 1).indexOf(QString::number(no));
        EXPECT_GE(row, 0);
        list->DespatchListGrd->setCurrentCell(row, 1);
        // OpenSelected works on the current row, so the cell has to be set before it.
        list->OpenSelected();
        // Null when the opening was refused, which one of the tests relies on.
        return DespatchItemsFrm::Instance();
    }
    // The record window of a despatch on the list's "Complete" tab.
    DespatchItemsFrm *openComplete(qint64 no)
    {
        DespatchFrm *list = openList();
        // Tab 0 lists the pending despatches and tab 1 the completed ones. The tab must change
        // before the row is looked up, since the grid shows one status at a time.
        list->DespatchTab->setCurrentIndex(1);
        return openRow(list, no);
    }
};

TEST_F(DespatchWindowsTest, TheListShowsEachStatusNewestFirstAndFiltersByCustomer)
{
    const qint64 order = addOrder();
    const qint64 a = addDespatch(order);
    // The other two despatches keep the default customer, BAY01, so a filter on ZED02 must leave
    // this one alone in the list.
    const qint64 b = addDespatch(order, {{QStringLiteral("Customer_No"), QStringLiteral("ZED02")}});
    const qint64 c = addDespatch(order, {{QStringLiteral("Status"), QStringLiteral("Complete")},
                                         {QStringLiteral("Despatch_Date"), QStringLiteral("2007-03-05 14:05:00")}});
    DespatchFrm *list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(headers(list->DespatchListGrd), Despatch::ListColumns());
    // b was added after a, so newest first puts it on top; c is completed and belongs to the other
    // tab.
    EXPECT_EQ(column(list->DespatchListGrd, 1), (QStringList{QString::number(b), QString::number(a)}));
    // Each customer once, whatever the status.
    QStringList customers;
    for (int i = 0; i < list->cboCustomer->count(); ++i) customers << list->cboCustomer->itemText(i);
    EXPECT_EQ(customers, (QStringList{QStringLiteral("BAY01"), QStringLiteral("ZED02")}));

    // Index 1 is ZED02 in the list just checked. Searcher is called directly to apply the choice.
    list->cboCustomer->setCurrentIndex(1);
    list->Searcher();
    EXPECT_EQ(column(list->DespatchListGrd, 1), QStringList{QString::number(b)});

    list->DespatchTab->setCurrentIndex(1);
    // c belongs to BAY01 and is listed although the box still says ZED02: changing the tab shows
    // the whole status, and the customer chosen merely stays in the box.
    EXPECT_EQ(column(list->DespatchListGrd, 1), QStringList{QString::number(c)});
    // Stored as 2007-03-05 14:05:00 and shown with the day first.
    EXPECT_EQ(column(list->DespatchListGrd, 5), QStringList{QStringLiteral("05/03/2007 14:05:00")});
    EXPECT_EQ(list->cboCustomer->currentText(), QStringLiteral("ZED02"));

    // A status with nothing shows no rows, not even a header, and opens nothing.
    Db::Exec(QStringLiteral("DELETE FROM despatch WHERE Status = 'Complete'"));
    list->cbtRefresh->click();
    EXPECT_EQ(list->DespatchListGrd->rowCount(), 0);
    list->OpenSelected();
    EXPECT_EQ(DespatchItemsFrm::Instance(), nullptr);
}

TEST_F(DespatchWindowsTest, APendingSaleDespatchOpensHeldWithItsUnpickedLinesRed)
{
    const qint64 order = addOrder(QStringLiteral("ann"), QStringLiteral("In Despatch"),
                                  {{QStringLiteral("Delivery_Address"), QStringLiteral(" 4 Dock Lane ")},
                                   {QStringLiteral("Notes"), QStringLiteral("Leave at rear door")}});
    const qint64 no = addDespatch(order);
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"));
    // Only this unit is picked, so of the two rows the first must stay plain and the second turn
    // red.
    addDespatchUnit(line, QStringLiteral("B1"), order, no, {{QStringLiteral("Status"), QStringLiteral("Picked")}});
    addDespatchUnit(line, QStringLiteral("B2"), order, no);
    // Signed in before the opening because the hold is written in the name of the current user. As
    // an administrator, boss also gets the Override button, which ann is not shown.
    signIn(QStringLiteral("boss"), true);
    DespatchItemsFrm *w = openRow(openList(), no);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(despatchValue(no, QStringLiteral("Despatcher")).toString(), QStringLiteral("boss"));
    EXPECT_EQ(w->txtDespatcher->text(), QStringLiteral("boss"));
    EXPECT_EQ(w->txtStatus->text(), QStringLiteral("Pending"));
    // The despatch had no date, so this first opening gave it the fixture's clock time, shown with
    // the day first.
    EXPECT_EQ(w->txtDespatchDate->text(), QStringLiteral("15/12/2026 10:00:00"));
    // The order's address was stored with a blank at each end, and the window shows it trimmed.
    EXPECT_EQ(w->txtDeliveryAddress->toPlainText(), QStringLiteral("4 Dock Lane"));
    EXPECT_EQ(w->txtNotes->toPlainText(), QStringLiteral("Leave at rear door"));
    EXPECT_EQ(headers(w->DesBatchItemsGrd),
              (QStringList{"Barcode_No", "Manufacturer", "Model_Name", "Specification", "Location", "Grade", "Condition",
                           "Status", "Quantity", "Despatch_Status", "Batch_Code"}));
    EXPECT_FALSE(red(w->DesBatchItemsGrd, 0));
    EXPECT_TRUE(red(w->DesBatchItemsGrd, 1));
    // isHidden asks whether the control itself was hidden, whereas isVisible would also depend on
    // the windows around it.
    EXPECT_FALSE(w->cbtOverride->isHidden());
    EXPECT_TRUE(w->txtDelRef->isHidden());

    // Closing gives the despatch up.
    w->cbtClose->click();
    EXPECT_TRUE(despatchValue(no, QStringLiteral("Despatcher")).isNull());
}

TEST_F(DespatchWindowsTest, ADespatchHeldByAnotherIsRefusedAndLeavesNoWindowHoldingTheEarlierOne)
{
    const qint64 order = addOrder();
    const qint64 mine = addDespatch(order);
    const qint64 theirs = addDespatch(order, {{QStringLiteral("Despatcher"), QStringLiteral("bob")}});
    DespatchFrm *list = openList();
    // This window is left open on purpose, so that the next opening has an earlier hold to give
    // up.
    ASSERT_NE(openRow(list, mine), nullptr);
    EXPECT_EQ(despatchValue(mine, QStringLiteral("Despatcher")).toString(), QStringLiteral("ann"));
    EXPECT_TRUE(DespatchItemsFrm::Instance()->cbtOverride->isHidden());

    // The refusal leaves no record window at all. The earlier one has gone and, as the check on
    // `mine` shows, released its despatch, so ann does not keep a hold without a window to end it.
    EXPECT_EQ(openRow(list, theirs), nullptr);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Sales Order is being processed by bob"));
    EXPECT_TRUE(despatchValue(mine, QStringLiteral("Despatcher")).isNull());
    EXPECT_EQ(despatchValue(theirs, QStringLiteral("Despatcher")).toString(), QStringLiteral("bob"));
}

TEST_F(DespatchWindowsTest, ACompletedSaleListsEveryInvoicedLineOfItsOrderAndTheNextOpeningStartsClean)
{
    const qint64 order = addOrder(QStringLiteral("ann"), QStringLiteral("In Despatch"),
                                  {{QStringLiteral("Delivery_Address"), QStringLiteral("4 Dock Lane")}});
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Delivery_Reference) VALUES (?, 'Complete', 'DPD 123')"),
             {order});
    // Read straight after the insert, before another insert can replace the number.
    const qint64 invoice = Db::LastInsertId();
    const qint64 done = addDespatch(order, {{QStringLiteral("Status"), QStringLiteral("Complete")},
                                            {QStringLiteral("Despatcher"), QStringLiteral("bob")},
                                            {QStringLiteral("Invoice_No"), invoice}});
    // The lines carry the order's number and nothing of the despatch, so the grid has to find them
    // through the order.
    for (const char *b : {"B1", "B2"})
        Db::Exec(QStringLiteral("INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Quantity) VALUES (?, ?, 1)"),
                 {order, QString::fromLatin1(b)});
    DespatchFrm *list = openList();
    list->DespatchTab->setCurrentIndex(1);
    DespatchItemsFrm *w = openRow(list, done);
    ASSERT_NE(w, nullptr);
    // A completed sale shows six columns, without the stock and picking columns of a pending one,
    // and none of its rows is marked red.
    EXPECT_EQ(headers(w->DesBatchItemsGrd),
              (QStringList{"Barcode_No", "Manufacturer", "Model_Name", "Specification", "Quantity", "Batch_Code"}));
    EXPECT_EQ(column(w->DesBatchItemsGrd, 0), (QStringList{"B1", "B2"}));
    EXPECT_FALSE(red(w->DesBatchItemsGrd, 0));
    EXPECT_TRUE(w->cbtComplete->isHidden());
    EXPECT_TRUE(w->cbtCancel->isHidden());
    EXPECT_TRUE(w->cbtScanItems->isHidden());
    EXPECT_TRUE(w->cbtOverride->isHidden());
    EXPECT_EQ(w->txtDelRef->text(), QStringLiteral("DPD 123"));
    EXPECT_FALSE(w->txtDelRef->isHidden());
    // Opened by ann from the completed list, the despatch still names bob: no hold is taken there.
    EXPECT_EQ(despatchValue(done, QStringLiteral("Despatcher")).toString(), QStringLiteral("bob"));

    // A pending despatch of another order, with no address and no invoice: nothing of
    // the completed one is left in the window.
    const qint64 other = addOrder();
    const qint64 pending = addDespatch(other);
    list->DespatchTab->setCurrentIndex(0);
    // The pointer is taken again because the earlier window may be gone after another opening.
    w = openRow(list, pending);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->cbtComplete->isHidden());
    EXPECT_FALSE(w->cbtCancel->isHidden());
    EXPECT_FALSE(w->cbtScanItems->isHidden());
    EXPECT_TRUE(w->txtDelRef->isHidden());
    EXPECT_EQ(w->txtDelRef->text(), QString());
    EXPECT_EQ(w->txtInvoiceNo->text(), QString());
    EXPECT_EQ(w->txtDeliveryAddress->toPlainText(), QString());
    // This despatch has no units. The column count is checked as well, so that the six headers of
    // the completed sale cannot stay behind over an empty grid.
    EXPECT_EQ(w->DesBatchItemsGrd->rowCount(), 0);
    EXPECT_EQ(w->DesBatchItemsGrd->columnCount(), 0);
    // Closing a completed despatch's window never cleared its despatcher.
    EXPECT_EQ(despatchValue(done, QStringLiteral("Despatcher")).toString(), QStringLiteral("bob"));
}

TEST_F(DespatchWindowsTest, AReturnDespatchShowsItsReturnAndMarksItsLinesByTheirOwnStatus)
{
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, Customer_No, Status) VALUES (77, 'BAY01', 'Pending')"));
    // A return has no sales order, so Sales_Order_No is given as null among the values and
    // Return_No links the despatch to return 77.
    const qint64 no = addDespatch(0, {{QStringLiteral("Sales_Order_No"), QVariant()},
                                      {QStringLiteral("Return_No"), 77},
                                      {QStringLiteral("Return"), QStringLiteral("TRUE")},
                                      {QStringLiteral("Status"), QStringLiteral("Complete")}});
    // The two lines differ only in barcode and status: R-Picked must stay plain and R-Repaired
    // turn red, even though the despatch itself is Complete.
    for (const char *s : {"Picked", "Repaired"})
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Status, Quantity) VALUES (77, ?, ?, 1)"),
                 {QStringLiteral("R-") + QString::fromLatin1(s), QString::fromLatin1(s)});
    DespatchFrm *list = openList();
    list->DespatchTab->setCurrentIndex(1);
    DespatchItemsFrm *w = openRow(list, no);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->returnTrue);
    EXPECT_EQ(w->lblFieldLabel6->text(), QStringLiteral("Return No:"));
    EXPECT_TRUE(w->txtSalesOrderNo->isHidden());
    EXPECT_EQ(w->txtRetNum->text(), QStringLiteral("77"));
    // For a return, Cancel is disabled as well, so a later sale has to enable it again and not
    // just show it.
    EXPECT_FALSE(w->cbtCancel->isEnabled());
    EXPECT_EQ(headers(w->DesBatchItemsGrd),
              (QStringList{"Barcode_No", "Manufacturer", "Model_Name", "Specification", "Status", "Quantity", "Batch_Code"}));
    EXPECT_FALSE(red(w->DesBatchItemsGrd, 0));
    EXPECT_TRUE(red(w->DesBatchItemsGrd, 1));

    // The next despatch opened is a sale despatch again.
    const qint64 sale = addDespatch(addOrder());
    list->DespatchTab->setCurrentIndex(0);
    w = openRow(list, sale);
    ASSERT_NE(w, nullptr);
    // From here on the checks mirror those above: the flag, the label, the two number boxes and
    // the Cancel button must all be set back by the new opening, not only set when a return comes
    // up.
    EXPECT_FALSE(w->returnTrue);
    EXPECT_EQ(w->lblFieldLabel6->text(), QStringLiteral("Sales Order No:"));
    EXPECT_TRUE(w->txtRetNum->isHidden());
    EXPECT_FALSE(w->txtSalesOrderNo->isHidden());
    EXPECT_TRUE(w->cbtCancel->isEnabled());
}

TEST_F(DespatchWindowsTest, SetWritesTheReferenceOnlyToTheInvoiceOfTheDespatchShown)
{
    const qint64 order = addOrder();
    // Two invoices of different orders: 'old' belongs to the despatch shown, and 'other' must come
    // through untouched.
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Delivery_Reference) VALUES (?, 'Complete', 'old')"), {order});
    const qint64 invoice = Db::LastInsertId();
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Delivery_Reference) VALUES (?, 'Complete', 'other')"),
             {addOrder()});
    const qint64 otherInvoice = Db::LastInsertId();
    const qint64 no = addDespatch(order, {{QStringLiteral("Status"), QStringLiteral("Complete")},
                                          {QStringLiteral("Invoice_No"), invoice}});
    DespatchItemsFrm *w = openComplete(no);
    ASSERT_NE(w, nullptr);
    // Reads the stored reference, since the box would only show what was typed.
    auto ref = [](qint64 inv) {
        return Db::Scalar(QStringLiteral("SELECT Delivery_Reference FROM invoice WHERE Invoice_No = ?"), {inv}).toString();
    };

    // The blanks at the ends are cut, while the apostrophe and the double quotes must reach the
    // table as typed.
    w->txtDelRef->setText(QStringLiteral("  O'Brien \"DPD\"  "));
    w->cbtSetDelRef->click();
    EXPECT_EQ(ref(invoice), QStringLiteral("O'Brien \"DPD\""));

    // Enter in an empty box does nothing; "Set" with it clears the reference.
    w->txtDelRef->clear();
    w->txtDelRef_Enter();
    EXPECT_EQ(ref(invoice), QStringLiteral("O'Brien \"DPD\""));
    w->cbtSetDelRef->click();
    // QString() compares equal to an empty string, so this holds whether the cleared reference is
    // stored as null or as empty text.
    EXPECT_EQ(ref(invoice), QString());

    // An invoice number that is not this despatch's is never written.
    w->txtInvoiceNo->setText(QString::number(otherInvoice));
    w->txtDelRef->setText(QStringLiteral("wrong"));
    w->cbtSetDelRef->click();
    // Its number stood in the invoice box when Set was pressed, so the text of that box cannot be
    // what decides which invoice is written.
    EXPECT_EQ(ref(otherInvoice), QStringLiteral("other"));
}

TEST_F(DespatchWindowsTest, ClickingALineShowsItsUnitsNotesAndKeepsThemForAUnitNoLongerInStock)
{
    const qint64 order = addOrder();
    const qint64 no = addDespatch(order);
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"));
    addDespatchUnit(line, QStringLiteral("B1"), order, no, {{QStringLiteral("Notes"), QStringLiteral("Scratched lid")}});
    addDespatchUnit(line, QStringLiteral("B2"), order, no);
    addDespatchUnit(line, QStringLiteral("B3"), order, no, {{QStringLiteral("Notes"), QStringLiteral("Boxed")}});
    DespatchItemsFrm *w = openRow(openList(), no);
    ASSERT_NE(w, nullptr);
    w->DesBatchItemsGrd_Click(0);
    EXPECT_EQ(w->txtItemNotes->toPlainText(), QStringLiteral("Scratched lid"));
    // B2 is in stock but has no notes, so the box is emptied and does not keep B1's text.
    w->DesBatchItemsGrd_Click(1);
    EXPECT_EQ(w->txtItemNotes->toPlainText(), QString());
    // Puts "Boxed" in the box first. After the click on the missing B1, that text tells keeping
    // the notes apart from clearing them or showing "Scratched lid" again.
    w->DesBatchItemsGrd_Click(2);
    // Moved out of stock since the grid was read: the notes shown stay.
    TestRows::Write(QStringLiteral("DELETE FROM stock_items WHERE Barcode_No = 'B1'"));
    // The grid still has the row of B1, so the click is possible although the unit is gone from
    // stock_items.
    w->DesBatchItemsGrd_Click(0);
    EXPECT_EQ(w->txtItemNotes->toPlainText(), QStringLiteral("Boxed"));
}

// "Set" writes the delivery reference over the one the window showed: a payment stored
// meanwhile at another workstation stays, and a reference changed there is refused,
// writing nothing, with the box once the transaction is over.
TEST_F(DespatchWindowsTest, SetWritesTheReferenceOnlyOverTheOneTheWindowShowed)
{
    const qint64 order = addOrder();
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Delivery_Reference, Paid) VALUES (?, 'Complete', 'old', 'FALSE')"),
             {order});
    const qint64 invoice = Db::LastInsertId();
    const qint64 no = addDespatch(order, {{QStringLiteral("Status"), QStringLiteral("Complete")},
                                          {QStringLiteral("Invoice_No"), invoice}});
    int boxesInTransaction = 0;
    // Adds 1 for each box shown while the main connection is inside a transaction. A box waits for
    // the user, and a transaction left open that long could keep locks that hold up the other
    // workstations.
    seams->onMessage = [&](const ShownMessage &) { boxesInTransaction += Db::EngineInTransaction(Db::ControlCN()); };
    // `elsewhere` is the other workstation's change and gets that workstation's connection.
    // `reference` and `paid` are what the invoice must hold after Set.
    struct Case {
        const char *name;
        std::function<void(QSqlDatabase)> elsewhere;
        bool refused;
        const char *reference, *paid;
    };
    const Case cases[] = {
        {"paid elsewhere", [&](QSqlDatabase other) { Invoicing::MarkPaid(int(invoice), QDate(2026, 12, 16), other); }, false,
         "DPD 9", "TRUE"},
        {"reference elsewhere",
         [&](QSqlDatabase other) {
             Db::Exec(QStringLiteral("UPDATE invoice SET Delivery_Reference = 'UPS 1' WHERE Invoice_No = ?"), {invoice}, other);
         },
         true, "UPS 1", "FALSE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one invoice, so it is put back before the window opens and the window
        // reads 'old' each time.
        Db::Exec(QStringLiteral("UPDATE invoice SET Delivery_Reference = 'old', Paid = 'FALSE' WHERE Invoice_No = ?"), {invoice});
        DespatchItemsFrm *w = openComplete(no);
        ASSERT_NE(w, nullptr);
        // Must run after the window has read the invoice and before Set. Any earlier, and the
        // window would already show the change, leaving nothing to conflict with.
        c.elsewhere(secondWorkstation());
        w->txtDelRef->setText(QStringLiteral("DPD 9"));
        // Drops whatever was recorded during the opening, so that only the messages of Set are
        // counted.
        seams->clear();
        boxesInTransaction = 0;
        w->cbtSetDelRef->click();
        const auto stored = *Db::FirstRow(QStringLiteral("SELECT Delivery_Reference, Paid FROM invoice WHERE Invoice_No = ?"), {invoice});
        EXPECT_EQ(stored.value(QStringLiteral("Delivery_Reference")).toString(), QString::fromLatin1(c.reference));
        // In the first case Paid was FALSE when the window opened and must still be TRUE after
        // Set, so Set may not write back the whole invoice as it was read.
        EXPECT_EQ(stored.value(QStringLiteral("Paid")).toString(), QString::fromLatin1(c.paid));
        if (c.refused) {
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_EQ(seams->messages[0].text,
                      QStringLiteral("Invoice %1 was changed on another workstation since you opened it. Nothing has been "
                                     "saved: open it again to see the other change, then make yours.")
                          .arg(invoice));
            // The one box came up only after the transaction had ended.
            EXPECT_EQ(boxesInTransaction, 0);
        } else {
            EXPECT_TRUE(seams->messages.isEmpty());
            // Set again: what it wrote is now what it holds.
            w->txtDelRef->setText(QStringLiteral("DPD 10"));
            // The window must now compare with DPD 9, its own last write. Were it still to expect
            // 'old', it would refuse this as a change made elsewhere.
            w->cbtSetDelRef->click();
            EXPECT_TRUE(seams->messages.isEmpty());
            EXPECT_EQ(Despatch::DeliveryReference(invoice).toString(), QStringLiteral("DPD 10"));
        }
    }
}

// "Set" stores the delivery reference alone: no other column of the invoice or of the
// despatch moves, and a reference as it was (trimmed) writes nothing.
TEST_F(DespatchWindowsTest, SetWritesTheDeliveryReferenceAndNothingElse)
{
    const qint64 order = addOrder();
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Customer_No, Invoice_Date, Paid, Delivery_Reference) "
                            "VALUES (?, 'Complete', 'BAY01', '2026-12-13', 'FALSE', 'old')"),
             {order});
    const qint64 invoice = Db::LastInsertId();
    const qint64 no = addDespatch(order, {{QStringLiteral("Status"), QStringLiteral("Complete")}, {QStringLiteral("Invoice_No"), invoice}});
    struct Case {
        const char *typed;
        QStringList stored;
    };
    // "  DPD 9 " is stored without its blanks, an empty box clears the reference, and " old "
    // trims to the value already there, so its list of changed columns is empty.
    const Case cases[] = {{"  DPD 9 ", {"Delivery_Reference=DPD 9"}}, {"", {"Delivery_Reference="}}, {" old ", {}}};
    // The invoice comes first and the despatch second, so index 0 and index 1 below mean those
    // rows.
    auto rows = [&] {
        return QList<QVariantMap>{*Db::FirstRow(QStringLiteral("SELECT * FROM invoice WHERE Invoice_No = ?"), {invoice}),
                                  *Db::FirstRow(QStringLiteral("SELECT * FROM despatch WHERE Despatch_No = ?"), {no})};
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Db::Exec(QStringLiteral("UPDATE invoice SET Delivery_Reference = 'old' WHERE Invoice_No = ?"), {invoice});
        DespatchItemsFrm *w = openComplete(no);
        ASSERT_NE(w, nullptr);
        // Taken after the window has opened, because the first opening dates the despatch and that
        // write must not be counted against Set.
        const QList<QVariantMap> before = rows();
        w->txtDelRef->setText(QString::fromLatin1(c.typed));
        seams->clear();
        w->cbtSetDelRef->click();
        EXPECT_EQ(seams->messageTexts(), QStringList());
        const QList<QVariantMap> after = rows();
        // Compares all columns of the invoice, so a column written by mistake shows up by name
        // next to the expected one.
        EXPECT_EQ(TestRows::ChangedColumns(before[0], after[0]), c.stored);
        EXPECT_EQ(after[1], before[1]);
    }
}
