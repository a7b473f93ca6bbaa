// Every path that adds, removes, reprices, releases, disposes of or restocks a unit,
// against a unit of each place the rules tell apart (an order in despatch holds it, an
// invoiced order holds it, it is booked in for another order, booked in and handed over
// with it, on its return's note, allocated to an order that went on without it, sent back
// to the customer without a note, at the supplier, free with its old order's number):
// each does its job or is refused with nothing written, its lines' counts are what a
// recount makes of them, and every order completed afterwards is invoiced its stored Net
// and charges its stored Gross.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"

#include "despatch/Completion.h"
#include "despatch/DespatchRecords.h"
#include "despatch/HandOver.h"
#include "purchasing/BookIn.h"
#include "returns/Credits.h"
#include "returns/Disposals.h"
#include "returns/Returns.h"
#include "sales/Allocation.h"
#include "sales/AllocationPrompts.h"
#include "settings/FinanceAdmin.h"
#include "stock/CreditReturns.h"
#include "stock/StockCount.h"
#include "stock/StockItemEdit.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/UnitRelease.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

#include <functional>

using Seams::Answer;

namespace {

enum class Then { Job, Refused };

struct Target {
    const char *name;
    QString barcode;
    qint64 order = 0; // the order that holds it
    qint64 line = 0;  // its stock line
};

} // namespace

