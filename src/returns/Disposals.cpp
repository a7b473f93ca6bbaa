#include "returns/Disposals.h"

#include "core/Helpers.h"
#include "stock/StockCount.h"
#include "stock/Restocks.h"
#include "stock/StockMoves.h"

namespace Returns {

namespace {

std::optional<QVariantMap> unitIn(const char *table, const QString &barcode, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM %1 WHERE Barcode_No = ?").arg(QLatin1String(table)), {barcode}, db);
}

QString withSuffix(const QVariantMap &unit, const char *suffix)
{
    return Db::Text(unit.value(QStringLiteral("Fault_Report"))).trimmed() + QLatin1String(suffix);
}

bool exactlyTrue(const QVariant &v) { return Db::Text(v) == QLatin1String("TRUE"); }

// Claims the item for the disposal: false when the item already carries it.
bool claim(qint64 returnNo, const QString &barcode, Disposal d, QSqlDatabase db)
{
    return Db::ExecCount(QStringLiteral("UPDATE returned_items SET Status = ? WHERE Return_No = ? AND Barcode_No = ? "
                                        "AND Status IS NOT ?"),
                         {DisposalStatus(d), returnNo, barcode, DisposalStatus(d)}, db) == 1;
}

bool itemExists(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    return Db::Scalar(QStringLiteral("SELECT 1 FROM returned_items WHERE Return_No = ? AND Barcode_No = ?"), {returnNo, barcode}, db).isValid();
}

Outcome already(Disposal d)
{
    return Outcome::Failed(0, QStringLiteral("This item has already been set as %1.").arg(DisposalStatus(d)), Seams::Icon::None,
                           QStringLiteral("Info"));
}

Outcome failed(const QString &what) { return Outcome::Failed(0, what); }

} // namespace

QString DisposalStatus(Disposal d)
{
    switch (d) {
    case Disposal::Repaired: return QStringLiteral("Repaired");
    case Disposal::Restocked: return QStringLiteral("Restocked");
    case Disposal::ReturnedToCustomer: return QStringLiteral("Returned to Customer");
    case Disposal::ReturnedToSupplier: return QStringLiteral("Returned to Supplier");
    }
    return QString();
}

void MarkRestocked(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    Db::Exec(QStringLiteral("UPDATE returned_items SET Status = ? WHERE Return_No = ? AND Barcode_No = ?"),
             {DisposalStatus(Disposal::Restocked), returnNo, barcode}, db);
}

Outcome CheckRepairSheet(const RepairSheet &s)
{
    if (!OstrevanBas::IsNumericText(s.costOfTime)) return failed(QStringLiteral("Cost_Of_Time"));
    if (!OstrevanBas::IsNumericText(s.costOfParts)) return failed(QStringLiteral("Cost_Of_Parts"));
    return Outcome::Done();
}

Outcome SaveRepairSheet(qint64 returnNo, const QString &barcode, const RepairSheet &s, QSqlDatabase db)
{
    if (const Outcome checked = CheckRepairSheet(s); !checked.ok()) return checked;
    const QList<QPair<const char *, QString>> boxes = {
        {"Customer_No", s.customerNo}, {"Length_Of_Time", s.lengthOfTime}, {"Cost_Of_Time", s.costOfTime},
        {"Warranty", s.warranty},      {"Cost_Of_Parts", s.costOfParts},   {"Parts_Used", s.partsUsed},
        {"Labour", s.labour}};
    QStringList sets;
    QVariantList binds;
    for (const auto &[column, value] : boxes) {
        if (value.isEmpty()) continue; // an empty box keeps its column
        sets << QStringLiteral("[%1] = ?").arg(QLatin1String(column));
        binds << value;
    }
    if (sets.isEmpty()) return Outcome::Done();
    binds << returnNo << barcode;
    Db::Exec(QStringLiteral("UPDATE returned_items SET %1 WHERE Return_No = ? AND Barcode_No = ?").arg(sets.join(QStringLiteral(", "))),
             binds, db);
    return Outcome::Done();
}

namespace {

// The disposals that store the repair sheet too (none given: not stored).
Outcome unitRepaired(qint64 returnNo, const QString &barcode, const std::optional<RepairSheet> &sheet, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const char *table = "released_items";
    auto unit = unitIn(table, barcode, db);
    if (!unit) {
        table = "stock_items";
        unit = unitIn(table, barcode, db);
    }
    if (!unit) return failed(QStringLiteral("Item was not found in either Database!"));
    if (itemExists(returnNo, barcode, db) && !claim(returnNo, barcode, Disposal::Repaired, db)) return already(Disposal::Repaired);
    if (!exactlyTrue(unit->value(QStringLiteral("Multi_Item"))))
        Db::Exec(QStringLiteral("UPDATE %1 SET Status = 'Sold', Fault_Report = ?, Condition = 'SECOND USER', Return_No = NULL "
                                "WHERE id = ?").arg(QLatin1String(table)),
                 {withSuffix(*unit, " - UNIT REPAIRED"), unit->value(QStringLiteral("id"))}, db);
    if (sheet) SaveRepairSheet(returnNo, barcode, *sheet, db);
    tx.commit();
    return Outcome::Done(QStringLiteral("This Unit has been set as Repaired."));
}

Outcome repairAndRestock(qint64 returnNo, const QString &barcode, const std::optional<RepairSheet> &sheet, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    auto unit = unitIn("released_items", barcode, db);
    if (!unit && !unitIn("stock_items", barcode, db)) return failed(QStringLiteral("This item could not be found in the database!"));
    const bool listed = itemExists(returnNo, barcode, db);
    // Claimed first: a unit back in stock, on another order or out again is refused here.
    const Stock::RestockClaim claim = Stock::ClaimRestock(barcode, listed ? returnNo : 0, db);
    if (!claim.outcome) return claim.outcome;
    if (listed) MarkRestocked(returnNo, barcode, db);
    const qint64 line = unit->value(QStringLiteral("Batch_Code")).toLongLong();
    Outcome out = Outcome::Done();
    if (Db::Flag(unit->value(QStringLiteral("Multi_Item")))) {
        if (!listed)
            out = Outcome::Done(QStringLiteral("Item %1 could not be found. Please update manually.").arg(barcode),
                                Seams::Icon::Exclamation);
        Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = COALESCE(Quantity_available, 0) + ? WHERE Batch_Code = ?"),
                 {claim.quantity, line}, db);
        Db::Exec(QStringLiteral("DELETE FROM stock_items WHERE Barcode_No = ? AND Batch_Code = ?"), {barcode, line}, db);
    } else {
        if (const Outcome moved = Stock::Quiet::ReturnItem(barcode, db); !moved) return moved;
        const auto moved = unitIn("stock_items", barcode, db);
        if (moved)
            Db::Exec(QStringLiteral("UPDATE stock_items SET Allocated = 'FALSE', Fault_Report = ?, Status = 'In Stock' WHERE id = ?"),
                     {withSuffix(*moved, " - ITEM RESTOCKED"), moved->value(QStringLiteral("id"))}, db);
        if (const Outcome counted = Stock::Quiet::CheckItemQty(line, db); !counted) return counted;
    }
    if (sheet) SaveRepairSheet(returnNo, barcode, *sheet, db);
    tx.commit();
    return out;
}

} // namespace

