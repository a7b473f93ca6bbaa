#include "purchasing/PurchaseOrders.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Purchasing;

namespace {
Currency C(const char *s) { return *Currency::parse(QString::fromLatin1(s)); }
const Currency Rate = C("17.5");

TotalsInput order(QList<QPair<qint64, Currency>> lines, const char *carriage, bool ticked = false, const char *pct = "")
{
    TotalsInput in;
    in.lines = std::move(lines);
    in.salesRate = Rate;
    in.carriageRate = Rate;
    in.carriageNet = C(carriage);
    in.surchargeTicked = ticked;
    in.surchargeText = QString::fromLatin1(pct);
    return in;
}
} // namespace

TEST(PurchaseOrderTotals, VatIsExactAndRoundedOnceHalfUp)
{
    struct Case { const char *net, *vat; };
    for (const Case &c : {Case{"1.00", "0.18"}, Case{"0.10", "0.02"}, Case{"3.30", "0.58"}, Case{"10.10", "1.77"}})
        EXPECT_EQ(PercentOf(C(c.net), Rate), C(c.vat)) << c.net;
}

TEST(PurchaseOrderTotals, LinesSurchargeAndGrossForms)
{
    // Each line counts as its rounded value: 3 x 1.006 is 3.02.
    Totals t = ComputeTotals(order({{3, C("1.006")}, {1, C("2.00")}}, "0"));
    EXPECT_EQ(t.net, C("5.02"));

    // 8 x 12.50 with carriage 10 at 17.5 %.
    t = ComputeTotals(order({{8, C("12.5")}}, "10"));
    EXPECT_EQ(t.netText, QStringLiteral("100.00"));
    EXPECT_EQ(t.taxText, QStringLiteral("17.50"));
    EXPECT_EQ(t.carriageTaxText, QStringLiteral("1.75"));
    EXPECT_EQ(t.grossText, QStringLiteral("129.25"));
    EXPECT_EQ(t.surchargeText, QStringLiteral("0.00"));
    EXPECT_FALSE(t.surchargeApplied);

    struct Case { bool ticked; const char *pct; const char *surcharge, *gross; };
    const Case cases[] = {
        {true, "2.5", "3.23", "132.48"},   // 3.23125 once rounded; gross as plain number
        {false, "2.5", "0.00", "129.25"},  // unticked: no surcharge, money format
        {true, "-2", "0.00", "129.25"},    // not above 0
        {true, "abc", "0.00", "129.25"},
        {true, "", "0.00", "129.25"},
    };
    for (const Case &c : cases) {
        t = ComputeTotals(order({{8, C("12.5")}}, "10", c.ticked, c.pct));
        EXPECT_EQ(t.surchargeText, QString::fromLatin1(c.surcharge)) << c.pct;
        EXPECT_EQ(t.grossText, QString::fromLatin1(c.gross)) << c.pct;
    }
    // The carriage VAT follows the carriage net: 20 gives 3.50 without any other step.
    EXPECT_EQ(ComputeTotals(order({{8, C("12.5")}}, "20")).carriageTax, C("3.50"));
    // Large sums: money format groups, plain number text does not.
    t = ComputeTotals(order({{1, C("1000")}}, "0"));
    EXPECT_EQ(t.grossText, QStringLiteral("1,175.00"));
    t = ComputeTotals(order({{1, C("1000")}}, "0", true, "10"));
    EXPECT_EQ(t.grossText, QStringLiteral("1292.5"));
}

// The carriage is taxed at the carriage's own rate, the lines at the sales rate.
TEST(PurchaseOrderTotals, CarriageIsTaxedAtItsOwnRate)
{
    struct Case { const char *carriageRate, *carriageTax, *gross; };
    const Case cases[] = {{"0", "0.00", "127.50"}, {"5", "0.50", "128.00"}, {"20", "2.00", "129.50"}};
    for (const Case &c : cases) {
        TotalsInput in = order({{8, C("12.5")}}, "10");
        in.carriageRate = C(c.carriageRate);
        const Totals t = ComputeTotals(in);
        EXPECT_EQ(t.taxText, QStringLiteral("17.50")) << c.carriageRate;
        EXPECT_EQ(t.carriageTax, C(c.carriageTax)) << c.carriageRate;
        EXPECT_EQ(t.grossText, QString::fromLatin1(c.gross)) << c.carriageRate;
    }
    // And the other way round: the sales rate leaves the carriage's tax alone.
    TotalsInput in = order({{8, C("12.5")}}, "10");
    in.salesRate = C("0");
    EXPECT_EQ(ComputeTotals(in).carriageTax, C("1.75"));
    EXPECT_EQ(ComputeTotals(in).tax, C("0"));
}

