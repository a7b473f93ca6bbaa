#include "app/ProgramOpeners.h"

#include "accountslink/ui/AccountsLinkOpeners.h"
#include "browser/ui/BrowserOpeners.h"
#include "contacts/ui/ContactsOpeners.h"
#include "despatch/ui/DespatchNotesOpeners.h"
#include "despatch/ui/DespatchOpeners.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "labels/ui/LabelsOpeners.h"
#include "mainwindow/ui/MainWindowOpeners.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "returns/ui/ReturnsOpeners.h"
#include "sales/ui/SalesOpeners.h"
#include "settings/ui/SettingsOpeners.h"
#include "stock/ui/StockOpeners.h"

void RegisterProgramOpeners()
{
    MainWindow::RegisterMainWindowOpeners();
    Contacts::RegisterContactsOpeners();
    Settings::RegisterSettingsOpeners();
    ReturnsUi::RegisterReturnsOpeners();
    StockUi::RegisterStockOpeners();
    AccountsLinkUi::RegisterAccountsLinkOpeners();
    RegisterBrowserOpeners();
    Invoicing::RegisterInvoicingOpeners();
    RegisterSalesOpeners();
    LabelsUi::RegisterLabelsOpeners();
    Purchasing::RegisterPurchasingOpeners();
    DespatchUi::RegisterDespatchOpeners();
    DespatchUi::RegisterDespatchNoteOpeners();
}
