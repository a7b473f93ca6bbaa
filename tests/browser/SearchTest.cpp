/*
 * These tests check the browser's search statements in two ways: by their SQL text and bound
 * values, and by running them over rows added with Line. The models helpers reduce a result to
 * sorted model names, so the cases do not depend on row order. The filter, quick and advanced
 * searches each take a view, a flag that widens the search beyond the tab, and the tab's category.
 * The last tests cover what money comparisons rest on: turning stored text into an exact number,
 * and the schema's list of money columns.
 */
#include "browser/BrowserSearch.h"
#include "data/AppError.h"
#include "data/Schema.h"
#include "support/TestDatabase.h"
#include "BrowserFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Browser;

namespace {

class BrowserSearchTest : public DatabaseTest {};

// Sorting here lets the expected lists be written in alphabetical order, whatever order the
// statement returns.
QStringList models(const Statement &s)
{
    QStringList out;
    for (const QVariantMap &r : Db::Rows(s.sql, s.binds, Db::PrintCN())) out << r.value("Model_Name").toString();
    out.sort();
    return out;
}

// A refusal is recorded as a failure, but the statement is still run afterwards.
QStringList models(const SearchTerms::Condition &c)
{
    EXPECT_FALSE(c.refused()) << c.refusal.toStdString();
    return models(Statement{c.sql, c.binds});
}

} // namespace

TEST_F(BrowserSearchTest, TheFilterListsHoldDistinctTrimmedValuesOfLinesWithStock)
{
    const QString tab = QStringLiteral("LAPTOPS");
    Line(tab, QStringLiteral("ACME"), QStringLiteral("L1"), 1, 0, 0, {{"Sub_Category", "15 inch"}});
    // This line has allocated stock only, no model, and blanks around its maker. It must still
    // count as ACME and add its specification and sub-category, while adding no model.
    Line(tab, QStringLiteral("  ACME  "), QVariant().toString(), 0, 1, 0,
         {{"Model_Name", QVariant()}, {"Model_Specification", "8GB"}, {"Sub_Category", "13 inch"}});
    // One faulty unit is enough for a line to count as having stock; the NONE line below has no
    // units of any kind and is left out.
    Line(tab, QStringLiteral("Acme"), QStringLiteral("L2"), 0, 0, 1);
    Line(tab, QStringLiteral("O'Neil"), QStringLiteral("ON1"), 2);
    Line(tab, QStringLiteral("NONE"), QStringLiteral("L3"), 0);
    // A null maker adds nothing to the maker list, yet L4 still appears when models are listed
    // without a maker.
    Line(tab, QString(), QStringLiteral("L4"), 1, 0, 0, {{"Manufacturer", QVariant()}});
    Line(QStringLiteral("DESKTOPS"), QStringLiteral("DELTA"), QStringLiteral("D1"), 1);

    // ACME and Acme stay separate, so values are told apart by letter case. The lists follow the
    // order the lines were added, not the alphabet: DELTA comes last below.
    EXPECT_EQ(FilterManufacturers(false, tab), (QStringList{"ACME", "Acme", "O'Neil"}));
    EXPECT_EQ(FilterManufacturers(true, tab), (QStringList{"ACME", "Acme", "O'Neil", "DELTA"}));
    EXPECT_TRUE(FilterManufacturers(false, QStringLiteral("EMPTY")).isEmpty());

    const ModelLists acme = FilterModelLists(tab, QStringLiteral("ACME"));
    EXPECT_EQ(acme.models, QStringList{"L1"});
    // L1 sets no specification of its own, so 2GB RAM is the one StockRows gives it.
    EXPECT_EQ(acme.specifications, QStringList{"2GB RAM"} << "8GB");
    EXPECT_EQ(acme.subCategories, (QStringList{"15 inch", "13 inch"}));
    // An empty maker means no filter on the maker, so models from the whole tab are listed.
    EXPECT_EQ(FilterModelLists(tab, QString()).models, (QStringList{"L1", "L2", "ON1", "L4"}));
}

