#include "stock/UnitPlace.h"

#include "data/AppError.h"
#include "stock/Restocks.h"
#include "stock/StockCount.h"
#include "stock/StockMoves.h"
#include "stock/StockValues.h"

namespace Stock {

namespace {

// ---- Where a unit is: conditions over a unit row named t (a table name or alias) ----

QString onPendingDespatch(const QString &t) { return OnPendingDespatch(t); }

// On an order still open. A unit put back into stock keeps the numbers of the order and
// despatch it went out on; once those have gone on, they hold it no longer.
QString onPendingOrder(const QString &t)
{
    return QStringLiteral("(%1.Sales_Order_No IS NOT NULL AND EXISTS (SELECT 1 FROM sales_order po WHERE "
                          "po.Sales_Order_No = %1.Sales_Order_No AND po.Status = 'Pending'))")
        .arg(t);
}

QString allocated(const QString &t) { return QStringLiteral("COALESCE(%1.Allocated, '') = 'TRUE' COLLATE NOCASE").arg(t); }

// Held by an order or a despatch at all.
QString held(const QString &t)
{
    return QLatin1Char('(') + allocated(t) + QStringLiteral(" OR ") + onPendingOrder(t) + QStringLiteral(" OR ") +
           onPendingDespatch(t) + QLatin1Char(')');
}

// Held by an order past 'Pending': its price, its place and the unit itself are that
// order's. Such a unit is on the order's despatch; allocated to an order that has gone
// on without one, it is held all the same.
QString pastPending(const QString &t)
{
    return QLatin1Char('(') + onPendingDespatch(t) + QStringLiteral(" OR (") + allocated(t) +
           QStringLiteral(" AND EXISTS (SELECT 1 FROM sales_order go WHERE go.Sales_Order_No = %1.Sales_Order_No AND "
                          "go.Status <> 'Pending')))")
               .arg(t);
}

const QString kUnitRow = QStringLiteral("COALESCE(%1.Multi_Item, '') <> 'TRUE' COLLATE NOCASE");
const QString kDirect = QStringLiteral("UPPER(TRIM(COALESCE(Direct, ''))) = 'TRUE'");

// Where a return left its unit. Bound: the return's number twice.
QString releasedWhereLeft(const QString &t)
{
    return QStringLiteral("COALESCE(%1.Return_No, ?) = ? AND NOT EXISTS (SELECT 1 FROM restocked_items c WHERE "
                          "c.Return_No = ? AND c.Barcode_No = %1.Barcode_No)")
        .arg(t);
}
QString stockWhereLeft(const QString &t)
{
    return QStringLiteral("COALESCE(%1.Return_No, ?) = ? AND NOT ").arg(t) + held(t);
}
QVariantList whereLeftBinds(qint64 returnNo, const QString &table)
{
    return table == QLatin1String("released_items") ? QVariantList{returnNo, returnNo, returnNo}
                                                     : QVariantList{returnNo, returnNo};
}

Outcome refused(const QString &text) { return Outcome::Failed(0, text, Seams::Icon::Exclamation, QStringLiteral("Invalid Request")); }

Outcome movedOn()
{
    return refused(QStringLiteral("This item is no longer where its return left it: it has gone back into stock since, "
                                  "and may be on another order or despatched again. Nothing has been changed."));
}

QString trimmedReport(const QVariantMap &row) { return Db::Text(row.value(QStringLiteral("Fault_Report"))).trimmed(); }

std::optional<QVariantMap> unitIn(const QString &table, const QString &barcode, QSqlDatabase db)
{
    // The two table names come from the code.
    return Db::FirstRow(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Barcode_No = ? ORDER BY id LIMIT 1"),
                        {barcode}, db);
}

// The barcode of the first unit of a line that an order past 'Pending' holds.
std::optional<QString> firstHeldOfLine(qint64 batchCode, QSqlDatabase db)
{
    const QVariant b = Db::Scalar(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Batch_Code = ? AND ") +
                                      pastPending(QStringLiteral("stock_items")) + QStringLiteral(" ORDER BY id LIMIT 1"),
                                  {batchCode}, db);
    if (!b.isValid()) return std::nullopt;
    return Db::Text(b).trimmed();
}

Outcome heldRefusal(const QString &barcode, const QString &because, QSqlDatabase db)
{
    QString holder = HolderOf(barcode, db);
    if (holder.isEmpty()) holder = QStringLiteral("another order");
    return refused(QStringLiteral("Item %1 is on %2, so %3. Nothing has been changed.").arg(barcode, holder, because));
}

// A quantity line's count raised by what went back to it; false when the line has gone.
bool raiseLineCount(qint64 batchCode, Shelf shelf, qint64 quantity, QSqlDatabase db)
{
    const QString counter = shelf == Shelf::Faulty ? QStringLiteral("Faulty") : QStringLiteral("Quantity_available");
    return Db::ExecCount(QStringLiteral("UPDATE stock_batch SET ") + counter + QStringLiteral(" = COALESCE(") + counter +
                             QStringLiteral(", 0) + ? WHERE Batch_Code = ?"),
                         {quantity, batchCode}, db) >= 1;
}

Outcome lineGone() { return Outcome::Failed(ErrorNumber::Generic, QStringLiteral("The Stock Batch was not found in the Database!")); }

} // namespace

QString OnPendingDespatch(const QString &t)
{
    return QStringLiteral("(%1.Despatch_No IS NOT NULL AND EXISTS (SELECT 1 FROM despatch pd WHERE "
                          "pd.Despatch_No = %1.Despatch_No AND pd.Status = 'Pending'))")
        .arg(t);
}

QString HolderOf(const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT Despatch_No, Sales_Order_No, ") + allocated(QStringLiteral("s")) +
                                      QStringLiteral(" AS isAllocated, ") + onPendingDespatch(QStringLiteral("s")) +
                                      QStringLiteral(" AS onDespatch, ") + onPendingOrder(QStringLiteral("s")) +
                                      QStringLiteral(" AS onOrder FROM stock_items s WHERE s.Barcode_No = ? ORDER BY s.id LIMIT 1"),
                                  {barcode.trimmed()}, db);
    if (!row) return {};
    if (row->value(QStringLiteral("onDespatch")).toBool())
        return QStringLiteral("Despatch %1").arg(row->value(QStringLiteral("Despatch_No")).toLongLong());
    if (row->value(QStringLiteral("onOrder")).toBool() || row->value(QStringLiteral("isAllocated")).toBool())
        return QStringLiteral("Sales Order %1").arg(row->value(QStringLiteral("Sales_Order_No")).toLongLong());
    return {};
}

