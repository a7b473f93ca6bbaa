#pragma once
// Windows of other subsystems that the stock windows reach once they exist. Each
// hook is installed by its window's subsystem; an empty hook does nothing (or says
// in the status line that its command is not available yet, where a user asked).
#include "core/ui/Shell.h"

#include <QString>
#include <QVariantMap>
#include <QtGlobal>
#include <functional>

class AddStockFrm;
class StockItemFrm;
class StockItemListFrm;

namespace StockUiHooks {

// The stock browser's reload of its grid of stock lines.
inline std::function<void()> RefreshStockBrowser;
// Shows a stock line (every column of its stock_batch row) in the stock line window.
// The quantity stock line window installs it; the item check calls it with the row
// it found, the browser through CallOpenStockLine. A row the window cannot show
// throws AppError, for the caller to report under its own names.
inline std::function<void(const QVariantMap &row)> OpenStockLine;

// Allocation to the sales order open in the sales order window (the sales orders fill these).
// The unit window's "Add to Order": the unit shown in the window.
inline std::function<void(StockItemFrm *unitWindow)> AddUnitToOrder;
// The units list's "Add to Sales Order": the units selected in its grid.
inline std::function<void(StockItemListFrm *unitsList)> AddSelectionToOrder;
// The quantity stock line window's "Add to Order": the line shown, the quantity in
// txtOrderQty, the available count in lblAvailable.
inline std::function<void(AddStockFrm *lineWindow)> AddQuantityToOrder;
// "Add to Stock" of a new line while stock is booked for the open order: the window
// shows the saved line, lblAvailable the quantity added and txtOrderQty the number of
// items the user asked for. Empty: the window's "Add to Order" runs instead.
inline std::function<void(AddStockFrm *lineWindow)> HandOverNewLine;

inline const QString AddToOrderNotAvailable = QStringLiteral("Add to Order is not available yet.");

// Opens the line with that batch code; false when there is no such line or no window.
// Defined with the stock line window, which reads the line.
bool CallOpenStockLine(qint64 batchCode);

// The windows' "Add to Order": the hook the sales orders installed, or a word in the
// status line while there is none.
template <class Window>
void CallAddToOrder(const std::function<void(Window *)> &hook, Window *window)
{
    if (!hook) {
        SetStatusText(AddToOrderNotAvailable);
        return;
    }
    hook(window);
}

inline void CallRefreshStockBrowser()
{
    if (RefreshStockBrowser) RefreshStockBrowser();
}

} // namespace StockUiHooks