// No window and no opener: the windows call these procedures, and this road leaves no
// hook filled for the tests after it.
class UnitPlaceRoad : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        static const char *const constants[][3] = {{"Tax_Code", "T0", "0"}, {"Tax_Code", "T1", "17.5"}, {"Payment", "Cash", ""}};
        for (const auto &c : constants)
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES (?, ?, ?)"),
                     {QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2])});
        TestRows::AddContact(QStringLiteral("BAY01"), QStringLiteral("Customer"),
                             {{QStringLiteral("Account_Name"), QStringLiteral("Bay Traders")},
                              {QStringLiteral("Tax_Code"), QStringLiteral("T1")}, {QStringLiteral("Balance"), QStringLiteral("0")}});
        TestRows::AddContact(QStringLiteral("SUP1"), QStringLiteral("Supplier"), {{QStringLiteral("Account_Name"), QStringLiteral("Quorvex Supply")}});
        OstrevanBas::CurrentUser = QStringLiteral("ann");
        OstrevanBas::CanSell = true;
        // Nothing here is killed: the road is built without waiting for the disk.
        Db::Run(QStringLiteral("PRAGMA synchronous = OFF"));
        OstrevanBas::IsAdmin = true;
        OstrevanBas::CanBookIn = true;
        // A line of its own for each unit, named after it.
        for (const char *b : {"UA", "UB", "K1", "KH", "UN", "UL", "US", "UP", "UF"})
            lines.insert(QString::fromLatin1(b), StockRows::AddLine(QStringLiteral("QX") + QLatin1Char(b[1])));
        lineA = lines.value(QStringLiteral("UA"));
        lineB = lines.value(QStringLiteral("UB"));
        lineK = lines.value(QStringLiteral("K1"));
        cables = StockRows::AddLine(QStringLiteral("CABLE"), 10, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
        dropShipped = StockRows::AddLine(QStringLiteral("DROP"), 0,
                                         {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")},
                                          {QStringLiteral("Direct"), QStringLiteral("TRUE")}});
        const QStringList soldOnce = {QStringLiteral("UA"), QStringLiteral("UB"), QStringLiteral("UN"), QStringLiteral("US"),
                                      QStringLiteral("UP"), QStringLiteral("UF")};
        for (const QString &b : soldOnce)
            StockRows::AddUnit(QStringLiteral("stock_items"), lines.value(b), b, QStringLiteral("S-") + b,
                               {{QStringLiteral("Sales_Price"), QStringLiteral("100")}});
        for (qint64 line : lines) Stock::CheckItemQty(line);

        // All sold once on one order, returned, and put back into stock by hand; the
        // return's credit is still to be completed.
        sold = addOrder();
        for (const QString &b : soldOnce) allocate(sold, b);
        handOver(sold);
        completeDespatches();
        returned = Returns::NewReturn(QStringLiteral("ann"), std::nullopt, seams->clock);
        const qint64 invoice = Db::Scalar(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?"), {sold}).toLongLong();
        for (const QString &b : soldOnce) {
            ASSERT_TRUE(Returns::RecordScan(returned, b, invoice, 1, QString()).outcome.ok()) << b.toStdString();
            seams->answers << Answer::Yes;
            ASSERT_EQ(Stock::RestockUnit(b), Stock::UnitAction::Done) << b.toStdString();
        }
        Db::Exec(QStringLiteral("INSERT INTO credits (Return_No, Status, Customer_No, Gross) VALUES (?, 'Pending', 'BAY01', '10')"),
                 {returned});
        credit = Db::LastInsertId();
        // From the return: one unit onto its note, one sent back without a note, one to the
        // supplier; UF stays where it went, free, with its old order's number.
        ASSERT_TRUE(Returns::DespatchToCustomer(returned, QStringLiteral("UN"), QString(), true, QStringLiteral("BAY01"),
                                                QStringLiteral("ann"), seams->clock)
                        .ok());
        ASSERT_TRUE(Returns::DespatchToCustomer(returned, QStringLiteral("US"), QString(), false, QStringLiteral("BAY01"),
                                                QStringLiteral("ann"), seams->clock)
                        .ok());
        ASSERT_TRUE(Returns::SendToSupplier(returned, QStringLiteral("UP")).ok());
        // Allocated to the completed order and on no despatch, as the older system could
        // leave a unit its order went on without.
        StockRows::AddUnit(QStringLiteral("stock_items"), lines.value(QStringLiteral("UL")), QStringLiteral("UL"), QStringLiteral("S-UL"),
                           {{QStringLiteral("Sales_Price"), QStringLiteral("100")}, {QStringLiteral("Sales_Order_No"), sold},
                            {QStringLiteral("Allocated"), QStringLiteral("TRUE")}});
        Stock::CheckItemQty(lines.value(QStringLiteral("UL")));

        // Onto an order in despatch; onto an order with a drop-shipped line, invoiced at
        // its hand-over; and a new unit booked in for an order still pending.
        inDespatch = addOrder();
        allocate(inDespatch, QStringLiteral("UA"));
        handOver(inDespatch);
        invoiced = addOrder();
        allocate(invoiced, QStringLiteral("UB"));
        Sales::QuantityRequest drop = quantityOf(dropShipped, 1);
        drop.suppliedDirect = true;
        ASSERT_TRUE(Sales::AllocateQuantity(invoiced, drop, Sales::OrderCharges{}).ok());
        const auto given = handOver(invoiced);
        ASSERT_TRUE(given.ok) << given.message.toStdString();
        ASSERT_TRUE(Db::Scalar(QStringLiteral("SELECT 1 FROM invoice WHERE Sales_Order_No = ?"), {invoiced}).isValid());
        bookedFor = addOrder();
        bookIn("K1", bookedFor);
        // And one booked in for an order that went for despatch with it, unallocated.
        handedOver = addOrder();
        bookIn("KH", handedOver);
        ASSERT_TRUE(handOver(handedOver).ok);
        otherOrder = addOrder();
        seams->clear();
    }

    void bookIn(const char *barcode, qint64 order)
    {
        const QString b = QString::fromLatin1(barcode);
        Purchasing::BookInEntry e;
        e.category = QStringLiteral("LAPTOP");
        e.manufacturer = QStringLiteral("ACME");
        e.model = QStringLiteral("QX") + QLatin1Char(barcode[1]);
        e.specification = QStringLiteral("2GB RAM");
        e.sell = QStringLiteral("100");
        e.grade = QStringLiteral("A");
        e.condition = QStringLiteral("NEW");
        e.location = QStringLiteral("SHELF1");
        e.user = QStringLiteral("ann");
        e.serial = QStringLiteral("S-") + b;
        e.salesOrderNo = int(order);
        ASSERT_EQ(Purchasing::BookUnit(e, b).outcome, Purchasing::BookOutcome::Booked);
        ASSERT_EQ(unitValue(b, QStringLiteral("Batch_Code")).toLongLong(), lines.value(b));
    }

    // A pending order of ann's for BAY01.
    static qint64 addOrder()
    {
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Order_Date, Sales_Person, Status, Customer_No) "
                                "VALUES ('2026-12-15 09:00:00', 'ann', 'Pending', 'BAY01')"));
        return Db::LastInsertId();
    }
    static QVariant unitValue(const QString &barcode, const QString &column)
    {
        return Db::Scalar(QStringLiteral("SELECT %1 FROM stock_items WHERE Barcode_No = ?").arg(column), {barcode});
    }
    static QString counts(qint64 batch) { return StockRows::Counts(batch); }

    void allocate(qint64 order, const QString &barcode)
    {
        ASSERT_TRUE(Sales::AllocateUnit(order, barcode, std::nullopt, std::nullopt, Sales::OrderCharges{}).ok()) << barcode.toStdString();
    }

    static Sales::QuantityRequest quantityOf(qint64 line, int n) { return StockRows::CablesRequest(line, n, QStringLiteral("SUP1")); }

    static Despatch::HandOverResult handOver(qint64 order)
    {
        Sales::OrderHeader h;
        h.customerNo = QStringLiteral("BAY01");
        h.salesPerson = QStringLiteral("ann");
        h.paymentType = QStringLiteral("Cash");
        h.currency = QStringLiteral("GBP");
        return Despatch::HandOverOrder(order, Sales::OrderAsLoaded(order, {}), {h, Sales::OrderCharges{}});
    }

    static Despatch::DespatchView viewOf(qint64 despatchNo)
    {
        Despatch::DespatchView v;
        const auto d = Db::FirstRow(QStringLiteral("SELECT * FROM despatch WHERE Despatch_No = ?"), {despatchNo});
        if (!d) return v;
        v.despatchNo = despatchNo;
        v.isReturn = Db::Flag(d->value(QStringLiteral("Return")));
        v.returnNo = d->value(QStringLiteral("Return_No")).toLongLong();
        v.salesOrderNo = d->value(QStringLiteral("Sales_Order_No")).toLongLong();
        v.customerNo = Db::Text(d->value(QStringLiteral("Customer_No")));
        v.salesPerson = Db::Text(d->value(QStringLiteral("Sales_Person")));
        v.despatcher = Db::Text(d->value(QStringLiteral("Despatcher")));
        v.user = QStringLiteral("ann");
        v.admin = true;
        return v;
    }

    static qint64 despatchOf(const QString &barcode)
    {
        return Db::Scalar(QStringLiteral("SELECT d.Despatch_No FROM stock_items s JOIN despatch d ON d.Despatch_No = s.Despatch_No "
                                         "WHERE s.Barcode_No = ? AND d.Status = 'Pending'"),
                          {barcode})
            .toLongLong();
    }

    // Every pending despatch goes (the administrator's Override), returns too.
    static void completeDespatches()
    {
        for (const QVariantMap &d : Db::Rows(QStringLiteral("SELECT Despatch_No FROM despatch WHERE Status = 'Pending' ORDER BY Despatch_No")))
            Despatch::Override(viewOf(d.value(QStringLiteral("Despatch_No")).toLongLong()));
    }

    // Every order with lines goes for despatch and out; then each invoiced order's lines
    // add up to its Net, and the customer owes what the invoiced orders' Gross and the
    // completed credits say.
    void completeEverythingAndCheckTheMoney()
    {
        for (const QVariantMap &o : Db::Rows(QStringLiteral("SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending' AND "
                                                            "EXISTS (SELECT 1 FROM stock_items s WHERE s.Sales_Order_No = sales_order.Sales_Order_No)")))
            handOver(o.value(QStringLiteral("Sales_Order_No")).toLongLong());
        completeDespatches();
        Currency owed;
        for (const QVariantMap &o : Db::Rows(QStringLiteral("SELECT Sales_Order_No, Net, Gross FROM sales_order WHERE EXISTS "
                                                            "(SELECT 1 FROM invoice i WHERE i.Sales_Order_No = sales_order.Sales_Order_No)"))) {
            const qint64 no = o.value(QStringLiteral("Sales_Order_No")).toLongLong();
            Currency lines;
            for (const QVariantMap &l : Db::Rows(QStringLiteral("SELECT Value FROM invoice_items WHERE Sales_Order_No = ?"), {no}))
                lines += Currency::fromVariant(l.value(QStringLiteral("Value")));
            EXPECT_EQ(lines, Currency::fromVariant(o.value(QStringLiteral("Net")))) << "order " << no;
            owed += Currency::fromVariant(o.value(QStringLiteral("Gross")));
        }
        for (const QVariantMap &c : Db::Rows(QStringLiteral("SELECT Gross FROM credits WHERE Status = 'Complete'")))
            owed -= Currency::fromVariant(c.value(QStringLiteral("Gross")));
        EXPECT_EQ(Currency::fromVariant(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE Account_No = 'BAY01' "
                                                                  "AND Status = 'Customer'"))),
                  owed);
        // No unit stands in both tables, and none is on two pending orders' despatches.
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM stock_items s JOIN released_items r ON r.Barcode_No = s.Barcode_No")).toInt(), 0);
    }

    // Every unit's line shows what a recount makes of it.
    void countsEqualARecount() { StockRows::ExpectCountsAreARecount(lines); }

    ScriptedSeams &desk() { return *seams; }
    // The unit of kTargets[which], the order it carries and its line.
    Target target(int which) const;

    QMap<QString, qint64> lines; // by the barcode of its unit
    qint64 lineA = 0, lineB = 0, lineK = 0, cables = 0, dropShipped = 0;
    qint64 sold = 0, returned = 0, credit = 0, inDespatch = 0, invoiced = 0, bookedFor = 0, handedOver = 0;
    qint64 otherOrder = 0; // pending and empty: where the allocations try to take the unit
};