// ---- Sales orders --------------------------------------------------------------------

namespace {

// Free for this order: a unit, unallocated, for sale, on no pending despatch and on no
// other pending order. Bound: the order's number.
QString freeFor(const QString &t)
{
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

std::optional<TakeResult> WhyNotForOrder(qint64 orderNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString b = barcode.trimmed();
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
        return takeResult(Taken::Held, QStringLiteral("This Item - %1 - %2 and cannot be allocated.").arg(code, why), batch);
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
    sql += QStringLiteral(" WHERE Barcode_No = ? AND ") + freeFor(QStringLiteral("stock_items"));
    binds << b << orderNo;
    if (Db::ExecCount(sql, binds, db) != 1) {
        if (auto why = WhyNotForOrder(orderNo, b, db)) return *why;
        return takeResult(Taken::Held, QStringLiteral("This Item - %1 - cannot be allocated.").arg(b));
    }
    return takeResult(Taken::Taken, QString(),
                      Db::Scalar(QStringLiteral("SELECT Batch_Code FROM stock_items WHERE Barcode_No = ?"), {b}, db).toLongLong());
}

std::optional<QString> AddQuantitySaleRow(qint64 orderNo, const Db::ColumnValues &columns, qint64 batchCode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Db::ColumnValues cols = columns;
    cols.append({QStringLiteral("Sales_Order_No"), orderNo});
    cols.append({QStringLiteral("Allocated"), QStringLiteral("TRUE")});
    cols.append({QStringLiteral("Multi_Item"), QStringLiteral("TRUE")});
    cols.append({QStringLiteral("Batch_Code"), batchCode});
    if (Db::InsertWhere(QStringLiteral("stock_items"), cols,
                        QStringLiteral("EXISTS (SELECT 1 FROM sales_order WHERE Sales_Order_No = ? AND Status = 'Pending')"),
                        {orderNo}, db) != 1)
        return std::nullopt;
    const qint64 id = Db::LastInsertId(db);
    const QString barcode = QString::number(batchCode) + QLatin1Char('-') + QString::number(id, 16).toUpper();
    Db::Run(QStringLiteral("UPDATE stock_items SET Barcode_No = ? WHERE id = ?"), {barcode, id}, db);
    return barcode;
}

bool RepriceOnOrder(qint64 orderNo, const QString &barcode, Currency price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE Barcode_No = ? AND Sales_Order_No = ? AND ") +
                             onPendingOrder(QStringLiteral("stock_items")) + QStringLiteral(" AND NOT ") +
                             onPendingDespatch(QStringLiteral("stock_items")),
                         {price.toDbText(), barcode.trimmed(), orderNo}, db) == 1;
}

OffOrder TakeOffOrder(qint64 orderNo, const QString &barcode, bool clearDespatch, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    OffOrder off;
    const QString onThisOrder = QStringLiteral("Sales_Order_No = ? AND ") + onPendingOrder(QStringLiteral("stock_items")) +
                                QStringLiteral(" AND NOT ") + onPendingDespatch(QStringLiteral("stock_items"));
    const auto row = Db::FirstRow(QStringLiteral("SELECT id, Multi_Item, Batch_Code, Quantity FROM stock_items WHERE Barcode_No = ? AND ") +
                                      onThisOrder,
                                  {barcode.trimmed(), orderNo}, db);
    if (!row) return off;
    off.batchCode = row->value(QStringLiteral("Batch_Code")).toLongLong();
    off.quantityLine = Db::Flag(row->value(QStringLiteral("Multi_Item")));
    const QVariant id = row->value(QStringLiteral("id"));
    if (off.quantityLine) {
        if (Db::ExecCount(QStringLiteral("DELETE FROM stock_items WHERE id = ? AND ") + onThisOrder, {id, orderNo}, db) != 1)
            return off;
        // Its quantity back to its line: never below 0 allocated, and available again
        // unless the line is supplied direct.
        const qint64 q = row->value(QStringLiteral("Quantity")).toLongLong();
        Db::Run(QStringLiteral("UPDATE stock_batch SET Allocated = MAX(coalesce(Allocated, 0) - ?, 0), "
                               "Quantity_available = coalesce(Quantity_available, 0) + "
                               "CASE WHEN trim(coalesce(Direct, '')) = 'TRUE' COLLATE NOCASE THEN 0 ELSE ? END "
                               "WHERE Batch_Code = ?"),
                {q, q, off.batchCode}, db);
    } else if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Order_No = NULL, Allocated = 'FALSE'") +
                                 (clearDespatch ? QStringLiteral(", Despatch_No = NULL") : QString()) +
                                 QStringLiteral(" WHERE id = ? AND ") + onThisOrder,
                             {id, orderNo}, db) != 1) {
        return off;
    }
    off.done = true;
    return off;
}

