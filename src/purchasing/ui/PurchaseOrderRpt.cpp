#include "purchasing/ui/PurchasingOpeners.h"

#include "stock/ui/StockUiHelpers.h"

namespace Purchasing {

// The printed purchase order waits for the shared report layer.
void PreviewPurchaseOrder(int) { SetStatusText(QStringLiteral("Purchase Order Preview is not available yet.")); }
void PrintPurchaseOrder(int) { SetStatusText(QStringLiteral("Print is not available yet.")); }

} // namespace Purchasing
