// A seeded random walk over the unit place's steps: every path of the order's table,
// new orders, the hand-over and completion, returns with and without a fault, their
// credits and disposals, the credit's popups, the unit window's Restock and new cost,
// and the repair tool. After every step: each unit lies in one table, every line's
// counts equal a recount, every pending order's totals are what its lines and charges
// come to, a refused step wrote nothing, and the repair tool left every unit put back
// where it was. The walk starts from the order's fixture with one sale more, made and
// open on a return. A failure prints the seed and the shortest failing sequence found;
// OSTREVAN_WALK_SEED=<n> walks that seed alone.
#include "OrderPaths.h"

#include "returns/Disposals.h"
#include "returns/Returns.h"
#include "stock/CreditReturns.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest-spi.h>
#include <random>

using Seams::Answer;

class UnitPlaceWalk;

namespace {

const QDateTime Now(QDate(2026, 12, 15), QTime(10, 0));

struct WalkOp {
    const char *name;
    // True when it did its job; false when it was refused (and so must have written nothing).
    std::function<bool(UnitPlaceWalk &, int arg)> run;
    // How often it is chosen against the others: a return's steps come in a row.
    int weight = 1;
};

struct Step {
    int op = 0;
    int arg = 0;
};

} // namespace

class UnitPlaceWalk : public OrderFollowsItsLines {
public:
    void SetUp() override
    {
        OrderFollowsItsLines::SetUp();
        firstOrder = order;
        // A sale already made and a return open for it, so that a short walk reaches the
        // ways back into stock.
        for (const char *b : {"W1", "W2"})
            StockRows::AddUnit(QStringLiteral("stock_items"), lineA, QString::fromLatin1(b), QStringLiteral("S-") + QString::fromLatin1(b),
                               {{QStringLiteral("Sales_Price"), QStringLiteral("60")}, {QStringLiteral("Unit_Price"), QStringLiteral("20")}});
        ASSERT_TRUE(Stock::CheckItemQty(lineA));
        ASSERT_TRUE(newOrder());
        for (const char *b : {"W1", "W2"})
            ASSERT_TRUE(Sales::AllocateUnit(order, QString::fromLatin1(b), std::nullopt, std::nullopt, charges()).ok()) << b;
        QString why;
        ASSERT_TRUE(handOverAndComplete(&why)) << why.toStdString();
        firstReturn = Returns::NewReturn(QStringLiteral("ann"), std::nullopt, Now);
        // Every walk starts from this file as the fixture left it.
        Db::CloseConnections();
        start = dataFolder() + QStringLiteral("/start.db");
        ASSERT_TRUE(QFile::copy(Db::DatabasePath(), start));
        restart();
    }

    void restart()
    {
        Db::CloseConnections();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(Db::DatabasePath() + QLatin1String(suffix));
        QFile::copy(start, Db::DatabasePath());
        Db::SetDBConnection();
        Db::Run(QStringLiteral("PRAGMA synchronous = OFF"));
        order = firstOrder;
        returnNo = firstReturn;
        booked = 0;
        putBack.clear();
        seams->clear();
        seams->answers.clear();
        seams->inputs.clear();
    }

    // One of the barcodes the statement lists, chosen by arg; empty when it lists none.
    static QString pick(const QString &sql, int arg, const QVariantList &binds = {})
    {
        const QList<QVariantMap> rows = Db::Rows(sql, binds);
        if (rows.isEmpty()) return {};
        return Db::Text(rows.at(arg % rows.size()).value(QStringLiteral("Barcode_No"))).trimmed();
    }
    // A returned item (its return and barcode) of the returns the condition selects.
    static std::optional<std::pair<qint64, QString>> returnedItem(const QString &condition, int arg)
    {
        const QList<QVariantMap> rows = Db::Rows(
            QStringLiteral("SELECT i.Return_No, i.Barcode_No FROM returned_items i JOIN return_s r ON r.Return_No = i.Return_No WHERE ") +
            condition + QStringLiteral(" ORDER BY i.rowid"));
        if (rows.isEmpty()) return std::nullopt;
        const QVariantMap &r = rows.at(arg % rows.size());
        return std::pair{r.value(QStringLiteral("Return_No")).toLongLong(), Db::Text(r.value(QStringLiteral("Barcode_No")))};
    }
    static bool inStock(const QString &barcode) { return StockRows::Count(QStringLiteral("stock_items"), barcode) > 0; }

