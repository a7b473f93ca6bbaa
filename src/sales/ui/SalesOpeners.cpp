/*
 * Registers the callbacks through which the main window, the contact editor, the stock windows and
 * purchasing reach the sales windows. Callbacks that work on an open order ask for the window's
 * instance when they run, not when they are registered, so registration can come before the window
 * exists. Without a window they do nothing, or answer 0 or false.
 */
#include "sales/ui/SalesOpeners.h"

#include "contacts/ContactsBas.h"
#include "core/ui/Openers.h"
#include "purchasing/SalesOrderLink.h"
#include "sales/ui/ProFormaOrder.h"
#include "sales/ui/SalesAllocationOpeners.h"
#include "sales/ui/SalesOrderFrm.h"

void RegisterSalesOpeners()
{
    Openers::Register(QStringLiteral("Sales"), [](const QVariant &) { SalesOrderFrm::Open(); });
    Openers::Register(QStringLiteral("Sales Order"),
                      [](const QVariant &n) { SalesOrderFrm::Open()->ShowOrder(n.toLongLong()); });
    Openers::Register(QStringLiteral("Pro Forma"), [](const QVariant &n) { Sales::ShowProFormaOrder(n.toLongLong()); });
    Contacts::SetSalesHandOver([](const QString &accountNo, const QString &accountName) {
        if (SalesOrderFrm *w = SalesOrderFrm::Instance()) w->TakeNewCustomer(accountNo, accountName);
    });
    SalesUi::InstallAllocationHooks();
    Purchasing::SalesOrderLink link;
    link.openOrderNumber = [] {
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        // Zero stands for no open order. The test is "above 0" because SetSOItems sets
        // currentSONum to -1000 when no order is shown.
        return w && w->currentSONum > 0 ? int(w->currentSONum) : 0;
    };
    link.newSalesItem = [] {
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        return w && w->newSalesItem;
    };
    // The request lasts until the order is closed or replaced, the window unloaded, or
    // stock is booked in from the toolbar.
    Openers::BookingInFromToolbar = [] {
        if (SalesOrderFrm *w = SalesOrderFrm::Instance()) w->ClearNewSalesItem();
    };
    link.reloadItems = [] {
        if (SalesOrderFrm *w = SalesOrderFrm::Instance()) {
            w->SetSOItems();
            w->AddItemValues();
        }
    };
    Purchasing::SetSalesOrderLink(std::move(link));
}
