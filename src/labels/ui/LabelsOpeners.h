#pragma once
// The label and query windows the main window opens.

namespace LabelsUi {

// Registers "Label Designer" (a fresh designer, modal, in ordinary mode) and "Reports"
// (the direct query window).
void RegisterLabelsOpeners();

} // namespace LabelsUi