    // A way back into stock that worked: the unit is one the repair tool must leave.
    bool putBackIf(bool done, const QString &barcode)
    {
        if (done && inStock(barcode)) putBack.insert(barcode);
        return done;
    }

    bool newOrder()
    {
        Db::TransactionGuard tx;
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Order_Date, Sales_Person, Status, Customer_No, Tax_Code, CarrTax_Code, "
                                "Carriage_Net, Payment_Type, Surcharge_Percent, Currency) VALUES ('2026-12-16 09:00:00', "
                                "'ann', 'Pending', 'BAY01', 'T1', 'T0', '7.5', 'Credit Card', '2.5', 'GBP')"));
        order = Db::LastInsertId();
        // Saved once by the order window, so it starts with its totals.
        if (!Stock::StoreOrderTotals(order)) return false;
        tx.commit();
        return true;
    }

    // The unit window's Update of a unit on the pending order with a new cost, its
    // sell price as it was.
    bool newCost(int arg)
    {
        const QString b = pick(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Sales_Order_No = ? AND Multi_Item = 'FALSE' "
                                              "ORDER BY id"),
                               arg, {order});
        if (b.isEmpty()) return false;
        std::optional<StockItemEdit::UnitEdits> e = StockRows::StoredUnitEdits(b);
        if (!e) return false;
        e->unitPrice = Currency::fromUnits(11 + arg % 40);
        qint64 batch = 0;
        return StockRows::SaveUnitNow(b, *e, batch).ok();
    }

    // Fix Invoice Items on one of the orders that units in stock name (else on any): it
    // did something when it says "Success".
    bool repairTool(int arg)
    {
        QList<QVariantMap> orders = Db::Rows(QStringLiteral("SELECT DISTINCT Sales_Order_No FROM stock_items WHERE Sales_Order_No IS NOT NULL "
                                                            "ORDER BY Sales_Order_No"));
        if (orders.isEmpty()) orders = Db::Rows(QStringLiteral("SELECT Sales_Order_No FROM sales_order ORDER BY Sales_Order_No"));
        const qint64 o = orders.at(arg % orders.size()).value(QStringLiteral("Sales_Order_No")).toLongLong();
        QStringList back;
        for (const QString &b : putBack)
            if (inStock(b)) back << b;
        Stock::FixInvoiceItems(int(o));
        for (const QString &b : back) EXPECT_TRUE(inStock(b)) << b.toStdString() << " was put back, and the repair tool took it out";
        return seams->lastMessage().startsWith(QLatin1String("Success"));
    }

    bool scan(int arg, bool fault)
    {
        if (returnNo == 0) return false;
        // A sold unit on no return yet, of the sale the return is for once it has one.
        const QString b = pick(QStringLiteral("SELECT u.Barcode_No FROM released_items u, return_s r WHERE r.Return_No = ? AND "
                                              "u.Multi_Item = 'FALSE' AND u.Return_No IS NULL AND "
                                              "COALESCE(r.Sales_Order_No, 0) IN (0, u.Sales_Order_No) ORDER BY u.id"),
                               arg, {returnNo});
        if (b.isEmpty()) return false;
        return Returns::RecordScan(returnNo, b, 0, 1, fault ? QStringLiteral(" - DEAD ON ARRIVAL") : QString()).outcome.ok();
    }

    bool creditPopup(int arg, Stock::CreditReturn kind)
    {
        const auto item = returnedItem(QStringLiteral("EXISTS (SELECT 1 FROM credits c WHERE c.Return_No = r.Return_No) AND "
                                                      "EXISTS (SELECT 1 FROM released_items u WHERE u.Barcode_No = i.Barcode_No)"),
                                       arg);
        if (!item) return false;
        return putBackIf(Stock::ReturnCreditedUnit(item->second, kind, item->first).outcome.ok(), item->second);
    }

    bool disposal(int arg, const std::function<Outcome(qint64, const QString &)> &dispose)
    {
        const auto item = returnedItem(QStringLiteral("1"), arg);
        if (!item) return false;
        return putBackIf(dispose(item->first, item->second).ok(), item->second);
    }

    bool restockByHand(int arg)
    {
        const QString b = pick(QStringLiteral("SELECT Barcode_No FROM released_items WHERE COALESCE(Direct, '') <> 'TRUE' ORDER BY id"), arg);
        if (b.isEmpty()) return false;
        seams->answers << Answer::Yes;
        return putBackIf(Stock::RestockUnit(b) == Stock::UnitAction::Done, b);
    }

    // Every check after a step; before is the file as it stood before the step.
    void everythingAgrees(bool done, const QStringList &before)
    {
        if (!done) {
            EXPECT_EQ(TestRows::DumpAll(), before) << "a refused step wrote";
        }
        const QList<QVariantMap> twice = Db::Rows(QStringLiteral(
            "SELECT Barcode_No FROM (SELECT Barcode_No FROM stock_items UNION ALL SELECT Barcode_No FROM released_items) "
            "GROUP BY Barcode_No HAVING COUNT(*) > 1"));
        for (const QVariantMap &t : twice) ADD_FAILURE() << Db::Text(t.value(QStringLiteral("Barcode_No"))).toStdString() << " is in two places";
        countsEqualARecount();
        pendingOrdersCostWhatTheirLinesDo();
    }

    // Runs the steps from the start; the index of the first step after which a check
    // failed (with what it said), or -1.
    std::pair<int, std::string> replay(const std::vector<Step> &steps);
    std::string describe(const std::vector<Step> &steps) const;

    qint64 firstOrder = 0, firstReturn = 0, returnNo = 0;
    int booked = 0;
    QString start;
    QSet<QString> putBack;
};

