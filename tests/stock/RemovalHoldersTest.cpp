// Nothing is removed that an order, a despatch or a return still holds: each removal
// (the units list's Remove All, the quantity window's Remove, the unit window's Release)
// against a unit and a quantity sale row of each holder is refused with the holder named
// and the way on, and nothing written; or, where nothing holds the row, done, with every
// line's counts what a recount makes of them. The holder's own next step then still
// finds its row.
#include "returns/Disposals.h"
#include "stock/QuantityLine.h"
#include "stock/StockCount.h"
#include "stock/StockItemEdit.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/UnitRelease.h"
#include "StockFixture.h"

#include <functional>

using Seams::Answer;

namespace {

constexpr qint64 kPendingOrder = 1, kOrderInDespatch = 2, kDespatch = 40, kOpenReturn = 3, kClosedReturn = 4;

// Where a holder puts its unit and its quantity sale row, and how it is named.
const struct HolderCase {
    const char *name;
    const char *unit;     // a unit of a serialised line of its own
    const char *saleRow;  // a sale row of a quantity line of its own
    const char *is;       // empty: nothing holds them
    const char *way;
} kHolders[] = {
    {"PendingOrder", "SO", "QSO", "is on Sales Order 1", "take it off Sales Order 1 first"},
    {"OrderInDespatch", "DS", "QDS", "is on Despatch 40", "complete or cancel Despatch 40 first"},
    {"PendingReturn", "RT", "QRT", "is on Return 3", "complete Return 3 first"},
    // Repaired, then restocked: in stock with no return number, still listed by the return.
    {"RepairedThenRestocked", "RR", "QRR", "is on Return 3", "complete Return 3 first"},
    {"AtTheSupplier", "SP", "QSP", "is with the supplier for Return 3", "complete Return 3 first"},
    {"AtTheSupplierReturnComplete", "SQ", "QSQ", "", ""},
    {"Nothing", "FR", "QFR", "", ""},
};

class Removals : public StockTest {
public:
    void SetUp() override
    {
        StockTest::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status, Customer_No) VALUES (1, 'Pending', 'BAY01'), "
                                "(2, 'In Despatch', 'BAY01'), (9, 'Complete', 'BAY01')"));
        Db::Exec(QStringLiteral("INSERT INTO despatch (Despatch_No, Sales_Order_No, Status) VALUES (?, 2, 'Pending')"), {kDespatch});
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, Status, Customer_No) VALUES (?, 'Pending', 'BAY01'), "
                                "(?, 'Pending', 'BAY01')"),
                 {kOpenReturn, kClosedReturn});
        for (const HolderCase &h : kHolders) {
            const QString unit = QString::fromLatin1(h.unit), row = QString::fromLatin1(h.saleRow);
            const qint64 line = addLine();
            const qint64 cables = addLine(QStringLiteral("CABLES"), QStringLiteral("TRUE"));
            lines.insert(unit, line);
            lines.insert(row, cables);
            // A free unit beside each held one.
            addUnit(QStringLiteral("stock_items"), unit + QStringLiteral("-FREE"), line);
            hold(h.name, unit, line, {});
            hold(h.name, row, cables, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 2}});
            ASSERT_TRUE(Stock::CheckItemQty(line));
        }
        Db::Exec(QStringLiteral("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?"), {kClosedReturn});
    }

    // The row as its holder leaves it: on the order, on its despatch, put back or sent to
    // the supplier by the return (from a sale of the completed order 9).
    void hold(const char *holder, const QString &barcode, qint64 line, QVariantMap row)
    {
        const QLatin1String h(holder);
        const bool saleRow = !row.isEmpty();
        // Of a quantity line's 10: 2 on the order, or sold.
        if (saleRow) Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 8 WHERE Batch_Code = ?"), {line});
        if (h == QLatin1String("Nothing")) {
            // A quantity line nothing holds has no sale rows at all.
            if (saleRow) Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 10 WHERE Batch_Code = ?"), {line});
            else addUnit(QStringLiteral("stock_items"), barcode, line);
            return;
        }
        if (h == QLatin1String("PendingOrder") || h == QLatin1String("OrderInDespatch")) {
            row.insert(QStringLiteral("Allocated"), QStringLiteral("TRUE"));
            if (saleRow) Db::Exec(QStringLiteral("UPDATE stock_batch SET Allocated = 2 WHERE Batch_Code = ?"), {line});
            row.insert(QStringLiteral("Sales_Order_No"), h == QLatin1String("PendingOrder") ? kPendingOrder : kOrderInDespatch);
            if (h == QLatin1String("OrderInDespatch")) row.insert(QStringLiteral("Despatch_No"), kDespatch);
            addUnit(QStringLiteral("stock_items"), barcode, line, row);
            return;
        }
        const qint64 ret = h == QLatin1String("AtTheSupplierReturnComplete") ? kClosedReturn : kOpenReturn;
        row.insert(QStringLiteral("Sales_Order_No"), 9);
        row.insert(QStringLiteral("Status"), QStringLiteral("Sold"));
        row.insert(QStringLiteral("Return_No"), ret);
        addUnit(QStringLiteral("released_items"), barcode, line, row);
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (?, ?, ?)"),
                 {ret, barcode, row.value(QStringLiteral("Quantity"), 1)});
        if (h == QLatin1String("RepairedThenRestocked")) {
            const Outcome repaired = Returns::UnitRepaired(ret, barcode);
            ASSERT_TRUE(repaired.ok()) << barcode.toStdString() << " " << repaired.text.toStdString();
        }
        const Outcome o = h == QLatin1String("PendingReturn") || h == QLatin1String("RepairedThenRestocked")
                              ? Returns::RepairAndRestock(ret, barcode)
                              : Returns::SendToSupplier(ret, barcode);
        ASSERT_TRUE(o.ok()) << barcode.toStdString() << " " << o.text.toStdString();
        if (h == QLatin1String("RepairedThenRestocked") && !saleRow) {
            ASSERT_EQ(StockRows::Count(QStringLiteral("stock_items"), barcode), 1);
            ASSERT_TRUE(Db::Scalar(QStringLiteral("SELECT Return_No FROM stock_items WHERE Barcode_No = ?"), {barcode}).isNull());
        }
    }

    // A sale row of the line, sold on order 9 and listed by the open return.
    void listedSaleRow(const QString &barcode, qint64 line, int quantity)
    {
        addUnit(QStringLiteral("released_items"), barcode, line,
                {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), quantity},
                 {QStringLiteral("Status"), QStringLiteral("Sold")}, {QStringLiteral("Sales_Order_No"), 9},
                 {QStringLiteral("Return_No"), kOpenReturn}});
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (?, ?, ?)"),
                 {kOpenReturn, barcode, quantity});
    }

    qint64 lineId(qint64 batch) const
    {
        return Db::Scalar(QStringLiteral("SELECT id FROM stock_batch WHERE Batch_Code = ?"), {batch}).toLongLong();
    }

    ScriptedSeams &desk() { return *seams; }

    QMap<QString, qint64> lines; // by the barcode of its held row
};

