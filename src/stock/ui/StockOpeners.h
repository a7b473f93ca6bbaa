#pragma once
// The stock windows and commands the main window and other subsystems open.

namespace StockUi {

// Registers "Multiple Items", "Direct Items", "Refresh Stock" and the two repairs with
// the main window and installs the stock line opening used by the item check and the
// stock browser.
void RegisterStockOpeners();

} // namespace StockUi