namespace {

std::vector<WalkOp> walkOps()
{
    std::vector<WalkOp> ops;
    // The order's table, but for its repair tool, which the walk runs on any order.
    for (const PathCase &p : OrderPaths())
        if (QLatin1String(p.name) != QLatin1String("RepairTool"))
            ops.push_back({p.name, [run = p.run](UnitPlaceWalk &w, int) { return run(w); }});
    const std::vector<WalkOp> more = {
        {"NewOrder", [](UnitPlaceWalk &w, int) { return w.newOrder(); }},
        {"OrderWindowAddAUnitInStock",
         [](UnitPlaceWalk &w, int arg) {
             const QString b = w.pick(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Multi_Item = 'FALSE' ORDER BY id"), arg);
             return !b.isEmpty() && Sales::AllocateUnit(w.order, b, std::nullopt, std::nullopt, w.charges()).ok();
         }},
        {"BookInAnotherForTheOrder",
         [](UnitPlaceWalk &w, int) { return w.bookIn(QStringLiteral("KN%1").arg(++w.booked).toLatin1().constData()) == Purchasing::BookOutcome::Booked; }},
        {"UnitWindowNewCost", [](UnitPlaceWalk &w, int arg) { return w.newCost(arg); }},
        {"HandOverAndComplete", [](UnitPlaceWalk &w, int) { return w.handOverAndComplete(); }},
        {"RepairTool", [](UnitPlaceWalk &w, int arg) { return w.repairTool(arg); }},
        {"NewReturn",
         [](UnitPlaceWalk &w, int) {
             w.returnNo = Returns::NewReturn(QStringLiteral("ann"), std::nullopt, Now);
             return true;
         }},
        {"ScanAReturn", [](UnitPlaceWalk &w, int arg) { return w.scan(arg, false); }},
        {"ScanAReturnDeadOnArrival", [](UnitPlaceWalk &w, int arg) { return w.scan(arg, true); }},
        {"CreditTheReturn",
         [](UnitPlaceWalk &w, int) { return w.returnNo > 0 && Returns::CreditReturn(w.returnNo, 0, std::nullopt, Now.date()).outcome.ok(); }},
        {"CreditReturnToStock", [](UnitPlaceWalk &w, int arg) { return w.creditPopup(arg, Stock::CreditReturn::ToStock); }},
        {"CreditReturnAsFaulty", [](UnitPlaceWalk &w, int arg) { return w.creditPopup(arg, Stock::CreditReturn::AsFaulty); }},
        {"RepairAndRestock",
         [](UnitPlaceWalk &w, int arg) { return w.disposal(arg, [](qint64 r, const QString &b) { return Returns::RepairAndRestock(r, b); }); }},
        {"UnitRepaired", [](UnitPlaceWalk &w, int arg) { return w.disposal(arg, [](qint64 r, const QString &b) { return Returns::UnitRepaired(r, b); }); }},
        {"SendToSupplier",
         [](UnitPlaceWalk &w, int arg) { return w.disposal(arg, [](qint64 r, const QString &b) { return Returns::SendToSupplier(r, b); }); }},
        {"DespatchToCustomer",
         [](UnitPlaceWalk &w, int arg) {
             return w.disposal(arg, [](qint64 r, const QString &b) {
                 return Returns::DespatchToCustomer(r, b, QStringLiteral("CUSTOMER"), false, QStringLiteral("BAY01"), QStringLiteral("ann"), Now);
             });
         }},
        {"UnitWindowRestock", [](UnitPlaceWalk &w, int arg) { return w.restockByHand(arg); }},
    };
    ops.insert(ops.end(), more.begin(), more.end());
    // A return's steps each need the one before (a sale, a return, its scan, its credit):
    // chosen more often, they reach the ways back into stock within a short walk.
    const std::pair<const char *, int> often[] = {{"HandOverAndComplete", 3}, {"NewOrder", 2},           {"NewReturn", 2},
                                                  {"ScanAReturn", 4},         {"ScanAReturnDeadOnArrival", 4}, {"CreditTheReturn", 3},
                                                  {"CreditReturnToStock", 3}, {"CreditReturnAsFaulty", 2}, {"RepairAndRestock", 2},
                                                  {"UnitWindowRestock", 3},   {"RepairTool", 4}};
    for (WalkOp &op : ops)
        for (const auto &[name, weight] : often)
            if (QLatin1String(op.name) == QLatin1String(name)) op.weight = weight;
    return ops;
}

const std::vector<WalkOp> &Ops()
{
    static const std::vector<WalkOp> ops = walkOps();
    return ops;
}

} // namespace

std::pair<int, std::string> UnitPlaceWalk::replay(const std::vector<Step> &steps)
{
    restart();
    ::testing::TestPartResultArray failures;
    const ::testing::ScopedFakeTestPartResultReporter quiet(::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                                                           &failures);
    for (size_t i = 0; i < steps.size(); ++i) {
        const QStringList before = TestRows::DumpAll();
        bool done = false;
        try {
            done = Ops().at(steps[i].op).run(*this, steps[i].arg);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "threw: " << e.what();
        }
        seams->answers.clear();
        seams->inputs.clear();
        // A unit put back and taken onto an order since is that order's again.
        for (const QString &b : QSet<QString>(putBack))
            if (Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Barcode_No = ? AND Allocated = 'TRUE'"), {b}).isValid())
                putBack.remove(b);
        everythingAgrees(done, before);
        seams->clear();
        if (failures.size() > 0) return {int(i), failures.GetTestPartResult(0).message()};
    }
    return {-1, {}};
}

std::string UnitPlaceWalk::describe(const std::vector<Step> &steps) const
{
    std::string out;
    for (const Step &s : steps) out += std::string("  ") + Ops().at(s.op).name + "(" + std::to_string(s.arg) + ")\n";
    return out;
}

TEST_F(UnitPlaceWalk, EveryStepLeavesTheUnitsOrdersAndCountsAgreeing)
{
    std::vector<unsigned> seeds;
    if (const QByteArray chosen = qgetenv("OSTREVAN_WALK_SEED"); !chosen.isEmpty())
        seeds.push_back(chosen.toUInt());
    else
        for (unsigned s = 1; s <= 10; ++s) seeds.push_back(s);
    constexpr int kSteps = 60;
    for (const unsigned seed : seeds) {
        std::mt19937 rng(seed);
        std::vector<Step> steps;
        int total = 0;
        for (const WalkOp &op : Ops()) total += op.weight;
        for (int i = 0; i < kSteps; ++i) {
            int chosen = int(rng() % unsigned(total)), op = 0;
            while (chosen >= Ops().at(op).weight) chosen -= Ops().at(op++).weight;
            steps.push_back({op, int(rng() % 1000)});
        }
        auto [failedAt, what] = replay(steps);
        if (failedAt < 0) continue;
        // The shortest failing sequence: the failing prefix, less every step it fails without.
        steps.resize(failedAt + 1);
        for (bool shorter = true; shorter;) {
            shorter = false;
            for (size_t i = 0; i < steps.size();) {
                std::vector<Step> fewer = steps;
                fewer.erase(fewer.begin() + long(i));
                if (const auto [at, said] = replay(fewer); at >= 0) {
                    fewer.resize(at + 1);
                    steps = fewer;
                    what = said;
                    shorter = true;
                } else {
                    ++i;
                }
            }
        }
        ADD_FAILURE() << "seed " << seed << " (OSTREVAN_WALK_SEED=" << seed << "): " << what << "\nshortest failing sequence, "
                      << steps.size() << " steps:\n"
                      << describe(steps);
        return;
    }
}
