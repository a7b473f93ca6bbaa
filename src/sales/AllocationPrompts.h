#pragma once
// The stock windows' allocation to the open sales order as the user sees it: a zero
// price is asked for first, then each unit is allocated in its own transaction, and
// what went wrong is said once that transaction is over.
#include "sales/SalesOrders.h"

#include <QString>
#include <QStringList>

namespace Sales {

// The units list's "Add to Sales Order" over the barcodes picked, in the list's order.
// A unit not found or already allocated is said and passed over. A unit without a price
// takes the price of the unit before it; the first without one asks, and with several
// units in the list the answer may be kept for all of them. Returns the line of the
// last unit allocated (0: none).
qint64 AllocatePickedUnits(qint64 orderNo, const QStringList &barcodes, bool severalUnits,
                           const OrderCharges &charges);

enum class UnitAdded {
    NotTried, // no such unit, one already allocated (said), or the price prompt cancelled
    Refused,  // the allocation was refused or failed, and said why
    Added,
};
// The unit window's "Add to Order" of the unit shown: a zero price is asked for until
// a price is typed, the user leaves it at zero, or cancels.
UnitAdded AllocateShownUnit(qint64 orderNo, const QString &barcode, const OrderCharges &charges);

} // namespace Sales
