#pragma once
// Where a unit is: the order and despatch it is on, its price on that order, and
// whether it is in stock, sold, returned or at the supplier. Every change of these
// goes through here, whichever window or procedure asks for it, and each step states
// where the unit must be: it checks that in the statement that writes, inside the
// caller's transaction, and otherwise writes nothing and says who holds the unit.
// Each step also carries what follows from it in that transaction: the counts of the
// lines whose units it changed, and the totals of every order still pending whose
// lines it changed (stock/OrderTotals.h). A caller that gets a failure rolls back.
// Nothing is removed (deleted, released by hand, its line marked deleted) while an
// order, a despatch or a return still pending holds it: every removal asks the same
// question (HolderOf, LineKept).
//
// A quantity line's sale row (Multi_Item 'TRUE') is an order line, never a unit an
// allocation can take; what of a sale goes back into stock is what its restock claim
// gives (stock/Restocks.h), added once to the line it came from.
#include "core/Currency.h"
#include "core/Outcome.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Stock {

// The condition, over a unit row named t (a table or alias), that a despatch not yet
// gone (a sale's or a return's) holds the unit: such a unit is not available.
QString OnPendingDespatch(const QString &t);

// What holds a unit or a sale row, and the way on, as the user reads them: "is on
// Despatch 7" ("complete or cancel Despatch 7 first") while a despatch not yet gone has
// it; else "is on Sales Order 3" ("take it off Sales Order 3 first") while it is on a
// pending order or allocated to an order; else "is on Return 2", or "is with the supplier
// for Return 2" when that return sent it there ("complete Return 2 first"), while a return
// still pending lists it or it carries that return's number. Out of stock only a return
// holds it. Empty when nothing does.
struct Holder {
    QString is;
    QString way;
    bool any() const { return !is.isEmpty(); }
};
Holder HolderOf(const QString &barcode, QSqlDatabase db = Db::ControlCN());

// Nothing is removed that one of them holds. Remove All deletes a line's units in stock;
// a line marked deleted would also take back nothing that its sales' returns bring.
enum class LineRemoval { Units, Line };
// The condition that something holds a row the removal would take from the line whose
// code the SQL expression batch gives (a bound "?" is bound to the code once).
QString LineKept(LineRemoval what, const QString &batch);
// The refusal of the removal, naming the first row held, what holds it and the way on,
// and how many are held; nothing when nothing is.
std::optional<Outcome> WhyLineKept(qint64 batchCode, LineRemoval what, QSqlDatabase db = Db::ControlCN());

// ---- Sales orders ------------------------------------------------------------------

enum class Taken { Taken, NotFound, Allocated, Held, Failed };
struct TakeResult {
    Taken taken = Taken::NotFound;
    QString message; // why not, as the user reads it; empty when taken
    qint64 batchCode = 0;
    bool ok() const { return taken == Taken::Taken; }
};
// Why the unit cannot go onto the order, or nothing when it can: it must be a unit in
// stock (not a quantity sale row), unallocated, not sold or at the supplier, on no
// pending despatch and on no other order that is still pending.
std::optional<TakeResult> WhyNotForOrder(qint64 orderNo, const QString &barcode, QSqlDatabase db = Db::ControlCN());
// Allocates the unit to the order (with its price when given), in one conditional statement;
// Failed (with the text) when the line's recount or the order's totals were refused.
TakeResult AllocateToOrder(qint64 orderNo, const QString &barcode, std::optional<Currency> price,
                           QSqlDatabase db = Db::ControlCN());

// Adds a quantity line's sale row of the quantity to a pending order (the columns
// describe it; the step adds the order, quantity and flags). Unless the row is supplied
// direct (asked, or its line is), the quantity moves from the line's available count
// to its allocated one while enough is available; a row supplied direct says so in its
// Direct flag and takes nothing. Anything but Added: the caller rolls back.
struct QuantityAdded {
    enum Result { Added, NotPending, NotEnough, NoLine, Failed } result = Failed;
    QString barcode; // "<batch>-<id in hex>"
    QString message; // Failed: why
};
QuantityAdded AddQuantitySaleRow(qint64 orderNo, const Db::ColumnValues &columns, qint64 batchCode, qint64 quantity,
                                 bool suppliedDirect, QSqlDatabase db = Db::ControlCN());

