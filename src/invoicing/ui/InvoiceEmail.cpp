// The invoice window's HTML invoice and its hand-over to the mail client.
#include "invoicing/ui/InvoiceFrm.h"

#include "core/CompanyDetails.h"
#include "core/Handler.h"
#include "core/HtmlMail.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "invoicing/InvoiceHtml.h"
#include "invoicing/Invoicing.h"
#include "core/ui/Openers.h"
#include "core/WholeFile.h"

#include <QFile>
#include <QLineEdit>
#include <QUrl>

bool InvoiceFrm::CreateEmail()
{
    bool written = false;
    Guarded(FormName, QStringLiteral("CreateEmail"), [&] {
        Invoicing::HtmlInvoiceInput in;
        in.invoiceNo = txtInvoiceNo->text();
        in.salesOrderNo = txtSalesOrderNo->text();
        in.customerNo = txtCustomerNo1->text();
        in.totalsNet = txtTotalsNet->text();
        in.carriageNet = txtCarriageNet->text();
        in.surcharge = txtSurcharge->text();
        in.totalTax = txtTotalTax->text();
        in.gross = txtGross->text();
        in.taxDate = Seams::Today();
        in.logoPath = [] { return OstrevanBas::GetLogoLink(); };
        const Invoicing::HtmlInvoice html = Invoicing::ComposeInvoiceHtml(in);
        if (html.refusal != Invoicing::HtmlRefusal::NoCompany && html.refusal != Invoicing::HtmlRefusal::NoCustomer)
            emailAddress = html.email;
        if (html.refusal != Invoicing::HtmlRefusal::None) {
            const QString text = Invoicing::RefusalText(html.refusal);
            if (html.refusal == Invoicing::HtmlRefusal::NoCompany) {
                Seams::MsgBox(text, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid"));
                if (OstrevanBas::IsAdmin) Openers::Open(QStringLiteral("Options"), 2);
            } else {
                Seams::MsgBox(text, Seams::Icon::Exclamation);
            }
            return;
        }
        htmlPath = Invoicing::OfferedFileName(Invoicing::WholeNumber(in.invoiceNo).value_or(0), Seams::Now());
        Seams::FileChoice choice;
        choice.filter = QStringLiteral("HTML Files(*.html)");
        choice.fileName = htmlPath;
        const QString chosen = Seams::current().saveFile(choice);
        if (chosen.isEmpty()) return;
        htmlPath = chosen;
        QByteArray old;
        QFile existing(chosen);
        if (existing.exists()) {
            if (!existing.open(QIODevice::ReadOnly))
                throw AppError(ErrorNumber::Generic, existing.errorString());
            old = existing.readAll();
        }
        const Outcome saved = WholeFile::Write(chosen, Invoicing::AppendedDocument(old, html.document));
        if (!saved) throw AppError(saved.number, saved.text);
        // Written: a note of what the file could not keep is told, and the file is not written again.
        if (!saved.text.isEmpty()) Seams::MsgBox(saved.text, saved.icon);
        written = true;
    });
    return written;
}

void InvoiceFrm::cbtEmail_Click()
{
    OstrevanBas::HourGlass wait;
    // Each click starts afresh: a refused or cancelled write sends nobody's file.
    htmlPath.clear();
    emailAddress.clear();
    if (!CreateEmail()) return;
    Guarded(FormName, QStringLiteral("cbtEmail"), [&] {
        if (Seams::MsgBox(QStringLiteral("Do you wish to preview the invoice?"), Seams::Icon::None,
                          Seams::Buttons::YesNo, QStringLiteral("Query")) == Seams::Answer::Yes)
            Seams::current().openUrl(QUrl::fromLocalFile(htmlPath).toString());
        if (Seams::MsgBox(QStringLiteral("Do you wish to send the Email?"), Seams::Icon::None, Seams::Buttons::YesNo,
                          QStringLiteral("Query")) != Seams::Answer::Yes)
            return;
        bool alter = true;
        if (emailAddress.isEmpty() || emailAddress == QLatin1String("NULL")) {
            Seams::MsgBox(QStringLiteral("No Email address is assigned"), Seams::Icon::None, Seams::Buttons::OK,
                          QStringLiteral("Info"));
        } else {
            alter = Seams::MsgBox(QStringLiteral("Do you wish to alter the Email address ") + emailAddress +
                                      QStringLiteral(" ?"),
                                  Seams::Icon::None, Seams::Buttons::YesNo, QStringLiteral("Query")) == Seams::Answer::Yes;
        }
        if (alter)
            emailAddress = Seams::InputBox(QStringLiteral("Please input the Email address here:"), QStringLiteral("Query"))
                               .value_or(QString())
                               .trimmed();
        const QString subject =
            Seams::InputBox(QStringLiteral("Please input a subject for the Email:"), QStringLiteral("Subject"))
                .value_or(QString());
        if (!emailAddress.isEmpty() && !HtmlMail::IsSingleAddress(emailAddress)) {
            Seams::MsgBox(QStringLiteral("\"%1\" is not one e-mail address: the invoice was saved but not sent.")
                              .arg(emailAddress),
                          Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Info"));
            return;
        }
        Seams::current().openUrl(HtmlMail::MailtoLink(emailAddress, subject, htmlPath));
    });
}
