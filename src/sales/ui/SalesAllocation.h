#pragma once
// The sales order window's side of the stock windows' allocation: each allocates to
// the order open in the window and reloads its lines and totals. Nothing happens while
// the window is not loaded.
#include "sales/Allocation.h"

#include <QStringList>
#include <optional>

namespace SalesUi {

// The units list's "Add to Sales Order" over the barcodes picked. The line of the last
// unit allocated (0: none); nothing when the window is not loaded.
std::optional<qint64> AddUnitsToOrder(const QStringList &barcodes, bool severalUnits);
// The unit window's "Add to Order", while stock is booked for the order: true when the
// unit was allocated.
bool AddUnitToOrder(const QString &barcode);
// The quantity line window's "Add to Order": true when the items are on the order.
bool AddQuantityToOrder(const Sales::QuantityRequest &request);

} // namespace SalesUi
