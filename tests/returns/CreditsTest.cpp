/*
 * Exercises the credit note functions against a test database, from typing in a miscellaneous
 * credit to completing or deleting it. Each test inserts its own credits, returns and stock units
 * by SQL or helper, calls the function, then reads the tables back to see what was stored as well
 * as what was reported. A credit's Status is the state the tests turn on: a Pending credit accepts
 * changes, completion and deletion, while one already Complete or Uploaded is refused. Completion
 * also touches the customer's balance, the linked return and the stock counts, so those are
 * checked together. The refusal tests also check that the stored rows stayed as they were.
 */
#include "returns/Credits.h"
#include "returns/Disposals.h"

#include "data/AppError.h"
#include "data/Database.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

using namespace Returns;


namespace {

// Fixture that gives each test one customer, ACC001, with a balance of 70.75, and one supplier,
// SUP9. GoogleTest builds a new fixture and runs SetUp for each test, so expected balances can be
// worked out from 70.75.
class Credits : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the inserts below need the database it sets up.
        DatabaseTest::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Status, Balance) VALUES ('ACC001CUSTOMER', 'ACC001', 'Customer', '70.75')"));
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Status, Balance) VALUES ('SUP9SUPPLIER', 'SUP9', 'Supplier', '0')"));
    }
    // Returns the stored balance as text rather than a number, so a test can also see that an
    // unreadable value such as 'abc' was left untouched.
    QString balance() { return Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"))); }
    QVariantMap amounts(qint64 no)
    {
        // A credit that does not exist gives an empty map, so a comparison fails normally instead
        // of dereferencing an empty optional.
        return Db::FirstRow(QStringLiteral("SELECT Net, Tax, Gross, Status, Currency FROM credits WHERE Credit_No = ?"), {no}).value_or(QVariantMap());
    }
};

} // namespace

// Runs the refusals first, while the credit exists and has no amounts, then stores three amounts
// on the same credit number. Repeating the store works because the credit is still Pending after
// each one.
TEST_F(Credits, MiscellaneousCreditChecksThenStoresItsAmounts)
{
    const qint64 no = NewMiscCredit(QDate(2006, 1, 8));
    EXPECT_EQ(CreditRow(no)->value("Credit_Date").toString(), QStringLiteral("2006-01-08"));
    struct Case { const char *customer, *amount, *description, *message; };
    // Each row breaks one rule and is otherwise valid, so the message identifies the check that
    // fired. The large amount has 15 digits, one over the limit, and SUP9 is a real contact whose
    // Status is Supplier.
    const Case refusals[] = {
        {"", "100", "x", "Customer cannot be empty!"},
        {"ACC001", "", "x", "Amount should not be empty!"},
        {"ACC001", "ten", "x", "Amount should be numerical!"},
        {"ACC001", "100000000000000", "x", "The amount is too large: at most 14 digits before the decimal point."},
        {"ACC001", "100", "", "Please enter a description!"},
        {"SUP9", "100", "x", "SUP9 is not a customer account."},
    };
    for (const Case &c : refusals)
        EXPECT_EQ(AddMiscCredit(no, QString::fromLatin1(c.customer), QString::fromLatin1(c.amount), QString::fromLatin1(c.description)).text,
                  QString::fromLatin1(c.message));
    struct Amount { const char *typed, *net, *tax, *gross; };
    // Tax here is 17.5% rounded to two places: 10.10 gives 1.7675, stored as 1.77, for a gross of
    // 11.87. A typed 10.123 is stored as 10.12, and with tax of 1.77 the gross is 11.89.
    const Amount cases[] = {{"100", "100.00", "17.50", "117.50"}, {"10.10", "10.10", "1.77", "11.87"}, {"10.123", "10.12", "1.77", "11.89"}};
    for (const Amount &a : cases) {
        // The padded account number must still find ACC001, and the double quote in the
        // description must be dropped, which the Goodwill check after the loop confirms.
        ASSERT_TRUE(AddMiscCredit(no, QStringLiteral(" ACC001 "), QString::fromLatin1(a.typed), QStringLiteral("Good\"will")).ok());
        EXPECT_EQ(amounts(no), (QVariantMap{{"Net", a.net}, {"Tax", a.tax}, {"Gross", a.gross}, {"Status", "Pending"}, {"Currency", "GBP"}})) << a.typed;
    }
    EXPECT_EQ(CreditRow(no)->value("Description").toString(), QStringLiteral("Goodwill"));
    // With the row gone, otherwise valid input must be refused rather than reported as stored.
    Db::Exec(QStringLiteral("DELETE FROM credits WHERE Credit_No = ?"), {no});
    EXPECT_FALSE(AddMiscCredit(no, QStringLiteral("ACC001"), QStringLiteral("1"), QStringLiteral("x")).ok());
}

