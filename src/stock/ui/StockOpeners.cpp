/*
 * Ties command names and one hook to the stock windows, the recount and the repairs. Registering
 * only hands over lambdas, so nothing opens or runs until a caller uses the name or the hook. The
 * two window openers ignore their argument; the others pass theirs on as text, a number or a row.
 */
#include "stock/ui/StockOpeners.h"

#include "core/Handler.h"
#include "core/ui/Openers.h"
#include "stock/SalesOrderRepair.h"
#include "stock/ui/AddStockFrm.h"
#include "stock/ui/StockProgress.h"
#include "core/ui/StockUiHooks.h"

namespace StockUi {

void RegisterStockOpeners()
{
    Openers::Register(QStringLiteral("Multiple Items"), [](const QVariant &) {
        Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuMultiItems"), [] { AddStockFrm::OpenMultipleItems(); });
    });
    Openers::Register(QStringLiteral("Direct Items"), [](const QVariant &) {
        Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuDirectItems"), [] { AddStockFrm::OpenDirectItems(); });
    });
    // Recounts the stock lines of a category (empty: all) with the progress window up.
    Openers::Register(QStringLiteral("Refresh Stock"),
                      [](const QVariant &category) { RefreshQtyShowingProgress(category.toString()); });
    // QVariant::toInt gives 0 for an argument that is empty or not a number, so the repair is then
    // called with 0.
    Openers::Register(QStringLiteral("Fix Invoice Items"), [](const QVariant &n) { Stock::FixInvoiceItems(n.toInt()); });
    Openers::Register(QStringLiteral("Fix Released Items"),
                      [](const QVariant &n) { Stock::FixReleasedInvoiceItems(n.toInt()); });
    StockUiHooks::OpenStockLine = [](const QVariantMap &row) { AddStockFrm::OpenExistingLine(row); };
}

} // namespace StockUi
