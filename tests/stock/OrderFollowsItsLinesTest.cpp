// Every path that changes a pending order's lines, on an order with a unit, a unit
// booked in for it, a unit back from an earlier sale, a quantity sale row and one
// supplied direct: after
// each, the pro-forma's lines add up to its totals, the hand-over and completion
// invoice lines that add up to the order's Net and charge the customer its Gross, and
// every line's counts equal a recount.
#include "core/OstrevanBas.h"
#include "despatch/Completion.h"
#include "despatch/HandOver.h"
#include "purchasing/BookIn.h"
#include "reports/Report.h"
#include "reports/Document.h"
#include "sales/Allocation.h"
#include "sales/AllocationPrompts.h"
#include "sales/SalesOrders.h"
#include "sales/ui/ProFormaOrder.h"
#include "settings/FinanceAdmin.h"
#include "stock/OrderTotals.h"
#include "stock/SalesOrderRepair.h"
#include "stock/StockCount.h"
#include "stock/StockItemEdit.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/UnitRelease.h"
#include "support/PdfReading.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

#include <functional>

using Seams::Answer;

namespace {

Currency money(const QString &text)
{
    QString t = text;
    return Currency::parse(t.remove(QLatin1Char(','))).value_or(Currency::fromUnits(-999999));
}

} // namespace

