/*
 * Collects the values of the HTML order from the company row, the two parties and the order's
 * lines, and stops at the first piece that is not found. The lines come from the database, but
 * net, carriage, surcharge, gross and the taxes come from the editor's boxes, so the caller should
 * have saved the order if the two are to agree. The result is unescaped text; HtmlDocument does
 * the escaping. OrderEmailAddress stands apart and runs its own query.
 */
#include "purchasing/OrderMail.h"

#include "core/Currency.h"
#include "core/Lookups.h"
#include "purchasing/PurchaseOrders.h"

using OstrevanBas::ContactList;

namespace Purchasing {

namespace {

// A database cell as the document shows it: null is empty.
QString cell(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

ComposedHtmlOrder ComposeHtmlOrder(const HtmlOrderInput &in, QSqlDatabase db)
{
    ComposedHtmlOrder out;
    // Hands back the whole result with whatever was filled in so far, so a caller must look at the
    // refusal before using the order.
    auto refuse = [&](HtmlOrderRefusal why) {
        out.refusal = why;
        return out;
    };
    const auto company = Db::FirstRow(QStringLiteral("SELECT * FROM company_details"), {}, db);
    if (!company) return refuse(HtmlOrderRefusal::NoCompany);
    auto cv = [&](const char *c) { return company->value(QString::fromLatin1(c)); };
    HtmlOrder &o = out.order;
    o.direct = in.direct;
    o.companyName = cell(cv("Name"));
    // Built once and used on either side: it is the first party's address on a direct order, and
    // the second party's on the others.
    const QStringList companyAddress = CompanyAddressParts(
        cv("Street_1"), {cv("Street_2"), cv("Town"), cv("County"), cv("Country"), cv("Post_Code")});
    if (!cv("Tel").isNull()) o.telPart = QStringLiteral("TEL: ") + cv("Tel").toString();
    if (!cv("Fax").isNull()) o.faxPart = QStringLiteral("FAX: ") + cv("Fax").toString();
    o.vatNumber = cell(cv("VAT_No"));

    // Declared outside the branch because the delivery address is needed again further down, after
    // the lines and the invoice have been checked.
    std::optional<QVariantMap> salesOrder;
    if (o.direct) {
        o.firstPartyName = o.companyName;
        o.firstPartyAddress = companyAddress;
        salesOrder = Db::FirstRow(QStringLiteral("SELECT Customer_No, Delivery_Address FROM sales_order WHERE "
                                                 "Sales_Order_No = ?"),
                                  {in.salesOrderNo.trimmed()}, db);
        if (!salesOrder) return refuse(HtmlOrderRefusal::NoSalesOrder);
        const auto contact = Db::FirstRow(QStringLiteral("SELECT Contact_Name FROM Contacts WHERE Account_No = ?"),
                                          {salesOrder->value(QStringLiteral("Customer_No"))}, db);
        if (!contact) return refuse(HtmlOrderRefusal::NoCustomer);
        o.secondPartyLine = cell(contact->value(QStringLiteral("Contact_Name")));
    } else {
        const QString key = in.supplierNo.trimmed().toUpper();
        // The first supplier whose account number matches wins, ignoring case and outer blanks.
        // When none matches, the name and address simply stay empty; that is no refusal. Columns 3
        // to 8 are added as six address parts, blank ones included, and each part takes a line of
        // its own in the document.
        for (int i = 0; i < ContactList.rowCount(); ++i) {
            if (ContactList.text(0, i) == QLatin1String("Supplier") && ContactList.text(2, i).trimmed().toUpper() == key) {
                o.firstPartyName = ContactList.text(1, i);
                for (int c = 3; c <= 8; ++c) o.firstPartyAddress << ContactList.text(c, i);
                break;
            }
        }
        o.secondPartyLine = in.user.toUpper();
        o.secondPartyAddress = companyAddress;
    }
    const auto lines = Db::Rows(QStringLiteral("SELECT Quantity, Manufacturer, Model_No, Specification, Unit_Price, "
                                               "Total_Price FROM purchase_order_items WHERE PO_No = ?"),
                                {in.poNoText.trimmed()}, db);
    // Tested before the invoice, so a direct order lacking both lines and an invoice is refused
    // with NoItems.
    if (lines.isEmpty()) return refuse(HtmlOrderRefusal::NoItems);
    if (o.direct) {
        const QVariant invoice = Db::Scalar(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?"),
                                            {in.salesOrderNo.trimmed()}, db);
        if (!invoice.isValid()) return refuse(HtmlOrderRefusal::NoInvoice);
        o.number = invoice.toString();
        const QVariant address = salesOrder->value(QStringLiteral("Delivery_Address"));
        // Only a null delivery address falls back to the company's own address.
        if (address.isNull()) {
            o.secondPartyAddress = companyAddress;
        } else {
            o.useDeliveryAddress = true;
            o.deliveryAddress = address.toString();
        }
    } else {
        o.number = QString::number(in.poNo);
    }
    for (const auto &l : lines) {
        HtmlLine h;
        h.quantity = QString::number(l.value(QStringLiteral("Quantity")).toLongLong());
        h.manufacturer = cell(l.value(QStringLiteral("Manufacturer")));
        h.model = cell(l.value(QStringLiteral("Model_No")));
        h.specification = cell(l.value(QStringLiteral("Specification")));
        h.unitPrice = PlainNumber(Currency::fromVariant(l.value(QStringLiteral("Unit_Price"))));
        h.totalPrice = PlainNumber(Currency::fromVariant(l.value(QStringLiteral("Total_Price"))));
        o.lines << h;
    }
    // Called after the last possible refusal, so nobody is asked for a logo for a document that
    // will not be made. Without a function the path stays empty.
    if (in.logoPath) o.logoPath = in.logoPath();
    o.date = in.today.toString(QStringLiteral("dd/MM/yyyy"));
    o.net = in.net;
    o.carriage = in.carriage;
    o.surcharge = in.surcharge;
    o.gross = in.gross;
    // Adds the goods and carriage taxes, counting a box that does not convert as zero: "17.50" and
    // "1.75" print as 19.25.
    const Currency vat = NumberOf(in.tax).value_or(Currency()) + NumberOf(in.carriageTax).value_or(Currency());
    o.vatTotal = RoundCurrency(vat, 2).toString(2);
    o.vatRate = in.vatRate.isEmpty() ? QStringLiteral("17.5") : in.vatRate;
    return out;
}

QString OrderEmailAddress(const QString &supplierNo, bool direct, const QString &salesOrderNo, QSqlDatabase db)
{
    QString sql = QStringLiteral("SELECT Email FROM Contacts WHERE IDREF = ?");
    QVariantList binds{OstrevanBas::ContactIdRef(supplierNo, QStringLiteral("Supplier"))};
    // The sales order test joins the same WHERE clause, so its bind has to follow the contact's.
    // When the sales order is gone the query finds no row, and cell turns the missing value into
    // empty text.
    if (direct) {
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM sales_order WHERE Sales_Order_No = ?)");
        binds << salesOrderNo.trimmed();
    }
    return cell(Db::Scalar(sql, binds, db));
}

} // namespace Purchasing
