#pragma once
// Windows of one part of the program that windows of other parts open directly.
// Declared here, below every part, so that no window includes another part's window
// headers; each is defined with the windows it opens, in its own part's ui/ folder.
class InvoiceFrm;
class QString;

namespace Contacts {
// The sales order window's New Customer: a fresh record window for a new customer
// whose Save hands the customer to the sales order (see SetSalesHandOver).
void OpenNewCustomerForSales();
} // namespace Contacts

namespace Invoicing {
// Opens the invoice window on one invoice, on its "Invoice Details" tab: loaded hidden
// and frozen, shown once filled. Either number may be 0; it is then looked up from the
// other. Used by a contact's "Get Invoice" and a unit's despatch details.
InvoiceFrm *OpenInvoiceWindow(int invoiceNo, int salesOrderNo);
} // namespace Invoicing

// What the stock browser hands over when it opens a line: the counts its grid row
// showed (they choose the list) and which units the user may see.
struct UnitsOpening {
    int available = 0;
    int allocated = 0;
    int faulty = 0;
    bool everyUnitInStock = false;
    bool everyReleasedUnit = false;
};
// The units list of a serialised line for the stock browser, with its row's counts and
// choice of units. A failure closes the list and is passed to the caller.
bool OpenUnitsList(int batchCode, const UnitsOpening &opening);

namespace DespatchUi {
// The unit window's "Despatch": the despatch details of the unit with that barcode
// ("Goods Out"), in a fresh despatch details window.
void ShowGoodsOut(const QString &barcode);
} // namespace DespatchUi
