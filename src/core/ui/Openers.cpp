#include "core/ui/Openers.h"

#include "core/ui/Shell.h"

#include <QMenu>
#include <map>

namespace Openers {

namespace {

// Every word the main window opens. Each part of the program fills in its own words
// (Register<Subsystem>Openers); a word nobody filled opens nothing.
std::map<QString, Opener> &table()
{
    static std::map<QString, Opener> t = [] {
        std::map<QString, Opener> words;
        for (const char *word : {
                 // Toolbar buttons.
                 "Customer", "Supplier", "Prospect",
                 "Sales",     // SalesOrderFrm, to the front
                 "Invoices",  // InvoiceFrm at the top left, to the front
                 "Purchases", // POMainFrm at the top left, to the front
                 "Stock",     // stockMainFrm to the front on tab arg + 1 (arg: category index)
                 "Returns",   // returnsFrm at the top left, to the front
                 "Credits",   // creditsFrm at the top left, to the front
                 "Reports",   // GetReportViewer(true), then Report2frm at the top left
                 "Item Check",
                 "Despatch", // DespatchFrm at the top left, to the front
                 // The booking-in popup.
                 "Single Barcoded Item", // BookInFrm (for the open sales order when it asked)
                 "Multiple Items",       // AddStockFrm for a new quantity line
                 "Direct Items",         // AddStockFrm for a new drop-shipped line
                 // Settings.
                 "Options",
                 "Label Designer", // frmLabelDesigner, modal
                 "Change Password",
                 // Stock maintenance (arg: the category, or the sales order number).
                 "Refresh Stock", "Fix Invoice Items", "Fix Released Items",
                 // Printed previews (arg: the order number, already checked to exist).
                 "Sales Order Preview",    // SalesOrderRpt, portrait, maximised
                 "Purchase Order Preview", // PurchaseOrderRpt, maximised
                 // The accounts link.
                 "Sage Connect",               // SageConnect
                 "Import Sage Customers",      // GetSageCustomers2
                 "Import Sage Suppliers",      // GetSageSuppliers2
                 "Import Sage Contacts",       // frmSageContacts
                 "Select Customers to Export", // PrepareCustomerExport
                 "Export All Customers",       // ExportAllCustomers
                 "Export New Customers",       // ExportNewCustomers
                 "Export Transactions"})       // SageExport
            words.emplace(QString::fromLatin1(word), Opener());
        return words;
    }();
    return t;
}

} // namespace

std::function<void(QMenu *, const QPoint &)> PopupMenu = [](QMenu *menu, const QPoint &pos) { menu->exec(pos); };
std::function<void()> BookingInFromToolbar;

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

QStringList Words()
{
    QStringList words;
    for (const auto &entry : table()) words << entry.first;
    return words;
}

Opener Replace(const QString &word, Opener opener)
{
    Opener previous = Find(word);
    table()[word] = std::move(opener);
    return previous;
}

} // namespace Openers
