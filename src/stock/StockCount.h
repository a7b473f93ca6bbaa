#pragma once
// Recounting a serialised stock line's three counters from its units.
#include "core/Outcome.h"
#include "data/Database.h"

#include <QString>
#include <functional>

namespace Stock {

// What a long run tells the progress window: the number of steps, each step as it
// starts (with a note such as the serial number being written), and the end.
struct Progress {
    std::function<void(int maximum)> start;
    std::function<void(int value, const QString &note)> step;
    std::function<void()> finish;
};

// Recounts Quantity_available, Allocated and Faulty of one serialised line in one
// statement (one pass over its units), leaving out units whose Location is
// "INTERNAL"; units whose Status is "Sold", whose Location is "SUPPLIER" (any letter
// case) or that a despatch not yet gone holds are not counted as available. A quantity line (Multi_Item "TRUE" in any letter case) and a code
// with no line are left alone. False (after the error box) when the database
// refused the recount.
bool CheckItemQty(qint64 batchCode, QSqlDatabase db = Db::ControlCN());

namespace Quiet {
// As above, for a caller inside its transaction: Failed with
// "Error in OstrevanBas.CheckItemQty : n : text" instead of the box.
Outcome CheckItemQty(qint64 batchCode, QSqlDatabase db = Db::ControlCN());
} // namespace Quiet

// Recounts every serialised line (Multi_Item "FALSE"), or those of one category
// (any letter case), counting "INTERNAL" units too. Nothing selected: returns at once
// without progress. False (after "Error in RefreshQty : ...") on a failure; lines
// recounted before it keep their new counters.
bool RefreshQty(const QString &category, const Progress &progress = {}, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
