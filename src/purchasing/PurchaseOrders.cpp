#include "purchasing/PurchaseOrders.h"

#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Seams.h"

namespace Purchasing {

namespace {

QVariant moneyValue(Currency c) { return c.toDbText(); }

QVariant orNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

} // namespace

int CreateOrder(const QString &user, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    Db::Exec(QStringLiteral("INSERT INTO purchase_order (Ordered_By, PO_Date, Status) VALUES (?, ?, 'Pending')"),
             {user, Dates::StoredDateTime(Seams::Now())}, db);
    const int number = int(Db::LastInsertId(db));
    tx.commit();
    return number;
}

bool SaveOrder(int poNo, const OrderHeader &h, QSqlDatabase db)
{
    QString sql = QStringLiteral(
        "UPDATE purchase_order SET PO_Date = ?, Delivery_Date = ?, Supplier_No = ?, Net = ?, Tax = ?, Carriage_Net = ?, "
        "Carriage_Tax = ?, Gross = ?, Currency = ?, Payment_Type = ?, Payment_Terms = ?, Ordered_By = ?, Notes = ?, "
        "Surcharge = ?, Surcharge_Percent = ?, Surcharge_Amount = ?");
    QVariantList binds = {orNull(h.poDate), orNull(h.deliveryDate), h.supplierNo, moneyValue(h.net), moneyValue(h.tax),
                          moneyValue(h.carriageNet), moneyValue(h.carriageTax), moneyValue(h.gross), h.currency,
                          h.paymentType, h.paymentTerms, h.orderedBy, h.notes, Db::FlagText(h.surcharge),
                          moneyValue(h.surcharge ? h.surchargePercent : Currency()),
                          moneyValue(h.surcharge ? h.surchargeAmount : Currency())};
    if (h.taxCode) {
        sql += QStringLiteral(", Tax_Code = ?");
        binds << *h.taxCode;
    }
    if (h.carrTaxCode) {
        sql += QStringLiteral(", CarrTax_Code = ?");
        binds << *h.carrTaxCode;
    }
    sql += QStringLiteral(" WHERE PO_No = ?");
    binds << poNo;
    return Db::ExecCount(sql, binds, db) == 1;
}

bool CompleteOrder(int poNo, QSqlDatabase db)
{
    return Db::ExecCount(QStringLiteral("UPDATE purchase_order SET Status = 'Complete', Checked = 'TRUE' WHERE PO_No = ? "
                                        "AND NOT EXISTS (SELECT 1 FROM purchase_order_items WHERE PO_No = ? "
                                        "AND TRIM(Received) = 'FALSE')"),
                         {poNo, poNo}, db) == 1;
}

void DeleteOrder(int poNo, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    Db::Exec(QStringLiteral("DELETE FROM purchase_order WHERE PO_No = ?"), {poNo}, db);
    Db::Exec(QStringLiteral("DELETE FROM purchase_order_items WHERE PO_No = ?"), {poNo}, db);
    tx.commit();
}

std::optional<QVariantMap> OrderRow(int poNo, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM purchase_order WHERE PO_No = ?"), {poNo}, db);
}

QList<int> OrdersOfSameSalesOrder(int poNo, QSqlDatabase db)
{
    QList<int> out;
    for (const auto &r : Db::Rows(QStringLiteral("SELECT PO_No FROM purchase_order WHERE Sales_Order_No = "
                                                 "(SELECT Sales_Order_No FROM purchase_order WHERE PO_No = ?) "
                                                 "ORDER BY PO_No"),
                                  {poNo}, db))
        out << r.value(QStringLiteral("PO_No")).toInt();
    return out;
}

Currency LineTotal(Currency unitPrice, qint64 quantity) { return RoundCurrency(unitPrice * quantity, 2); }

bool AddLine(int poNo, const OrderLine &l, QSqlDatabase db)
{
    return Db::ExecCount(
               QStringLiteral("INSERT INTO purchase_order_items (PO_No, Category, Stock_Code, SubCategory, Model_No, "
                              "Manufacturer, Specification, Quantity, Unit_Price, Total_Price) "
                              "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ? WHERE EXISTS "
                              "(SELECT 1 FROM purchase_order WHERE PO_No = ?)"),
               {poNo, l.category.trimmed(), l.stockCode.trimmed(), l.subCategory.trimmed(), l.modelNo.trimmed(),
                l.manufacturer.trimmed(), l.specification.trimmed(), l.quantity, moneyValue(l.unitPrice),
                moneyValue(LineTotal(l.unitPrice, l.quantity)), poNo},
               db) == 1;
}

bool UpdateLine(qint64 id, const OrderLine &l, bool keepSubCategory, QSqlDatabase db)
{
    QString sql = QStringLiteral("UPDATE purchase_order_items SET Stock_Code = ?, Model_No = ?, Specification = ?, "
                                 "Quantity = ?, Unit_Price = ?, Total_Price = ?");
    QVariantList binds = {l.stockCode.trimmed(), l.modelNo.trimmed(), OstrevanBas::StripQuotes(l.specification),
                          l.quantity, moneyValue(l.unitPrice), moneyValue(LineTotal(l.unitPrice, l.quantity))};
    if (!keepSubCategory) {
        sql += QStringLiteral(", SubCategory = ?");
        binds << l.subCategory;
    }
    sql += QStringLiteral(" WHERE id = ?");
    binds << id;
    return Db::ExecCount(sql, binds, db) == 1;
}

bool DeleteLine(qint64 id, QSqlDatabase db)
{
    return Db::ExecCount(QStringLiteral("DELETE FROM purchase_order_items WHERE id = ?"), {id}, db) == 1;
}

bool TickReceived(qint64 id, int poNo, const QString &shown, QSqlDatabase db)
{
    const QString was = shown.trimmed().toUpper();
    if (was != QLatin1String("TRUE") && was != QLatin1String("FALSE")) return false;
    return Db::ExecCount(QStringLiteral("UPDATE purchase_order_items SET Received = ? "
                                        "WHERE id = ? AND PO_No = ? AND UPPER(TRIM(Received)) = ?"),
                         {Db::FlagText(was == QLatin1String("FALSE")), id, poNo, was}, db) == 1;
}

LineInput ReadLineInput(const QString &quantityText, const QString &priceText)
{
    LineInput in;
    if (quantityText.isEmpty()) {
        in.problem = LineInputProblem::NoQuantity;
        return in;
    }
    const auto qty = Currency::parse(quantityText);
    if (!qty) {
        in.problem = LineInputProblem::QuantityNotNumber;
        return in;
    }
    if (qty->raw() % Currency::Scale != 0 || qty->raw() < Currency::Scale || qty->raw() / Currency::Scale > INT32_MAX) {
        in.problem = LineInputProblem::QuantityNotWhole;
        return in;
    }
    in.quantity = qty->raw() / Currency::Scale;
    if (priceText.isEmpty()) {
        in.problem = LineInputProblem::NoPrice;
        return in;
    }
    const auto price = NumberOf(priceText);
    if (!price) {
        in.problem = LineInputProblem::PriceNotNumber;
        return in;
    }
    in.unitPrice = *price;
    return in;
}

std::optional<Currency> NumberOf(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QChar(0x00A3))) t = t.mid(1);
    return Currency::parse(t);
}

