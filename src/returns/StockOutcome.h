#pragma once
// The stock procedures' outcomes inside the returns' transactions.
#include "core/Outcome.h"
#include "returns/Returns.h"

namespace Returns {

// A stock move's or recount's failure as the returns report it, its own text kept.
Outcome FromStock(const ::Outcome &stock);

} // namespace Returns