class OrderFollowsItsLines : public DatabaseTest {
public:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Db::Run(QStringLiteral("PRAGMA synchronous = OFF"));
        for (const auto &[code, rate] : {std::pair{"T1", "17.5"}, std::pair{"T0", "0"}})
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', ?, ?)"),
                     {QString::fromLatin1(code), QString::fromLatin1(rate)});
        TestRows::AddContact(QStringLiteral("BAY01"), QStringLiteral("Customer"),
                             {{QStringLiteral("Account_Name"), QStringLiteral("Bay Traders")}, {QStringLiteral("Balance"), QStringLiteral("0")}});
        OstrevanBas::CurrentUser = QStringLiteral("ann");
        OstrevanBas::CanSell = true;
        OstrevanBas::IsAdmin = true;
        OstrevanBas::CanBookIn = true;
        lineA = StockRows::AddLine(QStringLiteral("QXA"));
        lineK = StockRows::AddLine(QStringLiteral("QXK"));
        cables = StockRows::AddLine(QStringLiteral("CABLE"), 10, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
        auto unit = [&](qint64 line, const char *barcode, const char *price, QVariantMap extra = {}) {
            extra.insert(QStringLiteral("Sales_Price"), QString::fromLatin1(price));
            extra.insert(QStringLiteral("Unit_Price"), QStringLiteral("20"));
            StockRows::AddUnit(QStringLiteral("stock_items"), line, QString::fromLatin1(barcode),
                               QStringLiteral("S-") + QString::fromLatin1(barcode), extra);
        };
        unit(lineA, "U1", "100");
        unit(lineA, "U2", "80");
        // Back in stock from an earlier, completed sale and its return.
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status, Customer_No) VALUES (900, 'Complete', 'BAY01')"));
        unit(lineA, "R1", "45", {{QStringLiteral("Sales_Order_No"), 900}, {QStringLiteral("Return_No"), 77}});
        Stock::CheckItemQty(lineA);

        Db::Exec(QStringLiteral("INSERT INTO sales_order (Order_Date, Sales_Person, Status, Customer_No, Tax_Code, CarrTax_Code, "
                                "Carriage_Net, Payment_Type, Surcharge_Percent, Currency) VALUES ('2026-12-15 09:00:00', "
                                "'ann', 'Pending', 'BAY01', 'T1', 'T1', '10', 'Credit Card', '2.5', 'GBP')"));
        order = Db::LastInsertId();
        for (const char *b : {"U1", "R1"})
            ASSERT_TRUE(Sales::AllocateUnit(order, QString::fromLatin1(b), std::nullopt, std::nullopt, charges()).ok()) << b;
        ASSERT_EQ(bookIn("K1"), Purchasing::BookOutcome::Booked);
        const Sales::AllocationResult q = Sales::AllocateQuantity(order, quantityOf(2), charges());
        ASSERT_TRUE(q.ok()) << q.message.toStdString();
        saleRow = q.barcode;
        Sales::QuantityRequest direct = quantityOf(1);
        direct.suppliedDirect = true;
        const Sales::AllocationResult d = Sales::AllocateQuantity(order, direct, charges());
        ASSERT_TRUE(d.ok()) << d.message.toStdString();
        directRow = d.barcode;
        seams->clear();
    }

    Sales::OrderCharges charges() const
    {
        Sales::OrderCharges c;
        Stock::StoredCharges(order, c);
        return c;
    }

    Purchasing::BookOutcome bookIn(const char *barcode) const
    {
        Purchasing::BookInEntry e;
        e.category = QStringLiteral("LAPTOP");
        e.manufacturer = QStringLiteral("ACME");
        e.model = QStringLiteral("QXK");
        e.specification = QStringLiteral("2GB RAM");
        e.sell = QStringLiteral("200");
        e.cost = QStringLiteral("20");
        e.grade = QStringLiteral("A");
        e.condition = QStringLiteral("NEW");
        e.location = QStringLiteral("SHELF1");
        e.user = QStringLiteral("ann");
        e.serial = QStringLiteral("S-") + QString::fromLatin1(barcode);
        e.salesOrderNo = int(order);
        return Purchasing::BookUnit(e, QString::fromLatin1(barcode)).outcome;
    }

    Sales::QuantityRequest quantityOf(int n) const { return StockRows::CablesRequest(cables, n); }

    bool releaseByHand(const QString &barcode)
    {
        seams->answers << Answer::Yes;
        seams->inputs.enqueue(QStringLiteral("scrapped"));
        return Stock::ReleaseUnit(barcode, QStringLiteral("In Stock"), QStringLiteral("NEW")) == Stock::UnitAction::Done;
    }

    static QString counts(qint64 batch) { return StockRows::Counts(batch); }

    // A serialised line's counts are what a recount makes of them; a quantity line's 10
    // are on its shelf, on orders (its rows in stock) or sold (its rows released), but
    // for what its rows supplied direct took: nothing.
    void countsEqualARecount()
    {
        for (qint64 line : {lineA, lineK}) {
            const QString shown = counts(line);
            ASSERT_TRUE(Stock::CheckItemQty(line));
            EXPECT_EQ(shown, counts(line)) << "line " << line;
        }
        auto sum = [&](const char *table) {
            return Db::Scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM %1 WHERE Batch_Code = ? AND COALESCE(Direct, '') <> 'TRUE'")
                                  .arg(QLatin1String(table)),
                              {cables})
                .toLongLong();
        };
        const qint64 onOrders = sum("stock_items"), sold = sum("released_items");
        EXPECT_EQ(counts(cables), QStringLiteral("%1/%2/0").arg(10 - onOrders - sold).arg(onOrders));
    }

    // The pro-forma's lines add up to its Net, and its Gross is what those lines and the
    // order's charges come to.
    void proFormaAddsUp()
    {
        PdfPrinterScope pdf;
        const Reports::Document doc = Reports::Layout(Sales::ProFormaOrder(order));
        QList<Currency> quantities, prices;
        QString net, gross;
        for (const Reports::Page &page : doc.pages)
            for (const Reports::DrawOp &op : page.ops) {
                const QString text = op.whole.isEmpty() ? op.text : op.whole;
                if (op.box == QLatin1String("txtQuantity")) quantities << (text.trimmed().isEmpty() ? Currency::fromUnits(1) : money(text));
                if (op.box == QLatin1String("txtSalesPrice")) prices << money(text);
                if (op.box == QLatin1String("lblNet")) net = text;
                if (op.box == QLatin1String("lblGross")) gross = text;
            }
        ASSERT_EQ(quantities.size(), prices.size());
        QList<Sales::LineValue> lines;
        Currency sum;
        for (int i = 0; i < prices.size(); ++i) {
            const qint64 q = quantities.at(i).raw() / Currency::Scale;
            sum += RoundCurrency(prices.at(i) * q, 2);
            lines << Sales::LineValue{true, q, prices.at(i), Currency()};
        }
        EXPECT_EQ(money(net), sum) << "printed Net " << net.toStdString();
        EXPECT_EQ(money(gross), Sales::ComputeTotals(lines, charges()).gross) << "printed Gross " << gross.toStdString();
    }

    // Handed over and completed: the invoice's lines add up to the order's Net, and the
    // customer is charged its Gross, which is what those lines and the charges come to.
    void completionChargesWhatTheInvoiceSays()
    {
        Sales::OrderHeader h;
        h.customerNo = QStringLiteral("BAY01");
        h.salesPerson = QStringLiteral("ann");
        h.paymentType = QStringLiteral("Credit Card");
        h.currency = QStringLiteral("GBP");
        const Sales::OrderCharges c = charges();
        const Despatch::HandOverResult given = Despatch::HandOverOrder(order, h, c);
        ASSERT_TRUE(given.ok) << given.message.toStdString();
        Despatch::DespatchView v;
        v.despatchNo = given.despatchNo;
        v.salesOrderNo = order;
        v.customerNo = QStringLiteral("BAY01");
        v.salesPerson = QStringLiteral("ann");
        v.user = QStringLiteral("ann");
        v.admin = true;
        ASSERT_EQ(Despatch::Override(v).next, Despatch::Next::ShowComplete) << seams->messageTexts().join(QLatin1Char('\n')).toStdString();
        QList<Sales::LineValue> lines;
        Currency sum;
        for (const QVariantMap &l : Db::Rows(QStringLiteral("SELECT Value FROM invoice_items WHERE Sales_Order_No = ?"), {order})) {
            const Currency value = Currency::fromVariant(l.value(QStringLiteral("Value")));
            sum += value;
            lines << Sales::LineValue{false, 1, value, Currency()};
        }
        const auto o = Db::FirstRow(QStringLiteral("SELECT Net, Gross FROM sales_order WHERE Sales_Order_No = ?"), {order});
        EXPECT_EQ(sum, Currency::fromVariant(o->value(QStringLiteral("Net"))));
        const Currency charged = Currency::fromVariant(
            Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE Account_No = 'BAY01' AND Status = 'Customer'")));
        EXPECT_EQ(charged, Currency::fromVariant(o->value(QStringLiteral("Gross"))));
        EXPECT_EQ(charged, Sales::ComputeTotals(lines, c).gross);
    }

    qint64 lineA = 0, lineK = 0, cables = 0, order = 0;
    QString saleRow, directRow;
};

