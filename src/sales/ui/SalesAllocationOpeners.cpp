#include "sales/ui/SalesAllocationOpeners.h"

#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "sales/Allocation.h"
#include "sales/ui/SalesOrderFrm.h"
#include "stock/QuantityLine.h"
#include "stock/ui/AddStockFrm.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/StockItemListFrm.h"
#include "core/ui/StockUiHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <algorithm>

using namespace OstrevanBas;

namespace SalesUi {

namespace {

const QString ZeroPricePrompt = QStringLiteral("Sales Price is zero.\r\nPlease enter a Sales price for this Item");

void showIf(const QString &message, const QString &title = QStringLiteral("Invalid"))
{
    if (!message.isEmpty()) Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, title);
}

// A failure's own report shows as the error box does; refusals as warnings.
void showResult(const Sales::AllocationResult &done)
{
    if (done.outcome == Sales::Allocation::Failed && !done.message.isEmpty())
        Seams::MsgBox(done.message);
    else
        showIf(done.message);
}

bool isFreeText(const QString &allocated) { return allocated.trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0; }

// The order's grid and totals, reloaded after every allocation, whatever its outcome.
void reloadOrder(SalesOrderFrm *order)
{
    order->SetSOItems();
    order->AddItemValues();
}

} // namespace

void AddSelectionToOrder(StockItemListFrm *list)
{
    SalesOrderFrm *order = SalesOrderFrm::Instance();
    if (!order) return;
    QTableWidget *grid = list->ItemListGrd;
    QList<int> rows;
    for (const QModelIndex &i : grid->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row())) rows << i.row();
    if (rows.isEmpty() && grid->currentRow() >= 0) rows << grid->currentRow();
    std::sort(rows.begin(), rows.end());
    const bool severalUnits = grid->rowCount() >= 2;

    HourGlass wait;
    int batchCode = list->shownBatchCode();
    Currency runPrice;
    bool samePrice = false;
    for (int r : rows) {
        const QTableWidgetItem *cell = grid->item(r, 1);
        const QString barcode = cell ? cell->text().trimmed() : QString();
        if (barcode.isEmpty()) continue;
        const auto unit = Sales::FindUnit(barcode);
        if (!unit) {
            showIf(QStringLiteral("This Item - %1 - could not be found.").arg(barcode));
            continue;
        }
        if (!isFreeText(unit->allocated)) {
            showIf(QStringLiteral("This Item - %1 - has already been allocated to an Order").arg(barcode));
            continue;
        }
        std::optional<Currency> price;
        if (!unit->salesPrice.isZero()) {
            runPrice = unit->salesPrice;
        } else if (samePrice || !runPrice.isZero()) {
            price = RoundCurrency(runPrice, 2);
        } else {
            for (;;) {
                const auto answer = Seams::InputBox(ZeroPricePrompt);
                const auto typed = answer ? QuantityLine::ReadPrice(*answer) : std::nullopt;
                if (typed) {
                    price = *typed;
                    runPrice = *typed;
                    if (severalUnits &&
                        Seams::MsgBox(QStringLiteral("Set same Sales Price for all selected items?"), Seams::Icon::None,
                                      Seams::Buttons::YesNo) == Seams::Answer::Yes)
                        samePrice = true;
                    break;
                }
                if (Seams::MsgBox(QStringLiteral("Leave Sales Price as zero?"), Seams::Icon::None, Seams::Buttons::YesNo,
                                  QStringLiteral("Confirm")) == Seams::Answer::Yes) {
                    runPrice = Currency();
                    break;
                }
            }
        }
        const Sales::AllocationResult done =
            Sales::AllocateUnit(order->currentSONum, barcode, price, runPrice, order->Charges());
        showResult(done);
        if (!done.ok()) continue;
        batchCode = int(done.batchCode);
        if (const auto line = Db::FirstRow(QStringLiteral("SELECT Quantity_available, Allocated, Faulty FROM stock_batch "
                                                          "WHERE Batch_Code = ?"),
                                           {done.batchCode})) {
            list->txtQuantityavailable->setText(Db::Text(line->value(QStringLiteral("Quantity_available"))));
            list->txtAllocated->setText(Db::Text(line->value(QStringLiteral("Allocated"))));
            list->txtFaulty->setText(Db::Text(line->value(QStringLiteral("Faulty"))));
        }
    }
    list->ListEveryUnitInStock(batchCode);
    StockUiHooks::CallRefreshStockBrowser();
    reloadOrder(order);
    if (QWidget *frame = list->parentWidget()) frame->raise();
}

