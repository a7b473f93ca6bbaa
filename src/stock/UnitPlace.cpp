/*
 * Moves stock units between the shelf, sales orders, despatches, returns and the released table,
 * and refuses a move when something else holds the unit. The SQL conditions built at the top say
 * where a unit is; writes repeat them in their own WHERE and judge success by the number of rows
 * changed, so the test and the change are one statement. Steps that touch units or order lines
 * note them in a Follow, whose run() then recounts lines and stores order totals. Nothing here
 * opens or rolls back a transaction: several functions can report a failure after part of the work
 * is written, so the caller must undo it. Quantity sale rows (Multi_Item 'TRUE') take their own
 * path, because their line's counts are adjusted by amount and not recounted from units.
 */
#include "stock/UnitPlace.h"

#include "data/AppError.h"
#include "stock/OrderTotals.h"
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
    // A single arg() call replaces each %1 in the text, so t may occur several times. Both halves
    // of the test yield 0 or 1 even for a NULL order number, which lets callers put NOT in front
    // without getting NULL back.
    return QStringLiteral("(%1.Sales_Order_No IS NOT NULL AND EXISTS (SELECT 1 FROM sales_order po WHERE "
                          "po.Sales_Order_No = %1.Sales_Order_No AND po.Status = 'Pending'))")
        .arg(t);
}

// A NULL mark reads as not allocated, and the case of the stored text does not matter. freeFor()
// is stricter: there a unit needs the text 'FALSE', so a NULL mark is neither allocated here nor
// free there.
QString allocated(const QString &t) { return QStringLiteral("COALESCE(%1.Allocated, '') = 'TRUE' COLLATE NOCASE").arg(t); }

// Held by an order or a despatch at all.
QString held(const QString &t)
{
    // The outer brackets matter: callers write "AND NOT" directly before this text, and without
    // them NOT would cover the first condition alone.
    return QLatin1Char('(') + allocated(t) + QStringLiteral(" OR ") + onPendingOrder(t) + QStringLiteral(" OR ") +
           onPendingDespatch(t) + QLatin1Char(')');
}

// Held by an order past 'Pending': its price, its place and the unit itself are that
// order's. Such a unit is on the order's despatch; allocated to an order that has gone
// on without one, it is held all the same.
QString pastPending(const QString &t)
{
    // A unit allocated to an order still 'Pending' and on no pending despatch does not match, so
    // its price may still change; held() does match it. Once that order's status is something
    // else, the second half matches even with no despatch.
    return QLatin1Char('(') + onPendingDespatch(t) + QStringLiteral(" OR (") + allocated(t) +
           QStringLiteral(" AND EXISTS (SELECT 1 FROM sales_order go WHERE go.Sales_Order_No = %1.Sales_Order_No AND "
                          "go.Status <> 'Pending')))")
               .arg(t);
}

// This is still a template: %1 has to be filled with the table name or alias through arg() before
// it goes into a statement.
const QString kUnitRow = QStringLiteral("COALESCE(%1.Multi_Item, '') <> 'TRUE' COLLATE NOCASE");
// The column has no table prefix, so this fits statements over one table. Spaces and case are
// ignored: ' true ' counts as direct, NULL does not.
const QString kDirect = QStringLiteral("UPPER(TRIM(COALESCE(Direct, ''))) = 'TRUE'");

// Where a return left its unit. Bound: the return's number twice.
QString releasedWhereLeft(const QString &t)
{
    // For Return 12, a row with no return number passes (12 = 12), as does one with 12, while one
    // with 15 fails. The third bind goes to the restocked_items test: once this return has put the
    // barcode back into stock, its released row no longer counts as where the return left it.
    return QStringLiteral("COALESCE(%1.Return_No, ?) = ? AND NOT EXISTS (SELECT 1 FROM restocked_items c WHERE "
                          "c.Return_No = ? AND c.Barcode_No = %1.Barcode_No)")
        .arg(t);
}
QString stockWhereLeft(const QString &t)
{
    // Uses the same return number test with two binds. In stock, the sign that a unit has moved on
    // is that an order or despatch holds it.
    return QStringLiteral("COALESCE(%1.Return_No, ?) = ? AND NOT ").arg(t) + held(t);
}
QVariantList whereLeftBinds(qint64 returnNo, const QString &table)
{
    // The number of binds has to match the question marks in the condition for that table: three
    // for released_items, two for stock_items. Change either condition and this list must change
    // with it.
    return table == QLatin1String("released_items") ? QVariantList{returnNo, returnNo, returnNo}
                                                     : QVariantList{returnNo, returnNo};
}

Outcome refused(const QString &text) { return Outcome::Failed(0, text, Seams::Icon::Exclamation, QStringLiteral("Invalid Request")); }

// The answer when a conditional change finds its row no longer matching, or when the unit has left
// its place and no holder can be named.
Outcome movedOn()
{
    return refused(QStringLiteral("This item is no longer where its return left it: it has gone back into stock since, "
                                  "and may be on another order or despatched again. Nothing has been changed."));
}

QString trimmedReport(const QVariantMap &row) { return Db::Text(row.value(QStringLiteral("Fault_Report"))).trimmed(); }

