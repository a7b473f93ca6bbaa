#pragma once
// Maintenance repairs of one sales order's stock side, run from the main window's
// hidden Tools menu.
#include "data/Database.h"

namespace Stock {

// Moves the units still in stock_items with the order's number that the order really
// left there to released_items, without invoice lines, their lines' counts following
// (Stock::ReleaseOrderLines), then "Success" followed by the units left where they are
// and why ("Nothing was changed." in place of "Success" when none moved); "No such
// items with Sales Order No : <n>" when there is none. The first unit the move cannot
// take rolls the whole order back, and its message names that unit.
void FixInvoiceItems(int salesOrderNo, QSqlDatabase db = Db::ControlCN());
// Adds the missing invoice line of every released unit of the order, then "Success";
// the same message when the order has no released unit, the same rule on a failure.
void FixReleasedInvoiceItems(int salesOrderNo, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