namespace {

enum class Then { Job, Refused };

struct PathCase {
    const char *name;
    Then then;
    std::function<bool(OrderFollowsItsLines &)> run;
};

StockItemEdit::UnitEdits editsOf(const QString &barcode, const char *price)
{
    StockItemEdit::UnitEdits e = StockRows::StoredUnitEdits(barcode);
    e.salesPrice = *Currency::parse(QString::fromLatin1(price));
    return e;
}

bool releaseStatement(const QString &barcode)
{
    Db::TransactionGuard tx;
    const Outcome released = Stock::ReleaseByHand(barcode, QStringLiteral("scrapped"), QStringLiteral("ann"), QStringLiteral("NEW"), false);
    if (released) tx.commit();
    return released.ok();
}

const PathCase kPaths[] = {
    // The unit window's Release of each kind of line: the order keeps its lines.
    {"ReleaseTheOrdersUnit", Then::Refused, [](OrderFollowsItsLines &f) { return f.releaseByHand(QStringLiteral("U1")); }},
    {"ReleaseTheOrdersQuantityRow", Then::Refused, [](OrderFollowsItsLines &f) { return f.releaseByHand(f.saleRow); }},
    {"ReleaseTheUnitBookedInForIt", Then::Refused, [](OrderFollowsItsLines &f) { return f.releaseByHand(QStringLiteral("K1")); }},
    {"ReleaseTheUnitBackFromAnEarlierSale", Then::Refused, [](OrderFollowsItsLines &f) { return f.releaseByHand(QStringLiteral("R1")); }},
    // The release's own statement refuses whatever the look before it saw.
    {"ReleaseStatementOnTheOrdersUnit", Then::Refused, [](OrderFollowsItsLines &) { return releaseStatement(QStringLiteral("U1")); }},
    {"ReleaseStatementOnTheQuantityRow", Then::Refused, [](OrderFollowsItsLines &f) { return releaseStatement(f.saleRow); }},
    {"ReleaseStatementOnTheUnitBookedInForIt", Then::Refused, [](OrderFollowsItsLines &) { return releaseStatement(QStringLiteral("K1")); }},
    {"ReleaseAUnitNoOrderHolds", Then::Job, [](OrderFollowsItsLines &f) { return f.releaseByHand(QStringLiteral("U2")); }},
    {"UnitsListRemoveAll", Then::Refused, [](OrderFollowsItsLines &f) { return StockItemEdit::RemoveAllUnits(int(f.lineA)).ok(); }},
    {"UnitsListUpdateWithPrices", Then::Job,
     [](OrderFollowsItsLines &f) {
         StockItemEdit::LineEdits e;
         e.manufacturer = QStringLiteral("ACME");
         e.modelName = QStringLiteral("QXA");
         e.costPrice = *Currency::parse(QStringLiteral("60"));
         e.salesPrice = *Currency::parse(QStringLiteral("149.99"));
         return StockItemEdit::SaveLineEdits(int(f.lineA), e, true, true).ok();
     }},
    {"UnitWindowUpdatePrice", Then::Job,
     [](OrderFollowsItsLines &) {
         int batch = 0;
         return StockItemEdit::SaveUnitEdits(QStringLiteral("K1"), editsOf(QStringLiteral("K1"), "212.34"), batch).ok();
     }},
    {"SettingsPricePercent", Then::Job,
     [](OrderFollowsItsLines &) {
         return Settings::ApplyFinance(QStringLiteral("2.5"), QStringLiteral("10"), [](Currency p) { return Stock::RepriceByPercent(p); });
     }},
    {"RepairTool", Then::Refused,
     [](OrderFollowsItsLines &f) {
         Stock::FixInvoiceItems(int(f.order));
         return StockRows::Count(QStringLiteral("released_items"), QStringLiteral("U1")) > 0;
     }},
    {"OrderWindowAdd", Then::Job,
     [](OrderFollowsItsLines &f) {
         return Sales::AllocateUnit(f.order, QStringLiteral("U2"), std::nullopt, std::nullopt, f.charges()).ok();
     }},
    {"OrderWindowAddTheUnitBookedInForIt", Then::Job,
     [](OrderFollowsItsLines &f) {
         return Sales::AllocateUnit(f.order, QStringLiteral("K1"), std::nullopt, std::nullopt, f.charges()).ok();
     }},
    {"UnitWindowAddToOrder", Then::Job,
     [](OrderFollowsItsLines &f) { return Sales::AllocateShownUnit(f.order, QStringLiteral("U2"), f.charges()) == Sales::UnitAdded::Added; }},
    {"OrderWindowRemoveAUnit", Then::Job,
     [](OrderFollowsItsLines &f) { return Sales::DeleteItems(f.order, {QStringLiteral("U1")}, f.charges()).text.isEmpty(); }},
    {"OrderWindowRemoveTheQuantityRow", Then::Job,
     [](OrderFollowsItsLines &f) { return Sales::DeleteItems(f.order, {f.saleRow}, f.charges()).text.isEmpty(); }},
    {"OrderWindowRemoveTheRowSuppliedDirect", Then::Job,
     [](OrderFollowsItsLines &f) { return Sales::DeleteItems(f.order, {f.directRow}, f.charges()).text.isEmpty(); }},
    {"OrderWindowPrice", Then::Job,
     [](OrderFollowsItsLines &f) { return Sales::UpdateItemPrice(f.order, QStringLiteral("R1"), QStringLiteral("99.99")).ok(); }},
    {"QuantityAllocation", Then::Job, [](OrderFollowsItsLines &f) { return Sales::AllocateQuantity(f.order, f.quantityOf(3), f.charges()).ok(); }},
    {"BookInForTheOrder", Then::Job, [](OrderFollowsItsLines &f) { return f.bookIn("K2") == Purchasing::BookOutcome::Booked; }},
    {"DeleteOrder", Then::Job, [](OrderFollowsItsLines &f) { return Sales::DeleteOrder(f.order).ok(); }},
};

} // namespace