namespace {

using Path = std::function<bool(UnitPlaceRoad &, const Target &)>;
// What each path does to each target: one letter a target, in the order of kTargets
// (J: its job; R: refused, nothing written).
struct PathCase {
    const char *name;
    const char *then;
    Path run;
};

// The places a unit can be in, told apart by the rules.
const struct {
    const char *name;
    const char *barcode;
} kTargets[] = {
    {"InDespatch", "UA"},            // allocated to an order in despatch, on its despatch
    {"Invoiced", "UB"},              // allocated to an order invoiced at its hand-over
    {"BookedInForAnother", "K1"},    // booked in for a pending order, unallocated
    {"BookedInAndHandedOver", "KH"}, // booked in for an order and on its despatch, unallocated
    {"OnItsReturnsNote", "UN"},      // sent back to the customer on its return's despatch
    {"LeftByItsOrder", "UL"},        // allocated to a completed order, on no despatch
    {"SentBackWithoutANote", "US"},  // sent back to the customer, still in stock as sold
    {"AtTheSupplier", "UP"},         // sent to the supplier from its return
    {"FreeWithItsOldOrder", "UF"},   // back in stock with the number of the order it went out on
};
constexpr int kTargetCount = int(std::size(kTargets));

Despatch::DespatchView pendingDespatchOf(const Target &t) { return UnitPlaceRoad::viewOf(UnitPlaceRoad::despatchOf(t.barcode)); }

std::optional<StockItemEdit::UnitEdits> editsOf(const Target &t, std::optional<Currency> price)
{
    std::optional<StockItemEdit::UnitEdits> e = StockRows::StoredUnitEdits(t.barcode);
    if (e && price) e->salesPrice = *price;
    return e;
}

bool unitWindowUpdate(const Target &t, std::optional<Currency> price)
{
    const auto e = editsOf(t, price);
    qint64 batch = 0;
    return e && StockRows::SaveUnitNow(t.barcode, *e, batch).ok();
}

bool unitsListUpdate(const Target &t)
{
    StockItemEdit::LineEdits e;
    e.manufacturer = QStringLiteral("ACME");
    e.modelName = QStringLiteral("QX");
    e.specification = QStringLiteral("2GB RAM");
    e.costPrice = *Currency::parse(QStringLiteral("60"));
    e.salesPrice = *Currency::parse(QStringLiteral("149.99"));
    return StockRows::SaveLineNow(t.line, e, true, true).ok();
}

bool toCustomer(UnitPlaceRoad &f, const Target &t, bool note)
{
    return Returns::DespatchToCustomer(f.returned, t.barcode, QStringLiteral("BAY 9"), note, QStringLiteral("BAY01"),
                                       QStringLiteral("ann"), f.desk().clock)
        .ok();
}

// A step of the place called as it stands, in a transaction of its own.
bool committed(const std::function<bool()> &step)
{
    Db::TransactionGuard tx;
    if (!step()) return false;
    tx.commit();
    return true;
}

const PathCase kPaths[] = {
    {"OrderWindowAdd", "RRRRRRRRJ",
     [](UnitPlaceRoad &f, const Target &t) {
         return Sales::AllocatePickedUnits(f.otherOrder, {t.barcode}, false, Sales::OrderCharges{}) != 0;
     }},
    // What the windows call once they have looked and asked for a price: the statement
    // itself refuses, whatever the look before it saw.
    {"Allocation", "RRRRRRRRJ",
     [](UnitPlaceRoad &f, const Target &t) {
         return Sales::AllocateUnit(f.otherOrder, t.barcode, std::nullopt, std::nullopt, Sales::OrderCharges{}).ok();
     }},
    {"OrderWindowPrice", "RRJRRRRRR",
     [](UnitPlaceRoad &, const Target &t) {
         const auto line = Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = ?"), {t.barcode});
         return Sales::UpdateItemPrice(t.order, line.value_or(QVariantMap{{QStringLiteral("Barcode_No"), t.barcode}}),
                                       QStringLiteral("249.99"))
                    .ok() &&
                UnitPlaceRoad::unitValue(t.barcode, QStringLiteral("Sales_Price")).toString() == QLatin1String("249.99");
     }},
    {"PriceOnTheOrderStatement", "RRJRRRRRR",
     [](UnitPlaceRoad &, const Target &t) {
         return committed([&] { return Stock::RepriceOnOrder(t.order, t.barcode, *Currency::parse(QStringLiteral("249.99"))).ok(); });
     }},
    {"OrderWindowRemove", "RRJRRRRRR",
     [](UnitPlaceRoad &, const Target &t) {
         return Sales::DeleteItems(t.order, {t.barcode}, Sales::OrderCharges{}).text.isEmpty() &&
                UnitPlaceRoad::unitValue(t.barcode, QStringLiteral("Sales_Order_No")).isNull();
     }},
    // Another order's window names a unit it does not have: it says so, and the unit
    // stays where it is.
    {"OrderWindowRemoveFromAnotherOrder", "JJJJJJJJJ",
     [](UnitPlaceRoad &f, const Target &t) {
         const QVariant order = UnitPlaceRoad::unitValue(t.barcode, QStringLiteral("Sales_Order_No"));
         return Sales::DeleteItems(f.otherOrder, {t.barcode}, Sales::OrderCharges{}).text ==
                    QStringLiteral("This Item - %1 - is no longer on this order.").arg(t.barcode) &&
                UnitPlaceRoad::unitValue(t.barcode, QStringLiteral("Sales_Order_No")) == order;
     }},
    {"RemoveFromTheOrderStatement", "RRJRRRRRR",
     [](UnitPlaceRoad &, const Target &t) {
         return committed([&] {
             const Stock::OffOrder off = Stock::TakeOffOrder(t.order, {t.barcode}, false);
             return off.outcome.ok() && off.notOnOrder.isEmpty();
         });
     }},
    {"OrderWindowDelete", "RRJRRRRRR", [](UnitPlaceRoad &, const Target &t) { return Sales::DeleteOrder(t.order).ok(); }},
    {"CancelOrder", "JRRJRRRRR",
     [](UnitPlaceRoad &, const Target &t) {
         const Despatch::DespatchView v = pendingDespatchOf(t);
         return v.despatchNo > 0 && Despatch::CancelOrder(v).next == Despatch::Next::ShowPending;
     }},
    {"UnitWindowAddToOrder", "RRRRRRRRJ",
     [](UnitPlaceRoad &f, const Target &t) {
         return Sales::AllocateShownUnit(f.otherOrder, t.barcode, Sales::OrderCharges{}) == Sales::UnitAdded::Added;
     }},
    {"UnitWindowUpdate", "RRJRRRJJJ",
     [](UnitPlaceRoad &, const Target &t) { return unitWindowUpdate(t, *Currency::parse(QStringLiteral("249.99"))); }},
    // Its price as it stands: whoever holds the unit, the rest of the window is saved.
    {"UnitWindowUpdateKeepingItsPrice", "JJJJJJJJJ", [](UnitPlaceRoad &, const Target &t) { return unitWindowUpdate(t, std::nullopt); }},
    {"UnitWindowRestock", "RRRRRRRRR",
     [](UnitPlaceRoad &f, const Target &t) {
         f.desk().answers << Answer::Yes;
         return Stock::RestockUnit(t.barcode) == Stock::UnitAction::Done;
     }},
    // Every unit the return lists stays while the return is pending: it may still act on it.
    {"UnitWindowRelease", "RRRRRRRRR",
     [](UnitPlaceRoad &f, const Target &t) {
         f.desk().answers << Answer::Yes;
         f.desk().inputs.enqueue(QStringLiteral("scrapped"));
         return Stock::ReleaseUnit(t.barcode, QStringLiteral("In Stock"), QStringLiteral("NEW")) == Stock::UnitAction::Done;
     }},
    // Every price in stock up by a tenth: but for what an order past pending holds.
    {"SettingsPricePercent", "JJJJJJJJJ",
     [](UnitPlaceRoad &, const Target &) {
         return Settings::ApplyFinance(QStringLiteral("2.5"), QStringLiteral("10"), [](Currency p) { return Stock::RepriceByPercent(p); });
     }},
    {"UnitsListAddToSalesOrder", "RRRRRRRRJ",
     [](UnitPlaceRoad &f, const Target &t) {
         return Sales::AllocatePickedUnits(f.otherOrder, {t.barcode}, true, Sales::OrderCharges{}) != 0;
     }},
    {"UnitsListUpdate", "RRJRRRJJJ", [](UnitPlaceRoad &, const Target &t) { return unitsListUpdate(t); }},
    {"UnitsListRemoveAll", "RRRRRRRRR",
     [](UnitPlaceRoad &, const Target &t) { return StockItemEdit::RemoveAllUnits(int(t.line)).ok(); }},
    {"QuantityLineAllocation", "RRJRRRRRR",
     [](UnitPlaceRoad &f, const Target &t) {
         return Sales::AllocateQuantity(t.order, UnitPlaceRoad::quantityOf(f.cables, 2), Sales::OrderCharges{}).ok();
     }},
    {"HandOver", "RRJRRRRRR", [](UnitPlaceRoad &, const Target &t) { return UnitPlaceRoad::handOver(t.order).ok; }},
    {"DespatchCompletion", "JJRJJRRRR",
     [](UnitPlaceRoad &, const Target &t) {
         const Despatch::DespatchView v = pendingDespatchOf(t);
         return v.despatchNo > 0 && Despatch::Override(v).next == Despatch::Next::ShowComplete;
     }},
    {"RepairAndRestock", "RRRRRRRRR",
     [](UnitPlaceRoad &f, const Target &t) { return Returns::RepairAndRestock(f.returned, t.barcode).ok(); }},
    {"UnitRepaired", "RRRRRRJJJ",
     [](UnitPlaceRoad &f, const Target &t) { return Returns::UnitRepaired(f.returned, t.barcode).ok(); }},
    {"DespatchToCustomer", "RRRRRRJJJ", [](UnitPlaceRoad &f, const Target &t) { return toCustomer(f, t, true); }},
    {"DespatchToCustomerWithoutANote", "RRRRRRJJJ", [](UnitPlaceRoad &f, const Target &t) { return toCustomer(f, t, false); }},
    {"SendToSupplier", "RRRRRRJRJ",
     [](UnitPlaceRoad &f, const Target &t) { return Returns::SendToSupplier(f.returned, t.barcode).ok(); }},
    // The credit completes; the units its return lists, in stock on other orders, stay there.
    {"Credit", "JJJJJJJJJ",
     [](UnitPlaceRoad &f, const Target &t) {
         const QVariant before = UnitPlaceRoad::unitValue(t.barcode, QStringLiteral("Sales_Order_No"));
         return Returns::CompleteCredit(f.credit).ok() && UnitPlaceRoad::unitValue(t.barcode, QStringLiteral("Sales_Order_No")) == before;
     }},
    {"CreditReturnToStock", "RRRRRRRRR",
     [](UnitPlaceRoad &f, const Target &t) { return Stock::ReturnCreditedUnit(t.barcode, Stock::CreditReturn::ToStock, f.returned).outcome.ok(); }},
    {"CreditReturnAsFaulty", "RRRRRRRRR",
     [](UnitPlaceRoad &f, const Target &t) { return Stock::ReturnCreditedUnit(t.barcode, Stock::CreditReturn::AsFaulty, f.returned).outcome.ok(); }},
};

} // namespace