// A table name cannot be bound as a parameter, so it is joined into the text. If a barcode occurs
// twice, the row with the lowest id is used; no row gives nullopt.
std::optional<QVariantMap> unitIn(const QString &table, const QString &barcode, QSqlDatabase db)
{
    // The two table names come from the code.
    return Db::FirstRow(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Barcode_No = ? ORDER BY id LIMIT 1"),
                        {barcode}, db);
}

// Puts the holder into words, for example "Item 57-4D2 is on Despatch 31, so it cannot be
// released." The three texts are filled in one arg() call, so a % inside a barcode is not taken
// for a placeholder. The closing "Nothing has been changed" holds once the caller has rolled back
// what the step wrote before refusing.
Outcome heldRefusal(const QString &barcode, const QString &because, QSqlDatabase db)
{
    QString holder = HolderOf(barcode, db);
    // HolderOf finds no name when the barcode is not in stock or when no order or despatch holds
    // it at that moment; the sentence still needs a holder.
    if (holder.isEmpty()) holder = QStringLiteral("another order");
    return refused(QStringLiteral("Item %1 is on %2, so %3. Nothing has been changed.").arg(barcode, holder, because));
}

// A quantity line's count raised by what went back to it; false when the line has gone.
bool raiseLineCount(qint64 batchCode, Shelf shelf, qint64 quantity, QSqlDatabase db)
{
    // A shelf other than Faulty raises Quantity_available, so callers must deal with
    // Shelf::Supplier before they get here; PutBack does so on both of its paths. A NULL counter
    // starts from 0.
    const QString counter = shelf == Shelf::Faulty ? QStringLiteral("Faulty") : QStringLiteral("Quantity_available");
    return Db::ExecCount(QStringLiteral("UPDATE stock_batch SET ") + counter + QStringLiteral(" = COALESCE(") + counter +
                             QStringLiteral(", 0) + ? WHERE Batch_Code = ?"),
                         {quantity, batchCode}, db) >= 1;
}

Outcome lineGone() { return Outcome::Failed(ErrorNumber::Generic, QStringLiteral("The Stock Batch was not found in the Database!")); }

// What follows a step that changed units and order lines: each serialised line it
// touched recounted, and each order still pending whose lines it changed given its
// totals again, in the step's transaction. Each is done once, in the order first met.
class Follow {
public:
    void line(qint64 batchCode)
    {
        // A NULL or missing batch code converts to 0 and is dropped here, so callers can pass a
        // column's value on unchecked. The contains() test keeps a line with many units from being
        // recounted once for each.
        if (batchCode > 0 && !m_lines.contains(batchCode)) m_lines << batchCode;
    }
    void order(qint64 orderNo)
    {
        if (orderNo > 0 && !m_orders.contains(orderNo)) m_orders << orderNo;
    }
    // The lines and pending orders of the units the condition selects (columns of stock_items).
    void unitsWhere(const QString &condition, const QVariantList &binds, QSqlDatabase db)
    {
        // The CASE has no ELSE, so a unit on no pending order gives NULL, which becomes 0 and is
        // dropped by order(). The rows are read at the moment of the call: if the step is about to
        // clear a column the condition uses, call this first.
        for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT DISTINCT Batch_Code, CASE WHEN ") +
                                                 onPendingOrder(QStringLiteral("stock_items")) +
                                                 QStringLiteral(" THEN Sales_Order_No END AS pendingOrder FROM stock_items WHERE ") +
                                                 condition,
                                             binds, db)) {
            line(r.value(QStringLiteral("Batch_Code")).toLongLong());
            order(r.value(QStringLiteral("pendingOrder")).toLongLong());
        }
    }
    // The pending orders alone, for a step that changes prices but no counts.
    void ordersWhere(const QString &condition, const QVariantList &binds, QSqlDatabase db)
    {
        // The caller's condition is bracketed because more is joined on with AND; an OR inside it
        // would otherwise escape the pending order test.
        for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT DISTINCT Sales_Order_No FROM stock_items WHERE (") + condition +
                                                 QStringLiteral(") AND ") + onPendingOrder(QStringLiteral("stock_items")),
                                             binds, db))
            order(r.value(QStringLiteral("Sales_Order_No")).toLongLong());
    }
    // Lines are recounted before order totals are stored, and the first failure ends the run. What
    // was stored up to then stays written, so a failed Outcome has to lead to a rollback by the
    // caller.
    Outcome run(QSqlDatabase db) const
    {
        for (qint64 b : m_lines)
            if (const Outcome o = Quiet::CheckItemQty(b, db); !o) return o;
        for (qint64 o : m_orders)
            if (const Outcome stored = StoreOrderTotals(o, db); !stored) return stored;
        return Outcome::Done();
    }

private:
    QList<qint64> m_lines;
    QList<qint64> m_orders;
};

// A quantity line that gives from its shelf: one supplied direct keeps no stock.
const QString kLineNotDirect = QStringLiteral("trim(coalesce(stock_batch.Direct, '')) <> 'TRUE' COLLATE NOCASE");