Outcome UnitRepaired(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    return unitRepaired(returnNo, barcode, std::optional<RepairSheet>(), db);
}

Outcome UnitRepaired(qint64 returnNo, const QString &barcode, const RepairSheet &sheet, QSqlDatabase db)
{
    return unitRepaired(returnNo, barcode, std::optional<RepairSheet>(sheet), db);
}

Outcome RepairAndRestock(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    return repairAndRestock(returnNo, barcode, std::optional<RepairSheet>(), db);
}

Outcome RepairAndRestock(qint64 returnNo, const QString &barcode, const RepairSheet &sheet, QSqlDatabase db)
{
    return repairAndRestock(returnNo, barcode, std::optional<RepairSheet>(sheet), db);
}

Outcome DespatchToCustomer(qint64 returnNo, const QString &barcode, const QString &location, bool raiseDespatch,
                           const QString &customerNo, const QString &user, const QDateTime &now, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    qint64 line = 0;
    auto unit = unitIn("stock_items", barcode, db);
    const char *table = "stock_items";
    if (!unit) {
        table = "released_items";
        unit = unitIn(table, barcode, db);
    }
    if (!unit) return failed(QStringLiteral("Item could not be found in database"));
    if (raiseDespatch && itemExists(returnNo, barcode, db) && !claim(returnNo, barcode, Disposal::ReturnedToCustomer, db))
        return already(Disposal::ReturnedToCustomer);
    if (Db::Text(unit->value(QStringLiteral("Multi_Item"))) == QLatin1String("FALSE")) {
        line = unit->value(QStringLiteral("Batch_Code")).toLongLong();
        const QString loc = location.isEmpty() ? Db::Text(unit->value(QStringLiteral("Location"))) : location;
        if (QLatin1String(table) == QLatin1String("stock_items"))
            Db::Exec(QStringLiteral("UPDATE stock_items SET Location = ?, Allocated = 'FALSE', Fault_Report = ?, Status = 'Sold' WHERE id = ?"),
                     {loc, withSuffix(*unit, " - ITEM RETURNED TO CUSTOMER"), unit->value(QStringLiteral("id"))}, db);
        else
            Db::Exec(QStringLiteral("UPDATE released_items SET Location = ?, Fault_Report = ? WHERE id = ?"),
                     {loc, withSuffix(*unit, " - ITEM RETURNED TO CUSTOMER"), unit->value(QStringLiteral("id"))}, db);
    }
    if (raiseDespatch) {
        // Only a despatch still waiting can take the unit: a completed one has left.
        QVariant despatch = Db::Scalar(QStringLiteral("SELECT Despatch_No FROM despatch WHERE Return_No = ? AND Status = 'Pending' "
                                                      "ORDER BY Despatch_No LIMIT 1"), {returnNo}, db);
        if (!despatch.isValid()) {
            Db::Exec(QStringLiteral("INSERT INTO despatch (Return_No, Customer_No, Status, Sales_Person, Time, Return) "
                                    "VALUES (?, ?, 'Pending', ?, ?, 'TRUE')"),
                     {returnNo, customerNo.trimmed(), user, now.toString(QStringLiteral("HH:mm"))}, db);
            despatch = Db::LastInsertId(db);
        }
        Db::Exec(QStringLiteral("UPDATE stock_items SET Despatch_No = ? WHERE Barcode_No = ?"), {despatch, barcode}, db);
    }
    if (line != 0)
        if (const Outcome counted = Stock::Quiet::CheckItemQty(line, db); !counted) return counted;
    tx.commit();
    return Outcome::Done();
}

