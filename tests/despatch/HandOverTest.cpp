// The sales order's "Despatch": direct lines ordered from their suppliers and invoiced
// at once, the stock lines given one despatch, the order put 'In Despatch'.
#include "DespatchFixture.h"

#include "core/ui/Forms.h"
#include "despatch/Completion.h"
#include "despatch/HandOver.h"
#include "core/ui/Openers.h"
#include "purchasing/ui/POrderFrm.h"
#include "sales/ui/SalesOrderFrm.h"
#include "stock/StockCount.h"
#include "support/LockWait.h"
#include "support/TestRows.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <optional>

using TestRows::DumpAll;

// Each test builds a small order in the database, runs the hand-over either through the sales
// order window's button or by calling it directly, and then reads the tables back. SetUp leaves
// one pending cash order and one stock line, whose numbers the helpers and tests share. Units must
// be added before the window is opened or the hand-over called. Tests of a refusal take a dump of
// all tables just before the attempt and expect the same dump after it.
class HandOverTest : public DespatchTest {
protected:
    // The base fixture must run first, because the contact, the order and the stock line are all
    // added on top of what it prepares. SUP2 gets its own tax code, T0, so that it can be told
    // apart from SUP1, which has none.
    void SetUp() override
    {
        DespatchTest::SetUp();
        addContact(QStringLiteral("SUP2"), QStringLiteral("Tessel Parts"), QStringLiteral("Supplier"), QStringLiteral("T0"));
        loadLists();
        order = addOrder(QStringLiteral("ann"), QStringLiteral("Pending"), {{QStringLiteral("Payment_Type"), QStringLiteral("Cash")}});
        line = StockRows::AddLine(QStringLiteral("QX9"));
    }

    // A line of the order; direct lines come from their supplier.
    void addLine(const QString &barcode, const QString &direct, const QString &supplier = QStringLiteral("SUP1"),
                 const QString &price = QStringLiteral("20"), int quantity = 1)
    {
        // The unit is written as already allocated to the order, so no test has to go through
        // allocation first. All units hang on the same stock line, so a test tells them apart by
        // barcode, quantity or supplier, not by line.
        StockRows::AddUnit(QStringLiteral("stock_items"), line, barcode, QStringLiteral("S-") + barcode,
                           {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                            {QStringLiteral("Direct"), direct}, {QStringLiteral("Supplier_No"), supplier},
                            {QStringLiteral("Sales_Price"), price}, {QStringLiteral("Quantity"), quantity}});
    }

    // The order number has to be set before CallSOView, which shows the order that currentSONum
    // names. Tests that loop call this again for each case to bring the order back into view.
    SalesOrderFrm *openOrder()
    {
        EXPECT_TRUE(Openers::Open(QStringLiteral("Sales")));
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        w->currentSONum = order;
        w->CallSOView();
        return w;
    }

    // Runs the hand-over without the window. The order as loaded is read at the moment of the
    // call, so changes committed before it are already in that reading. The header fills only
    // customer, sales person, payment type and currency, and the charges are empty; tests of what
    // is kept in the order row rely on the other fields being blank.
    Despatch::HandOverResult handOver(QSqlDatabase db = Db::ControlCN())
    {
        Sales::OrderHeader h;
        h.customerNo = QStringLiteral("BAY01");
        h.salesPerson = QStringLiteral("ann");
        h.paymentType = QStringLiteral("Cash");
        h.currency = QStringLiteral("GBP");
        return Despatch::HandOverOrder(order, Sales::OrderAsLoaded(order, {}, db), {h, Sales::OrderCharges{}}, db);
    }

    // Sorted by number, so index 0 is the lowest-numbered purchase order; the tests use that as
    // the one raised first.
    QList<QVariantMap> purchaseOrders()
    {
        return Db::Rows(QStringLiteral("SELECT * FROM purchase_order WHERE Sales_Order_No = ? ORDER BY PO_No"), {order});
    }

    // GoogleTest makes a new fixture object for each test, so SetUp gives these fresh values every
    // time and nothing carries over in them.
    qint64 order = 0, line = 0;
};

