#include "stock/ui/StockOpeners.h"

#include "mainwindow/ui/Openers.h"
#include "stock/SalesOrderRepair.h"
#include "stock/ui/StockProgress.h"

void RegisterStockOpeners()
{
    // Recounts the stock lines of a category (empty: all) with the progress window up.
    Openers::Register(QStringLiteral("Refresh Stock"),
                      [](const QVariant &category) { StockUi::RefreshQtyShowingProgress(category.toString()); });
    Openers::Register(QStringLiteral("Fix Invoice Items"), [](const QVariant &n) { Stock::FixInvoiceItems(n.toInt()); });
    Openers::Register(QStringLiteral("Fix Released Items"),
                      [](const QVariant &n) { Stock::FixReleasedInvoiceItems(n.toInt()); });
}
