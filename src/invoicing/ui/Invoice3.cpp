#include "invoicing/ui/Invoice3.h"

#include "core/CompanyDetails.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "reports/Letterhead.h"

#include <QSqlQuery>

namespace Invoice3 {

namespace {

using Reports::Font;
using Reports::Label;

const Font T8{QStringLiteral("Tahoma"), 8.25, false};
const Font T8B{QStringLiteral("Tahoma"), 8.25, true};
const Font T9B{QStringLiteral("Tahoma"), 9.75, true};

QString money(const QVariant &v) { return FormatMoney(Currency::fromVariant(v)); }

void layout(Reports::Report &r)
{
    r.title = Title;
    r.width = 10755;
    r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 560;
    r.font = Font{QStringLiteral("Arial"), 8.25, true};

    Reports::Band &h = r.reportHeader;
    h.height = 5145;
    h.add(Reports::Picture(QStringLiteral("Image1"), 0, 225, 3975, 1680));
    h.add(Label(QStringLiteral("lblTitle"), 6780, 225, 3180, 390, Title))
        .withFont(Font{QStringLiteral("Courier New"), 14.25, true, false, true});
    const struct { const char *name; int left, top, width, height; const Font *font; } fields[] = {
        {"lblContactName", 1125, 2235, 5115, 315, &T9B},
        {"lblCustomerName", 1125, 2550, 5085, 285, &T9B}, {"lblStreet", 1125, 2835, 5085, 285, &T9B},
        {"lblStreet_1", 1125, 3120, 5085, 285, &T9B},     {"lblTown", 1125, 3405, 5085, 285, &T9B},
        {"lblCustCounty", 1125, 3690, 5085, 285, &T9B},   {"lblCustPostCode", 1140, 3975, 5085, 285, &T9B},
        {"lblCustCountry", 1140, 4260, 5085, 285, &T9B},  {"lblInvoiceNo", 8925, 3075, 1530, 285, &T8},
        {"lblOrderDate", 8940, 3450, 1530, 285, &T8},     {"lblCustNo", 8940, 3825, 1530, 285, &T8},
        {"lblCustRef", 8955, 4215, 1515, 285, &T8},       {"lblDelRef", 8970, 4590, 1515, 285, &T8},
    };
    for (const auto &f : fields) {
        Reports::Item &item = h.add(Label(QString::fromLatin1(f.name), f.left, f.top, f.width, f.height));
        if (f.font) item.withFont(*f.font);
    }
    Reports::AddLetterhead(h, 6765, 645);
    h.add(Label(QStringLiteral("capInvoiceNo"), 6780, 3045, 1965, 285, QStringLiteral("Invoice Number"))).withFont(T8B);
    h.add(Label(QStringLiteral("capInvoiceDate"), 6780, 3435, 1215, 285, QStringLiteral("Invoice Date"))).withFont(T8B);
    h.add(Label(QStringLiteral("capAccount"), 6780, 3810, 2010, 285, QStringLiteral("Account Number"))).withFont(T8B);
    h.add(Label(QStringLiteral("capCustRef"), 6780, 4185, 2100, 285, QStringLiteral("Customer Reference")));
    h.add(Label(QStringLiteral("capDelRef"), 6780, 4590, 2115, 270, QStringLiteral("Delivery Reference")));

    Reports::Band &p = r.pageHeader;
    p.height = 420;
    p.add(Label(QStringLiteral("capBarcode"), 0, 90, 1290, 240, QStringLiteral("Barcode No:"))).withFont(T9B);
    p.add(Label(QStringLiteral("capDescription"), 1920, 90, 3945, 240, QStringLiteral("Description:"))).withFont(T9B);
    p.add(Label(QStringLiteral("capQuantity"), 7755, 90, 1080, 270, QStringLiteral("Quantity:"))).withFont(T9B);
    p.add(Label(QStringLiteral("capUnitPrice"), 8925, 90, 1290, 240, QStringLiteral("Unit Price:"))).withFont(T9B);
    p.add(Reports::Line(0, 345, 10755, 0));

    Reports::Band &d = r.detail;
    d.height = 720;
    d.add(Reports::Field(QStringLiteral("txtBarcodeNo"), 0, 165, 1440, 240, QStringLiteral("Barcode_No"))).withFont(T8);
    d.add(Reports::Field(QStringLiteral("txtManufacturer"), 1950, 165, 1440, 240, QStringLiteral("Manufacturer"))).withFont(T8);
    d.add(Reports::Field(QStringLiteral("txtModelName"), 3735, 150, 1560, 240, QStringLiteral("Model_Name"))).withFont(T8);
    d.add(Reports::Field(QStringLiteral("txtSerialNo"), 5445, 150, 2235, 240, QStringLiteral("Serial_No"))).withFont(T8);
    d.add(Reports::Field(QStringLiteral("txtQuantity"), 7905, 135, 780, 255, QStringLiteral("Quantity"))).withFont(T8);
    d.add(Reports::Field(QStringLiteral("txtSalesPrice"), 8925, 120, 1440, 240, QStringLiteral("Sales_Price")))
        .withFont(T8)
        .formatted(money);
    d.add(Reports::Field(QStringLiteral("txtSpecification"), 1950, 390, 6735, 285, QStringLiteral("Specification")))
        .withFont(T8)
        .growing();

    Reports::Band &f = r.pageFooter;
    f.height = 2895;
    f.add(Reports::Line(0, 60, 10755, 0));
    f.add(Label(QStringLiteral("lblNotes"), 0, 165, 7965, 540)).withFont(T8B);
    f.add(Label(QStringLiteral("lblCurrency"), 9585, 225, 1095, 225)).withFont(T8B);
    f.add(Label(QStringLiteral("capNet"), 8550, 510, 825, 240, QStringLiteral("Net:"))).withFont(T8B);
    f.add(Label(QStringLiteral("lblNet"), 9555, 510, 1140, 255)).withFont(T8);
    f.add(Label(QStringLiteral("lblDisclaimer"), 0, 765, 7965, 1395)).withFont(T8B);
    f.add(Label(QStringLiteral("capCarriage"), 8550, 855, 870, 240, QStringLiteral("Carriage:"))).withFont(T8B);
    f.add(Label(QStringLiteral("lblCarriageNet"), 9555, 870, 1170, 240)).withFont(T8);
    f.add(Label(QStringLiteral("capVAT"), 8550, 1200, 840, 240, QStringLiteral("VAT:"))).withFont(T8B);
    f.add(Label(QStringLiteral("lblTax"), 9555, 1215, 1170, 240)).withFont(T8);
    // 990 wide, not 885: "Surcharge:" needs 906 twips in this Tahoma bold.
    f.add(Label(QStringLiteral("lblSurcharge"), 8550, 1545, 990, 240)).withFont(T8B);
    f.add(Label(QStringLiteral("lblSurchargeAmount"), 9555, 1560, 1185, 255)).withFont(T8);
    f.add(Label(QStringLiteral("capTotal"), 8535, 1905, 885, 240, QStringLiteral("Total"))).withFont(T8B);
    f.add(Label(QStringLiteral("lblGross"), 9555, 1920, 1170, 240)).withFont(T8);
    r.reportFooter.height = 0;
}

} // namespace

Reports::Report Build(int salesOrderNo, Missing *missing, QSqlDatabase db)
{
    Reports::Report r;
    layout(r);
    Missing found = Missing::Nothing;
    QList<QVariantMap> lines = Db::Rows(QStringLiteral("SELECT * FROM invoice_items WHERE Sales_Order_No = ?"), {salesOrderNo}, db);
    if (lines.isEmpty()) found = Missing::Lines;
    r.setRows(std::move(lines));

    const auto order = Db::FirstRow(QStringLiteral("SELECT * FROM sales_order WHERE Sales_Order_No = ?"), {salesOrderNo}, db);
    const auto invoice = Db::FirstRow(
        QStringLiteral("SELECT * FROM invoice WHERE Sales_Order_No = ? ORDER BY Invoice_No LIMIT 1"), {salesOrderNo}, db);
    if (found == Missing::Nothing && !order) found = Missing::Order;
    if (found == Missing::Nothing && !invoice) found = Missing::Invoice;
    if (missing) *missing = found;

    // The logo box keeps its proportions with its longer side 3975 twips, picture or not.
    Reports::SetCompanyLogo(*r.find(QStringLiteral("Image1")), 3975);

    QString customerNo;
    if (order) {
        const auto o = [&](const char *c) { return order->value(QString::fromLatin1(c)); };
        customerNo = Db::Text(o("Customer_No")).trimmed();
        r.setText(QStringLiteral("lblNet"), FormatMoney(RoundCurrency(Currency::fromVariant(o("Net")), 2)));
        r.setText(QStringLiteral("lblTax"), FormatMoney(RoundCurrency(
                                                Currency::fromVariant(o("Tax")) + Currency::fromVariant(o("Carriage_Tax")), 2)));
        r.setText(QStringLiteral("lblCarriageNet"), money(o("Carriage_Net")));
        r.setText(QStringLiteral("lblGross"), money(o("Gross")));
        // Whatever the payment type, a surcharge that the gross holds is printed.
        const Currency surcharge = Currency::fromVariant(o("Surcharge"));
        if (!surcharge.isZero()) {
            r.setText(QStringLiteral("lblSurcharge"), QStringLiteral("Surcharge:"));
            r.setText(QStringLiteral("lblSurchargeAmount"), surcharge.toDbText());
        }
        r.setText(QStringLiteral("lblCustNo"), Db::Text(o("Customer_No")));
        QString notes;
        if (!o("Payment_Type").isNull()) notes = QStringLiteral("OFFICE USE: ") + o("Payment_Type").toString().trimmed();
        if (!o("Notes").isNull()) notes += QLatin1Char(' ') + o("Notes").toString();
        r.setText(QStringLiteral("lblNotes"), notes);
        r.setText(QStringLiteral("lblCurrency"), Db::Text(o("Currency")));
    }
    if (invoice) {
        r.setText(QStringLiteral("lblInvoiceNo"), Db::Text(invoice->value(QStringLiteral("Invoice_No"))));
        r.setText(QStringLiteral("lblOrderDate"), Dates::ShowDate(invoice->value(QStringLiteral("Invoice_Date"))));
        r.setText(QStringLiteral("lblDelRef"), Db::Text(invoice->value(QStringLiteral("Delivery_Reference"))));
    }
    if (const auto company = Reports::FillLetterhead(r, db))
        r.setText(QStringLiteral("lblDisclaimer"), Db::Text(company->value(QStringLiteral("Invoice_Disclaimer"))).trimmed());
    if (order) {
        const auto customer = Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ? AND Status = 'Customer'"),
                                           {OstrevanBas::ContactIdRef(customerNo, QStringLiteral("CUSTOMER"))}, db);
        if (customer) {
            const auto c = [&](const char *col) { return customer->value(QString::fromLatin1(col)); };
            if (!c("Contact_Name").isNull())
                r.setText(QStringLiteral("lblContactName"), QStringLiteral("ATTN: ") + c("Contact_Name").toString().trimmed());
            const struct { const char *label, *column; } block[] = {
                {"lblCustomerName", "Account_Name"}, {"lblStreet", "Street"},         {"lblStreet_1", "Street_1"},
                {"lblTown", "Town"},                 {"lblCustCounty", "County"},     {"lblCustCountry", "Country"},
                {"lblCustPostCode", "Post_Code"}};
            for (const auto &b : block) r.setText(QString::fromLatin1(b.label), Db::Text(c(b.column)).trimmed());
        }
    }
    return r;
}

} // namespace Invoice3
