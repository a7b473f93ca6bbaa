/*
 * Drives the sales order window by calling its click handlers directly, then checks both what its
 * controls show and what the database rows hold. The shared fixture opens the window through the
 * opener registry, and small helpers pick a customer, a payment type or a grid row. Replies to
 * prompts and message boxes are queued in seams before the click that asks for them, so that order
 * matters in each test. Globals such as BookForSalesOrder and IsAdmin steer the stock windows and
 * the access checks, and a test sets them before the step that depends on them.
 */
#include "contacts/ContactsBas.h"
#include "data/AppError.h"
#include "core/ui/Forms.h"
#include "despatch/ui/despatchDetailsFrm.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "core/ui/Openers.h"
#include "purchasing/SalesOrderLink.h"
#include "sales/SalesFixture.h"
#include "sales/ui/SalesOrderFrm.h"
#include "stock/ui/AddStockFrm.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/StockItemListFrm.h"
#include "support/TestRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace OstrevanBas;

namespace {

// Runs the deletions that deleteLater has posted. Without an event loop turning, a closed window
// would otherwise stay alive, and a later lookup or reopening could still meet it.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Gives the first row whose cell in the column has exactly this text, or -1 when there is none.
// Cells without an item are skipped, so a partly filled grid is fine. Callers pass the result
// straight to a click handler or selectRow, so a missing row shows up there or in the checks that
// follow.
int rowOf(QTableWidget *grid, int column, const QString &text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, column) && grid->item(r, column)->text() == text) return r;
    return -1;
}

// Records what an opener was asked for, and puts the old one back afterwards.
class OpenerRecorder {
public:
    explicit OpenerRecorder(const QString &word) : m_word(word)
    {
        m_previous = Openers::Replace(word, [this](const QVariant &arg) { args << arg; });
    }
    ~OpenerRecorder() { Openers::Replace(m_word, m_previous); }
    // One entry for each request, in the order they came, so its size tells how often the opener
    // was called.
    QVariantList args;

private:
    QString m_word;
    Openers::Opener m_previous;
};

// Adds the steps that the tests share to the sales fixture. Each test gets a fresh instance of it,
// so nothing stored in the fixture object carries over to the next test.
class SalesWindow : public SalesTest {
protected:
    SalesOrderFrm *open()
    {
        // EXPECT is used because the fatal ASSERT macros only compile in functions returning void.
        // If opening fails, the failure is recorded and the caller still receives whatever
        // Instance gives, which may be null.
        EXPECT_TRUE(Openers::Open(QStringLiteral("Sales")));
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        EXPECT_TRUE(w);
        return w;
    }
    // Takes the same path as a user: open the customer list, make the matching entry current,
    // double-click it. The name must match exactly. A failed ASSERT leaves this helper only, so
    // the calling test goes on with no customer chosen.
    void chooseCustomer(SalesOrderFrm *w, const QString &name)
    {
        w->findCustCbt_Click(0);
        auto found = Control<QListWidget>(w, QStringLiteral("custLst(0)"))->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        Control<QListWidget>(w, QStringLiteral("custLst(0)"))->setCurrentItem(found.first());
        w->custLst_DblClick(0);
    }
    void choosePayment(SalesOrderFrm *w, const QString &type)
    {
        // An unknown type gives -1 from findText, which leaves the box with no selection. The
        // click handler is then called explicitly, so the card and surcharge logic runs whether or
        // not the index really changed.
        w->cboPaymentType->setCurrentIndex(w->cboPaymentType->findText(type));
        w->cboPaymentType_Click();
    }
    // A quantity line priced 0 and an order of ann's, open in the window: the line and the order.
    std::pair<qint64, qint64> openOrderOnAZeroPricedLine()
    {
        // The quantity of 8 is enough for the tests that use this helper: the popup prompt test
        // books eight units and the unit window test seven, one for each case.
        const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 8, {{QStringLiteral("Sales_Price"), QStringLiteral("0")}});
        const qint64 order = addOrder();
        SalesOrderFrm *w = open();
        w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
        return {batch, order};
    }
    // Every "leave it at zero?" is answered Yes, so a price the prompt fails to read
    // ends its case (and fails it) instead of asking again for ever.
    void answerYesToLeavingThePriceAtZero()
    {
        // The answer is queued only at the moment the question is shown. Queuing it beforehand
        // would leave an unused Yes behind in the cases where the price is read and the question
        // never comes.
        seams->onMessage = [this](const ShownMessage &m) {
            if (m.text == QLatin1String("Leave Sales Price as zero?")) seams->answers.enqueue(Seams::Answer::Yes);
        };
    }
};

} // namespace