// A quantity sale row that leaves stock sold gives up its share of its line's
// Allocated; a row supplied direct never took any. Called for quantity rows only.
void soldFromLine(const QVariantMap &row, QSqlDatabase db)
{
    // The caller has to test Multi_Item itself. Quantity_available is left alone, because
    // AddQuantitySaleRow already took the amount off the shelf when the row was added; what
    // remains is the amount still counted as Allocated.
    if (Db::Flag(row.value(QStringLiteral("Direct")))) return;
    const QVariant q = row.value(QStringLiteral("Quantity"));
    // A missing or blank quantity counts as one piece. Text that is no number converts to 0 and
    // ends at the next test.
    const qint64 quantity = q.isNull() || q.toString().trimmed().isEmpty() ? 1 : q.toLongLong();
    if (quantity <= 0) return;
    // With two arguments, MAX is SQLite's larger-of function and not the aggregate. It stops the
    // count at zero: selling 5 from a line with 3 allocated leaves 0, not -2.
    Db::Run(QStringLiteral("UPDATE stock_batch SET Allocated = MAX(coalesce(Allocated, 0) - ?, 0) WHERE Batch_Code = ? AND ") +
                kLineNotDirect,
            {quantity, row.value(QStringLiteral("Batch_Code"))}, db);
}

} // namespace

// The shared test for a despatch that has not gone yet. A despatch number alone is not enough: a
// unit may keep the number of a despatch long since sent, and that one no longer holds it.
QString OnPendingDespatch(const QString &t)
{
    return QStringLiteral("(%1.Despatch_No IS NOT NULL AND EXISTS (SELECT 1 FROM despatch pd WHERE "
                          "pd.Despatch_No = %1.Despatch_No AND pd.Status = 'Pending'))")
        .arg(t);
}

// Names what holds a unit in stock, as used in the refusals. A pending despatch is named ahead of
// the order, since a unit on a despatch usually carries its order's number too. The result is
// empty when nothing holds the unit or the barcode is not in stock.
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
    // Allocated alone is enough to name the order, so a unit whose order has gone on without a
    // despatch still gets a holder.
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
    // IS NOT treats NULL as an ordinary value, so a unit with no Status or Location still passes,
    // while Allocated = 'FALSE' fails on NULL. The last part lets through a unit that already
    // carries this order's own number, and one with the number of an order no longer pending.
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

// Explains why a barcode cannot join the order; nullopt means that it can. It reads the same
// freeFor() condition that AllocateToOrder writes with, so a check beforehand and the allocation
// itself judge by one rule. The reasons are tried in a fixed order, so a unit with several gets
// the first.
std::optional<TakeResult> WhyNotForOrder(qint64 orderNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString b = barcode.trimmed();
    // The order number is bound before the barcode because freeFor() stands in the SELECT list,
    // ahead of the WHERE.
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
    // Tests for "not FALSE" instead of "TRUE", so an empty or NULL mark is also reported as
    // allocated, in line with freeFor(), which does not accept one either. This case has its own
    // result value, apart from Held.
    if (Db::Text(row->value(QStringLiteral("Allocated"))).trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0)
        return takeResult(Taken::Allocated, QStringLiteral("This Item - %1 - has already been allocated to an Order").arg(code),
                          batch);
    if (row->value(QStringLiteral("onOrder")).toBool())
        return held(QStringLiteral("is on Sales Order %1").arg(row->value(QStringLiteral("Sales_Order_No")).toLongLong()));
    if (Db::Text(row->value(QStringLiteral("Status"))).trimmed().compare(QLatin1String("Sold"), Qt::CaseInsensitive) == 0)
        return held(QStringLiteral("is marked Sold"));
    return held(QStringLiteral("is with the supplier"));
}

// Claims the unit with one conditional UPDATE and looks for a reason only if that fails. Checking
// first and writing afterwards would let two workstations both find the unit free and both take
// it. Without a price, the unit keeps the Sales_Price it has.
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
    // The binds follow the text from left to right: order, optional price, barcode, then the order
    // again for the last test in freeFor(). A new SET column needs its value before the barcode.
    binds << b << orderNo;
    if (Db::ExecCount(sql, binds, db) != 1) {
        // The reason is read after the failed update, so the unit may have become free in between;
        // then there is no reason to give and the general refusal below is used.
        if (auto why = WhyNotForOrder(orderNo, b, db)) return *why;
        return takeResult(Taken::Held, QStringLiteral("This Item - %1 - cannot be allocated.").arg(b));
    }
    const qint64 batch = Db::Scalar(QStringLiteral("SELECT Batch_Code FROM stock_items WHERE Barcode_No = ?"), {b}, db).toLongLong();
    Follow follow;
    follow.line(batch);
    follow.order(orderNo);
    // The unit already carries the order number here, so Taken::Failed leaves a written row that
    // the caller has to roll back.
    if (const Outcome followed = follow.run(db); !followed) return takeResult(Taken::Failed, followed.text, batch);
    return takeResult(Taken::Taken, QString(), batch);
}

