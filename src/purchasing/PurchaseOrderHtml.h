#pragma once
// The HTML purchase order handed to the mail client (an invoice for a direct order).
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Purchasing {

struct HtmlLine {
    QString quantity, manufacturer, model, specification, unitPrice, totalPrice;
};

// Every value as it is to be shown, not yet escaped; the addresses are lists of
// their parts (joined with <br> here).
struct HtmlOrder {
    bool direct = false;
    QString logoPath, companyName, telPart, faxPart, vatNumber;
    QString firstPartyName;
    QStringList firstPartyAddress;
    QString secondPartyLine;
    QStringList secondPartyAddress; // joined with "<br>"
    QString deliveryAddress;        // direct orders: the sales order's delivery address (CR becomes <BR>)
    bool useDeliveryAddress = false;
    QString number;                 // order number, or the invoice number of a direct order
    QString date;
    QList<HtmlLine> lines;
    QString net, carriage, surcharge, vatTotal, gross;
    QString vatRate; // the goods rate shown in the VAT caption ("17.5")
};

// The company address parts: Street_1 (empty when null), then each of the others
// that is set, so a stored empty part still opens its own line.
QStringList CompanyAddressParts(const QVariant &street1, const QList<QVariant> &others);

// The document as one text followed by CR LF.
QString HtmlDocument(const HtmlOrder &order);
// The document's bytes (Windows-1252, outside characters as numeric references).
QByteArray HtmlDocumentBytes(const HtmlOrder &order);
// "Purchase_1234_141226_09_05.html", or "Invoice_..." for a direct order.
QString HtmlFileName(bool direct, const QString &number, const QDateTime &when);

} // namespace Purchasing