// Follows one order from creation through customer, item, carriage, surcharge and save to
// cancellation. Each stage builds on the state left by the one before, so the blocks cannot be
// reordered.
TEST_F(SalesWindow, MainRoadFromNewOrderToCancel)
{
    // SQLite keeps the last AUTOINCREMENT value of a table in sqlite_sequence. Seeding 1000 makes
    // the next order 1001, which lets the rest of the test use a fixed number.
    Db::Exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('sales_order', 1000)"));
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 1, {{QStringLiteral("Sales_Price"), QStringLiteral("0")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("57-4D2"), QStringLiteral("SN1"),
                       {{QStringLiteral("Sales_Price"), QStringLiteral("0")}});
    SalesOrderFrm *w = open();
    w->cbtNewSO_Click();
    ASSERT_EQ(w->currentSONum, 1001);
    EXPECT_EQ(orderValue(1001, QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_EQ(w->salesOrderTab->currentIndex(), 1);

    chooseCustomer(w, QStringLiteral("Bay Traders"));
    EXPECT_EQ(orderValue(1001, QStringLiteral("Customer_No")).toString(), QStringLiteral("BAY01"));
    EXPECT_EQ(orderValue(1001, QStringLiteral("Delivery_Address")).toString(),
              QStringLiteral("Bay Traders\r\n1 Quay Road\r\nPorthaven\r\nPH1 2AB"));

    {
        // While the recorder is registered, the request for the stock window is only noted. The
        // enclosing block puts the real opener back before the units list is used. The click also
        // sets BookForSalesOrder, and that flag stays set for the add below.
        OpenerRecorder stock(QStringLiteral("Stock"));
        w->addItemCbt_Click();
        EXPECT_EQ(stock.args.size(), 1);
        EXPECT_TRUE(BookForSalesOrder);
    }
    ASSERT_TRUE(OpenUnitsList(batch));
    auto *list = Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"));
    list->ItemListGrd->selectRow(rowOf(list->ItemListGrd, 1, QStringLiteral("57-4D2")));
    // The unit and its line are both priced 0, so adding the unit asks for a price. The reply has
    // to be waiting in the queue before the click.
    seams->inputs.enqueue(QStringLiteral("100"));
    list->mnuAdd_Click();
    EXPECT_EQ(unitValue(QStringLiteral("57-4D2"), QStringLiteral("Allocated")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(unitValue(QStringLiteral("57-4D2"), QStringLiteral("Sales_Price")).toString(), QStringLiteral("100"));
    // The first figure is the available count and the second the allocated one. The line's single
    // unit has moved from one to the other, from 1/0/0 to 0/1/0.
    EXPECT_EQ(counts(batch), QStringLiteral("0/1/0"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->rowCount(), 1);
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalsNet"))->text(), QStringLiteral("100.00"));
    // The item tax is 17.5 percent of the net: 100.00 gives 17.50. The carriage below is taxed at
    // the same rate, so 10.00 gives 1.75.
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalsVAT"))->text(), QStringLiteral("17.50"));

    Control<QLineEdit>(w, QStringLiteral("txtCarriageNet"))->setText(QStringLiteral("10.00"));
    w->AddItemValues();
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtCarriageVAT"))->text(), QStringLiteral("1.75"));
    choosePayment(w, QStringLiteral("Credit Card"));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtSurchargePercent"))->text(), QStringLiteral("2.5"));
    // The surcharge is taken on goods and carriage with their tax: 100 + 17.50 + 10 + 1.75 =
    // 129.25, and 2.5 percent of that is 3.23125, rounded to 3.23. Its own tax is 17.5 percent of
    // 3.23, which is 0.56525 and rounds to 0.57. The gross is then 129.25 + 3.23 + 0.57 = 133.05.
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtSurcharge"))->text(), QStringLiteral("3.23"));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtSurVat"))->text(), QStringLiteral("0.57"));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalGross"))->text(), QStringLiteral("133.05"));

    seams->clear();
    w->cbtSave_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Order saved"));
    // The stored surcharge includes its tax, 3.23 + 0.57 = 3.80, while Tax holds the tax on the
    // items alone. Values are stored without trailing zeros, so the text reads 3.8 and not 3.80.
    EXPECT_EQ(orderValue(1001, QStringLiteral("Surcharge")).toString(), QStringLiteral("3.8"));
    EXPECT_EQ(orderValue(1001, QStringLiteral("Tax")).toString(), QStringLiteral("17.5"));
    EXPECT_EQ(orderValue(1001, QStringLiteral("Gross")).toString(), QStringLiteral("133.05"));
    EXPECT_EQ(orderValue(1001, QStringLiteral("Ref_No")).toString(), QStringLiteral("1001"));
    // A notes box left empty is stored as NULL, not as an empty text.
    EXPECT_TRUE(orderValue(1001, QStringLiteral("Notes")).isNull());

    // Cancelling asks for confirmation first. After the Yes the order row is gone, its unit is
    // free with no order number, the line counts are back at 1/0/0, and the window returns to the
    // list page with no current order.
    seams->answers.enqueue(Seams::Answer::Yes);
    w->cbtCancelSO_Click();
    EXPECT_FALSE(Sales::OrderRow(1001));
    EXPECT_EQ(unitValue(QStringLiteral("57-4D2"), QStringLiteral("Allocated")).toString(), QStringLiteral("FALSE"));
    EXPECT_TRUE(unitValue(QStringLiteral("57-4D2"), QStringLiteral("Sales_Order_No")).isNull());
    EXPECT_EQ(counts(batch), QStringLiteral("1/0/0"));
    EXPECT_EQ(w->currentSONum, 0);
    EXPECT_EQ(w->salesOrderTab->currentIndex(), 0);
}

// Covers the check on the typed card groups, the masked form that is stored, reopening a saved
// order, and the clearing of the card columns when the payment type changes.
TEST_F(SalesWindow, SaveChecksCardGroupsAndKeepsOnlyTheLastFour)
{
    const qint64 order = addOrder();
    SalesOrderFrm *w = open();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    ASSERT_EQ(w->currentSONum, order);
    choosePayment(w, QStringLiteral("Credit Card"));
    ASSERT_TRUE(Control<QGroupBox>(w, QStringLiteral("fraCard"))->isEnabled());

    // Four characters that are not all digits are refused, whether the odd one is a point, a sign
    // or a letter. The last entry records that 1.234 does not raise this message.
    struct Case {
        const char *typed;
        bool refused;
    } cases[] = {{"12.3", true}, {"-123", true}, {"12a4", true}, {"1.234", false}};
    for (const Case &c : cases) {
        // The boxes are emptied and the first page is brought back for each case. Otherwise text
        // from the previous case could cause the refusal, and the move to page 2 would prove
        // nothing because the window would already be there.
        for (int i = 0; i < 5; ++i) Control<QLineEdit>(w, QStringLiteral("txtCardNo(%1)").arg(i))->clear();
        w->salesOrderTab->setCurrentIndex(1);
        Control<QLineEdit>(w, QStringLiteral("txtCardNo(0)"))->setText(QString::fromLatin1(c.typed));
        seams->clear();
        w->cbtSave_Click();
        EXPECT_EQ(seams->messageTexts().contains(QStringLiteral("Invalid Card Number!")), c.refused) << c.typed;
        if (c.refused) { EXPECT_EQ(w->salesOrderTab->currentIndex(), 2) << c.typed; }
    }

    const char *groups[] = {"4111", "2222", "3333", "1234"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit *box = Control<QLineEdit>(w, QStringLiteral("txtCardNo(%1)").arg(i));
        box->setText(QString::fromLatin1(groups[i]));
        // setText raises textChanged but not textEdited, which Qt reserves for changes made by the
        // user. Sending it by hand makes the window treat the group as typed.
        emit box->textEdited(box->text());
    }
    w->txtSecurityCode->setText(QStringLiteral("999"));
    w->cbtSave_Click();
    // Only the last group survives, behind twelve asterisks: 4111 2222 3333 1234 becomes
    // ************1234. The security code is not stored at all, and its box is emptied by the
    // save.
    EXPECT_EQ(orderValue(order, QStringLiteral("Card_Details")).toString(), QStringLiteral("************1234"));
    EXPECT_TRUE(orderValue(order, QStringLiteral("Security_Code")).isNull());
    EXPECT_TRUE(w->txtSecurityCode->text().isEmpty());

    // Reopened: the last group alone, and a save without retyping keeps it.
    w->cbtCloseOrder_Click();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtCardNo(3)"))->text(), QStringLiteral("1234"));
    EXPECT_TRUE(Control<QLineEdit>(w, QStringLiteral("txtCardNo(0)"))->text().isEmpty());
    // isVisibleTo asks whether the box would show if the card frame were shown. A plain isVisible
    // would also be false merely because the frame's page is not the current one.
    EXPECT_FALSE(Control<QLineEdit>(w, QStringLiteral("txtCardNo(4)"))->isVisibleTo(Control<QGroupBox>(w, QStringLiteral("fraCard"))));
    // The first box is empty at this point and only the last holds text. The save must neither
    // refuse this half-filled state nor overwrite the stored mask with something shorter.
    w->cbtSave_Click();
    EXPECT_EQ(orderValue(order, QStringLiteral("Card_Details")).toString(), QStringLiteral("************1234"));

    // Moving to a payment type without a card sets the card columns to NULL at the next save, so
    // the masked number and the card type do not linger on a cash order.
    choosePayment(w, QStringLiteral("Cash"));
    w->cbtSave_Click();
    EXPECT_TRUE(orderValue(order, QStringLiteral("Card_Details")).isNull());
    EXPECT_TRUE(orderValue(order, QStringLiteral("Card_Type")).isNull());
}

// Both refusals are proved through Payment_Type. It is NULL on the new order, so any value found
// there afterwards would mean that part of the save got through.
TEST_F(SalesWindow, SaveRefusalsWriteNothing)
{
    const qint64 order = addOrder();
    SalesOrderFrm *w = open();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    w->txtCustomerNo1[0]->clear();
    w->cbtSave_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Customer No has not been filled!"));
    EXPECT_TRUE(orderValue(order, QStringLiteral("Payment_Type")).isNull());

    // Another workstation sends the order for despatch meanwhile.
    w->txtCustomerNo1[0]->setText(QStringLiteral("BAY01"));
    choosePayment(w, QStringLiteral("Cash"));
    // The status changes behind the open window's back. The save has to notice this from the row
    // itself, since the window loaded the order while it was still pending.
    Db::Exec(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch'"));
    w->cbtSave_Click();
    EXPECT_EQ(seams->lastMessage(), Sales::NotPendingMessage());
    EXPECT_TRUE(orderValue(order, QStringLiteral("Payment_Type")).isNull());
}

// Covers the order list: which orders it shows, the layout for each role, the filter by sales
// person, the search, and the refusal to open another user's order.
TEST_F(SalesWindow, ListsLayoutsSearchAndAccess)
{
    const qint64 mine = addOrder(QStringLiteral("ann"), QStringLiteral("Pending"), {{QStringLiteral("Gross"), QStringLiteral("1234.5")}});
    // The apostrophe checks that the filter and the access message cope with a quote inside a
    // name, which would break an SQL text put together without escaping.
    const qint64 other = addOrder(QStringLiteral("O'Neil"));
    addOrder(QStringLiteral("ann"), QStringLiteral("In Despatch"));
    // The same account as a supplier with the same e-mail: listed twice by an e-mail search.
    addContact(QStringLiteral("BAY01"), QStringLiteral("Bay Traders"), QStringLiteral("Supplier"), QString());

    SalesOrderFrm *w = open();
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->columnCount(), 6);
    // Three orders exist, but the one in despatch is left out, so two rows remain.
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->rowCount(), 2);
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->item(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(mine)), 4)->text(), QStringLiteral("1,234.50"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->item(0, 2)->text(), QStringLiteral("15/12/2026 09:00:00"));
    EXPECT_EQ(Control<QComboBox>(w, QStringLiteral("cboSalesPerson"))->itemText(0), QStringLiteral("ALL"));

    // Changing the text of the box is enough to filter the list, no button is pressed. ALL is the
    // entry that lifts the filter.
    Control<QComboBox>(w, QStringLiteral("cboSalesPerson"))->setEditText(QStringLiteral("O'Neil"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->rowCount(), 1);
    Control<QComboBox>(w, QStringLiteral("cboSalesPerson"))->setEditText(QStringLiteral("ALL"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->rowCount(), 2);

    Control<QComboBox>(w, QStringLiteral("CboFieldName"))->setCurrentText(QStringLiteral("Email"));
    Control<QComboBox>(w, QStringLiteral("CboOperator"))->setCurrentText(QStringLiteral("LIKE"));
    Control<QLineEdit>(w, QStringLiteral("txtCondition"))->setText(QStringLiteral("bay.example"));
    w->CmdSearch_Click();
    // Each of the two pending orders matches both contacts that share the account and the e-mail,
    // so 2 x 2 = 4 rows. The despatched order stays out here as well, otherwise there would be
    // six.
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->rowCount(), 4);
    Control<QLineEdit>(w, QStringLiteral("txtCondition"))->setText(QStringLiteral("nobody"));
    w->CmdSearch_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sorry, no results found! Please try another searching condition!"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->rowCount(), 0);

    // The failed search has left the list empty. It must be refreshed first, or there would be no
    // row to double-click.
    w->cbtRefresh_Click();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(other)));
    // The owner's name appears in capitals in the message. No order becomes current, and a click
    // on the order page is sent back to the list because there is nothing to show there.
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("You do not have access to this order\r\nOnly user O'NEIL or an Admin user can open this Order"));
    EXPECT_EQ(w->currentSONum, 0);
    w->salesOrderTab_Click(1);
    EXPECT_EQ(w->salesOrderTab->currentIndex(), 0);

    // The role is changed before the window is loaded again. After settle the old pointer must not
    // be used any more, so w is assigned anew.
    IsAdmin = true;
    Forms::Unload(w);
    settle();
    w = open();
    // The administrator's layout has one column more than the six above, and it moves the gross
    // amount from column 4 to column 5.
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->columnCount(), 7);
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->item(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(mine)), 5)->text(), QStringLiteral("1,234.50"));
}