// Sets up one return with three sold units: GOOD, BAD with a FAULTY condition, and KEPT, which has
// already been dealt with. Completing its credit must settle the balance, the return and the stock
// in one call, and later calls must change nothing more.
TEST_F(Credits, CompletionMovesTheBalanceOnceAndBringsUndisposedUnitsBack)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("X100"));
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("GOOD"), QStringLiteral("S1"),
                       {{QStringLiteral("Return_No"), 4}, {QStringLiteral("Status"), QStringLiteral("Sold")}});
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("BAD"), QStringLiteral("S2"),
                       {{QStringLiteral("Return_No"), 4}, {QStringLiteral("Status"), QStringLiteral("Sold")}, {QStringLiteral("Condition"), QStringLiteral("FAULTY")}});
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("KEPT"), QStringLiteral("S3"),
                       {{QStringLiteral("Return_No"), 4}, {QStringLiteral("Status"), QStringLiteral("Sold")}});
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, Status) VALUES (4, 'Pending')"));
    for (const char *b : {"GOOD", "BAD"})
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (4, ?, 1)"), {QString::fromLatin1(b)});
    // The Repaired status marks this unit as already disposed of, so completion must leave it in
    // released_items while the two units without a status go back to stock_items.
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity, Status) VALUES (4, 'KEPT', 1, 'Repaired')"));
    // The customer number is in lower case on purpose: completion must still match it to ACC001.
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Return_No, Status, Customer_No, Gross) VALUES (2, 4, 'Pending', 'acc001', '117.50')"));

    QSqlDatabase other = secondWorkstation();
    const Outcome done = CompleteCredit(2);
    ASSERT_TRUE(done.ok()) << done.text.toStdString();
    EXPECT_EQ(done.title, QStringLiteral("Credit Note"));
    // The second connection stands for another workstation trying the same credit after the first
    // has finished. It must see the stored status and refuse, or the customer would be credited
    // twice.
    EXPECT_EQ(CompleteCredit(2, other).text, QStringLiteral("This Credit Note has already been completed!"));
    // The gross comes off the balance once: 70.75 - 117.50 = -46.75. A negative balance is
    // accepted.
    EXPECT_EQ(balance(), QStringLiteral("-46.75"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM return_s WHERE Return_No = 4"))), QStringLiteral("Complete"));
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("GOOD")), 1);
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("BAD")), 1);
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("KEPT")), 1);
    // Both units are back in stock_items but are counted apart: GOOD under Quantity_available and
    // BAD under Faulty.
    const auto counts = Db::FirstRow(QStringLiteral("SELECT Quantity_available, Faulty FROM stock_batch WHERE Batch_Code = ?"), {line});
    EXPECT_EQ(counts->value("Quantity_available").toInt(), 1);
    EXPECT_EQ(counts->value("Faulty").toInt(), 1);

    Db::Exec(QStringLiteral("UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = 2"));
    EXPECT_EQ(CompleteCredit(2).text, QStringLiteral("This Credit Note has been Completed and Uploaded"));
    EXPECT_EQ(CompleteCredit(99).text, QStringLiteral("Cannot find Credit Note"));
    // Still the figure from the first completion; a second deduction would have given -164.25.
    EXPECT_EQ(balance(), QStringLiteral("-46.75"));
}

