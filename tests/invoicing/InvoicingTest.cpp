/*
 * Tests the invoicing functions without any window: first the money and date conversions on their
 * own, then reading, paying, listing and changing invoices against a database. The database tests
 * start from the rows of InvoiceTest, with order 120, invoice 57 and customer ABC001, and add rows
 * that differ in one telling respect. Where a function writes, the test checks the returned
 * outcome and also reads the column back, so a right answer with a wrong write is caught.
 */
#include "InvoiceFixture.h"
#include "invoicing/Invoicing.h"
#include "core/Outcome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace InvoiceRows;

namespace {

// The parsed value is used without a check, so pass only texts that are valid amounts.
Currency Money(const char *text) { return *Currency::parse(QString::fromLatin1(text)); }

// Reads the query to its end and keeps the row order, which the list tests compare.
QStringList ListColumn(QSqlQuery q, int column)
{
    QStringList out;
    while (q.next()) out << q.value(column).toString();
    return out;
}

} // namespace

TEST(InvoiceMoney, SurchargeSplitsIntoNetAndVatEachRoundedOnce)
{
    // The stored surcharge includes VAT at 17.5%. For 3.80 the net is 3.80 / 1.175 = 3.234,
    // rounded to 3.23, and the VAT is 0.57; in all these rows the two parts add up to the stored
    // amount again.
    const struct { const char *stored, *net, *vat; } cases[] = {
        {"11.75", "10.00", "1.75"}, {"2.00", "1.70", "0.30"}, {"0.10", "0.09", "0.01"},
        {"0", "0.00", "0.00"},      {"3.80", "3.23", "0.57"},
    };
    for (const auto &c : cases) {
        const Invoicing::SurchargeSplit s = Invoicing::SplitSurcharge(Money(c.stored));
        EXPECT_EQ(s.net.toString(2), QString::fromLatin1(c.net)) << c.stored;
        EXPECT_EQ(s.vat.toString(2), QString::fromLatin1(c.vat)) << c.stored;
    }
    EXPECT_EQ(Invoicing::PlainAmount(Money("1175.5")), "1175.5");
    EXPECT_EQ(Invoicing::PlainAmount(Money("1175")), "1175");
    // Longer amounts are rounded to two places, while the cases above show that no zeros are
    // added: 1175.5 stays as it is.
    EXPECT_EQ(Invoicing::PlainAmount(Money("1234.565")), "1234.57");
    EXPECT_EQ(Invoicing::PlainAmount(Money("133.05")), "133.05");
}

TEST(InvoiceDates, TypedDatesStoredIsoWithTheTimeOnlyWhenTypedAndShownDayFirst)
{
    // Slashed dates are read day first, so 1/3/2026 is the first of March, and a time typed
    // without seconds gets :00. A date without a time is stored without one.
    const struct { const char *typed, *stored; } cases[] = {
        {"13/12/2026", "2026-12-13"}, {"1/3/2026 9:05", "2026-03-01 09:05:00"},
        {"2026-12-13", "2026-12-13"}, {"2026-12-13 14:05:30", "2026-12-13 14:05:30"},
    };
    for (const auto &c : cases) EXPECT_EQ(Invoicing::TypedDateToStore(c.typed), QString(c.stored)) << c.typed;
    // Impossible days, a month of 13, two-digit years and an hour of 25 are refused as a whole; a
    // good date does not save a bad time.
    for (const char *bad : {"", "tomorrow", "31/02/2026", "12/13/2026", "13/12/26", "13/12/2026 25:00"})
        EXPECT_FALSE(Invoicing::TypedDateToStore(QString::fromLatin1(bad))) << bad;

    // A space and a T between date and time are read alike, and a null date shows as empty text.
    EXPECT_EQ(Invoicing::ShowStoredDate("2026-12-13 14:05:00"), "13/12/2026 14:05:00");
    EXPECT_EQ(Invoicing::ShowStoredDate("2026-12-13T14:05:00"), "13/12/2026 14:05:00");
    EXPECT_EQ(Invoicing::ShowStoredDate("2026-03-01"), "01/03/2026");
    EXPECT_EQ(Invoicing::ShowStoredDate(QVariant()), "");
}

class InvoicingLogic : public InvoiceTest {};

TEST_F(InvoicingLogic, ViewResolvesAZeroNumberFromTheOtherAndRefusesAnUnknownInvoice)
{
    // A second complete pair, 58 with 121, lets the cases ask for an invoice together with an
    // order that is not its own.
    Invoice(58, 121, "XYZ", "2026-12-14");
    const struct { int inv, so, curInv, curSo, wantInv, wantSo; } cases[] = {
        {57, 0, 0, 0, 57, 120},   // invoice alone: its own order
        {0, 120, 0, 0, 57, 120},  // order alone: its invoice
        {0, 0, 58, 121, 58, 121}, // both zero: the current ones again
        {57, 121, 0, 0, 57, 120}, // never another order's data under an invoice's number
        {57, 0, 58, 121, 57, 120},
    };
    for (const auto &c : cases) {
        const auto r = Invoicing::ReadInvoice(c.inv, c.so, c.curInv, c.curSo);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->invoiceNo, c.wantInv);
        EXPECT_EQ(r->salesOrderNo, c.wantSo);
        EXPECT_TRUE(r->order && r->invoice);
    }
    // The current numbers are used only when both requested ones are zero. An unknown invoice
    // gives nothing, even though 57 and 120 are passed as current.
    EXPECT_FALSE(Invoicing::ReadInvoice(999, 0, 57, 120));
    // An order without invoice shows what there is.
    Insert("sales_order", {{"Sales_Order_No", 130}, {"Customer_No", "ABC001"}});
    const auto orderOnly = Invoicing::ReadInvoice(0, 130, 0, 0);
    ASSERT_TRUE(orderOnly);
    EXPECT_EQ(orderOnly->invoiceNo, 0);
    EXPECT_TRUE(orderOnly->order && !orderOnly->invoice);
}