TEST(PurchaseOrderLines, QuantityIsOneWholeNumberAndPriceIsReadOnce)
{
    struct Case { const char *qty, *price; LineInputProblem problem; qint64 quantity; const char *unit; };
    const Case cases[] = {
        {"1,000", "1,000", LineInputProblem::None, 1000, "1000"},
        {"1", "0.125", LineInputProblem::None, 1, "0.125"},
        {"", "1", LineInputProblem::NoQuantity, 0, "0"},
        {"two", "1", LineInputProblem::QuantityNotNumber, 0, "0"},
        {"2.5", "1", LineInputProblem::QuantityNotWhole, 0, "0"},
        {"0", "1", LineInputProblem::QuantityNotWhole, 0, "0"},
        {"-1", "1", LineInputProblem::QuantityNotWhole, 0, "0"},
        {"3", "", LineInputProblem::NoPrice, 3, "0"},
        {"3", "12.5x", LineInputProblem::PriceNotNumber, 3, "0"},
    };
    for (const Case &c : cases) {
        const LineInput in = ReadLineInput(QString::fromLatin1(c.qty), QString::fromLatin1(c.price));
        EXPECT_EQ(in.problem, c.problem) << c.qty << " / " << c.price;
        if (c.problem == LineInputProblem::None) {
            EXPECT_EQ(in.quantity, c.quantity);
            EXPECT_EQ(in.unitPrice, C(c.unit));
        }
    }
    EXPECT_EQ(LineTotal(C("0.125"), 1), C("0.13"));
}

class PurchaseOrderRows : public DatabaseTest {};

TEST_F(PurchaseOrderRows, NumbersComeFromEachInsertAndTwoWorkstationsGetTheirOwn)
{
    const int first = CreateOrder(QStringLiteral("o'brien"));
    const int second = CreateOrder(QStringLiteral("o'brien"), secondWorkstation());
    EXPECT_NE(first, second);
    const auto row = OrderRow(first);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("Ordered_By")).toString(), QStringLiteral("o'brien"));
    EXPECT_EQ(row->value(QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_EQ(row->value(QStringLiteral("PO_Date")).toString(), QStringLiteral("2026-12-15 10:00:00"));
}

TEST_F(PurchaseOrderRows, LinesNeedTheirOrderAndActById)
{
    const int po = CreateOrder(QStringLiteral("buyer"));
    OrderLine l{QStringLiteral("LAPTOP"), QStringLiteral("PRO"), QStringLiteral("SC"), QStringLiteral("ACME"),
                QStringLiteral("X1"), QStringLiteral("a \"quoted\" / spec"), 2, C("0.125")};
    ASSERT_TRUE(AddLine(po, l));
    ASSERT_TRUE(AddLine(po, l)); // two identical lines stay two lines
    EXPECT_FALSE(AddLine(po + 99, l));
    const auto rows = Db::Rows(QStringLiteral("SELECT * FROM purchase_order_items WHERE PO_No = ? ORDER BY id"), {po});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("Specification")).toString(), QStringLiteral("a \"quoted\" / spec"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Total_Price")).toString(), QStringLiteral("0.25"));
    EXPECT_EQ(rows[0].value(QStringLiteral("Received")).toString(), QStringLiteral("FALSE"));

    const qint64 id = rows[1].value(QStringLiteral("id")).toLongLong();
    const Loaded<OrderLine> filled{rows[1], l}; // the line window as it opened on it
    l.manufacturer = QStringLiteral("OTHER");
    l.quantity = 3;
    l.subCategory = QStringLiteral("CHANGED");
    l.specification = QStringLiteral("a \"quoted\" / spec, retyped");
    ASSERT_TRUE(UpdateLine(id, filled, l, /*keepSubCategory*/ true));
    auto after = Db::FirstRow(QStringLiteral("SELECT * FROM purchase_order_items WHERE id = ?"), {id});
    EXPECT_EQ(after->value(QStringLiteral("Manufacturer")).toString(), QStringLiteral("ACME"));
    EXPECT_EQ(after->value(QStringLiteral("SubCategory")).toString(), QStringLiteral("PRO"));
    EXPECT_EQ(after->value(QStringLiteral("Specification")).toString(), QStringLiteral("a quoted  spec, retyped"));
    EXPECT_EQ(after->value(QStringLiteral("Total_Price")).toString(), QStringLiteral("0.38"));
    OrderLine shown = l; // opened again: the stored sub-category shows
    shown.subCategory = QStringLiteral("PRO");
    ASSERT_TRUE(UpdateLine(id, {*after, shown}, l, false));
    after = Db::FirstRow(QStringLiteral("SELECT SubCategory FROM purchase_order_items WHERE id = ?"), {id});
    EXPECT_EQ(after->value(QStringLiteral("SubCategory")).toString(), QStringLiteral("CHANGED"));
    // The other identical line was not touched.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity FROM purchase_order_items WHERE id = ?"),
                         {rows[0].value(QStringLiteral("id"))}).toInt(), 2);
    EXPECT_FALSE(UpdateLine(id + 99, filled, l, false));
}

