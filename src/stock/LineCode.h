#pragma once
// The code a new stock line is known by. Every way of making a line gives it its code
// here, so that no two lines ever hold one (the file keeps the code unique).
#include "data/Database.h"

#include <optional>

namespace Stock {

// Gives the line just inserted (its row lineId) its Batch_Code, and returns it: the
// wanted code when one is asked for and no other line holds it; else the line's own row
// number when no other line holds that; else one above every code and row number in
// use, and new lines' row numbers then pass it. The check and the write are one
// statement. Throws AppError when there is no such row or the database refuses.
qint64 GiveLineCode(qint64 lineId, QSqlDatabase db, std::optional<qint64> wanted = std::nullopt);

} // namespace Stock
