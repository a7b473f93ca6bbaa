/*
 * Changes stock directly: sell prices and costs of a unit, a line or the whole stock, a unit's
 * condition and location, and its removal or release. Sell prices are guarded by pastPending and
 * removals by kept or LineKept, while costs have no guard. Repricing hands the orders it touches
 * to Follow, whose run comes last so that totals see the new figures. Some steps write more than
 * once, so after a failure the caller must roll back.
 */
#include "stock/StockCount.h"
#include "stock/StockMoves.h"
#include "stock/StockValues.h"
#include "stock/unitplace/Place.h"

#include <limits>

namespace Stock {

using namespace Place;

// The price is written before the cost, so a refused price leaves the cost untouched. A price
// equal to the stored one skips the guard, which lets the cost of a held unit change when its
// price is passed along unchanged.
Outcome RepriceUnit(qint64 unitId, Currency price, std::optional<Currency> cost, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT Barcode_No, Sales_Price FROM stock_items WHERE id = ?"), {unitId}, db);
    if (!row) return Outcome::NotFound(QString());
    const auto stored = MoneyValue(*row, QStringLiteral("Sales_Price"));
    if (!stored || *stored != price) {
        if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE id = ? AND NOT ") +
                              pastPending(QStringLiteral("stock_items")),
                          {price.toDbText(), unitId}, db) != 1)
            return heldRefusal(Db::Text(row->value(QStringLiteral("Barcode_No"))).trimmed(), QStringLiteral("its sell price cannot change"),
                               db);
    } else if (!cost) {
        return Outcome::Done();
    }
    if (cost) Db::Run(QStringLiteral("UPDATE stock_items SET Unit_Price = ? WHERE id = ?"), {cost->toDbText(), unitId}, db);
    // The unit may be a line of an order still pending: that order costs what its lines do.
    Follow follow;
    follow.ordersWhere(QStringLiteral("id = ?"), {unitId}, db);
    return follow.run(db);
}

// Held units are checked before anything is written, and one already at the asked price is no
// obstacle. With a held unit at 12, asking 12 reprices the others, while asking 15 refuses the
// whole line.
Outcome RepriceLineUnits(qint64 batchCode, Currency price, std::optional<Currency> cost, QSqlDatabase db)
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
    const QString free = QStringLiteral("Batch_Code = ? AND NOT ") + pastPending(QStringLiteral("stock_items"));
    Follow follow;
    // A cost reaches every unit of the line, held or not, so the orders are then looked up over
    // all of them rather than only the units whose price may change.
    follow.ordersWhere(cost ? QStringLiteral("Batch_Code = ?") : free, {batchCode}, db);
    Db::Run(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE ") + free, {price.toDbText(), batchCode}, db);
    if (cost) Db::Run(QStringLiteral("UPDATE stock_items SET Unit_Price = ? WHERE Batch_Code = ?"), {cost->toDbText(), batchCode}, db);
    return follow.run(db);
}

// Held units are skipped without a refusal, and units with no price stay without one. Each new
// price builds on the stored one, so a second run applies the percentage again.
Outcome RepriceByPercent(Currency percent, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString free = QStringLiteral("Sales_Price IS NOT NULL AND NOT ") + pastPending(QStringLiteral("stock_items"));
    Follow follow;
    follow.ordersWhere(free, {}, db);
    // A slice of units at a time in the order of their rows: memory for the rows read
    // stays the same whatever the size of the stock.
    const QString slice = QStringLiteral("SELECT id, Sales_Price FROM stock_items WHERE id > ? AND ") + free +
                          QStringLiteral(" ORDER BY id LIMIT 2000");
    Db::Repeated reprice(QStringLiteral("UPDATE stock_items SET Sales_Price = ? WHERE id = ?"), db);
    // Moving on from the last id read keeps a unit from being priced twice, since it still matches
    // after its update. With 4500 matching units the slices hold 2000, 2000 and 500, and a fourth,
    // empty read ends the loop.
    for (qint64 after = std::numeric_limits<qint64>::min();;) {
        const QList<QVariantList> rows = Db::RowValues(slice, {after}, db);
        if (rows.isEmpty()) break;
        for (const QVariantList &r : rows)
            reprice.run({AddPercent(Currency::fromVariant(r.at(1)), percent, 2).toDbText(), r.at(0)});
        after = rows.last().at(0).toLongLong();
    }
    return follow.run(db);
}

