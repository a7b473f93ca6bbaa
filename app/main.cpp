#include "core/Seams.h"
#include "core/ui/QtSeams.h"
#include "core/ui/Startup.h"
#include "data/Database.h"
#include "reports/PrintFonts.h"

// Each part of the program registers the windows and commands the main window opens.
#include "accountslink/ui/AccountsLinkOpeners.h"
#include "browser/ui/BrowserOpeners.h"
#include "contacts/ui/ContactsOpeners.h"
#include "despatch/ui/DespatchOpeners.h"
#include "despatch/ui/DespatchNotesOpeners.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "mainwindow/ui/MainWindowOpeners.h"
#include "returns/ui/returnsFrm.h"
#include "labels/ui/LabelsOpeners.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "sales/ui/SalesOpeners.h"
#include "settings/ui/SettingsOpeners.h"
#include "stock/ui/StockOpeners.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrevan"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(OSTREVAN_VERSION_MAJOR)
                                            .arg(OSTREVAN_VERSION_MINOR)
                                            .arg(OSTREVAN_VERSION_PATCH));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"),
                               QStringLiteral("Folder that holds the shared database file."),
                               QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.process(app);
    if (parser.isSet(dataDir)) Db::SetDataFolder(parser.value(dataDir), Db::FolderSource::Named);

    Seams::install(MakeDesktopSeams());
    Reports::LoadPrintFonts();

    // One line per part of the program (and the same line in tests/support/ProgramOpeners.cpp).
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

    if (!OstrevanBas::Main()) return 1;
    return app.exec();
}