// Covers a Multi_Item line, where one barcode stands for a quantity. Five were sold and three came
// back, so completion must adjust the count by the returned quantity instead of moving the unit's
// row.
TEST_F(Credits, CompletionPutsAReturnedQuantityBackOnce)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("Cable"), 10, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("Q1"), QString(),
                       {{QStringLiteral("Return_No"), 4}, {QStringLiteral("Status"), QStringLiteral("Sold")},
                        {QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 5}});
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, Status) VALUES (4, 'Pending')"));
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (4, 'Q1', 3)"));
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Return_No, Status, Customer_No, Gross) VALUES (2, 4, 'Pending', 'ACC001', '10')"));
    // Queries again on each call, so the same lambda shows the count both after completion and
    // after the refused restock.
    const auto available = [&] { return Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {line}).toInt(); };

    ASSERT_TRUE(CompleteCredit(2).ok());
    EXPECT_EQ(available(), 13); // the 3 returned, not the 5 sold
    // The released row stays, since two of the five sold are still with the customer.
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("Q1")), 1);
    // This status is what records that the quantity has been put back.
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM returned_items WHERE Barcode_No = 'Q1'"))), QStringLiteral("Restocked"));
    // Put back by the credit, it cannot be restocked again.
    EXPECT_FALSE(RepairAndRestock(4, QStringLiteral("Q1")).ok());
    EXPECT_EQ(available(), 13);
}

// A completion that cannot be sound leaves the credit pending and the balance as stored.
TEST_F(Credits, CompletionRefusesACreditWithoutCustomerOrAnUnreadableBalance)
{
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Gross) VALUES (5, 'Pending', NULL)"));
    const Outcome none = CompleteCredit(5);
    EXPECT_EQ(none.text, QStringLiteral("This credit note has no customer and cannot be completed."));
    EXPECT_EQ(amounts(5).value("Status").toString(), QStringLiteral("Pending"));
    // The refused credit is still Pending, so it can be deleted.
    EXPECT_TRUE(DeleteCredit(5).ok());

    Db::Exec(QStringLiteral("UPDATE Contacts SET Balance = 'abc' WHERE IDREF = 'ACC001CUSTOMER'"));
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Customer_No, Gross) VALUES (6, 'Pending', 'ACC001', '10')"));
    // An unreadable balance is reported by exception, not by an Outcome. The explicit failure
    // after the call catches the case where nothing is thrown, and the handler checks the error
    // number as well as the type.
    try {
        CompleteCredit(6);
        ADD_FAILURE() << "an unreadable balance was taken as a number";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::TypeMismatch);
    }
    // Both values must survive the exception: the balance is not overwritten and the credit does
    // not become Complete.
    EXPECT_EQ(balance(), QStringLiteral("abc"));
    EXPECT_EQ(amounts(6).value("Status").toString(), QStringLiteral("Pending"));
}

