/*
 * Runs the returns functions against a test database, from opening a return, through scanning sold
 * units onto it, to completing or crediting it. Each test starts from one customer, one order
 * invoiced as 517 and one sold unit, 57-FF, all tied together by ACC001 and order 1234. The tests
 * then read the tables back, so a refusal is judged by the rows it left alone as well as by its
 * message. Tax rates come from a global list, which the fixture swaps for its own.
 */
#include "returns/Returns.h"

#include "core/Lookups.h"
#include "data/Database.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

using namespace Returns;


namespace {

class ReturnsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The list is shared by the whole process, so the old one is kept and put back in
        // TearDown; otherwise T1 and T5 would leak into later tests.
        savedTax = OstrevanBas::TaxCodeList;
        OstrevanBas::TaxCodeList = LookupList(2);
        OstrevanBas::TaxCodeList.appendRow({QStringLiteral("T1"), QStringLiteral("17.5")});
        OstrevanBas::TaxCodeList.appendRow({QStringLiteral("T5"), QStringLiteral("5")});
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Status, Balance) VALUES ('ACC001CUSTOMER', 'ACC001', 'Customer', '200')"));
        // Shares Account_No with the customer row but has its own IDREF and a balance of 5, so a
        // credit that picked its contact by account number alone would show up here.
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Status, Balance) VALUES ('ACC001SUPPLIER', 'ACC001', 'Supplier', '5')"));
        order(1234, "ACC001", "T1");
        Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No, Status) VALUES (517, 1234, 'Complete')"));
        sold("57-FF", 1234, "100", 1, "FALSE", "old;");
    }
    void TearDown() override
    {
        OstrevanBas::TaxCodeList = savedTax;
        DatabaseTest::TearDown();
    }
    static void order(int no, const char *customer, const char *taxCode)
    {
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Tax_Code, Sales_Person, Status) VALUES (?, ?, ?, 'ann', 'Uploaded')"),
                 {no, QString::fromLatin1(customer), QString::fromLatin1(taxCode)});
    }
    // Writes a unit as already sold. The blanks around manufacturer, model and specification
    // matter: recording a return must trim them. A null fault or a default invoice is stored as
    // SQL NULL, and without an invoice of its own the unit is tied to one through its order, as
    // 57-FF is through 1234.
    static void sold(const char *barcode, int order, const char *price, int quantity, const char *multi, const char *fault = nullptr,
                     QVariant invoice = QVariant())
    {
        TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Serial_No, Batch_Code, Manufacturer, Model_Name, Specification, "
                                       "Sales_Order_No, Despatch_No, Sales_Price, Quantity, Multi_Item, Fault_Report, Condition, Invoice_No, Status, Unit_Price) "
                                       "VALUES (?, ?, 57, ' ACME ', 'X100 ', ' 8GB', ?, 7, ?, ?, ?, ?, 'GOOD', ?, 'Sold', '80')"),
                        {QString::fromLatin1(barcode), QString::fromLatin1(barcode), order, QString::fromLatin1(price), quantity,
                         QString::fromLatin1(multi), fault ? QVariant(QString::fromLatin1(fault)) : QVariant(), invoice});
    }
    // A query that finds nothing gives an empty map, so the comparison fails and nothing is
    // dereferenced. The map is keyed by column name, so the order of columns in the SELECT does
    // not matter.
    QVariantMap row(const QString &sql, const QVariantList &binds = {})
    {
        return Db::FirstRow(sql, binds).value_or(QVariantMap());
    }
    QString balance() { return Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"))); }
    LookupList savedTax;
    const QDateTime when = QDateTime(QDate(2006, 1, 5), QTime(9, 30));
};

} // namespace

TEST_F(ReturnsTest, NewReturnTakesItsNumberAsRmaUnlessOneIsTyped)
{
    const qint64 a = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    const qint64 b = NewReturn(QStringLiteral("ann"), 77, when);
    EXPECT_EQ(row(QStringLiteral("SELECT RMA_No, Status, Engineer, Return_Date FROM return_s WHERE Return_No = ?"), {a}),
              (QVariantMap{{"RMA_No", a}, {"Status", "Pending"}, {"Engineer", "ann"}, {"Return_Date", "2006-01-05 09:30:00"}}));
    EXPECT_EQ(ReturnRow(b)->value("RMA_No").toLongLong(), 77);
    // b is the highest number at this point, so a scheme of highest plus one would hand it out
    // again after the delete.
    Db::Exec(QStringLiteral("DELETE FROM return_s WHERE Return_No = ?"), {b});
    EXPECT_GT(NewReturn(QStringLiteral("ann"), std::nullopt, when), b); // numbers are never reused
    const Loaded<ReturnHeader> filled{*ReturnRow(a), {}};
    // A month written as a word is refused. The accepted form is day first, so 06/01/2006 14:35 is
    // 6 January and is stored as 2006-01-06 14:35:00, with zero seconds added.
    EXPECT_FALSE(CorrectReturnDate(a, filled, QStringLiteral("5 Jan 2006")).ok());
    EXPECT_TRUE(CorrectReturnDate(a, filled, QStringLiteral("06/01/2006 14:35")).ok());
    EXPECT_EQ(ReturnRow(a)->value("Return_Date").toString(), QStringLiteral("2006-01-06 14:35:00"));
}

