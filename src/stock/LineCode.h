#pragma once
// The code a new stock line is known by. Every way of making a line gives it its code
// here, so that no two lines ever hold one (the file keeps the code unique).
#include "data/Database.h"

#include <optional>

namespace Stock {

// Gives the line just inserted (its row lineId) its Batch_Code, and returns it: the
// wanted code when one is asked for and it is free; else the line's own row number when
// that is free; else one above every whole-number code and row number in use, and new
// lines' row numbers then pass it. A code is free while no other line holds it and no
// unit, in stock or sold, carries it. The check and the write are one statement. Throws
// AppError when there is no such row, when no code is left below the largest whole
// number, or when the database refuses.
qint64 GiveLineCode(qint64 lineId, QSqlDatabase db, std::optional<qint64> wanted = std::nullopt);

} // namespace Stock
