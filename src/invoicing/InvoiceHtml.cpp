/*
 * Builds an invoice as one HTML string from database rows and the window's texts, and prepares the
 * bytes and name for saving it. ComposeInvoiceHtml reads the company, then the customer, then the
 * lines, and starts on the markup only when all three exist. Expected gaps come back as an
 * HtmlRefusal, which RefusalText turns into a message, while unusable values throw AppError.
 * Values are escaped as they are read or appended, so the fixed markup around them stays intact.
 */
#include "invoicing/InvoiceHtml.h"

#include "data/AppError.h"
#include "core/Currency.h"
#include "core/HtmlMail.h"
#include "core/Lookups.h"

#include <QSqlQuery>
#include <limits>

namespace Invoicing {

namespace {

using ErrorNumber::Overflow;

using HtmlMail::Escape;

// A value the document cannot do without.
QString required(const QVariant &v, const char *what)
{
    // Only Null is turned away; an empty text that is not Null passes and prints as nothing.
    if (v.isNull()) throw AppError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(QLatin1String(what)));
    return v.toString();
}

// Spaces around the number are accepted, so " 57 " gives 57. Empty text, "5.5", "57a" and numbers
// beyond the range of int throw.
int wholeNumber(const QString &text, const char *what)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) throw AppError(ErrorNumber::Generic, QStringLiteral("Type mismatch (%1)").arg(QLatin1String(what)));
    return n;
}

// The three descriptive texts are already escaped when stored here. Escaping them again while
// writing the rows would show "&amp;" where the data has "&".
struct Line {
    qint64 quantity;
    QString manufacturer, model, specification, price, value;
};

} // namespace

QString RefusalText(HtmlRefusal refusal)
{
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // refusal without a message. None falls through to the empty string.
    switch (refusal) {
    case HtmlRefusal::NoCompany: return QStringLiteral("Please fill in your Company Details");
    case HtmlRefusal::NoCustomer: return QStringLiteral("Could not find Customer in Database");
    case HtmlRefusal::NoItems: return QStringLiteral("No Items found for this Invoice!,");
    case HtmlRefusal::None: break;
    }
    return QString();
}