// ---- Despatch ------------------------------------------------------------------------

Outcome PutOrderOnDespatch(qint64 orderNo, qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString stockLines = QStringLiteral("Sales_Order_No = ? AND NOT (") + kDirect + QLatin1Char(')');
    const int lines = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE ") + stockLines, {orderNo}, db).toInt();
    const int moved = Db::ExecCount(QStringLiteral("UPDATE stock_items SET Despatch_No = ? WHERE ") + stockLines + QStringLiteral(" AND ") +
                                        onPendingOrder(QStringLiteral("stock_items")) + QStringLiteral(" AND NOT ") +
                                        onPendingDespatch(QStringLiteral("stock_items")),
                                    {despatchNo, orderNo}, db);
    if (moved == lines) return Outcome::Done();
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
        Db::Rows(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE ") + direct + QStringLiteral(" ORDER BY id"), {orderNo}, db);
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Sold' WHERE ") + direct, {orderNo}, db);
    for (const QVariantMap &l : lines) {
        const Outcome out = Quiet::ReleaseStockItemWhere(Db::Text(l.value(QStringLiteral("Barcode_No"))).trimmed(), true,
                                                  QStringLiteral("Sales_Order_No = ?"), {orderNo}, db);
        if (!out) return out;
    }
    return Outcome::Done();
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

void TakeOffDespatch(qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Db::Run(QStringLiteral("UPDATE stock_items SET Despatch_No = NULL, Status = 'In Stock' WHERE Despatch_No = ?"), {despatchNo}, db);
}

void MarkDespatchSold(qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Sold', Despatch_Status = 'TRUE' WHERE Despatch_No = ?"), {despatchNo}, db);
}

Outcome ReleaseDespatched(qint64 despatchNo, const QString &barcode, bool invoiceLine, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return Quiet::ReleaseStockItemWhere(barcode, invoiceLine, QStringLiteral("Despatch_No = ?"), {despatchNo}, db);
}

Outcome ReleaseOrderLine(qint64 orderNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return Quiet::ReleaseStockItemWhere(barcode, false, QStringLiteral("Sales_Order_No = ?"), {orderNo}, db);
}

// ---- The stock windows ---------------------------------------------------------------

Outcome RepriceUnit(qint64 unitId, Currency price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT Barcode_No, Sales_Price FROM stock_items WHERE id = ?"), {unitId}, db);
    if (!row) return Outcome::NotFound(QString());
    const auto stored = MoneyValue(*row, QStringLiteral("Sales_Price"));
    if (stored && *stored == price) return Outcome::Done();
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE id = ? AND NOT ") +
                          pastPending(QStringLiteral("stock_items")),
                      {price.toDbText(), unitId}, db) == 1)
        return Outcome::Done();
    return heldRefusal(Db::Text(row->value(QStringLiteral("Barcode_No"))).trimmed(), QStringLiteral("its sell price cannot change"), db);
}

