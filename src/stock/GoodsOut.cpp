/*
 * Traces a unit by barcode to its picker, despatch, sales order, invoice and customer. The unit's
 * row comes first because its order and despatch numbers are the keys for the look-ups that
 * follow. Later sources override earlier ones: the order's invoice replaces the unit's own, and
 * the despatcher replaces the picker. Whatever is not found stays empty or 0.
 */
#include "stock/GoodsOut.h"

#include "data/Dates.h"
#include "stock/StockValues.h"

namespace Stock {

GoodsOutDetails GoodsOut(const QString &barcode, QSqlDatabase db)
{
    GoodsOutDetails d;
    const QString code = barcode.trimmed();
    auto unit = Db::FirstRow(QStringLiteral("SELECT Item_Picker, Despatch_No, Sales_Order_No, Invoice_No FROM stock_items "
                                            "WHERE Barcode_No = ? LIMIT 1"),
                             {code}, db);
    // Remembered now because unit may next hold a released row, whose query does not select
    // Invoice_No.
    const bool inStock = unit.has_value();
    if (!unit)
        unit = Db::FirstRow(QStringLiteral("SELECT Item_Picker, Despatch_No, Sales_Order_No FROM released_items "
                                           "WHERE Barcode_No = ? LIMIT 1"),
                            {code}, db);
    if (unit) {
        d.picker = Db::Text(unit->value(QStringLiteral("Item_Picker")));
        d.despatchNo = WholeNumber(*unit, QStringLiteral("Despatch_No")).value_or(0);
        d.salesOrderNo = WholeNumber(*unit, QStringLiteral("Sales_Order_No")).value_or(0);
        if (inStock) d.invoiceNo = WholeNumber(*unit, QStringLiteral("Invoice_No")).value_or(0);
    }
    if (const auto order = Db::FirstRow(QStringLiteral("SELECT Customer_No FROM sales_order WHERE Sales_Order_No = ?"),
                                        {d.salesOrderNo}, db))
        d.customer = TrimmedText(*order, QStringLiteral("Customer_No"));
    // An invoice found through the order wins: a unit marked 12 whose order has invoice 15 shows
    // 15. With no invoice row, or a null number in it, the unit's own number stands.
    if (const auto invoice = Db::FirstRow(
            QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ? LIMIT 1"), {d.salesOrderNo}, db))
        if (const auto n = WholeNumber(*invoice, QStringLiteral("Invoice_No"))) d.invoiceNo = *n;
    if (const auto despatch = Db::FirstRow(
            QStringLiteral("SELECT Despatch_Date, Despatcher FROM despatch WHERE Despatch_No = ?"), {d.despatchNo}, db)) {
        // Shown day first; a despatch stamped at midnight carries its day alone.
        if (const auto when = Dates::ReadStored(despatch->value(QStringLiteral("Despatch_Date"))))
            d.despatchDate = when->time() == QTime(0, 0) ? Dates::ShowDate(despatch->value(QStringLiteral("Despatch_Date")))
                                                         : Dates::ShowDateTime(despatch->value(QStringLiteral("Despatch_Date")));
        const QString despatcher = TrimmedText(*despatch, QStringLiteral("Despatcher"));
        // A blank Despatcher must not wipe out the picker already read from the unit.
        if (!despatcher.isEmpty()) d.picker = despatcher;
    }
    return d;
}

} // namespace Stock