QString PlainNumber(Currency amount) { return amount.toDbText(); }

Currency PercentOf(Currency amount, Currency percent)
{
    return ShareOf(amount, percent.raw(), 100 * Currency::Scale, 2);
}

Totals ComputeTotals(const TotalsInput &in)
{
    Totals t;
    for (const auto &line : in.lines) t.net += LineTotal(line.second, line.first);
    t.tax = PercentOf(t.net, in.salesRate);
    t.carriageNet = in.carriageNet;
    t.carriageTax = PercentOf(in.carriageNet, in.carriageRate);
    t.netText = FormatMoney(t.net);
    t.taxText = FormatMoney(t.tax);
    t.carriageTaxText = PlainNumber(t.carriageTax);
    const Currency sum = t.net + t.tax + t.carriageNet + t.carriageTax;
    const auto percent = in.surchargeTicked ? NumberOf(in.surchargeText) : std::nullopt;
    if (percent && percent->raw() > 0) {
        const Currency base = RoundCurrency(sum, 2);
        t.surchargeApplied = true;
        t.surcharge = PercentOf(base, *percent);
        t.gross = base + t.surcharge;
        t.surchargeText = PlainNumber(t.surcharge);
        t.grossText = PlainNumber(t.gross);
    } else {
        t.gross = sum;
        t.surchargeText = QStringLiteral("0.00");
        t.grossText = FormatMoney(t.gross);
    }
    return t;
}

QList<QPair<qint64, Currency>> OrderLineValues(int poNo, QSqlDatabase db)
{
    QList<QPair<qint64, Currency>> out;
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT Quantity, Unit_Price FROM purchase_order_items WHERE PO_No = ?"), {poNo}, db);
    while (q.next()) out.append({q.value(0).toLongLong(), Currency::fromVariant(q.value(1))});
    return out;
}

const QStringList GridLineColumns{QStringLiteral("Category"),      QStringLiteral("Manufacturer"), QStringLiteral("Model_No"),
                                  QStringLiteral("Specification"), QStringLiteral("Quantity"),     QStringLiteral("Unit_Price"),
                                  QStringLiteral("Received"),      QStringLiteral("id")};

QList<QVariantMap> GridLines(int poNo, QSqlDatabase db)
{
    return Db::Rows(QStringLiteral("SELECT Category, Manufacturer, Model_No, Specification, Quantity, "
                                   "Unit_Price, Received, id FROM purchase_order_items WHERE PO_No = ?"),
                    {poNo}, db);
}

QString ListStatement()
{
    return QStringLiteral("SELECT PO_No, PO_Date, Supplier_No, Net, Tax, Gross, Currency, Checked, Delivery_Date "
                          "FROM purchase_order WHERE Status = ? ORDER BY PO_No DESC");
}

QList<QVariantList> ListOrders(const QString &status, QSqlDatabase db)
{
    return Db::RowValues(ListStatement(), {status}, db);
}

bool IsOverdue(const QVariant &deliveryDate, const QDate &today)
{
    const auto when = Dates::ReadStored(deliveryDate);
    return !when || when->date() < today;
}

} // namespace Purchasing
