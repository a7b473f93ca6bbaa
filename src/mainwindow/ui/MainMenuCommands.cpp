// The commands of the menu items that are not sign-in, sign-out, exit or About.
#include "mainwindow/ui/MainMenuFrm.h"

#include "accountslink/AccountsLink.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Startup.h"
#include "labels/ReportViewer.h"
#include "mainwindow/MainMenuBas.h"
#include "core/ui/Openers.h"
#include "reports/ProgramPrinter.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <initializer_list>
#include <optional>

namespace {

using namespace OstrevanBas;

// Runs the openers in turn; stops at the first that is not there yet.
bool OpenInTurn(std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (!Openers::Open(QString::fromLatin1(word))) return false;
    return true;
}

bool AccountsLinkSetUp() { return !AccountsLink::GetSageODBC().isEmpty(); }

// The imports: nothing at all while the accounts package's data source is not named.
void ImportWith(const char *word)
{
    // "Sage Connect" comes first in the list, so the import itself is not opened when the
    // connection window cannot be.
    if (AccountsLinkSetUp()) OpenInTurn({"Sage Connect", word});
}

void ExportCustomerData()
{
    const Seams::Answer answer =
        Seams::MsgBox(QStringLiteral("Do you wish to select individual Customer Data to export?\r\n"
                                     "Clicking No will export all Customer Data"),
                      Seams::Icon::None, Seams::Buttons::YesNo);
    // Only an explicit No exports everybody; any other answer leads to the selection.
    Openers::Open(answer != Seams::Answer::No ? QStringLiteral("Select Customers to Export")
                                              : QStringLiteral("Export All Customers"));
}

// The choice becomes the program's printer.
void PrintSetup() { Reports::ChooseProgramPrinter(true); }

void MainOptions()
{
    if (SignedInAdmin()) {
        Openers::Open(QStringLiteral("Options"));
        return;
    }
    Seams::MsgBox(QStringLiteral("You do not access privileges to change Options.\r\n"
                                 "Please use an Admin account to alter global settings"),
                  Seams::Icon::Exclamation);
}

void SageConnection()
{
    if (!AccountsLinkSetUp()) return;
    // The connection comes first, then suppliers, customers and the two exports. OpenInTurn stops
    // at the first opener that reports false, so a later step never runs after an earlier one was
    // unavailable.
    OpenInTurn({"Sage Connect", "Import Sage Suppliers", "Import Sage Customers", "Export New Customers",
                "Export Transactions"});
}

void ChangePassword()
{
    if (!CurrentUser.isEmpty()) Openers::Open(QStringLiteral("Change Password"));
}

// The maintenance commands run for a signed-in administrator only.
void RefreshCategory()
{
    if (!SignedInAdmin()) return;
    const QString category = Seams::InputBox(QStringLiteral("Enter the Category to Refresh:")).value_or(QString());
    // Created after the prompt has been answered, so the wait pointer covers the refresh and not
    // the typing. For the same reason this command is listed as Normal in kCommands.
    const WaitPointer wait(MainMenuFrm::instance());
    Openers::Open(QStringLiteral("Refresh Stock"), category.toUpper());
}

// Sets a document flag for the life of the object, so the report fills its fields.
class DocPrinting {
public:
    // The flag is cleared at the end, not put back to its earlier value, so two of these must not
    // be nested on the same flag. Copying is deleted because the copy's destructor would clear the
    // flag while the original still needs it.
    explicit DocPrinting(bool &flag) : m_flag(flag) { m_flag = true; }
    ~DocPrinting() { m_flag = false; }
    DocPrinting(const DocPrinting &) = delete;
    DocPrinting &operator=(const DocPrinting &) = delete;

private:
    bool &m_flag;
};

// What differs between the two document previews; Preview holds the shared steps. The flag pointer
// must refer to a variable that outlives the call, as the globals passed below do.
struct PreviewKind {
    const char *prompt;
    const char *missing;
    bool (*exists)(int);
    bool *printingFlag;
    const char *opener;
    const char *document; // the printout's name, before its number
};

// Runs the checks from cheapest to last: administrator, usable number, existing document, chosen
// printer. Each failed check returns before the printing flag is raised, so a preview that is
// given up leaves no state behind.
void Preview(const PreviewKind &kind)
{
    if (!SignedInAdmin()) return;
    const int number = MainMenuBas::LeadingNumber(
        Seams::InputBox(QString::fromLatin1(kind.prompt)).value_or(QString()));
    // Zero stands for a cancelled prompt, an empty answer and text with no leading number alike,
    // so all of these end silently and only a real number can reach the "does not exist" message.
    if (number == 0) return;
    if (!kind.exists(number)) {
        Seams::MsgBox(QString::fromLatin1(kind.missing), Seams::Icon::Exclamation, Seams::Buttons::OK,
                      QStringLiteral("Invalid Number"));
        return;
    }
    if (!Reports::ChooseProgramPrinter(false, QStringLiteral("%1 %2").arg(QString::fromLatin1(kind.document)).arg(number))) return;
    // Raised only around the opener and lowered on return or exception. The report has to read the
    // flag before Open returns.
    DocPrinting printing(*kind.printingFlag);
    Openers::Open(QString::fromLatin1(kind.opener), number);
}

void PreviewInvoice()
{
    Preview({"Enter a Sales Order No to preview its Printout", "This Sales Order does not exist!",
             &MainMenuBas::SalesOrderExists, &SalesDocPrinting, "Sales Order Preview", "Sales Order"});
}

void PreviewPurchaseOrder()
{
    Preview({"Enter a Purchase Order No to preview its Printout", "This Purchase Order does not exist!",
             &MainMenuBas::PurchaseOrderExists, &PODocPrinting, "Purchase Order Preview", "Purchase Order"});
}

void FixInvoiceItems()
{
    // The administrator test comes first, so the settings query for the maintenance name runs for
    // administrators only. The name comparison is case-sensitive.
    if (!SignedInAdmin() || CurrentUser != MainMenuBas::MaintenanceUserName()) return;
    const int number =
        MainMenuBas::LeadingNumber(Seams::InputBox(QStringLiteral("Enter the Sales Order No")).value_or(QString()));
    Openers::Open(QStringLiteral("Fix Invoice Items"), number);
}

void FixReleasedInvoiceItems()
{
    if (!SignedInAdmin()) return;
    const QString answer = Seams::InputBox(QStringLiteral("Enter the Sales Order No")).value_or(QString());
    // Stricter than LeadingNumber: an answer that is not numeric as a whole opens nothing, instead
    // of being cut down to its leading digits or to 0.
    if (IsNumericText(answer))
        Openers::Open(QStringLiteral("Fix Released Items"), MainMenuBas::WholeNumber(answer));
}

void RunAccountsLink()
{
    if (SignedInAdmin()) AccountsLink::RunAccountsLink();
}

// Hourglass shows the wait pointer for the whole command, prompts included; Normal leaves the
// pointer to the command itself.
enum Pointer { Normal, Hourglass };

// One row of the command table. The run member is a plain function pointer, so a lambda used here
// cannot capture anything.
struct Command {
    const char *item;
    const char *module; // where a failure is reported
    Pointer pointer;
    void (*run)();
};

const char *const kMain = "MainMenuFrm";

// Each item name must match an entry of the menu tree in MainMenuFrm.cpp exactly. A name that is
// not found there gives connect a null sender, and the command is then never run.
const Command kCommands[] = {
    {"mnuImportSageCustomer", kMain, Normal, [] { ImportWith("Import Sage Customers"); }},
    {"mnuImportSageSupplier", kMain, Normal, [] { ImportWith("Import Sage Suppliers"); }},
    {"mnuSageImportSel", kMain, Normal, [] { ImportWith("Import Sage Contacts"); }},
    {"mnuFileExpCust", "OstrevanBas", Hourglass, &ExportCustomerData},
    {"mnuFileExpInv", kMain, Hourglass, [] { Openers::Open(QStringLiteral("Export Transactions")); }},
    {"mnuPrintSetup", kMain, Normal, &PrintSetup},
    {"mnuMainOptions", kMain, Normal, &MainOptions},
    {"mnuLabelDesigner", kMain, Normal, [] { Openers::Open(QStringLiteral("Label Designer")); }},
    {"sageSettingsMnu", kMain, Hourglass, &SageConnection},
    {"dbSettingsMnu", kMain, Normal, [] { OstrevanBas::DBConnect(); }},
    {"pwdSettingsMnu", kMain, Hourglass, &ChangePassword},
    {"mnuRefreshAll", kMain, Hourglass,
     [] {
         // The empty category marks a refresh of everything; RefreshCategory passes an upper-case
         // name in the same place.
         if (SignedInAdmin()) Openers::Open(QStringLiteral("Refresh Stock"), QString());
     }},
    {"mnuRefreshCategory", kMain, Normal, &RefreshCategory},
    {"mnuOptionsPreview", kMain, Normal, &PreviewInvoice},
    {"mnuOptionsPreview2", kMain, Normal, &PreviewPurchaseOrder},
    {"mnuFixInvoiceItems", kMain, Hourglass, &FixInvoiceItems},
    {"mnuFixReleasedInvoiceItems", kMain, Normal, &FixReleasedInvoiceItems},
    {"mnuDunmarrow", kMain, Normal, &RunAccountsLink},
    {"mnuReportViewer", kMain, Normal, [] { OstrevanBas::GetReportViewer(false); }},
    {"mnuHelpOpenManual", kMain, Normal, [] { MainMenuBas::OpenManual(); }},
};

} // namespace

