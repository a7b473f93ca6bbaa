#pragma once
// The stock windows' allocation to the order open in the sales order window: fills
// their hooks with the sales order window's side (SalesAllocation.h).

namespace SalesUi {

void InstallAllocationHooks();

} // namespace SalesUi
