#pragma once
// The despatch notes' openers: "Despatch Printout" (the record window's Printout,
// argument a map: isReturn, returnNo, salesOrderNo, status, despatchNo) and the main
// window's "Sales Order Preview" (argument the order number, already checked).
namespace DespatchUi {

void RegisterDespatchNoteOpeners();

} // namespace DespatchUi
