// The rows the settings pages write.
#include "data/AppError.h"
#include "core/Currency.h"
#include "data/Database.h"
#include "settings/DataMisc.h"
#include "settings/FinanceAdmin.h"
#include "settings/ProductAdmin.h"
#include "stock/unitplace/UnitPlace.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

using namespace Settings;

namespace {
int Count(const QString &sql, const QVariantList &binds = {}) { return Db::Scalar(sql, binds).toInt(); }
// The units' prices as the settings window has them changed.
const auto reprice = [](Currency percent) { return Stock::RepriceByPercent(percent); };
// The table name goes into the SQL text because a placeholder can bind values but not names; the
// id is bound. Two decimals are forced, so a stored 110 and 110.00 compare alike, and a check of
// the exact stored value has to read the column itself.
QString Price(const QString &table, int id)
{
    return Currency::fromVariant(Db::Scalar(QStringLiteral("SELECT Sales_Price FROM %1 WHERE id = ?").arg(table), {id}))
        .toString(2);
}
} // namespace

class SettingsRows : public DatabaseTest {};

TEST_F(SettingsRows, DataAndMiscFirstAndSecondSave)
{
    // With no row the optional is empty, which differs from the stored empty name further down.
    EXPECT_FALSE(StoredSageODBC().has_value());
    SaveSageODBC(QStringLiteral("Sage Line 50"));
    EXPECT_EQ(StoredSageODBC().value(), QStringLiteral("Sage Line 50"));
    SaveSageODBC(QString());  // an empty name is stored too
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Global_Constants WHERE Type = 'SageODBC'")), 1);
    EXPECT_EQ(StoredSageODBC().value(), QString());
    // In an ODBC connection string a closing brace ends a braced value. The refused name leaves
    // the stored empty one in place.
    EXPECT_THROW(SaveSageODBC(QStringLiteral("a}b")), AppError);
    EXPECT_EQ(StoredSageODBC().value(), QString());

    EXPECT_FALSE(StoredIntermec().has_value());
    SaveIntermec(true);
    // Read from the table directly, since StoredIntermec would hide that the flag is kept as the
    // text TRUE.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT [Value] FROM Global_Constants WHERE Type = 'Intermec'")).toString(),
              QStringLiteral("TRUE"));
    SaveIntermec(false);
    // The second save replaced the first row instead of adding another.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Global_Constants WHERE Type = 'Intermec'")), 1);
    EXPECT_EQ(StoredIntermec().value(), false);
}

TEST_F(SettingsRows, FinanceEntriesCaseAndDuplicates)
{
    EXPECT_EQ(AddFinanceEntry(FinanceKind::Card, QStringLiteral("visa")), AddResult::Added);
    EXPECT_EQ(AddFinanceEntry(FinanceKind::Card, QStringLiteral("Visa")), AddResult::Duplicate);
    // The entry keeps its case and outer spaces, yet "cheque" is its duplicate: the comparison
    // ignores both. A card name, by contrast, is stored in upper case.
    EXPECT_EQ(AddFinanceEntry(FinanceKind::Payment, QStringLiteral(" Cheque ")), AddResult::Added);
    EXPECT_EQ(AddFinanceEntry(FinanceKind::Payment, QStringLiteral("cheque")), AddResult::Duplicate);
    EXPECT_EQ(AddFinanceEntry(FinanceKind::Payment, QString()), AddResult::Ignored);
    EXPECT_EQ(AddFinanceEntry(FinanceKind::Currency, QStringLiteral("o'gbp")), AddResult::Added);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Name FROM Global_Constants WHERE Type = 'Card'")).toString(), QStringLiteral("VISA"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Name FROM Global_Constants WHERE Type = 'Payment'")).toString(),
              QStringLiteral(" Cheque "));
    // The apostrophe would end an SQL literal if the name were pasted into the statement. Removal
    // also works whatever the letter case: o'gbp was added and O'GBP removes it.
    RemoveFinanceEntry(FinanceKind::Currency, QStringLiteral("O'GBP"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Global_Constants WHERE Type = 'Currency'")), 0);

    // The code alone decides a duplicate: t0 is refused although its rate, 5, differs from the
    // 17.5 of T0.
    EXPECT_EQ(AddTaxCode(QStringLiteral("T0"), QStringLiteral("17.5")), AddResult::Added);
    EXPECT_EQ(AddTaxCode(QStringLiteral("t0"), QStringLiteral("5")), AddResult::Duplicate);
    // The index refuses a duplicate that slips past the check (another workstation).
    EXPECT_THROW(Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name) VALUES ('Card', 'visa')")), AppError);
}

// Seeds both sides of the repricing rule: Complete lines and units in stock change, allocated
// units included, while a Pending line and a released unit keep their price. The amounts 9.99 and
// 0.05 are there for the rounding.
class SettingsApply : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Status, Sales_Price) VALUES (1, 'Complete', '100'), "
                                "(2, 'Pending', '100'), (3, 'Complete', '9.99')"));
        TestRows::Write(QStringLiteral("INSERT INTO stock_items (id, Sales_Price, Allocated) VALUES (1, '50', 'TRUE'), (2, '0.05', 'FALSE')"));
        TestRows::Write(QStringLiteral("INSERT INTO released_items (id, Sales_Price) VALUES (1, '50')"));
    }
};

