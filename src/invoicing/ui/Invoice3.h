#pragma once
// The printed invoice: one sales order's invoice lines under the letterhead, the
// customer's address and the invoice's number, date and delivery reference, with the
// order's totals, the office-use line and the disclaimer at the foot of every page.
#include "data/Database.h"
#include "reports/Report.h"

namespace Invoice3 {

inline const QString Title = QStringLiteral("Invoice");

// What the printing found for an order.
enum class Missing { Nothing, Lines, Order, Invoice };

// The report of an order's invoice, filled; `missing` says what was not there (the
// report is then still built, with those fields blank).
Reports::Report Build(int salesOrderNo, Missing *missing = nullptr, QSqlDatabase db = Db::PrintCN());

} // namespace Invoice3
