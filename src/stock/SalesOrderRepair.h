#pragma once
// Maintenance repairs of one sales order's stock side, run from the main window's
// hidden Tools menu.
#include "data/Database.h"

namespace Stock {

// Moves every unit still in stock_items with the order's number to released_items,
// without invoice lines, then "Success"; "No such items with Sales Order No : <n>"
// when there is none. The first unit the move cannot take rolls the whole order
// back, and its message names that unit; "Success" only when every unit moved.
void FixInvoiceItems(int salesOrderNo, QSqlDatabase db = Db::ControlCN());
// Adds the missing invoice line of every released unit of the order, then "Success";
// the same message when the order has no released unit, the same rule on a failure.
void FixReleasedInvoiceItems(int salesOrderNo, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
