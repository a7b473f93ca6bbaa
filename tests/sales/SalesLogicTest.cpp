/*
 * Checks the sales order rules: how totals are worked out, who may change an order, and how stock
 * is taken for it and given back. ComputeTotals runs on bare values; the fixture tests seed
 * batches and units through StockRows, call the Sales functions as the user held in OstrevanBas,
 * and read the rows back with unitValue, orderValue and counts. Steps within a test build on each
 * other, since rows and user stay as the step before left them. addOrder() with no arguments gives
 * a pending order of ann's, so switching to bob is enough to be refused. A counts() string starts
 * with available, then allocated.
 */
#include "data/AppError.h"
#include "sales/Allocation.h"
#include "sales/SalesFixture.h"
#include "sales/SalesOrders.h"
#include "support/TestRows.h"

#include <QSqlQuery>

using namespace Sales;

namespace {

// The text has to parse as an amount, because the optional is dereferenced without a check; pass
// literals only.
Currency M(const char *text) { return *Currency::parse(QString::fromLatin1(text)); }

// A line for one serialised unit: the leading false marks it as not a quantity line, and the 1 is
// its quantity. Cost defaults to 0, so the margin means something only where a test passes one.
LineValue unitLine(const char *price, const char *cost = "0") { return {false, 1, M(price), M(cost)}; }

// Carriage and percentage stay as text, as typed, so that a case can pass an empty string or "abc"
// and let ComputeTotals do the reading. The sales tax rate is already a number.
OrderCharges charges(const char *payment, const char *carriage = "", const char *percent = "", const char *salesRate = "17.5")
{
    OrderCharges c;
    c.paymentType = QString::fromLatin1(payment);
    c.carriageText = QString::fromLatin1(carriage);
    c.surchargePercentText = QString::fromLatin1(percent);
    c.salesTaxPercent = M(salesRate);
    return c;
}

class SalesLogic : public SalesTest {
protected:
    // The order line as a grid filled now shows it.
    static QVariantMap line(const char *barcode)
    {
        // A barcode that is not in stock gives an empty map, not a failure here. Each call reads
        // the row again, so it holds what the previous update stored.
        return Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = ?"), {QString::fromLatin1(barcode)})
            .value_or(QVariantMap());
    }
};

} // namespace

TEST(SalesTotals, EachAmountRoundedOnceFromTheExactValue)
{
    struct Case {
        const char *name;
        QList<LineValue> lines;
        OrderCharges charges;
        const char *net, *vat, *carriageVat, *surcharge, *surchargeVat, *gross;
    };
    // The credit card row, traced: 100 + 10 carriage + 17.50 + 1.75 tax is 129.25; 2.5% of that is
    // 3.23125, shown as 3.23; 17.5% tax on the surcharge is 0.57; gross is 129.25 + 3.23 + 0.57 =
    // 133.05. The last row has a surcharge of 6.85 x 2.7% = 0.18495, which is 0.18; going through
    // 0.185 first would give 0.19. Its surcharge tax is 0.03 although the sales rate is 0, so that
    // tax does not follow the sales rate.
    const Case cases[] = {
        {"quantity line", {{true, 3, M("10"), M("6")}}, charges("Cash"), "30", "5.25", "0", "0", "0", "35.25"},
        {"cash", {unitLine("100")}, charges("Cash", "10.00"), "100", "17.5", "1.75", "0", "0", "129.25"},
        {"credit card", {unitLine("100")}, charges("Credit Card", "10.00", "2.5"), "100", "17.5", "1.75", "3.23", "0.57", "133.05"},
        {"debit card", {unitLine("100")}, charges("Debit Card", "10.00", "2.5"), "100", "17.5", "1.75", "0", "0", "129.25"},
        {"no lines", {}, charges("Cash", "10.00"), "0", "0", "1.75", "0", "0", "11.75"},
        {"carriage not a number", {unitLine("100")}, charges("Cash", "abc"), "100", "17.5", "0", "0", "0", "117.5"},
        {"credit card, empty percentage", {unitLine("100")}, charges("Credit Card", "", ""), "100", "17.5", "0", "0", "0", "117.5"},
        {"never rounded twice", {unitLine("6.85")}, charges("Credit Card", "", "2.7", "0"), "6.85", "0", "0", "0.18", "0.03", "7.06"},
    };
    for (const Case &c : cases) {
        const Totals t = ComputeTotals(c.lines, c.charges);
        // Names the case in a failure message, as the expectations below look the same for each
        // row.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(t.net, M(c.net));
        EXPECT_EQ(t.vat, M(c.vat));
        EXPECT_EQ(t.carriageVat, M(c.carriageVat));
        EXPECT_EQ(t.surchargeBase, M(c.surcharge));
        EXPECT_EQ(t.surchargeVat, M(c.surchargeVat));
        EXPECT_EQ(t.gross, M(c.gross));
    }
    // A quantity line counts its margin per piece: 3 x (10 - 6) = 12, and the single unit adds 10
    // - 6 = 4, giving 16.
    const Totals margins = ComputeTotals({{true, 3, M("10"), M("6")}, unitLine("10", "6")}, charges("Cash"));
    EXPECT_EQ(margins.margin, M("16"));
    const Totals credit = ComputeTotals({unitLine("100")}, charges("Credit Card", "10", "2.5"));
    // Rounded from the exact value: 3.23125 x 1.175 = 3.79671875, so 3.80. Total tax is the sum of
    // the three taxes, 17.50 + 1.75 + 0.57 = 19.82.
    EXPECT_EQ(credit.surchargeWithVat, M("3.8"));
    EXPECT_EQ(credit.totalTax, M("19.82"));
    const Totals debit = ComputeTotals({unitLine("100")}, charges("Debit Card", "10", "2.5"));
    // The percentage is still reported for a debit card, but no surcharge is charged on it, so a
    // caller cannot take a non-zero percentage to mean there is a surcharge.
    EXPECT_EQ(debit.surchargePercent, M("2.5"));
    EXPECT_TRUE(debit.surchargeWithVat.isZero());
}

