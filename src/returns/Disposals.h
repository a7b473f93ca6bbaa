#pragma once
// What becomes of one returned item: repaired and sold as second-user goods, put
// back into stock, sent back to the customer, or sent to the supplier. Each is one
// transaction; the same disposal of an item twice is refused, and an item goes back
// into stock once, from where its return left it, whatever was done with it between
// (the claim of stock/Restocks.h).
#include "returns/Returns.h"

namespace Returns {

struct RepairSheet {
    QString customerNo, lengthOfTime, costOfTime, warranty, costOfParts, partsUsed, labour;
};
// The two costs must be numbers: ok, or the refusal naming the box ("Cost_Of_Time" or
// "Cost_Of_Parts").
Outcome CheckRepairSheet(const RepairSheet &sheet);
// Writes the sheet's non-empty boxes the user changed since `loaded` once
// CheckRepairSheet passes it, else its refusal; each only while it still holds what the
// window was filled with, else Failed (WriteBack::ChangedElsewhere) and nothing written.
// NotFound when the item is no longer on the return.
Outcome SaveRepairSheet(qint64 returnNo, const QString &barcode, const Loaded<RepairSheet> &loaded, const RepairSheet &sheet,
                        QSqlDatabase db = Db::ControlCN());

enum class Disposal { Repaired, Restocked, ReturnedToCustomer, ReturnedToSupplier };
// The status a disposal writes on the returned item.
QString DisposalStatus(Disposal d);
// Marks the returned item 'Restocked', once its restock claim is taken, in the caller's transaction.
void MarkRestocked(qint64 returnNo, const QString &barcode, QSqlDatabase db);

Outcome UnitRepaired(qint64 returnNo, const QString &barcode, QSqlDatabase db = Db::ControlCN());
Outcome RepairAndRestock(qint64 returnNo, const QString &barcode, QSqlDatabase db = Db::ControlCN());
// The same, storing the repair sheet in the disposal's own transaction; a sheet that
// CheckRepairSheet refuses is left out and the disposal goes on, one changed elsewhere
// since the fill stops it (nothing done).
Outcome UnitRepaired(qint64 returnNo, const QString &barcode, const Loaded<RepairSheet> &loaded, const RepairSheet &sheet,
                     QSqlDatabase db = Db::ControlCN());
Outcome RepairAndRestock(qint64 returnNo, const QString &barcode, const Loaded<RepairSheet> &loaded, const RepairSheet &sheet,
                         QSqlDatabase db = Db::ControlCN());
// raiseDespatch: the item joins the return's pending return despatch, or a new one.
Outcome DespatchToCustomer(qint64 returnNo, const QString &barcode, const QString &location, bool raiseDespatch,
                           const QString &customerNo, const QString &user, const QDateTime &now, QSqlDatabase db = Db::ControlCN());
Outcome SendToSupplier(qint64 returnNo, const QString &barcode, QSqlDatabase db = Db::ControlCN());

} // namespace Returns
