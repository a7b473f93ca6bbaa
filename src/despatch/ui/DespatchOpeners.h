#pragma once
// The despatch windows' entries in the main window's openers, and the sales order
// window's "Despatch" hand-over.
class SalesOrderFrm;

namespace DespatchUi {

void RegisterDespatchOpeners();

// "Despatch" of the sales order window: its checks, the hand-over in one transaction,
// then the first direct purchase order and the window back on its list.
void HandOverOrder(SalesOrderFrm *w);

} // namespace DespatchUi
