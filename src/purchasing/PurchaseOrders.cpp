/*
 * Creates, saves, completes and deletes purchase orders and their lines, and does the arithmetic
 * behind their totals. SaveOrder and UpdateLine both start from the Loaded copy taken when the
 * boxes were filled: they pass WriteBack the old and new value of each column, then work out the
 * totals again from what is stored, within the same transaction. Adding, changing or deleting a
 * line leaves the order's own totals alone until the next SaveOrder. ComputeTotals and the number
 * helpers use no database.
 */
#include "purchasing/PurchaseOrders.h"

#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Seams.h"
#include "core/Lookups.h"

namespace Purchasing {

namespace {

// Money is bound as text rather than as a floating point number, so no binary rounding gets into
// the stored amounts.
QVariant moneyValue(Currency c) { return c.toDbText(); }

// Used for the dates, so that a blank one is stored as null and not as empty text.
QVariant orNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// The rate (percent) of a tax code in the tax code list; 0 when it is not listed.
Currency TaxCodeRate(const QString &code)
{
    const LookupList &list = OstrevanBas::TaxCodeList;
    for (int i = 0; i < list.rowCount(); ++i)
        if (!code.isEmpty() && list.text(0, i) == code) return NumberOf(list.text(1, i)).value_or(Currency());
    return Currency();
}

} // namespace

int CreateOrder(const QString &user, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    Db::Exec(QStringLiteral("INSERT INTO purchase_order (Ordered_By, PO_Date, Status) VALUES (?, ?, 'Pending')"),
             {user, Dates::StoredDateTime(Seams::Now())}, db);
    // The order number is the key the database has just generated, so it must be read on this same
    // connection before anything else is inserted there.
    const int number = int(Db::LastInsertId(db));
    tx.commit();
    return number;
}

Outcome SaveOrder(int poNo, const Loaded<OrderHeader> &loaded, const OrderHeader &now, QSqlDatabase db)
{
    // Without a filled row there are no old values to compare with, so the save stops before a
    // transaction is opened.
    if (loaded.isEmpty()) return Outcome::NotFound(QString()); // nothing was filled to save over
    Db::TransactionGuard tx(db);
    const OrderHeader &was = loaded.edits;
    WriteBack w(QStringLiteral("purchase_order"), QStringLiteral("PO_No"), poNo, QStringLiteral("Purchase order %1").arg(poNo));
    // Takes a function from header to column value and applies it to both the loaded and the
    // present header. Both sides are thus converted alike, and a mere difference in form cannot
    // pass for an edit.
    auto put = [&](const char *column, auto stored) {
        w.set(QString::fromLatin1(column), loaded.row, stored(was), stored(now));
    };
    put("PO_Date", [](const OrderHeader &h) { return orNull(h.poDate); });
    put("Delivery_Date", [](const OrderHeader &h) { return orNull(h.deliveryDate); });
    put("Supplier_No", [](const OrderHeader &h) { return QVariant(h.supplierNo); });
    put("Carriage_Net", [](const OrderHeader &h) { return moneyValue(h.carriageNet); });
    put("Currency", [](const OrderHeader &h) { return QVariant(h.currency); });
    put("Payment_Type", [](const OrderHeader &h) { return QVariant(h.paymentType); });
    put("Payment_Terms", [](const OrderHeader &h) { return QVariant(h.paymentTerms); });
    put("Ordered_By", [](const OrderHeader &h) { return QVariant(h.orderedBy); });
    put("Notes", [](const OrderHeader &h) { return QVariant(h.notes); });
    put("Surcharge", [](const OrderHeader &h) { return QVariant(Db::FlagText(h.surcharge)); });
    // An unticked surcharge counts as zero percent on both sides, whatever percentage the header
    // still holds.
    put("Surcharge_Percent", [](const OrderHeader &h) { return moneyValue(h.surcharge ? h.surchargePercent : Currency()); });
    // A tax code the list does not show leaves its column.
    if (now.taxCode) put("Tax_Code", [](const OrderHeader &h) { return QVariant(h.taxCode.value_or(QString())); });
    if (now.carrTaxCode) put("CarrTax_Code", [](const OrderHeader &h) { return QVariant(h.carrTaxCode.value_or(QString())); });
    // A write that does not succeed returns here, before the totals are touched and before the
    // commit.
    if (const Outcome written = w.run(db); !written.ok()) return written;

    // The totals follow what is stored now, whoever stored it.
    const QVariantMap row = OrderRow(poNo, db).value_or(QVariantMap());
    // The stored code decides the rate, and the one shown in the form only stands in when the
    // column is blank. This also covers a list that shows no value: the code already in the row
    // still gives the right rate.
    auto code = [&](const char *column, const std::optional<QString> &shown) {
        const QString stored = Db::Text(row.value(QString::fromLatin1(column))).trimmed();
        return stored.isEmpty() ? shown.value_or(QString()) : stored;
    };
    TotalsInput in;
    // The lines are read as quantity and unit price, and their stored Total_Price plays no part in
    // the order's net.
    in.lines = OrderLineValues(poNo, db);
    in.salesRate = TaxCodeRate(code("Tax_Code", now.taxCode));
    in.carriageRate = TaxCodeRate(code("CarrTax_Code", now.carrTaxCode));
    in.carriageNet = Currency::fromVariant(row.value(QStringLiteral("Carriage_Net")));
    in.surchargeTicked = Db::Flag(row.value(QStringLiteral("Surcharge")));
    in.surchargeText = Db::Text(row.value(QStringLiteral("Surcharge_Percent")));
    const Totals t = ComputeTotals(in);
    // The carriage and surcharge columns keep their stored values in their stored forms.
    const Currency percent = in.surchargeTicked ? NumberOf(in.surchargeText).value_or(Currency()) : Currency();
    // All the amounts go out in one statement so that they belong to the same calculation. Without
    // a tick, both the percentage and the surcharge amount are stored as zero.
    Db::Exec(QStringLiteral("UPDATE purchase_order SET Net = ?, Tax = ?, Carriage_Net = ?, Carriage_Tax = ?, Gross = ?, "
                            "Surcharge = ?, Surcharge_Percent = ?, Surcharge_Amount = ? WHERE PO_No = ?"),
             {moneyValue(t.net), moneyValue(t.tax), moneyValue(t.carriageNet), moneyValue(t.carriageTax), moneyValue(t.gross),
              Db::FlagText(in.surchargeTicked), moneyValue(percent), moneyValue(in.surchargeTicked ? t.surcharge : Currency()), poNo},
             db);
    tx.commit();
    return Outcome::Done();
}

bool CompleteOrder(int poNo, QSqlDatabase db)
{
    // The check for lines not yet received is part of the UPDATE itself, so there is no gap
    // between looking and writing. Only a line marked FALSE holds the order back, which means an
    // order without lines can be completed. The result is false when such a line exists or the
    // number is unknown.
    return Db::ExecCount(QStringLiteral("UPDATE purchase_order SET Status = 'Complete', Checked = 'TRUE' WHERE PO_No = ? "
                                        "AND NOT EXISTS (SELECT 1 FROM purchase_order_items WHERE PO_No = ? "
                                        "AND TRIM(Received) = 'FALSE')"),
                         {poNo, poNo}, db) == 1;
}

void DeleteOrder(int poNo, QSqlDatabase db)
{
    // One transaction covers both deletes, so lines are not left behind without their order. An
    // unknown number deletes nothing and is not reported.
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
    // The order itself is in the list. When it has no sales order number the result is empty,
    // because in SQL a null equals nothing, not even another null.
    for (const auto &r : Db::Rows(QStringLiteral("SELECT PO_No FROM purchase_order WHERE Sales_Order_No = "
                                                 "(SELECT Sales_Order_No FROM purchase_order WHERE PO_No = ?) "
                                                 "ORDER BY PO_No"),
                                  {poNo}, db))
        out << r.value(QStringLiteral("PO_No")).toInt();
    return out;
}

// The product is rounded, not the unit price: 3 at 1.234 make 3.702 and so 3.70, where rounding
// the price first would give 3.69.
Currency LineTotal(Currency unitPrice, qint64 quantity) { return RoundCurrency(unitPrice * quantity, 2); }

bool AddLine(int poNo, const OrderLine &l, QSqlDatabase db)
{
    // Inserts through a SELECT that yields a row only while the order exists. If the order has
    // been deleted meanwhile, no row goes in and the result is false, instead of a line without an
    // order. The order number is therefore bound twice, first and last.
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

Outcome UpdateLine(qint64 id, const Loaded<OrderLine> &loaded, const OrderLine &now, bool keepSubCategory, QSqlDatabase db)
{
    if (loaded.isEmpty()) return Outcome::NotFound(QString()); // nothing was filled to save over
    Db::TransactionGuard tx(db);
    const OrderLine &was = loaded.edits;
    WriteBack w(QStringLiteral("purchase_order_items"), QStringLiteral("id"), id,
                QStringLiteral("The line of purchase order %1").arg(Db::Text(loaded.row.value(QStringLiteral("PO_No")))));
    auto put = [&](const char *column, auto stored) {
        w.set(QString::fromLatin1(column), loaded.row, stored(was), stored(now));
    };
    // Category and manufacturer are not among the columns written here, so a change to them in the
    // passed line is not saved.
    put("Stock_Code", [](const OrderLine &l) { return QVariant(l.stockCode.trimmed()); });
    put("Model_No", [](const OrderLine &l) { return QVariant(l.modelNo.trimmed()); });
    put("Specification", [](const OrderLine &l) { return QVariant(OstrevanBas::StripQuotes(l.specification)); });
    put("Quantity", [](const OrderLine &l) { return QVariant(l.quantity); });
    put("Unit_Price", [](const OrderLine &l) { return moneyValue(l.unitPrice); });
    if (!keepSubCategory) put("SubCategory", [](const OrderLine &l) { return QVariant(l.subCategory); });
    if (const Outcome written = w.run(db); !written.ok()) return written;
    // The total of what is stored now.
    const auto stored = Db::FirstRow(QStringLiteral("SELECT Quantity, Unit_Price FROM purchase_order_items WHERE id = ?"), {id}, db);
    // Total_Price is derived, so it is written after the quantity and price have settled and
    // before the commit; readers never see a new quantity committed with the old total.
    Db::Exec(QStringLiteral("UPDATE purchase_order_items SET Total_Price = ? WHERE id = ?"),
             {moneyValue(LineTotal(Currency::fromVariant(stored->value(QStringLiteral("Unit_Price"))),
                                   stored->value(QStringLiteral("Quantity")).toLongLong())),
              id},
             db);
    tx.commit();
    return Outcome::Done();
}

bool DeleteLine(qint64 id, QSqlDatabase db)
{
    return Db::ExecCount(QStringLiteral("DELETE FROM purchase_order_items WHERE id = ?"), {id}, db) == 1;
}

bool TickReceived(qint64 id, int poNo, const QString &shown, QSqlDatabase db)
{
    // Flips the mark the user was looking at. The WHERE clause demands that the row still holds
    // that value, so when two users tick the same line the second changes nothing and gets false,
    // instead of undoing the first. Any text other than TRUE or FALSE is turned away before the
    // database is asked.
    const QString was = shown.trimmed().toUpper();
    if (was != QLatin1String("TRUE") && was != QLatin1String("FALSE")) return false;
    return Db::ExecCount(QStringLiteral("UPDATE purchase_order_items SET Received = ? "
                                        "WHERE id = ? AND PO_No = ? AND UPPER(TRIM(Received)) = ?"),
                         {Db::FlagText(was == QLatin1String("FALSE")), id, poNo, was}, db) == 1;
}

LineInput ReadLineInput(const QString &quantityText, const QString &priceText)
{
    // Reports the first problem only, the quantity before the price. Fields not reached keep their
    // defaults, so use the values only when no problem is set.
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
    // The raw value is the number times Scale. For 2.5 the remainder is half of Scale, so it is
    // refused as not whole; zero and negative numbers fail the second test, and anything above
    // 2147483647 the third. The smallest quantity accepted is 1.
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
    // Takes off outer blanks and then a single leading pound sign, so " £12.50 " is parsed as
    // "12.50".
    QString t = text.trimmed();
    if (t.startsWith(QChar(0x00A3))) t = t.mid(1);
    return Currency::parse(t);
}

QString PlainNumber(Currency amount) { return amount.toDbText(); }

Currency PercentOf(Currency amount, Currency percent)
{
    // The raw percentage already carries the factor Scale, so the divisor is 100 times Scale. For
    // 17.5 percent of 200.00 the factor cancels out and 35.00 remains, rounded to two places.
    return ShareOf(amount, percent.raw(), 100 * Currency::Scale, 2);
}

Totals ComputeTotals(const TotalsInput &in)
{
    Totals t;
    // The first of each pair is the quantity and the second the unit price, as OrderLineValues
    // fills them. Tax is then taken on the summed net, not line by line, so pennies are rounded
    // once.
    for (const auto &line : in.lines) t.net += LineTotal(line.second, line.first);
    t.tax = PercentOf(t.net, in.salesRate);
    t.carriageNet = in.carriageNet;
    t.carriageTax = PercentOf(in.carriageNet, in.carriageRate);
    t.netText = FormatMoney(t.net);
    t.taxText = FormatMoney(t.tax);
    t.carriageTaxText = PlainNumber(t.carriageTax);
    // With lines of 2 at 10.00 and 1 at 5.00, both rates at 20 and carriage of 10.00, the sum is
    // 25.00 + 5.00 + 10.00 + 2.00 = 42.00. A ticked surcharge of 2 percent adds 0.84, for a gross
    // of 42.84.
    const Currency sum = t.net + t.tax + t.carriageNet + t.carriageTax;
    const auto percent = in.surchargeTicked ? NumberOf(in.surchargeText) : std::nullopt;
    // A ticked surcharge whose text does not convert, or is not above zero, is treated like none
    // at all.
    if (percent && percent->raw() > 0) {
        // The carriage may have more than two decimals, so the sum is rounded before the
        // percentage is taken. In the other branch the gross keeps those decimals.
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
    // The values are fetched by position, so the order of the selected columns must stay quantity,
    // then price.
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT Quantity, Unit_Price FROM purchase_order_items WHERE PO_No = ?"), {poNo}, db);
    while (q.next()) out.append({q.value(0).toLongLong(), Currency::fromVariant(q.value(1))});
    return out;
}

// Holds the same eight names in the same order as the SELECT in GridLines. The rows come back
// keyed by column name, so a column added to one has to be added to the other.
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
    // ListOrders returns bare values without names, so callers depend on this column order. The
    // highest order number comes first, and the single placeholder is the status.
    return QStringLiteral("SELECT PO_No, PO_Date, Supplier_No, Net, Tax, Gross, Currency, Checked, Delivery_Date "
                          "FROM purchase_order WHERE Status = ? ORDER BY PO_No DESC");
}

QList<QVariantList> ListOrders(const QString &status, QSqlDatabase db)
{
    return Db::RowValues(ListStatement(), {status}, db);
}

bool IsOverdue(const QVariant &deliveryDate, const QDate &today)
{
    // A missing or unreadable delivery date counts as overdue. An order due on 10 March is not
    // overdue on that day, but is on 11 March.
    const auto when = Dates::ReadStored(deliveryDate);
    return !when || when->date() < today;
}

} // namespace Purchasing