// Adds a row that sells an amount from a quantity line. It inserts the row, gives it a barcode,
// moves the amount from the line's shelf to Allocated and stores the order's totals again. NoLine
// and NotPending come back before anything is written; NotEnough and Failed come back with the row
// in place.
QuantityAdded AddQuantitySaleRow(qint64 orderNo, const Db::ColumnValues &columns, qint64 batchCode, qint64 quantity,
                                 bool suppliedDirect, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    QuantityAdded added;
    const auto line = Db::FirstRow(QStringLiteral("SELECT Direct FROM stock_batch WHERE Batch_Code = ?"), {batchCode}, db);
    // A missing stock line is accepted for goods supplied direct, because nothing has to be taken
    // from it.
    if (!line && !suppliedDirect) {
        added.result = QuantityAdded::NoLine;
        return added;
    }
    // A line supplied direct gives nothing from its shelf, and its row says so.
    const bool direct = suppliedDirect || (line && Db::Flag(line->value(QStringLiteral("Direct"))));
    Db::ColumnValues cols = columns;
    // These columns are added after the caller's own, so the caller must not pass them too. They
    // are what the other functions rely on: Multi_Item sends the row down the quantity path, and
    // Quantity and Direct decide what goes back to the line later.
    cols.append({QStringLiteral("Sales_Order_No"), orderNo});
    cols.append({QStringLiteral("Allocated"), QStringLiteral("TRUE")});
    cols.append({QStringLiteral("Multi_Item"), QStringLiteral("TRUE")});
    cols.append({QStringLiteral("Batch_Code"), batchCode});
    cols.append({QStringLiteral("Quantity"), quantity});
    cols.append({QStringLiteral("Direct"), Db::FlagText(direct)});
    // The order's status is tested within the INSERT itself, so an order that has just left
    // 'Pending' gets no new row.
    if (Db::InsertWhere(QStringLiteral("stock_items"), cols,
                        QStringLiteral("EXISTS (SELECT 1 FROM sales_order WHERE Sales_Order_No = ? AND Status = 'Pending')"),
                        {orderNo}, db) != 1) {
        added.result = QuantityAdded::NotPending;
        return added;
    }
    const qint64 id = Db::LastInsertId(db);
    // The barcode holds the row's id in hexadecimal, so it cannot be known before the insert.
    // Batch 57 and id 1234 give "57-4D2".
    added.barcode = QString::number(batchCode) + QLatin1Char('-') + QString::number(id, 16).toUpper();
    Db::Run(QStringLiteral("UPDATE stock_items SET Barcode_No = ? WHERE id = ?"), {added.barcode, id}, db);
    // From the shelf to the order, while the shelf has enough: the caller rolls the row back otherwise.
    if (!direct && Db::ExecCount(QStringLiteral("UPDATE stock_batch SET Quantity_available = Quantity_available - ?, "
                                                "Allocated = coalesce(Allocated, 0) + ? WHERE Batch_Code = ? AND "
                                                "Quantity_available >= ?"),
                                 {quantity, quantity, batchCode, quantity}, db) != 1) {
        // Also reached when the shelf count is NULL, as the comparison is then not true. With 5
        // available and 8 wanted, the UPDATE matches nothing and both counts stay as they were.
        added.result = QuantityAdded::NotEnough;
        return added;
    }
    // The line is not noted for a recount: its counts were moved by amount just above.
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

// Changes the price of one line while its order is still pending and the unit is on no pending
// despatch. If a condition fails, the answer is NotFound with an empty text, whether the barcode
// is unknown or the order has moved on.
Outcome RepriceOnOrder(qint64 orderNo, const QString &barcode, Currency price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE Barcode_No = ? AND Sales_Order_No = ? AND ") +
                          onPendingOrder(QStringLiteral("stock_items")) + QStringLiteral(" AND NOT ") +
                          onPendingDespatch(QStringLiteral("stock_items")),
                      {price.toDbText(), barcode.trimmed(), orderNo}, db) != 1)
        return Outcome::NotFound(QString());
    Follow follow;
    follow.order(orderNo);
    return follow.run(db);
}

// Takes the listed barcodes off a pending order. A unit stays in stock and loses its order number;
// a quantity row is deleted and its amount goes back to the line. A barcode that cannot be taken
// off is listed in notOnOrder and the rest go on. One listed twice succeeds the first time and
// lands in notOnOrder the second.
OffOrder TakeOffOrder(qint64 orderNo, const QStringList &barcodes, bool clearDespatch, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    OffOrder off;
    // Holds one question mark, for the order number. It is used in the lookup and again in the
    // DELETE or UPDATE, so a row that changed in between is not touched.
    const QString onThisOrder = QStringLiteral("Sales_Order_No = ? AND ") + onPendingOrder(QStringLiteral("stock_items")) +
                                QStringLiteral(" AND NOT ") + onPendingDespatch(QStringLiteral("stock_items"));
    Follow follow;
    // Noted before the loop, so the order's totals are stored again even when no barcode could be
    // taken off.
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
                    // The reverse of the move in AddQuantitySaleRow. With 10 allocated, 6
                    // available and a row of 4, the line ends with 6 allocated and 10 available.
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
            // Unlike a quantity row, a unit is still a row in stock, so its line is recounted to
            // show it as free again.
            follow.line(batch);
            continue;
        }
        // Reached when no matching row was found, and also when the row was found but the
        // conditional change did not touch it.
        off.notOnOrder << barcode;
    }
    off.outcome = follow.run(db);
    return off;
}

// ---- Despatch ------------------------------------------------------------------------

