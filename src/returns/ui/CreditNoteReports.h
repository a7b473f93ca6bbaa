#pragma once
// The two printed credit notes, with a description body or with item lines, and the
// one way every returns printout reaches the printer.
#include "reports/Report.h"

namespace ReturnsUi {

// A portrait report in Arial with margins of 1 cm all round.
Reports::Report PortraitReport(const QString &title, double width, double pointSize);
// Asks for the printer, then shows the report and prints it portrait; the earlier
// orientation comes back after. A cancelled dialog prints nothing: false.
bool PrintPortrait(Reports::Report report, const QString &documentName = QString());

Reports::Report MiscCreditReport(qint64 creditNo);
Reports::Report ItemCreditReport(qint64 creditNo);
// The note the credit needs (item lines when it has any), portrait, on the printer
// the user picks; a cancelled dialog prints nothing. False when nothing printed.
bool PrintCreditNote(qint64 creditNo);

} // namespace ReturnsUi