TEST_F(InvoicingLogic, PaidOnTwoWorkstationsAtOnceLowersTheBalanceOnce)
{
    // A connection of its own, so the second payment can learn of the first only through the
    // database.
    QSqlDatabase second = secondWorkstation();
    const QDate today(2026, 12, 15);
    EXPECT_EQ(Invoicing::MarkPaid(57, today).outcome, Invoicing::PaidOutcome::Recorded);
    EXPECT_EQ(Invoicing::MarkPaid(57, today, second).outcome, Invoicing::PaidOutcome::AlreadyPaid);
    EXPECT_EQ(Column("SELECT Paid FROM invoice WHERE Invoice_No = 57").toString(), "TRUE");
    // 200 - 133.05 = 66.95. Had the second workstation lowered the balance too, it would be
    // -66.10.
    EXPECT_EQ(Currency::fromVariant(Column("SELECT Balance FROM Contacts WHERE IDREF = 'ABC001CUSTOMER'")),
              Money("66.95"));
    EXPECT_EQ(Column("SELECT Last_Payment FROM Contacts WHERE IDREF = 'ABC001CUSTOMER'").toString(), "2026-12-15");
    // Flags are read in any letter case.
    Invoice(58, 121, "ABC001", "2026-12-14");
    Db::Exec("UPDATE invoice SET Paid = 'true' WHERE Invoice_No = 58");
    EXPECT_EQ(Invoicing::MarkPaid(58, today).outcome, Invoicing::PaidOutcome::AlreadyPaid);
    // Number 0 belongs to no invoice and gives the same outcome as one already paid; the balance
    // read below is unchanged.
    EXPECT_EQ(Invoicing::MarkPaid(0, today).outcome, Invoicing::PaidOutcome::AlreadyPaid);
    EXPECT_EQ(Currency::fromVariant(Column("SELECT Balance FROM Contacts WHERE IDREF = 'ABC001CUSTOMER'")),
              Money("66.95"));
}

TEST_F(InvoicingLogic, PaidWithoutACustomerRowWritesNothing)
{
    Invoice(58, 121, "NOBODY", "2026-12-14");
    // The account exists, but only as a supplier, which must not be taken for the missing
    // customer.
    Customer("NOBODY", "Only A Supplier", "0", "Supplier");
    const Invoicing::PaidResult r = Invoicing::MarkPaid(58, QDate(2026, 12, 15));
    EXPECT_EQ(r.outcome, Invoicing::PaidOutcome::Refused);
    EXPECT_TRUE(r.message.contains("NOBODY")) << r.message.toStdString();
    EXPECT_TRUE(Column("SELECT Paid FROM invoice WHERE Invoice_No = 58").isNull());
    // A refusal also has to end its transaction, or later writes on this connection would become
    // part of it.
    EXPECT_FALSE(Db::InTransaction());
}

TEST_F(InvoicingLogic, ListsNewestFirstWithoutOrphansAndTheFilterByDate)
{
    Invoice(60, 201, "CUS9", "2026-03-01");
    Invoice(61, 202, "CUS9", "2026-03-03");
    Invoice(62, 203, "CUS9", "2026-03-02");
    // No order 999 exists, so invoice 70 must be missing from both lists.
    Insert("invoice", {{"Invoice_No", 70}, {"Sales_Order_No", 999}, {"Customer_No", "CUS9"}});
    // The full list goes by number: 57 comes last although its date is the latest. The customer's
    // list goes by date instead, so 61 of 3 March leads 62 of 2 March, and spaces around the
    // account are ignored.
    EXPECT_EQ(ListColumn(Invoicing::InvoiceList(), 0), QStringList({"62", "61", "60", "57"}));
    EXPECT_EQ(ListColumn(Invoicing::CustomerInvoiceList(" CUS9 "), 0), QStringList({"61", "62", "60"}));
    EXPECT_TRUE(ListColumn(Invoicing::CustomerInvoiceList("NONE"), 0).isEmpty());
}

