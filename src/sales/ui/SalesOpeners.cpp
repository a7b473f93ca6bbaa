#include "sales/ui/SalesOpeners.h"

#include "contacts/ContactsBas.h"
#include "mainwindow/ui/Openers.h"
#include "sales/ui/SalesAllocationUi.h"
#include "sales/ui/SalesOrderFrm.h"

#include <QLineEdit>

void RegisterSalesOpeners()
{
    Openers::Register(QStringLiteral("Sales"), [](const QVariant &) { SalesOrderFrm::Open(); });
    Contacts::SetSalesHandOver([](const QString &accountNo, const QString &accountName) {
        SalesOrderFrm *w = SalesOrderFrm::Instance();
        if (!w) return;
        w->custNo = accountNo;
        w->custName = accountName;
        w->txtCustomer->setText(accountName);
        w->CustDetailsInit();
    });
    SalesUi::InstallAllocationHooks();
}