TEST_F(ReturnsTest, ScanMarksTheUnitAndRecordsTheItem)
{
    const qint64 ret = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    const ScanCandidate c = CheckScan(ret, QStringLiteral("57-FF"), 0);
    ASSERT_TRUE(c.refusal.ok()) << c.refusal.text.toStdString();
    EXPECT_FALSE(c.quantityLine);
    EXPECT_EQ(c.soldQuantity, 1);
    const ScanResult r = RecordScan(ret, QStringLiteral("57-FF"), 0, 1, QStringLiteral("No display"));
    ASSERT_TRUE(r.outcome.ok()) << r.outcome.text.toStdString();
    EXPECT_EQ(r.customerNo, QStringLiteral("ACC001"));
    EXPECT_EQ(r.salesPerson, QStringLiteral("ann"));
    // The new fault is joined straight onto the old text, 'old;' plus 'No display', and the
    // condition goes from GOOD to FAULTY.
    EXPECT_EQ(row(QStringLiteral("SELECT Return_No, Condition, Fault_Report FROM released_items WHERE Barcode_No = '57-FF'")),
              (QVariantMap{{"Return_No", ret}, {"Condition", "FAULTY"}, {"Fault_Report", "old;No display"}}));
    // returned_items gets its own copy of the unit's details, trimmed, so ' 8GB' becomes '8GB'.
    // The customer was not written with the sold unit; it comes from order 1234.
    EXPECT_EQ(row(QStringLiteral("SELECT Manufacturer, Model_Name, Specification, Customer_No, Sales_Price, Quantity, Batch_Code, "
                                 "Fault_Report FROM returned_items WHERE Return_No = ?"), {ret}),
              (QVariantMap{{"Manufacturer", "ACME"}, {"Model_Name", "X100"}, {"Specification", "8GB"}, {"Customer_No", "ACC001"},
                           {"Sales_Price", "100"}, {"Quantity", 1}, {"Batch_Code", 57}, {"Fault_Report", "old;No display"}}));
    EXPECT_EQ(row(QStringLiteral("SELECT Customer_No, Despatch_No, Sales_Order_No FROM return_s WHERE Return_No = ?"), {ret}),
              (QVariantMap{{"Customer_No", "ACC001"}, {"Despatch_No", 7}, {"Sales_Order_No", 1234}}));
    EXPECT_EQ(InvoiceOfOrder(1234), 517);
}

