#pragma once
// Allocating stock to a sales order: a unit by its barcode, or a number of items of a
// quantity line as a new order line. Each allocation is one transaction with the
// line's recount and the order's totals; the unit or the count is taken by one
// conditional statement, so two workstations can never both take it.
#include "core/Currency.h"
#include "data/Database.h"
#include "sales/SalesOrders.h"
#include "stock/QuantityLine.h"

#include <QString>
#include <optional>

namespace Sales {

enum class Allocation { Allocated, Nothing, NotFound, AlreadyAllocated, NotEnough, Refused, Failed };

struct AllocationResult {
    Allocation outcome = Allocation::Nothing;
    QString message; // shown by the caller after the transaction; empty: nothing to show
    qint64 batchCode = 0;
    QString barcode;
    bool ok() const { return outcome == Allocation::Allocated; }
};

// A unit's row as the price prompts need it before the allocation; nothing when the
// barcode is not in stock_items.
struct UnitForOrder {
    QString barcode;
    QString allocated;
    Currency salesPrice;
    qint64 batchCode = 0;
};
std::optional<UnitForOrder> FindUnit(const QString &barcode, QSqlDatabase db = Db::ControlCN());

// Allocates the unit to the order while it is free for it (stock/unitplace/UnitPlace.h):
// the price is written when given, the line's own zero price takes linePrice when
// given, the line is recounted and the order's totals stored.
AllocationResult AllocateUnit(qint64 orderNo, const QString &barcode, std::optional<Currency> price,
                              std::optional<Currency> linePrice, const OrderCharges &charges,
                              QSqlDatabase db = Db::ControlCN());

// What the quantity line window holds when it puts items on the order.
using QuantityRequest = QuantityLine::OrderRequest;

// The number typed, rounded to the nearest whole number (a half to the even one).
std::optional<qint64> OrderQuantity(const QString &text);

// Takes the number from the line's available count to its allocated count (unless the
// line is supplied direct) and adds the order line row "<batch>-<id in hex>".
AllocationResult AllocateQuantity(qint64 orderNo, const QuantityRequest &request, const OrderCharges &charges,
                                  QSqlDatabase db = Db::ControlCN());

} // namespace Sales