Outcome RepriceLineUnits(qint64 batchCode, Currency price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QList<QVariantMap> heldUnits =
        Db::Rows(QStringLiteral("SELECT Barcode_No, Sales_Price FROM stock_items WHERE Batch_Code = ? AND ") +
                     pastPending(QStringLiteral("stock_items")) + QStringLiteral(" ORDER BY id"),
                 {batchCode}, db);
    for (const QVariantMap &u : heldUnits) {
        const auto stored = MoneyValue(u, QStringLiteral("Sales_Price"));
        if (!stored || *stored != price)
            return heldRefusal(Db::Text(u.value(QStringLiteral("Barcode_No"))).trimmed(), QStringLiteral("its sell price cannot change"), db);
    }
    Db::Run(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE Batch_Code = ? AND NOT ") + pastPending(QStringLiteral("stock_items")),
            {price.toDbText(), batchCode}, db);
    return Outcome::Done();
}

void RepriceByPercent(Currency percent, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto rows = Db::Rows(QStringLiteral("SELECT id, Sales_Price FROM stock_items WHERE Sales_Price IS NOT NULL AND NOT ") +
                                   pastPending(QStringLiteral("stock_items")),
                               {}, db);
    for (const QVariantMap &r : rows)
        Db::Run(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE id = ?"),
                {AddPercent(Currency::fromVariant(r.value(QStringLiteral("Sales_Price"))), percent, 2).toDbText(),
                 r.value(QStringLiteral("id"))},
                db);
}