// A removal of the line (or unit) that the barcode stands for: what it was told, or
// nothing when done.
struct RemovalCase {
    const char *name;
    const char *because; // how its refusal goes on after "so"
    std::function<std::optional<QString>(Removals &, const QString &barcode, qint64 line)> run;
};

std::optional<QString> told(const Outcome &o) { return o.ok() ? std::nullopt : std::optional<QString>(o.text); }

const RemovalCase kRemovals[] = {
    {"RemoveAll", "the units of this line cannot be removed",
     [](Removals &, const QString &, qint64 line) { return told(StockItemEdit::RemoveAllUnits(line)); }},
    {"LineRemove", "this stock line cannot be removed",
     [](Removals &f, const QString &, qint64 line) { return told(QuantityLine::RemoveLine(f.lineId(line), line)); }},
    {"Release", "it cannot be released",
     [](Removals &f, const QString &barcode, qint64) -> std::optional<QString> {
         f.desk().answers << Answer::Yes;
         f.desk().inputs << QStringLiteral("scrapped");
         if (Stock::ReleaseUnit(barcode, QStringLiteral("In Stock"), QStringLiteral("NEW")) == Stock::UnitAction::Done) return std::nullopt;
         return f.desk().lastMessage();
     }},
};

QString refusal(const HolderCase &h, const QString &barcode, const char *because)
{
    return QStringLiteral("Item %1 %2, so %3: %4. Nothing has been changed.")
        .arg(barcode, QLatin1String(h.is), QLatin1String(because), QLatin1String(h.way));
}

class EveryRemoval : public Removals, public ::testing::WithParamInterface<std::tuple<int, int, bool>> {};