// Gives a Complete credit and a Pending one the same three lines, then tries the same kinds of
// change on both. The first must refuse them and keep its stored gross; the second must accept
// them.
TEST_F(Credits, OnlyAPendingCreditChangesOrGoes)
{
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Net, Tax, Gross) VALUES (1, 'Complete', '100.00', '17.50', '117.50')"));
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status) VALUES (2, 'Pending')"));
    for (int no : {1, 2})
        for (const auto &[barcode, price, q] : {std::tuple{"A", "12.50", 2}, std::tuple{"B", "5.00", 1}, std::tuple{"0", "9", 1}})
            Db::Exec(QStringLiteral("INSERT INTO credit_items (Credit_No, Barcode_No, Sales_Price, Quantity) VALUES (?, ?, ?, ?)"),
                     {no, QString::fromLatin1(barcode), QString::fromLatin1(price), q});
    const auto a = AmountsFromLines(2, *Currency::parse(QStringLiteral("17.5")));
    ASSERT_TRUE(a.has_value());
    // Barcode "0" is left out of the sum: 2 x 12.50 + 1 x 5.00 = 30.00, where counting it would
    // give 39.00. Tax at 17.5% is 5.25, making 35.25 gross.
    EXPECT_EQ(a->net.toString(2), QStringLiteral("30.00"));
    EXPECT_EQ(a->tax.toString(2), QStringLiteral("5.25"));
    EXPECT_EQ(a->gross.toString(2), QStringLiteral("35.25"));
    EXPECT_TRUE(StoreAmountsFromLines(2).ok());
    EXPECT_EQ(amounts(2).value("Gross").toString(), QStringLiteral("35.25"));
    EXPECT_FALSE(StoreAmountsFromLines(1).ok());
    EXPECT_EQ(amounts(1).value("Gross").toString(), QStringLiteral("117.50"));
    // Builds what a window holds after reading a credit: the row as it is now, paired with empty
    // boxes. It dereferences the row, so the credit must exist when this is called.
    const auto filled = [](qint64 no) { return Loaded<CreditBoxes>{*CreditRow(no), {}}; };
    const CreditBoxes usd{QString(), QStringLiteral("USD"), QString(), QString(), QString()};
    EXPECT_FALSE(SetPendingCreditColumn(1, QStringLiteral("Currency"), filled(1), usd).ok());
    EXPECT_FALSE(StorePendingAmounts(1, filled(1), {QString(), QString(), QString(), QStringLiteral("1"), QString()}, false).ok());
    EXPECT_TRUE(SetPendingCreditColumn(2, QStringLiteral("Currency"), filled(2), usd).ok());
    // Gross is not a column this function accepts, even on a pending credit, and asking for it
    // throws instead of returning a refusal.
    EXPECT_THROW(SetPendingCreditColumn(2, QStringLiteral("Gross"), filled(2), usd), AppError);

    EXPECT_FALSE(DeleteCredit(1).ok());
    EXPECT_TRUE(DeleteCredit(2).ok());
    EXPECT_FALSE(CreditRow(2).has_value());
    // Deleting a credit takes its lines with it, while the three lines of credit 1 must remain.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM credit_items WHERE Credit_No = 2")).toInt(), 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM credit_items WHERE Credit_No = 1")).toInt(), 3);
}

// A window whose credit could not be read when it was filled holds nothing to write over,
// even on a new credit whose columns are all still empty.
TEST_F(Credits, AWriteFromAWindowFilledWithNothingWritesNothing)
{
    const qint64 no = NewMiscCredit(QDate(2006, 1, 8));
    const CreditBoxes typed{QStringLiteral("T1"), QStringLiteral("USD"), QStringLiteral("Goodwill"), QStringLiteral("100"),
                            QStringLiteral("10")};
    // Default-constructed, so it carries no row from a read, unlike a window filled from an
    // existing credit.
    const Loaded<CreditBoxes> nothing;
    // A dump of the tables taken after the credit is created, so a write to a column not named
    // here would also show up.
    const QStringList before = TestRows::DumpAll();
    // All five calls run while the list is built, before the first message is checked. The credit
    // is in fact Pending, so the refusal comes from the empty load and not from its status.
    for (const Outcome &o : {SetPendingCreditColumn(no, QStringLiteral("Tax_Code"), nothing, typed),
                             SetPendingCreditColumn(no, QStringLiteral("Currency"), nothing, typed),
                             SetPendingCreditColumn(no, QStringLiteral("Description"), nothing, typed),
                             StorePendingAmounts(no, nothing, typed, true), StorePendingAmounts(no, nothing, typed, false)})
        EXPECT_EQ(o.text, QStringLiteral("This credit note is no longer pending: nothing has been changed."));
    EXPECT_EQ(TestRows::DumpAll(), before);
}
