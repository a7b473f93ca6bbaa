// Every path that changes a pending order's lines, on an order with a unit, a unit
// booked in for it, a unit back from an earlier sale, a quantity sale row and one
// supplied direct: after
// each, the pro-forma's lines add up to its totals, the hand-over and completion
// invoice lines that add up to the order's Net and charge the customer its Gross, and
// every line's counts equal a recount.
#include "OrderPaths.h"

using Seams::Answer;

std::optional<StockItemEdit::UnitEdits> EditsOf(const QString &barcode, const char *price)
{
    std::optional<StockItemEdit::UnitEdits> e = StockRows::StoredUnitEdits(barcode);
    if (e) e->salesPrice = *Currency::parse(QString::fromLatin1(price));
    return e;
}

namespace {

bool releaseStatement(const QString &barcode)
{
    Db::TransactionGuard tx;
    const Outcome released = Stock::ReleaseByHand(barcode, QStringLiteral("scrapped"), QStringLiteral("ann"), QStringLiteral("NEW"), false);
    if (released) tx.commit();
    return released.ok();
}

} // namespace

const std::vector<PathCase> &OrderPaths()
{
    static const std::vector<PathCase> paths = {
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
             return StockRows::SaveLineNow(f.lineA, e, true, true).ok();
         }},
        {"UnitWindowUpdatePrice", Then::Job,
         [](OrderFollowsItsLines &) {
             // Once K1 has left stock the window has nothing to open.
             const auto e = EditsOf(QStringLiteral("K1"), "212.34");
             qint64 batch = 0;
             return e && StockRows::SaveUnitNow(QStringLiteral("K1"), *e, batch).ok();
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
         [](OrderFollowsItsLines &f) { return Sales::UpdateItemPrice(f.order, f.orderLine(QStringLiteral("R1")), QStringLiteral("99.99")).ok(); }},
        {"QuantityAllocation", Then::Job, [](OrderFollowsItsLines &f) { return Sales::AllocateQuantity(f.order, f.quantityOf(3), f.charges()).ok(); }},
        {"BookInForTheOrder", Then::Job, [](OrderFollowsItsLines &f) { return f.bookIn("K2") == Purchasing::BookOutcome::Booked; }},
        {"DeleteOrder", Then::Job, [](OrderFollowsItsLines &f) { return Sales::DeleteOrder(f.order).ok(); }},
    };
    return paths;
}

class OrderLinePaths : public OrderFollowsItsLines, public ::testing::WithParamInterface<int> {};

TEST_P(OrderLinePaths, LeaveTheOrderCostingWhatItsLinesDo)
{
    const PathCase &p = OrderPaths()[GetParam()];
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

INSTANTIATE_TEST_SUITE_P(EveryPath, OrderLinePaths, ::testing::Range(0, int(OrderPaths().size())),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(OrderPaths()[info.param].name); });

// A refused Release asks nothing: the holder is named before the confirmation and the cause.
TEST_F(OrderFollowsItsLines, ReleaseNamesTheHolderBeforeAskingAnything)
{
    EXPECT_EQ(Stock::ReleaseUnit(QStringLiteral("U1"), QStringLiteral("In Stock"), QStringLiteral("NEW")), Stock::UnitAction::Failed);
    EXPECT_TRUE(seams->prompts.isEmpty());
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Item U1 is on Sales Order %1, so it cannot be released: take it off Sales Order %1 first. "
                                         "Nothing has been changed.")
                              .arg(order)});
}

// A quantity sale row is a line of its order, never a unit an order can take.
TEST_F(OrderFollowsItsLines, AQuantitySaleRowIsNoUnitToAllocate)
{
    const auto why = Stock::WhyNotForOrder(order, saleRow);
    ASSERT_TRUE(why.has_value());
    EXPECT_EQ(why->message, QStringLiteral("This Item - %1 - is a line of a quantity sale and cannot be allocated: choose another unit.").arg(saleRow));
}

