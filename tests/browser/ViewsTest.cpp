/*
 * Checks the rules behind the stock browser without opening a window: which list a user gets, what
 * statement fills it, and what a chosen row opens. The role and row decisions depend on their
 * arguments alone, so they run as tables of named cases with no database. The statement tests
 * insert lines through the fixture, run the built SQL with its binds on the control connection and
 * compare what comes back. Model names serve there as row labels, so one list of strings shows
 * both which lines passed the filter and in what order.
 */
#include "browser/BrowserViews.h"
#include "browser/LineOpening.h"
#include "data/AppError.h"
#include "support/TestDatabase.h"
#include "BrowserFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Browser;

namespace {

// GoogleTest demands one fixture class per suite, so the tests that need the database use this
// name and the plain TEST cases use suites of their own.
class BrowserViews : public DatabaseTest {};

// Runs the statement exactly as built, binds included, and keeps the order of the rows, so a
// comparison with a list also checks the sorting.
QStringList listed(const ListQuery &q)
{
    QStringList out;
    for (const QVariantMap &r : Db::Rows(q.statement.sql, q.statement.binds, Db::ControlCN()))
        out << r.value(QStringLiteral("Model_Name")).toString();
    return out;
}

} // namespace

// Each case goes through ChooseListView first, and the view it returns, not the expected one, is
// passed on to ListQueryFor. A wrong choice therefore also shows up in the binds and layout
// checks.
TEST(BrowserViewChoice, RolesShowAllAndPickingGiveTheViewItsBindsAndLayout)
{
    struct Case {
        const char *name;
        bool bundle, admin, bookIn, sell, picking, showAll;
        ListView view;
        // Column numbers count from 0 in the statement's order, and -1 stands for no such column.
        // For Admin, 7 is Cost_Price, 3 is Model_Specification and 8 is Multi_Item; Normal has no
        // Allocated column, so its numbers are 6, 3 and 7.
        int binds, money, wide, narrow, rowHeight;
        const char *step;
    };
    // One bind means the list is limited to the tab's category. Show All drops it to 0, except in
    // BookInSales, which keeps its bind even with Show All on. Picking turns a user with both
    // booking in and sales into a Normal one, but leaves an admin on Admin.
    const Case cases[] = {
        {"bundle tab wins over admin", true, true, true, true, false, false, ListView::Bundle, 0, 2, 1, -1, 300, ""},
        {"admin on a tab", false, true, false, false, false, false, ListView::Admin, 1, 7, 3, 8, 500, "Admin"},
        {"admin keeps his view while picking", false, true, true, true, true, true, ListView::Admin, 0, 7, 3, 8, 500,
         "Admin showAll"},
        {"no rights at all", false, false, false, false, false, false, ListView::Normal, 1, -1, 3, 7, 500, "normal"},
        {"seller without booking in", false, false, false, true, false, true, ListView::Normal, 0, 6, 3, 7, 500,
         "normal"},
        {"booking in and sales picking", false, false, true, true, true, false, ListView::Normal, 1, 6, 3, 7, 500,
         "normal"},
        {"booking in and sales ignore Show All", false, false, true, true, false, true, ListView::BookInSales, 1, 6, 3,
         7, 500, "engineerCheck salesCheck"},
        {"booking in alone, Show All", false, false, true, false, false, true, ListView::BookIn, 0, -1, 3, 7, 500,
         "engineerCheck"},
        {"booking in alone on a tab", false, false, true, false, false, false, ListView::BookIn, 1, -1, 3, 7, 500,
         "engineerCheck"},
    };
    for (const Case &c : cases) {
        // The checks in the loop share their source lines, so the trace is what tells which case
        // failed.
        SCOPED_TRACE(c.name);
        // The roles are filled by position: admin, booking in, sales, picking.
        const Roles roles{c.admin, c.bookIn, c.sell, c.picking};
        const ListView view = ChooseListView(c.bundle, roles);
        EXPECT_EQ(view, c.view);
        const ListQuery q = ListQueryFor(view, c.showAll, QStringLiteral("O'Neil"), c.sell);
        EXPECT_EQ(q.statement.binds.size(), c.binds);
        // The bundle and Show All statements have no binds, and first() must not be called on an
        // empty list.
        if (c.binds) { EXPECT_EQ(q.statement.binds.first().toString(), QStringLiteral("O'Neil")); }
        // The apostrophe would end an SQL string literal early, so the category may travel only as
        // a bound value and not as part of the text.
        EXPECT_FALSE(q.statement.sql.contains(QStringLiteral("O'Neil")));
        EXPECT_EQ(q.layout.moneyColumn, c.money);
        EXPECT_EQ(q.layout.wideColumn, c.wide);
        EXPECT_EQ(q.layout.narrowColumn, c.narrow);
        EXPECT_EQ(q.layout.rowHeight, c.rowHeight);
        EXPECT_EQ(q.stepText, QString::fromLatin1(c.step));
        EXPECT_EQ(q.stockView, !c.bundle);
    }
}

