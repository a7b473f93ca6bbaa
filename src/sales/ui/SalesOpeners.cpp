#include "sales/ui/SalesOpeners.h"

#include "contacts/ContactsBas.h"
#include "core/OstrevanBas.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Openers.h"
#include "purchasing/SalesOrderLink.h"
#include "sales/ui/ProFormaOrder.h"
#include "sales/ui/SalesAllocationOpeners.h"
#include "sales/ui/SalesOrderFrm.h"

#include <QLineEdit>
#include <QTabWidget>

void RegisterSalesOpeners()
{
    Openers::Register(QStringLiteral("Sales"), [](const QVariant &) { SalesOrderFrm::Open(); });
    // Another window's opening of an order (the unit's despatch details): shown whatever its
    // owner, through the order view; changes still ask the owner rule.
    Openers::Register(QStringLiteral("Sales Order"), [](const QVariant &n) {
        SalesOrderFrm *w = SalesOrderFrm::Open();
        OstrevanBas::WindowLock freeze(w);
        w->salesOrderTab->setCurrentIndex(1);
        w->currentSONum = n.toLongLong();
        w->CallSOView();
        w->custNo = w->txtCustomerNo1[0]->text();
        w->custName.clear();
        w->CustDetailsInit();
        // Found by number, the customer leaves the account boxes empty: the order's stay.
        for (QLineEdit *box : w->txtCustomerNo1) box->setText(w->custNo);
        w->SetSOItems();
    });
    Openers::Register(QStringLiteral("Pro Forma"), [](const QVariant &n) { Sales::ShowProFormaOrder(n.toLongLong()); });
    Contacts::SetSalesHandOver([](const QString &accountNo, const QString &accountName) {
        if (SalesOrderFrm *w = SalesOrderFrm::Instance()) w->TakeNewCustomer(accountNo, accountName);
    });
    SalesUi::InstallAllocationHooks();
    Purchasing::SalesOrderLink link;
    link.openOrderNumber = [] {
        SalesOrderFrm *w = SalesOrderFrm::Instance();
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