TEST_F(SalesLogic, OrderAccessTable)
{
    struct Case {
        const char *user;
        bool admin, canSell;
        const char *owner, *status;
        bool allowed;
    };
    // Spaces around the stored owner are ignored, but case is not: " ann " belongs to ann and
    // "ANN" does not. An administrator may change another user's order, yet even an administrator
    // is refused once the status is no longer Pending. Owning the order is not enough without the
    // right to sell.
    const Case cases[] = {
        {"boss", true, true, "ann", "Pending", true},     {"ann", false, true, "ann", "Pending", true},
        {"ann", false, true, " ann ", "Pending", true},   {"ann", false, true, "ANN", "Pending", false},
        {"bob", false, true, "ann", "Pending", false},    {"ann", false, false, "ann", "Pending", false},
        {"ann", false, true, "ann", "In Despatch", false}, {"boss", true, true, "ann", "Uploaded", false},
    };
    for (const Case &c : cases) {
        // A new order for each row, so no case depends on the status or owner of another.
        const qint64 order = addOrder(QString::fromLatin1(c.owner), QString::fromLatin1(c.status));
        OstrevanBas::CurrentUser = QString::fromLatin1(c.user);
        OstrevanBas::IsAdmin = c.admin;
        OstrevanBas::CanSell = c.canSell;
        EXPECT_EQ(OrderAccess(order).allowed(), c.allowed) << c.user << " on " << c.owner << " " << c.status;
    }
    OstrevanBas::CurrentUser = QStringLiteral("ann");
    // As administrator the owner rule cannot be the cause, so the refusals below come from the
    // order number or the status alone.
    OstrevanBas::IsAdmin = true;
    // Zero and negative numbers mean that no order is chosen; a positive number without a row is a
    // different refusal, Missing.
    EXPECT_EQ(OrderAccess(0).refusal, Refusal::NoOrder);
    EXPECT_EQ(OrderAccess(-1000).refusal, Refusal::NoOrder);
    EXPECT_EQ(OrderAccess(999999).refusal, Refusal::Missing);
    const qint64 despatched = addOrder(QStringLiteral("ann"), QStringLiteral("In Despatch"));
    EXPECT_EQ(OrderAccess(despatched).refusal, Refusal::NotPending);
    // Passing false drops the Pending condition, for callers that do not need a changeable order.
    EXPECT_TRUE(OrderAccess(despatched, false).allowed());
}