TEST_F(BrowserViews, TheStatementsBindTheCategory)
{
    // The two lines differ only in category and model, so a statement that lost its category
    // condition would list OUT as well.
    Line(QStringLiteral("X"), QStringLiteral("ACME"), QStringLiteral("IN"), 2);
    Line(QStringLiteral("Y"), QStringLiteral("ACME"), QStringLiteral("OUT"), 2);
    // The grid's columns come in the statement's order.
    const auto columns = [](const ListQuery &q) {
        // The names are read from the query's record because Db::Rows returns maps, and a
        // QVariantMap sorts its keys, which would hide the column order.
        QSqlQuery run = Db::Exec(q.statement.sql, q.statement.binds);
        QStringList names;
        for (int i = 0; i < run.record().count(); ++i) names << run.record().fieldName(i);
        return names;
    };
    const ListQuery admin = ListQueryFor(ListView::Admin, false, QStringLiteral("X"), false);
    const ListQuery normal = ListQueryFor(ListView::Normal, false, QStringLiteral("X"), false);
    for (const ListQuery *q : {&admin, &normal}) {
        EXPECT_EQ(q->statement.binds, QVariantList{QStringLiteral("X")});
        EXPECT_EQ(listed(*q), QStringList{QStringLiteral("IN")});
    }
    // The layout's column numbers point into this order, so a column added or moved here shifts
    // the money, wide and narrow columns too. Admin has Allocated and Stock_Code on top of what
    // Normal shows.
    EXPECT_EQ(columns(admin), (QStringList{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                           "Allocated", "Faulty", "Cost_Price", "Multi_Item", "Stock_Code", "Location"}));
    EXPECT_EQ(columns(normal), (QStringList{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                                            "Faulty", "Cost_Price", "Multi_Item", "Location"}));
}

TEST_F(BrowserViews, EachViewListsItsLinesInManufacturerAndModelOrder)
{
    // The numbers after the model are the available, allocated and faulty counts. B1 has stock, Z9
    // has none at all, A1 has one allocated unit only, and DEL has stock but is marked deleted.
    Line(QStringLiteral("LAPTOPS"), QStringLiteral("TOSH"), QStringLiteral("B1"), 2);
    Line(QStringLiteral("LAPTOPS"), QStringLiteral("ACME"), QStringLiteral("Z9"), 0);
    Line(QStringLiteral("LAPTOPS"), QStringLiteral("ACME"), QStringLiteral("A1"), 0, 1);
    Line(QStringLiteral("LAPTOPS"), QStringLiteral("ACME"), QStringLiteral("DEL"), 3, 0, 0,
         {{QStringLiteral("Status"), QStringLiteral("Deleted")}});
    Line(QStringLiteral("O'Neil"), QStringLiteral("ACME"), QStringLiteral("QUOTE"), 1);
    Line(QStringLiteral("DESKTOPS"), QStringLiteral("ACME"), QStringLiteral("D1"), 4);

    const QString tab = QStringLiteral("LAPTOPS");
    // An admin sees lines without stock, so A1 and Z9 stay, while the deleted line is left out.
    // Both ACME lines come before TOSH although B1 would sort ahead of Z9 by model.
    EXPECT_EQ(listed(ListQueryFor(ListView::Admin, false, tab, false)),
              (QStringList{"A1", "Z9", "B1"}));
    // Show All lifts the category limit and lets the deleted line in as well.
    EXPECT_EQ(listed(ListQueryFor(ListView::Admin, true, tab, false)),
              (QStringList{"A1", "D1", "DEL", "QUOTE", "Z9", "B1"}));
    // Normal asks for available units, so A1 with its single allocated unit drops out.
    EXPECT_EQ(listed(ListQueryFor(ListView::Normal, false, tab, true)), (QStringList{"B1"}));
    // Booking in also accepts a line that has allocated units only; just Z9, with nothing in any
    // count, is missing.
    EXPECT_EQ(listed(ListQueryFor(ListView::BookIn, false, tab, false)), (QStringList{"A1", "B1"}));
    EXPECT_EQ(listed(ListQueryFor(ListView::Admin, false, QStringLiteral("O'Neil"), false)), (QStringList{"QUOTE"}));
    EXPECT_TRUE(listed(ListQueryFor(ListView::Admin, false, QStringLiteral("EMPTY"), false)).isEmpty());
}

