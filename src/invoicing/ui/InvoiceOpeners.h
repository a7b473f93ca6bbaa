#pragma once
// How other windows reach the invoice window.
#include "core/ui/WindowEntries.h"

class InvoiceFrm;

namespace Invoicing {

// Registers the main window's "Invoices" and the word "Open Invoice" (argument: a list
// of the invoice and the order number).
void RegisterInvoicingOpeners();

// The main window's "Invoices": loads the window (or finds it), places it at the top
// left and brings it to the front.
InvoiceFrm *OpenInvoices();

// OpenInvoiceWindow (core/ui/WindowEntries.h), for other parts' windows, is defined here too.

} // namespace Invoicing