TEST_P(EveryRemoval, IsRefusedNamingTheHolderOrDoneWithTheCountsARecount)
{
    const auto [holder, removal, saleRow] = GetParam();
    const HolderCase &h = kHolders[holder];
    const RemovalCase &r = kRemovals[removal];
    const QString barcode = QString::fromLatin1(saleRow ? h.saleRow : h.unit);
    const qint64 line = lines.value(barcode);
    const bool inStock = StockRows::Count(QStringLiteral("stock_items"), barcode) == 1;
    const bool held = qstrlen(h.is) > 0;
    const QStringList before = TestRows::DumpAll();

    const std::optional<QString> refused = r.run(*this, barcode, line);

    // Only the line's removal reaches a sale row that has left stock.
    const bool reaches = inStock || QLatin1String(r.name) == QLatin1String("LineRemove");
    if (held && reaches) {
        EXPECT_EQ(refused, refusal(h, barcode, r.because));
        // Nothing was asked first.
        EXPECT_EQ(seams->messageTexts().size(), QLatin1String(r.name) == QLatin1String("Release") ? 1 : 0);
        EXPECT_EQ(TestRows::DumpAll(), before);
    } else if (QLatin1String(r.name) == QLatin1String("Release") && !inStock) {
        EXPECT_EQ(refused, QStringLiteral("This machine is not in the Stock Database and is already Released/Sold"));
        EXPECT_EQ(TestRows::DumpAll(), before);
    } else {
        EXPECT_FALSE(refused.has_value()) << refused.value_or(QString()).toStdString();
    }
    StockRows::ExpectCountsAreARecount(lines);
    // What holds the row still finds it where it left it.
    if (QLatin1String(h.name) == QLatin1String("PendingReturn") || QLatin1String(h.name) == QLatin1String("AtTheSupplier")) {
        EXPECT_TRUE(Returns::UnitRepaired(kOpenReturn, barcode).ok());
    }
    if (held) {
        EXPECT_NE(QuantityLine::LineRow(line)->value(QStringLiteral("Status")).toString(), QStringLiteral("Deleted"));
    }
}

INSTANTIATE_TEST_SUITE_P(HoldersAndRemovals, EveryRemoval,
                         ::testing::Combine(::testing::Range(0, int(std::size(kHolders))), ::testing::Range(0, int(std::size(kRemovals))),
                                            ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, int, bool>> &info) {
                             return std::string(kHolders[std::get<0>(info.param)].name) + "_" + kRemovals[std::get<1>(info.param)].name +
                                    (std::get<2>(info.param) ? "_SaleRow" : "_Unit");
                         });

// Remove All says how many of the line's units are held, and names the first.
TEST_F(Removals, RemoveAllSaysHowManyUnitsAreHeld)
{
    addUnit(QStringLiteral("stock_items"), QStringLiteral("SO2"), lines.value(QStringLiteral("SO")),
            {{QStringLiteral("Sales_Order_No"), kOrderInDespatch}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
             {QStringLiteral("Despatch_No"), kDespatch}});
    const QStringList before = TestRows::DumpAll();
    EXPECT_EQ(StockItemEdit::RemoveAllUnits(int(lines.value(QStringLiteral("SO")))).text,
              QStringLiteral("2 items of this line are held, so the units of this line cannot be removed. The first, item SO, "
                             "is on Sales Order 1: take it off Sales Order 1 first. Nothing has been changed."));
    EXPECT_EQ(TestRows::DumpAll(), before);
}

// The unit window's Restock of a sale row that a return still pending lists puts what
// is still out back, and leaves the row for the return's window.
TEST_F(Removals, ARestockByHandLeavesTheSaleRowAReturnStillLists)
{
    const qint64 cables = lines.value(QStringLiteral("QFR"));
    listedSaleRow(QStringLiteral("QSCAN"), cables, 2);
    desk().answers << Answer::Yes;
    ASSERT_EQ(Stock::RestockUnit(QStringLiteral("QSCAN")), Stock::UnitAction::Done);
    EXPECT_EQ(counts(cables), QStringLiteral("12/0/0"));
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("QSCAN")), 1);
    EXPECT_TRUE(Returns::UnitRepaired(kOpenReturn, QStringLiteral("QSCAN")).ok());
    // Once the return is done with it, the next sale row restocked by hand goes.
    Db::Exec(QStringLiteral("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?"), {kOpenReturn});
    listedSaleRow(QStringLiteral("QDONE"), cables, 1);
    desk().answers << Answer::Yes;
    ASSERT_EQ(Stock::RestockUnit(QStringLiteral("QDONE")), Stock::UnitAction::Done);
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("QDONE")), 0);
    EXPECT_EQ(counts(cables), QStringLiteral("13/0/0"));
}

// A line marked deleted (as an older file may hold one) takes nothing back: the put-back
// says so and changes nothing, from the return and from the unit window alike.
TEST_F(Removals, APutBackIntoALineThatIsGoneSaysSoAndChangesNothing)
{
    const qint64 cables = lines.value(QStringLiteral("QFR"));
    listedSaleRow(QStringLiteral("QGONE"), cables, 2);
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Status = 'Deleted' WHERE Batch_Code = ?"), {cables});
    const QString gone = QStringLiteral("Stock line %1 has been removed, so nothing can go back into it. Nothing has been changed.").arg(cables);
    const QStringList before = TestRows::DumpAll();
    const Outcome fromReturn = Returns::RepairAndRestock(kOpenReturn, QStringLiteral("QGONE"));
    EXPECT_EQ(fromReturn.text, gone);
    EXPECT_EQ(TestRows::DumpAll(), before);
    seams->answers << Answer::Yes;
    EXPECT_EQ(Stock::RestockUnit(QStringLiteral("QGONE")), Stock::UnitAction::Failed);
    EXPECT_EQ(seams->lastMessage(), gone);
    EXPECT_EQ(TestRows::DumpAll(), before);
}

} // namespace
