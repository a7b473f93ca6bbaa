#include "mainwindow/ui/Openers.h"

#include "contacts/ui/ContactsOpeners.h"
#include "core/ui/Forms.h"
#include "core/ui/changePwdFrm.h"
#include "core/ui/frmProgress.h"
#include "mainwindow/ui/ItemCheck.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "settings/ui/frmOptions.h"
#include "stock/SalesOrderRepair.h"
#include "stock/ui/StockProgress.h"

#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <map>

namespace Openers {

namespace {

Opener contacts(const char *type)
{
    return [type](const QVariant &) { Contacts::OpenContacts(QString::fromLatin1(type)); };
}

// Recounts the stock lines of a category (empty: all) with the progress window up.
void refreshStock(const QVariant &category) { StockUi::RefreshQtyShowingProgress(category.toString()); }

// Every word the main window opens, with its opener once that window exists.
std::map<QString, Opener> &table()
{
    static std::map<QString, Opener> t = {
        // Toolbar buttons.
        {QStringLiteral("Customer"), contacts("Customer")},
        {QStringLiteral("Supplier"), contacts("Supplier")},
        {QStringLiteral("Prospect"), contacts("Prospect")},
        {QStringLiteral("Sales"), {}},      // SalesOrderFrm, to the front
        {QStringLiteral("Invoices"), {}},   // InvoiceFrm at the top left, to the front
        {QStringLiteral("Purchases"), {}},  // POMainFrm at the top left, to the front
        {QStringLiteral("Stock"), {}},      // stockMainFrm to the front on tab arg + 1 (arg: category index)
        {QStringLiteral("Returns"), {}},    // returnsFrm at the top left, to the front
        {QStringLiteral("Credits"), {}},    // creditsFrm at the top left, to the front
        {QStringLiteral("Reports"), {}},    // GetReportViewer(true), then Report2frm at the top left
        {QStringLiteral("Item Check"), [](const QVariant &) { OpenItemCheck(); }},
        {QStringLiteral("Despatch"), {}},   // DespatchFrm at the top left, to the front
        // The booking-in popup.
        {QStringLiteral("Single Barcoded Item"), {}}, // BookInFrm (for the open sales order when it asked)
        {QStringLiteral("Multiple Items"), {}},       // AddStockFrm for a new quantity line
        {QStringLiteral("Direct Items"), {}},         // AddStockFrm for a new drop-shipped line
        // Settings.
        {QStringLiteral("Options"), [](const QVariant &) { Forms::ShowChild(Forms::Load<frmOptions>(QStringLiteral("frmOptions"))); }},
        {QStringLiteral("Label Designer"), {}},  // frmLabelDesigner, modal
        {QStringLiteral("Change Password"), [](const QVariant &) { changePwdFrm::Show(); }},
        // Stock maintenance (arg: the category, or the sales order number).
        {QStringLiteral("Refresh Stock"), &refreshStock},
        {QStringLiteral("Fix Invoice Items"), [](const QVariant &n) { Stock::FixInvoiceItems(n.toInt()); }},
        {QStringLiteral("Fix Released Items"), [](const QVariant &n) { Stock::FixReleasedInvoiceItems(n.toInt()); }},
        // Printed previews (arg: the order number, already checked to exist).
        {QStringLiteral("Sales Order Preview"), {}},    // SalesOrderRpt, portrait, maximised
        {QStringLiteral("Purchase Order Preview"), {}}, // PurchaseOrderRpt, maximised
        // The accounts link.
        {QStringLiteral("Sage Connect"), {}},               // SageConnect
        {QStringLiteral("Import Sage Customers"), {}},      // GetSageCustomers2
        {QStringLiteral("Import Sage Suppliers"), {}},      // GetSageSuppliers2
        {QStringLiteral("Import Sage Contacts"), {}},       // frmSageContacts
        {QStringLiteral("Select Customers to Export"), {}}, // PrepareCustomerExport
        {QStringLiteral("Export All Customers"), {}},       // ExportAllCustomers
        {QStringLiteral("Export New Customers"), {}},       // ExportNewCustomers
        {QStringLiteral("Export Transactions"), {}},        // SageExport
    };
    return t;
}

} // namespace

std::function<void(QMenu *, const QPoint &)> PopupMenu = [](QMenu *menu, const QPoint &pos) { menu->exec(pos); };

Opener Find(const QString &word)
{
    const auto it = table().find(word);
    return it == table().end() ? Opener() : it->second;
}

bool Open(const QString &word, const QVariant &arg)
{
    const Opener opener = Find(word);
    if (!opener) {
        SetStatusText(word + QStringLiteral(" is not available yet."));
        return false;
    }
    opener(arg);
    return true;
}

void Register(const QString &word, Opener opener)
{
    table()[word] = std::move(opener);
}

Opener Replace(const QString &word, Opener opener)
{
    Opener previous = Find(word);
    table()[word] = std::move(opener);
    return previous;
}

} // namespace Openers