Outcome PutOrderOnDespatch(qint64 orderNo, qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    // Lines supplied direct do not go on a despatch; SellDirectLines deals with them. Leaving them
    // out of both counts is what makes the comparison below valid.
    const QString stockLines = QStringLiteral("Sales_Order_No = ? AND NOT (") + kDirect + QLatin1Char(')');
    const int lines = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM stock_items WHERE ") + stockLines, {orderNo}, db).toInt();
    // Moves the lines that may move and compares the count with the order's stock lines. If 3
    // lines exist and one is already on another pending despatch, 2 are moved and the order is
    // refused; those 2 keep the new number until the caller rolls back. An order with no stock
    // lines passes with 0 = 0.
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
    // Looks for the first line that did not get the new number. IS NOT also finds lines whose
    // Despatch_No is NULL, which <> would miss.
    const QVariant other = Db::Scalar(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE ") + stockLines +
                                          QStringLiteral(" AND Despatch_No IS NOT ? ORDER BY id LIMIT 1"),
                                      {orderNo, despatchNo}, db);
    return heldRefusal(Db::Text(other).trimmed(), QStringLiteral("this order cannot be sent for despatch"), db);
}

// Sells and releases the lines of a pending order that are supplied direct, without a despatch.
// The first release that fails ends the work, with earlier lines already released.
Outcome SellDirectLines(qint64 orderNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString direct = QStringLiteral("Sales_Order_No = ? AND ") + kDirect + QStringLiteral(" AND ") +
                           onPendingOrder(QStringLiteral("stock_items"));
    // Read before the release, because the loop still needs each line's batch code and Multi_Item
    // mark once its row has been dealt with.
    const QList<QVariantMap> lines =
        Db::Rows(QStringLiteral("SELECT Barcode_No, Batch_Code, Multi_Item FROM stock_items WHERE ") + direct + QStringLiteral(" ORDER BY id"),
                 {orderNo}, db);
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Sold' WHERE ") + direct, {orderNo}, db);
    Follow follow;
    for (const QVariantMap &l : lines) {
        // The extra condition makes the release apply to the barcode while it is still on this
        // order.
        const Outcome out = Quiet::ReleaseStockItemWhere(Db::Text(l.value(QStringLiteral("Barcode_No"))).trimmed(), true,
                                                  QStringLiteral("Sales_Order_No = ?"), {orderNo}, db);
        if (!out) return out;
        // A direct quantity row took nothing from its line; a unit's line is recounted.
        if (!Db::Flag(l.value(QStringLiteral("Multi_Item")))) follow.line(l.value(QStringLiteral("Batch_Code")).toLongLong());
    }
    return follow.run(db);
}

// Sets the status that MoveUnpicked looks for. The despatch number is part of the condition, so a
// barcode that is not on this despatch is left alone; the caller is not told of that.
void MarkPicked(qint64 despatchNo, const QString &barcode, const QString &picker, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Picked', Item_Picker = ? WHERE Barcode_No = ? AND Despatch_No = ?"),
            {picker, barcode, despatchNo}, db);
}

// Carries the rest of a part-picked despatch over to another one and returns how many rows moved.
// An empty or NULL status counts as not picked. Note that the bind order is the reverse of the
// parameters: the new number is set first, the old one matched second.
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
    // Must come before the UPDATE: that clears Despatch_No, after which these units could no
    // longer be found by it. Quantity rows come off the despatch too, but need no recount.
    follow.unitsWhere(QStringLiteral("Despatch_No = ? AND ") + kUnitRow.arg(QStringLiteral("stock_items")), {despatchNo}, db);
    // Sales_Order_No and Allocated stay as they are, so units of an order go back to being
    // allocated to it and not to free stock.
    Db::Run(QStringLiteral("UPDATE stock_items SET Despatch_No = NULL, Status = 'In Stock' WHERE Despatch_No = ?"), {despatchNo}, db);
    return follow.run(db);
}

namespace {

// Every line of the despatch released with its invoice line: a quantity row gives up its
// share of its line's Allocated, a unit's line is recounted.
Outcome releaseDespatchLines(qint64 despatchNo, QSqlDatabase db)
{
    // The whole list is read first, since the loop releases the very rows this query selects and
    // needs their values afterwards.
    const QList<QVariantMap> rows =
        Db::Rows(QStringLiteral("SELECT Barcode_No, Batch_Code, Multi_Item, Direct, Quantity FROM stock_items WHERE Despatch_No = ? "
                                "ORDER BY id"),
                 {despatchNo}, db);
    Follow follow;
    for (const QVariantMap &r : rows) {
        const Outcome moved = Quiet::ReleaseStockItemWhere(Db::Text(r.value(QStringLiteral("Barcode_No"))).trimmed(), true,
                                                           QStringLiteral("Despatch_No = ?"), {despatchNo}, db);
        // Leaves before follow.run(), so after a failure the lines already released have not been
        // recounted.
        if (!moved) return moved;
        if (Db::Flag(r.value(QStringLiteral("Multi_Item"))))
            soldFromLine(r, db);
        else
            follow.line(r.value(QStringLiteral("Batch_Code")).toLongLong());
    }
    return follow.run(db);
}

} // namespace

// Completes a sales despatch. The status is written before the release, while the rows can still
// be found in stock by their despatch number.
Outcome SellDespatch(qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Sold', Despatch_Status = 'TRUE' WHERE Despatch_No = ?"), {despatchNo}, db);
    return releaseDespatchLines(despatchNo, db);
}

