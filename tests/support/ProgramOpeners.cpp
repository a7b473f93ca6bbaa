/*
 * Holds one table of opener registration functions, each paired with its name as text. Running the
 * registrations and listing their names both walk this table in its order, so the list matches
 * what is run. The main window's registration comes first.
 */
#include "support/ProgramOpeners.h"

#include "accountslink/ui/AccountsLinkOpeners.h"
#include "browser/ui/BrowserOpeners.h"
#include "contacts/ui/ContactsOpeners.h"
#include "despatch/ui/DespatchOpeners.h"
#include "despatch/ui/DespatchNotesOpeners.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "labels/ui/LabelsOpeners.h"
#include "mainwindow/ui/MainWindowOpeners.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "returns/ui/returnsFrm.h"
#include "sales/ui/SalesOpeners.h"
#include "settings/ui/SettingsOpeners.h"
#include "stock/ui/StockOpeners.h"

#include <utility>

namespace {
using Registration = std::pair<const char *, void (*)()>;
// #fn keeps the argument exactly as written: RegisterSalesOpeners comes out bare,
// StockUi::RegisterStockOpeners with its namespace. Whatever compares these names needs the same
// spelling.
#define OSTREVAN_REGISTRATION(fn) Registration{#fn, &fn}
// Keep in step with app/main.cpp.
const Registration kRegistrations[] = {
    OSTREVAN_REGISTRATION(MainWindow::RegisterMainWindowOpeners),
    OSTREVAN_REGISTRATION(Contacts::RegisterContactsOpeners),
    OSTREVAN_REGISTRATION(Settings::RegisterSettingsOpeners),
    OSTREVAN_REGISTRATION(ReturnsUi::RegisterReturnsOpeners),
    OSTREVAN_REGISTRATION(StockUi::RegisterStockOpeners),
    OSTREVAN_REGISTRATION(AccountsLinkUi::RegisterAccountsLinkOpeners),
    OSTREVAN_REGISTRATION(Invoicing::RegisterInvoicingOpeners),
    OSTREVAN_REGISTRATION(RegisterBrowserOpeners),
    OSTREVAN_REGISTRATION(RegisterSalesOpeners),
    OSTREVAN_REGISTRATION(LabelsUi::RegisterLabelsOpeners),
    OSTREVAN_REGISTRATION(Purchasing::RegisterPurchasingOpeners),
    OSTREVAN_REGISTRATION(DespatchUi::RegisterDespatchOpeners),
    OSTREVAN_REGISTRATION(DespatchUi::RegisterDespatchNoteOpeners),
};
#undef OSTREVAN_REGISTRATION
} // namespace

void RegisterProgramOpeners()
{
    // Nothing here remembers an earlier call, so a second call runs every registration again.
    for (const auto &r : kRegistrations) r.second();
}

QStringList ProgramOpenerRegistrations()
{
    QStringList names;
    // The text is a string literal made by the macro, so Latin-1 covers it.
    for (const auto &r : kRegistrations) names << QString::fromLatin1(r.first);
    return names;
}
