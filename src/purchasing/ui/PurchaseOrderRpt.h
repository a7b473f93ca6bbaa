#pragma once
// The printed purchase order on the shared report layer.
#include "reports/Report.h"

#include <optional>

namespace Purchasing {

// The printout of one order, filled from the database (a failure while filling is
// shown and gives nothing).
std::optional<Reports::Report> PurchaseOrderReport(int poNo);

} // namespace Purchasing