TEST_F(SettingsApply, TenPercentIsAtomicRoundedAndNotCompounded)
{
    // True reports that prices were changed; the later call with 0 percent returns false although
    // it stores the surcharge.
    EXPECT_TRUE(ApplyFinance(QStringLiteral("2.5"), QStringLiteral("10"), reprice));
    EXPECT_EQ(Price(QStringLiteral("stock_batch"), 1), QStringLiteral("110.00"));
    EXPECT_EQ(Price(QStringLiteral("stock_batch"), 2), QStringLiteral("100.00"));
    EXPECT_EQ(Price(QStringLiteral("stock_batch"), 3), QStringLiteral("10.99"));  // 10.989 rounded
    // Unit 1 is allocated and is still repriced: 50 x 1.10 = 55.
    EXPECT_EQ(Price(QStringLiteral("stock_items"), 1), QStringLiteral("55.00"));
    EXPECT_EQ(Price(QStringLiteral("stock_items"), 2), QStringLiteral("0.06"));   // 0.055 half up
    // Stored as rounded, not as the exact 0.055 shown rounded.
    EXPECT_EQ(Currency::fromVariant(Db::Scalar(QStringLiteral("SELECT Sales_Price FROM stock_items WHERE id = 2"))),
              *Currency::parse(QStringLiteral("0.06")));
    // The unit has left stock, so its price stays what it was when released.
    EXPECT_EQ(Price(QStringLiteral("released_items"), 1), QStringLiteral("50.00"));
    EXPECT_EQ(StoredSurcharge().value(), QStringLiteral("2.5"));

    // The box is back at 0: a second Apply changes no price and keeps one surcharge row.
    EXPECT_FALSE(ApplyFinance(QStringLiteral("3"), QStringLiteral("0"), reprice));
    EXPECT_EQ(Price(QStringLiteral("stock_batch"), 1), QStringLiteral("110.00"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Global_Constants WHERE Type = 'SURCHARGE'")), 1);
    EXPECT_EQ(StoredSurcharge().value(), QStringLiteral("3"));

    // The percentage works on the current price: 110.00 less 10 percent is 99.00, not the 100.00
    // the line began with.
    EXPECT_TRUE(ApplyFinance(QStringLiteral("3"), QStringLiteral("-10"), reprice));
    EXPECT_EQ(Price(QStringLiteral("stock_batch"), 1), QStringLiteral("99.00"));
}

// The units are repriced a part at a time: each of a stock larger than any part (its
// rows numbered with gaps) exactly once.
TEST_F(SettingsApply, EveryUnitOfALargeStockRepricedOnce)
{
    // Adds 4500 units with the ids 13, 16, 19 up to 13510, so a part cut by id range holds fewer
    // rows than its range is wide.
    TestRows::Write(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4500) "
                                   "INSERT INTO stock_items (id, Sales_Price, Allocated) SELECT 10 + 3 * i, '10', 'FALSE' FROM n"));
    EXPECT_TRUE(ApplyFinance(QStringLiteral("2.5"), QStringLiteral("10"), reprice));
    // A unit missed would still read 10 and one done twice 12.10, so counting the elevens finds
    // both. The cast lets 11 and 11.00 match as numbers, and id > 10 leaves out the two units from
    // SetUp.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE id > 10 AND CAST(Sales_Price AS REAL) = 11")), 4500);
    EXPECT_EQ(Price(QStringLiteral("stock_items"), 2), QStringLiteral("0.06"));
}

