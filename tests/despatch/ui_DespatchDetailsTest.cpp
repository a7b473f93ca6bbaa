// A unit's despatch details: the buttons need their rights and read only whole numbers.
#include "DespatchFixture.h"

#include "core/ui/Forms.h"
#include "core/ui/Shell.h"
#include "despatch/ui/despatchDetailsFrm.h"

#include <QLineEdit>
#include <QPushButton>

class DespatchDetailsTest : public DespatchTest {};

TEST_F(DespatchDetailsTest, TheButtonsNeedTheirRightsAndNeverOpenNumberZero)
{
    const qint64 order = addOrder();
    const qint64 no = addDespatch(order);
    despatchDetailsFrm *d = despatchDetailsFrm::Load();
    for (QLineEdit *e : {d->txtPicker, d->txtCustomer, d->txtInvoiceNo, d->txtDespatchNo, d->txtDespatchDate,
                         d->txtSalesOrderNo})
        EXPECT_TRUE(e->isReadOnly());
    d->txtSalesOrderNo->setText(QString::number(order));
    d->txtInvoiceNo->setText(QStringLiteral("0"));
    d->txtDespatchNo->setText(QString::number(no));

    // Without the Invoices right nothing is looked up or said.
    OstrevanBas::UserRights = OstrevanBas::Right::All & ~OstrevanBas::Right::Invoices;
    d->cbtInvoice->click();
    EXPECT_TRUE(seams->messages.isEmpty());
    OstrevanBas::UserRights = OstrevanBas::Right::All;
    d->cbtInvoice->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Item has not been Despatched yet"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Request"));

    // A despatch number not found says so; no invoice window opens on number 0.
    seams->clear();
    d->txtDespatchNo->setText(QStringLiteral("424242"));
    d->cbtInvoice->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Despatch 424242 could not be found."));
    EXPECT_EQ(Forms::Find(QStringLiteral("InvoiceFrm")), nullptr);

    // Without the Sales right the order is not opened.
    OstrevanBas::CanSell = false;
    d->txtDespatchNo->setText(QStringLiteral("0"));
    d->cbtSalesOrder->click();
    EXPECT_EQ(Forms::Find(QStringLiteral("SalesOrderFrm")), nullptr);
    OstrevanBas::CanSell = true;
    d->cbtSalesOrder->click();
    EXPECT_NE(Forms::Find(QStringLiteral("SalesOrderFrm")), nullptr);
}