Target UnitPlaceRoad::target(int which) const
{
    const QString b = QString::fromLatin1(kTargets[which].barcode);
    const QVariant order = unitValue(b, QStringLiteral("Sales_Order_No"));
    return {kTargets[which].name, b, order.isNull() ? 0 : order.toLongLong(), lines.value(b)};
}

class UnitPlacePaths : public UnitPlaceRoad, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(UnitPlacePaths, DoesItsJobOrIsRefusedWithNothingWritten)
{
    const auto [path, which] = GetParam();
    const PathCase &p = kPaths[path];
    ASSERT_EQ(int(qstrlen(p.then)), kTargetCount) << p.name;
    const Target t = target(which);
    const Then expected = p.then[which] == 'J' ? Then::Job : Then::Refused;
    const QStringList before = TestRows::DumpAll();
    const bool done = p.run(*this, t);
    EXPECT_EQ(done ? Then::Job : Then::Refused, expected) << seams->messageTexts().join(QLatin1Char('\n')).toStdString();
    if (!done) {
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
    countsEqualARecount();
    completeEverythingAndCheckTheMoney();
}

INSTANTIATE_TEST_SUITE_P(EveryPathAndUnit, UnitPlacePaths,
                         ::testing::Combine(::testing::Range(0, int(std::size(kPaths))), ::testing::Range(0, kTargetCount)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kPaths[std::get<0>(info.param)].name) + "_" +
                                    kTargets[std::get<1>(info.param)].name;
                         });