// Releases the same way as SellDespatch but leaves the status alone. Units that MarkForCustomer
// put on the despatch are already marked 'Sold'.
Outcome SendReturnDespatch(qint64 despatchNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    return releaseDespatchLines(despatchNo, db);
}

namespace {

// Came back since its sale: it carries a return, or a return put it back into stock.
QString cameBack(const QString &t)
{
    // The second half is needed because a unit put back into stock may no longer carry the
    // return's number itself. A restocked_items row without a return number does not count as a
    // return.
    return QStringLiteral("(%1.Return_No IS NOT NULL OR EXISTS (SELECT 1 FROM restocked_items c WHERE c.Barcode_No = %1.Barcode_No "
                          "AND c.Return_No IS NOT NULL))")
        .arg(t);
}

} // namespace

// Releases the lines of an order that has gone on while its lines were still in stock. Each line
// is either moved or left with a reason in repair.left; a line that is left does not stop the
// others, but a failed release does. repair.any tells an order with no lines in stock from one
// whose lines were all left.
OrderRepair ReleaseOrderLines(qint64 orderNo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    OrderRepair repair;
    // The return shown in the reason is the row's own number, or else the lowest one recorded in
    // restocked_items for that barcode.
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
        // The order of these tests decides which reason is given: a unit that came back and is now
        // on a pending despatch is reported as on the despatch.
        if (r.value(QStringLiteral("onOrder")).toBool()) {
            leave(QStringLiteral("is on Sales Order %1, which is still pending").arg(orderNo));
        } else if (r.value(QStringLiteral("onDespatch")).toBool()) {
            leave(QStringLiteral("is on Despatch %1, which has not gone yet").arg(r.value(QStringLiteral("Despatch_No")).toLongLong()));
        } else if (r.value(QStringLiteral("back")).toBool()) {
            leave(QStringLiteral("came back by Return %1").arg(r.value(QStringLiteral("returnNo")).toLongLong()));
        } else if (r.value(QStringLiteral("atSupplier")).toBool()) {
            leave(QStringLiteral("is with the supplier"));
        } else {
            // The caller holds the write lock: what was read above still stands.
            const Outcome moved = Quiet::ReleaseStockItemWhere(barcode, false, QStringLiteral("Sales_Order_No = ?"), {orderNo}, db);
            if (!moved) {
                // On a failure, repair.moved still lists the units released before it, and the
                // lines they came from have not been recounted.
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

// ---- The stock windows ---------------------------------------------------------------

Outcome RepriceUnit(qint64 unitId, Currency price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT Barcode_No, Sales_Price FROM stock_items WHERE id = ?"), {unitId}, db);
    if (!row) return Outcome::NotFound(QString());
    const auto stored = MoneyValue(*row, QStringLiteral("Sales_Price"));
    // Compared before the hold is tested, so saving a held unit with its price unchanged succeeds
    // instead of being refused.
    if (stored && *stored == price) return Outcome::Done();
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE id = ? AND NOT ") +
                          pastPending(QStringLiteral("stock_items")),
                      {price.toDbText(), unitId}, db) != 1)
        return heldRefusal(Db::Text(row->value(QStringLiteral("Barcode_No"))).trimmed(), QStringLiteral("its sell price cannot change"), db);
    // The unit may be a line of an order still pending: that order costs what its lines do.
    Follow follow;
    follow.ordersWhere(QStringLiteral("id = ?"), {unitId}, db);
    return follow.run(db);
}

// Gives the units of a line one price, or none of them. Units held past 'Pending' are checked
// first: one already at the new price is no obstacle. If a held unit stands at 120.00, a new price
// of 120.00 goes through and 125.00 refuses the whole line before anything is written.
Outcome RepriceLineUnits(qint64 batchCode, Currency price, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QList<QVariantMap> heldUnits =
        Db::Rows(QStringLiteral("SELECT Barcode_No, Sales_Price FROM stock_items WHERE Batch_Code = ? AND ") +
                     pastPending(QStringLiteral("stock_items")) + QStringLiteral(" ORDER BY id"),
                 {batchCode}, db);
    for (const QVariantMap &u : heldUnits) {
        const auto stored = MoneyValue(u, QStringLiteral("Sales_Price"));
        // A held unit with no stored price counts as different, so it also refuses the change.
        if (!stored || *stored != price)
            return heldRefusal(Db::Text(u.value(QStringLiteral("Barcode_No"))).trimmed(), QStringLiteral("its sell price cannot change"), db);
    }
    const QString free = QStringLiteral("Batch_Code = ? AND NOT ") + pastPending(QStringLiteral("stock_items"));
    Follow follow;
    follow.ordersWhere(free, {batchCode}, db);
    Db::Run(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE ") + free, {price.toDbText(), batchCode}, db);
    return follow.run(db);
}

// Changes the stored prices by a percentage. Unlike RepriceLineUnits, it passes over units held
// past 'Pending' without refusing, and units with no price stay without one.
Outcome RepriceByPercent(Currency percent, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString free = QStringLiteral("Sales_Price IS NOT NULL AND NOT ") + pastPending(QStringLiteral("stock_items"));
    Follow follow;
    follow.ordersWhere(free, {}, db);
    // The prices are read as one list and written back by id, so each new price is worked out from
    // the stored one and the percentage is applied once.
    const auto rows = Db::Rows(QStringLiteral("SELECT id, Sales_Price FROM stock_items WHERE ") + free, {}, db);
    for (const QVariantMap &r : rows)
        Db::Run(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE id = ?"),
                {AddPercent(Currency::fromVariant(r.value(QStringLiteral("Sales_Price"))), percent, 2).toDbText(),
                 r.value(QStringLiteral("id"))},
                db);
    return follow.run(db);
}

namespace {

// The first unit of a line that an order or a despatch holds at all.
std::optional<QString> firstHeldOfLine(qint64 batchCode, QSqlDatabase db)
{
    // Uses held() and not pastPending(): a unit on an order still pending may change its price,
    // but may not be removed. The optional keeps "no unit is held" apart from a held unit whose
    // barcode is blank.
    const QVariant b = Db::Scalar(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Batch_Code = ? AND ") +
                                      held(QStringLiteral("stock_items")) + QStringLiteral(" ORDER BY id LIMIT 1"),
                                  {batchCode}, db);
    if (!b.isValid()) return std::nullopt;
    return Db::Text(b).trimmed();
}

} // namespace

// One held unit is enough to refuse the removal of the whole line. Otherwise the line's units are
// deleted and its counts brought up to date; the stock_batch row itself is not deleted here.
Outcome RemoveLineUnits(qint64 batchCode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    if (const auto b = firstHeldOfLine(batchCode, db))
        return heldRefusal(*b, QStringLiteral("the units of this line cannot be removed"), db);
    Db::Run(QStringLiteral("DELETE FROM stock_items WHERE Batch_Code = ?"), {batchCode}, db);
    return Quiet::CheckItemQty(batchCode, db);
}

// A check to make before asking for the details of a release. nullopt means that nothing holds the
// unit, which is also the answer for a barcode not in stock. ReleaseByHand tests the same
// condition again in its own UPDATE, as the unit may be taken in the meantime.
std::optional<Outcome> WhyNotReleased(const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Barcode_No = ? AND ") + held(QStringLiteral("stock_items")),
                    {barcode.trimmed()}, db)
             .isValid())
        return std::nullopt;
    return heldRefusal(barcode.trimmed(), QStringLiteral("it cannot be released"), db);
}