TEST_F(BrowserSearchTest, FiltersCompareOneColumnInTheSearchView)
{
    const QString tab = QStringLiteral("LAPTOPS");
    // Each line differs in one respect: ON2 has allocated units only, ON3 is in the INTERNAL
    // location, and ON4 is in another category.
    Line(tab, QStringLiteral("O'Neil"), QStringLiteral("ON1"), 2);
    Line(tab, QStringLiteral("O'Neil"), QStringLiteral("ON2"), 0, 2);
    Line(tab, QStringLiteral("O'Neil"), QStringLiteral("ON3"), 1, 0, 0, {{"Location", "INTERNAL"}});
    Line(QStringLiteral("DESKTOPS"), QStringLiteral("O'Neil"), QStringLiteral("ON4"), 1);

    const QString col = QStringLiteral("Manufacturer"), v = QStringLiteral("O'Neil");
    EXPECT_EQ(models(FilterStatement(SearchView::Full, false, tab, col, v)), (QStringList{"ON1", "ON2", "ON3"}));
    EXPECT_EQ(models(FilterStatement(SearchView::Full, true, tab, col, v)), (QStringList{"ON1", "ON2", "ON3", "ON4"}));
    // The sales view drops ON2, which has nothing available or faulty. ON3 stays within its own
    // tab but drops out of the wider search below, where INTERNAL stock is excluded.
    EXPECT_EQ(models(FilterStatement(SearchView::Sales, false, tab, col, v)), (QStringList{"ON1", "ON3"}));
    EXPECT_EQ(models(FilterStatement(SearchView::Sales, true, tab, col, v)), (QStringList{"ON1", "ON4"}));

    // The tab's name is trimmed before it is bound; with the blanks kept, it would match no
    // category.
    const Statement s = FilterStatement(SearchView::Sales, false, QStringLiteral(" LAPTOPS "), col, v);
    EXPECT_EQ(s.binds, (QVariantList{"LAPTOPS", "O'Neil"}));
    EXPECT_EQ(models(s), (QStringList{"ON1", "ON3"}));
    QSqlQuery run = Db::Exec(s.sql, s.binds, Db::PrintCN());
    QStringList columns;
    for (int i = 0; i < run.record().count(); ++i) columns << run.record().fieldName(i);
    // The sales view's columns are fixed here by name and order, so adding or moving one fails
    // this check.
    EXPECT_EQ(columns, (QStringList{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty", "Faulty",
                                    "Cost_Price", "Multi_Item"}));
    // A real column of the table is still rejected if the filter does not offer it.
    EXPECT_THROW(FilterStatement(SearchView::Full, false, tab, QStringLiteral("Location"), v), AppError);
}

TEST_F(BrowserSearchTest, QuickSearchFieldsValuesAndUnknownColumns)
{
    const QString tab = QStringLiteral("LAPTOPS");
    // The batch code is assigned when the line is added, so it is kept for the Batch Code case
    // below.
    const qint64 first = Line(tab, QStringLiteral("ACME"), QStringLiteral("Latitude"), 1);
    Line(tab, QStringLiteral("ACME"), QStringLiteral("PLATINUM"), 1, 0, 0, {{"PO_No", 42}});
    Line(tab, QStringLiteral("ACME"), QStringLiteral("Other"), 1, 0, 0, {{"Model_Specification", QVariant()}});
    Line(QStringLiteral("BUNDLE"), QStringLiteral("ACME"), QStringLiteral("BundleLat"), 1);

    struct Case {
        const char *field;
        QString value;
        QStringList expected;
    };
    // Text fields match anywhere in the value and in any case, so lat finds PLATINUM. BundleLat
    // also contains it but belongs to another tab. The padded 42 shows that the number is trimmed,
    // and O'Neil that an apostrophe finds nothing without breaking the SQL.
    const Case cases[] = {
        {"Model Name", "lat", {"Latitude", "PLATINUM"}},
        // A typed field names its column in any letter case.
        {"manufacturer", "acm", {"Latitude", "Other", "PLATINUM"}},
        {"MODEL name", "lat", {"Latitude", "PLATINUM"}},
        {"Batch Code", QString::number(first), {"Latitude"}},
        {"PO No", " 42 ", {"PLATINUM"}},
        {"Manufacturer", "O'Neil", {}},
        // Blanks pass the empty test: every line whose column holds a value.
        {"Model Specification", "   ", {"Latitude", "PLATINUM"}},
    };
    for (const Case &c : cases) {
        // Adds the field name to a failure message, since the cases share one check.
        SCOPED_TRACE(c.field);
        EXPECT_EQ(models(QuickSearchStatement(SearchView::Full, false, tab, QString::fromLatin1(c.field), c.value)),
                  c.expected);
    }
    EXPECT_EQ(models(QuickSearchStatement(SearchView::Full, false, QStringLiteral("BUNDLE"), "Model Name", "lat")),
              QStringList{"BundleLat"});
    // A batch code is compared with = and not as a pattern. The wider sales search has no category
    // term, so the code is the only bound value.
    const Statement eq = QuickSearchStatement(SearchView::Sales, true, tab, "Batch Code", "125");
    EXPECT_TRUE(eq.sql.endsWith(QStringLiteral("(Location <> 'INTERNAL') AND (Quantity_available > 0 OR Faulty > 0) "
                                               "AND (Batch_Code = ?)")));
    EXPECT_EQ(eq.binds, QVariantList{"125"});
    // The number and the text of the error both matter here, so it is caught by hand; FAIL covers
    // the case where nothing is thrown.
    try {
        QuickSearchStatement(SearchView::Full, false, tab, "Colour; DROP TABLE x", "1");
        FAIL() << "an unknown column must not search";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 3265);
        EXPECT_EQ(e.description(), QStringLiteral("Unknown column: Colour; DROP TABLE x"));
    }
}