// The recount counts as available only what is free: a unit booked in for an order and
// handed over with it without Add to Order stays unallocated, and is not for sale.
TEST_F(UnitPlaceRoad, AUnitOnADespatchNotYetGoneIsNotAvailable)
{
    for (const char *b : {"K2", "K3"})
        StockRows::AddUnit(QStringLiteral("stock_items"), lineK, QString::fromLatin1(b), QStringLiteral("S-") + QString::fromLatin1(b));
    ASSERT_TRUE(handOver(bookedFor).ok);
    const qint64 d = despatchOf(QStringLiteral("K1"));
    // A unit of another despatch among the scanned ones is left as it is.
    const QVariant otherStatus = unitValue(QStringLiteral("UA"), QStringLiteral("Status"));
    ASSERT_TRUE(Despatch::MarkPicked(d, false, 0, {QStringLiteral("K1"), QStringLiteral("UA")}, Despatch::SignedIn()).ok());
    EXPECT_EQ(unitValue(QStringLiteral("UA"), QStringLiteral("Status")), otherStatus);
    ASSERT_TRUE(Stock::CheckItemQty(lineK));
    EXPECT_EQ(counts(lineK), QStringLiteral("2/0/0"));
    EXPECT_EQ(Sales::AllocatePickedUnits(addOrder(), {QStringLiteral("K1")}, false, Sales::OrderCharges{}), 0);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Item - K1 - is on Despatch %1 and cannot be allocated: choose another unit.").arg(d));
}

