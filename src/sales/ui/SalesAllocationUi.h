#pragma once
// The stock windows' allocation to the order open in the sales order window: the
// price prompts come first, then each unit is allocated in one transaction.
class StockItemFrm;
class StockItemListFrm;

namespace SalesUi {

// The units list's "Add to Sales Order" over its selected rows (in either direction).
void AddSelectionToOrder(StockItemListFrm *list);
// The unit window's "Add to Order".
void AddUnitToOrder(StockItemFrm *unitWindow);
// Fills the stock windows' allocation hooks.
void InstallAllocationHooks();

} // namespace SalesUi