Outcome RemoveLineUnits(qint64 batchCode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    if (const auto b = firstHeldOfLine(batchCode, db))
        return heldRefusal(*b, QStringLiteral("the units of this line cannot be removed"), db);
    Db::Run(QStringLiteral("DELETE FROM stock_items WHERE Batch_Code = ? AND NOT ") + pastPending(QStringLiteral("stock_items")),
            {batchCode}, db);
    return Quiet::CheckItemQty(batchCode, db);
}

Outcome ReleaseByHand(const QString &barcode, const QString &cause, const QString &picker, const QString &condition,
                      bool invoiceLine, qint64 &batchCode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT id, Batch_Code FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"),
                                  {barcode}, db);
    if (!row) return Outcome::NotFound(QString());
    batchCode = RequiredWholeNumber(*row, QStringLiteral("Batch_Code"));
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Status = 'Released', "
                                     "Fault_Report = trim(coalesce(Fault_Report, '')) || ' - RELEASED - ' || ?, "
                                     "Item_Picker = ?, Condition = ? WHERE id = ? AND NOT ") +
                          pastPending(QStringLiteral("stock_items")),
                      {NonNull(cause), picker, NonNull(condition), row->value(QStringLiteral("id"))}, db) != 1)
        return heldRefusal(barcode, QStringLiteral("it cannot be released"), db);
    return Quiet::ReleaseStockItem(barcode, invoiceLine, db);
}

// ---- Returns -------------------------------------------------------------------------

bool MarkReturned(qint64 returnNo, const QString &barcode, const std::optional<QString> &faultReport, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    // Conditional, so two workstations cannot put one unit on two open returns.
    const QString free = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM return_s r WHERE r.Return_No = released_items.Return_No "
                                        "AND r.Return_No <> ? AND r.Status = 'Pending')");
    return (faultReport ? Db::ExecCount(QStringLiteral("UPDATE released_items SET Return_No = ?, Condition = 'FAULTY', Fault_Report = ? "
                                                       "WHERE Barcode_No = ?") + free,
                                        {returnNo, *faultReport, barcode, returnNo}, db)
                        : Db::ExecCount(QStringLiteral("UPDATE released_items SET Return_No = ? WHERE Barcode_No = ?") + free,
                                        {returnNo, barcode, returnNo}, db)) == 1;
}

ReturnedUnit LeftByReturn(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    ReturnedUnit u;
    for (const QString &table : {QStringLiteral("stock_items"), QStringLiteral("released_items")}) {
        const bool stock = table == QLatin1String("stock_items");
        const QString where = stock ? stockWhereLeft(QStringLiteral("t")) : releasedWhereLeft(QStringLiteral("t"));
        const auto row = Db::FirstRow(QStringLiteral("SELECT t.Batch_Code, t.Multi_Item, ") + where +
                                          QStringLiteral(" AS leftThere FROM ") + table +
                                          QStringLiteral(" t WHERE t.Barcode_No = ? ORDER BY t.id LIMIT 1"),
                                      whereLeftBinds(returnNo, table) + QVariantList{barcode}, db);
        if (!row) continue;
        u.found = true;
        u.inStock = stock;
        u.quantityLine = Db::Flag(row->value(QStringLiteral("Multi_Item")));
        u.batchCode = row->value(QStringLiteral("Batch_Code")).toLongLong();
        // A quantity sale row is a sale's record: a disposal changes nothing on it, and
        // the restock claim decides what of it goes back.
        if (u.quantityLine || row->value(QStringLiteral("leftThere")).toBool()) {
            u.outcome = Outcome::Done();
        } else {
            const QString holder = stock ? HolderOf(barcode, db) : QString();
            u.outcome = holder.isEmpty() ? movedOn()
                                         : refused(QStringLiteral("Item %1 is on %2 and no longer where its return left it. "
                                                                  "Nothing has been changed.")
                                                       .arg(barcode, holder));
        }
        return u;
    }
    return u;
}

