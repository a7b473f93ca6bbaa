/*
 * Connects menu names to the purchasing windows. RegisterPurchasingOpeners must run before those
 * names can be used, and the actions behind them run inside Guarded under a MainMenuFrm name.
 */
#include "purchasing/ui/PurchasingOpeners.h"

#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/ui/Openers.h"
#include "purchasing/SalesOrderLink.h"
#include "purchasing/ui/BookInFrm.h"
#include "purchasing/ui/POMainFrm.h"

namespace Purchasing {

void OpenPurchaseOrders()
{
    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("OpenPurchaseOrders"), [] { POMainFrm::Open(); });
}

void OpenSingleBarcodedItem()
{
    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuSingleItem"), [] {
        // Set before the window opens. When no new item was asked for, the flag keeps the value it
        // already had.
        if (SalesOrderAskedForNewItem()) OstrevanBas::BookForSalesOrder = true;
        BookInFrm::Open();
    });
}

void RegisterPurchasingOpeners()
{
    Openers::Register(QStringLiteral("Purchases"), [](const QVariant &) { OpenPurchaseOrders(); });
    Openers::Register(QStringLiteral("Single Barcoded Item"), [](const QVariant &) { OpenSingleBarcodedItem(); });
    // A value that is not a number becomes 0 in toInt() and is passed on as order 0.
    Openers::Register(QStringLiteral("Purchase Order Preview"), [](const QVariant &n) {
        Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuPreviewPO"), [&] { PreviewPurchaseOrder(n.toInt()); });
    });
}

} // namespace Purchasing
