#include "stock/StockMoves.h"
#include "stock/StockValues.h"
#include "stock/unitplace/Place.h"

namespace Stock {

using namespace Place;

namespace {

// A quantity sale row that leaves stock sold gives up its share of its line's
// Allocated; a row supplied direct never took any. Called for quantity rows only.
void soldFromLine(const QVariant &direct, const QVariant &q, const QVariant &batchCode, QSqlDatabase db)
{
    if (Db::Flag(direct)) return;
    const qint64 quantity = q.isNull() || q.toString().trimmed().isEmpty() ? 1 : q.toLongLong();
    if (quantity <= 0) return;
    Db::Run(QStringLiteral("UPDATE stock_batch SET Allocated = MAX(coalesce(Allocated, 0) - ?, 0) WHERE Batch_Code = ? AND ") +
                kLineNotDirect,
            {quantity, batchCode}, db);
}

void soldFromLine(const QVariantMap &row, QSqlDatabase db)
{
    soldFromLine(row.value(QStringLiteral("Direct")), row.value(QStringLiteral("Quantity")), row.value(QStringLiteral("Batch_Code")),
                 db);
}

} // namespace

Outcome PutOrderOnDespatch(qint64 orderNo, qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString stockLines = QStringLiteral("Sales_Order_No = ? AND NOT (") + kDirect + QLatin1Char(')');
    const int lines = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE ") + stockLines, {orderNo}, db).toInt();
    const int moved = Db::ExecCount(QStringLiteral("UPDATE stock_items SET Despatch_No = ? WHERE ") + stockLines + QStringLiteral(" AND ") +
                                        onPendingOrder(QStringLiteral("stock_items")) + QStringLiteral(" AND NOT ") +
                                        onPendingDespatch(QStringLiteral("stock_items")),
                                    {despatchNo, orderNo}, db);
    if (moved == lines) {
        // A unit on a despatch not yet gone is not for sale, allocated or not.
        Follow follow;
        follow.unitsWhere(QStringLiteral("Despatch_No = ? AND ") + kUnitRow.arg(QStringLiteral("stock_items")), {despatchNo}, db);
        return follow.run(db);
    }
    const QVariant other = Db::Scalar(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE ") + stockLines +
                                          QStringLiteral(" AND Despatch_No IS NOT ? ORDER BY id LIMIT 1"),
                                      {orderNo, despatchNo}, db);
    return heldRefusal(Db::Text(other).trimmed(), QStringLiteral("this order cannot be sent for despatch"), db);
}

Outcome SellDirectLines(qint64 orderNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString direct = QStringLiteral("Sales_Order_No = ? AND ") + kDirect + QStringLiteral(" AND ") +
                           onPendingOrder(QStringLiteral("stock_items"));
    const QList<QVariantMap> lines =
        Db::Rows(QStringLiteral("SELECT Barcode_No, Batch_Code, Multi_Item FROM stock_items WHERE ") + direct + QStringLiteral(" ORDER BY id"),
                 {orderNo}, db);
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Sold' WHERE ") + direct, {orderNo}, db);
    Follow follow;
    for (const QVariantMap &l : lines) {
        const Outcome out = Quiet::ReleaseStockItemWhere(Db::Text(l.value(QStringLiteral("Barcode_No"))).trimmed(), true,
                                                  QStringLiteral("Sales_Order_No = ?"), {orderNo}, db);
        if (!out) return out;
        // A direct quantity row took nothing from its line; a unit's line is recounted.
        if (!Db::Flag(l.value(QStringLiteral("Multi_Item")))) follow.line(l.value(QStringLiteral("Batch_Code")).toLongLong());
    }
    return follow.run(db);
}

void MarkPicked(qint64 despatchNo, const QString &barcode, const QString &picker, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Picked', Item_Picker = ? WHERE Barcode_No = ? AND Despatch_No = ?"),
            {picker, barcode, despatchNo}, db);
}

int MoveUnpicked(qint64 fromDespatch, qint64 toDespatch, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return Db::ExecCount(QStringLiteral("UPDATE stock_items SET Despatch_No = ? WHERE Despatch_No = ? "
                                        "AND TRIM(COALESCE(Status, '')) <> 'Picked' AND NOT (") +
                             kDirect + QLatin1Char(')'),
                         {toDespatch, fromDespatch}, db);
}

Outcome TakeOffDespatch(qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Follow follow;
    follow.unitsWhere(QStringLiteral("Despatch_No = ? AND ") + kUnitRow.arg(QStringLiteral("stock_items")), {despatchNo}, db);
    Db::Run(QStringLiteral("UPDATE stock_items SET Despatch_No = NULL, Status = 'In Stock' WHERE Despatch_No = ?"), {despatchNo}, db);
    return follow.run(db);
}

