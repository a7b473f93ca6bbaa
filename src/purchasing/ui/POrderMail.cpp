// The purchase order editor's HTML document and its hand-over to the mail client.
#include "purchasing/ui/POrderFrm.h"

#include "core/CompanyDetails.h"
#include "core/Handler.h"
#include "core/HtmlMail.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/WholeFile.h"
#include "core/ui/Openers.h"
#include "core/ui/Forms.h"
#include "purchasing/OrderMail.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QUrl>

using namespace OstrevanBas;

namespace {
const QString FormName = QStringLiteral("POrderFrm");
}

bool POrderFrm::CreateEmail()
{
    bool written = false;
    Guarded(FormName, QStringLiteral("CreateEmail"), [&] {
        Purchasing::HtmlOrderInput in;
        in.poNo = poNo;
        in.direct = isDirectOrder;
        in.poNoText = txtPONo->text();
        in.salesOrderNo = txtSalesOrder->text();
        in.supplierNo = supplierTxt->text();
        in.user = CurrentUser;
        in.net = txtNet->text();
        in.carriage = txtCarriageNet->text();
        in.surcharge = txtSurchargeAmount->text();
        in.gross = txtGross->text();
        in.tax = txtTax->text();
        in.carriageTax = txtCarriageTax->text();
        in.vatRate = cboSalesTax->currentText();
        in.today = Seams::Today();
        in.logoPath = [] { return GetLogoLink(); };
        const Purchasing::ComposedHtmlOrder html = Purchasing::ComposeHtmlOrder(in);
        // A direct order's document is the invoice of its sales order: without it there is nothing to send.
        auto cannotGo = [&](const QString &why) {
            Seams::MsgBox(QStringLiteral("This Purchase Order cannot be sent by Email: ") + why.arg(in.salesOrderNo.trimmed()),
                          Seams::Icon::Exclamation);
        };
        switch (html.refusal) {
        case Purchasing::HtmlOrderRefusal::None: break;
        case Purchasing::HtmlOrderRefusal::NoCompany:
            Seams::MsgBox(QStringLiteral("Please fill in your Company Details"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, QStringLiteral("Invalid"));
            if (IsAdmin) Openers::Open(QStringLiteral("Options"), 2);
            return;
        case Purchasing::HtmlOrderRefusal::NoItems:
            Seams::MsgBox(QStringLiteral("No Items found for this Purchase Order!,"), Seams::Icon::Exclamation);
            return;
        case Purchasing::HtmlOrderRefusal::NoSalesOrder: cannotGo(QStringLiteral("Sales Order %1 does not exist.")); return;
        case Purchasing::HtmlOrderRefusal::NoCustomer:
            cannotGo(QStringLiteral("the Customer of Sales Order %1 cannot be found."));
            return;
        case Purchasing::HtmlOrderRefusal::NoInvoice: cannotGo(QStringLiteral("Sales Order %1 has no Invoice.")); return;
        }
        const Purchasing::HtmlOrder &o = html.order;
        const QString proposed = Purchasing::HtmlFileName(o.direct, o.number, Seams::Now());
        const QString path = Seams::current().saveFile(
            {QString(), QStringLiteral("HTML Files(*.html)"), proposed});
        if (path.isEmpty()) return; // cancelled: nothing written
        const Outcome saved = WholeFile::Write(path, Purchasing::HtmlDocumentBytes(o));
        if (!saved) throw AppError(saved.number, saved.text);
        if (!saved.text.isEmpty()) Seams::MsgBox(saved.text, saved.icon);
        emailFile = path;
        written = true;
    });
    return written;
}

void POrderFrm::cmdEmail_Click()
{
    Guarded(FormName, QStringLiteral("cmdEmail"), [&] {
        QString address = Purchasing::OrderEmailAddress(supplierTxt->text(), isDirectOrder, txtSalesOrder->text());
        emailFile.clear();
        if (!CreateEmail()) return;
        const QString what = isDirectOrder ? QStringLiteral("Invoice") : QStringLiteral("Purchase Order");
        if (Seams::MsgBox(QStringLiteral("Do you want to preview the %1?").arg(what), Seams::Icon::None, Seams::Buttons::YesNo,
                          QStringLiteral("Query")) == Seams::Answer::Yes) {
            Seams::MsgBox(QStringLiteral("Close the Explorer window to return to Ostrevan"), Seams::Icon::Information);
            QApplication::processEvents();
            Seams::current().openUrl(QUrl::fromLocalFile(emailFile).toString());
        }
        if (Seams::MsgBox(QStringLiteral("Do you wish to send the Email?"), Seams::Icon::None, Seams::Buttons::YesNo,
                          QStringLiteral("Query")) != Seams::Answer::Yes)
            return;
        bool askAddress = false;
        if (address.isEmpty() || address == QLatin1String("NULL")) {
            Seams::MsgBox(QStringLiteral("No Email address is assigned"), Seams::Icon::None, Seams::Buttons::OK,
                          QStringLiteral("Info"));
            askAddress = true;
        } else {
            askAddress = Seams::MsgBox(QStringLiteral("Do you want to alter the Email address %1 ?").arg(address),
                                       Seams::Icon::None, Seams::Buttons::YesNo, QStringLiteral("Query")) == Seams::Answer::Yes;
        }
        if (askAddress)
            address = Seams::InputBox(QStringLiteral("Please input the Email address here:"), QStringLiteral("Query")).value_or(QString());
        const QString subject =
            Seams::InputBox(QStringLiteral("Please input a subject for the Email:"), QStringLiteral("Subject")).value_or(QString());
        Seams::current().openUrl(HtmlMail::MailtoLink(address, subject, QDir::toNativeSeparators(emailFile)));
    });
}