TEST(BrowserAdvancedTerms, RowsBecomeTermsOrAreRefused)
{
    // A LIKE value without a star is wrapped in % on both sides and a lone star becomes %, but
    // under <> the star in a*b is kept as typed.
    const AdvancedTerms t = AdvancedSearchTerms({{"Manufacturer", "LIKE", "tosh"},
                                                 {"Model_Name", "=", "*"},
                                                 {"Location", "<>", "a*b"}});
    ASSERT_TRUE(t.refusal.isEmpty());
    ASSERT_EQ(t.terms.size(), 3);
    EXPECT_EQ(t.terms[0].value, QStringLiteral("%tosh%"));
    EXPECT_EQ(t.terms[1].value, QStringLiteral("%"));
    EXPECT_EQ(t.terms[2].value, QStringLiteral("a*b"));
    // One empty value refuses the whole search, even beside a complete row.
    EXPECT_EQ(AdvancedSearchTerms({{"Manufacturer", "LIKE", "x"}, {"Model_Name", "=", ""}}).refusal,
              SearchTerms::EmptyConditionWarning);
    EXPECT_EQ(SearchTerms::EmptyConditionWarning,
              QStringLiteral("Empty condition field may return incorrect results.\r\nUse * symbol for wildcard characters"));
    EXPECT_EQ(AdvancedSearchTerms({{"Manufacturer", "", "x"}}).refusal, SearchTerms::IncompleteRowRefusal);
}

