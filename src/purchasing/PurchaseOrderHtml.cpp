/*
 * Builds the order or invoice page as one string, appending fixed markup and escaped values in the
 * order they appear on the page. HtmlDocument works only from the HtmlOrder it is given and looks
 * nothing up; HtmlDocumentBytes encodes its result, and HtmlFileName supplies a name to go with
 * it. A tag opened in one literal is often closed several literals later, so a piece cannot be
 * moved or dropped without checking its neighbours.
 */
#include "purchasing/PurchaseOrderHtml.h"

#include "core/HtmlMail.h"

#include <QVariant>

namespace Purchasing {

namespace {

// Each value put into the page passes through here, because a name or specification may hold
// characters such as "&" or "<" that a mail client would otherwise read as markup.
QString e(const QString &text) { return HtmlMail::Escape(text); }

QString joined(const QStringList &parts)
{
    // The parts are escaped before they are joined; escaping afterwards would turn the line breaks
    // themselves into visible text.
    QStringList escaped;
    for (const QString &p : parts) escaped << e(p);
    return escaped.join(QStringLiteral("<br>"));
}

} // namespace

QStringList CompanyAddressParts(const QVariant &street1, const QList<QVariant> &others)
{
    QStringList parts{street1.isNull() ? QString() : street1.toString().trimmed()};
    // Null parts are dropped and empty ones kept. A null street followed by "", "Leeds" and null
    // gives three parts: "", "" and "Leeds".
    for (const QVariant &v : others)
        if (!v.isNull()) parts << v.toString().trimmed();
    return parts;
}

QString HtmlDocument(const HtmlOrder &o)
{
    QString d;
    d += QStringLiteral("<HTML><HEAD><TITLE>Purchase Order</TITLE><BODY><font face='Arial, Helvetica, sans-serif'><TABLE style='width: 90%;'><TR vAlign=top align=middle><TD colSpan=6><P><IMG alt='Logo' src='");
    d += e(o.logoPath);
    d += QStringLiteral("' border=0><BR>");
    d += QStringLiteral("<font size=2><B>");
    d += e(o.companyName);
    d += QStringLiteral("</B></FONT><B><FONT size=2><BR>");
    d += e(o.telPart);
    // The dash is fixed text, so it also appears when one or both of the numbers are missing.
    d += QStringLiteral(" - ");
    d += e(o.faxPart);
    d += QStringLiteral("</FONT></B></P>");
    d += QStringLiteral("<TABLE width='90%' border=0><TR><TD width='50%' height=20><P><FONT size=2><B>");
    // On a direct order the left column is the company being invoiced and the right one the
    // customer receiving the goods. Otherwise the left is the supplier and the right the user
    // ordering, above the company's address.
    d += o.direct ? QStringLiteral("Invoice to:") : QStringLiteral("Order:");
    d += QStringLiteral("</B></FONT></P></TD><TD colSpan=2 height=20></TD><TD width='50%' height=20><FONT size=2><B>");
    d += o.direct ? QStringLiteral("Delivery to: ") : QStringLiteral("From: ");
    d += QStringLiteral("</B></FONT></TD><TD width='50%' height=20></TD></TR><TR><TD width='26%' height=20><FONT size=2><B>");
    d += e(o.firstPartyName);
    d += QStringLiteral("</B></FONT></TD>");
    d += QStringLiteral("<TD colSpan=2 height=20></TD><TD colSpan=2 height=20><FONT size=2><B>");
    d += e(o.secondPartyLine);
    d += QStringLiteral("</B></FONT></TD></TR><TR><TD width='50%' height=20><FONT size=2><B>");
    d += joined(o.firstPartyAddress);
    d += QStringLiteral("</B></FONT></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20><FONT size=2><B>");
    // The address is escaped first and its carriage returns replaced afterwards, so that the
    // inserted breaks stay markup. The line feed of a CR LF pair is left in, which HTML shows as
    // plain white space.
    if (o.useDeliveryAddress)
        d += e(o.deliveryAddress).replace(QLatin1Char('\r'), QStringLiteral("<BR>"));
    else
        d += joined(o.secondPartyAddress);
    d += QStringLiteral("<BR></B></FONT></TD></TR><TR><TD width='26%' height=20><FONT size=2></FONT></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20><FONT size=2></FONT></TD></TR><TR><TD width='26%' height=20></TD><TD colSpan=2 height=20></TD><TD colSpan=2 height=20></TD></TR><TR>");
    d += QStringLiteral("<TD width='26%'height=20></TD><TD colSpan=2 height=20>&nbsp;</TD><TD colSpan=2 height=20>&nbsp;</TD></TR></TABLE><TABLE width='90%' border=0><TR><TD colSpan=2><FONT size=2><B>Tax Date : </B></FONT><FONT size=2>");
    d += e(o.date);
    d += QStringLiteral("</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR><TR><TD colSpan=2><FONT size=2>");
    // Both captions close the font opened by the literal before and open a new one, so the number
    // follows in normal weight and the closing tag in the next literal still has its partner. A
    // changed caption must keep this pairing.
    d += (o.direct ? QStringLiteral("<B>Invoice No :</B></FONT><FONT size=2>") : QStringLiteral("<B>Purchase No :</B></FONT><FONT size=2>")) + e(o.number);
    d += QStringLiteral("</FONT></TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR><TR><TD colSpan=2>&nbsp;</TD><TD width='11%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD><TD width='14%'>&nbsp;</TD></TR>");
    d += QStringLiteral("<TR><TD width='5%'><FONT size=2><B>QTY</B></FONT></TD><TD width='56%'><FONT size=2><B>Description</B></FONT></TD><TD width='11%'><FONT size=2><B>Unit price</B></FONT></TD><TD width='14%'><FONT size=2></FONT></TD><TD width='14%'><FONT size=2><B>Subtotal</B></FONT></TD></TR>");
    // One table row for each line, in list order. HtmlOrder carries no currency, so the pound sign
    // is fixed text here and before the totals; writing it as a code point keeps it independent of
    // the source file's encoding.
    for (const HtmlLine &l : o.lines) {
        d += QStringLiteral("<TR><TD width='5%'><FONT size=2>") + e(l.quantity) +
             QStringLiteral("</FONT></TD><TD width='56%'><FONT size=2>") + e(l.manufacturer) + QStringLiteral("&nbsp;") +
             e(l.model) + QStringLiteral("&nbsp;") + e(l.specification) +
             QStringLiteral("</FONT></TD><TD width='11%'><FONT size=2>\u00A3") + e(l.unitPrice) +
             QStringLiteral("</FONT></TD><TD width='14%'><FONT size=2>&nbsp;</FONT></TD><TD width='14%'><FONT size=2>\u00A3") +
             e(l.totalPrice) + QStringLiteral("</FONT></TD></TR>");
    }
    d += QStringLiteral("</TABLE></TD></TR>");
    d += QStringLiteral("<TR vAlign=top align=middle><TD colSpan=6 height=189></TD></TR><TR vAlign=top align=middle><TD colSpan=6 height=189><TABLE width='90%' border=0><TR><TD vAlign=top align=left rowSpan=5><P><FONT size=2>");
    d += QStringLiteral("<BR></FONT></P><P><FONT size=2>Contact Tel -");
    d += QStringLiteral("<BR>Mobile Tel - <BR>Works Tel - </FONT></P></TD><TD rowSpan=5>&nbsp;</TD>");
    d += QStringLiteral("<TD width='14 '><FONT size=2><B>Sub Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += e(o.net);
    d += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Carriage</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += e(o.carriage);
    d += QStringLiteral("</FONT></TD><TR><TD width='14%'><FONT size=2><B>Card Charge</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += e(o.surcharge);
    // The rate is only a caption. The amount after it is the whole VAT, the tax on carriage
    // included, so it need not equal that percentage of the sub total.
    d += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>VAT @ ") + e(o.vatRate) +
         QStringLiteral("% </B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += e(o.vatTotal);
    d += QStringLiteral("</FONT></TD></TR><TR><TD width='14%'><FONT size=2><B>Total</B></FONT></TD><TD width='14%'><FONT size=2>\u00A3");
    d += e(o.gross);
    d += QStringLiteral("</FONT></TD></TR></TABLE></TD></TR><TR vAlign=top align=middle><TD colSpan=6><P><FONT size=1>");
    d += e(o.vatNumber);
    d += QStringLiteral("</FONT></P><P><FONT  size=1><FONT></P></TD></TR></TABLE></font></BODY></HTML>");
    d += QStringLiteral("\r\n");
    return d;
}

// Encoding is the last step, over the finished page, so the fixed text and the values go through
// the same conversion. The pound signs become the single byte A3.
QByteArray HtmlDocumentBytes(const HtmlOrder &order) { return HtmlMail::ToWindows1252(HtmlDocument(order)); }

QString HtmlFileName(bool direct, const QString &number, const QDateTime &when)
{
    // The time goes down to the minute, so two documents for the same number within one minute get
    // the same name. In the pattern MM is the month and mm the minutes. The number is inserted as
    // it is and must be fit for a file name.
    return (direct ? QStringLiteral("Invoice_") : QStringLiteral("Purchase_")) + number + QLatin1Char('_') +
           when.toString(QStringLiteral("ddMMyy_HH_mm")) + QStringLiteral(".html");
}

} // namespace Purchasing