void AddUnitToOrder(StockItemFrm *w)
{
    if (!BookForSalesOrder) return;
    SalesOrderFrm *order = SalesOrderFrm::Instance();
    if (!order) return;
    const QString barcode = w->barcodeTxt->text().trimmed();
    const auto unit = Sales::FindUnit(barcode);
    if (!unit) return;
    if (!isFreeText(unit->allocated)) {
        showIf(QStringLiteral("This Item has already been allocated to an Order"));
        return;
    }
    std::optional<Currency> price;
    if (unit->salesPrice.isZero()) {
        for (;;) {
            const auto answer = Seams::InputBox(ZeroPricePrompt);
            const auto typed = answer ? QuantityLine::ReadPrice(*answer) : std::nullopt;
            if (typed && !typed->isZero()) {
                price = *typed;
                break;
            }
            const Seams::Answer leave = Seams::MsgBox(QStringLiteral("Leave Sales Price as zero?"), Seams::Icon::None,
                                                      Seams::Buttons::YesNoCancel, QStringLiteral("Confirm"));
            if (leave == Seams::Answer::Yes) break;
            if (leave == Seams::Answer::Cancel) return;
        }
    }
    const Sales::AllocationResult done = Sales::AllocateUnit(order->currentSONum, barcode, price, std::nullopt, order->Charges());
    if (!done.ok()) {
        showResult(done);
        reloadOrder(order);
        return;
    }
    if (auto *list = Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"))) list->RefreshList();
    reloadOrder(order);
    Seams::MsgBox(QStringLiteral("Unit added successfully"), Seams::Icon::Information);
    Forms::Unload(w);
}

void AddQuantityToOrder(AddStockFrm *w)
{
    SalesOrderFrm *order = SalesOrderFrm::Instance();
    if (!order) return;
    Sales::QuantityRequest req;
    req.batchCode = w->txtBatchCode->text().trimmed().toLongLong();
    req.availableText = w->lblAvailable->text();
    req.quantityText = w->txtOrderQty->text();
    req.suppliedDirect = w->chkDirect->isChecked();
    req.category = w->cboCategory->currentText();
    req.manufacturer = w->cboManufacturer->currentText();
    req.modelName = w->cboModelName->currentText();
    req.specification = w->specTxt->toPlainText();
    req.location = w->txtLocation2->text();
    req.poNo = w->lblPONo->text();
    req.supplier = w->lblSupplier2->text();
    req.sellPrice = w->txtSellPrice2->text();
    req.costPrice = w->txtCostPrice2->text();
    Sales::AllocationResult done;
    {
        HourGlass wait;
        done = Sales::AllocateQuantity(order->currentSONum, req, order->Charges());
    }
    if (!done.ok()) {
        if (!done.message.isEmpty())
            Seams::MsgBox(done.message,
                          done.outcome == Sales::Allocation::NotFound ? Seams::Icon::Exclamation : Seams::Icon::None);
        if (done.outcome != Sales::Allocation::Nothing) reloadOrder(order);
        return;
    }
    reloadOrder(order);
    if (!BookForSalesOrder) StockUiHooks::CallRefreshStockBrowser();
    Forms::Unload(w);
}

void InstallAllocationHooks()
{
    StockUiHooks::AddQuantityToOrder = [](AddStockFrm *w) {
        Guarded(QStringLiteral("AddStockFrm"), QStringLiteral("cbtOrderAdd"), [w] { AddQuantityToOrder(w); });
    };
    StockUiHooks::AddSelectionToOrder = [](StockItemListFrm *list) {
        Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuAdd"), [list] { AddSelectionToOrder(list); });
    };
    StockUiHooks::AddUnitToOrder = [](StockItemFrm *w) {
        Guarded(QStringLiteral("StockItemFrm"), QStringLiteral("cbtAddOrder"), [w] { AddUnitToOrder(w); });
    };
}

} // namespace SalesUi