class OrderLinePaths : public OrderFollowsItsLines, public ::testing::WithParamInterface<int> {};

TEST_P(OrderLinePaths, LeaveTheOrderCostingWhatItsLinesDo)
{
    const PathCase &p = kPaths[GetParam()];
    const QStringList before = TestRows::DumpAll();
    const bool done = p.run(*this);
    EXPECT_EQ(done ? Then::Job : Then::Refused, p.then) << seams->messageTexts().join(QLatin1Char('\n')).toStdString();
    if (!done) {
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
    countsEqualARecount();
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM sales_order WHERE Sales_Order_No = ?"), {order}).isValid()) return;
    proFormaAddsUp();
    completionChargesWhatTheInvoiceSays();
    countsEqualARecount();
}

INSTANTIATE_TEST_SUITE_P(EveryPath, OrderLinePaths, ::testing::Range(0, int(std::size(kPaths))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kPaths[info.param].name); });

// A refused Release asks nothing: the holder is named before the confirmation and the cause.
TEST_F(OrderFollowsItsLines, ReleaseNamesTheHolderBeforeAskingAnything)
{
    EXPECT_EQ(Stock::ReleaseUnit(QStringLiteral("U1"), QStringLiteral("In Stock"), QStringLiteral("NEW")), Stock::UnitAction::Failed);
    EXPECT_TRUE(seams->prompts.isEmpty());
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Item U1 is on Sales Order %1, so it cannot be released. Nothing has been changed.").arg(order)});
}

