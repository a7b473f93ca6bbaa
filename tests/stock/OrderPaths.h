#pragma once
// A pending order with a unit, a unit booked in for it, a unit back from an earlier
// sale, a quantity sale row and one supplied direct, and every path that changes such
// an order's lines; the checks that its lines, totals and counts agree.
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
#include <vector>

namespace OrderPathsDetail {

inline Currency money(const QString &text)
{
    QString t = text;
    return Currency::parse(t.remove(QLatin1Char(','))).value_or(Currency::fromUnits(-999999));
}

} // namespace OrderPathsDetail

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

    // An order line as a grid filled now shows it.
    static QVariantMap orderLine(const QString &barcode)
    {
        return Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = ?"), {barcode}).value_or(QVariantMap());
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
        seams->answers << Seams::Answer::Yes;
        seams->inputs.enqueue(QStringLiteral("scrapped"));
        return Stock::ReleaseUnit(barcode, QStringLiteral("In Stock"), QStringLiteral("NEW")) == Stock::UnitAction::Done;
    }

    static QString counts(qint64 batch) { return StockRows::Counts(batch); }

    // Every serialised line's counts are what a recount makes of them; a quantity line's 10
    // are on its shelf, on orders (its rows in stock) or sold (its rows released), but
    // for what its rows supplied direct took: nothing.
    void countsEqualARecount()
    {
        for (const QVariantMap &l : Db::Rows(QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE Batch_Code <> ? ORDER BY Batch_Code"),
                                             {cables})) {
            const qint64 line = l.value(QStringLiteral("Batch_Code")).toLongLong();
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

    // Every pending order none of whose lines has left stock stores the totals its lines
    // and charges come to.
    void pendingOrdersCostWhatTheirLinesDo()
    {
        for (const QVariantMap &o : Db::Rows(QStringLiteral("SELECT * FROM sales_order WHERE Status = 'Pending'"))) {
            const qint64 no = o.value(QStringLiteral("Sales_Order_No")).toLongLong();
            if (Stock::HasLinesOutOfStock(no)) continue;
            Stock::OrderCharges c;
            ASSERT_TRUE(Stock::StoredCharges(no, c));
            const Stock::Totals t = Stock::ComputeTotals(Stock::StoredLineValues(no), c);
            const std::pair<const char *, Currency> stored[] = {{"Net", t.net},          {"Tax", t.vat},    {"Carriage_Tax", t.carriageVat},
                                                                {"Gross", t.gross},      {"Margin", t.margin}, {"Surcharge", t.surchargeWithVat}};
            for (const auto &[column, value] : stored)
                EXPECT_EQ(Currency::fromVariant(o.value(QString::fromLatin1(column))).toDbText(), value.toDbText())
                    << "Sales Order " << no << " " << column;
        }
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
                if (op.box == QLatin1String("txtQuantity")) quantities << (text.trimmed().isEmpty() ? Currency::fromUnits(1) : OrderPathsDetail::money(text));
                if (op.box == QLatin1String("txtSalesPrice")) prices << OrderPathsDetail::money(text);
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
        EXPECT_EQ(OrderPathsDetail::money(net), sum) << "printed Net " << net.toStdString();
        EXPECT_EQ(OrderPathsDetail::money(gross), Sales::ComputeTotals(lines, charges()).gross) << "printed Gross " << gross.toStdString();
    }

    // The order handed over and completed by Override; false (with why) when the
    // hand-over refused it.
    bool handOverAndComplete(QString *why = nullptr)
    {
        Sales::OrderHeader h;
        h.customerNo = QStringLiteral("BAY01");
        h.salesPerson = QStringLiteral("ann");
        h.paymentType = QStringLiteral("Credit Card");
        h.currency = QStringLiteral("GBP");
        const Despatch::HandOverResult given = Despatch::HandOverOrder(order, Sales::OrderAsLoaded(order, {}), {h, charges()});
        if (!given.ok) {
            if (why) *why = given.message;
            return false;
        }
        Despatch::DespatchView v;
        v.despatchNo = given.despatchNo;
        v.salesOrderNo = order;
        v.customerNo = QStringLiteral("BAY01");
        v.salesPerson = QStringLiteral("ann");
        v.user = QStringLiteral("ann");
        v.admin = true;
        EXPECT_EQ(Despatch::Override(v).next, Despatch::Next::ShowComplete) << seams->messageTexts().join(QLatin1Char('\n')).toStdString();
        return true;
    }

    // Handed over and completed: the invoice's lines add up to the order's Net, and the
    // customer is charged its Gross, which is what those lines and the charges come to.
    void completionChargesWhatTheInvoiceSays()
    {
        const Sales::OrderCharges c = charges();
        QString why;
        ASSERT_TRUE(handOverAndComplete(&why)) << why.toStdString();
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

enum class Then { Job, Refused };

// One path: whether the fixture's order lets it change the order (Job) or not, and the
// path itself, true when it did its job.
struct PathCase {
    const char *name;
    Then then;
    std::function<bool(OrderFollowsItsLines &)> run;
};
const std::vector<PathCase> &OrderPaths();

// The unit window's edits of a unit in stock as stored, with a new sell price; none when
// the unit is not in stock.
std::optional<StockItemEdit::UnitEdits> EditsOf(const QString &barcode, const char *price);
