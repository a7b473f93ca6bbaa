#pragma once
// The pro-forma invoice of a sales order, on the shared report layer.
#include "reports/Report.h"

namespace Sales {

// The filled report of the order: company and customer blocks, one band per line of
// the order in stock_items, the totals, notes and payment type at every page's foot.
Reports::Report ProFormaOrder(qint64 orderNo);
// Lays the pro-forma out and shows it in its preview window ("Invoice").
void ShowProFormaOrder(qint64 orderNo);

} // namespace Sales
