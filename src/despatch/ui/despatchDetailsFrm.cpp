/*
 * Looks up the goods-out details of one barcode and shows them in a small fixed window, from which
 * the invoice or the sales order can be opened. ShowGoodsOut is the way in: it loads the window,
 * clears and fills the boxes and shows it. After that the boxes are the window's only record of
 * the unit, as the buttons read the numbers back from their text, with 0 meaning no number. Each
 * of the two opening buttons first tests its own right and does nothing without it.
 */
#include "despatch/ui/despatchDetailsFrm.h"

#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "invoicing/Invoicing.h"
#include "stock/GoodsOut.h"
#include "core/ui/WindowEntries.h"
#include "core/ui/Openers.h"
#include "core/ui/StockUiHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString FormName = QStringLiteral("despatchDetailsFrm");

using OstrevanBas::px;

} // namespace

despatchDetailsFrm::despatchDetailsFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Despatch Details"));
    StockUi::UseWindowFont(this);
    setFixedSize(px(3720), px(4290));

    // The top given is the box's own, and the caption goes 240 above it: Picker's box at 360 has
    // its caption at 120.
    auto box = [&](const char *name, const QString &caption, int top) {
        auto *l = new QLabel(caption, this);
        l->setGeometry(px(120), px(top - 240), px(1815), px(240));
        auto *e = StockUi::Named<QLineEdit>(this, name);
        e->setGeometry(px(120), px(top), px(1815), px(285));
        // What the boxes show is read from the records; nothing here saves a change.
        e->setReadOnly(true);
        return e;
    };
    txtPicker = box("txtPicker", QStringLiteral("Picker"), 360);
    txtCustomer = box("txtCustomer", QStringLiteral("Customer"), 1080);
    txtInvoiceNo = box("txtInvoiceNo", QStringLiteral("Invoice No"), 1800);
    txtDespatchNo = box("txtDespatchNo", QStringLiteral("Despatch No"), 2520);
    txtDespatchDate = box("txtDespatchDate", QStringLiteral("Despatch Date"), 3240);
    txtSalesOrderNo = box("txtSalesOrderNo", QStringLiteral("Sales Order No"), 3840);

    auto button = [&](const char *name, const QString &caption, int top) {
        auto *b = StockUi::Named<QPushButton>(this, name);
        b->setText(caption);
        b->setGeometry(px(2400), px(top), px(1215), px(375));
        return b;
    };
    cbtClose = button("cbtClose", QStringLiteral("Close"), 120);
    QFont bold = cbtClose->font();
    bold.setBold(true);
    cbtClose->setFont(bold);
    cbtInvoice = button("cbtInvoice", QStringLiteral("Invoice"), 600);
    cbtSalesOrder = button("cbtSalesOrder", QStringLiteral("Sales Order"), 1080);
    connect(cbtClose, &QPushButton::clicked, this, &despatchDetailsFrm::cbtClose_Click);
    connect(cbtInvoice, &QPushButton::clicked, this, &despatchDetailsFrm::cbtInvoice_Click);
    connect(cbtSalesOrder, &QPushButton::clicked, this, &despatchDetailsFrm::cbtSalesOrder_Click);
}

despatchDetailsFrm *despatchDetailsFrm::Load() { return Forms::Load<despatchDetailsFrm>(FormName); }

void despatchDetailsFrm::cbtClose_Click()
{
    Guarded(FormName, QStringLiteral("cbtClose"), [&] { Forms::Unload(this); });
}

