/*
 * Points the stock windows' three allocation hooks at the matching functions for the open sales
 * order.
 */
#include "sales/ui/SalesAllocationOpeners.h"

#include "core/ui/StockUiHooks.h"
#include "sales/ui/SalesAllocation.h"

namespace SalesUi {

void InstallAllocationHooks()
{
    StockUiHooks::AddQuantityToOrder = &AddQuantityToOrder;
    StockUiHooks::AddSelectionToOrder = &AddUnitsToOrder;
    StockUiHooks::AddUnitToOrder = &AddUnitToOrder;
}

} // namespace SalesUi