// Needs the menu actions and Toolbar1 to exist, so the constructor calls it after BuildMenus.
void MainMenuFrm::ConnectMenuCommands()
{
    for (const Command &c : kCommands) {
        const QString item = QString::fromLatin1(c.item);
        // The row is captured by value, so the handler does not depend on the loop's reference;
        // the strings it points to are literals and last as long as the program.
        connect(menuItem(item), &QAction::triggered, this, [this, c, item] {
            // Declared outside Guarded, so the wait pointer is dropped when the handler ends,
            // whether the command succeeded or its failure was caught. The optional lets a Normal
            // command run without creating one.
            std::optional<WaitPointer> wait;
            if (c.pointer == Hourglass) wait.emplace(this);
            Guarded(QString::fromLatin1(c.module), item, c.run);
        });
    }

    // A single connection to the toolbar serves whatever actions it holds at the time of the
    // click, so buttons can be replaced without connecting them again.
    connect(Toolbar1, &QToolBar::actionTriggered, this, &MainMenuFrm::Toolbar1_ButtonClick);
    connect(menuItem(QStringLiteral("stockCategoryMnu(0)")), &QAction::triggered, this,
            [this] { stockCategoryMnu_Click(0); });
    connect(menuItem(QStringLiteral("mnuSingleItem")), &QAction::triggered, this, &MainMenuFrm::mnuSingleItem_Click);
    connect(menuItem(QStringLiteral("mnuMultiItems")), &QAction::triggered, this, &MainMenuFrm::mnuMultiItems_Click);
    connect(menuItem(QStringLiteral("mnuDirectItems")), &QAction::triggered, this,
            &MainMenuFrm::mnuDirectItems_Click);
}
