#include "sales/ui/SalesOpeners.h"

#include "contacts/ContactsBas.h"
#include "core/OstrevanBas.h"
#include "mainwindow/ui/Openers.h"
#include "purchasing/SalesOrderLink.h"
#include "sales/ui/ProFormaOrder.h"
#include "sales/ui/SalesAllocationUi.h"
#include "sales/ui/SalesOrderFrm.h"

#include <QLineEdit>

void RegisterSalesOpeners()
{
    Openers::Register(QStringLiteral("Sales"), [](const QVariant &) { SalesOrderFrm::Open(); });
    Openers::Register(QStringLiteral("Pro Forma"), [](const QVariant &n) { Sales::ShowProFormaOrder(n.toLongLong()); });
    Contacts::SetSalesHandOver([](const QString &accountNo, const QString &accountName) {
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        if (!w) return;
        w->custNo = accountNo;
        w->custName = accountName;
        w->txtCustomer->setText(accountName);
        w->CustDetailsInit();
    });
    SalesUi::InstallAllocationHooks();
    Purchasing::SalesOrderLink link;
    link.openOrderNumber = [] {
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        return w && w->currentSONum > 0 ? int(w->currentSONum) : 0;
    };
    // The toolbar's "Booking In" clears the booking flag, and with it the request.
    link.newSalesItem = [] {
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        if (!w) return false;
        if (!OstrevanBas::BookForSalesOrder) w->newSalesItem = false;
        return w->newSalesItem;
    };
    link.reloadItems = [] {
        if (SalesOrderFrm *w = SalesOrderFrm::Instance()) {
            w->SetSOItems();
            w->AddItemValues();
        }
    };
    Purchasing::SetSalesOrderLink(std::move(link));
}