TEST_F(ReturnsTest, ScanRefusalsComeBeforeAnyWrite)
{
    const qint64 ret = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    ASSERT_TRUE(RecordScan(ret, QStringLiteral("57-FF"), 0, 1, QString()).outcome.ok());
    order(99, "ZED", "T1");
    sold("99-A", 99, "10", 1, "FALSE");
    // Its order is invoiced as 517, but the unit itself carries 600, so the refusal shows that the
    // unit's own invoice number wins over the one found through the order.
    sold("INV-X", 1234, "10", 1, "FALSE", nullptr, 600);
    TestRows::Write(QStringLiteral("INSERT INTO stock_items (Barcode_No, Serial_No) VALUES ('IN-STOCK', 'S')"));
    struct Case { const char *barcode; qint64 invoice; const char *message; };
    // 57-ff shows that barcodes match whatever their case. IN-STOCK exists, but only as stock, so
    // it counts as not sold. 99-A belongs to an order with no invoice row, and that is treated as
    // a different invoice.
    const Case cases[] = {
        {"57-FF", 517, "This barcode already exists in this return."},
        {"57-ff", 517, "This barcode already exists in this return."},
        {"IN-STOCK", 517, "This Unit was not found in the Sold items database!"},
        {"INV-X", 517, "This item was sold on a different Invoice to existing items on this Return Note.\r\nPlease create a new Return Note for this item"},
        {"99-A", 517, "This item was sold on a different Invoice to existing items on this Return Note.\r\nPlease create a new Return Note for this item"},
    };
    for (const Case &c : cases) {
        // Each barcode goes through both calls, because RecordScan must refuse by itself and not
        // rely on the caller having checked first.
        const ScanCandidate s = CheckScan(ret, QString::fromLatin1(c.barcode), c.invoice);
        EXPECT_FALSE(s.refusal.ok()) << c.barcode;
        EXPECT_EQ(s.refusal.text, QString::fromLatin1(c.message)) << c.barcode;
        EXPECT_FALSE(RecordScan(ret, QString::fromLatin1(c.barcode), c.invoice, 1, QString()).outcome.ok()) << c.barcode;
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM returned_items")).toInt(), 1);

    // A unit on another pending return is refused; once that return is complete it may come back.
    const qint64 second = NewReturn(QStringLiteral("bob"), std::nullopt, when);
    // The second return is empty and 0 is passed as its invoice, so the invoice rule has no part
    // in this refusal.
    EXPECT_EQ(CheckScan(second, QStringLiteral("57-FF"), 0).refusal.text,
              QStringLiteral("This unit is already on return %1, which is still pending.").arg(ret));
    CompleteReturn(ret);
    EXPECT_TRUE(CheckScan(second, QStringLiteral("57-FF"), 0).refusal.ok());

    struct Quantity { qint64 returned, sold; const char *message; };
    // The order of the checks shows where more than one applies: 1 of 0 is reported as more
    // returned than sold, while 0 of 0 is reported as nothing sold, not as nothing returned.
    // Returning the full quantity, 5 of 5, is allowed, and -1 is treated like zero. A null message
    // marks a pair that passes.
    const Quantity quantities[] = {{3, 5, nullptr}, {5, 5, nullptr}, {6, 5, "There are more items returned than items sold"},
                                   {0, 5, "Quantity returned is zero!"}, {-1, 5, "Quantity returned is zero!"},
                                   {1, 0, "There are more items returned than items sold"}, {0, 0, "Quantity sold is zero!"}};
    for (const Quantity &q : quantities) {
        const Outcome o = CheckReturnedQuantity(q.returned, q.sold);
        EXPECT_EQ(o.ok(), q.message == nullptr) << q.returned << "/" << q.sold;
        if (q.message) {
            EXPECT_EQ(o.text, QString::fromLatin1(q.message));
        }
    }
}

// A passed check reserves nothing: RecordScan has to look at the unit again when it writes, since
// another connection may have taken it in between.
TEST_F(ReturnsTest, OneUnitScannedAtTwoWorkstationsLandsOnOneReturn)
{
    QSqlDatabase other = secondWorkstation();
    const qint64 mine = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    const qint64 theirs = NewReturn(QStringLiteral("bob"), std::nullopt, when, other);
    // Both passed their checks before either wrote.
    ASSERT_TRUE(CheckScan(mine, QStringLiteral("57-FF"), 0).refusal.ok());
    ASSERT_TRUE(CheckScan(theirs, QStringLiteral("57-FF"), 0, other).refusal.ok());
    EXPECT_TRUE(RecordScan(theirs, QStringLiteral("57-FF"), 0, 1, QString(), other).outcome.ok());
    EXPECT_FALSE(RecordScan(mine, QStringLiteral("57-FF"), 0, 1, QString()).outcome.ok());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM returned_items")).toInt(), 1);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Return_No FROM released_items WHERE Barcode_No = '57-FF'")).toLongLong(), theirs);
}