// Opens another user's order first as an administrator and then as an ordinary user. The totals
// are worked out for display in both views, but only the first may write to the row.
TEST_F(SalesWindow, ViewShowsComputedTotalsWithoutWritingForOthers)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 0);
    const qint64 order = addOrder(QStringLiteral("bob"), QStringLiteral("Pending"),
                                  {{QStringLiteral("Payment_Type"), QStringLiteral("Credit Card")},
                                   {QStringLiteral("Carriage_Net"), QStringLiteral("1234.5")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("U1"), QStringLiteral("U1"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                        {QStringLiteral("Sales_Price"), QStringLiteral("100")}});
    IsAdmin = true;
    SalesOrderFrm *w = open();
    seams->answers.enqueue(Seams::Answer::Yes); // still in progress: continue
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    EXPECT_EQ(w->cboPaymentType->currentText(), QStringLiteral("CREDIT CARD"));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtSurchargePercent"))->text(), QStringLiteral("2.5"));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtCarriageNet"))->text(), QStringLiteral("1234.50"));
    // The order was added without a tax code. Opening it as an administrator has filled one in,
    // which is the very write that must not happen in the second half.
    EXPECT_EQ(orderValue(order, QStringLiteral("Tax_Code")).toString(), QStringLiteral("T1"));

    // Another user's view through CallSOView shows the totals and stores none; nothing of
    // the order shown before stays.
    const qint64 mine = addOrder(QStringLiteral("ann"));
    IsAdmin = false;
    // Clears what the first view stored, so that a value found at the end can only come from the
    // second view.
    Db::Exec(QStringLiteral("UPDATE sales_order SET Gross = NULL, Tax_Code = NULL WHERE Sales_Order_No = ?"), {order});
    // Setting the number directly and calling CallSOView goes around the list and its access
    // check. Showing ann's order in between brings out any field that the view fails to reset.
    w->currentSONum = mine;
    w->CallSOView();
    EXPECT_TRUE(Control<QLineEdit>(w, QStringLiteral("txtSalesOrderNo2"))->text().isEmpty());
    EXPECT_TRUE(Control<QLineEdit>(w, QStringLiteral("txtCardNo(3)"))->text().isEmpty());
    w->currentSONum = order;
    w->CallSOView();
    EXPECT_FALSE(Control<QLineEdit>(w, QStringLiteral("txtTotalGross"))->text().isEmpty());
    EXPECT_TRUE(orderValue(order, QStringLiteral("Gross")).isNull());
    EXPECT_TRUE(orderValue(order, QStringLiteral("Tax_Code")).isNull());
}