// Two stock lines must share one despatch: both units carry the same despatch number, and the
// window holds it too. An order with only stock lines raises no purchase order and gets no invoice
// at this point.
TEST_F(HandOverTest, StockLinesGetOneDespatchAndNoPurchaseOrderThroughTheWindow)
{
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    addLine(QStringLiteral("B2"), QStringLiteral("false")); // any letter case
    SalesOrderFrm *w = openOrder();
    Control<QPushButton>(w, QStringLiteral("cbtDespatch"))->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Order has been sent for Despatch!"));
    const auto despatch = Db::FirstRow(QStringLiteral("SELECT * FROM despatch WHERE Sales_Order_No = ?"), {order});
    ASSERT_TRUE(despatch);
    EXPECT_EQ(despatch->value(QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_EQ(despatch->value(QStringLiteral("Time")).toString(), QStringLiteral("10:00"));
    // Nobody has taken the despatch yet, so the despatcher must be NULL and not merely an empty
    // text.
    EXPECT_TRUE(despatch->value(QStringLiteral("Despatcher")).isNull());
    const qint64 no = despatch->value(QStringLiteral("Despatch_No")).toLongLong();
    EXPECT_EQ(unitValue(QStringLiteral("B1"), QStringLiteral("Despatch_No")).toLongLong(), no);
    EXPECT_EQ(unitValue(QStringLiteral("B2"), QStringLiteral("Despatch_No")).toLongLong(), no);
    EXPECT_EQ(w->despatchNo, no);
    EXPECT_EQ(orderValue(order, QStringLiteral("Status")).toString(), QStringLiteral("In Despatch"));
    EXPECT_TRUE(purchaseOrders().isEmpty());
    EXPECT_FALSE(Db::Scalar(QStringLiteral("SELECT 1 FROM invoice")).isValid());
    // The window is back on its list.
    EXPECT_EQ(w->currentSONum, 0);
    EXPECT_EQ(w->salesOrderTab->currentIndex(), 0);

    // Pressed again on the same order: refused, no second despatch.
    w->currentSONum = order;
    // Without this the success message of the first press would still be the last one, and the
    // check below would fail for the wrong reason.
    seams->messages.clear();
    w->cbtDespatch_Click();
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM despatch")).toInt(), 1);
    EXPECT_NE(seams->lastMessage(), QStringLiteral("This Order has been sent for Despatch!"));
    // The wording of the refusal is left open; it only has to be said and to differ from the
    // success message.
    EXPECT_FALSE(seams->lastMessage().isEmpty());
}

// Three units from two suppliers: SUP2 sells 3 at 10.00, so 30.00 net, and SUP1 sells 20.00 and
// 13.33, so 33.33 net. That gives two purchase orders with one and two lines. The mixed spellings
// of TRUE must all count as direct.
TEST_F(HandOverTest, AllDirectLinesRaiseOnePurchaseOrderPerSupplierAndTheInvoiceAtOnce)
{
    addLine(QStringLiteral("D1"), QStringLiteral("TRUE"), QStringLiteral("SUP2"), QStringLiteral("10"), 3);
    addLine(QStringLiteral("D2"), QStringLiteral("True"), QStringLiteral("SUP1"), QStringLiteral("20"));
    addLine(QStringLiteral("D3"), QStringLiteral("TRUE"), QStringLiteral("SUP1"), QStringLiteral("13.33"));
    Db::Exec(QStringLiteral("UPDATE sales_order SET Gross = '120.00' WHERE Sales_Order_No = ?"), {order});
    SalesOrderFrm *w = openOrder();
    Control<QPushButton>(w, QStringLiteral("cbtDespatch"))->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Order has been sent for Despatch!"));

    const auto pos = purchaseOrders();
    // This has to stop the test on failure, since the loop below reads indexes 0 and 1 of the
    // list.
    ASSERT_EQ(pos.size(), 2);
    // Amounts are kept as text and parsed to Currency for comparing, so "30" matches however many
    // decimals the database holds.
    struct Expected {
        const char *supplier, *code, *net, *tax, *gross;
        int lines;
    };
    // SUP2 first (first met), at T0; SUP1 has no code of its own: T1, 33.33 -> 5.83 / 39.16.
    const Expected expected[] = {{"SUP2", "T0", "30", "0", "30", 1}, {"SUP1", "T1", "33.33", "5.83", "39.16", 2}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap &po = pos.at(i);
        EXPECT_EQ(po.value(QStringLiteral("Supplier_No")).toString(), QString::fromLatin1(expected[i].supplier));
        EXPECT_EQ(po.value(QStringLiteral("Tax_Code")).toString(), QString::fromLatin1(expected[i].code));
        // Carriage takes the same tax code as the goods, whether that is the supplier's own code
        // or the T1 used when it has none.
        EXPECT_EQ(po.value(QStringLiteral("CarrTax_Code")).toString(), QString::fromLatin1(expected[i].code));
        EXPECT_EQ(Currency::fromVariant(po.value(QStringLiteral("Net"))), Currency::parse(QString::fromLatin1(expected[i].net)));
        // For SUP1 the expected tax is 17.5% of 33.33, which is 5.83275 and rounds to 5.83, making
        // the gross 39.16. At T0 nothing is added, so net and gross are both 30.
        EXPECT_EQ(Currency::fromVariant(po.value(QStringLiteral("Tax"))), Currency::parse(QString::fromLatin1(expected[i].tax)));
        EXPECT_EQ(Currency::fromVariant(po.value(QStringLiteral("Gross"))), Currency::parse(QString::fromLatin1(expected[i].gross)));
        EXPECT_EQ(po.value(QStringLiteral("Direct")).toString(), QStringLiteral("TRUE"));
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM purchase_order_items WHERE PO_No = ?"),
                             {po.value(QStringLiteral("PO_No"))}).toInt(),
                  expected[i].lines);
    }
    // 3 x 10.00 at the selling price.
    const auto item = Db::FirstRow(QStringLiteral("SELECT * FROM purchase_order_items WHERE Batch_Code = ? AND Quantity = 3"), {line});
    ASSERT_TRUE(item);
    EXPECT_EQ(Currency::fromVariant(item->value(QStringLiteral("Unit_Price"))), Currency::parse(QStringLiteral("10")));
    EXPECT_EQ(Currency::fromVariant(item->value(QStringLiteral("Total_Price"))), Currency::parse(QStringLiteral("30")));

    // Sold and released with their invoice lines; no despatch; the invoice at once.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?"), {order}).toInt(), 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ? AND Status = 'Sold'"), {order}).toInt(), 3);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_items WHERE Sales_Order_No = ?"), {order}).toInt(), 3);
    EXPECT_FALSE(Db::Scalar(QStringLiteral("SELECT 1 FROM despatch")).isValid());
    const auto invoice = Db::FirstRow(QStringLiteral("SELECT * FROM invoice WHERE Sales_Order_No = ?"), {order});
    ASSERT_TRUE(invoice);
    // With no stock lines there is no despatch to point to. toInt gives 0 for NULL as well as for
    // 0, so either stored form passes.
    EXPECT_EQ(invoice->value(QStringLiteral("Despatch_No")).toInt(), 0);
    EXPECT_EQ(invoice->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    // The order still moves to 'In Despatch' although no despatch row exists for it.
    EXPECT_EQ(orderValue(order, QStringLiteral("Status")).toString(), QStringLiteral("In Despatch"));

    // The smaller purchase order opens, and the others are known to follow.
    EXPECT_TRUE(OstrevanBas::MultiplePOsForOrder);
    auto *po = Forms::Find<POrderFrm>(QStringLiteral("POrderFrm"));
    ASSERT_NE(po, nullptr);
    EXPECT_EQ(po->txtPONo->text().trimmed(), pos.at(0).value(QStringLiteral("PO_No")).toString());
}

// D1 is direct and gets a purchase order and an invoice; B1 is from stock and gets the despatch.
// The invoice must carry that new despatch's number, where an order with direct lines only leaves
// it at 0.
TEST_F(HandOverTest, MixedLinesGiveTheInvoiceTheNewDespatch)
{
    addLine(QStringLiteral("D1"), QStringLiteral("TRUE"));
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    const Despatch::HandOverResult r = handOver();
    // A failed hand-over stops the test here and prints its message, since the checks that follow
    // depend on a despatch number.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_GT(r.despatchNo, 0);
    EXPECT_EQ(r.directPOs.size(), 1);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Despatch_No FROM invoice WHERE Sales_Order_No = ?"), {order}).toLongLong(),
              r.despatchNo);
    EXPECT_EQ(unitValue(QStringLiteral("B1"), QStringLiteral("Despatch_No")).toLongLong(), r.despatchNo);
}

