#pragma once
// How other windows reach the invoice window.
class InvoiceFrm;

namespace Invoicing {

// Registers the main window's "Invoices" and the word "Open Invoice" (argument: a list
// of the invoice and the order number).
void RegisterInvoicingOpeners();

// The main window's "Invoices": loads the window (or finds it), places it at the top
// left and brings it to the front.
InvoiceFrm *OpenInvoices();

// Opens the invoice window on one invoice, on its "Invoice Details" tab: loaded hidden
// and frozen, shown once filled. Either number may be 0; it is then looked up from the
// other. Used by a contact's "Get Invoice" and a unit's despatch details.
InvoiceFrm *OpenInvoiceWindow(int invoiceNo, int salesOrderNo);

} // namespace Invoicing
