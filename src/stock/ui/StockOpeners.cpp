#include "stock/ui/StockOpeners.h"

#include "core/Handler.h"
#include "mainwindow/ui/Openers.h"
#include "stock/ui/AddStockFrm.h"
#include "stock/ui/StockUiHooks.h"

namespace StockUi {

void RegisterStockOpeners()
{
    Openers::Register(QStringLiteral("Multiple Items"), [](const QVariant &) {
        Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuMultiItems"), [] { AddStockFrm::OpenMultipleItems(); });
    });
    Openers::Register(QStringLiteral("Direct Items"), [](const QVariant &) {
        Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuDirectItems"), [] { AddStockFrm::OpenDirectItems(); });
    });
    StockUiHooks::OpenStockLine = [](const QVariantMap &row) { AddStockFrm::OpenExistingLine(row); };
}

} // namespace StockUi