TEST_F(SettingsApply, RefusedOrFailedApplyChangesNothing)
{
    // Both texts are checked before anything is stored: a bad percentage stops a good surcharge
    // and the other way round.
    EXPECT_THROW(ApplyFinance(QStringLiteral("2"), QStringLiteral("10abc"), reprice), AppError);
    EXPECT_THROW(ApplyFinance(QStringLiteral("two"), QStringLiteral("10"), reprice), AppError);
    EXPECT_FALSE(StoredSurcharge().has_value());
    // A failure inside the transaction (a price that cannot be written) rolls back the surcharge and the lines.
    Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON stock_items BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    EXPECT_THROW(ApplyFinance(QStringLiteral("2"), QStringLiteral("10"), reprice), AppError);
    EXPECT_FALSE(StoredSurcharge().has_value());
    // Had the lines been committed apart from the units, this would read 110.00.
    EXPECT_EQ(Price(QStringLiteral("stock_batch"), 1), QStringLiteral("100.00"));
}

TEST_F(SettingsRows, ProductEntries)
{
    // Categories are stored in upper case and compared without regard to case, so Laptops repeats
    // laptops. A name of blanks is ignored without an error.
    EXPECT_EQ(AddProductEntry(ProductKind::Category, QStringLiteral("laptops")), ProductAddResult::Added);
    EXPECT_EQ(AddProductEntry(ProductKind::Category, QStringLiteral("Laptops")), ProductAddResult::Duplicate);
    EXPECT_EQ(AddProductEntry(ProductKind::Category, QStringLiteral("  ")), ProductAddResult::Ignored);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Category FROM categories")).toString(), QStringLiteral("LAPTOPS"));

    // A grade is one character, measured as typed: " A" counts its blank and is too long. A single
    // blank passes that length but is ignored as empty.
    EXPECT_EQ(AddProductEntry(ProductKind::Grade, QStringLiteral("AB")), ProductAddResult::GradeTooLong);
    EXPECT_EQ(AddProductEntry(ProductKind::Grade, QStringLiteral(" A")), ProductAddResult::GradeTooLong);
    EXPECT_EQ(AddProductEntry(ProductKind::Grade, QStringLiteral(" ")), ProductAddResult::Ignored);
    EXPECT_EQ(AddProductEntry(ProductKind::Grade, QStringLiteral("a")), ProductAddResult::Added);
    EXPECT_EQ(AddProductEntry(ProductKind::Condition, QStringLiteral("o'faulty")), ProductAddResult::Added);

    // Unlike a blank category or grade, a blank sub-category is reported as an empty field.
    EXPECT_EQ(AddProductEntry(ProductKind::SubCategory, QStringLiteral(" "), QStringLiteral("LAPTOPS")), ProductAddResult::EmptyField);
    EXPECT_EQ(AddProductEntry(ProductKind::SubCategory, QStringLiteral("Slim"), QStringLiteral("LAPTOPS")), ProductAddResult::Added);
    // A sub-category is unique within its category, so Slim may stand under both LAPTOPS and
    // DESKTOPS, while slim under LAPTOPS is refused.
    EXPECT_EQ(AddProductEntry(ProductKind::SubCategory, QStringLiteral("Slim"), QStringLiteral("DESKTOPS")), ProductAddResult::Added);
    EXPECT_EQ(AddProductEntry(ProductKind::SubCategory, QStringLiteral("slim"), QStringLiteral("LAPTOPS")), ProductAddResult::Duplicate);

    EXPECT_EQ(AddProductEntry(ProductKind::Attribute, QStringLiteral("CPU"), QStringLiteral("LAPTOPS")), ProductAddResult::Added);
    EXPECT_EQ(AddProductEntry(ProductKind::Attribute, QStringLiteral("cpu"), QStringLiteral("DESKTOPS")), ProductAddResult::Added);
    // Removal needs the category as well: cpu takes away the CPU of LAPTOPS and leaves the one of
    // DESKTOPS, whatever the letter case.
    RemoveProductEntry(ProductKind::Attribute, QStringLiteral("cpu"), QStringLiteral("LAPTOPS"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(category) FROM Stock_Attributes")).toString(), QStringLiteral("DESKTOPS"));

    RemoveProductEntry(ProductKind::Condition, QStringLiteral("O'FAULTY"));
    RemoveProductEntry(ProductKind::Condition, QStringLiteral("O'FAULTY"));  // already gone: nothing
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM condition")), 0);

    RemoveProductEntry(ProductKind::Category, QStringLiteral("LAPTOPS"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM categories")), 0);
    // The two rows are Slim under LAPTOPS and Slim under DESKTOPS.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM sub_cat")), 2);  // its sub-categories stay
}
