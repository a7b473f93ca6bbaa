#pragma once
// The label windows the main window opens.

namespace LabelsUi {

// Registers "Label Designer" (a fresh designer, modal, in ordinary mode).
void RegisterLabelsOpeners();

} // namespace LabelsUi