// A direct unit alone on its line is sold at once: its line no longer counts it allocated.
TEST_F(HandOverTest, ADirectUnitSoldAloneOnItsLineLeavesTheLineARecount)
{
    addLine(QStringLiteral("D1"), QStringLiteral("TRUE"));
    ASSERT_TRUE(Stock::CheckItemQty(line));
    // The line is first shown to count one allocated unit, the middle figure. Without this
    // starting point, 0/0/0 after the hand-over could not show that the hand-over had changed
    // anything.
    ASSERT_EQ(StockRows::Counts(line), QStringLiteral("0/1/0"));
    const Despatch::HandOverResult r = handOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(StockRows::Counts(line), QStringLiteral("0/0/0"));
    StockRows::ExpectCountsAreARecount({{QStringLiteral("D1"), line}});
}

// GHOST9 has no contact row, while SUP1 has a row without a code. Both must end at T1 for goods
// and carriage, and a gross must still be worked out.
TEST_F(HandOverTest, ASupplierMissingFromTheContactsIsChargedAtT1)
{
    addLine(QStringLiteral("D1"), QStringLiteral("TRUE"), QStringLiteral("GHOST9"));
    addLine(QStringLiteral("D2"), QStringLiteral("TRUE"), QStringLiteral("SUP1"));
    ASSERT_TRUE(handOver().ok);
    for (const QVariantMap &po : purchaseOrders()) {
        EXPECT_EQ(po.value(QStringLiteral("Tax_Code")).toString(), QStringLiteral("T1"));
        EXPECT_EQ(po.value(QStringLiteral("CarrTax_Code")).toString(), QStringLiteral("T1"));
        EXPECT_FALSE(po.value(QStringLiteral("Gross")).isNull());
    }
}