// Books a selection of three units in one go, when the stored state of two of them has changed
// since the list was filled. It then removes the booked lines in the same way.
TEST_F(SalesWindow, PopupPricesFlowDownAndSkipAllocatedUnits)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 3, {{QStringLiteral("Sales_Price"), QStringLiteral("0")}});
    const char *units[][3] = {{"B3", "0", "FALSE"}, {"B2", "50", "TRUE"}, {"B1", "0", "FALSE"}};
    for (const auto &u : units)
        StockRows::AddUnit(QStringLiteral("stock_items"), batch, QString::fromLatin1(u[0]), QString::fromLatin1(u[0]),
                           {{QStringLiteral("Sales_Price"), QString::fromLatin1(u[1])},
                            {QStringLiteral("Allocated"), QString::fromLatin1(u[2])}});
    const qint64 order = addOrder();
    SalesOrderFrm *w = open();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    BookForSalesOrder = true;
    ASSERT_TRUE(OpenUnitsList(batch));
    auto *list = Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"));
    // These updates come after the list was loaded, so its rows are out of date: B2 still looks
    // allocated although it is free, and B1 looks free although it is taken. The add has to go by
    // the database, booking B2 and refusing B1.
    TestRows::Write(QStringLiteral("UPDATE stock_items SET Allocated = 'FALSE', Sales_Price = '50' WHERE Barcode_No = 'B2'"));
    TestRows::Write(QStringLiteral("UPDATE stock_items SET Allocated = 'TRUE' WHERE Barcode_No = 'B1'"));
    // A selection made upwards: the current row is its last.
    list->ItemListGrd->setCurrentCell(2, 0);
    // setRangeSelected leaves the current cell where it was, so row 2 stays current while rows 0
    // to 2 are selected. Calling setCurrentCell afterwards would replace the selection. Code that
    // starts at the current row and counts on from there would miss the units above it.
    list->ItemListGrd->setRangeSelected(QTableWidgetSelectionRange(0, 0, 2, 1), true);
    seams->inputs.enqueue(QStringLiteral("40"));
    seams->answers.enqueue(Seams::Answer::No);
    list->mnuAdd_Click();
    EXPECT_EQ(seams->messageTexts().count(QStringLiteral("This Item - B1 - has already been allocated to an Order")), 1);
    // B3 had no price and takes the typed 40, B2 already had one and keeps its 50, and B1 is
    // skipped. That gives two lines on the order and a net of 90.00. The stock line, priced 0
    // before, now carries 40.
    EXPECT_EQ(unitValue(QStringLiteral("B3"), QStringLiteral("Sales_Price")).toString(), QStringLiteral("40"));
    EXPECT_EQ(unitValue(QStringLiteral("B2"), QStringLiteral("Sales_Price")).toString(), QStringLiteral("50"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->rowCount(), 2);
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalsNet"))->text(), QStringLiteral("90.00"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Sales_Price FROM stock_batch WHERE Batch_Code = ?"), {batch}).toString(),
              QStringLiteral("40"));

    // Delete Item with the selection made upwards takes both lines off.
    Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->setCurrentCell(1, 0);
    Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->setRangeSelected(QTableWidgetSelectionRange(0, 0, 1, 1), true);
    w->cbtDelItem_Click();
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->rowCount(), 0);
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalsNet"))->text(), QStringLiteral("0.00"));
}