// A quantity sale row is a line of its order, never a unit an order can take.
TEST_F(OrderFollowsItsLines, AQuantitySaleRowIsNoUnitToAllocate)
{
    const auto why = Stock::WhyNotForOrder(order, saleRow);
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->message, QStringLiteral("This Item - %1 - is a line of a quantity sale and cannot be allocated.").arg(saleRow));
}

// A stored charge that is no number stops each step that gives the order its totals
// again: it says why, and nothing is written.
TEST_F(OrderFollowsItsLines, AStoredChargeThatIsNoNumberStopsTheStep)
{
    Db::Exec(QStringLiteral("UPDATE sales_order SET Carriage_Net = 'ten' WHERE Sales_Order_No = ?"), {order});
    const std::pair<const char *, std::function<Outcome()>> steps[] = {
        {"the unit window's price", [] {
             int batch = 0;
             return StockItemEdit::SaveUnitEdits(QStringLiteral("K1"), editsOf(QStringLiteral("K1"), "212.34"), batch);
         }},
        {"a quantity allocation", [this] {
             const Sales::AllocationResult r = Sales::AllocateQuantity(order, quantityOf(1), charges());
             return r.ok() ? Outcome::Done() : Outcome::Failed(0, r.message);
         }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        const QStringList before = TestRows::DumpAll();
        const Outcome o = step();
        EXPECT_FALSE(o.ok());
        EXPECT_TRUE(o.text.startsWith(QStringLiteral("Sales Order %1 : ").arg(order))) << o.text.toStdString();
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
}