TEST_F(BrowserViews, ABundleShowsItsLowestLinesTextAndItsLowestCount)
{
    // P1 and P2 share bundle 7 but differ in text, price and count, so the result shows which line
    // each value was taken from.
    Line(QStringLiteral("BUNDLE"), QStringLiteral("ACME"), QStringLiteral("P1"), 5, 0, 0,
         {{QStringLiteral("Bundle_No"), 7}, {QStringLiteral("Bundle_Des"), QStringLiteral("First")},
          {QStringLiteral("Bundle_Price"), QStringLiteral("99.5")}});
    Line(QStringLiteral("BUNDLE"), QStringLiteral("ACME"), QStringLiteral("P2"), 2, 0, 0,
         {{QStringLiteral("Bundle_No"), 7}, {QStringLiteral("Bundle_Des"), QStringLiteral("Second")},
          {QStringLiteral("Bundle_Price"), QStringLiteral("10")}});
    Line(QStringLiteral("BUNDLE"), QStringLiteral("ACME"), QStringLiteral("P3"), 1, 0, 0,
         {{QStringLiteral("Bundle_No"), 3}, {QStringLiteral("Bundle_Des"), QStringLiteral("Other")}});
    // Bundle numbers 0 and NULL both mean that the line belongs to no bundle, so P4 and P5 may not
    // form a group.
    Line(QStringLiteral("BUNDLE"), QStringLiteral("ACME"), QStringLiteral("P4"), 1, 0, 0, {{QStringLiteral("Bundle_No"), 0}});
    Line(QStringLiteral("BUNDLE"), QStringLiteral("ACME"), QStringLiteral("P5"), 1, 0, 0,
         {{QStringLiteral("Bundle_No"), QVariant()}});

    const ListQuery q = ListQueryFor(ListView::Bundle, false, QStringLiteral("BUNDLE"), false);
    const auto rows = Db::Rows(q.statement.sql, q.statement.binds);
    // Stops the test here on a wrong count, since the checks below index both rows.
    ASSERT_EQ(rows.size(), 2);
    // The keys come sorted by name from the map; this checks which columns exist, not their order
    // in the grid.
    EXPECT_EQ(rows[0].keys(), (QStringList{"Bundle_Des", "Bundle_No", "Bundle_Price", "Bundle_Qty"}));
    EXPECT_EQ(rows[0].value("Bundle_No").toInt(), 3);
    EXPECT_EQ(rows[1].value("Bundle_No").toInt(), 7);
    EXPECT_EQ(rows[1].value("Bundle_Des").toString(), QStringLiteral("First"));
    EXPECT_EQ(rows[1].value("Bundle_Price").toString(), QStringLiteral("99.5"));
    // A bundle can be made up only as often as its scarcest part allows: the lower of 5 and 2 is
    // 2.
    EXPECT_EQ(rows[1].value("Bundle_Qty").toInt(), 2);
}

TEST_F(BrowserViews, ReorderLinesAreThoseFlaggedAtOrBelowTheirLevel)
{
    // Each line has the same model, so they are told apart only by the code that Line returns.
    auto line = [](int available, const QVariant &flag, const QVariant &level) {
        return Line(QStringLiteral("LAPTOPS"), QStringLiteral("ACME"), QStringLiteral("R"), available, 0, 0,
                    {{QStringLiteral("Reorder"), flag}, {QStringLiteral("Reorder_Level"), level}});
    };
    // The level itself counts: 2 available at level 2 is due, while 3 at level 2 is not. The flag
    // is read in any letter case, and a NULL flag or NULL level keeps a line out even with nothing
    // in stock.
    const qint64 atLevel = line(2, QStringLiteral("TRUE"), 2);
    line(3, QStringLiteral("TRUE"), 2);
    line(2, QStringLiteral("FALSE"), 2);
    const qint64 lower = line(0, QStringLiteral("true"), 1);
    line(0, QVariant(), 1);
    line(0, QStringLiteral("TRUE"), QVariant());
    EXPECT_EQ(ReorderCodes(Db::ControlCN()), (QSet<qint64>{atLevel, lower}));
}