// A line's price on a pending order. NotFound when the unit is not on that order, the
// order is no longer pending or a despatch not yet gone holds it.
Outcome RepriceOnOrder(qint64 orderNo, const QString &barcode, Currency price, QSqlDatabase db = Db::ControlCN());

// Takes lines off a pending order: a unit is freed (with its despatch cleared when
// asked), a quantity sale row is deleted and what it took from its line's shelf given
// back. A barcode not (or no longer) on the order, or on a despatch not yet gone, is
// named in notOnOrder and left.
struct OffOrder {
    QStringList notOnOrder;
    Outcome outcome; // not ok: a recount or the order's totals were refused
};
OffOrder TakeOffOrder(qint64 orderNo, const QStringList &barcodes, bool clearDespatch, QSqlDatabase db = Db::ControlCN());

// ---- Despatch ----------------------------------------------------------------------

// The hand-over: every line of the pending order that is not supplied direct goes onto
// the new despatch. Refused (naming the holder) when a line is on another despatch.
Outcome PutOrderOnDespatch(qint64 orderNo, qint64 despatchNo, QSqlDatabase db = Db::ControlCN());
// The hand-over's direct lines of the pending order, sold and released with their invoice
// lines (a direct quantity row took nothing from its line).
Outcome SellDirectLines(qint64 orderNo, QSqlDatabase db = Db::ControlCN());
// A scanned line of this despatch marked picked by the picker.
void MarkPicked(qint64 despatchNo, const QString &barcode, const QString &picker, QSqlDatabase db = Db::ControlCN());
// The lines of this despatch not picked (and not direct) move to the other; how many moved.
int MoveUnpicked(qint64 fromDespatch, qint64 toDespatch, QSqlDatabase db = Db::ControlCN());
// Cancel Order: this despatch's lines back 'In Stock' on no despatch.
Outcome TakeOffDespatch(qint64 despatchNo, QSqlDatabase db = Db::ControlCN());
// Completion of a sale's despatch: its lines marked sold and released with their invoice
// lines; a quantity row gives up its share of its line's Allocated.
Outcome SellDespatch(qint64 despatchNo, QSqlDatabase db = Db::ControlCN());
// Completion of a return's despatch: its units released with their invoice lines.
Outcome SendReturnDespatch(qint64 despatchNo, QSqlDatabase db = Db::ControlCN());

// The sales order repair tool: the order's lines still in stock that the order really
// left there released without invoice lines (a quantity row gives up its share of its
// line's Allocated). A line is left where it is, and named with the reason, while its
// order is still pending, while a despatch not yet gone holds it, once it has come back
// (by a return, or put back by any way into stock), and while it is at the supplier.
struct OrderRepair {
    bool any = false;      // the order had lines in stock at all
    QStringList moved;     // as stored
    QStringList left;      // "<barcode> <why>"
    Outcome outcome;       // not ok: the caller rolls back (failedUnit names the unit, when one)
    QString failedUnit;
};
OrderRepair ReleaseOrderLines(qint64 orderNo, QSqlDatabase db = Db::ControlCN());

// ---- The stock windows -------------------------------------------------------------

// A unit's or a line's price may change while no order past 'Pending' holds the unit;
// its cost, when given, changes in the same step whoever holds it. An order still
// pending gets its totals again. Refused, naming the holder, when the price would
// change on a unit that may not: then neither changes.
Outcome RepriceUnit(qint64 unitId, Currency price, std::optional<Currency> cost = std::nullopt,
                    QSqlDatabase db = Db::ControlCN());
Outcome RepriceLineUnits(qint64 batchCode, Currency price, std::optional<Currency> cost = std::nullopt,
                         QSqlDatabase db = Db::ControlCN());
