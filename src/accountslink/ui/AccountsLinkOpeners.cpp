/*
 * Registers the accounts-link commands as openers and runs the ledger imports and customer exports
 * behind them. A Progress object owns the progress window for one job and lends itself to the job
 * through callbacks that point back at it, so it must outlive that call. Import failures end here
 * as messages: for suppliers the window is closed first, for customers it stays up until the
 * import function returns.
 */
#include "accountslink/ui/AccountsLinkOpeners.h"

#include "accountslink/AccountsLink.h"
#include "accountslink/Exports.h"
#include "accountslink/SageImport.h"
#include "accountslink/ui/frmExportContacts.h"
#include "accountslink/ui/frmSageContacts.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/frmProgress.h"
#include "core/ui/Openers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>

namespace AccountsLinkUi {

using namespace AccountsLink;

namespace {

// The shared progress window for the length of one job.
class Progress {
public:
    ~Progress() { close(); }
    void open()
    {
        if (m_form) return;
        m_form = frmProgress::Open();
        m_form->progBar->setValue(0);
        // Lets the window paint before the job takes over the thread.
        QCoreApplication::processEvents();
    }
    void close()
    {
        if (m_form) Forms::Unload(m_form);
        m_form = nullptr;
    }
    // An export opens the window once its file is chosen.
    void setMaximum(int m)
    {
        open();
        // A QProgressBar whose range is 0 to 0 shows a busy indicator instead of progress, hence
        // the floor of 1.
        m_form->progBar->setMaximum(qMax(1, m));
    }
    // QProgressBar ignores a value beyond its range, so an overshoot is held to the end: with a
    // maximum of 10, a value of 12 shows as 10. Without a window this does nothing.
    void setValue(int v) { if (m_form) m_form->progBar->setValue(qMin(v, m_form->progBar->maximum())); }
    void step() { if (m_form) setValue(m_form->progBar->value() + 1); }
    ExportProgress exportCallbacks()
    {
        return {[this](int m) { setMaximum(m); }, [this] { step(); }};
    }

private:
    // Turns null if the form is deleted elsewhere, so later steps do nothing instead of touching a
    // dead window.
    QPointer<frmProgress> m_form;
};

const QString WrongNameMessage = QStringLiteral(
    "The Sage ODBC name is incorrect.\r\n"
    "Check Start menu; Programs; Administrative Tools; Data Sources (ODBC)\r\n"
    "and check the name of the Sage ODBC connector under the System DSN tab corresponds with the name set\r\n"
    "in Ostrevan Settings, Data tab.");

void showLoginRefused()
{
    Seams::MsgBox(QStringLiteral("Username or password was incorrect!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                  QStringLiteral("Connect Error"));
}

// Every accounts-link word needs a signed-in administrator, whoever calls it.
Openers::Opener adminOnly(std::function<void()> body)
{
    // The check sits inside the returned function, so it is made at each call for whoever is
    // signed in then, not once at registration.
    return [body = std::move(body)](const QVariant &) {
        if (!OstrevanBas::SignedInAdmin()) {
            Seams::MsgBox(QStringLiteral("Only an administrator can use the accounts link."), Seams::Icon::Exclamation);
            return;
        }
        body();
    };
}

} // namespace

void RunLedgerImport(Ledger ledger)
{
    const bool customers = ledger == Ledger::Customers;
    Progress progress;
    progress.open();
    try {
        ImportLedger(ledger, {[&](int m) { progress.setMaximum(m); }, [&](int v) { progress.setValue(v); }});
    } catch (const LedgerError &e) {
        // A wrong ODBC name brings the settings hint for suppliers only; for customers it goes to
        // ReportError with the remaining failures.
        if (e.kind() == LedgerFailure::LoginRefused) {
            // The customer import shows the message over its progress window.
            if (!customers) progress.close();
            showLoginRefused();
        } else if (e.kind() == LedgerFailure::WrongName && !customers) {
            progress.close();
            Seams::MsgBox(WrongNameMessage);
        } else if (customers) {
            OstrevanBas::ReportError(QStringLiteral("SageImport"), QStringLiteral("GetSageCustomers2"), e.number(), e.description());
        } else {
            progress.close();
            Seams::MsgBox(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(" : ") + e.description() +
                          QStringLiteral(" - Occurring in GetSageSuppliers2 Module"));
        }
    } catch (const AppError &e) {
        // Refusals from the row mapping, such as a Null balance, arrive here, before any contact
        // has been written.
        if (customers) {
            OstrevanBas::ReportError(QStringLiteral("SageImport"), QStringLiteral("GetSageCustomers2"), e.number(), e.description());
        } else {
            progress.close();
            Seams::MsgBox(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(" : ") + e.description() +
                          QStringLiteral(" - Occurring in GetSageSuppliers2 Module"));
        }
    }
}

void PrepareCustomerExport()
{
    // With no ODBC name set, the connection is skipped and the choice is still prepared.
    if (!GetSageODBC().isEmpty()) SageConnect();
    ExportChoice choice;
    {
        // The inner block ends the life of this object, so the progress window is gone before the
        // selection form is shown.
        Progress progress;
        progress.open();
        choice = PrepareExportChoice(progress.exportCallbacks());
    }
    frmExportContacts::Show(choice);
}

void RegisterAccountsLinkOpeners()
{
    Openers::Register(QStringLiteral("Sage Connect"), adminOnly([] { SageConnect(); }));
    Openers::Register(QStringLiteral("Import Sage Customers"), adminOnly([] { RunLedgerImport(Ledger::Customers); }));
    Openers::Register(QStringLiteral("Import Sage Suppliers"), adminOnly([] { RunLedgerImport(Ledger::Suppliers); }));
    Openers::Register(QStringLiteral("Import Sage Contacts"), adminOnly([] { frmSageContacts::Show(); }));
    Openers::Register(QStringLiteral("Select Customers to Export"), adminOnly(&PrepareCustomerExport));
    Openers::Register(QStringLiteral("Export All Customers"), adminOnly(&ExportAllCustomers));
    Openers::Register(QStringLiteral("Export New Customers"), adminOnly([] {
                          // Not opened here: the window appears when the export first calls
                          // setMaximum, and steps before that are ignored.
                          Progress progress;
                          ExportNewCustomers(progress.exportCallbacks());
                      }));
    Openers::Register(QStringLiteral("Export Transactions"), adminOnly([] { SageExport(); }));
}

} // namespace AccountsLinkUi
