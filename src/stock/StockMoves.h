#pragma once
// Moving a unit between stock (stock_items) and released stock (released_items),
// and the invoice line of a sold unit. Only the unit place (stock/unitplace/UnitPlace.h)
// moves units: it says where a unit must be before it moves.
//
// Each procedure runs inside the caller's transaction when one is open (as a
// savepoint) and in its own otherwise. A unit is never left in both tables or in
// neither. The forms in Stock::Quiet hand back how they ended with the message;
// a caller with its own transaction open uses them and shows the message after
// rolling back. The plain forms show it themselves and return whether they
// succeeded: for callers with no transaction open.
#include "core/Currency.h"
#include "core/Outcome.h"
#include "data/Database.h"

#include <QString>

namespace Stock {

// Moves the unit with this barcode from stock_items to released_items; with
// addInvoiceLine, first adds its invoice line unless the order already has one
// for the barcode. False (after its message) when the unit is not in stock or
// the move failed; nothing is then written.
bool ReleaseStockItem(const QString &barcode, bool addInvoiceLine, QSqlDatabase db = Db::ControlCN());

// Moves the unit with this barcode from released_items back to stock_items.
bool ReturnItem(const QString &barcode, QSqlDatabase db = Db::ControlCN());

// Adds the invoice line of a released unit when its order has none for it.
bool SetInvoiceItems(const QString &barcode, QSqlDatabase db = Db::ControlCN());

namespace Quiet {
// Not in stock / not released: NotFound with "<barcode> : this item could not be found!".
// A value the move cannot take: Failed with "Error in ReleaseStockItem : n : text".
Outcome ReleaseStockItem(const QString &barcode, bool addInvoiceLine, QSqlDatabase db = Db::ControlCN());
Outcome ReturnItem(const QString &barcode, QSqlDatabase db = Db::ControlCN());
// The release of a unit whose stock row also meets the condition (columns of stock_items,
// values bound); NotFound otherwise. For the unit place, which states where a unit must be.
Outcome ReleaseStockItemWhere(const QString &barcode, bool addInvoiceLine, const QString &condition,
                              const QVariantList &binds, QSqlDatabase db = Db::ControlCN());
Outcome SetInvoiceItems(const QString &barcode, QSqlDatabase db = Db::ControlCN());
} // namespace Quiet

// Inside the caller's transaction: the invoice line of a unit still in stock, unless
// its order has one for the barcode; on return the barcode is as stored on the unit.
// False when the unit is not in stock. A unit with no sales price or quantity throws
// AppError and adds nothing.
bool AddStockInvoiceLine(QString &barcode, QSqlDatabase db = Db::ControlCN());

// Quantity x price, rounded to two decimals (halves up): 3 x 0.335 = 1.01.
Currency InvoiceLineValue(qint64 quantity, Currency salesPrice);

// The 38 columns a move copies, in the order of the insert.
const QStringList &MoveColumns();

} // namespace Stock