// After the popup the units list shows every unit of the line in stock, the ones just
// allocated among them, and the line's own counts, for a user of any role.
TEST_F(SalesWindow, PopupRelistsEveryUnitInStockWhateverTheRole)
{
    struct Role {
        const char *name;
        bool admin, bookIn;
    };
    // The three roles differ only in the two flags, and the expected result is the same for each
    // of them.
    for (const Role role : {Role{"sales", false, false}, Role{"booking in", false, true}, Role{"administrator", true, false}}) {
        SCOPED_TRACE(role.name);
        IsAdmin = role.admin;
        CanBookIn = role.bookIn;
        const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 2, {{QStringLiteral("Sales_Price"), QStringLiteral("10")}});
        // The batch number is part of the barcode, which keeps the units of one pass distinct from
        // those that earlier passes left in the table.
        const QString first = QStringLiteral("%1-A").arg(batch), second = QStringLiteral("%1-B").arg(batch);
        for (const QString &barcode : {first, second})
            StockRows::AddUnit(QStringLiteral("stock_items"), batch, barcode, barcode, {{QStringLiteral("Sales_Price"), QStringLiteral("10")}});
        const qint64 order = addOrder();
        SalesOrderFrm *w = open();
        w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
        BookForSalesOrder = true;
        ASSERT_TRUE(OpenUnitsList(batch));
        auto *list = Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"));
        list->ItemListGrd->selectRow(rowOf(list->ItemListGrd, 1, first));
        // The unit already has a price of 10, so no prompt comes up and nothing needs to be
        // queued.
        list->mnuAdd_Click();
        ASSERT_EQ(unitValue(first, QStringLiteral("Allocated")).toString(), QStringLiteral("TRUE"));
        EXPECT_EQ(list->ItemListGrd->rowCount(), 2);
        // The row is looked up again because the list has been refilled since the click, and its
        // order is not taken for granted.
        const int row = rowOf(list->ItemListGrd, 1, first);
        ASSERT_GE(row, 0);
        EXPECT_EQ(list->ItemListGrd->item(row, 7)->text(), QStringLiteral("TRUE"));
        EXPECT_EQ(list->txtAllocated->text(), QStringLiteral("1"));
        EXPECT_EQ(list->txtQuantityavailable->text(), QStringLiteral("1"));
        // Closes all windows and runs their pending deletions, so the next role starts with
        // windows loaded under its own flags.
        Forms::UnloadAllForms();
        settle();
    }
}

// The zero-price prompt reads an answer as the price boxes do; anything it refuses
// asks whether to leave the price at zero, and is never stored.
TEST_F(SalesWindow, PopupZeroPricePromptReadsTypedPrices)
{
    const auto [batch, order] = openOrderOnAZeroPricedLine();
    BookForSalesOrder = true;
    struct Case {
        const char *typed;
        const char *stored; // nullptr: refused, the price left at zero
    };
    // Spaces around the number, a pound sign, an exponent and a trailing point are all accepted,
    // so 1.5e1 is stored as 15. A minus sign is accepted too, and -1 is stored as it stands. Only
    // text that gives no number is refused.
    const Case cases[] = {{"15", "15"},    {" 15 ", "15"}, {"\u00A315.00", "15"}, {"1.5e1", "15"},
                          {"15.", "15"},   {"-1", "-1"},   {"abc", nullptr},     {"", nullptr}};
    const int units = int(std::size(cases));
    // All units are added before the list is opened, so it holds a row for each case from the
    // start. Unit P1 belongs to the first case, P2 to the second, and so on.
    for (int n = 1; n <= units; ++n)
        StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("P%1").arg(n), QStringLiteral("P%1").arg(n),
                           {{QStringLiteral("Sales_Price"), QStringLiteral("0")}});
    ASSERT_TRUE(OpenUnitsList(batch));
    auto *list = Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"));
    answerYesToLeavingThePriceAtZero();
    int n = 0;
    for (const Case &c : cases) {
        const QString barcode = QStringLiteral("P%1").arg(++n);
        SCOPED_TRACE(c.typed);
        seams->clear();
        const int row = rowOf(list->ItemListGrd, 1, barcode);
        // Leaves exactly one unit selected. A selection left over from the previous case would
        // make the click handle more than the unit under test.
        list->ItemListGrd->clearSelection();
        list->ItemListGrd->setCurrentCell(row, 0);
        list->ItemListGrd->setRangeSelected(QTableWidgetSelectionRange(row, 0, row, 1), true);
        seams->inputs.enqueue(QString::fromUtf8(c.typed));
        list->mnuAdd_Click();
        // A refused price does not stop the booking. The unit goes on the order either way, and
        // only its price stays at 0.
        EXPECT_EQ(unitValue(barcode, QStringLiteral("Sales_Order_No")).toLongLong(), order);
        EXPECT_EQ(unitValue(barcode, QStringLiteral("Sales_Price")).toString(), QString::fromLatin1(c.stored ? c.stored : "0"));
        EXPECT_EQ(seams->messageTexts().contains(QStringLiteral("Leave Sales Price as zero?")), !c.stored);
    }
}

// The unit window's zero-price prompt reads its answer as the price boxes do; a zero
// or a text it cannot read asks whether to leave the price at zero.
TEST_F(SalesWindow, UnitWindowZeroPricePromptReadsTypedPrices)
{
    const auto [batch, order] = openOrderOnAZeroPricedLine();
    struct Case {
        const char *typed;
        const char *stored; // nullptr: refused, the price left at zero
    };
    // A comma between thousands is read as a separator, so 1,015.5 becomes 1015.5. A typed 0 is a
    // readable number, but it still leads to the question, unlike the other numbers here.
    const Case cases[] = {{"15", "15"},     {" \u00A315.00 ", "15"}, {"1.5e1", "15"}, {"1,015.5", "1015.5"},
                          {"0", nullptr},   {"abc", nullptr},        {"", nullptr}};
    answerYesToLeavingThePriceAtZero();
    int n = 0;
    for (const Case &c : cases) {
        const QString barcode = QStringLiteral("Z%1").arg(++n);
        SCOPED_TRACE(c.typed);
        StockRows::AddUnit(QStringLiteral("stock_items"), batch, barcode, barcode, {{QStringLiteral("Sales_Price"), QStringLiteral("0")}});
        seams->clear();
        // Set again on each pass, so no case depends on what the previous add or the unloading of
        // its window left in the flag.
        BookForSalesOrder = true;
        StockItemFrm *unit = LoadUnitWindowForFill();
        unit->barcodeTxt->setText(barcode);
        seams->inputs.enqueue(QString::fromUtf8(c.typed));
        unit->cbtAddOrder_Click();
        // One prompt per case: once the question has been answered with Yes, the price is not
        // asked for a second time.
        EXPECT_EQ(seams->prompts.size(), 1);
        EXPECT_EQ(unitValue(barcode, QStringLiteral("Sales_Order_No")).toLongLong(), order);
        EXPECT_EQ(unitValue(barcode, QStringLiteral("Sales_Price")).toString(), QString::fromLatin1(c.stored ? c.stored : "0"));
        EXPECT_EQ(seams->messageTexts().contains(QStringLiteral("Leave Sales Price as zero?")), !c.stored);
        Forms::UnloadFormByName(QStringLiteral("StockItemFrm"));
    }
}

