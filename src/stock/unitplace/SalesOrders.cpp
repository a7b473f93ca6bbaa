/*
 * Puts units and quantity sale rows onto a pending sales order, reprices them there and takes them
 * off again. The tests of where a unit stands sit inside the statements that write, so a count of
 * changed rows other than one means the step did not apply. Units have their line recounted
 * through Follow, while quantity sale rows move the counts in stock_batch directly. Follow gathers
 * lines and orders, and its run comes after the last write. Nothing here undoes a partial write:
 * the caller holds the transaction and rolls back.
 */
#include "stock/unitplace/Place.h"

namespace Stock {

using namespace Place;

namespace {

// Free for this order: a unit, unallocated, for sale, on no pending despatch and on no
// other pending order. Bound: the order's number.
QString freeFor(const QString &t)
{
    // IS NOT counts a NULL Status or Location as different, so such a unit can still be free,
    // whereas a NULL Allocated fails its test. The only placeholder is the last one, for the
    // order's number. With order 7 bound, an unallocated unit already carrying 7 passes, and one
    // carrying a pending order 8 does not.
    return kUnitRow.arg(t) + QStringLiteral(" AND %1.Allocated = 'FALSE' AND %1.Status IS NOT 'Sold' COLLATE NOCASE "
                                            "AND %1.Location IS NOT 'SUPPLIER' COLLATE NOCASE AND NOT ")
                                 .arg(t) +
           onPendingDespatch(t) + QStringLiteral(" AND NOT (") + onPendingOrder(t) +
           QStringLiteral(" AND %1.Sales_Order_No <> ?)").arg(t);
}

TakeResult takeResult(Taken t, const QString &message, qint64 batch = 0)
{
    TakeResult r;
    r.taken = t;
    r.message = message;
    r.batchCode = batch;
    return r;
}

} // namespace

// Reads the verdict of freeFor beside the facts it rests on, so one row gives both the answer and
// the reason. The first reason that fits is the one reported: a unit both allocated and on a
// pending despatch is said to be on the despatch.
std::optional<TakeResult> WhyNotForOrder(qint64 orderNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString b = barcode.trimmed();
    // The order number is bound before the barcode because freeFor's placeholder stands in the
    // select list, ahead of the WHERE.
    const auto row = Db::FirstRow(
        QStringLiteral("SELECT Barcode_No, Batch_Code, Multi_Item, Allocated, Status, Location, Despatch_No, Sales_Order_No, ") +
            onPendingDespatch(QStringLiteral("s")) + QStringLiteral(" AS onDespatch, ") + onPendingOrder(QStringLiteral("s")) +
            QStringLiteral(" AS onOrder, ") + freeFor(QStringLiteral("s")) +
            QStringLiteral(" AS free FROM stock_items s WHERE s.Barcode_No = ? ORDER BY s.id LIMIT 1"),
        {orderNo, b}, db);
    if (!row) return takeResult(Taken::NotFound, QStringLiteral("This Item - %1 - could not be found.").arg(b));
    if (row->value(QStringLiteral("free")).toBool()) return std::nullopt;
    const qint64 batch = row->value(QStringLiteral("Batch_Code")).toLongLong();
    const QString code = Db::Text(row->value(QStringLiteral("Barcode_No"))).trimmed();
    auto held = [&](const QString &why) {
        return takeResult(Taken::Held, QStringLiteral("This Item - %1 - %2 and cannot be allocated: choose another unit.").arg(code, why),
                          batch);
    };
    if (Db::Flag(row->value(QStringLiteral("Multi_Item")))) return held(QStringLiteral("is a line of a quantity sale"));
    if (row->value(QStringLiteral("onDespatch")).toBool())
        return held(QStringLiteral("is on Despatch %1").arg(row->value(QStringLiteral("Despatch_No")).toLongLong()));
    if (Db::Text(row->value(QStringLiteral("Allocated"))).trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0)
        return takeResult(Taken::Allocated, QStringLiteral("This Item - %1 - has already been allocated to an Order").arg(code),
                          batch);
    if (row->value(QStringLiteral("onOrder")).toBool())
        return held(QStringLiteral("is on Sales Order %1").arg(row->value(QStringLiteral("Sales_Order_No")).toLongLong()));
    if (Db::Text(row->value(QStringLiteral("Status"))).trimmed().compare(QLatin1String("Sold"), Qt::CaseInsensitive) == 0)
        return held(QStringLiteral("is marked Sold"));
    return held(QStringLiteral("is with the supplier"));
}

TakeResult AllocateToOrder(qint64 orderNo, const QString &barcode, std::optional<Currency> price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString b = barcode.trimmed();
    QString sql = QStringLiteral("UPDATE stock_items SET Sales_Order_No = ?, Allocated = 'TRUE'");
    QVariantList binds{orderNo};
    if (price) {
        sql += QStringLiteral(", Sales_Price = ?");
        binds << price->toDbText();
    }
    // The condition is tested again by the write itself, so a unit taken since the caller last
    // asked changes no row. The binds follow the text: order, price if given, barcode, then the
    // order again for freeFor.
    sql += QStringLiteral(" WHERE Barcode_No = ? AND ") + freeFor(QStringLiteral("stock_items"));
    binds << b << orderNo;
    // WhyNotForOrder only words the refusal here. Should it find no reason, the general text is
    // used, so the failed write is still reported as held.
    if (Db::ExecCount(sql, binds, db) != 1) {
        if (auto why = WhyNotForOrder(orderNo, b, db)) return *why;
        return takeResult(Taken::Held, QStringLiteral("This Item - %1 - cannot be allocated.").arg(b));
    }
    const qint64 batch = Db::Scalar(QStringLiteral("SELECT Batch_Code FROM stock_items WHERE Barcode_No = ?"), {b}, db).toLongLong();
    Follow follow;
    follow.line(batch);
    follow.order(orderNo);
    // The unit is already written as allocated at this point, so a Failed result relies on the
    // caller's rollback to free it.
    if (const Outcome followed = follow.run(db); !followed) return takeResult(Taken::Failed, followed.text, batch);
    return takeResult(Taken::Taken, QString(), batch);
}

// The row goes in first, then gets its barcode from its new id, and only then is the shelf
// charged. NotEnough and Failed therefore leave a written row behind, with barcode filled in,
// until the caller rolls back.
QuantityAdded AddQuantitySaleRow(qint64 orderNo, const Db::ColumnValues &columns, qint64 batchCode, qint64 quantity,
                                 bool suppliedDirect, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    QuantityAdded added;
    const auto line = Db::FirstRow(QStringLiteral("SELECT Direct FROM stock_batch WHERE Batch_Code = ?"), {batchCode}, db);
    if (!line && !suppliedDirect) {
        added.result = QuantityAdded::NoLine;
        return added;
    }
    // A line supplied direct gives nothing from its shelf, and its row says so.
    const bool direct = suppliedDirect || (line && Db::Flag(line->value(QStringLiteral("Direct"))));
    Db::ColumnValues cols = columns;
    cols.append({QStringLiteral("Sales_Order_No"), orderNo});
    cols.append({QStringLiteral("Allocated"), QStringLiteral("TRUE")});
    cols.append({QStringLiteral("Multi_Item"), QStringLiteral("TRUE")});
    cols.append({QStringLiteral("Batch_Code"), batchCode});
    cols.append({QStringLiteral("Quantity"), quantity});
    cols.append({QStringLiteral("Direct"), Db::FlagText(direct)});
    if (Db::InsertWhere(QStringLiteral("stock_items"), cols,
                        QStringLiteral("EXISTS (SELECT 1 FROM sales_order WHERE Sales_Order_No = ? AND Status = 'Pending')"),
                        {orderNo}, db) != 1) {
        added.result = QuantityAdded::NotPending;
        return added;
    }
    // The id is known only once the row is in, so the barcode needs a second statement. Batch 12
    // with id 255 gives 12-FF.
    const qint64 id = Db::LastInsertId(db);
    added.barcode = QString::number(batchCode) + QLatin1Char('-') + QString::number(id, 16).toUpper();
    Db::Run(QStringLiteral("UPDATE stock_items SET Barcode_No = ? WHERE id = ?"), {added.barcode, id}, db);
    // From the shelf to the order, while the shelf has enough: the caller rolls the row back otherwise.
    if (!direct && Db::ExecCount(QStringLiteral("UPDATE stock_batch SET Quantity_available = Quantity_available - ?, "
                                                "Allocated = coalesce(Allocated, 0) + ? WHERE Batch_Code = ? AND "
                                                "Quantity_available >= ?"),
                                 {quantity, quantity, batchCode, quantity}, db) != 1) {
        // With 5 available, a sale of 3 leaves 2 and adds 3 to Allocated. A sale of 6 matches no
        // row and ends here, as does a NULL available count.
        added.result = QuantityAdded::NotEnough;
        return added;
    }
    // The line is not passed to Follow, because its counts were already moved by the statement
    // above.
    Follow follow;
    follow.order(orderNo);
    if (const Outcome followed = follow.run(db); !followed) {
        added.result = QuantityAdded::Failed;
        added.message = followed.text;
        return added;
    }
    added.result = QuantityAdded::Added;
    return added;
}

Outcome RepriceOnOrder(qint64 orderNo, const QString &barcode, Currency price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE Barcode_No = ? AND Sales_Order_No = ? AND ") +
                          onPendingOrder(QStringLiteral("stock_items")) + QStringLiteral(" AND NOT ") +
                          onPendingDespatch(QStringLiteral("stock_items")),
                      {price.toDbText(), barcode.trimmed(), orderNo}, db) != 1)
        return Outcome::NotFound(QString());
    // A price changes what the order adds up to but not the number of units in stock, so only the
    // order is followed.
    Follow follow;
    follow.order(orderNo);
    return follow.run(db);
}

