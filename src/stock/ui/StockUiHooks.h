#pragma once
// Windows of other subsystems that the stock windows reach once they exist. Each
// hook is installed by its window's subsystem; an empty hook does nothing (or says
// in the status line that its command is not available yet, where a user asked).
#include <QString>
#include <QtGlobal>
#include <functional>

class AddStockFrm;
class StockItemFrm;

namespace StockUiHooks {

// The stock browser's reload of its grid of stock lines.
inline std::function<void()> RefreshStockBrowser;
// Opens a stock line (a stock_batch row's Batch_Code) in the stock line window.
// The quantity stock line window installs it; the browser and the item check call it.
inline std::function<void(qint64 batchCode)> OpenStockLine;

// Allocation to the sales order open in the sales order window (the sales orders fill these).
// The unit window's "Add to Order": the unit shown in the window.
inline std::function<void(StockItemFrm *unitWindow)> AddUnitToOrder;
// The quantity stock line window's "Add to Order": the line shown, the quantity in
// txtOrderQty, the available count in lblAvailable.
inline std::function<void(AddStockFrm *lineWindow)> AddQuantityToOrder;
// "Add to Stock" of a new line while stock is booked for the open order: the window
// shows the saved line, lblAvailable the quantity added and txtOrderQty the number of
// items the user asked for. Empty: the window's "Add to Order" runs instead.
inline std::function<void(AddStockFrm *lineWindow)> HandOverNewLine;

inline const QString AddToOrderNotAvailable = QStringLiteral("Add to Order is not available yet.");

inline void CallRefreshStockBrowser()
{
    if (RefreshStockBrowser) RefreshStockBrowser();
}

} // namespace StockUiHooks
