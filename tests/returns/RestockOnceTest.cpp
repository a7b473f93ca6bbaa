#include "returns/Credits.h"
#include "returns/Disposals.h"
#include "returns/Returns.h"

#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "stock/CreditReturns.h"
#include "stock/StockMoves.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/UnitRelease.h"
#include "sales/Allocation.h"
#include "support/LockWait.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

#include <functional>
#include <optional>

using namespace Returns;
using Seams::Answer;
using Stock::UnitAction;

namespace {

const QDateTime Now(QDate(2026, 12, 15), QTime(10, 0));

const QString Moved = QStringLiteral("This item is no longer where its return left it: it has gone back into stock since, "
                                     "and may be on another order or despatched again. Nothing has been changed.");

// Return 1 lists unit U1 and 3 of a quantity sale Q1 (a line of 10, 3 sold).
class RestockOnce : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        wasAdmin = OstrevanBas::IsAdmin;
        OstrevanBas::IsAdmin = true;
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Status, Balance) VALUES ('ACC001CUSTOMER', 'ACC001', 'Customer', '200')"));
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Sales_Person, Status) VALUES (1, 'ACC001', 'ann', 'Complete')"));
        unitLine = StockRows::AddLine(QStringLiteral("X100"));
        quantityLine = cables(3);
        addReturn(1);
        sold("U1", unitLine, 1);
        sold("Q1", quantityLine, 3);
        listed(1, "U1", 1);
        listed(1, "Q1", 3);
    }
    void TearDown() override
    {
        OstrevanBas::IsAdmin = wasAdmin;
        DatabaseTest::TearDown();
    }
    // A quantity line of 10 of which `sold` went.
    static qint64 cables(int sold)
    {
        return StockRows::AddLine(QStringLiteral("CABLE"), 10 - sold, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
    }
    static void addReturn(int no)
    {
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, Status, Customer_No) VALUES (?, 'Pending', 'ACC001')"), {no});
    }
    // Sold on order 1; a barcode beginning with Q is a quantity line's sale row.
    static void sold(const char *barcode, qint64 line, int quantity, int returnNo = 1)
    {
        StockRows::AddUnit(QStringLiteral("released_items"), line, QString::fromLatin1(barcode), QString::fromLatin1(barcode),
                           {{QStringLiteral("Quantity"), quantity}, {QStringLiteral("Status"), QStringLiteral("Sold")},
                            {QStringLiteral("Sales_Order_No"), 1}, {QStringLiteral("Return_No"), returnNo ? QVariant(returnNo) : QVariant()},
                            {QStringLiteral("Multi_Item"), Db::FlagText(barcode[0] == 'Q')}});
    }
    static void listed(int returnNo, const char *barcode, int quantity)
    {
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (?, ?, ?)"),
                 {returnNo, QString::fromLatin1(barcode), quantity});
    }
    static void pendingCredit(int creditNo, int returnNo)
    {
        Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Return_No, Status, Customer_No, Gross) VALUES (?, ?, 'Pending', 'ACC001', '10')"),
                 {creditNo, returnNo});
    }
    static int available(qint64 line)
    {
        return Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {line}).toInt();
    }
    static QVariantMap unit(const char *table, const char *barcode)
    {
        return Db::FirstRow(QStringLiteral("SELECT id, Status, Allocated, Sales_Order_No, Return_No, Location, Fault_Report FROM %1 "
                                           "WHERE Barcode_No = ?").arg(QLatin1String(table)),
                            {QString::fromLatin1(barcode)})
            .value_or(QVariantMap());
    }
    static int count(const char *table, const char *barcode) { return StockRows::Count(QString::fromLatin1(table), QString::fromLatin1(barcode)); }

    bool wasAdmin = false;
    qint64 unitLine = 0, quantityLine = 0;
};

} // namespace

