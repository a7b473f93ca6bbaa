#pragma once
// The stock windows' allocation to the order open in the sales order window: the
// price prompts come first, then each unit is allocated in one transaction.
class AddStockFrm;
class StockItemFrm;
class StockItemListFrm;

namespace SalesUi {

// The units list's "Add to Sales Order" over its selected rows (in either direction).
void AddSelectionToOrder(StockItemListFrm *list);
// The unit window's "Add to Order".
void AddUnitToOrder(StockItemFrm *unitWindow);
// The quantity stock line window's "Add to Order": the number in txtOrderQty of the line shown.
void AddQuantityToOrder(AddStockFrm *lineWindow);
// Fills the stock windows' allocation hooks.
void InstallAllocationHooks();

} // namespace SalesUi