// Every refusal that names what holds the unit names it as it is, and the way on: the
// allocation, the release, the price, the removal of its line's units and its return's
// disposals. Each is asked of the place in a transaction rolled back after it.
TEST_F(UnitPlaceRoad, EveryRefusalNamesWhatHoldsTheUnit)
{
    struct Holder {
        QString is, way;
        bool any() const { return !is.isEmpty(); }
    };
    auto despatch = [](const char *b) {
        const QString d = QStringLiteral("Despatch %1").arg(despatchOf(QString::fromLatin1(b)));
        return Holder{QStringLiteral("is on ") + d, QStringLiteral("complete or cancel %1 first").arg(d)};
    };
    auto order = [](qint64 no) {
        const QString o = QStringLiteral("Sales Order %1").arg(no);
        return Holder{QStringLiteral("is on ") + o, QStringLiteral("take it off %1 first").arg(o)};
    };
    // The return still pending keeps every unit it lists from going.
    const QString ret = QStringLiteral("Return %1").arg(returned);
    const Holder onReturn{QStringLiteral("is on ") + ret, QStringLiteral("complete %1 first").arg(ret)};
    const Holder atSupplier{QStringLiteral("is with the supplier for ") + ret, onReturn.way};
    const struct {
        const char *barcode;
        Holder holder;      // the order or despatch; empty: neither holds it
        Holder removal;     // what keeps it from going
        QString allocation; // why it cannot go onto another order; empty: it can
        bool priceIsHeld;   // an order past pending holds its price
    } cases[] = {
        {"UA", despatch("UA"), despatch("UA"), despatch("UA").is, true},
        {"UB", despatch("UB"), despatch("UB"), despatch("UB").is, true},
        {"K1", order(bookedFor), order(bookedFor), order(bookedFor).is, false},
        {"KH", despatch("KH"), despatch("KH"), despatch("KH").is, true},
        {"UN", despatch("UN"), despatch("UN"), despatch("UN").is, true},
        {"UL", order(sold), order(sold), QString(), true},
        {"US", {}, onReturn, QStringLiteral("is marked Sold"), false},
        {"UP", {}, atSupplier, QStringLiteral("is with the supplier"), false},
        {"UF", {}, onReturn, QString(), false},
    };
    auto rolledBack = [](const std::function<QString()> &ask) {
        Db::TransactionGuard tx;
        return ask();
    };
    auto held = [](const QString &b, const Holder &holder, const char *because) {
        return !holder.any() ? QString()
                             : QStringLiteral("Item %1 %2, so %3: %4. Nothing has been changed.")
                                   .arg(b, holder.is, QLatin1String(because), holder.way);
    };
    for (const auto &c : cases) {
        const QString b = QString::fromLatin1(c.barcode);
        SCOPED_TRACE(c.barcode);
        const QString allocation = rolledBack([&] { return Stock::AllocateToOrder(otherOrder, b, std::nullopt).message; });
        if (b == QLatin1String("UL")) {
            EXPECT_EQ(allocation, QStringLiteral("This Item - UL - has already been allocated to an Order"));
        } else if (b == QLatin1String("UF")) {
            EXPECT_EQ(allocation, QString());
        } else {
            EXPECT_EQ(allocation, QStringLiteral("This Item - %1 - %2 and cannot be allocated: choose another unit.").arg(b, c.allocation));
        }
        EXPECT_EQ(rolledBack([&] { return Stock::ReleaseByHand(b, QStringLiteral("scrapped"), QStringLiteral("ann"), QStringLiteral("NEW"), false).text; }),
                  held(b, c.removal, "it cannot be released"));
        const qint64 id = unitValue(b, QStringLiteral("id")).toLongLong();
        EXPECT_EQ(rolledBack([&] { return Stock::RepriceUnit(id, *Currency::parse(QStringLiteral("1.23"))).text; }),
                  c.priceIsHeld ? held(b, c.holder, "its sell price cannot change") : QString());
        EXPECT_EQ(rolledBack([&] { return Stock::RemoveLineUnits(lines.value(b)).text; }),
                  held(b, c.removal, "the units of this line cannot be removed"));
        EXPECT_EQ(Stock::LeftByReturn(returned, b).outcome.text,
                  !c.holder.any() ? QString()
                                  : QStringLiteral("Item %1 %2 and no longer where its return left it: %3. Nothing has been changed.")
                                        .arg(b, c.holder.is, c.holder.way));
    }
    EXPECT_EQ(Stock::AllocateToOrder(otherOrder, QStringLiteral("NONE"), std::nullopt).message,
              QStringLiteral("This Item - NONE - could not be found."));
}