TEST_F(RestockOnce, AUnitPutBackFromTheUnitWindowIsLeftWhereItIsByItsReturn)
{
    seams->answers << Answer::Yes;
    ASSERT_EQ(Stock::RestockUnit(QStringLiteral("U1")), UnitAction::Done);
    // Allocated to another order.
    TestRows::Write(QStringLiteral("UPDATE stock_items SET Allocated = 'TRUE', Sales_Order_No = 2 WHERE Barcode_No = 'U1'"));
    const QVariantMap onOrder = unit("stock_items", "U1");
    const Outcome restock = RepairAndRestock(1, QStringLiteral("U1"));
    EXPECT_FALSE(restock.ok());
    EXPECT_EQ(restock.text, Moved);
    EXPECT_EQ(unit("stock_items", "U1"), onOrder);

    // Despatched again on that order: still no way back through the first return.
    ASSERT_TRUE(Stock::Quiet::ReleaseStockItem(QStringLiteral("U1"), false).ok());
    TestRows::Write(QStringLiteral("UPDATE released_items SET Status = 'Sold' WHERE Barcode_No = 'U1'"));
    const QVariantMap resold = unit("released_items", "U1");
    pendingCredit(2, 1);
    const std::pair<const char *, std::function<Outcome()>> paths[] = {
        {"Repair and Restock", [] { return RepairAndRestock(1, QStringLiteral("U1")); }},
        {"Unit Repaired", [] { return UnitRepaired(1, QStringLiteral("U1")); }},
        {"Despatch to Customer",
         [] { return DespatchToCustomer(1, QStringLiteral("U1"), QString(), true, QStringLiteral("ACC001"), QStringLiteral("ann"), Now); }},
        {"Send to Supplier", [] { return SendToSupplier(1, QStringLiteral("U1")); }},
        {"credit completion", [] { return CompleteCredit(2); }},
    };
    for (const auto &[name, path] : paths) {
        SCOPED_TRACE(name);
        const Outcome o = path();
        if (!o.ok()) {
            EXPECT_EQ(o.text, Moved);
        } else {
            EXPECT_TRUE(o.text.endsWith(QStringLiteral("Left where they are, as they have gone back into stock or moved on "
                                                       "since the return: U1"))) << o.text.toStdString();
        }
        EXPECT_EQ(unit("released_items", "U1"), resold);
        EXPECT_EQ(count("stock_items", "U1"), 0);
    }
}

// A unit put back by hand, then sold and released again, goes back by hand again: its
// earlier claim marks one coming back, not a quantity sale given back in full.
TEST_F(RestockOnce, AUnitRestockedByHandAndSoldAgainIsRestockedByHandAgain)
{
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        EXPECT_FALSE(Stock::WhyNotPutBackByHand(QStringLiteral("U1")).has_value());
        seams->clear();
        seams->answers << Answer::Yes;
        ASSERT_EQ(Stock::RestockUnit(QStringLiteral("U1")), UnitAction::Done) << seams->lastMessage().toStdString();
        EXPECT_EQ(seams->messages.size(), 1); // only the question
        EXPECT_EQ(count("stock_items", "U1"), 1);
        EXPECT_EQ(count("released_items", "U1"), 0);
        // Sold again and released on its order.
        ASSERT_TRUE(Stock::Quiet::ReleaseStockItem(QStringLiteral("U1"), false).ok());
        TestRows::Write(QStringLiteral("UPDATE released_items SET Status = 'Sold' WHERE Barcode_No = 'U1'"));
    }
}

TEST_F(RestockOnce, AQuantitySaleRowGivesBackNoMoreThanItSold)
{
    const struct {
        const char *barcode;
        int sold, returned;
        UnitAction byHand;
    } cases[] = {{"Q3", 3, 3, UnitAction::Failed}, {"Q5", 5, 3, UnitAction::Done}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        const qint64 line = cables(c.sold);
        sold(c.barcode, line, c.sold);
        listed(1, c.barcode, c.returned);
        const QString b = QString::fromLatin1(c.barcode);
        ASSERT_TRUE(RepairAndRestock(1, b).ok());
        EXPECT_EQ(available(line), 10 - c.sold + c.returned);
        // From the unit window only what the return did not bring back.
        seams->answers << Answer::Yes;
        EXPECT_EQ(Stock::RestockUnit(b), c.byHand);
        if (c.byHand == UnitAction::Failed) {
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("All 3 of this sale have gone back into stock through its returns already. "
                                                           "Nothing has been changed."));
        }
        EXPECT_EQ(available(line), 10);
        EXPECT_FALSE(RepairAndRestock(1, b).ok());
        EXPECT_FALSE(Stock::ReturnCreditedUnit(b, Stock::CreditReturn::ToStock, 1).outcome.ok()); // the credit's popup
        EXPECT_EQ(available(line), 10);
    }
}

