#include "despatch/ui/DespatchOpeners.h"

#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "despatch/HandOver.h"
#include "despatch/ui/DespatchFrm.h"
#include "core/ui/Openers.h"
#include "purchasing/ui/POrderFrm.h"
#include "sales/ui/SalesOrderFrm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

using namespace OstrevanBas;

namespace DespatchUi {

void HandOverOrder(SalesOrderFrm *w)
{
    // Someone else's order: nothing, and nothing said.
    if (!IsAdmin && CurrentUser.toUpper() != w->txtSalesPerson->text().trimmed().toUpper()) return;
    if (w->txtSalesPerson->text().trimmed().isEmpty()) w->txtSalesPerson->setText(CurrentUser);
    if (w->txtCustomerNo1[0]->text().isEmpty()) {
        Seams::MsgBox(QStringLiteral("Customer No cannot be empty!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                      QStringLiteral("Invalid Entry"));
        return;
    }
    if (w->cboPaymentType->currentText().isEmpty()) {
        Seams::MsgBox(QStringLiteral("Payment Type has not been selected!"), Seams::Icon::Exclamation,
                      Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
        return;
    }
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Sales_Order_No = ? LIMIT 1"), {w->currentSONum})
             .isValid()) {
        Seams::MsgBox(QStringLiteral("There are no items in the Sales Order!"), Seams::Icon::Exclamation,
                      Seams::Buttons::OK, QStringLiteral("Invalid Order"));
        return;
    }
    Despatch::HandOverResult r;
    {
        HourGlass wait;
        WindowLock freeze(w);
        const Sales::OrderHeader header = w->Header();
        w->txtSecurityCode->clear();
        r = Despatch::HandOverOrder(w->currentSONum, header, w->Charges());
    }
    if (!r.ok) {
        // Rolled back already: the message comes after.
        if (!r.message.isEmpty()) Seams::MsgBox(r.message, Seams::Icon::Exclamation, Seams::Buttons::OK, r.title);
        return;
    }
    w->despatchNo = r.despatchNo;
    if (!r.directPOs.isEmpty()) {
        MultiplePOsForOrder = r.directPOs.size() > 1;
        Purchasing::ShowPurchaseOrder(int(r.directPOs.first()));
    }
    w->salesOrderTab->setCurrentIndex(0);
    w->currentSONum = 0;
    w->SetSOList();
    Seams::MsgBox(r.message);
}

void RegisterDespatchOpeners()
{
    Openers::Register(QStringLiteral("Despatch"), [](const QVariant &) {
        Guarded(DespatchFrm::FormName, DespatchFrm::FormName, [] { DespatchFrm::Open(); });
    });
    SalesOrderFrm::DespatchHandOver = [](SalesOrderFrm *w) { HandOverOrder(w); };
}

} // namespace DespatchUi
