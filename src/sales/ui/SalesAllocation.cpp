/*
 * Passes units or quantities chosen in the stock windows to the allocation functions, for the
 * order open in the sales order window, and then reloads that order's lines and totals. The window
 * supplies the order number and the charges, so without an instance of it the functions return at
 * once.
 */
#include "sales/ui/SalesAllocation.h"

#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"
#include "sales/AllocationPrompts.h"
#include "sales/ui/SalesOrderFrm.h"

using namespace OstrevanBas;

namespace SalesUi {

namespace {

// The order's grid and totals, reloaded after every allocation, whatever its outcome.
void reloadOrder(SalesOrderFrm *order)
{
    order->SetSOItems();
    order->AddItemValues();
}

} // namespace

std::optional<qint64> AddUnitsToOrder(const QStringList &barcodes, bool severalUnits)
{
    SalesOrderFrm *order = SalesOrderFrm::Instance();
    if (!order) return std::nullopt;
    HourGlass wait;
    const qint64 batchCode = Sales::AllocatePickedUnits(order->currentSONum, barcodes, severalUnits, order->Charges());
    reloadOrder(order);
    return batchCode;
}

bool AddUnitToOrder(const QString &barcode)
{
    // SalesOrderFrm raises this flag when the user starts adding items from the order; without it
    // the unit window's request is refused.
    if (!BookForSalesOrder) return false;
    SalesOrderFrm *order = SalesOrderFrm::Instance();
    if (!order) return false;
    const Sales::UnitAdded done = Sales::AllocateShownUnit(order->currentSONum, barcode, order->Charges());
    if (done != Sales::UnitAdded::NotTried) reloadOrder(order);
    return done == Sales::UnitAdded::Added;
}

bool AddQuantityToOrder(const Sales::QuantityRequest &req)
{
    SalesOrderFrm *order = SalesOrderFrm::Instance();
    if (!order) return false;
    Sales::AllocationResult done;
    {
        // The inner block ends the wait cursor before a message box can open.
        HourGlass wait;
        done = Sales::AllocateQuantity(order->currentSONum, req, order->Charges());
    }
    if (!done.ok()) {
        if (!done.message.isEmpty())
            Seams::MsgBox(done.message,
                          done.outcome == Sales::Allocation::NotFound ? Seams::Icon::Exclamation : Seams::Icon::None);
        // Other failures still reload, so the grid shows what is stored.
        if (done.outcome != Sales::Allocation::Nothing) reloadOrder(order);
        return false;
    }
    reloadOrder(order);
    return true;
}

} // namespace SalesUi