TEST_F(PurchaseOrderRows, CompleteOnlyWhenNoLineOutstandingAndTickTurnsBothWays)
{
    const int po = CreateOrder(QStringLiteral("buyer"));
    OrderLine l{QStringLiteral("LAPTOP"), {}, {}, QStringLiteral("ACME"), QStringLiteral("X1"), {}, 1, C("1")};
    ASSERT_TRUE(AddLine(po, l));
    const qint64 id = Db::LastInsertId();
    EXPECT_FALSE(CompleteOrder(po));
    EXPECT_TRUE(TickReceived(id, po, QStringLiteral("FALSE")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Received FROM purchase_order_items WHERE id = ?"), {id}).toString(),
              QStringLiteral("TRUE"));
    EXPECT_TRUE(TickReceived(id, po, QStringLiteral("TRUE")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Received FROM purchase_order_items WHERE id = ?"), {id}).toString(),
              QStringLiteral("FALSE"));
    EXPECT_FALSE(TickReceived(id, po + 1, QStringLiteral("FALSE"))); // another order's tick does not reach it
    // Two workstations both showing "FALSE": the second tick misses and the line stays received.
    EXPECT_TRUE(TickReceived(id, po, QStringLiteral("FALSE"), secondWorkstation()));
    EXPECT_FALSE(TickReceived(id, po, QStringLiteral("FALSE")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Received FROM purchase_order_items WHERE id = ?"), {id}).toString(),
              QStringLiteral("TRUE"));
    Db::Exec(QStringLiteral("UPDATE purchase_order_items SET Received = 'maybe' WHERE id = ?"), {id});
    EXPECT_FALSE(TickReceived(id, po, QStringLiteral("maybe"))); // neither text: left alone
    EXPECT_TRUE(CompleteOrder(po));           // and it does not hold the order back
    const auto row = OrderRow(po);
    EXPECT_EQ(row->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(row->value(QStringLiteral("Checked")).toString(), QStringLiteral("TRUE"));
    EXPECT_TRUE(CompleteOrder(CreateOrder(QStringLiteral("buyer")))); // no lines: nothing outstanding
}

TEST_F(PurchaseOrderRows, SaveWritesOneRowAndDeleteTakesTheLinesToo)
{
    const int po = CreateOrder(QStringLiteral("buyer"));
    OrderHeader h;
    h.supplierNo = QStringLiteral("ACME01");
    h.net = C("100");
    h.surchargePercent = C("2.5"); // ignored: no surcharge
    const Loaded<OrderHeader> blank{*OrderRow(po), {}}; // the editor as a new order opens
    EXPECT_TRUE(SaveOrder(po, blank, h));
    EXPECT_FALSE(SaveOrder(po + 50, blank, h));
    auto row = OrderRow(po);
    EXPECT_EQ(row->value(QStringLiteral("Surcharge_Percent")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(row->value(QStringLiteral("Tax_Code")).isNull());
    const Loaded<OrderHeader> saved{*row, h};
    h.taxCode = QStringLiteral("T1");
    EXPECT_TRUE(SaveOrder(po, saved, h));
    EXPECT_EQ(OrderRow(po)->value(QStringLiteral("Tax_Code")).toString(), QStringLiteral("T1"));

    ASSERT_TRUE(AddLine(po, OrderLine{QStringLiteral("LAPTOP"), {}, {}, {}, {}, {}, 1, C("1")}));
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (Batch_Code, PO_No) VALUES (9, ?)"), {po});
    DeleteOrder(po);
    EXPECT_FALSE(OrderRow(po));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM purchase_order_items WHERE PO_No = ?"), {po}).toInt(), 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT PO_No FROM stock_batch WHERE Batch_Code = 9")).toInt(), po);
}

TEST(PurchaseOrderList, OverdueByCalendarDay)
{
    const QDate today(2026, 12, 15);
    struct Case { QVariant delivery; bool overdue; };
    const Case cases[] = {
        {QStringLiteral("2026-12-14 00:00:00"), true},
        {QStringLiteral("2026-12-15 23:00:00"), false},
        {QVariant(), true},
        {QStringLiteral(""), true},
        {QStringLiteral("2026-11-20"), true}, // the 20th of last month, though 20 > 15
        {QStringLiteral("2027-01-02T08:00:00"), false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsOverdue(c.delivery, today), c.overdue) << c.delivery.toString().toStdString();
}