TEST_F(SalesLogic, TotalsStoredOnlyWhenTheOrderMayChangeAndNoLineLeftStock)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 0);
    const qint64 order = addOrder();
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("A1"), QStringLiteral("S1"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                        {QStringLiteral("Sales_Price"), QStringLiteral("100")}});
    bool stored = false;
    OstrevanBas::CurrentUser = QStringLiteral("bob");
    // The totals come back even when they may not be stored: bob gets 100 + 17.50 = 117.50 for
    // ann's order, while the flag stays false and the Gross column stays NULL.
    const Totals seen = RecomputeTotals(order, charges("Cash"), &stored);
    EXPECT_EQ(seen.gross, M("117.5"));
    EXPECT_FALSE(stored);
    EXPECT_TRUE(orderValue(order, QStringLiteral("Gross")).isNull());

    OstrevanBas::CurrentUser = QStringLiteral("ann");
    RecomputeTotals(order, charges("Cash"), &stored);
    EXPECT_TRUE(stored);
    EXPECT_EQ(orderValue(order, QStringLiteral("Gross")).toString(), QStringLiteral("117.5"));

    // A unit in released_items still carries the order number, which marks the order as having a
    // line that has left stock.
    StockRows::AddUnit(QStringLiteral("released_items"), batch, QStringLiteral("A2"), QStringLiteral("S2"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Sales_Price"), QStringLiteral("50")}});
    TestRows::Write(QStringLiteral("DELETE FROM stock_items WHERE Barcode_No = 'A1'"));
    // The flag is still true from the call before, so the function has to write false itself.
    // Gross staying at 117.5 shows that nothing was stored: with A1 gone, no lines would give 0,
    // and the released line at 50 would give 58.75.
    RecomputeTotals(order, charges("Cash"), &stored);
    EXPECT_FALSE(stored);
    EXPECT_EQ(orderValue(order, QStringLiteral("Gross")).toString(), QStringLiteral("117.5"));
}

TEST_F(SalesLogic, DeleteOrderGivesEverythingBackOrNothing)
{
    const qint64 units = StockRows::AddLine(QStringLiteral("QX9"), 0);
    // Allocated starts at 3, below the 5 that the order line will hold, so that giving the line
    // back would take the count under zero.
    const qint64 qty = StockRows::AddLine(QStringLiteral("CABLE"), 10,
                                          {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Allocated"), 3}});
    const qint64 direct = StockRows::AddLine(QStringLiteral("DROP"), 4,
                                             {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")},
                                              {QStringLiteral("Direct"), QStringLiteral("TRUE")}, {QStringLiteral("Allocated"), 0}});
    const qint64 order = addOrder();
    // Puts a unit row on the order, with the barcode used as the serial number too. The extra
    // columns decide how the row is given back: Multi_Item rows stand for a quantity, the others
    // for one physical unit.
    auto onOrder = [&](qint64 batch, const char *barcode, QVariantMap extra) {
        extra.insert(QStringLiteral("Sales_Order_No"), order);
        extra.insert(QStringLiteral("Allocated"), QStringLiteral("TRUE"));
        StockRows::AddUnit(QStringLiteral("stock_items"), batch, QString::fromLatin1(barcode), QString::fromLatin1(barcode), extra);
    };
    onOrder(units, "P1", {{QStringLiteral("Status"), QStringLiteral("Picked")}, {QStringLiteral("Despatch_No"), 7}});
    onOrder(units, "F1", {{QStringLiteral("Condition"), QStringLiteral("FAULTY")}});
    onOrder(qty, "9-1", {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 5}});
    onOrder(direct, "9-2", {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 2}});

    // A failure half-way through changes nothing.
    Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON sales_order BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    // The trigger refuses only the removal of the order row, so work on units and batches can
    // already have been done when the exception comes. The unit still on the order and the
    // untouched 10/3/0 show that it is all one transaction.
    EXPECT_THROW(DeleteOrder(order), AppError);
    EXPECT_EQ(unitValue(QStringLiteral("P1"), QStringLiteral("Sales_Order_No")).toLongLong(), order);
    EXPECT_EQ(counts(qty), QStringLiteral("10/3/0"));
    // The trigger has to go first, or the deletion that should succeed would be aborted as well.
    Db::Exec(QStringLiteral("DROP TRIGGER refuse"));

    EXPECT_TRUE(DeleteOrder(order).ok());
    EXPECT_FALSE(OrderRow(order));
    // A freed unit keeps its Status; only its links to the order and the despatch are cleared.
    EXPECT_EQ(unitValue(QStringLiteral("P1"), QStringLiteral("Status")).toString(), QStringLiteral("Picked"));
    EXPECT_TRUE(unitValue(QStringLiteral("P1"), QStringLiteral("Despatch_No")).isNull());
    EXPECT_TRUE(unitValue(QStringLiteral("P1"), QStringLiteral("Sales_Order_No")).isNull());
    // P1 goes back to available, while the FAULTY unit F1 is counted in the third figure and not
    // offered for sale.
    EXPECT_EQ(counts(units), QStringLiteral("1/0/1"));
    // The 5 pieces go back to available, 10 + 5 = 15, and allocated stops at 0 where 3 - 5 would
    // be -2.
    EXPECT_EQ(counts(qty), QStringLiteral("15/0/0"));
    // A line supplied direct never came out of this stock, so its 2 pieces are not added to the 4.
    EXPECT_EQ(counts(direct), QStringLiteral("4/0/0"));
    // The row of a quantity line exists only for the order, so it is deleted, where a physical
    // unit's row is kept and freed.
    EXPECT_FALSE(unitValue(QStringLiteral("9-1"), QStringLiteral("id")).isValid());

    const qint64 sent = addOrder(QStringLiteral("ann"), QStringLiteral("In Despatch"));
    const Outcome refused = DeleteOrder(sent);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.text.isEmpty());
    EXPECT_TRUE(OrderRow(sent));
    const qint64 invoiced = addOrder();
    // The order itself is still pending here, so it is the completed invoice that stops the
    // deletion.
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status) VALUES (?, 'Complete')"), {invoiced});
    EXPECT_FALSE(DeleteOrder(invoiced).ok());
    OstrevanBas::CurrentUser = QStringLiteral("bob");
    const qint64 annsOrder = addOrder();
    const Outcome notOwner = DeleteOrder(annsOrder);
    EXPECT_FALSE(notOwner.ok());
    // A user without access is refused with no text, so callers have to test ok() and cannot rely
    // on a message being there.
    EXPECT_TRUE(notOwner.text.isEmpty());
}

