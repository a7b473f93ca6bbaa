#pragma once
// The despatch windows' entries in the main window's openers, and the sales order
// window's "Despatch" hand-over.

namespace DespatchUi {

void RegisterDespatchOpeners();

} // namespace DespatchUi