namespace {

// The unit where its return left it, looked up once: its table and its row.
struct LeftUnit {
    ReturnedUnit unit;
    QString table;
    QVariantMap row;
    Outcome refusal() const { return unit.found ? unit.outcome : Outcome::NotFound(QString()); }
    QString report(const QString &suffix) const { return trimmedReport(row) + suffix; }
    QString multiItem() const { return Db::Text(row.value(QStringLiteral("Multi_Item"))); }
};

LeftUnit leftUnit(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    LeftUnit l;
    l.unit = LeftByReturn(returnNo, barcode, db);
    if (!l.unit.found) return l;
    l.table = l.unit.inStock ? QStringLiteral("stock_items") : QStringLiteral("released_items");
    l.row = unitIn(l.table, barcode, db).value_or(QVariantMap());
    return l;
}

// One conditional change of the unit's row where its return left it; an empty set
// changes nothing.
Outcome changeWhereLeft(const LeftUnit &l, qint64 returnNo, const QString &barcode, const QString &set,
                        const QVariantList &binds, QSqlDatabase db)
{
    if (set.isEmpty()) return Outcome::Done();
    const QString where = l.unit.inStock ? stockWhereLeft(l.table) : releasedWhereLeft(l.table);
    if (Db::ExecCount(QStringLiteral("UPDATE ") + l.table + QStringLiteral(" SET ") + set +
                          QStringLiteral(" WHERE Barcode_No = ? AND ") + where,
                      binds + QVariantList{barcode} + whereLeftBinds(returnNo, l.table), db) != 1)
        return movedOn();
    return Outcome::Done();
}

QString reportWith(const QString &table, const QString &barcode, const QString &suffix, QSqlDatabase db)
{
    return trimmedReport(unitIn(table, barcode, db).value_or(QVariantMap())) + suffix;
}

} // namespace

Outcome MarkRepaired(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const LeftUnit l = leftUnit(returnNo, barcode, db);
    if (!l.unit.found || !l.unit.outcome) return l.refusal();
    // A quantity sale row (marked exactly 'TRUE') keeps its place.
    if (l.multiItem() == QLatin1String("TRUE")) return Outcome::Done();
    return changeWhereLeft(l, returnNo, barcode,
                           QStringLiteral("Status = 'Sold', Fault_Report = ?, Condition = 'SECOND USER', Return_No = NULL"),
                           {l.report(QStringLiteral(" - UNIT REPAIRED"))}, db);
}

Outcome MarkForCustomer(qint64 returnNo, const QString &barcode, const QString &location, qint64 despatchNo,
                        QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const LeftUnit l = leftUnit(returnNo, barcode, db);
    if (!l.unit.found || !l.unit.outcome) return l.refusal();
    // Only a row marked exactly 'FALSE' is a unit here: a quantity sale row keeps its
    // place, and only a unit in stock joins the despatch.
    if (l.multiItem() != QLatin1String("FALSE")) return Outcome::Done();
    const QVariant loc = location.isEmpty() ? QVariant() : QVariant(location);
    const QString report = l.report(QStringLiteral(" - ITEM RETURNED TO CUSTOMER"));
    if (!l.unit.inStock)
        return changeWhereLeft(l, returnNo, barcode, QStringLiteral("Location = COALESCE(?, Location), Fault_Report = ?"),
                               {loc, report}, db);
    QString set = QStringLiteral("Location = COALESCE(?, Location), Allocated = 'FALSE', Fault_Report = ?, Status = 'Sold'");
    QVariantList binds{loc, report};
    if (despatchNo > 0) {
        set += QStringLiteral(", Despatch_No = ?");
        binds << despatchNo;
    }
    return changeWhereLeft(l, returnNo, barcode, set, binds, db);
}