TEST_F(SalesLogic, DeleteItemsFreesUnitsAndGivesQuantitiesBack)
{
    const qint64 units = StockRows::AddLine(QStringLiteral("QX9"), 0);
    const qint64 qty = StockRows::AddLine(QStringLiteral("CABLE"), 10,
                                          {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Allocated"), 3}});
    const qint64 order = addOrder();
    StockRows::AddUnit(QStringLiteral("stock_items"), units, QStringLiteral("U1"), QStringLiteral("U1"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                        {QStringLiteral("Supplier_No"), QStringLiteral("SUP1")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), qty, QStringLiteral("2-1"), QStringLiteral("2"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
                        {QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 5}});
    // Sets the batch to the state that goes with U1 being allocated, so the release has a count to
    // move back from 0/1 to 1/0.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Allocated = 1, Quantity_available = 0 WHERE Batch_Code = ?"), {units});

    // The unknown barcode stands in the middle on purpose: it is reported, the items before and
    // after it are still removed, and the result as a whole counts as ok.
    const Outcome out = DeleteItems(order, {QStringLiteral("U1"), QStringLiteral("GONE"), QStringLiteral("2-1")}, charges("Cash"));
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.text, QStringLiteral("This Item - GONE - is no longer on this order."));
    EXPECT_EQ(counts(units), QStringLiteral("1/0/0"));
    // As when a whole order is deleted, 10 + 5 = 15 and allocated does not drop below 0.
    EXPECT_EQ(counts(qty), QStringLiteral("15/0/0"));
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUP1"));
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Allocated")).toString(), QStringLiteral("FALSE"));
    EXPECT_FALSE(unitValue(QStringLiteral("2-1"), QStringLiteral("id")).isValid());
    // Removing items also stores new totals, and with no lines left the net is 0 and not NULL.
    EXPECT_EQ(orderValue(order, QStringLiteral("Net")).toString(), QStringLiteral("0"));

    OstrevanBas::CurrentUser = QStringLiteral("bob");
    StockRows::AddUnit(QStringLiteral("stock_items"), units, QStringLiteral("U2"), QStringLiteral("U2"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")}});
    // Access is checked before anything is changed: U2 stays on ann's order when bob tries to
    // remove it.
    EXPECT_FALSE(DeleteItems(order, {QStringLiteral("U2")}, charges("Cash")).ok());
    EXPECT_EQ(unitValue(QStringLiteral("U2"), QStringLiteral("Sales_Order_No")).toLongLong(), order);
}

TEST_F(SalesLogic, ItemPriceKeepsTheMinimumForUsers)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 0);
    const qint64 order = addOrder();
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("U1"), QStringLiteral("U1"),
                       {{QStringLiteral("Sales_Order_No"), order}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")}});
    // The minimum is 150 for this model. One penny below is refused, exactly 150 is accepted.
    const Outcome low = UpdateItemPrice(order, line("U1"), QStringLiteral("149.99"));
    EXPECT_FALSE(low.ok());
    EXPECT_EQ(low.text, QStringLiteral("Sales Price cannot be less than set minimum: 150"));
    EXPECT_TRUE(UpdateItemPrice(order, line("U1"), QStringLiteral("150")).ok());
    // Prices are stored to two places with a half going up: 212.345 becomes 212.35.
    EXPECT_TRUE(UpdateItemPrice(order, line("U1"), QStringLiteral("212.345")).ok());
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Sales_Price")).toString(), QStringLiteral("212.35"));
    OstrevanBas::IsAdmin = true;
    // An administrator may go below the minimum, but the price is rounded in the same way.
    EXPECT_TRUE(UpdateItemPrice(order, line("U1"), QStringLiteral("12.345")).ok());
    EXPECT_EQ(unitValue(QStringLiteral("U1"), QStringLiteral("Sales_Price")).toString(), QStringLiteral("12.35"));
    // The user is still an administrator here, so the refusals that follow rest on the status
    // alone, for the price and the supplier alike.
    Db::Exec(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch'"));
    const Outcome late = UpdateItemPrice(order, line("U1"), QStringLiteral("20"));
    EXPECT_FALSE(late.ok());
    EXPECT_EQ(late.text, NotPendingMessage());
    EXPECT_FALSE(UpdateItemSupplier(order, line("U1"), QStringLiteral("SUP1")).ok());
}

TEST_F(SalesLogic, DirectInvoiceOnceAndRaisesTheBalance)
{
    const qint64 order = addOrder(QStringLiteral("ann"), QStringLiteral("Pending"), {{QStringLiteral("Gross"), QStringLiteral("133.05")}});
    {
        // Both calls share the transaction opened here, so the second one has to find an invoice
        // that is not yet committed.
        Db::TransactionGuard tx;
        EXPECT_EQ(DirectInvoice(order, QStringLiteral(" BAY01 "), 0), InvoiceMade::Made);
        // The spaces around the account number in the first call make no difference: the invoice
        // is filed under BAY01. The second call reports Existed and makes no other.
        EXPECT_EQ(DirectInvoice(order, QStringLiteral("BAY01"), 0), InvoiceMade::Existed);
        tx.commit();
    }
    const auto inv = Db::FirstRow(QStringLiteral("SELECT Status, Invoice_Date, Customer_No, Despatch_No FROM invoice"));
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    // The expected day is a literal, so the test depends on the fixture fixing the current date.
    EXPECT_EQ(inv->value(QStringLiteral("Invoice_Date")).toString(), QStringLiteral("2026-12-15"));
    EXPECT_EQ(inv->value(QStringLiteral("Customer_No")).toString(), QStringLiteral("BAY01"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice")).toInt(), 1);
    // The order's gross is added once; a second addition would show 266.10.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE Account_No = 'BAY01'")).toString(),
              QStringLiteral("133.05"));
}

TEST_F(SalesLogic, TwoWorkstationsAllocateOneUnit)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 1);
    // Allocated is held as text, and lower case "false" has to count as free, just as "true" has
    // to count as taken further down.
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("57-4D2"), QStringLiteral("S1"),
                       {{QStringLiteral("Allocated"), QStringLiteral("false")}, {QStringLiteral("Sales_Price"), QStringLiteral("100")}});
    const qint64 first = addOrder();
    const qint64 second = addOrder();
    QSqlDatabase other = secondWorkstation();
    // The calls run one after the other on two connections: the second must go by what the other
    // connection has stored, and it then changes neither the unit nor its own order's totals.
    EXPECT_TRUE(AllocateUnit(first, QStringLiteral("57-4D2"), std::nullopt, std::nullopt, charges("Cash"), other).ok());
    const AllocationResult lost = AllocateUnit(second, QStringLiteral("57-4D2"), std::nullopt, std::nullopt, charges("Cash"));
    EXPECT_EQ(lost.outcome, Allocation::AlreadyAllocated);
    EXPECT_EQ(lost.message, QStringLiteral("This Item - 57-4D2 - has already been allocated to an Order"));
    EXPECT_EQ(unitValue(QStringLiteral("57-4D2"), QStringLiteral("Sales_Order_No")).toLongLong(), first);
    EXPECT_EQ(orderValue(first, QStringLiteral("Net")).toString(), QStringLiteral("100"));
    EXPECT_TRUE(orderValue(second, QStringLiteral("Net")).isNull());
    EXPECT_EQ(counts(batch), QStringLiteral("0/1/0"));

    // This unit is marked allocated but has no order number, so the mark alone is enough to refuse
    // it.
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("T1"), QStringLiteral("S2"),
                       {{QStringLiteral("Allocated"), QStringLiteral("true")}});
    EXPECT_EQ(AllocateUnit(second, QStringLiteral("T1"), std::nullopt, std::nullopt, charges("Cash")).outcome,
              Allocation::AlreadyAllocated);
    EXPECT_EQ(AllocateUnit(second, QStringLiteral("NONE"), std::nullopt, std::nullopt, charges("Cash")).outcome,
              Allocation::NotFound);
}

TEST_F(SalesLogic, QuantityAllocation)
{
    // SQLite keeps the last AUTOINCREMENT id in this table. With 254 here the next stock_items row
    // gets 255, which is FF in hexadecimal, the ending expected in the barcode below. The refused
    // requests before it must therefore not use up an id.
    Db::Exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('stock_items', 254)"));
    const qint64 line = StockRows::AddLine(QStringLiteral("P5"), 5, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
    const qint64 order = addOrder();
    QuantityRequest req;
    req.batchCode = line;
    req.availableText = QStringLiteral("5");
    req.category = QStringLiteral("PRINTER");
    req.manufacturer = QStringLiteral("Quorvex");
    req.modelName = QStringLiteral("P5");
    req.sellPrice = QStringLiteral("10");
    req.supplier = QStringLiteral("SUPPLIER123");

    // A half goes to the even neighbour, unlike the rounding of prices: 2.5 gives 2 and 3.5 gives
    // 4.
    EXPECT_EQ(*OrderQuantity(QStringLiteral("2.5")), 2);
    EXPECT_EQ(*OrderQuantity(QStringLiteral("3.5")), 4);
    for (const char *bad : {"0", "-1"}) {
        req.quantityText = QString::fromLatin1(bad);
        const AllocationResult r = AllocateQuantity(order, req, charges("Cash"));
        EXPECT_EQ(r.outcome, Allocation::Refused) << bad;
        EXPECT_EQ(r.message, QStringLiteral("Quantity must be at least 1."));
    }
    req.quantityText = QStringLiteral("6");
    EXPECT_EQ(AllocateQuantity(order, req, charges("Cash")).message, QStringLiteral("Not enough available stock"));

    // Two workstations both take 3 of 5: one wins.
    req.quantityText = QStringLiteral("3");
    const AllocationResult won = AllocateQuantity(order, req, charges("Cash"), secondWorkstation());
    ASSERT_TRUE(won.ok());
    // The request still says 5 available, as this window last saw it, so 3 would pass on that
    // text. It is refused because the stored count is down to 2.
    const AllocationResult lost = AllocateQuantity(order, req, charges("Cash"));
    EXPECT_EQ(lost.message, QStringLiteral("Not enough available stock"));
    EXPECT_EQ(counts(line), QStringLiteral("2/3/0"));

    const QString barcode = QString::number(line) + QStringLiteral("-FF");
    EXPECT_EQ(won.barcode, barcode);
    EXPECT_EQ(unitValue(barcode, QStringLiteral("Serial_No")).toString(), QString::number(line));
    // The specification keeps the manufacturer's name as given, while the Manufacturer column
    // holds it in upper case. The supplier is stored as the first eight characters of what was
    // passed.
    EXPECT_EQ(unitValue(barcode, QStringLiteral("Specification")).toString(), QStringLiteral("PRINTER: Quorvex P5"));
    EXPECT_EQ(unitValue(barcode, QStringLiteral("Manufacturer")).toString(), QStringLiteral("QUORVEX"));
    EXPECT_EQ(unitValue(barcode, QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUPPLIER"));
    EXPECT_EQ(unitValue(barcode, QStringLiteral("Direct")).toString(), QStringLiteral("FALSE"));
    // Allocating also stores the order's totals: 3 x 10 = 30.
    EXPECT_EQ(orderValue(order, QStringLiteral("Net")).toString(), QStringLiteral("30"));

    req.availableText = QStringLiteral("2");
    req.quantityText = QStringLiteral("2");
    // Taking exactly what is left is allowed: 2 of 2 gives 0/5.
    EXPECT_TRUE(AllocateQuantity(order, req, charges("Cash")).ok());
    EXPECT_EQ(counts(line), QStringLiteral("0/5/0"));
    req.availableText = QStringLiteral("0");
    // With none available the outcome is Nothing, which is kept apart from Refused.
    EXPECT_EQ(AllocateQuantity(order, req, charges("Cash")).outcome, Allocation::Nothing);
    // Goods supplied direct do not depend on stock: 40 are accepted with none available, and the
    // batch counts stay as they were.
    req.suppliedDirect = true;
    req.quantityText = QStringLiteral("40");
    const AllocationResult drop = AllocateQuantity(order, req, charges("Cash"));
    EXPECT_TRUE(drop.ok());
    EXPECT_EQ(unitValue(drop.barcode, QStringLiteral("Direct")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(counts(line), QStringLiteral("0/5/0"));
}

// The order line takes the prices as the window's price boxes read them; a text they
// refuse is refused here too, never stored as 0.
TEST_F(SalesLogic, QuantityAllocationReadsTypedPricesAsTheWindowChecksThem)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("P5"), 50, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
    const qint64 order = addOrder();
    QuantityRequest req;
    req.batchCode = line;
    req.availableText = QStringLiteral("50");
    req.quantityText = QStringLiteral("1");
    req.category = QStringLiteral("PRINTER");
    struct Case {
        const char *sell, *cost;
        const char *stored; // Sales_Price and Unit_Price; nullptr: refused
        const char *message;
    };
    // Spaces, a pound sign, an exponent and a trailing point all read as 15. A negative price is
    // accepted as typed, and an empty one passes and reads back as empty text, which a NULL column
    // would do as well.
    const Case cases[] = {
        {"15", "15", "15", ""},          {" 15 ", " 15 ", "15", ""}, {"\u00A315.00", "\u00A315.00", "15", ""},
        {"1.5e1", "1.5e1", "15", ""},    {"15.", "15.", "15", ""},   {"-1", "-1", "-1", ""},
        {"abc", "15", nullptr, "Sales Price has to be numerical"},
        {"15", "abc", nullptr, "Cost Price has to be numerical"},
        {"", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sell + std::string(" / ") + c.cost);
        // The pound sign takes two bytes in UTF-8, so reading the text as Latin-1 would put a
        // stray character in front of it.
        req.sellPrice = QString::fromUtf8(c.sell);
        req.costPrice = QString::fromUtf8(c.cost);
        const QString before = counts(line);
        const AllocationResult r = AllocateQuantity(order, req, charges("Cash"));
        if (!c.stored) {
            EXPECT_EQ(r.outcome, Allocation::Refused);
            EXPECT_EQ(r.message, QString::fromLatin1(c.message));
            // A refused price must not have taken a piece from stock.
            EXPECT_EQ(counts(line), before);
            continue;
        }
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(unitValue(r.barcode, QStringLiteral("Sales_Price")).toString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(unitValue(r.barcode, QStringLiteral("Unit_Price")).toString(), QString::fromLatin1(c.stored));
    }
    // Nine cases less the two refused leave seven lines, so a refusal adds no row either.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Sales_Order_No = ?"), {order}).toInt(), 7);
}