TEST(BrowserViewChoice, SearchViewAndUnitsListByRole)
{
    struct Case {
        const char *name;
        bool admin, bookIn, sell;
        const char *user;
        SearchView search;
        bool everyUnit, everyReleased;
    };
    // Full search goes to an admin, or to booking in without sales. Every unit in stock goes to
    // those without Sales who are admin or booking in, and to an admin whose user name is the
    // maintenance name. Released units depend on the admin role alone.
    const Case cases[] = {
        {"maintenance administrator", true, false, true, "keeper", SearchView::Full, true, true},
        {"maintenance name without admin", false, false, true, "keeper", SearchView::Sales, false, false},
        {"administrator with Sales", true, true, true, "anne", SearchView::Full, false, true},
        {"administrator without Sales", true, true, false, "anne", SearchView::Full, true, true},
        {"seller", false, false, true, "sam", SearchView::Sales, false, false},
        {"booking in and sales", false, true, true, "sam", SearchView::Sales, false, false},
        {"booking in alone", false, true, false, "bob", SearchView::Full, true, false},
        {"none of the roles", false, false, false, "nobody", SearchView::Sales, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Roles r{c.admin, c.bookIn, c.sell, false};
        EXPECT_EQ(ChooseSearchView(r), c.search);
        const UnitsChoice u = ChooseUnitsList(r, QString::fromLatin1(c.user), QStringLiteral("keeper"));
        EXPECT_EQ(u.everyUnitInStock, c.everyUnit);
        EXPECT_EQ(u.everyReleasedUnit, c.everyReleased);
    }
    // The maintenance name compares exactly.
    EXPECT_FALSE(ChooseUnitsList({true, false, false, false}, QStringLiteral("Keeper"), QStringLiteral("keeper"))
                     .everyUnitInStock);
}

TEST(BrowserLineOpening, TheRowDecidesWhatOpens)
{
    // The marks "> " and "< " are what a sorted column carries in its heading, and reading a row
    // must still find Batchcode and Qty behind them.
    const QStringList admin{"> Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "< Qty",
                            "Allocated", "Faulty", "Cost_Price", "Multi_Item", "Stock_Code", "Location"};
    // The search grid heads its allocated count "Allo", which must be read as the same count as
    // "Allocated".
    const QStringList search{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                             "Allo", "Faulty", "Cost_Price", "Multi_Item", "Location"};
    const QStringList sales{"Batchcode", "Manufacturer", "Model_Name", "Model_Specification", "Qty",
                            "Faulty", "Cost_Price", "Multi_Item"};
    struct Case {
        const char *name;
        QStringList headings, cells;
        bool picking;
        Opening expected;
    };
    // The order of the decisions matters: a missing code comes first, then the quantity flag, then
    // the counts. With all counts at 0 the released units open, picking or not. With nothing
    // available but something allocated or faulty, only a picking user is asked first.
    const Case cases[] = {
        {"empty code", sales, {"", "A", "M", "S", "3", "0", "1", "FALSE"}, false, Opening::MissingCode},
        {"blank code", sales, {"  ", "A", "M", "S", "3", "0", "1", "FALSE"}, false, Opening::MissingCode},
        {"quantity line in any case", sales, {"5", "A", "M", "S", "3", "0", "1", "True"}, false, Opening::QuantityLine},
        {"nothing in stock", admin, {"5", "A", "M", "S", "0", "0", "0", "FALSE", "", ""}, false, Opening::Released},
        {"nothing in stock while picking", admin, {"5", "A", "M", "S", "0", "0", "0", "FALSE"}, true,
         Opening::Released},
        {"allocated only while picking", search, {"5", "A", "M", "S", "0", "2", "0", "FALSE"}, true,
         Opening::AskPicking},
        {"allocated only, not picking", search, {"5", "A", "M", "S", "0", "2", "0", "FALSE"}, false, Opening::Units},
        {"faulty only while picking (no allocated column)", sales, {"5", "A", "M", "S", "0", "1", "0", "FALSE"}, true,
         Opening::AskPicking},
        {"available while picking", admin, {"5", "A", "M", "S", "3", "0", "0", "FALSE"}, true, Opening::Units},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecideOpening(ReadGridRow(c.headings, c.cells), c.picking), c.expected);
    }
    // The blanks around the manufacturer are trimmed on reading.
    const GridRow r = ReadGridRow(search, {"9", " ACME ", "M", "S", "1", "2", "3", "FALSE"});
    EXPECT_EQ(r.manufacturer, QStringLiteral("ACME"));
    // Folds three counts into one number, 1 * 100 + 2 * 10 + 3, so that swapped columns would give
    // something other than 123.
    EXPECT_EQ(r.available * 100 + r.allocated * 10 + r.faulty, 123);
    // A count that is no number is an error and is not taken as 0, which could pass for a line
    // without stock.
    EXPECT_THROW(ReadGridRow(sales, {"9", "A", "M", "S", "x", "0", "0", "FALSE"}), AppError);
}
