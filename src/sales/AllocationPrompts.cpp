/*
 * Leads the user through putting units on a sales order: why a unit cannot be taken, what a unit
 * without a price should cost, and how the allocation ended. Each unit passes WhyNotForOrder,
 * FindUnit, the price question and AllocateUnit in that order, so no transaction of AllocateUnit
 * is open while a box waits for an answer. AllocatePickedUnits carries a price from unit to unit,
 * while AllocateShownUnit handles one unit and tells its caller how far it got.
 */
#include "sales/AllocationPrompts.h"

#include "core/Seams.h"
#include "sales/Allocation.h"
#include "stock/QuantityLine.h"
#include "stock/unitplace/UnitPlace.h"

#include <optional>

namespace Sales {

namespace {

const QString ZeroPricePrompt = QStringLiteral("Sales Price is zero.\r\nPlease enter a Sales price for this Item");

void showIf(const QString &message, const QString &title = QStringLiteral("Invalid"))
{
    if (!message.isEmpty()) Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, title);
}

// A failure's own report shows as the error box does; refusals as warnings.
void showResult(const AllocationResult &done)
{
    if (done.outcome == Allocation::Failed && !done.message.isEmpty())
        Seams::MsgBox(done.message);
    else
        showIf(done.message);
}

} // namespace

qint64 AllocatePickedUnits(qint64 orderNo, const QStringList &barcodes, bool severalUnits, const OrderCharges &charges)
{
    qint64 batchCode = 0;
    // The last price met or typed, zero while there is none to pass on. With stored prices 0, 0,
    // 20, 0 and 15 typed at the first, the units go at 15, 15, 20 and 20.
    Currency runPrice;
    bool samePrice = false;
    for (const QString &barcode : barcodes) {
        // Asked before any price is: a unit this order cannot take is not priced.
        if (const auto why = Stock::WhyNotForOrder(orderNo, barcode)) {
            showIf(why->message);
            continue;
        }
        const auto unit = FindUnit(barcode);
        if (!unit) continue;
        std::optional<Currency> price;
        if (!unit->salesPrice.isZero()) {
            // The unit's own price stands: price stays unset and the amount is only remembered for
            // the units after it.
            runPrice = unit->salesPrice;
        } else if (samePrice || !runPrice.isZero()) {
            price = RoundCurrency(runPrice, 2);
        } else {
            for (;;) {
                const auto answer = Seams::InputBox(ZeroPricePrompt);
                // A cancelled box and an unreadable text are treated alike: both lead to the
                // question below, and No there asks for the price again.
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
                    // The unit goes on the order with price unset, and the next one without a
                    // price is asked about again.
                    runPrice = Currency();
                    break;
                }
            }
        }
        // runPrice goes along as the line price too, so a line still at zero takes it.
        const AllocationResult done = AllocateUnit(orderNo, barcode, price, runPrice, charges);
        showResult(done);
        // One unit that fails does not stop the rest, and batchCode keeps the line of the last
        // success.
        if (!done.ok()) continue;
        batchCode = done.batchCode;
    }
    return batchCode;
}

UnitAdded AllocateShownUnit(qint64 orderNo, const QString &barcode, const OrderCharges &charges)
{
    const auto unit = FindUnit(barcode);
    if (!unit) return UnitAdded::NotTried;
    if (const auto why = Stock::WhyNotForOrder(orderNo, barcode)) {
        showIf(why->taken == Stock::Taken::Allocated ? QStringLiteral("This Item has already been allocated to an Order")
                                                      : why->message);
        return UnitAdded::NotTried;
    }
    std::optional<Currency> price;
    if (unit->salesPrice.isZero()) {
        for (;;) {
            const auto answer = Seams::InputBox(ZeroPricePrompt);
            const auto typed = answer ? QuantityLine::ReadPrice(*answer) : std::nullopt;
            // A typed zero is not taken as a price here; it has to be confirmed by the question
            // below.
            if (typed && !typed->isZero()) {
                price = *typed;
                break;
            }
            const Seams::Answer leave = Seams::MsgBox(QStringLiteral("Leave Sales Price as zero?"), Seams::Icon::None,
                                                      Seams::Buttons::YesNoCancel, QStringLiteral("Confirm"));
            // Yes allocates with the price unset, Cancel leaves before anything is written, and No
            // goes round again.
            if (leave == Seams::Answer::Yes) break;
            if (leave == Seams::Answer::Cancel) return UnitAdded::NotTried;
        }
    }
    const AllocationResult done = AllocateUnit(orderNo, barcode, price, std::nullopt, charges);
    if (!done.ok()) {
        showResult(done);
        return UnitAdded::Refused;
    }
    return UnitAdded::Added;
}

} // namespace Sales
