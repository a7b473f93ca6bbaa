#pragma once
// The two printed credit notes: with a description body, or with item lines.
#include "reports/Report.h"

namespace ReturnsUi {

Reports::Report MiscCreditReport(qint64 creditNo);
Reports::Report ItemCreditReport(qint64 creditNo);
// The note the credit needs (item lines when it has any), portrait, on the printer
// the user picks; a cancelled dialog prints nothing. False when nothing printed.
bool PrintCreditNote(qint64 creditNo);

} // namespace ReturnsUi
