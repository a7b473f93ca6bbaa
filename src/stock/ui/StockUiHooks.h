#pragma once
// Windows of other subsystems that the stock windows reach once they exist. Each
// hook is installed by its window's subsystem; an empty hook does nothing.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace StockUiHooks {

// The stock browser's reload of its grid of stock lines.
inline std::function<void()> RefreshStockBrowser;
// Opens a stock line (a stock_batch row's Batch_Code) in the stock line window.
inline std::function<void(qint64 batchCode)> OpenStockLine;

inline void CallRefreshStockBrowser()
{
    if (RefreshStockBrowser) RefreshStockBrowser();
}

} // namespace StockUiHooks
