#include "stock/StockCount.h"
#include "StockFixture.h"

using namespace Stock;
using Recount = StockTest;

namespace {
struct UnitCase {
    const char *allocated;
    const char *condition;
    const char *location;
    const char *multi;
    const char *status = "In Stock";
};
QVariant cell(const char *s) { return s ? QVariant(QString::fromLatin1(s)) : QVariant(); }
} // namespace

// Available/allocated/faulty for CheckItemQty and for RefreshQty (which counts "INTERNAL").
// Sold units and units at the supplier are never available, but still allocated or faulty.
TEST_F(Recount, CountsByTheRulesOfTheTable)
{
    const qint64 line = addLine();
    const UnitCase cases[] = {
        {"FALSE", "NEW", "SHELF", "FALSE"},    // available
        {"false", "new", "SHELF", "False"},    // available, any letter case
        {"TRUE", "FAULTY", "SHELF", "FALSE"},  // allocated, not faulty
        {"TRUE", "NEW", "SHELF", "FALSE"},     // allocated
        {"FALSE", "Faulty", "SHELF", "FALSE"}, // faulty
        {"FALSE", "NEW", "INTERNAL", "FALSE"}, // only RefreshQty counts it
        {nullptr, "NEW", "SHELF", "FALSE"},    // null Allocated: nowhere
        {"FALSE", nullptr, "SHELF", "FALSE"},  // null Condition: nowhere
        {"FALSE", "NEW", nullptr, "FALSE"},    // null Location: CheckItemQty leaves it out
        {"TRUE", "NEW", "SHELF", "TRUE"},      // a sale row: never counted
        {"FALSE", "NEW", "SHELF", "FALSE", "Sold"},         // sold: not available
        {"FALSE", "NEW", "SHELF", "FALSE", "sold"},         // any letter case
        {"FALSE", "NEW", "Supplier", "FALSE"},              // at the supplier: not available
        {"TRUE", "NEW", "SHELF", "FALSE", "Sold"},          // allocated all the same
        {"FALSE", "FAULTY", "SUPPLIER", "FALSE"},           // faulty all the same
        {"FALSE", "NEW", "SHELF", "FALSE", nullptr},        // no status: available
    };
    int i = 0;
    for (const auto &c : cases)
        addUnit(QStringLiteral("stock_items"), QStringLiteral("U%1").arg(i++), line,
                {{QStringLiteral("Allocated"), cell(c.allocated)},
                 {QStringLiteral("Condition"), cell(c.condition)},
                 {QStringLiteral("Location"), cell(c.location)},
                 {QStringLiteral("Multi_Item"), cell(c.multi)},
                 {QStringLiteral("Status"), cell(c.status)}});
    addUnit(QStringLiteral("released_items"), QStringLiteral("R1"), line);

    ASSERT_TRUE(CheckItemQty(line));
    EXPECT_EQ(counts(line), QStringLiteral("3/3/2"));
    ASSERT_TRUE(RefreshQty(QString()));
    EXPECT_EQ(counts(line), QStringLiteral("5/3/2"));
    ASSERT_TRUE(CheckItemQty(line));
    EXPECT_EQ(counts(line), QStringLiteral("3/3/2"));
}

TEST_F(Recount, LeavesQuantityLinesAloneAndZeroesEmptyLines)
{
    for (const char *multi : {"TRUE", "True", "true"}) {
        const qint64 q = addLine(QStringLiteral("CABLES"), QString::fromLatin1(multi));
        Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 40, Allocated = 3 WHERE id = ?"), {q});
        ASSERT_TRUE(CheckItemQty(q));
        EXPECT_EQ(counts(q), QStringLiteral("40/3/0")) << multi;
    }
    const qint64 empty = addLine();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 7, Allocated = 1, Faulty = 2 WHERE id = ?"), {empty});
    ASSERT_TRUE(CheckItemQty(empty));
    EXPECT_EQ(counts(empty), QStringLiteral("0/0/0"));
    EXPECT_TRUE(CheckItemQty(999999)); // no such line: nothing, no message
    EXPECT_TRUE(seams->messages.isEmpty());

    // A null Multi_Item is a serialised line for CheckItemQty, but not selected by RefreshQty.
    const qint64 nullMulti = addLine();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Multi_Item = NULL, Faulty = 5 WHERE id = ?"), {nullMulti});
    ASSERT_TRUE(RefreshQty(QString()));
    EXPECT_EQ(counts(nullMulti), QStringLiteral("0/0/5"));
    ASSERT_TRUE(CheckItemQty(nullMulti));
    EXPECT_EQ(counts(nullMulti), QStringLiteral("0/0/0"));
}

TEST_F(Recount, RefreshQtyByCategoryReportsProgress)
{
    const qint64 a = addLine(QStringLiteral("LAPTOP"));
    const qint64 b = addLine(QStringLiteral("DESKTOP"));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("A1"), a);
    addUnit(QStringLiteral("stock_items"), QStringLiteral("B1"), b);
    QList<int> events;
    int maximum = -1;
    bool finished = false;
    Progress p{[&](int max) { maximum = max; }, [&](int v, const QString &) { events << v; }, [&] { finished = true; }};

    ASSERT_TRUE(RefreshQty(QStringLiteral("laptop"), p));
    EXPECT_EQ(counts(a), QStringLiteral("1/0/0"));
    EXPECT_EQ(counts(b), QStringLiteral("0/0/0"));
    EXPECT_EQ(maximum, 1);
    EXPECT_EQ(events, QList<int>{0});
    EXPECT_TRUE(finished);

    maximum = -1;
    finished = false;
    ASSERT_TRUE(RefreshQty(QStringLiteral("PRINTER"), p)); // nothing matches: no progress at all
    EXPECT_EQ(maximum, -1);
    EXPECT_FALSE(finished);
}