Outcome SendToSupplier(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    qint64 line = 0;
    if (const auto unit = unitIn("stock_items", barcode, db)) {
        if (itemExists(returnNo, barcode, db) && !claim(returnNo, barcode, Disposal::ReturnedToSupplier, db))
            return already(Disposal::ReturnedToSupplier);
        line = unit->value(QStringLiteral("Batch_Code")).toLongLong();
        Db::Exec(QStringLiteral("UPDATE stock_items SET Fault_Report = ?, Location = 'SUPPLIER', Status = 'In Stock' WHERE id = ?"),
                 {withSuffix(*unit, " - Returned to Supplier under Warranty"), unit->value(QStringLiteral("id"))}, db);
    } else if (const auto sold = unitIn("released_items", barcode, db)) {
        const bool listed = itemExists(returnNo, barcode, db);
        if (listed && !claim(returnNo, barcode, Disposal::ReturnedToSupplier, db)) return already(Disposal::ReturnedToSupplier);
        // A unit goes back into stock, at the supplier, only from where its return left it. A quantity
        // line's row gives nothing back to its line, so it takes no part of its sale.
        if (!Db::Flag(sold->value(QStringLiteral("Multi_Item"))))
            if (const Stock::RestockClaim taken = Stock::ClaimRestock(barcode, listed ? returnNo : 0, db); !taken.outcome)
                return taken.outcome;
        line = sold->value(QStringLiteral("Batch_Code")).toLongLong();
        Db::Exec(QStringLiteral("UPDATE released_items SET Fault_Report = ?, Location = 'SUPPLIER', Status = 'In Stock' WHERE id = ?"),
                 {withSuffix(*sold, "- Returned to Supplier under Warranty"), sold->value(QStringLiteral("id"))}, db);
        if (const Outcome moved = Stock::Quiet::ReturnItem(barcode, db); !moved) return moved;
    } else {
        return Outcome::Failed();
    }
    if (const Outcome counted = Stock::Quiet::CheckItemQty(line, db); !counted) return counted;
    tx.commit();
    return Outcome::Done();
}

} // namespace Returns