TEST_F(ReturnsTest, CreditAmountsCountCarriageVatOnce)
{
    struct Case { const char *items, *carriage, *rate, *net, *tax, *carrTax, *gross; };
    // The rows also cover rounding (199.99 at 17.5 percent is 34.99825, shown as 35.00), goods
    // with a third decimal, a negative carriage that takes its own tax off with it, and a zero
    // rate.
    const Case cases[] = {
        {"100", "0", "17.5", "100.00", "17.50", "0.00", "117.50"},
        {"100", "10", "17.5", "100.00", "17.50", "1.75", "129.25"},
        {"150", "0", "17.5", "150.00", "26.25", "0.00", "176.25"},
        {"199.99", "7.99", "17.5", "199.99", "35.00", "1.40", "244.38"},
        {"10.123", "0", "17.5", "10.12", "1.77", "0.00", "11.89"},
        {"100", "-10", "17.5", "100.00", "17.50", "-1.75", "105.75"},
        {"100", "10", "0", "100.00", "0.00", "0.00", "110.00"},
    };
    for (const Case &c : cases) {
        const CreditAmounts a = ComputeCredit(*Currency::parse(QLatin1String(c.items)), *Currency::parse(QLatin1String(c.carriage)),
                                              *Currency::parse(QLatin1String(c.rate)));
        EXPECT_EQ(a.net.toString(2), QLatin1String(c.net)) << c.items;
        EXPECT_EQ(a.tax.toString(2), QLatin1String(c.tax)) << c.items;
        EXPECT_EQ(a.carriageTax.toString(2), QLatin1String(c.carrTax)) << c.items;
        EXPECT_EQ(a.gross.toString(2), QLatin1String(c.gross)) << c.items;
    }
    // Tax codes match by exact case, unlike barcodes, and an unknown code gives no rate at all,
    // not a rate of zero.
    EXPECT_FALSE(TaxRate(QStringLiteral("t1")).has_value());
    EXPECT_EQ(TaxRate(QStringLiteral("T5"))->toDbText(), QStringLiteral("5"));
}