// Releases a unit without an order or despatch. The status, cause, picker and condition are
// written onto the stock row first, then the unit is released and its line recounted.
Outcome ReleaseByHand(const QString &barcode, const QString &cause, const QString &picker, const QString &condition,
                      bool invoiceLine, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT id, Batch_Code FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"),
                                  {barcode}, db);
    if (!row) return Outcome::NotFound(QString());
    // Taken now because the stock row is gone after the release, while the recount at the end
    // still needs the line.
    const qint64 batchCode = RequiredWholeNumber(*row, QStringLiteral("Batch_Code"));
    // An order or a despatch that holds the unit keeps it: it comes off the order first.
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Status = 'Released', "
                                     "Fault_Report = trim(coalesce(Fault_Report, '')) || ' - RELEASED - ' || ?, "
                                     "Item_Picker = ?, Condition = ? WHERE id = ? AND NOT ") +
                          held(QStringLiteral("stock_items")),
                      {NonNull(cause), picker, NonNull(condition), row->value(QStringLiteral("id"))}, db) != 1)
        return heldRefusal(barcode, QStringLiteral("it cannot be released"), db);
    if (const Outcome moved = Quiet::ReleaseStockItem(barcode, invoiceLine, db); !moved) return moved;
    return Quiet::CheckItemQty(batchCode, db);
}

// ---- Returns -------------------------------------------------------------------------

bool MarkReturned(qint64 returnNo, const QString &barcode, const std::optional<QString> &faultReport, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    // Conditional, so two workstations cannot put one unit on two open returns.
    const QString free = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM return_s r WHERE r.Return_No = released_items.Return_No "
                                        "AND r.Return_No <> ? AND r.Status = 'Pending')");
    // A unit whose earlier return is no longer pending can be put on a new one, and repeating the
    // same return number also succeeds. With a fault report, the unit's condition becomes 'FAULTY'
    // as well; without one, both stay as they are. False covers an unknown barcode and a unit on
    // another open return alike.
    return (faultReport ? Db::ExecCount(QStringLiteral("UPDATE released_items SET Return_No = ?, Condition = 'FAULTY', Fault_Report = ? "
                                                       "WHERE Barcode_No = ?") + free,
                                        {returnNo, *faultReport, barcode, returnNo}, db)
                        : Db::ExecCount(QStringLiteral("UPDATE released_items SET Return_No = ? WHERE Barcode_No = ?") + free,
                                        {returnNo, barcode, returnNo}, db)) == 1;
}