TEST_F(RestockOnce, AQuantityPutBackIsNotReturnedAndRestockedAgainOnAnotherReturn)
{
    const std::pair<const char *, std::function<void(int returnNo, const QString &)>> putBack[] = {
        {"Repair and Restock", [](int r, const QString &b) {
             ASSERT_TRUE(RepairAndRestock(r, b).ok());
             CompleteReturn(r); // credited
         }},
        {"credit completion", [](int r, const QString &) {
             pendingCredit(r, r);
             ASSERT_TRUE(CompleteCredit(r).ok());
         }},
    };
    int first = 10;
    for (const auto &[name, put] : putBack) {
        SCOPED_TRACE(name);
        const QString b = QStringLiteral("Q%1").arg(first);
        const qint64 line = cables(3);
        sold(b.toLatin1().constData(), line, 3, 0);
        addReturn(first);
        ASSERT_TRUE(RecordScan(first, b, 0, 3, QString()).outcome.ok());
        put(first, b);
        EXPECT_EQ(available(line), 10);

        const int second = first + 1;
        addReturn(second);
        const ScanCandidate scan = CheckScan(second, b, 0);
        EXPECT_FALSE(scan.refusal.ok());
        EXPECT_EQ(scan.refusal.text, QStringLiteral("All 3 of this sale are on other returns already."));
        EXPECT_FALSE(RecordScan(second, b, 0, 2, QString()).outcome.ok());
        // Scanned before the scan looked at the other returns: the restock still refuses.
        listed(second, b.toLatin1().constData(), 2);
        const Outcome again = RepairAndRestock(second, b);
        EXPECT_FALSE(again.ok());
        EXPECT_EQ(again.text, QStringLiteral("Only 0 of this sale have not gone back into stock yet, so the 2 on this return "
                                             "cannot be restocked. Nothing has been changed."));
        EXPECT_EQ(available(line), 10);
        first += 10;
    }
}