// A return's note sends only its own units: the return's other unit, put back into
// stock, stays where it went, on another order or free on its line.
class ReturnNote : public UnitPlaceRoad {
public:
    void sendsOnlyItsOwnUnits(bool onAnotherOrder)
    {
        // UA back from its order in despatch, and sent back to the customer on the return's note.
        ASSERT_EQ(Despatch::CancelOrder(viewOf(despatchOf(QStringLiteral("UA")))).next, Despatch::Next::ShowPending);
        ASSERT_TRUE(Sales::DeleteItems(inDespatch, {QStringLiteral("UA")}, Sales::OrderCharges{}).ok());
        ASSERT_TRUE(Returns::DespatchToCustomer(returned, QStringLiteral("UA"), QString(), true, QStringLiteral("BAY01"),
                                                QStringLiteral("ann"), seams->clock)
                        .ok());
        const qint64 note = despatchOf(QStringLiteral("UA"));
        ASSERT_GT(note, 0);
        // Another unit of the return, restocked from it; and then on an order, or not.
        StockRows::AddUnit(QStringLiteral("released_items"), lineB, QStringLiteral("UC"), QStringLiteral("S-UC"),
                           {{QStringLiteral("Return_No"), returned}, {QStringLiteral("Status"), QStringLiteral("Sold")}});
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (?, 'UC', 1)"), {returned});
        ASSERT_TRUE(Returns::RepairAndRestock(returned, QStringLiteral("UC")).ok());
        const qint64 second = addOrder();
        if (onAnotherOrder) allocate(second, QStringLiteral("UC"));

        EXPECT_EQ(Despatch::Override(viewOf(note)).next, Despatch::Next::ShowComplete);

        EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("UA")), 1);
        EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("UC")), 1);
        EXPECT_EQ(unitValue(QStringLiteral("UC"), QStringLiteral("Sales_Order_No")).toLongLong(), onAnotherOrder ? second : 0);
        // UB stays allocated to its invoiced order; UC is that second order's, or for sale.
        const QString shown = counts(lineB);
        EXPECT_EQ(shown, onAnotherOrder ? QStringLiteral("0/2/0") : QStringLiteral("1/1/0"));
        ASSERT_TRUE(Stock::CheckItemQty(lineB));
        EXPECT_EQ(counts(lineB), shown);
        completeEverythingAndCheckTheMoney();
    }
};

TEST_F(ReturnNote, LeavesTheReturnsUnitThatWentOntoAnotherOrder) { sendsOnlyItsOwnUnits(true); }
TEST_F(ReturnNote, LeavesTheReturnsUnitThatIsFreeInStock) { sendsOnlyItsOwnUnits(false); }