// Carries on past a barcode it cannot take, so outcome can be ok with the list only partly done,
// and the caller must look at notOnOrder as well. A barcode given twice comes off the first time
// and is named in notOnOrder the second.
OffOrder TakeOffOrder(qint64 orderNo, const QStringList &barcodes, bool clearDespatch, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    OffOrder off;
    const QString onThisOrder = QStringLiteral("Sales_Order_No = ? AND ") + onPendingOrder(QStringLiteral("stock_items")) +
                                QStringLiteral(" AND NOT ") + onPendingDespatch(QStringLiteral("stock_items"));
    Follow follow;
    follow.order(orderNo);
    for (const QString &raw : barcodes) {
        const QString barcode = raw.trimmed();
        const auto row = Db::FirstRow(
            QStringLiteral("SELECT id, Multi_Item, Direct, Batch_Code, Quantity FROM stock_items WHERE Barcode_No = ? AND ") + onThisOrder,
            {barcode, orderNo}, db);
        const QVariant id = row ? row->value(QStringLiteral("id")) : QVariant();
        const qint64 batch = row ? row->value(QStringLiteral("Batch_Code")).toLongLong() : 0;
        if (row && Db::Flag(row->value(QStringLiteral("Multi_Item")))) {
            if (Db::ExecCount(QStringLiteral("DELETE FROM stock_items WHERE id = ? AND ") + onThisOrder, {id, orderNo}, db) == 1) {
                // What the row took from its line's shelf goes back there; a row supplied
                // direct, or of a line supplied direct, took nothing.
                if (!Db::Flag(row->value(QStringLiteral("Direct")))) {
                    const qint64 q = row->value(QStringLiteral("Quantity")).toLongLong();
                    // Allocated stops at zero when it is lower than the row's quantity: 2
                    // allocated less a row of 3 gives 0, while all 3 still go back to available.
                    Db::Run(QStringLiteral("UPDATE stock_batch SET Allocated = MAX(coalesce(Allocated, 0) - ?, 0), "
                                           "Quantity_available = coalesce(Quantity_available, 0) + ? WHERE Batch_Code = ? AND ") +
                                kLineNotDirect,
                            {q, q, batch}, db);
                }
                continue;
            }
        } else if (row && Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Order_No = NULL, Allocated = 'FALSE'") +
                                            (clearDespatch ? QStringLiteral(", Despatch_No = NULL") : QString()) +
                                            QStringLiteral(" WHERE id = ? AND ") + onThisOrder,
                                        {id, orderNo}, db) == 1) {
            // Only freed units need this recount, as a deleted quantity row has just put its
            // counts back. The freed unit keeps its Sales_Price.
            follow.line(batch);
            continue;
        }
        off.notOnOrder << barcode;
    }
    // Runs once for the whole list, so the totals are taken from the order as it ends up.
    off.outcome = follow.run(db);
    return off;
}

} // namespace Stock