// A recount the database refuses rolls the whole action back, and its own report is
// shown once the transaction is over.
TEST_F(SalesWindow, ARefusedRecountIsSaidAfterTheRollback)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("FREE"), QStringLiteral("FREE"),
                       {{QStringLiteral("Sales_Price"), QStringLiteral("30")}});
    const qint64 order = addOrder();
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("ON1"), QStringLiteral("ON1"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                        {QStringLiteral("Sales_Price"), QStringLiteral("20")}});
    // Makes the stored counts agree with the two units, FREE available and ON1 allocated. The
    // final 1/1/0 then shows that nothing moved. It has to run before the trigger is created, to
    // stay clear of it.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 1, Allocated = 1 WHERE Batch_Code = ?"), {batch});
    SalesOrderFrm *w = open();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    BookForSalesOrder = true;
    // Fires when an update of stock_batch names the Faulty column, as the recount does. ABORT
    // undoes only the failing statement and leaves the transaction open, so the changes already
    // made to units or the order disappear only if the action rolls back itself.
    Db::Exec(QStringLiteral("CREATE TRIGGER no_recount BEFORE UPDATE OF Faulty ON stock_batch "
                            "BEGIN SELECT RAISE(ABORT, 'recount refused'); END"));
    struct Case {
        const char *action;
        std::function<void()> run;
    };
    // The three actions share one order and one line. That works only because each is undone
    // completely, so the next one finds the same state again.
    const Case cases[] = {
        {"allocation",
         [&] {
             // The unit is already priced at 30, so the booking reaches the recount without
             // stopping at the zero-price prompt.
             StockItemFrm *unit = LoadUnitWindowForFill();
             unit->barcodeTxt->setText(QStringLiteral("FREE"));
             unit->cbtAddOrder_Click();
         }},
        {"Delete Item",
         [&] {
             Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->selectRow(rowOf(Control<QTableWidget>(w, QStringLiteral("salesItemsGrd")), 1, QStringLiteral("ON1")));
             w->cbtDelItem_Click();
         }},
        {"Cancel Order",
         [&] {
             seams->answers.enqueue(Seams::Answer::Yes);
             w->cbtCancelSO_Click();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        seams->clear();
        c.run();
        ASSERT_FALSE(seams->messages.isEmpty());
        // The recount's own report must be the last thing said, with no success message after it,
        // and it names the procedure, the error number and the database's text.
        EXPECT_EQ(seams->lastMessage(),
                  QStringLiteral("Error in OstrevanBas.CheckItemQty : %1 : recount refused").arg(ErrorNumber::Database));
        EXPECT_EQ(seams->messages.last().icon, Seams::Icon::None);
        EXPECT_TRUE(unitValue(QStringLiteral("FREE"), QStringLiteral("Sales_Order_No")).isNull());
        EXPECT_EQ(unitValue(QStringLiteral("FREE"), QStringLiteral("Allocated")).toString(), QStringLiteral("FALSE"));
        EXPECT_EQ(unitValue(QStringLiteral("ON1"), QStringLiteral("Sales_Order_No")).toLongLong(), order);
        EXPECT_EQ(unitValue(QStringLiteral("ON1"), QStringLiteral("Allocated")).toString(), QStringLiteral("TRUE"));
        EXPECT_TRUE(Sales::OrderRow(order));
        EXPECT_EQ(counts(batch), QStringLiteral("1/1/0"));
    }
}

// "New Item" asks "Single Barcoded Item" to book onto the order until the order is
// closed or replaced, the window unloaded, or the toolbar's "Booking In" is used; a
// cleared booking flag alone keeps the request.
TEST_F(SalesWindow, NewItemsRequestLastsUntilCloseNewOrderUnloadOrTheToolbar)
{
    auto *frame = dynamic_cast<MainMenuFrm *>(main);
    ASSERT_TRUE(frame);
    // The rights are granted before the toolbar is set up, so that its Booking In action is there
    // to be found below.
    OstrevanBas::UserRights = OstrevanBas::Right::All;
    frame->SetupToolbar();
    QAction *bookingIn = nullptr;
    for (QAction *a : frame->Toolbar1->actions())
        if (a->objectName() == QLatin1String("Booking In")) bookingIn = a;
    ASSERT_TRUE(bookingIn);
    const auto previous = Openers::PopupMenu;
    // Replaced by a function that does nothing, so no menu comes up during the test. The former
    // one is put back at the end, and no ASSERT stands in between that could leave the test early
    // and skip that.
    Openers::PopupMenu = [](QMenu *, const QPoint &) {};
    SalesOrderFrm *w = open();
    w->cbtNewItem_Click();
    BookForSalesOrder = false; // as a Save or a quantity line window's close leaves it
    EXPECT_TRUE(Purchasing::SalesOrderAskedForNewItem());
    struct Case {
        const char *what;
        std::function<void()> clear;
    };
    // Unloading comes last because it closes the window that the other cases still use.
    const Case cases[] = {{"Close", [&] { w->cbtCloseOrder_Click(); }},
                          {"New Order", [&] { w->cbtNewSO_Click(); }},
                          {"the toolbar", [&] { bookingIn->trigger(); }},
                          {"unload", [&] { w->cbtCloseWindow_Click(); }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The request is raised again and checked before each case, so the check after the
        // clearing step shows that this step was the one that ended it.
        w->cbtNewItem_Click();
        EXPECT_TRUE(Purchasing::SalesOrderAskedForNewItem());
        c.clear();
        EXPECT_FALSE(Purchasing::SalesOrderAskedForNewItem());
    }
    Openers::PopupMenu = previous;
}

// Cancelling at the zero-price question must leave the unit unbooked and the window open, so that
// the user can try again with a proper price.
TEST_F(SalesWindow, UnitWindowAddToOrderCancelWritesNothing)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("Z1"), QStringLiteral("Z1"),
                       {{QStringLiteral("Sales_Price"), QStringLiteral("0")}});
    const qint64 order = addOrder();
    SalesOrderFrm *w = open();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    BookForSalesOrder = true;
    StockItemFrm *unit = LoadUnitWindowForFill();
    unit->barcodeTxt->setText(QStringLiteral("Z1"));
    // The typed 0 leads to the question whether to leave the price at zero, and Cancel is the
    // reply to that question.
    seams->inputs.enqueue(QStringLiteral("0"));
    seams->answers.enqueue(Seams::Answer::Cancel);
    unit->cbtAddOrder_Click();
    EXPECT_EQ(unitValue(QStringLiteral("Z1"), QStringLiteral("Allocated")).toString(), QStringLiteral("FALSE"));
    // An ASSERT, because the same window is used again just below and must not have been closed by
    // the cancelled attempt.
    ASSERT_TRUE(Forms::Find(QStringLiteral("StockItemFrm")));

    seams->inputs.enqueue(QStringLiteral("75"));
    unit->cbtAddOrder_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Unit added successfully"));
    EXPECT_EQ(unitValue(QStringLiteral("Z1"), QStringLiteral("Sales_Order_No")).toLongLong(), order);
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalsNet"))->text(), QStringLiteral("75.00"));
}