namespace {

// Every line of the despatch released with its invoice line: a quantity row gives up its
// share of its line's Allocated, a unit's line is recounted.
Outcome releaseDespatchLines(qint64 despatchNo, QSqlDatabase db)
{
    enum { Barcode, Batch, Multi, Direct, Quantity };
    const QList<QVariantList> rows = Db::RowValues(
        QStringLiteral("SELECT Barcode_No, Batch_Code, Multi_Item, Direct, Quantity FROM stock_items WHERE Despatch_No = ? "
                       "ORDER BY id"),
        {despatchNo}, db);
    const ZoneReadOnce zone; // every unit's stored time read in the one zone
    const QString onThisDespatch = QStringLiteral("Despatch_No = ?");
    const QVariantList despatch = {despatchNo};
    Follow follow;
    for (const QVariantList &r : rows) {
        const Outcome moved = Quiet::ReleaseStockItemWhere(Db::Text(r.at(Barcode)).trimmed(), true, onThisDespatch, despatch, db);
        if (!moved) return moved;
        if (Db::Flag(r.at(Multi)))
            soldFromLine(r.at(Direct), r.at(Quantity), r.at(Batch), db);
        else
            follow.line(r.at(Batch).toLongLong());
    }
    return follow.run(db);
}

} // namespace

Outcome SellDespatch(qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Sold', Despatch_Status = 'TRUE' WHERE Despatch_No = ?"), {despatchNo}, db);
    return releaseDespatchLines(despatchNo, db);
}

Outcome SendReturnDespatch(qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return releaseDespatchLines(despatchNo, db);
}

namespace {

// Came back since its sale: it carries a return, or some way back into stock put it
// there (a return's, or the unit window's Restock, whose claim names no return).
QString cameBack(const QString &t)
{
    return QStringLiteral("(%1.Return_No IS NOT NULL OR EXISTS (SELECT 1 FROM restocked_items c WHERE c.Barcode_No = %1.Barcode_No))")
        .arg(t);
}

} // namespace

OrderRepair ReleaseOrderLines(qint64 orderNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    OrderRepair repair;
    const QList<QVariantMap> rows = Db::Rows(
        QStringLiteral("SELECT s.Barcode_No, s.Batch_Code, s.Multi_Item, s.Direct, s.Quantity, s.Despatch_No, "
                       "COALESCE(s.Return_No, (SELECT MIN(c.Return_No) FROM restocked_items c WHERE c.Barcode_No = s.Barcode_No)) "
                       "AS returnNo, ") +
            onPendingOrder(QStringLiteral("s")) + QStringLiteral(" AS onOrder, ") + onPendingDespatch(QStringLiteral("s")) +
            QStringLiteral(" AS onDespatch, s.Location IS 'SUPPLIER' COLLATE NOCASE AS atSupplier, ") + cameBack(QStringLiteral("s")) +
            QStringLiteral(" AS back FROM stock_items s WHERE s.Sales_Order_No = ? ORDER BY s.id"),
        {orderNo}, db);
    repair.any = !rows.isEmpty();
    Follow follow;
    for (const QVariantMap &r : rows) {
        const QString barcode = r.value(QStringLiteral("Barcode_No")).toString();
        auto leave = [&](const QString &why) { repair.left << QStringLiteral("%1 %2").arg(barcode.trimmed(), why); };
        if (r.value(QStringLiteral("onOrder")).toBool()) {
            leave(QStringLiteral("is on Sales Order %1, which is still pending").arg(orderNo));
        } else if (r.value(QStringLiteral("onDespatch")).toBool()) {
            leave(QStringLiteral("is on Despatch %1, which has not gone yet").arg(r.value(QStringLiteral("Despatch_No")).toLongLong()));
        } else if (r.value(QStringLiteral("atSupplier")).toBool()) {
            // Sent there by a return, and named as where it is.
            const qint64 by = r.value(QStringLiteral("returnNo")).toLongLong();
            leave(by > 0 ? QStringLiteral("is with the supplier, sent by Return %1").arg(by) : QStringLiteral("is with the supplier"));
        } else if (r.value(QStringLiteral("back")).toBool()) {
            const qint64 returnNo = r.value(QStringLiteral("returnNo")).toLongLong();
            leave(returnNo > 0 ? QStringLiteral("came back by Return %1").arg(returnNo) : QStringLiteral("was put back into stock by hand"));
        } else {
            // The caller holds the write lock: what was read above still stands.
            const Outcome moved = Quiet::ReleaseStockItemWhere(barcode, false, QStringLiteral("Sales_Order_No = ?"), {orderNo}, db);
            if (!moved) {
                repair.outcome = moved;
                repair.failedUnit = barcode;
                return repair;
            }
            repair.moved << barcode;
            if (Db::Flag(r.value(QStringLiteral("Multi_Item"))))
                soldFromLine(r, db);
            else
                follow.line(r.value(QStringLiteral("Batch_Code")).toLongLong());
        }
    }
    repair.outcome = follow.run(db);
    return repair;
}

} // namespace Stock
