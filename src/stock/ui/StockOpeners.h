#pragma once
// The stock windows the main window and other subsystems open.

namespace StockUi {

// Registers "Multiple Items" and "Direct Items" with the main window and installs
// the stock line opening used by the item check and the stock browser.
void RegisterStockOpeners();

} // namespace StockUi