TEST_F(RestockOnce, UnitWindowAndReturnRestockingAtOnceFromTwoWorkstationsPutItBackOnce)
{
    QSqlDatabase other = secondWorkstation();
    const struct {
        const char *barcode;
        UnitAction mine;
        const char *told;
    } cases[] = {
        {"U1", UnitAction::NotFound, "This machine is not in the Released Database"},
        {"Q1", UnitAction::Failed, "All 3 of this sale have gone back into stock through its returns already. Nothing has been changed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        const QString b = QString::fromLatin1(c.barcode);
        // While this workstation's question is up, the other one restocks the item from its return.
        bool otherDone = false;
        seams->onMessage = [&](const ShownMessage &m) {
            if (m.title == QLatin1String("Confirm Restock") && !otherDone) {
                otherDone = true;
                const Outcome o = RepairAndRestock(1, b, other);
                EXPECT_TRUE(o.ok()) << o.text.toStdString();
            }
        };
        seams->answers << Answer::Yes;
        EXPECT_EQ(Stock::RestockUnit(b), c.mine);
        EXPECT_TRUE(otherDone);
        EXPECT_EQ(seams->lastMessage(), QString::fromLatin1(c.told));
    }
    EXPECT_EQ(count("stock_items", "U1"), 1);
    EXPECT_EQ(unit("stock_items", "U1").value(QStringLiteral("Fault_Report")).toString(), QStringLiteral(" - ITEM RESTOCKED"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {unitLine}).toInt(), 1);
    EXPECT_EQ(available(quantityLine), 10);
    EXPECT_EQ(count("released_items", "Q1"), 1);
}

// 3 of a sale of a quantity line returned as 2, the line at 7: each way back gives what
// the return brought back, once, to the line (never the one the customer kept); the sale
// row stays a sale's record, where no order can take it.
TEST_F(RestockOnce, AQuantitySaleGoesBackByItsClaimAndNoOrderCanTakeItsRow)
{
    OstrevanBas::CurrentUser = QStringLiteral("ann");
    OstrevanBas::CanSell = true;
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Sales_Person, Status) VALUES (2, 'ACC001', 'ann', 'Pending')"));
    const struct {
        const char *barcode, *path;
        std::function<Outcome(const QString &)> run;
        const char *counts; // available/faulty after
    } cases[] = {
        {"QS", "Return to Stock", [](const QString &b) { return Stock::ReturnCreditedUnit(b, Stock::CreditReturn::ToStock, 1).outcome; }, "9/0"},
        {"QF", "Return as Faulty", [](const QString &b) { return Stock::ReturnCreditedUnit(b, Stock::CreditReturn::AsFaulty, 1).outcome; }, "7/2"},
        // Its two go to the supplier, whose stock is not for sale.
        {"QP", "Send to Supplier", [](const QString &b) { return SendToSupplier(1, b); }, "7/0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const qint64 line = cables(3);
        sold(c.barcode, line, 3);
        listed(1, c.barcode, 2);
        const QString b = QString::fromLatin1(c.barcode);
        const Outcome o = c.run(b);
        ASSERT_TRUE(o.ok()) << o.text.toStdString();
        auto counts = [line] {
            const auto r = Db::FirstRow(QStringLiteral("SELECT Quantity_available, Faulty FROM stock_batch WHERE Batch_Code = ?"), {line});
            return QStringLiteral("%1/%2").arg(r->value(QStringLiteral("Quantity_available")).toInt()).arg(r->value(QStringLiteral("Faulty")).toInt());
        };
        EXPECT_EQ(counts(), QString::fromLatin1(c.counts));
        EXPECT_EQ(count("stock_items", c.barcode), 0);
        EXPECT_EQ(count("released_items", c.barcode), 1);
        EXPECT_FALSE(Sales::AllocateUnit(2, b, std::nullopt, std::nullopt, Sales::OrderCharges{}).ok());
        // Its return has nothing more to give back, by any way.
        EXPECT_FALSE(RepairAndRestock(1, b).ok());
        for (const auto kind : {Stock::CreditReturn::ToStock, Stock::CreditReturn::AsFaulty})
            EXPECT_FALSE(Stock::ReturnCreditedUnit(b, kind, 1).outcome.ok());
        EXPECT_EQ(counts(), QString::fromLatin1(c.counts));
    }
}

// The credit's popup and Repair and Restock of one quantity item at once, from two
// workstations, in either order: the line gets the return's 2 back once, never more.
TEST_F(RestockOnce, APopupAndRepairAndRestockAtOnceGiveTheSaleBackOnce)
{
    QSqlDatabase other = secondWorkstation();
    const std::pair<const char *, bool> orders[] = {{"popup waits", true}, {"restock waits", false}};
    for (const auto &[name, popupWaits] : orders) {
        SCOPED_TRACE(name);
        const qint64 line = cables(3);
        const QString b = popupWaits ? QStringLiteral("QW1") : QStringLiteral("QW2");
        sold(b.toLatin1().constData(), line, 3);
        listed(1, b.toLatin1().constData(), 2);
        // The other workstation has done its part and holds the lock while this one starts.
        std::optional<Db::TransactionGuard> held(std::in_place, other);
        const bool othersDone = popupWaits ? RepairAndRestock(1, b, other).ok()
                                           : Stock::ReturnCreditedUnit(b, Stock::CreditReturn::ToStock, 1, other).outcome.ok();
        ASSERT_TRUE(othersDone);
        WhileWaitingForLock wait(Db::ControlCN(), [&] { held->commit(); });
        const Outcome mine = popupWaits ? Stock::ReturnCreditedUnit(b, Stock::CreditReturn::ToStock, 1).outcome : RepairAndRestock(1, b);
        EXPECT_TRUE(wait.happened());
        // Whichever claimed the return's 2 first, the other finds nothing left to give back.
        EXPECT_FALSE(mine.ok());
        EXPECT_EQ(available(line), 9);
        EXPECT_EQ(count("stock_items", b.toLatin1().constData()), 0);
        held.reset();
    }
}

// A return disposes of its unit only where it left it: not once a later return holds
// the unit, nor once it is back in stock by a way that left no claim.
TEST_F(RestockOnce, AReturnDisposesOfItsUnitOnlyWhereItLeftIt)
{
    const std::pair<const char *, std::function<Outcome(int returnNo)>> disposals[] = {
        {"Repair and Restock", [](int r) { return RepairAndRestock(r, QStringLiteral("U1")); }},
        {"Unit Repaired", [](int r) { return UnitRepaired(r, QStringLiteral("U1")); }},
        {"Despatch to Customer",
         [](int r) { return DespatchToCustomer(r, QStringLiteral("U1"), QString(), true, QStringLiteral("ACC001"), QStringLiteral("ann"), Now); }},
        {"Send to Supplier", [](int r) { return SendToSupplier(r, QStringLiteral("U1")); }},
    };
    // Credited without a disposal, then returned again.
    CompleteReturn(1);
    addReturn(2);
    ASSERT_TRUE(RecordScan(2, QStringLiteral("U1"), 0, 1, QString()).outcome.ok());
    const QVariantMap onLaterReturn = unit("released_items", "U1");
    for (const auto &[name, dispose] : disposals) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dispose(1).text, Moved);
        EXPECT_EQ(unit("released_items", "U1"), onLaterReturn);
        EXPECT_EQ(count("stock_items", "U1"), 0);
    }

    // Back in stock with no claim (as a hand restock from before the claims left it),
    // carrying the later return.
    ASSERT_TRUE(Stock::Quiet::ReturnItem(QStringLiteral("U1")).ok());
    const QVariantMap inStock = unit("stock_items", "U1");
    for (const auto &[name, dispose] : disposals) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dispose(1).text, Moved);
        EXPECT_EQ(unit("stock_items", "U1"), inStock);
    }
    EXPECT_EQ(RepairAndRestock(2, QStringLiteral("U1")).text, Moved);
    EXPECT_EQ(unit("stock_items", "U1"), inStock);
}