Outcome MarkAtSupplier(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const LeftUnit l = leftUnit(returnNo, barcode, db);
    if (!l.unit.found || !l.unit.outcome) return l.refusal();
    // A released unit goes to the supplier through PutBack, back into stock.
    if (!l.unit.inStock) return Outcome::Done();
    return changeWhereLeft(l, returnNo, barcode, QStringLiteral("Fault_Report = ?, Location = 'SUPPLIER', Status = 'In Stock'"),
                           {l.report(QStringLiteral(" - Returned to Supplier under Warranty"))}, db);
}

PutBackResult PutBack(const QString &barcode, qint64 returnNo, const PutBackWay &way, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const Shelf shelf = way.shelf;
    const QString &faultSuffix = way.faultSuffix;
    PutBackResult r;
    // The claim every path back into stock shares: once, and from where the return left it.
    const RestockClaim claim = ClaimRestock(barcode, returnNo, db);
    if (!claim.outcome) {
        r.outcome = claim.outcome;
        return r;
    }
    r.claimed = true;
    const auto sold = unitIn(QStringLiteral("released_items"), barcode, db);
    if (!sold) {
        r.outcome = Outcome::NotFound(barcode + QStringLiteral(" : this item could not be found!"));
        return r;
    }
    r.quantity = claim.quantity;
    r.batchCode = RequiredWholeNumber(*sold, QStringLiteral("Batch_Code"));
    r.quantityLine = Db::Flag(sold->value(QStringLiteral("Multi_Item")));
    const QVariant id = sold->value(QStringLiteral("id"));
    if (r.quantityLine) {
        const QString report = trimmedReport(*sold) + faultSuffix;
        // The sale row stays a sale's record; only its quantity goes back to its line.
        if (shelf == Shelf::Supplier)
            Db::Run(QStringLiteral("UPDATE released_items SET Location = 'SUPPLIER', Fault_Report = ? WHERE id = ?"), {report, id}, db);
        else if (!raiseLineCount(r.batchCode, shelf, claim.quantity, db))
            r.outcome = lineGone();
        if (r.outcome && way.takeOutSaleRow &&
            Db::ExecCount(QStringLiteral("DELETE FROM released_items WHERE id = ?"), {id}, db) != 1)
            r.outcome = Outcome::NotFound(barcode + QStringLiteral(" : this item could not be found!"));
        return r;
    }
    Db::Run(QStringLiteral("UPDATE released_items SET Status = 'In Stock'") +
                (shelf == Shelf::Faulty ? QStringLiteral(", Condition = 'FAULTY'") : QString()) +
                (shelf == Shelf::Supplier ? QStringLiteral(", Location = 'SUPPLIER'") : QString()) + QStringLiteral(" WHERE id = ?"),
            {id}, db);
    if (const Outcome moved = Quiet::ReturnItem(barcode, db); !moved) {
        r.outcome = moved;
        return r;
    }
    // The suffix goes onto the report as it arrived in stock.
    if (!faultSuffix.isEmpty())
        Db::Run(QStringLiteral("UPDATE stock_items SET Fault_Report = ? WHERE Barcode_No = ?"),
                {reportWith(QStringLiteral("stock_items"), barcode, faultSuffix, db), barcode}, db);
    if (way.raiseCounter && shelf != Shelf::Supplier) {
        if (!raiseLineCount(r.batchCode, shelf, claim.quantity, db)) r.outcome = lineGone();
    } else {
        r.outcome = Quiet::CheckItemQty(r.batchCode, db);
    }
    return r;
}

} // namespace Stock
