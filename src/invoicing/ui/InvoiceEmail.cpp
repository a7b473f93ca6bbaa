// The invoice window's HTML invoice and its hand-over to the mail client.
#include "invoicing/ui/InvoiceFrm.h"

void InvoiceFrm::CreateEmail() {}

void InvoiceFrm::cbtEmail_Click() {}
