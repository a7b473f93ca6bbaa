#pragma once
// The one claim that every path putting a sold or returned item back into stock takes
// first, inside its own transaction: a unit goes back once from where its return left
// it, and the rows of a quantity sale never give back more than the sale sold.
#include "core/Outcome.h"
#include "data/Database.h"

#include <QString>
#include <optional>

namespace Stock {

struct RestockClaim {
    Outcome outcome;     // not ok: nothing claimed and nothing may move; the text says why
    qint64 quantity = 0; // what goes back: 1 for a unit, the quantity for a quantity line's sale row
};

// From a return (returnNo above 0): the return's item must still lie in released stock
// where the return left it, not yet put back, and a quantity line's returned quantity
// must fit within what its sale has not yet given back.
// By hand (returnNo 0): the sold row as it stands; a quantity line's row gives back
// what of its sale has not yet come back through its returns, and nothing when all has.
// A unit that goes back closes every return listing it: none can put it back again.
// Every claim stays on file, so a unit put back by any path is known to have come back.
RestockClaim ClaimRestock(const QString &barcode, qint64 returnNo, QSqlDatabase db);

// What a claim by hand of a quantity sale row would refuse (all of the sale has come
// back), asked before anything is asked of the user; nothing when the claim would stand.
// The claim itself still checks.
std::optional<Outcome> WhyNoClaimByHand(const QString &barcode, QSqlDatabase db);

// The refusal for an item that has gone on from where its return left it, naming what
// holds it ("is on Sales Order 3") and the way on when something does (a holder needs
// the barcode).
Outcome NoLongerWhereReturnLeft(const QString &barcode = QString(), const QString &holder = QString(), const QString &way = QString());

} // namespace Stock
