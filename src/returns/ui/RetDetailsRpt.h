#pragma once
// The printed return details: the return's header, then each returned item with its
// specification and fault report.
#include "reports/Report.h"

namespace ReturnsUi {

// A return that does not exist prints its items (none) under empty header values.
Reports::Report RetDetailsRpt(qint64 returnNo);
// Portrait, shown and printed on the printer the user picks; a cancelled dialog
// prints nothing. False when nothing printed.
bool PrintReturnDetails(qint64 returnNo);

} // namespace ReturnsUi
