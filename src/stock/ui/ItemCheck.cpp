/*
 * Finds what a scanned or typed number belongs to and opens the matching window. The text comes
 * from the caller or, when empty, from a prompt, and Stock::FindItem sorts the result by kind. A
 * stock line goes to the installed hook, while a stock or sold unit is filled into the unit
 * window, which is then shown and completed from its purchase order.
 */
#include "core/ui/ItemCheck.h"

#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"
#include "stock/ItemLookup.h"
#include "stock/ui/StockItemFrm.h"
#include "core/ui/StockUiHelpers.h"
#include "core/ui/StockUiHooks.h"

#include <QLineEdit>
#include <optional>

void ItemCheck(const QString &text)
{
    QString search = text;
    if (search.isEmpty()) {
        const auto typed = Seams::InputBox(QStringLiteral("Scan the Unit's Barcode or Type in the Serial Number"),
                                           QStringLiteral("Item Check"));
        if (!typed) return;
        search = *typed;
    }
    if (search.isEmpty() || search == QLatin1String("0")) return;

    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("ItemCheck"), [&] {
        // Held in an optional so the stock line branch can end it before the hook runs; on the
        // other paths it ends with the lambda.
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        const Stock::ItemFound found = Stock::FindItem(search);
        switch (found.kind) {
        case Stock::ItemKind::Nothing:
            return;
        case Stock::ItemKind::StockLine:
            // The stock line window shows the line; it is installed by its own subsystem.
            if (StockUiHooks::OpenStockLine) {
                wait.reset();
                StockUiHooks::OpenStockLine(found.row.toMap());
            }
            return;
        case Stock::ItemKind::StockUnit:
        case Stock::ItemKind::SoldUnit:
            break;
        }
        const bool sold = found.kind == Stock::ItemKind::SoldUnit;
        StockItemFrm *w = LoadUnitWindowForFill();
        w->FillFromUnit(found.row, sold);
        if (sold && found.despatchNo != 0) w->GetDespatchDate(int(found.despatchNo));
        ShowUnitWindow(w);
        if (found.purchaseOrder) {
            const QVariant date = found.purchaseOrder->value(QStringLiteral("Delivery_Date"));
            if (!date.isNull()) w->dateTxt->setText(Dates::ShowDate(date));
            const QVariant supplier = found.purchaseOrder->value(QStringLiteral("Supplier_No"));
            if (!supplier.isNull()) w->supplierTxt->setText(supplier.toString());
        }
    });
}

void OpenItemCheck()
{
    // Empty text makes ItemCheck ask the user for the number.
    ItemCheck(QString());
}
