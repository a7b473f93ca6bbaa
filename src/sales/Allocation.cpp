/*
 * Puts stock on a pending sales order, either one barcoded unit or a number of items of a quantity
 * line, and answers with an outcome and a message for the caller to show. Both ways follow the
 * same path: open the transaction, ask OrderAccess, let the Stock functions take the stock,
 * recompute the totals, commit. An early return skips the commit, so a refusal must come before it
 * and never after. FindUnit is a separate read that lets a caller ask for a price before the
 * allocation starts.
 */
#include "sales/Allocation.h"

#include "data/Dates.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "stock/QuantityLine.h"
#include "stock/unitplace/UnitPlace.h"

#include <cmath>

namespace Sales {

namespace {

AllocationResult result(Allocation outcome, const QString &message = QString())
{
    AllocationResult r;
    r.outcome = outcome;
    r.message = message;
    return r;
}

AllocationResult refusedBy(const Access &a)
{
    // Only an order that is no longer pending gets a text; the other refusals carry an empty
    // message, which means there is nothing to show.
    return result(Allocation::Refused, a.refusal == Refusal::NotPending ? NotPendingMessage() : QString());
}

} // namespace

std::optional<UnitForOrder> FindUnit(const QString &barcode, QSqlDatabase db)
{
    const auto row = Db::FirstRow(
        QStringLiteral("SELECT Barcode_No, Allocated, Sales_Price, Batch_Code FROM stock_items WHERE Barcode_No = ?"),
        {barcode.trimmed()}, db);
    if (!row) return std::nullopt;
    UnitForOrder u;
    u.barcode = Db::Text(row->value(QStringLiteral("Barcode_No")));
    u.allocated = Db::Text(row->value(QStringLiteral("Allocated")));
    u.salesPrice = Currency::fromVariant(row->value(QStringLiteral("Sales_Price")));
    u.batchCode = row->value(QStringLiteral("Batch_Code")).toLongLong();
    return u;
}

AllocationResult AllocateUnit(qint64 orderNo, const QString &barcode, std::optional<Currency> price,
                              std::optional<Currency> linePrice, const OrderCharges &charges, QSqlDatabase db)
{
    const QString b = barcode.trimmed();
    Db::TransactionGuard tx(db);
    // Asked inside the transaction, so the check and the writes that rely on it belong together.
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refusedBy(a);
    const Stock::TakeResult taken = Stock::AllocateToOrder(orderNo, b, price, db);
    if (!taken.ok()) {
        // Any answer other than NotFound and Failed counts as AlreadyAllocated; the stock
        // function's own message goes along in each case.
        const Allocation why = taken.taken == Stock::Taken::NotFound ? Allocation::NotFound
                               : taken.taken == Stock::Taken::Failed ? Allocation::Failed
                                                                     : Allocation::AlreadyAllocated;
        return result(why, taken.message);
    }
    const qint64 batch = taken.batchCode;
    // Fills a missing line price without replacing one: with linePrice 12, a line at 0 becomes 12
    // and a line at 10 stays at 10.
    if (linePrice) {
        const QVariant current =
            Db::Scalar(QStringLiteral("SELECT Sales_Price FROM stock_batch WHERE Batch_Code = ?"), {batch}, db);
        if (Currency::fromVariant(current).isZero())
            Db::Exec(QStringLiteral("UPDATE stock_batch SET Sales_Price = ? WHERE Batch_Code = ?"),
                     {linePrice->toDbText(), batch}, db);
    }
    RecomputeTotals(orderNo, charges, nullptr, db);
    tx.commit();
    AllocationResult r = result(Allocation::Allocated);
    r.batchCode = batch;
    r.barcode = b;
    return r;
}

std::optional<qint64> OrderQuantity(const QString &text)
{
    const auto c = Currency::parse(text);
    if (!c) return std::nullopt;
    // Works on the scaled integer, so no floating point enters the rounding: 2.5 gives 2, 3.5
    // gives 4 and 2.6 gives 3.
    const int64_t raw = c->raw();
    int64_t whole = raw / Currency::Scale;
    int64_t rest = raw % Currency::Scale;
    // Integer division cuts towards zero, so a negative amount is moved to the whole number below:
    // -1.5 starts as -1 and -0.5, becomes -2 and 0.5, and stays at -2 because that is even.
    if (rest < 0) { whole -= 1; rest += Currency::Scale; }
    const int64_t twice = 2 * rest;
    if (twice > Currency::Scale || (twice == Currency::Scale && (whole % 2) != 0)) whole += 1;
    return whole;
}

AllocationResult AllocateQuantity(qint64 orderNo, const QuantityRequest &req, const OrderCharges &charges,
                                  QSqlDatabase db)
{
    bool okAvailable = false;
    const qint64 available = req.availableText.trimmed().toLongLong(&okAvailable);
    if (!okAvailable) return result(Allocation::Failed, QStringLiteral("The available quantity is not a number."));
    // Supplied-direct lines pass this test and the NotEnough one below, as their items are not
    // taken from the available count.
    if (available < 1 && !req.suppliedDirect) return result(Allocation::Nothing);
    const auto n = OrderQuantity(req.quantityText);
    if (!n) return result(Allocation::Failed, QStringLiteral("The quantity is not a number."));
    // Tested after rounding: 0.5 has become 0 and is refused, while 0.6 has become 1 and passes.
    if (*n < 1) return result(Allocation::Refused, QStringLiteral("Quantity must be at least 1."));
    // An early answer from the count the window showed; the stored count is judged by
    // AddQuantitySaleRow, which can still answer NotEnough.
    if (*n > available && !req.suppliedDirect) return result(Allocation::NotEnough, QStringLiteral("Not enough available stock"));
    // Read as the window's price boxes check them: a text they pass is never stored as 0.
    std::optional<Currency> sell, cost;
    // A blank box leaves the price unset and its column out of the new row; only a filled box that
    // cannot be read is refused.
    if (!req.sellPrice.trimmed().isEmpty() && !(sell = QuantityLine::ReadPrice(req.sellPrice)))
        return result(Allocation::Refused, QStringLiteral("Sales Price has to be numerical"));
    if (!req.costPrice.trimmed().isEmpty() && !(cost = QuantityLine::ReadPrice(req.costPrice)))
        return result(Allocation::Refused, QStringLiteral("Cost Price has to be numerical"));

    // Read once, so the time in the barcode and the entry date agree.
    const QDateTime now = Seams::Now();
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refusedBy(a);

    Db::ColumnValues cols;
    auto put = [&](const char *c, const QVariant &v) { cols.append({QString::fromLatin1(c), v}); };
    put("Category", req.category);
    put("Manufacturer", req.manufacturer.toUpper());
    put("Model_Name", req.modelName.toUpper());
    put("Serial_No", QString::number(req.batchCode));
    // The composed text keeps the manufacturer and model as given, although their own columns are
    // stored in capitals.
    put("Specification", req.specification.isEmpty()
                             ? req.category + QStringLiteral(": ") + req.manufacturer + QLatin1Char(' ') + req.modelName
                             : req.specification);
    put("Status", QStringLiteral("In Stock"));
    put("Location", req.location);
    put("Engineer", OstrevanBas::CurrentUser);
    put("Fault_Report", QStringLiteral("none"));
    put("Cosmetic_Damage", QStringLiteral("FALSE"));
    if (!req.poNo.trimmed().isEmpty()) put("PO_No", req.poNo.trimmed().toLongLong());
    if (!req.supplier.isEmpty()) put("Supplier_No", req.supplier.left(8));
    if (sell) put("Sales_Price", sell->toDbText());
    if (cost) put("Unit_Price", cost->toDbText());
    put("Grade", QStringLiteral("A"));
    put("Condition", QStringLiteral("NEW"));
    // User AB at 14:05:09 gives AB140509. The result below reports the barcode AddQuantitySaleRow
    // answers with, not this one.
    put("Barcode_No", OstrevanBas::CurrentUser + now.toString(QStringLiteral("HHmmss")));
    put("Entry_Date", Dates::StoredDateTime(now));
    const Stock::QuantityAdded added = Stock::AddQuantitySaleRow(orderNo, cols, req.batchCode, *n, req.suppliedDirect, db);
    // Each case but Added returns before the totals and the commit.
    switch (added.result) {
    case Stock::QuantityAdded::Added: break;
    case Stock::QuantityAdded::NotPending: return result(Allocation::Refused, NotPendingMessage());
    case Stock::QuantityAdded::NotEnough: return result(Allocation::NotEnough, QStringLiteral("Not enough available stock"));
    case Stock::QuantityAdded::NoLine: return result(Allocation::NotFound, QStringLiteral("Stock Batch could not be found!"));
    case Stock::QuantityAdded::Failed: return result(Allocation::Failed, added.message);
    }
    RecomputeTotals(orderNo, charges, nullptr, db);
    tx.commit();
    AllocationResult r = result(Allocation::Allocated);
    r.batchCode = req.batchCode;
    r.barcode = added.barcode;
    return r;
}

} // namespace Sales
