#pragma once
// The unit window's Release and Restock, and the item check's restock of a sold
// unit: rights, questions, the move and the recount, as one transaction.
#include "data/Database.h"

#include <QString>
#include <functional>

namespace Stock {

enum class UnitAction {
    Done,       // released / restocked; the unit window closes
    NotAllowed, // the user lacks the right (message shown)
    NotFound,   // the unit is not (or no longer) in the table of this direction; disable the button
    Stopped,    // the user answered No or gave no cause; the window stays open
    Failed,     // a move or recount reported its own failure; nothing was written
};

// Release (the button's caption is anything but "Restock"): for an administrator,
// asks to confirm and for the cause, marks the stock row "Released" with the cause
// appended to its engineer's report (" - RELEASED - " + cause), the user as picker
// and the given condition, moves it to released_items (with its invoice line only
// when shownStatus, trimmed, is exactly "Sold") and recounts its line.
// afterMove runs once the change is committed and before the closing message
// (the window refreshes its lists there). Unexpected failures throw AppError.
UnitAction ReleaseUnit(const QString &barcode, const QString &shownStatus, const QString &condition,
                       const std::function<void()> &afterMove = {}, QSqlDatabase db = Db::ControlCN());

// Restock of a unit shown from released_items: for an administrator, asks to
// confirm, marks it "In Stock" and moves it back, then recounts its line; no return
// that lists the unit can put it back after this. A quantity line's sale row is
// taken out of released_items and what of its sale has not yet come back through its
// returns is added to its line's available count instead (refused, Failed, when all
// has). A restock that would be refused is refused before anything is asked. Another
// workstation's restock in between gives NotFound (with the message), never Done.
UnitAction RestockUnit(const QString &barcode, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