// A stored charge that is no number stops each step that gives the order its totals
// again: it says why, and nothing is written.
TEST_F(OrderFollowsItsLines, AStoredChargeThatIsNoNumberStopsTheStep)
{
    Db::Exec(QStringLiteral("UPDATE sales_order SET Carriage_Net = 'ten' WHERE Sales_Order_No = ?"), {order});
    const std::pair<const char *, std::function<Outcome()>> steps[] = {
        {"the unit window's price", [] {
             const auto e = EditsOf(QStringLiteral("K1"), "212.34");
             qint64 batch = 0;
             return e ? StockRows::SaveUnitNow(QStringLiteral("K1"), *e, batch) : Outcome::NotFound(QString());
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

// A new cost on the order's units, by the unit window (its sell price kept) or by the
// units list with prices: the order's margin follows at once, and a refused Remove
// afterwards writes nothing.
TEST_F(OrderFollowsItsLines, ANewCostOnTheOrdersUnitsGivesTheOrderItsMarginAgain)
{
    const std::pair<const char *, std::function<Outcome()>> steps[] = {
        {"the unit window", [] {
             auto e = StockRows::StoredUnitEdits(QStringLiteral("K1"));
             if (!e) return Outcome::NotFound(QString());
             e->unitPrice = *Currency::parse(QStringLiteral("42"));
             qint64 batch = 0;
             return StockRows::SaveUnitNow(QStringLiteral("K1"), *e, batch);
         }},
        {"the units list", [this] {
             StockItemEdit::LineEdits e;
             e.manufacturer = QStringLiteral("ACME");
             e.modelName = QStringLiteral("QXA");
             e.costPrice = *Currency::parse(QStringLiteral("61"));
             e.salesPrice = *Currency::parse(QStringLiteral("80"));
             return StockRows::SaveLineNow(lineA, e, true, true);
         }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        const QString margin = Db::Scalar(QStringLiteral("SELECT Margin FROM sales_order WHERE Sales_Order_No = ?"), {order}).toString();
        ASSERT_TRUE(step().ok());
        EXPECT_NE(Db::Scalar(QStringLiteral("SELECT Margin FROM sales_order WHERE Sales_Order_No = ?"), {order}).toString(), margin);
        pendingOrdersCostWhatTheirLinesDo();
        const QStringList before = TestRows::DumpAll();
        EXPECT_FALSE(Sales::DeleteItems(order, {QStringLiteral("U2")}, charges()).text.isEmpty());
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
}

// The order's own tax codes price it: its goods at the sales code's rate, its carriage
// at the carriage code's, each rate as the settings hold it.
TEST_F(OrderFollowsItsLines, EachChargeIsTaxedAtItsOwnCodesRate)
{
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T5', '5')"));
    const struct Case {
        const char *sales, *carriage;
        Currency percent;        // the sales code's rate
        const char *carriageTax; // of the order's 10.00 carriage
        const char *price;       // a new price of a unit of the order, which prices it again
    } cases[] = {
        {"T1", "T0", Currency::fromRaw(175000), "0", "212.34"},
        {"T0", "T1", Currency(), "1.75", "213.34"},
        {"T5", "T5", Currency::fromUnits(5), "0.50", "214.34"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sales) + "/" + c.carriage);
        Db::Exec(QStringLiteral("UPDATE sales_order SET Tax_Code = ?, CarrTax_Code = ? WHERE Sales_Order_No = ?"),
                 {QString::fromLatin1(c.sales), QString::fromLatin1(c.carriage), order});
        const auto e = EditsOf(QStringLiteral("K1"), c.price);
        ASSERT_TRUE(e);
        qint64 batch = 0;
        ASSERT_TRUE(StockRows::SaveUnitNow(QStringLiteral("K1"), *e, batch).ok());
        const auto o = Db::FirstRow(QStringLiteral("SELECT Tax_Code, CarrTax_Code, Net, Tax, Carriage_Net, Carriage_Tax, "
                                                   "Surcharge, Gross FROM sales_order WHERE Sales_Order_No = ?"),
                                    {order});
        const auto amount = [&](const char *column) { return Currency::fromVariant(o->value(QString::fromLatin1(column))); };
        EXPECT_EQ(o->value(QStringLiteral("Tax_Code")).toString(), QString::fromLatin1(c.sales));
        EXPECT_EQ(o->value(QStringLiteral("CarrTax_Code")).toString(), QString::fromLatin1(c.carriage));
        EXPECT_EQ(amount("Carriage_Net"), Currency::fromUnits(10));
        EXPECT_EQ(amount("Carriage_Tax"), *Currency::parse(QString::fromLatin1(c.carriageTax)));
        EXPECT_EQ(amount("Tax"), ShareOf(amount("Net"), c.percent.raw(), 100 * Currency::Scale, 2));
        EXPECT_EQ(amount("Gross"), amount("Net") + amount("Tax") + amount("Carriage_Net") + amount("Carriage_Tax") +
                                       amount("Surcharge"));
    }
}
