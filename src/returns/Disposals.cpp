/*
 * Carries out the disposals of a returned unit and records each on its returned_items row. A
 * disposal opens a transaction, asks Stock::LeftByReturn where the unit is, takes a claim, changes
 * the stock side and commits last, so a refusal on the way leaves nothing half done. Repair,
 * despatch and supplier claim through the item's status, while a restock relies on the claim
 * inside Stock::PutBack. A unit may be on the return without a returned_items row; it is then
 * handled on the stock side only. The repair sheet can be saved alone or within a repair or
 * restock.
 */
#include "returns/Disposals.h"

#include "core/Helpers.h"
#include "stock/unitplace/UnitPlace.h"

namespace Returns {

namespace {

// Claims the item for the disposal: false when the item already carries it.
bool claim(qint64 returnNo, const QString &barcode, Disposal d, QSqlDatabase db)
{
    // IS NOT treats NULL as an ordinary value, so an item without a status can be claimed; with <>
    // it would never match. An item with a different disposal passes as well: 'Repaired' can still
    // become 'Returned to Supplier', but not 'Repaired' again.
    return Db::ExecCount(QStringLiteral("UPDATE returned_items SET Status = ? WHERE Return_No = ? AND Barcode_No = ? "
                                        "AND Status IS NOT ?"),
                         {DisposalStatus(d), returnNo, barcode, DisposalStatus(d)}, db) == 1;
}

// Needed beside claim, which returns false both for an item already claimed and for one with no
// row. Callers check this first so that a missing row is not reported as already set.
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

// The text is stored, compared by claim and shown to the user, so a changed wording would no
// longer match the rows already written. CompleteCredit leaves out items with any non-blank
// status.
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

// Overwrites whatever status is there, such as 'Repaired', and reports nothing. The refusal of a
// second restock has to come from PutBack, before this call.
void MarkRestocked(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    Db::Exec(QStringLiteral("UPDATE returned_items SET Status = ? WHERE Return_No = ? AND Barcode_No = ?"),
             {DisposalStatus(Disposal::Restocked), returnNo, barcode}, db);
}

Outcome CheckRepairSheet(const RepairSheet &s)
{
    // The time cost is checked first, so it is the box named when both are wrong.
    if (!OstrevanBas::IsNumericText(s.costOfTime)) return failed(QStringLiteral("Cost_Of_Time"));
    if (!OstrevanBas::IsNumericText(s.costOfParts)) return failed(QStringLiteral("Cost_Of_Parts"));
    return Outcome::Done();
}

Outcome SaveRepairSheet(qint64 returnNo, const QString &barcode, const Loaded<RepairSheet> &loaded, const RepairSheet &s,
                        QSqlDatabase db)
{
    if (const Outcome checked = CheckRepairSheet(s); !checked.ok()) return checked;
    const QString gone = QStringLiteral("Item could not be found in Returned Items database!");
    if (loaded.isEmpty()) return Outcome::NotFound(gone);
    // Pairs each column with its box, so the loop below can read the same member from the loaded
    // sheet and from the current one.
    const QList<QPair<const char *, QString RepairSheet::*>> boxes = {
        {"Customer_No", &RepairSheet::customerNo},       {"Length_Of_Time", &RepairSheet::lengthOfTime},
        {"Cost_Of_Time", &RepairSheet::costOfTime},      {"Warranty", &RepairSheet::warranty},
        {"Cost_Of_Parts", &RepairSheet::costOfParts},    {"Parts_Used", &RepairSheet::partsUsed},
        {"Labour", &RepairSheet::labour}};
    // When storeSheet calls this, the guard opens inside the disposal's transaction, so it has to
    // nest: this commit must not make the outer work final.
    Db::TransactionGuard tx(db);
    WriteBack w(QStringLiteral("returned_items"), QStringLiteral("Return_No"), returnNo,
                QStringLiteral("Returned item %1").arg(barcode));
    // A return can hold several items, so its number alone does not pick out the row.
    w.where(QStringLiteral("Barcode_No = ?"), {barcode});
    for (const auto &[column, box] : boxes)
        if (!(s.*box).isEmpty()) // an empty box keeps its column
            w.set(QString::fromLatin1(column), loaded.row, loaded.edits.*box, s.*box);
    const Outcome written = w.run(db);
    if (written.kind == Outcome::Kind::NotFound) return Outcome::NotFound(gone, Seams::Icon::Stop);
    // Committed only on success; a box changed elsewhere leaves the other boxes unwritten too.
    if (written) tx.commit();
    return written;
}

namespace {

using Sheet = std::optional<std::pair<Loaded<RepairSheet>, RepairSheet>>;

// The sheet within a disposal: one the number check refuses is left out; one changed
// elsewhere since the fill stops the disposal.
Outcome storeSheet(qint64 returnNo, const QString &barcode, const Sheet &sheet, QSqlDatabase db)
{
    // The pair holds the sheet as loaded, then as it is now.
    if (!sheet || !CheckRepairSheet(sheet->second)) return Outcome::Done();
    const Outcome stored = SaveRepairSheet(returnNo, barcode, sheet->first, sheet->second, db);
    // Only a conflict with someone else's change is passed on. Other failures, such as an item
    // with no returned_items row, count as done so that the disposal can go on.
    return stored.number == WriteBack::ChangedElsewhere ? stored : Outcome::Done();
}

// The disposals that store the repair sheet too (none given: not stored).
Outcome unitRepaired(qint64 returnNo, const QString &barcode, const Sheet &sheet, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Stock::ReturnedUnit unit = Stock::LeftByReturn(returnNo, barcode, db);
    if (!unit.found) return failed(QStringLiteral("Item was not found in either Database!"));
    // A unit can be found and still be refused, so both answers are checked, and before the claim
    // is taken.
    if (!unit.outcome) return unit.outcome;
    if (itemExists(returnNo, barcode, db) && !claim(returnNo, barcode, Disposal::Repaired, db)) return already(Disposal::Repaired);
    if (const Outcome marked = Stock::MarkRepaired(returnNo, barcode, db); !marked) return marked;
    // Saved last, but still before the commit: a conflict in the sheet also drops the claim and
    // the repaired mark.
    if (const Outcome stored = storeSheet(returnNo, barcode, sheet, db); !stored) return stored;
    tx.commit();
    return Outcome::Done(QStringLiteral("This Unit has been set as Repaired."));
}

Outcome repairAndRestock(qint64 returnNo, const QString &barcode, const Sheet &sheet, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    // Only the finding is checked here; whether the unit may go back is left to PutBack.
    if (!Stock::LeftByReturn(returnNo, barcode, db).found) return failed(QStringLiteral("This item could not be found in the database!"));
    const bool listed = itemExists(returnNo, barcode, db);
    // Claimed first: a unit back in stock, on another order or out again is refused there.
    const Stock::PutBackResult back =
        Stock::PutBack(barcode, listed ? returnNo : 0, {Stock::Shelf::Available, QStringLiteral(" - ITEM RESTOCKED")}, db);
    // The outcome alone decides here, whereas CompleteCredit looks at claimed first and skips such
    // a unit, since one unit must not hold up a whole credit.
    if (!back.outcome) return back.outcome;
    if (listed) MarkRestocked(returnNo, barcode, db);
    Outcome out = Outcome::Done();
    // Still a success that is committed; the message asks for the manual update because there is
    // no returned_items row to mark.
    if (back.quantityLine && !listed)
        out = Outcome::Done(QStringLiteral("Item %1 could not be found. Please update manually.").arg(barcode), Seams::Icon::Exclamation);
    if (const Outcome stored = storeSheet(returnNo, barcode, sheet, db); !stored) return stored;
    tx.commit();
    return out;
}

} // namespace

// An empty Sheet makes storeSheet do nothing, so this form leaves the repair columns as they are.
Outcome UnitRepaired(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    return unitRepaired(returnNo, barcode, Sheet(), db);
}

Outcome UnitRepaired(qint64 returnNo, const QString &barcode, const Loaded<RepairSheet> &loaded, const RepairSheet &sheet,
                     QSqlDatabase db)
{
    return unitRepaired(returnNo, barcode, Sheet(std::in_place, loaded, sheet), db);
}

Outcome RepairAndRestock(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    return repairAndRestock(returnNo, barcode, Sheet(), db);
}

Outcome RepairAndRestock(qint64 returnNo, const QString &barcode, const Loaded<RepairSheet> &loaded, const RepairSheet &sheet,
                         QSqlDatabase db)
{
    return repairAndRestock(returnNo, barcode, Sheet(std::in_place, loaded, sheet), db);
}

Outcome DespatchToCustomer(qint64 returnNo, const QString &barcode, const QString &location, bool raiseDespatch,
                           const QString &customerNo, const QString &user, const QDateTime &now, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Stock::ReturnedUnit unit = Stock::LeftByReturn(returnNo, barcode, db);
    if (!unit.found) return failed(QStringLiteral("Item could not be found in database"));
    if (!unit.outcome) return unit.outcome;
    // Without a despatch the item is not claimed and its status stays as it was, so this step can
    // be repeated with another location.
    if (raiseDespatch && itemExists(returnNo, barcode, db) && !claim(returnNo, barcode, Disposal::ReturnedToCustomer, db))
        return already(Disposal::ReturnedToCustomer);
    qint64 despatch = 0;
    if (raiseDespatch) {
        // Only a despatch still waiting can take the unit: a completed one has left.
        const QVariant pending = Db::Scalar(QStringLiteral("SELECT Despatch_No FROM despatch WHERE Return_No = ? AND "
                                                           "Status = 'Pending' ORDER BY Despatch_No LIMIT 1"),
                                            {returnNo}, db);
        // Items of one return share a despatch: the first inserts, say, number 41, and the next
        // finds 41 pending and joins it. Once 41 is no longer pending, a further item starts a new
        // one.
        if (pending.isValid()) {
            despatch = pending.toLongLong();
        } else {
            Db::Exec(QStringLiteral("INSERT INTO despatch (Return_No, Customer_No, Status, Sales_Person, Time, Return) "
                                    "VALUES (?, ?, 'Pending', ?, ?, 'TRUE')"),
                     {returnNo, customerNo.trimmed(), user, now.toString(QStringLiteral("HH:mm"))}, db);
            // Must follow the insert directly, on the same connection, to get this despatch's
            // number.
            despatch = Db::LastInsertId(db);
        }
    }
    // The despatch number is 0 when none was raised.
    if (const Outcome marked = Stock::MarkForCustomer(returnNo, barcode, location, despatch, db); !marked) return marked;
    tx.commit();
    return Outcome::Done();
}

Outcome SendToSupplier(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Stock::ReturnedUnit unit = Stock::LeftByReturn(returnNo, barcode, db);
    // Fails without a message, so the caller has no text to show from here.
    if (!unit.found) return Outcome::Failed();
    const bool listed = itemExists(returnNo, barcode, db);
    // A unit with a stock row is only marked as being at the supplier; one without has to be put
    // back first, which the other branch does on the supplier shelf.
    if (unit.inStock) {
        if (!unit.outcome) return unit.outcome;
        // The claim comes before the stock change, so a second request is refused before it
        // touches the unit.
        if (listed && !claim(returnNo, barcode, Disposal::ReturnedToSupplier, db)) return already(Disposal::ReturnedToSupplier);
        if (const Outcome marked = Stock::MarkAtSupplier(returnNo, barcode, db); !marked) return marked;
    } else {
        if (listed && !claim(returnNo, barcode, Disposal::ReturnedToSupplier, db)) return already(Disposal::ReturnedToSupplier);
        // Back into stock at the supplier, from where its return left it; a quantity sale
        // row stays a sale's record, and its claim keeps the return from restocking it too.
        const Stock::PutBackResult back = Stock::PutBack(barcode, listed ? returnNo : 0,
                                                         {Stock::Shelf::Supplier, QStringLiteral("- Returned to Supplier under Warranty")}, db);
        // A refused put-back leaves before the commit, which also drops the claim just taken.
        if (!back.outcome) return back.outcome;
    }
    tx.commit();
    return Outcome::Done();
}

} // namespace Returns