// Finds the unit a return dealt with and tells whether it is still where the return left it. Stock
// is searched before the released table, and the first table that has the barcode decides: a unit
// back in stock is judged by its stock row even if a released row exists. found stays false when
// neither has it.
ReturnedUnit LeftByReturn(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    ReturnedUnit u;
    for (const QString &table : {QStringLiteral("stock_items"), QStringLiteral("released_items")}) {
        const bool stock = table == QLatin1String("stock_items");
        const QString where = stock ? stockWhereLeft(QStringLiteral("t")) : releasedWhereLeft(QStringLiteral("t"));
        // The condition stands in the SELECT list here, so its binds come before the barcode. In
        // changeWhereLeft it follows the barcode in the WHERE, and the order is the other way
        // round.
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
            // HolderOf looks in stock_items, so it is not asked about a released unit.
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
    // For use when the unit was not found or its outcome is a failure; it tells the two apart.
    Outcome refusal() const { return unit.found ? unit.outcome : Outcome::NotFound(QString()); }
    QString report(const QString &suffix) const { return trimmedReport(row) + suffix; }
    // Gives the stored text as it is, because the callers compare it exactly with 'TRUE' or
    // 'FALSE' and not by Db::Flag.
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

// One conditional change of the unit's row where its return left it. A unit in stock
// has its line recounted: what it is now decides whether it is for sale.
Outcome changeWhereLeft(const LeftUnit &l, qint64 returnNo, const QString &barcode, const QString &set,
                        const QVariantList &binds, QSqlDatabase db)
{
    // The place is tested again within the UPDATE. If an order takes the unit after leftUnit()
    // read it, no row matches and the caller gets the moved-on refusal in place of a silent
    // overwrite.
    const QString where = l.unit.inStock ? stockWhereLeft(l.table) : releasedWhereLeft(l.table);
    // The binds go in the order of the text: the SET values, the barcode, then the return number
    // as often as the table's condition needs it.
    if (Db::ExecCount(QStringLiteral("UPDATE ") + l.table + QStringLiteral(" SET ") + set +
                          QStringLiteral(" WHERE Barcode_No = ? AND ") + where,
                      binds + QVariantList{barcode} + whereLeftBinds(returnNo, l.table), db) != 1)
        return movedOn();
    return l.unit.inStock ? Quiet::CheckItemQty(l.unit.batchCode, db) : Outcome::Done();
}

// Reads the row afresh, unlike LeftUnit::report(), which uses the copy taken at the lookup.
// PutBack needs this, as its unit has just changed tables.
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
    // Clears the return number, so the unit is free of this return. A unit in stock becomes
    // 'Sold', which keeps freeFor() from offering it to another order while it belongs to a
    // customer.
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
    // An empty location is bound as NULL, and COALESCE(?, Location) then keeps the stored one.
    const QVariant loc = location.isEmpty() ? QVariant() : QVariant(location);
    const QString report = l.report(QStringLiteral(" - ITEM RETURNED TO CUSTOMER"));
    // A released unit gets its location and report changed and nothing else; despatchNo has no
    // effect on it.
    if (!l.unit.inStock)
        return changeWhereLeft(l, returnNo, barcode, QStringLiteral("Location = COALESCE(?, Location), Fault_Report = ?"),
                               {loc, report}, db);
    // Allocated is cleared because no sales order holds the unit, while 'Sold' still keeps it from
    // being allocated to one.
    QString set = QStringLiteral("Location = COALESCE(?, Location), Allocated = 'FALSE', Fault_Report = ?, Status = 'Sold'");
    QVariantList binds{loc, report};
    if (despatchNo > 0) {
        set += QStringLiteral(", Despatch_No = ?");
        // Appended in step with the SET text, so its value comes after the location and the
        // report. Zero or less means no despatch, and Despatch_No stays as it is.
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
    // The unit counts as in stock again, but the location 'SUPPLIER' keeps freeFor() from
    // accepting it for an order.
    return changeWhereLeft(l, returnNo, barcode, QStringLiteral("Fault_Report = ?, Location = 'SUPPLIER', Status = 'In Stock'"),
                           {l.report(QStringLiteral(" - Returned to Supplier under Warranty"))}, db);
}

// Puts a returned item back into stock on the shelf that way names. ClaimRestock comes first, and
// a refused claim ends the call. A quantity sale gives its claimed amount back to the line's
// counter; a single unit is moved back as a row, after which its report and its line's count
// follow.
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
    // Set before the steps that can still fail, so the caller can tell a refused claim from a
    // failure after a successful one.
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
        // Deletes the sale row when the caller asks for it, and only after the amount has been
        // returned: if the line has gone, the row stays as the record of the sale.
        if (r.outcome && way.takeOutSaleRow &&
            Db::ExecCount(QStringLiteral("DELETE FROM released_items WHERE id = ?"), {id}, db) != 1)
            r.outcome = Outcome::NotFound(barcode + QStringLiteral(" : this item could not be found!"));
        return r;
    }
    // The new values go onto the released row before ReturnItem takes the unit back, because that
    // is where the row still is at this point.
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
    // There are two ways to bring the line's count up to date: add the claimed amount to the
    // shelf's counter, or recount the line. A unit that goes to the supplier takes the recount
    // even with raiseCounter set, since raiseLineCount would add it to the available stock.
    if (way.raiseCounter && shelf != Shelf::Supplier) {
        if (!raiseLineCount(r.batchCode, shelf, claim.quantity, db)) r.outcome = lineGone();
    } else {
        r.outcome = Quiet::CheckItemQty(r.batchCode, db);
    }
    return r;
}

} // namespace Stock
