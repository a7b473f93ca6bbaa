/*
 * Computes a sales order's money totals from its lines and charges, and stores them while the
 * order is pending. StoreOrderTotals runs the whole path: it checks the order, loads the charges,
 * reads the lines from stock, computes and writes. ComputeTotals touches no database, so it also
 * works on values not yet saved. Amounts are Currency throughout and are rounded to two places at
 * set steps, so changing the order of the sums can change the pennies.
 */
#include "stock/OrderTotals.h"

#include "data/AppError.h"
#include "stock/StockValues.h"

namespace Stock {

namespace {

// amount x percent / 100, exact, rounded once to two places.
Currency PercentOf(Currency amount, Currency percent) { return ShareOf(amount, percent.raw(), 100 * Currency::Scale, 2); }

Currency R(Currency x) { return RoundCurrency(x, 2); }

const Currency SurchargeVatPercent = Currency::fromRaw(175000);     // 17.5
// This is 100 plus the VAT percentage above, so the two constants must change together.
const Currency SurchargeWithVatPercent = Currency::fromRaw(1175000); // 117.5

QString money(Currency c) { return c.toDbText(); }

} // namespace

// Example: a 100.00 line, 20% tax, carriage "10" taxed at 20% and a 2% credit surcharge. Net
// 100.00, VAT 20.00 and carriage 10.00 plus 2.00 give a subtotal of 132.00. The surcharge is 2.64,
// its VAT 0.46, together 3.10, so gross is 135.10 and total tax 22.46.
Totals ComputeTotals(const QList<LineValue> &lines, const OrderCharges &charges)
{
    Totals t;
    for (const LineValue &line : lines) {
        Currency price = line.price, cost = line.cost;
        // Only a quantity line is multiplied; for other lines the quantity is ignored and the
        // price stands as it is.
        if (line.quantityLine) {
            price = price * line.quantity;
            cost = cost * line.quantity;
        }
        // The running sum is rounded after each line, not once at the end.
        t.margin = R(price - cost + t.margin);
        t.net = R(price + t.net);
    }
    t.vat = PercentOf(t.net, charges.salesTaxPercent);
    // Carriage text that does not parse as money counts as 0 rather than failing.
    t.carriageNet = Currency::parse(charges.carriageText).value_or(Currency());
    t.carriageVat = PercentOf(t.carriageNet, charges.carrTaxPercent);
    t.subtotal = R(t.carriageVat + t.carriageNet + t.net + t.vat);
    t.surchargePercent = Currency::parse(charges.surchargePercentText).value_or(Currency());
    // The match is on part of the text in any letter case, so "Credit Card" is surcharged and
    // "Debit Card" is not. Without a match the surcharge amounts keep their defaults, though the
    // percentage is still kept and stored.
    if (charges.paymentType.toUpper().contains(QLatin1String("CREDIT"))) {
        t.surchargeBase = PercentOf(t.net + t.carriageNet + t.vat + t.carriageVat, t.surchargePercent);
        t.surchargeVat = PercentOf(t.surchargeBase, SurchargeVatPercent);
        t.surchargeWithVat = PercentOf(t.surchargeBase, SurchargeWithVatPercent);
    }
    t.totalTax = t.vat + t.surchargeVat + t.carriageVat;
    t.gross = R(t.subtotal + t.surchargeWithVat);
    return t;
}

QList<LineValue> StoredLineValues(qint64 orderNo, QSqlDatabase db)
{
    QList<LineValue> out;
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT Multi_Item, Quantity, Sales_Price, Unit_Price FROM stock_items "
                                          "WHERE Sales_Order_No = ? ORDER BY id"),
                           {orderNo}, db);
    while (q.next()) {
        LineValue v;
        v.quantityLine = Db::Flag(q.value(0));
        v.quantity = q.value(1).toLongLong();
        v.price = Currency::fromVariant(q.value(2));
        v.cost = Currency::fromVariant(q.value(3));
        out << v;
    }
    return out;
}

