#include "accountslink/ui/AccountsLinkOpeners.h"
#include "browser/ui/BrowserOpeners.h"
#include "core/Seams.h"
#include "core/ui/QtSeams.h"
#include "core/ui/Startup.h"
#include "data/Database.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "returns/ui/returnsFrm.h"
#include "labels/ui/LabelsOpeners.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "sales/ui/SalesOpeners.h"
#include "settings/ui/SettingsHooks.h"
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
    if (parser.isSet(dataDir)) Db::SetDataFolder(parser.value(dataDir));

    Seams::install(MakeDesktopSeams());
    Settings::InstallSettingsHooks();
    AccountsLinkUi::RegisterAccountsLinkOpeners();
    ReturnsUi::RegisterReturnsOpeners();
    StockUi::RegisterStockOpeners();
    RegisterBrowserOpeners();
    Invoicing::RegisterInvoicingOpeners();
    RegisterSalesOpeners();
    LabelsUi::RegisterLabelsOpeners();
    Purchasing::RegisterPurchasingOpeners();
    if (!OstrevanBas::Main()) return 1;
    return app.exec();
}