// A multi-item line is booked by quantity instead of by barcode. Asking for more than is available
// changes nothing, and a valid quantity moves that many from available to allocated.
TEST_F(SalesWindow, QuantityLineWindowPutsItemsOnTheOrder)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("P5"), 5,
                                           {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")},
                                            {QStringLiteral("Direct"), QStringLiteral("FALSE")},
                                            {QStringLiteral("Category"), QStringLiteral("PRINTER")},
                                            {QStringLiteral("Sales_Price"), QStringLiteral("10")}});
    const qint64 order = addOrder();
    SalesOrderFrm *w = open();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    BookForSalesOrder = true;
    // The row is dereferenced on the next line without a check, which relies on the line having
    // been added just above.
    const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ?"), {line});
    AddStockFrm *stock = AddStockFrm::OpenExistingLine(*row);
    ASSERT_TRUE(stock);
    stock->txtOrderQty->setText(QStringLiteral("9"));
    stock->cbtOrderAdd_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Not enough available stock"));
    EXPECT_EQ(counts(line), QStringLiteral("5/0/0"));
    // Three of the five are taken, so the counts go from 5/0/0 to 2/3/0. The order shows them as a
    // single line, with a net of 3 x 10 = 30.00.
    stock->txtOrderQty->setText(QStringLiteral("3"));
    stock->cbtOrderAdd_Click();
    // A successful add closes the quantity window. Its deletion is carried out here, before the
    // check below that it can no longer be found.
    settle();
    EXPECT_EQ(counts(line), QStringLiteral("2/3/0"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->rowCount(), 1);
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalsNet"))->text(), QStringLiteral("30.00"));
    EXPECT_FALSE(Forms::Find(QStringLiteral("AddStockFrm")));
}

// Checks how an order takes over a customer's address and tax code when the contacts side hands
// over a newly made customer.
TEST_F(SalesWindow, CustomerDetailsAndTheNewCustomerHandOver)
{
    addContact(QStringLiteral("ZERO1"), QStringLiteral("Zero Rated Ltd"), QStringLiteral("Customer"), QStringLiteral("T0"));
    Db::Exec(QStringLiteral("UPDATE Contacts SET Street = NULL, Country = 'Norland', Post_Code = NULL WHERE Account_No = 'ZERO1'"));
    // A supplier of the same name comes first in the list; the customer is used.
    addContact(QStringLiteral("AAA1"), QStringLiteral("Zero Rated Ltd"), QStringLiteral("Supplier"), QString());
    // The contacts were written straight to the database, so the lists have to be loaded again
    // before the window can use them.
    loadLists();
    SalesOrderFrm *w = open();
    w->cbtNewSO_Click();
    // The new order has left a callback for the contacts side. Calling it with account and name
    // plays the part of the contacts window, and the account number decides between the two
    // entries of the same name.
    ASSERT_TRUE(Contacts::SalesHandOver());
    Contacts::SalesHandOver()(QStringLiteral("ZERO1"), QStringLiteral("Zero Rated Ltd"));
    EXPECT_EQ(w->txtCustomerNo1[0]->text(), QStringLiteral("ZERO1"));
    // The missing street and postcode leave no blank lines, only the town and the country remain,
    // each ending in a line break.
    EXPECT_EQ(Control<QPlainTextEdit>(w, QStringLiteral("txtAddress"))->toPlainText(), QStringLiteral("Porthaven\nNorland\n"));
    EXPECT_EQ(Control<QComboBox>(w, QStringLiteral("cboSalesTax"))->currentText(), QStringLiteral("T0"));
    // A default Currency is zero, so code T0 means no sales tax. The carriage takes over the
    // customer's code as well.
    EXPECT_EQ(w->Charges().salesTaxPercent, Currency());
    EXPECT_EQ(w->Charges().carrTaxCode, QStringLiteral("T0"));
}

// Deleting from the list follows the same ownership rule as opening: bob's order stays even though
// a Yes is waiting, while ann's own order goes.
TEST_F(SalesWindow, DeleteFromTheList)
{
    const qint64 mine = addOrder();
    const qint64 bobs = addOrder(QStringLiteral("bob"));
    SalesOrderFrm *w = open();
    Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->selectRow(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(bobs)));
    seams->answers.enqueue(Seams::Answer::Yes);
    w->cbtDelete_Click();
    EXPECT_TRUE(Sales::OrderRow(bobs));
    EXPECT_FALSE(seams->messageTexts().contains(QStringLiteral("Deletion has been finished successfully!")));

    Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->selectRow(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(mine)));
    seams->answers.enqueue(Seams::Answer::Yes);
    w->cbtDelete_Click();
    EXPECT_FALSE(Sales::OrderRow(mine));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Deletion has been finished successfully!"));
    EXPECT_EQ(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd"))->rowCount(), 1);
    EXPECT_EQ(w->currentSONum, 0);
}