// Every unit price in stock changed by a percentage, leaving the units an order past
// 'Pending' holds at the price it sells them at.
Outcome RepriceByPercent(Currency percent, QSqlDatabase db = Db::ControlCN());
// The unit window's save of what the unit's line counts: its condition and location,
// with the line recounted. NotFound when the unit is not in stock; refused, writing
// nothing, when the location would put the unit with the supplier (Send to Supplier
// alone does that).
Outcome SetConditionAndLocation(qint64 unitId, const QString &condition, const QString &location,
                                QSqlDatabase db = Db::ControlCN());
// Deletes the line's units from stock; refused (WhyLineKept) while anything holds one.
Outcome RemoveLineUnits(qint64 batchCode, QSqlDatabase db = Db::ControlCN());
// The unit window's Release: marked 'Released' with the cause, picker and condition,
// moved out of stock and its line recounted; refused, naming the holder, while anything
// holds it. WhyNotReleased asks the same before anything is asked of the user.
std::optional<Outcome> WhyNotReleased(const QString &barcode, QSqlDatabase db = Db::ControlCN());
Outcome ReleaseByHand(const QString &barcode, const QString &cause, const QString &picker, const QString &condition,
                      bool invoiceLine, QSqlDatabase db = Db::ControlCN());

// ---- Returns -----------------------------------------------------------------------

// The return's scan: the sold unit carries the return (marked faulty with the fault
// report when one is given), unless another pending return has it.
bool MarkReturned(qint64 returnNo, const QString &barcode, const std::optional<QString> &faultReport,
                  QSqlDatabase db = Db::ControlCN());

// Where a return left its unit: released, carrying this return (or none, once repaired
// where it stands) and not put back since; or in stock, held by nothing and carrying
// this return or none.
struct ReturnedUnit {
    bool found = false;       // false: in neither table
    bool inStock = false;
    bool quantityLine = false;
    qint64 batchCode = 0;
    Outcome outcome;          // not ok: not where its return left it (the text says where)
};
ReturnedUnit LeftByReturn(qint64 returnNo, const QString &barcode, QSqlDatabase db = Db::ControlCN());

// The three disposals below recount the line of a unit they change in stock.
// Unit Repaired: 'Sold', 'SECOND USER', the suffix on its fault report, the return's number cleared.
Outcome MarkRepaired(qint64 returnNo, const QString &barcode, QSqlDatabase db = Db::ControlCN());
// Despatch to Customer: the new location (when given) and the suffix; in stock also
// 'Sold' and unallocated, and onto the return's despatch when one is given.
Outcome MarkForCustomer(qint64 returnNo, const QString &barcode, const QString &location, qint64 despatchNo,
                        QSqlDatabase db = Db::ControlCN());

// Send to Supplier of a unit in stock where its return left it: marked at the supplier
// with the suffix on its fault report.
Outcome MarkAtSupplier(qint64 returnNo, const QString &barcode, QSqlDatabase db = Db::ControlCN());

// Every way back into stock. The claim first (from the return when returnNo is above 0,
// by hand otherwise); then a unit moves back 'In Stock' (FAULTY, or at the supplier,
// as asked, else in the condition it came back with, with the suffix on its fault
// report), while a quantity sale row stays in released stock as the sale's record (at
// the supplier it is marked so; taken out when asked, unless a return still pending
// lists it). What the claim gives is added once to the line it came from: a quantity
// line's count of the shelf (nothing at the supplier, whose stock is not for sale); a
// unit's line is recounted, so the unit counts as what it is. Nothing goes back into a
// line marked deleted: refused, not claimed.
enum class Shelf { Available, Faulty, Supplier };
struct PutBackWay {
    Shelf shelf = Shelf::Available;
    QString faultSuffix;
    bool takeOutSaleRow = false;
};
struct PutBackResult {
    Outcome outcome;
    bool claimed = false;     // false: the claim was refused (the outcome says why)
    bool quantityLine = false;
    qint64 quantity = 0;
    qint64 batchCode = 0;
};
PutBackResult PutBack(const QString &barcode, qint64 returnNo, const PutBackWay &way, QSqlDatabase db = Db::ControlCN());
// What would refuse a put-back by hand (the unit window's Restock: no return), asked
// before anything is asked of the user; nothing when it would go ahead. PutBack still
// checks as it writes.
std::optional<Outcome> WhyNotPutBackByHand(const QString &barcode, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