TEST_F(ReturnsTest, CreditCompletesTheReturnAndLowersTheBalanceOnce)
{
    const qint64 ret = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    ASSERT_TRUE(RecordScan(ret, QStringLiteral("57-FF"), 0, 1, QString()).outcome.ok());
    const CreditResult r = CreditReturn(ret, 9, *Currency::parse(QStringLiteral("10")), QDate(2006, 1, 7));
    ASSERT_TRUE(r.outcome.ok()) << r.outcome.text.toStdString();
    EXPECT_EQ(row(QStringLiteral("SELECT Status, Credit_Date, Customer_No, Sales_Person, Tax_Code, Net, Tax, Carriage_Net, Carriage_Tax, "
                                 "Gross, Description, RMA_No, Despatch_No, Sales_Order_No FROM credits WHERE Credit_No = ?"), {r.creditNo}),
              (QVariantMap{{"Status", "Complete"}, {"Credit_Date", "2006-01-07"}, {"Customer_No", "ACC001"}, {"Sales_Person", "ann"},
                           {"Tax_Code", "T1"}, {"Net", "100.00"}, {"Tax", "17.50"}, {"Carriage_Net", "10.00"},
                           {"Carriage_Tax", "1.75"}, {"Gross", "129.25"}, {"Description", "X100\t100\r\n"}, {"RMA_No", 9},
                           {"Despatch_No", 7}, {"Sales_Order_No", 1234}}));
    EXPECT_EQ(row(QStringLiteral("SELECT Barcode_No, Unit_Price, Sales_Price, Quantity, [Value] FROM credit_items WHERE Credit_No = ?"), {r.creditNo}),
              (QVariantMap{{"Barcode_No", "57-FF"}, {"Unit_Price", "0"}, {"Sales_Price", "100"}, {"Quantity", 1}, {"Value", "100"}}));
    // 200 - 129.25: the balance drops by the gross, with carriage and its tax included.
    EXPECT_EQ(balance(), QStringLiteral("70.75"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001SUPPLIER'"))), QStringLiteral("5"));
    EXPECT_EQ(ReturnRow(ret)->value("Status").toString(), QStringLiteral("Complete"));
    // The unit stays where it is.
    EXPECT_TRUE(Db::Scalar(QStringLiteral("SELECT 1 FROM released_items WHERE Barcode_No = '57-FF'")).isValid());

    // A second credit of the return, here or at another workstation, is refused.
    EXPECT_EQ(CreditReturn(ret, 9, std::nullopt, QDate(2006, 1, 7)).outcome.text, QStringLiteral("This return has already been credited."));
    EXPECT_FALSE(CreditReturn(ret, 9, std::nullopt, QDate(2006, 1, 7), secondWorkstation()).outcome.ok());
    EXPECT_EQ(balance(), QStringLiteral("70.75"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM credits")).toInt(), 1);
}

TEST_F(ReturnsTest, CreditRefusalsAndFailuresWriteNothing)
{
    const qint64 empty = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    EXPECT_EQ(CreditReturn(empty, 1, std::nullopt, QDate(2006, 1, 7)).outcome.text,
              QStringLiteral("There are no Items returned to Credit against!"));
    EXPECT_EQ(CreditReturn(9999, 1, std::nullopt, QDate(2006, 1, 7)).outcome.text,
              QStringLiteral("This item cannot be found in the Returned Items database!"));

    const qint64 ret = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    ASSERT_TRUE(RecordScan(ret, QStringLiteral("57-FF"), 0, 1, QString()).outcome.ok());
    // The scan filled in ACC001, so the header is altered by hand to reach two cases: a blank
    // customer, and one with no contact row.
    Db::Exec(QStringLiteral("UPDATE return_s SET Customer_No = '' WHERE Return_No = ?"), {ret});
    EXPECT_FALSE(CreditReturn(ret, 1, std::nullopt, QDate(2006, 1, 7)).outcome.ok());
    Db::Exec(QStringLiteral("UPDATE return_s SET Customer_No = 'NOBODY' WHERE Return_No = ?"), {ret});
    EXPECT_EQ(CreditReturn(ret, 1, std::nullopt, QDate(2006, 1, 7)).outcome.text,
              QStringLiteral("Customer NOBODY could not be found: nothing has been credited."));
    // A failure after the first writes (the margin of a unit with no price) leaves nothing.
    Db::Exec(QStringLiteral("UPDATE return_s SET Customer_No = 'ACC001' WHERE Return_No = ?"), {ret});
    // Only the sold unit loses its price. returned_items still holds the 100 copied at the scan,
    // so the credit amounts can be worked out and the failure comes later, at the margin.
    TestRows::Write(QStringLiteral("UPDATE released_items SET Sales_Price = NULL WHERE Barcode_No = '57-FF'"));
    EXPECT_FALSE(CreditReturn(ret, 1, std::nullopt, QDate(2006, 1, 7)).outcome.ok());
    // The credit, its items, the return's status and the balance must all change together or not
    // at all, so each is checked.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM credits")).toInt(), 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM credit_items")).toInt(), 0);
    EXPECT_EQ(ReturnRow(ret)->value("Status").toString(), QStringLiteral("Pending"));
    EXPECT_EQ(balance(), QStringLiteral("200"));
}

// A window whose row could not be read when it was filled holds nothing to write over:
// its Save, Set and date correction change nothing, silently, whatever the row holds now.
TEST_F(ReturnsTest, AWriteFromAWindowFilledWithNothingWritesNothing)
{
    const qint64 pending = NewReturn(QStringLiteral("ann"), std::nullopt, when);
    // pending + 1 is free because pending is the newest return. One row has its usual values, the
    // other nothing but a number, so the result cannot depend on what is stored.
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No) VALUES (?)"), {pending + 1}); // every other column null
    const ReturnHeader typed{QStringLiteral("ACC001"), QStringLiteral("screen cracked"), QStringLiteral("2 Mill Lane"),
                             QStringLiteral("77"), QStringLiteral("06/01/2006"), 517};
    const Loaded<ReturnHeader> nothing;
    for (const qint64 no : {pending, pending + 1}) {
        SCOPED_TRACE(no);
        const QStringList before = TestRows::DumpAll();
        // All three calls run, in this order, while the list is built and before the first outcome
        // is looked at; the dump afterwards covers them together.
        for (const Outcome &o : {SaveHeader(no, nothing, typed), SetRma(no, nothing, typed),
                                 CorrectReturnDate(no, nothing, QStringLiteral("06/01/2006"))}) {
            EXPECT_EQ(o.kind, Outcome::Kind::NotFound);
            EXPECT_EQ(o.text, QString());
        }
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
}

TEST_F(ReturnsTest, AnRmaThatIsNotAWholeNumberIsRefusedAndTheStoredOneStays)
{
    const qint64 no = NewReturn(QStringLiteral("ann"), 40, when);
    const Loaded<ReturnHeader> filled{*ReturnRow(no), {QString(), QString(), QString(), QStringLiteral("40"), QString(), std::nullopt}};
    // The last has twenty digits, more than the nineteen of the largest 64-bit integer, so it must
    // be refused and not wrapped or cut short. An empty or blank box is refused too; it does not
    // clear the stored number.
    for (const char *typed : {"7x", "1.5", "", " ", "99999999999999999999"}) {
        SCOPED_TRACE(typed);
        ReturnHeader now = filled.edits;
        now.rma = QString::fromLatin1(typed);
        const Outcome o = SetRma(no, filled, now);
        EXPECT_FALSE(o.ok());
        EXPECT_EQ(o.text, QStringLiteral("The RMA number must be a whole number."));
        EXPECT_EQ(ReturnRow(no)->value("RMA_No").toLongLong(), 40);
    }
    ReturnHeader now = filled.edits;
    now.rma = QStringLiteral(" 41 ");
    EXPECT_TRUE(SetRma(no, filled, now).ok());
    EXPECT_EQ(ReturnRow(no)->value("RMA_No").toLongLong(), 41);
}