TEST_F(InvoicingLogic, CustomerFilterHoldsEachAccountOnceInAccountOrder)
{
    Invoice(60, 201, "cus9", "2026-03-01");
    Invoice(61, 202, "CUS9", "2026-03-03");
    Invoice(62, 203, "CUS9 ", "2026-03-02");
    Insert("invoice", {{"Invoice_No", 63}, {"Sales_Order_No", 204}});
    // "CUS9 " with a trailing space joins CUS9, a different letter case stays separate, and the
    // invoice without a customer adds no entry. In plain character order CUS9 would come before
    // cus9.
    EXPECT_EQ(Invoicing::InvoiceAccounts(), QStringList({"ABC001", "cus9", "CUS9"}));
}

TEST_F(InvoicingLogic, BackFillNamesCustomersOnlyAndLeavesEmptyTextAlone)
{
    Invoice(60, 201, "SUP1", "2026-03-01");
    Customer("SUP1", "Parts Ltd", "0", "Supplier");
    Invoice(61, 202, "ABC001", "2026-03-02");
    Db::Exec("UPDATE invoice SET Company_Name = '' WHERE Invoice_No = 61");
    // SUP1 was added after SetUp loaded the list, so the list is read again.
    OstrevanBas::GetContacts();
    // Only invoice 57 is filled: 60 belongs to a supplier, and the empty text in 61 counts as a
    // value already there. A second run therefore finds nothing to do.
    EXPECT_EQ(Invoicing::FillCompanyNames(OstrevanBas::ContactList), 1);
    EXPECT_EQ(Column("SELECT Company_Name FROM invoice WHERE Invoice_No = 57").toString(), "Bay Traders");
    EXPECT_TRUE(Column("SELECT Company_Name FROM invoice WHERE Invoice_No = 60").isNull());
    EXPECT_EQ(Column("SELECT Company_Name FROM invoice WHERE Invoice_No = 61").toString(), "");
    EXPECT_EQ(Invoicing::FillCompanyNames(OstrevanBas::ContactList), 0);
}

TEST_F(InvoicingLogic, CustomerBlockIsTheExactCustomerEntry)
{
    Customer("SUP1", "Parts Ltd", "0", "Supplier");
    Insert("Contacts", {{"IDREF", "GAPCUSTOMER"}, {"Account_No", "GAP"}, {"Account_Name", " Gap Co "},
                        {"Status", "Customer"}, {"Town", "York"}});
    OstrevanBas::GetContacts();
    const auto c = Invoicing::FindCustomer(OstrevanBas::ContactList, "ABC001 ");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "Bay Traders");
    EXPECT_EQ(c->address, "1 High St\r\nOld Town\r\nLeeds\r\nYorks\r\nUK\r\nLS1 1AA");
    EXPECT_EQ(c->contact, "Jo Bloggs");
    EXPECT_EQ(c->phone, "0113 000");
    const auto gap = Invoicing::FindCustomer(OstrevanBas::ContactList, "GAP");
    ASSERT_TRUE(gap);
    EXPECT_EQ(gap->name, "Gap Co");
    // Empty parts keep their line, so the address always has six lines and York stays on the
    // third. The name loses its outer spaces.
    EXPECT_EQ(gap->address, "\r\n\r\nYork\r\n\r\n\r\n");
    // Neither a supplier nor an account in another letter case is found, though the space after
    // "ABC001 " above was ignored.
    EXPECT_FALSE(Invoicing::FindCustomer(OstrevanBas::ContactList, "SUP1"));
    EXPECT_FALSE(Invoicing::FindCustomer(OstrevanBas::ContactList, "abc001"));
}

TEST_F(InvoicingLogic, StatusAndDateChangesNeedTheInvoiceRow)
{
    EXPECT_EQ(Invoicing::SetInvoiceStatus(57, "Uploaded"), QString("Uploaded"));
    EXPECT_FALSE(Invoicing::SetInvoiceStatus(999, "Complete"));
    // The date as the row holds it now is passed along with the new one.
    const QVariant filled = Column("SELECT Invoice_Date FROM invoice WHERE Invoice_No = 57");
    EXPECT_TRUE(Invoicing::ChangeInvoiceDate(57, filled, "2026-03-01 09:05:00").ok());
    EXPECT_EQ(Column("SELECT Invoice_Date FROM invoice WHERE Invoice_No = 57").toString(), "2026-03-01 09:05:00");
    EXPECT_EQ(Invoicing::ChangeInvoiceDate(999, QVariant(), "2026-03-01").kind, Outcome::Kind::NotFound);
}

TEST_F(InvoicingLogic, ReturnsOfTheInvoicedDespatchOnlyOnceEach)
{
    Insert("return_s", {{"Return_No", 5}, {"Despatch_No", 9}});
    Insert("return_s", {{"Return_No", 3}, {"Despatch_No", 9}});
    Insert("return_s", {{"Return_No", 4}, {"Despatch_No", 10}, {"Sales_Order_No", 120}});
    // The path goes from order 120 to invoice 57 to despatch 9, giving returns 3 and 5 in number
    // order. Return 4 names the order itself but another despatch, so it is left out.
    EXPECT_EQ(Invoicing::ReturnNumbers(120), QStringList({"3", "5"}));
    EXPECT_TRUE(Invoicing::ReturnNumbers(121).isEmpty());
    EXPECT_TRUE(Invoicing::ReturnExists(4));
    EXPECT_FALSE(Invoicing::ReturnExists(6));
}
