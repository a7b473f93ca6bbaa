#pragma once
// The HTML invoice handed to the mail client: composed from the invoice window's
// totals as shown, the company, the customer and the invoice lines.
#include "data/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>

namespace Invoicing {

// What the writing takes from the window, as the boxes show it.
struct HtmlInvoiceInput {
    QString invoiceNo, salesOrderNo, customerNo;
    QString totalsNet, carriageNet, surcharge, totalTax, gross;
    // Asked for the logo's path once the company, customer and lines are there.
    std::function<QString()> logoPath;
    QDate taxDate;
};

enum class HtmlRefusal { None, NoCompany, NoCustomer, NoItems };

struct HtmlInvoice {
    HtmlRefusal refusal = HtmlRefusal::None;
    QString email;    // the customer's address, once the customer was found
    QString document; // one line, every value escaped
};

// Composes the document. A refusal leaves the document empty; a Null among the values
// the document needs, or a quantity beyond 16 bits, throws AppError.
HtmlInvoice ComposeInvoiceHtml(const HtmlInvoiceInput &in, QSqlDatabase db = Db::ControlCN());

// The refusal's message text and title.
QString RefusalText(HtmlRefusal refusal);

// The file's new content: what it held, then the document in Windows-1252 and CR LF.
QByteArray AppendedDocument(const QByteArray &old, const QString &document);

// "Invoice_57_131226_14_05.html".
QString OfferedFileName(int invoiceNo, const QDateTime &now);

} // namespace Invoicing