bool HasLinesOutOfStock(qint64 orderNo, QSqlDatabase db)
{
    return Db::Scalar(QStringLiteral("SELECT 1 FROM released_items WHERE Sales_Order_No = ? LIMIT 1"), {orderNo}, db)
        .isValid();
}

// The status is tested in the UPDATE itself, so an order that is no longer pending is left alone
// and false comes back. Tax receives the VAT on the goods alone, while Surcharge includes its own
// VAT.
bool WriteTotals(qint64 orderNo, const OrderCharges &charges, const Totals &t, QSqlDatabase db)
{
    return Db::ExecCount(
               QStringLiteral("UPDATE sales_order SET Tax_Code = ?, CarrTax_Code = ?, Net = ?, Tax = ?, Carriage_Net = ?, "
                              "Carriage_Tax = ?, Gross = ?, Margin = ?, Surcharge = ?, Surcharge_Percent = ? "
                              "WHERE Sales_Order_No = ? AND Status = 'Pending'"),
               {charges.salesTaxCode, charges.carrTaxCode, money(t.net), money(t.vat), money(t.carriageNet),
                money(t.carriageVat), money(t.gross), money(t.margin), money(t.surchargeWithVat),
                money(t.surchargePercent), orderNo},
               db) == 1;
}

// Empty when the code is unknown, its value is null or the value does not parse, so a caller can
// tell no rate from a rate of 0.
std::optional<Currency> TaxRateOf(const QString &code, QSqlDatabase db)
{
    const QVariant v = Db::Scalar(QStringLiteral("SELECT Value FROM Global_Constants WHERE Type = 'Tax_Code' AND Name = ?"),
                                  {code}, db);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return Currency::parse(v.toString());
}

// The charges passed in act as defaults. On failure they may already be partly overwritten, so use
// them only after success.
Outcome StoredCharges(qint64 orderNo, OrderCharges &charges, QSqlDatabase db)
{
    const auto row = Db::FirstRow(QStringLiteral("SELECT Tax_Code, CarrTax_Code, Carriage_Net, Payment_Type, Surcharge_Percent "
                                                 "FROM sales_order WHERE Sales_Order_No = ?"),
                                  {orderNo}, db);
    if (!row) return Outcome::NotFound(QString());
    try {
        auto code = [&](const char *column, QString &into, Currency &rate) {
            const QString stored = TrimmedText(*row, QString::fromLatin1(column));
            // A blank stored code keeps the caller's code, whose rate is then looked up; an
            // unknown code leaves the rate as it was.
            if (!stored.isEmpty()) into = stored;
            if (const auto r = TaxRateOf(into, db)) rate = *r;
        };
        code("Tax_Code", charges.salesTaxCode, charges.salesTaxPercent);
        code("CarrTax_Code", charges.carrTaxCode, charges.carrTaxPercent);
        // Read as money, so that a stored amount that is no number stops here, never reads as 0.
        auto amount = [&](const char *column) {
            const QString c = QString::fromLatin1(column);
            return TrimmedText(*row, c).isEmpty() ? QString() : MoneyValue(*row, c).value_or(Currency()).toDbText();
        };
        charges.carriageText = amount("Carriage_Net");
        charges.surchargePercentText = amount("Surcharge_Percent");
        charges.paymentType = TrimmedText(*row, QStringLiteral("Payment_Type"));
        return Outcome::Done();
    } catch (const AppError &e) {
        return Outcome::Failed(e.number(), QStringLiteral("Sales Order %1 : %2").arg(orderNo).arg(e.description()));
    }
}

Outcome StoreOrderTotals(qint64 orderNo, QSqlDatabase db)
{
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM sales_order WHERE Sales_Order_No = ? AND Status = 'Pending'"), {orderNo}, db)
             .isValid() ||
        HasLinesOutOfStock(orderNo, db))
        return Outcome::Done();
    OrderCharges charges;
    // Charges that cannot be read stop here, before anything is written.
    if (const Outcome read = StoredCharges(orderNo, charges, db); !read) return read;
    WriteTotals(orderNo, charges, ComputeTotals(StoredLineValues(orderNo, db), charges), db);
    return Outcome::Done();
}

} // namespace Stock