void despatchDetailsFrm::cbtInvoice_Click()
{
    if (!OstrevanBas::HasRight(OstrevanBas::Right::Invoices)) return;
    Guarded(FormName, QStringLiteral("cbtInvoice"), [&] {
        OstrevanBas::HourGlass wait;
        // A box that holds no whole number, or "0", holds no number.
        const auto number = [](QLineEdit *box) { return Invoicing::WholeNumber(box->text()).value_or(0); };
        int invoiceNo = number(txtInvoiceNo);
        // With no invoice number shown, the invoice is looked up through the despatch. With
        // neither number there is nothing to go by, and the click ends quietly.
        if (invoiceNo == 0) {
            const int despatchNo = number(txtDespatchNo);
            if (despatchNo == 0) return;
            // There are three outcomes: no value when the despatch is not found, 0 when it has no
            // invoice yet, otherwise the invoice number.
            const auto invoiced = Invoicing::DespatchInvoice(despatchNo);
            if (!invoiced) {
                Seams::MsgBox(QStringLiteral("Despatch %1 could not be found.").arg(despatchNo), Seams::Icon::Information,
                              Seams::Buttons::OK, QStringLiteral("Invalid Request"));
                return;
            }
            if (*invoiced == 0) {
                Seams::MsgBox(QStringLiteral("This Item has not been Despatched yet"), Seams::Icon::Information,
                              Seams::Buttons::OK, QStringLiteral("Invalid Request"));
                return;
            }
            invoiceNo = *invoiced;
            // Keeping the number in the box spares the next click this lookup, and
            // cbtSalesOrder_Click then treats the unit as invoiced.
            txtInvoiceNo->setText(QString::number(invoiceNo));
        }
        Invoicing::OpenInvoiceWindow(invoiceNo, number(txtSalesOrderNo));
    });
}

void despatchDetailsFrm::cbtSalesOrder_Click()
{
    if (!OstrevanBas::CanSell) return;
    Guarded(FormName, QStringLiteral("cbtSalesOrder"), [&] {
        bool isNumber = false;
        const qint64 order = txtSalesOrderNo->text().trimmed().toLongLong(&isNumber);
        // Text that is no number, and the "0" that ShowGoodsOut writes for a unit without an
        // order, both end here without a message.
        if (!isNumber || order == 0) return;
        OstrevanBas::HourGlass wait;
        const auto number = [](QLineEdit *box) { return box->text().trimmed().toLongLong() != 0; };
        // An invoiced unit goes straight on to its order. The checks inside are for units without
        // an invoice: one that has a despatch stops, and one that has neither depends on the
        // order's status.
        if (!number(txtInvoiceNo)) {
            // A unit in a despatch not yet invoiced: nothing to open.
            if (number(txtDespatchNo)) return;
            const QVariant status =
                Db::Scalar(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {order});
            // Only a status that is present and differs from "Pending" blocks the order. A null
            // status, or no such order row, passes through to the opener.
            if (status.isValid() && !status.isNull() && status.toString() != QLatin1String("Pending")) {
                Seams::MsgBox(QStringLiteral("This Sales Order is complete. Please check the associated Invoice"),
                              Seams::Icon::Information);
                return;
            }
        }
        Openers::Open(QStringLiteral("Sales Order"), order);
    });
}

void DespatchUi::ShowGoodsOut(const QString &barcode)
{
    // The lookup comes before the window is loaded, so if it throws, no window has been opened or
    // changed.
    const Stock::GoodsOutDetails d = Stock::GoodsOut(barcode);
    despatchDetailsFrm *w = despatchDetailsFrm::Load();
    // Date, picker and customer are set below only when they have a value. Without this clearing,
    // a window that was already open could keep those of the unit shown before.
    for (QLineEdit *e : w->findChildren<QLineEdit *>()) e->clear();
    if (!d.despatchDate.isEmpty()) w->txtDespatchDate->setText(d.despatchDate);
    // The three numbers are written even when they are 0; the buttons rely on reading that "0" as
    // none.
    w->txtDespatchNo->setText(QString::number(d.despatchNo));
    w->txtInvoiceNo->setText(QString::number(d.invoiceNo));
    w->txtSalesOrderNo->setText(QString::number(d.salesOrderNo));
    if (!d.picker.isEmpty()) w->txtPicker->setText(d.picker);
    if (!d.customer.isEmpty()) w->txtCustomer->setText(d.customer);
    Forms::ShowChild(w);
}