// Edits a booked unit inside the items grid: first its price, then its specification, then its
// supplier. Each change is checked in the unit's own row.
TEST_F(SalesWindow, InGridPriceSpecificationAndSupplier)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 0);
    const qint64 order = addOrder();
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("U1"), QStringLiteral("U1"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                        {QStringLiteral("Sales_Price"), QStringLiteral("200")}, {QStringLiteral("Supplier_No"), QString()}});
    SalesOrderFrm *w = open();
    w->SalesOrderGrd_DblClick(rowOf(Control<QTableWidget>(w, QStringLiteral("SalesOrderGrd")), 0, QString::number(order)));
    ASSERT_EQ(Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->rowCount(), 1);

    w->salesItemsGrd_DblClick(0);
    ASSERT_TRUE(Control<QLineEdit>(w, QStringLiteral("txtCell"))->isVisibleTo(w));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtCell"))->text(), QStringLiteral("200.00"));
    Control<QLineEdit>(w, QStringLiteral("txtCell"))->setText(QStringLiteral("140"));
    w->txtCell_Enter();
    // 140 lies below the minimum of 150, so the stored 200 stays. The cell has to be opened again
    // by a double-click before the next attempt.
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Sales Price cannot be less than set minimum: 150"));
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Sales_Price")).toString(), QStringLiteral("200"));
    w->salesItemsGrd_DblClick(0);
    Control<QLineEdit>(w, QStringLiteral("txtCell"))->setText(QStringLiteral("160.005"));
    w->txtCell_Enter();
    // Prices are rounded to two decimals, and the half goes up: 160.005 is stored as 160.01.
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Sales_Price")).toString(), QStringLiteral("160.01"));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtTotalsNet"))->text(), QStringLiteral("160.01"));
    // The cell reads a price as the other price boxes do; what it cannot read stores nothing.
    const QList<QPair<const char *, const char *>> typed = {
        {"1.8e2", "180"}, {" \u00A31,750.5 ", "1750.5"}, {"abc", "1750.5"}, {"", "1750.5"}};
    for (const auto &[text, stored] : typed) {
        w->salesItemsGrd_DblClick(0);
        Control<QLineEdit>(w, QStringLiteral("txtCell"))->setText(QString::fromUtf8(text));
        w->txtCell_Enter();
        EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Sales_Price")).toString(), QString::fromLatin1(stored)) << text;
    }

    w->salesItemsGrd_Click(0, true);
    ASSERT_TRUE(Control<QLineEdit>(w, QStringLiteral("txtSpecCell"))->isVisibleTo(w));
    Control<QLineEdit>(w, QStringLiteral("txtSpecCell"))->setText(QStringLiteral("  8GB RAM  "));
    w->txtSpecCell_Enter();
    // The spaces around the text are removed before it is stored.
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Specification")).toString(), QStringLiteral("8GB RAM"));

    // The supplier box: typing stores nothing, a choice stores its account.
    Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->setCurrentCell(0, 8);
    // The supplier box exists only while the cell is being edited, so the editor has to be opened
    // before findChild can find it by name.
    Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->edit(Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->model()->index(0, 8));
    auto *box = Control<QTableWidget>(w, QStringLiteral("salesItemsGrd"))->findChild<QComboBox *>(QStringLiteral("CombSupplier"));
    ASSERT_TRUE(box);
    ASSERT_EQ(box->findText(QStringLiteral("Quorvex Supply")), 0);
    // Qt raises activated when the user picks an entry, not when code sets the index, so it is
    // sent by hand. The events are then processed so that any queued work is done before the row
    // is read.
    emit box->activated(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUP1"));
}

// A dismissed prompt, a 0 and an empty reply all end the scan in silence. Any other text goes to
// the item check, which reports a code it cannot find.
TEST_F(SalesWindow, ScanItemRunsTheItemCheckOnlyForAnAnswer)
{
    SalesOrderFrm *w = open();
    // The first value is no answer at all, as when the prompt is dismissed. It is kept apart from
    // the last one, which is an answer without any text.
    for (const std::optional<QString> &answer : {std::optional<QString>(), std::optional<QString>(QStringLiteral("0")),
                                                  std::optional<QString>(QString())}) {
        seams->inputs.enqueue(answer);
        w->cbtScan_Click();
    }
    EXPECT_TRUE(seams->messages.isEmpty());
    seams->inputs.enqueue(QStringLiteral("NOSUCHCODE"));
    w->cbtScan_Click();
    EXPECT_FALSE(seams->messages.isEmpty());
    EXPECT_EQ(seams->prompts.first().prompt, QStringLiteral("Scan or Type in Barcode, Serial No or Stockcode:"));
}

// The despatch details window leads to the sales order, depending on the despatch and invoice
// numbers it shows and on the order's status. The order belongs to bob, and it opens here all the
// same.
TEST_F(SalesWindow, DespatchDetailsOpenTheUnitsOrder)
{
    const qint64 order = addOrder(QStringLiteral("bob"));
    despatchDetailsFrm *details = despatchDetailsFrm::Load();
    details->txtSalesOrderNo->setText(QString::number(order));
    details->txtInvoiceNo->setText(QStringLiteral("0"));
    // With a despatch number present the button opens nothing, so no sales window exists yet. Once
    // both numbers are 0 the order is shown.
    details->txtDespatchNo->setText(QStringLiteral("5"));
    details->cbtSalesOrder_Click();
    EXPECT_FALSE(SalesOrderFrm::Instance());

    details->txtDespatchNo->setText(QStringLiteral("0"));
    details->cbtSalesOrder_Click();
    SalesOrderFrm *w = SalesOrderFrm::Instance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->currentSONum, order);
    EXPECT_EQ(w->salesOrderTab->currentIndex(), 1);
    EXPECT_EQ(w->txtCustomerNo1[0]->text(), QStringLiteral("BAY01"));
    EXPECT_EQ(Control<QLineEdit>(w, QStringLiteral("txtCustomer"))->text(), QStringLiteral("Bay Traders"));

    // The order is no longer pending now. Without an invoice number the button points the user to
    // the invoice, and with number 12 filled in it says nothing.
    Db::Exec(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch'"));
    seams->clear();
    details->cbtSalesOrder_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Sales Order is complete. Please check the associated Invoice"));
    details->txtInvoiceNo->setText(QStringLiteral("12"));
    seams->clear();
    details->cbtSalesOrder_Click();
    EXPECT_TRUE(seams->messages.isEmpty());
}