// The order of the checks decides which refusal is reported when several things are absent:
// company first, then customer, then lines. A refusal is returned, but an AppError leaves the
// function at once and the caller gets no HtmlInvoice at all.
HtmlInvoice ComposeInvoiceHtml(const HtmlInvoiceInput &in, QSqlDatabase db)
{
    HtmlInvoice out;
    const auto company = Db::FirstRow(QStringLiteral("SELECT * FROM company_details LIMIT 1"), {}, db);
    if (!company) {
        out.refusal = HtmlRefusal::NoCompany;
        return out;
    }
    // Hands back the raw QVariant, since the code below has to tell Null from empty text; the
    // customer's counterpart returns text instead.
    const auto co = [&](const char *c) { return company->value(QString::fromLatin1(c)); };
    const QString companyName = Escape(required(co("Name"), "company name"));
    QString companyAddress = Escape(Db::Text(co("Street_1")).trimmed());
    // A Null part is dropped together with its line break, whereas a part that is empty but not
    // Null still leaves a blank line.
    for (const char *c : {"Street_2", "Town", "County", "Country", "Post_Code"})
        if (!co(c).isNull()) companyAddress += QStringLiteral("<BR>") + Escape(co(c).toString().trimmed());
    // Label and number stand or fall together: a Null column leaves no bare "TEL: " behind.
    const QString tel = co("Tel").isNull() ? QString() : QStringLiteral("TEL: ") + Escape(co("Tel").toString());
    const QString fax = co("Fax").isNull() ? QString() : QStringLiteral("FAX: ") + Escape(co("Fax").toString());
    const QString vatNo = Escape(Db::Text(co("VAT_No")));

    const auto customer = Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"),
                                       {OstrevanBas::ContactIdRef(in.customerNo, QStringLiteral("CUSTOMER"))}, db);
    if (!customer) {
        out.refusal = HtmlRefusal::NoCustomer;
        return out;
    }
    const auto cu = [&](const char *c) { return Db::Text(customer->value(QString::fromLatin1(c))); };
    // Set before the lines are read, so a NoItems refusal still carries the address.
    out.email = cu("Email");
    const QString customerName = Escape(required(customer->value(QStringLiteral("Account_Name")), "customer name"));
    QString customerAddress = Escape(cu("Street"));
    // Tested as text, so empty parts vanish here too: "1 High St", an empty Street_1 and "Leeds"
    // give "1 High St<BR>Leeds".
    for (const char *c : {"Street_1", "Town", "County", "Country", "Post_Code"})
        if (!cu(c).isEmpty()) customerAddress += QStringLiteral("<BR>") + Escape(cu(c));

    // Parsed to an int and printed from it, so "0057" appears as 57. A bad number throws only
    // after the company and customer have been found.
    const int invoiceNo = wholeNumber(in.invoiceNo, "invoice number");
    QList<Line> lines;
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT Quantity, Manufacturer, Model_Name, Specification, Sales_Price, Value "
                                          "FROM invoice_items WHERE Sales_Order_No = ?"),
                           {wholeNumber(in.salesOrderNo, "sales order number")}, db);
    while (q.next()) {
        Line l;
        l.quantity = required(q.value(0), "quantity").toLongLong();
        // The quantity is held in 64 bits for this test, so an excessive value is seen as it is
        // and not wrapped round: 32767 passes, 32768 throws.
        if (l.quantity < std::numeric_limits<qint16>::min() || l.quantity > std::numeric_limits<qint16>::max())
            throw AppError(Overflow, QStringLiteral("Overflow"));
        l.manufacturer = Escape(required(q.value(1), "manufacturer"));
        l.model = Escape(required(q.value(2), "model"));
        l.specification = Escape(required(q.value(3), "specification"));
        // Prices in the general number form: 12.5, 100, 99.99.
        l.price = Currency::fromVariant(required(q.value(4), "sales price")).toDbText();
        l.value = Currency::fromVariant(required(q.value(5), "value")).toDbText();
        lines.append(l);
    }
    // Checked before the logo is requested, so the callback does not run for an invoice that is
    // going to be refused.
    if (lines.isEmpty()) {
        out.refusal = HtmlRefusal::NoItems;
        return out;
    }

    // Calling an empty std::function would throw, so a caller that sets no callback gets an empty
    // image source instead.
    const QString logo = in.logoPath ? in.logoPath() : QString();
    // The markup is cut wherever a value goes in, so tags opened in one literal are often closed
    // in a later one. Keep the appends in order, and move a value only together with the literals
    // on both sides of it.
    QString d;
    d += QStringLiteral("<HTML><HEAD><TITLE>Invoice</TITLE><BODY><font face='Arial, Helvetica, sans-serif'><table style='width: 90%;'><TR vAlign=top align=middle><TD colSpan=6><P><IMG alt='Logo' src='");
    d += Escape(logo);
    d += QStringLiteral("' border=0><BR>");
    d += QStringLiteral("<font size=2><B>");
    d += companyName;
    d += QStringLiteral("</B></FONT><B><FONT size=2><BR>");
    d += tel;
    d += QStringLiteral(" - ");
    d += fax;
    d += QStringLiteral("</FONT></B></P>");
    d += QStringLiteral("<TABLE width='90%' border=0><TR><TD width='50%' height=20><P><FONT size=2><B>");
    d += QStringLiteral("Invoice to:");
    d += QStringLiteral("</B></FONT></P></TD><TD colSpan=2 height=20></TD><TD width='50%' height=20><FONT size=2><B>");
    d += QStringLiteral("</B></FONT></TD><TD width='50%' height=20></TD></TR><TR><TD width='26%' height=20><FONT size=2><B>");
    d += customerName;
    d += QStringLiteral("</B></FONT></TD>");
    d += QStringLiteral("<TD colSpan=2 height=20></TD><TD colSpan=2 height=20><FONT size=2><B>");
    d += companyName;
    d += QStringLiteral("</B></FONT></TD></TR><TR><TD width='50%' height=20><FONT size=2><B>");
    d += customerAddress;
    d += QStringLiteral("</B></FONT></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20><FONT size=2><B>");
    d += companyAddress;
    d += QStringLiteral("<BR></B></FONT></TD></TR><TR><TD width='26%' height=20><FONT size=2></FONT></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20><FONT size=2></FONT></TD></TR><TR><TD width='26%' height=20></TD><TD colSpan=2 height=20></TD><TD colSpan=2 height=20></TD></TR><TR>");
    d += QStringLiteral("<TD width='26%'height=20></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20>&nbsp;</TD></TR></TABLE><TABLE width='90%' border=0><TR><TD colSpan=2><FONT size=2><B>Tax Date : </B></FONT><FONT size=2>");
    // The format is fixed as day, month, year, so 3 April prints as 03/04. An invalid date prints
    // as nothing.
    d += in.taxDate.toString(QStringLiteral("dd/MM/yyyy"));
    d += QStringLiteral("</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR><TR><TD colSpan=2><FONT size=2>");
    d += QStringLiteral("<B>Invoice No :</B></FONT><FONT size=2>");
    d += QString::number(invoiceNo);
    d += QStringLiteral("</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR><TR><TD colSpan=2>&nbsp;</TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR>");
    d += QStringLiteral("<TR><TD width='5%'><FONT size=2><B>QTY</B></FONT></TD><TD width='56%'><FONT size=2><B>Description</B></FONT></TD><TD width='11%'><FONT size=2><B>Unit price</B></FONT></TD><TD width='14%'><FONT size=2></FONT></TD><TD width='14%'><FONT size=2><B>Subtotal</B></FONT></TD></TR>");
    // One table row for each line, in the order the query returned them; the SELECT asks for no
    // particular order.
    for (const Line &l : lines) {
        d += QStringLiteral("<TR><TD width='5%'><FONT size=2>");
        d += QString::number(l.quantity);
        d += QStringLiteral("</FONT></TD><TD width='56%'><FONT size=2>");
        // Joined with non-breaking spaces and appended as stored, the parts having been escaped on
        // reading.
        d += l.manufacturer + QStringLiteral("&nbsp;") + l.model + QStringLiteral("&nbsp;") + l.specification;
        d += QStringLiteral("</FONT></TD><TD width='11%'><FONT size=2>\u00A3");
        d += l.price;
        d += QStringLiteral("</FONT></TD><TD width='14%'><FONT size=2>&nbsp;</FONT></TD><TD width='14%'><FONT size=2>\u00A3");
        d += l.value;
        d += QStringLiteral("</FONT></TD></TR>");
    }
    d += QStringLiteral("</TABLE></TD></TR>");
    d += QStringLiteral("<TR vAlign=top align=middle><TD colSpan=6 height=100></TD></TR><TR vAlign=top align=middle><TD colSpan=6 height=189><TABLE width='90%' border=0><TR><TD vAlign=top align=left rowSpan=5><P><FONT size=2>");
    d += QStringLiteral("<BR></FONT></P><P><FONT size=2>Contact Tel -");
    d += QStringLiteral("<BR>Mobile Tel - <BR>Works Tel - </FONT></P></TD><TD rowSpan=5>&nbsp;</TD>");
    d += QStringLiteral("<TD width='14 '><FONT size=2><B>Sub Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    // The five amounts below are the window's own texts, neither parsed nor added up from the rows
    // above. A change to the line query therefore does not alter them. They are escaped here
    // because they reach this point as plain text.
    d += Escape(in.totalsNet);
    d += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Carriage</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += Escape(in.carriageNet);
    d += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Card Charge</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += Escape(in.surcharge);
    d += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>VAT @ 17.5% </B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += Escape(in.totalTax);
    d += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += Escape(in.gross);
    d += QStringLiteral("</FONT></TD></TR></TABLE></TD></TR><TR vAlign=top align=middle><TD colSpan=6><P><FONT size=1>VAT No: ");
    d += vatNo;
    d += QStringLiteral("</FONT></P><P><FONT  size=1><FONT></P></TD></TR></TABLE></font></BODY></HTML>");
    // Assigned only once the whole text is built, which is what keeps the document empty on each
    // refusal.
    out.document = d;
    return out;
}

// The old bytes are kept exactly as they were; only the new document is converted. The closing CR
// LF makes the next appended document start on its own line.
QByteArray AppendedDocument(const QByteArray &old, const QString &document)
{
    return old + HtmlMail::ToWindows1252(document) + QByteArrayLiteral("\r\n");
}

// The time goes down to the minute only: invoice 57 offered at 14:05:10 and again at 14:05:50 gets
// the same name.
QString OfferedFileName(int invoiceNo, const QDateTime &now)
{
    return QStringLiteral("Invoice_%1_%2.html").arg(invoiceNo).arg(now.toString(QStringLiteral("ddMMyy_HH_mm")));
}

} // namespace Invoicing
