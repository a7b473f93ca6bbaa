#pragma once
// Moving a unit between stock (stock_items) and released stock (released_items),
// and the invoice line of a sold unit.
//
// Each procedure runs inside the caller's transaction when one is open (as a
// savepoint) and in its own otherwise, shows its own messages, and returns
// whether it succeeded. A unit is never left in both tables or in neither.
#include "core/Currency.h"
#include "data/Database.h"

#include <QString>

namespace Stock {

// Moves the unit with this barcode from stock_items to released_items; with
// addInvoiceLine, first adds its invoice line unless the order already has one
// for the barcode. False (after its message) when the unit is not in stock or
// the move failed; nothing is then written.
bool ReleaseStockItem(const QString &barcode, bool addInvoiceLine, QSqlDatabase db = Db::ControlCN());
// The same, showing nothing: a failure's text goes into message for the caller to
// show once its transaction is over.
bool ReleaseStockItemQuiet(const QString &barcode, bool addInvoiceLine, QString &message,
                           QSqlDatabase db = Db::ControlCN());

// Moves the unit with this barcode from released_items back to stock_items.
bool ReturnItem(const QString &barcode, QSqlDatabase db = Db::ControlCN());

// Adds the invoice line of a released unit when its order has none for it.
bool SetInvoiceItems(const QString &barcode, QSqlDatabase db = Db::ControlCN());

// Quantity x price, rounded to two decimals (halves up): 3 x 0.335 = 1.01.
Currency InvoiceLineValue(qint64 quantity, Currency salesPrice);

// The 38 columns a move copies, in the order of the insert.
const QStringList &MoveColumns();

} // namespace Stock