// A scan offers of a quantity sale only what its other returns have not taken: 5 sold, 3
// on a completed return, the next return may take 2.
TEST_F(RestockOnce, AScanOffersOnlyWhatTheSalesOtherReturnsLeave)
{
    const qint64 line = cables(5);
    sold("Q5", line, 5, 0);
    addReturn(10);
    ASSERT_TRUE(RecordScan(10, QStringLiteral("Q5"), 0, 3, QString()).outcome.ok());
    CompleteReturn(10);
    addReturn(11);
    const ScanCandidate scan = CheckScan(11, QStringLiteral("Q5"), 0);
    ASSERT_TRUE(scan.refusal.ok());
    EXPECT_EQ(scan.soldQuantity, 2);
    const Outcome three = RecordScan(11, QStringLiteral("Q5"), 0, 3, QString()).outcome;
    EXPECT_EQ(three.text, QStringLiteral("There are more items returned than items sold"));
    EXPECT_TRUE(RecordScan(11, QStringLiteral("Q5"), 0, 2, QString()).outcome.ok());
}

// Two returns of one sale at once: the scan that waited for the other's lock looks again,
// so the two together never take more than was sold.
TEST_F(RestockOnce, TwoReturnsOfOneSaleAtOnceTakeNoMoreThanItSold)
{
    QSqlDatabase other = secondWorkstation();
    const qint64 line = cables(5);
    sold("Q5", line, 5, 0);
    addReturn(10);
    addReturn(11);
    // This workstation's window has looked: 5 may come back; 3 are typed.
    ASSERT_EQ(CheckScan(11, QStringLiteral("Q5"), 0).soldQuantity, 5);
    // Meanwhile the other records 3 on its return and completes it, and holds the lock.
    std::optional<Db::TransactionGuard> held(std::in_place, other);
    ASSERT_TRUE(RecordScan(10, QStringLiteral("Q5"), 0, 3, QString(), other).outcome.ok());
    CompleteReturn(10, other);
    WhileWaitingForLock wait(Db::ControlCN(), [&] { held->commit(); });
    const Outcome mine = RecordScan(11, QStringLiteral("Q5"), 0, 3, QString()).outcome;
    EXPECT_TRUE(wait.happened());
    EXPECT_EQ(mine.text, QStringLiteral("There are more items returned than items sold"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT SUM(Quantity) FROM returned_items WHERE Barcode_No = 'Q5'")).toInt(), 3);
}

// A sale of 5 of a quantity line, its returns restocked in turn, then the unit window's
// Restock: each gives back what its return lists while that fits within what the sale
// has not yet given back (all of it may go), and the window gives back the rest; the
// line ends at its 10 whichever way.
TEST_F(RestockOnce, EachRestockGivesBackWhatFitsWithinWhatIsStillOut)
{
    const struct {
        const char *barcode;
        int first, second;  // listed on the two returns
        bool secondRestocks;
        UnitAction byHand;
    } cases[] = {
        {"QA", 2, 2, true, UnitAction::Done},    // the window puts back the 1 left
        {"QB", 3, 3, false, UnitAction::Done},   // 3 do not fit in the 2 still out
        {"QC", 3, 2, true, UnitAction::Failed},  // 2 fit in 2: nothing is left for the window
    };
    int returnNo = 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        const qint64 line = cables(5);
        sold(c.barcode, line, 5, 0);
        const QString b = QString::fromLatin1(c.barcode);
        for (const int q : {c.first, c.second}) {
            addReturn(++returnNo);
            listed(returnNo, c.barcode, q);
        }
        ASSERT_TRUE(RepairAndRestock(returnNo - 1, b).ok());
        EXPECT_EQ(available(line), 5 + c.first);
        EXPECT_EQ(RepairAndRestock(returnNo, b).ok(), c.secondRestocks);
        EXPECT_EQ(available(line), 5 + c.first + (c.secondRestocks ? c.second : 0));
        seams->answers << Answer::Yes;
        EXPECT_EQ(Stock::RestockUnit(b), c.byHand);
        EXPECT_EQ(available(line), 10);
    }
}

// A unit on a pending return goes onto no other open return: the scan's own statement
// refuses it whatever the look before it saw; on its own return again, or once that
// return is done, it is marked.
TEST_F(RestockOnce, AUnitIsOnOneOpenReturnAtATime)
{
    addReturn(2);
    const QVariantMap onFirst = unit("released_items", "U1");
    EXPECT_FALSE(Stock::MarkReturned(2, QStringLiteral("U1"), std::nullopt));
    EXPECT_FALSE(Stock::MarkReturned(2, QStringLiteral("U1"), QStringLiteral("dead")));
    EXPECT_EQ(unit("released_items", "U1"), onFirst);
    EXPECT_TRUE(Stock::MarkReturned(1, QStringLiteral("U1"), std::nullopt));
    CompleteReturn(1);
    EXPECT_TRUE(Stock::MarkReturned(2, QStringLiteral("U1"), std::nullopt));
    EXPECT_EQ(unit("released_items", "U1").value(QStringLiteral("Return_No")).toInt(), 2);
}

// Send to Supplier marks a unit at the supplier where it stands in stock; a unit its
// return left released goes there through the way back into stock, never by a mark on
// its released row.
TEST_F(RestockOnce, TheSuppliersMarkChangesNoReleasedUnit)
{
    const QStringList before = TestRows::DumpAll();
    EXPECT_TRUE(Stock::MarkAtSupplier(1, QStringLiteral("U1")).ok());
    EXPECT_EQ(TestRows::DumpAll(), before);
}