// The location is bound twice, to store it and to test it. Typing "supplier" for a unit at A1
// changes no row, whatever the case of the letters, while a unit already there can still have its
// condition changed.
Outcome SetConditionAndLocation(qint64 unitId, const QString &condition, const QString &location, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    // Only Send to Supplier puts a unit with the supplier: it goes there with its return
    // behind it. One already there may keep the place.
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Condition = ?, Location = ? WHERE id = ? AND "
                                     "(? IS NOT 'SUPPLIER' COLLATE NOCASE OR Location IS 'SUPPLIER' COLLATE NOCASE)"),
                      {condition, location, unitId, location}, db) != 1) {
        // Asked under the write lock the statement took: not in stock, or refused.
        if (!Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE id = ?"), {unitId}, db).isValid())
            return Outcome::NotFound(QString());
        return Outcome::Failed(0,
                               QStringLiteral("A unit is put with the supplier only by Send to Supplier on its return: "
                                              "the Location SUPPLIER cannot be typed here. No changes have been saved."),
                               Seams::Icon::Exclamation, QStringLiteral("Invalid Entry"));
    }
    Follow follow;
    follow.line(Db::Scalar(QStringLiteral("SELECT Batch_Code FROM stock_items WHERE id = ?"), {unitId}, db).toLongLong());
    return follow.run(db);
}

// A count of zero means either that something holds a unit or that the line had none in stock.
// WhyLineKept tells these apart, and an empty line simply goes on to its recount.
Outcome RemoveLineUnits(qint64 batchCode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    // The look and the delete are one statement: all of the line's units go, or none.
    if (Db::ExecCount(QStringLiteral("DELETE FROM stock_items WHERE Batch_Code = ? AND NOT ") + LineKept(LineRemoval::Units, QStringLiteral("?")),
                      {batchCode, batchCode}, db) == 0)
        if (auto why = WhyLineKept(batchCode, LineRemoval::Units, db)) return *why;
    return Quiet::CheckItemQty(batchCode, db);
}

// An unknown barcode also gives nothing here; it is ReleaseByHand that reports it as not found.
std::optional<Outcome> WhyNotReleased(const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Barcode_No = ? AND ") + kept(QStringLiteral("stock_items")),
                    {barcode.trimmed()}, db)
             .isValid())
        return std::nullopt;
    return heldRefusal(barcode.trimmed(), QStringLiteral("it cannot be released"), db);
}

// The row is marked before it is moved, so the marks go with it out of stock. NonNull guards the
// cause because joining NULL with || gives NULL, which would wipe the fault report. A report of
// "No power" with the cause "Scrap" becomes "No power - RELEASED - Scrap".
Outcome ReleaseByHand(const QString &barcode, const QString &cause, const QString &picker, const QString &condition,
                      bool invoiceLine, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT id, Batch_Code FROM stock_items WHERE Barcode_No = ? ORDER BY id LIMIT 1"),
                                  {barcode}, db);
    if (!row) return Outcome::NotFound(QString());
    // Taken before the move, since the recount needs the line after the row has left stock_items.
    const qint64 batchCode = RequiredWholeNumber(*row, QStringLiteral("Batch_Code"));
    // An order, a despatch or a return that holds the unit keeps it.
    if (Db::ExecCount(QStringLiteral("UPDATE stock_items SET Status = 'Released', "
                                     "Fault_Report = trim(coalesce(Fault_Report, '')) || ' - RELEASED - ' || ?, "
                                     "Item_Picker = ?, Condition = ? WHERE id = ? AND NOT ") +
                          kept(QStringLiteral("stock_items")),
                      {NonNull(cause), picker, NonNull(condition), row->value(QStringLiteral("id"))}, db) != 1)
        return heldRefusal(barcode, QStringLiteral("it cannot be released"), db);
    if (const Outcome moved = Quiet::ReleaseStockItem(barcode, invoiceLine, db); !moved) return moved;
    return Quiet::CheckItemQty(batchCode, db);
}

} // namespace Stock