// The hand-over must be all or nothing, even when the failure comes from the direct lines and the
// order also has a stock line that could have been despatched.
TEST_F(HandOverTest, AFailureInTheDirectOrdersLeavesEveryTableAsItWas)
{
    struct Case {
        const char *name;
        const char *setup;
    };
    // In SQLite, RAISE(ABORT) undoes only the statement that fired the trigger and leaves the
    // transaction open. Earlier writes therefore disappear only if the hand-over rolls back
    // itself, which is what the first case tests.
    const Case cases[] = {
        {"the release refused", "CREATE TRIGGER refuse BEFORE INSERT ON released_items BEGIN SELECT RAISE(ABORT, 'refused'); END"},
        {"a tax code with no rate", "UPDATE Contacts SET Tax_Code = 'T9' WHERE Account_No = 'SUP1'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts by undoing the one before it: the units go so that the same barcodes
        // can be added again, the trigger goes so that the second case fails because of its tax
        // code, and SUP1's code is cleared.
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        Db::Exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        Db::Exec(QStringLiteral("UPDATE Contacts SET Tax_Code = '' WHERE Account_No = 'SUP1'"));
        addLine(QStringLiteral("D1"), QStringLiteral("TRUE"));
        addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
        Db::Exec(QString::fromLatin1(c.setup));
        SalesOrderFrm *w = openOrder();
        // Taken after the case's own setup and after the window has opened, so the comparison
        // covers only what the button does.
        const QStringList before = DumpAll();
        seams->messages.clear();
        Control<QPushButton>(w, QStringLiteral("cbtDespatch"))->click();
        EXPECT_EQ(DumpAll(), before);
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_NE(seams->lastMessage(), QStringLiteral("This Order has been sent for Despatch!"));
        // The purchase order window must not open for an order that has been rolled back.
        EXPECT_EQ(Forms::Find(QStringLiteral("POrderFrm")), nullptr);
    }
}

// A customer row another workstation deleted: the direct lines are not invoiced to
// nobody; the whole hand-over goes back and says why.
TEST_F(HandOverTest, ADirectInvoiceWithNoCustomerToChargeHandsNothingOver)
{
    addLine(QStringLiteral("D1"), QStringLiteral("TRUE"));
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    // The delete goes through the second connection and comes before the dump, so the missing
    // customer is part of the expected state.
    Db::Exec(QStringLiteral("DELETE FROM Contacts WHERE Account_No = 'BAY01'"), {}, secondWorkstation());
    const QStringList before = DumpAll();
    const Despatch::HandOverResult r = handOver();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Customer BAY01 could not be found: nothing has been invoiced or charged."));
    EXPECT_EQ(DumpAll(), before);
}

// The hand-over stores the delivery fields and totals only: an empty notes box keeps
// the stored notes, and the reference and card columns stay as saved.
TEST_F(HandOverTest, OnlyTheDeliveryFieldsAreWritten)
{
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    Db::Exec(QStringLiteral("UPDATE sales_order SET Notes = 'Leave at the gate', Ref_No = 'PO-9', Card_Type = 'Visa', "
                            "Card_Details = '************1234', Delivery_Address = 'Old address' WHERE Sales_Order_No = ?"),
             {order});
    ASSERT_TRUE(handOver().ok);
    EXPECT_EQ(orderValue(order, QStringLiteral("Notes")).toString(), QStringLiteral("Leave at the gate"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Ref_No")).toString(), QStringLiteral("PO-9"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Card_Type")).toString(), QStringLiteral("Visa"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Card_Details")).toString(), QStringLiteral("************1234"));
    // The address is blank in the header passed in, and the stored one stays, just as the notes
    // do.
    EXPECT_EQ(orderValue(order, QStringLiteral("Delivery_Address")).toString(), QStringLiteral("Old address"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Currency")).toString(), QStringLiteral("GBP"));
    // One unit at 20 plus 17.5% tax of 3.50, with no other charges, gives 23.5. The comparison is
    // on text, so the stored form matters as well as the amount.
    EXPECT_EQ(orderValue(order, QStringLiteral("Gross")).toString(), QStringLiteral("23.5"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Status")).toString(), QStringLiteral("In Despatch"));
}

// The order belongs to ann and is opened before bob, who is no administrator, signs in. The press
// must then change nothing and show no message at all.
TEST_F(HandOverTest, SomeoneElsesOrderIsLeftSilently)
{
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    SalesOrderFrm *w = openOrder();
    signIn(QStringLiteral("bob"), false);
    const QStringList before = DumpAll();
    Control<QPushButton>(w, QStringLiteral("cbtDespatch"))->click();
    EXPECT_EQ(DumpAll(), before);
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(HandOverTest, AnOrderDeletedElsewhereIsSaidToBeMissingOnSaveAndOnDespatch)
{
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    SalesOrderFrm *w = openOrder();
    // The row goes while the window still shows the order, so both buttons have to notice it in
    // the database and not trust what is on screen.
    Db::Exec(QStringLiteral("DELETE FROM sales_order WHERE Sales_Order_No = ?"), {order});
    // Save comes first and must leave the window on the order, so that the press of Despatch meets
    // the same missing row and gives the same message.
    for (QPushButton *button : {Control<QPushButton>(w, QStringLiteral("cbtSave")), Control<QPushButton>(w, QStringLiteral("cbtDespatch"))}) {
        seams->messages.clear();
        button->click();
        ASSERT_EQ(seams->messages.size(), 1) << button->objectName().toStdString();
        EXPECT_EQ(seams->messages[0].text, QStringLiteral("This Sales Order does not exist!"));
        EXPECT_EQ(seams->messages[0].title, QStringLiteral("Invalid Number"));
        EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
    }
}

// The checks of "Despatch", each with its message after the transaction and nothing
// written; an administrator's empty sales-person box takes his name, refused or not,
// and that name goes onto the order and its despatch.
TEST_F(HandOverTest, TheChecksSayWhatIsMissingAndAnEmptySalesPersonIsTheAdministrator)
{
    struct Case {
        const char *what;
        // Applied after the window has loaded the order. Two cases empty a box on screen; the
        // third takes the lines away in the database only, so that check has to read the rows
        // again and not the window's list.
        std::function<void(SalesOrderFrm *)> change;
        const char *text, *title;
    };
    const Case cases[] = {
        {"no customer", [](SalesOrderFrm *w) { w->txtCustomerNo1[0]->clear(); }, "Customer No cannot be empty!",
         "Invalid Entry"},
        {"no payment type", [](SalesOrderFrm *w) { w->cboPaymentType->setCurrentText(QString()); },
         "Payment Type has not been selected!", "Invalid Entry"},
        {"no lines", [](SalesOrderFrm *) { TestRows::Write(QStringLiteral("UPDATE stock_items SET Sales_Order_No = NULL")); },
         "There are no items in the Sales Order!", "Invalid Order"},
    };
    signIn(QStringLiteral("boss"), true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the unit of the case before, which may have lost its order number, so that B1
        // can be added again.
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
        SalesOrderFrm *w = openOrder();
        w->txtSalesPerson->clear();
        c.change(w);
        // The dump follows the change because the case without lines writes to the database
        // itself.
        const QStringList before = DumpAll();
        seams->clear();
        Control<QPushButton>(w, QStringLiteral("cbtDespatch"))->click();
        EXPECT_EQ(DumpAll(), before);
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_EQ(seams->messages[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(seams->messages[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
        // The name is filled in although the press was refused; only the box changes, as the equal
        // dumps show.
        EXPECT_EQ(w->txtSalesPerson->text(), QStringLiteral("boss"));
    }

    // The last case left B1 without an order. It is the only unit in the table, so an update with
    // no condition puts just that one back.
    TestRows::Write(QStringLiteral("UPDATE stock_items SET Sales_Order_No = ?"), {order});
    SalesOrderFrm *w = openOrder();
    w->txtSalesPerson->clear();
    seams->clear();
    Control<QPushButton>(w, QStringLiteral("cbtDespatch"))->click();
    // Comparing the whole list also proves that no second message was shown.
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Order has been sent for Despatch!")});
    EXPECT_EQ(orderValue(order, QStringLiteral("Sales_Person")).toString(), QStringLiteral("boss"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Sales_Person FROM despatch WHERE Sales_Order_No = ?"), {order}).toString(),
              QStringLiteral("boss"));
}

// The window saw the lines; another workstation's Remove All empties the order before
// the hand-over runs: nothing is sent, one message says why, and the order stays
// pending (it can still be deleted).
TEST_F(HandOverTest, AnOrderEmptiedByAnotherWorkstationIsNotHandedOver)
{
    addLine(QStringLiteral("D1"), QStringLiteral("TRUE"));
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    SalesOrderFrm *w = openOrder();
    // Confirms that both lines were there when the window opened, so the emptiness found later
    // comes from the other workstation.
    ASSERT_EQ(Sales::OrderItems(order).size(), 2);
    ASSERT_TRUE(Sales::DeleteItems(order, {QStringLiteral("D1"), QStringLiteral("B1")}, Sales::OrderCharges{},
                                   secondWorkstation()));
    const QStringList before = DumpAll();

    // The same situation is tried twice: called directly, then through the window that was opened
    // while the lines still existed. Both must give the same message and write nothing.
    const Despatch::HandOverResult r = handOver();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("There are no items in the Sales Order!"));
    EXPECT_EQ(r.title, QStringLiteral("Invalid Order"));
    EXPECT_EQ(DumpAll(), before);

    seams->clear();
    Control<QPushButton>(w, QStringLiteral("cbtDespatch"))->click();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("There are no items in the Sales Order!")});
    EXPECT_EQ(DumpAll(), before);
    EXPECT_EQ(orderValue(order, QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    // This is why the order must stay pending: a pending order can be deleted, while an invoiced
    // one is refused, as the cancel test shows.
    EXPECT_TRUE(Sales::DeleteOrder(order));
}

// The lines taken off by another workstation while this hand-over waits for its lock:
// the hand-over looks inside its own transaction, so it hands over nothing.
TEST_F(HandOverTest, LinesRemovedWhileTheHandOverWaitsForTheLockAreNotHandedOver)
{
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"));
    QSqlDatabase other = secondWorkstation();
    // Keeps a transaction open on the other connection, so the removal below is not yet committed
    // and the hand-over has to wait for the lock.
    std::optional<Db::TransactionGuard> held(std::in_place, other);
    ASSERT_TRUE(Sales::DeleteItems(order, {QStringLiteral("B1")}, Sales::OrderCharges{}, other));
    // The commit runs only once the hand-over's connection is waiting, which puts the removal
    // between the start of the call and its first look under the lock.
    WhileWaitingForLock wait(Db::ControlCN(), [&] { held->commit(); });

    const Despatch::HandOverResult r = handOver();
    // Shows that the hand-over did wait; without it the test could pass without the two
    // workstations ever overlapping.
    EXPECT_TRUE(wait.happened());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("There are no items in the Sales Order!"));
    EXPECT_EQ(orderValue(order, QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_FALSE(Db::Scalar(QStringLiteral("SELECT 1 FROM despatch")).isValid());
}

// Once the hand-over has invoiced the direct lines (and charged the customer the
// order's Gross), the order cannot go back to pending, be changed or be deleted; its
// despatch then completes it, and the customer has paid exactly the invoiced lines.
TEST_F(HandOverTest, CancelOrderIsRefusedOnceTheHandOverHasInvoiced)
{
    addLine(QStringLiteral("D1"), QStringLiteral("TRUE"), QStringLiteral("SUP1"), QStringLiteral("50"));
    addLine(QStringLiteral("B1"), QStringLiteral("FALSE"), QStringLiteral("SUP1"), QStringLiteral("100"));
    const Despatch::HandOverResult r = handOver();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // Reads the balance from the database at each call, so the same lambda serves before and after
    // completion.
    auto balance = [] {
        return Currency::fromVariant(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE Account_No = 'BAY01'")));
    };
    EXPECT_EQ(balance(), Currency::parse(QStringLiteral("176.25")));

    // Opened and picked by its despatcher.
    Db::Exec(QStringLiteral("UPDATE despatch SET Despatcher = 'ann' WHERE Despatch_No = ?"), {r.despatchNo});
    TestRows::Write(QStringLiteral("UPDATE stock_items SET Status = 'Picked' WHERE Barcode_No = 'B1'"));
    // Built by hand in place of the despatch window. Barcodes and statuses are lists of equal
    // length, with the status at a position belonging to the barcode at that position.
    Despatch::DespatchView view;
    view.despatchNo = r.despatchNo;
    view.salesOrderNo = order;
    view.customerNo = QStringLiteral("BAY01");
    view.salesPerson = QStringLiteral("ann");
    view.despatcher = QStringLiteral("ann");
    view.barcodes = {QStringLiteral("B1")};
    view.statuses = {QStringLiteral("Picked")};
    // One dump serves all three refused attempts below: cancelling, changing a price and deleting.
    // It is compared after the last of them.
    const QStringList before = DumpAll();
    seams->clear();
    EXPECT_EQ(Despatch::CancelOrder(view).next, Despatch::Next::Refresh);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text,
              QStringLiteral("This Order has been invoiced already, so it cannot be returned to Sales Pending."));
    EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
    EXPECT_FALSE(Sales::UpdateItemPrice(order, *Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = 'B1'")),
                                        QStringLiteral("200"))
                     .ok());
    EXPECT_FALSE(Sales::DeleteOrder(order));
    EXPECT_EQ(DumpAll(), before);

    EXPECT_EQ(Despatch::Complete(view).next, Despatch::Next::ShowComplete);
    // Still one invoice for the order: completing the despatch must not raise a second one beside
    // that of the hand-over.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Sales_Order_No = ?"), {order}).toInt(), 1);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ? AND Status = 'Sold'"),
                         {order}).toInt(),
              2);
    Currency invoiced;
    for (const QVariantMap &l : Db::Rows(QStringLiteral("SELECT Value FROM invoice_items WHERE Sales_Order_No = ?"), {order}))
        invoiced += Currency::fromVariant(l.value(QStringLiteral("Value")));
    // The invoice lines now hold both units, 50 + 100 = 150 before tax.
    EXPECT_EQ(invoiced, Currency::parse(QStringLiteral("150")));
    // Completion adds nothing to the balance: 150 plus 26.25 tax is the 176.25 charged at the
    // hand-over, so the customer is not charged again for B1.
    EXPECT_EQ(balance(), Currency::parse(QStringLiteral("176.25")));
}