TEST_F(BrowserSearchTest, AdvancedSearchBindsItsTermsAndTheTab)
{
    // As a LIKE pattern LAP_OPS would also match LAPTOPS, the category of T3 below, so T3 shows
    // whether the tab is compared exactly.
    const QString tab = QStringLiteral("LAP_OPS");
    // T1 has no stock at all and must still be found in the full view.
    Line(tab, QStringLiteral("Toshiba"), QStringLiteral("T1"), 0, 0, 0, {{"Cost_Price", "25.50"}});
    Line(tab, QStringLiteral("TOSH"), QStringLiteral("T2"), 3, 0, 0, {{"Cost_Price", "150"}});
    Line(tab, QStringLiteral("ACME"), QStringLiteral("A1"), 3, 0, 0, {{"Cost_Price", "99.9999"}});
    Line(QStringLiteral("LAPTOPS"), QStringLiteral("Tosh"), QStringLiteral("T3"), 3, 0, 0, {{"Cost_Price", "1"}});

    const auto terms = AdvancedSearchTerms({{"Manufacturer", "LIKE", "tosh"}}).terms;
    const SearchTerms::Condition c = AdvancedSearchStatement(SearchView::Full, false, tab, terms);
    // The tab's term comes after the typed ones, so its value has to be the last one bound.
    EXPECT_TRUE(c.sql.endsWith(QStringLiteral(" WHERE (Manufacturer LIKE ?) AND (Category = ?)")));
    EXPECT_EQ(c.binds, (QVariantList{"%tosh%", "LAP_OPS"}));
    // The tab's caption is no pattern: "_" matches no other category.
    EXPECT_EQ(models(c), (QStringList{"T1", "T2"}));
    EXPECT_EQ(models(AdvancedSearchStatement(SearchView::Full, true, tab, terms)), (QStringList{"T1", "T2", "T3"}));

    // The terms are passed straight in, without AdvancedSearchTerms, so the values reach the
    // statement without added wildcards.
    auto money = [&](const char *op, const char *value) {
        return models(AdvancedSearchStatement(SearchView::Full, false, tab, {{"Cost_Price", op, value}}));
    };
    // Compared as text, 25.50 would come after 100 because 2 sorts after 1; T1 is found only if
    // the amounts are compared as numbers.
    EXPECT_EQ(money("<", "100"), (QStringList{"A1", "T1"}));
    EXPECT_EQ(money(">", "99.9999"), QStringList{"T2"});
    EXPECT_EQ(money("=", "25.5"), QStringList{"T1"});
    EXPECT_EQ(money("<>", "150.00"), (QStringList{"A1", "T1"}));
    // LIKE works on the amount as text: 25.50 contains .5, while 150 and 99.9999 do not.
    EXPECT_EQ(money("LIKE", "%.5%"), QStringList{"T1"});
    // Bad amounts, columns and operators come back as a refusal to be shown; the filter and quick
    // searches throw for an unknown column instead.
    EXPECT_TRUE(AdvancedSearchStatement(SearchView::Full, false, tab, {{"Cost_Price", "<", "lots"}}).refused());
    EXPECT_TRUE(AdvancedSearchStatement(SearchView::Full, false, tab, {{"Nope", "=", "1"}}).refused());
    EXPECT_TRUE(AdvancedSearchStatement(SearchView::Full, false, tab, {{"Model_Name", "; --", "1"}}).refused());

    const SearchTerms::Condition sales = AdvancedSearchStatement(SearchView::Sales, false, tab, terms);
    const auto rows = Db::Rows(sales.sql, sales.binds);
    // ASSERT stops the test on an empty result, because first() below needs a row.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().size(), 8);
    EXPECT_FALSE(rows.first().contains("Allo") || rows.first().contains("Stock_Code") || rows.first().contains("Location"));
}

TEST_F(BrowserSearchTest, MoneyTextComparesAsAnExactAmount)
{
    Db::Exec(QStringLiteral("CREATE TABLE m (v TEXT)"));
    // The raw value is the amount times 10,000, held as a whole number: 25.50 gives 255000 and
    // 0.0001 gives 1. Comparing whole numbers avoids floating-point rounding. Blanks, a sign and a
    // missing leading zero are accepted, and null stays null rather than becoming 0.
    const struct {
        QVariant text;
        QVariant raw;
    } cases[] = {{"25.50", 255000}, {"150", 1500000}, {" 12.3456 ", 123456}, {"-0.5", -5000},
                 {".5", 5000},      {"-3", -30000},   {"0.0001", 1},          {QVariant(), QVariant()}};
    for (const auto &c : cases) {
        Db::Exec(QStringLiteral("DELETE FROM m"));
        Db::Exec(QStringLiteral("INSERT INTO m VALUES (?)"), {c.text});
        const QVariant raw = Db::Scalar(QStringLiteral("SELECT ") + SearchTerms::MoneyRawExpression("v") +
                                        QStringLiteral(" FROM m"));
        EXPECT_EQ(raw.isNull(), c.raw.isNull()) << c.text.toString().toStdString();
        if (!c.raw.isNull()) { EXPECT_EQ(raw.toLongLong(), c.raw.toLongLong()) << c.text.toString().toStdString(); }
    }
}

TEST_F(BrowserSearchTest, TheSchemaNamesItsMoneyColumns)
{
    EXPECT_EQ(Db::MoneyColumns(QStringLiteral("stock_batch")),
              (QStringList{"Cost_Price", "Sales_Price", "Bundle_Price"}));
    // The column is typed in lower case on purpose: the lookup ignores letter case.
    EXPECT_TRUE(Db::IsMoneyColumn(QStringLiteral("Contacts"), QStringLiteral("balance")));
    EXPECT_FALSE(Db::IsMoneyColumn(QStringLiteral("stock_batch"), QStringLiteral("Quantity_available")));
    // Checks the money list against the real columns of each table, so a renamed or misspelt
    // column is reported by table and name.
    for (const QString &table : Db::SchemaTables()) {
        const QStringList cols = SearchTerms::TableColumns(table);
        for (const QString &m : Db::MoneyColumns(table))
            EXPECT_TRUE(cols.contains(m, Qt::CaseInsensitive)) << (table + "." + m).toStdString();
    }
}
