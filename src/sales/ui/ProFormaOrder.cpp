/*
 * Builds the printed pro-forma of one sales order in two passes: first the bands with their
 * labels, lines and fields, then the texts read from the database. The two passes meet only
 * through item names: setText and find look up the names given to the labels and the picture, and
 * the detail fields name columns of the item query. A label therefore has to be added before it is
 * filled, and renamed in both places. The order's row leads to the rest, since its customer number
 * finds the contact. An order that is not found still gives a report, with captions but no figures
 * or addresses.
 */
#include "sales/ui/ProFormaOrder.h"

#include "core/CompanyDetails.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "data/Database.h"
#include "reports/Letterhead.h"
#include "reports/ui/ReportPreview.h"

namespace Sales {

namespace {

// Sets family, size and weight only; other properties keep the defaults of Font, so a caller that
// wants more sets it afterwards, as the title does with its underline.
Reports::Font face(double size, bool bold, const QString &family = QStringLiteral("Tahoma"))
{
    Reports::Font f;
    f.family = family;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

} // namespace

// The company block is read inside the branch for a found order, just like the customer block, so
// an unknown number leaves both blank. The reads here use the connection from Db::PrintCN.
Reports::Report ProFormaOrder(qint64 orderNo)
{
    using namespace Reports;
    Report r;
    r.title = QStringLiteral("Invoice");
    r.width = 10560;
    r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 567;
    r.orientation = QPageLayout::Portrait;
    r.font = face(8.25, false);
    const Font bold = face(8.25, true);
    const Font arialBold = face(8.25, true, QStringLiteral("Arial"));
    const Font big = face(9.75, true);

    // A reference into r, as are ph, d and f below, so what is added to the band lands in the
    // returned report.
    Band &h = r.reportHeader;
    h.height = 4650;
    h.add(Picture(QStringLiteral("Image1"), 0, 285, 3855, 1695));
    Font title = face(14.25, true, QStringLiteral("Courier New"));
    title.underline = true;
    h.add(Label(QStringLiteral("lblTitle"), 7350, 285, 3015, 390, QStringLiteral("Proforma Invoice"))).withFont(title);
    // One row of the label table. The font is a pointer to one of the local fonts above, which
    // have to outlive the loop that reads the table.
    struct Box {
        const char *name;
        double left, top, width, height;
        const Font *font;
    };
    // These labels start without text and are filled by name further down. The customer rows step
    // by 285 from 2280 to 4275, and the last ends at 4275 + 285 = 4560, inside the band's height
    // of 4650; one more row would need a taller band.
    const Box boxes[] = {
        {"lblName", 7350, 645, 3195, 210, &bold},          {"lblStreet1", 7350, 855, 3180, 210, &bold},
        {"lblStreet2", 7350, 1065, 3165, 210, &bold},      {"lblCoTown", 7350, 1275, 3150, 210, &arialBold},
        {"lblCounty", 7350, 1485, 3165, 210, &bold},       {"lblPostcode", 7350, 1695, 1515, 210, &arialBold},
        {"lblCountry", 8820, 1695, 1680, 210, &bold},      {"lblTel", 7350, 1905, 3150, 210, &bold},
        {"lblFax", 7350, 2115, 3150, 210, &bold},          {"lblContact", 1140, 2280, 5700, 300, &big},
        {"lblCustomerName", 1140, 2565, 5700, 285, &big},  {"lblStreet", 1140, 2850, 5700, 285, &big},
        {"lblStreet_1", 1140, 3135, 5700, 285, &big},      {"lblTown", 1140, 3420, 5700, 285, &big},
        {"lblCustCounty", 1140, 3705, 5700, 285, &big},    {"lblCustPostCode", 1140, 3990, 5700, 285, &big},
        {"lblCustCountry", 1140, 4275, 5700, 285, &big},   {"lblOrderDate", 8625, 3135, 1530, 285, &bold},
        {"lblOrderNo", 8610, 3570, 1545, 285, &bold},      {"lblCustNo", 8640, 3960, 1530, 285, &bold},
    };
    for (const Box &b : boxes)
        h.add(Label(QString::fromLatin1(b.name), b.left, b.top, b.width, b.height)).withFont(*b.font);
    h.add(Label(QStringLiteral("lblDateCaption"), 7380, 3150, 1080, 285, QStringLiteral("Order Date:"))).withFont(bold);
    h.add(Label(QStringLiteral("lblNoCaption"), 7380, 3570, 1140, 285, QStringLiteral("Order No:"))).withFont(bold);
    h.add(Label(QStringLiteral("lblCustCaption"), 7395, 3960, 1185, 285, QStringLiteral("Customer No:"))).withFont(bold);

    Band &ph = r.pageHeader;
    ph.height = 435;
    ph.add(Label(QStringLiteral("lblBarcodeCaption"), 0, 90, 1290, 240, QStringLiteral("Barcode No:"))).withFont(big);
    ph.add(Label(QStringLiteral("lblQtyCaption"), 1650, 90, 570, 240, QStringLiteral("Qty:"))).withFont(big);
    ph.add(Label(QStringLiteral("lblDescCaption"), 2505, 90, 3360, 240, QStringLiteral("Description:"))).withFont(big);
    ph.add(Label(QStringLiteral("lblPriceCaption"), 8925, 90, 1290, 240, QStringLiteral("Unit Price:"))).withFont(big);
    ph.add(Line(0, 345, 10500, 0));

    Band &d = r.detail;
    d.height = 735;
    // The last argument of a Field is the column of stock_items it shows, so it has to match a
    // column that the item query returns.
    d.add(Field(QStringLiteral("txtBarcode"), 0, 165, 1575, 240, QStringLiteral("Barcode_No")));
    d.add(Field(QStringLiteral("txtQuantity"), 1635, 150, 705, 240, QStringLiteral("Quantity")));
    d.add(Field(QStringLiteral("txtManufacturer"), 2445, 150, 1440, 240, QStringLiteral("Manufacturer")));
    d.add(Field(QStringLiteral("txtModel"), 3975, 150, 1440, 240, QStringLiteral("Model_Name")));
    d.add(Field(QStringLiteral("txtSerial"), 5655, 150, 2850, 210, QStringLiteral("Serial_No")));
    d.add(Field(QStringLiteral("txtSalesPrice"), 8940, 150, 1440, 240, QStringLiteral("Sales_Price")));
    // Sits on a second row under the manufacturer and model (top 390 against 150) and is the one
    // field marked as growing.
    d.add(Field(QStringLiteral("txtSpecification"), 2445, 390, 6240, 285, QStringLiteral("Specification"))).growing();

    Band &f = r.pageFooter;
    f.height = 3050;
    f.add(Line(30, 60, 10500, 0));
    f.add(Label(QStringLiteral("lblCurrency"), 9315, 90, 1095, 225)).withFont(bold);
    f.add(Label(QStringLiteral("lblOfficeCaption"), 0, 315, 2250, 240, QStringLiteral("Office Use:"))).withFont(bold);
    f.add(Label(QStringLiteral("lblNotes"), 0, 585, 6885, 765)).withFont(bold);
    f.add(Label(QStringLiteral("lblPaymentType"), 0, 1350, 6870, 255)).withFont(bold);
    const std::pair<const char *, double> captions[] = {{"Net:", 390}, {"Carriage:", 735}, {"Tax:", 1080}};
    // The label's name comes from its caption without the colon: "Net:" loses one character and
    // becomes "lblNetCaption". A caption without a closing colon would lose a letter instead.
    for (const auto &[caption, top] : captions)
        f.add(Label(QStringLiteral("lbl") + QString::fromLatin1(caption).chopped(1) + QStringLiteral("Caption"), 7785, top,
                    1395, 240, QString::fromLatin1(caption)))
            .withFont(bold);
    f.add(Label(QStringLiteral("lblNet"), 9285, 375, 1140, 255));
    f.add(Label(QStringLiteral("lblCarriageNet"), 9285, 735, 1170, 240));
    f.add(Label(QStringLiteral("lblTax"), 9285, 1080, 1170, 240));
    // Added without text, unlike the captions around it: the word "Surcharge:" is filled in only
    // for a card payment.
    f.add(Label(QStringLiteral("lblSurcharge"), 7785, 1425, 1410, 240)).withFont(bold);
    f.add(Label(QStringLiteral("lblSurchargeAmount"), 9285, 1425, 1185, 255));
    f.add(Label(QStringLiteral("lblGrossCaption"), 7770, 1785, 1410, 240, QStringLiteral("Gross:"))).withFont(bold);
    f.add(Label(QStringLiteral("lblGross"), 9285, 1785, 1170, 240));
    f.add(Label(QStringLiteral("lblDisclaimer"), 15, 2280, 10200, 705)).withFont(bold);

    // Sorting by id gives the lines a fixed order, which the database would not promise by itself.
    QSqlQuery items = Db::Exec(QStringLiteral("SELECT * FROM stock_items WHERE Sales_Order_No = ? ORDER BY id"), {orderNo},
                               Db::PrintCN());
    // The report takes the query over, so items must not be used after this line.
    r.setQuery(std::move(items));

    QString customerNo;
    if (const auto order = Db::FirstRow(QStringLiteral("SELECT * FROM sales_order WHERE Sales_Order_No = ?"), {orderNo},
                                        Db::PrintCN())) {
        // Both helpers refer to the row held by order and are valid only inside this branch.
        auto v = [&](const char *c) { return order->value(QString::fromLatin1(c)); };
        auto has = [&](const char *c) { return !v(c).isNull(); };
        customerNo = Db::Text(v("Customer_No")).trimmed();
        // Net and tax are written whatever the row holds, while a null Carriage_Net, Gross or
        // Surcharge leaves its label blank.
        r.setText(QStringLiteral("lblNet"), FormatMoney(RoundCurrency(Currency::fromVariant(v("Net")), 2)));
        // Tax on goods and on carriage are added before rounding, so only one rounding takes
        // place: 1.004 + 1.004 = 2.008 prints as 2.01, where rounding the parts first would give
        // 2.00.
        const Currency tax = Currency::fromVariant(v("Tax")) + Currency::fromVariant(v("Carriage_Tax"));
        r.setText(QStringLiteral("lblTax"), FormatMoney(RoundCurrency(tax, 2)));
        if (has("Carriage_Net")) r.setText(QStringLiteral("lblCarriageNet"), FormatMoney(Currency::fromVariant(v("Carriage_Net"))));
        if (has("Gross")) r.setText(QStringLiteral("lblGross"), FormatMoney(Currency::fromVariant(v("Gross"))));
        // The text is upper-cased first, so "Credit Card" matches as well as "CREDIT CARD"; with
        // "Cash" both surcharge labels stay blank.
        if (Db::Text(v("Payment_Type")).toUpper().contains(QLatin1String("CARD"))) {
            r.setText(QStringLiteral("lblSurcharge"), QStringLiteral("Surcharge:"));
            if (has("Surcharge"))
                r.setText(QStringLiteral("lblSurchargeAmount"), FormatMoney(Currency::fromVariant(v("Surcharge"))));
        }
        r.setText(QStringLiteral("lblOrderNo"), Db::Text(v("Sales_Order_No")));
        r.setText(QStringLiteral("lblCustNo"), customerNo);
        // The box holds the day; the order's time of day does not fit beside it.
        if (has("Order_Date")) r.setText(QStringLiteral("lblOrderDate"), Dates::ShowDate(v("Order_Date")));
        r.setText(QStringLiteral("lblNotes"), Db::Text(v("Notes")).trimmed());
        r.setText(QStringLiteral("lblPaymentType"), Db::Text(v("Payment_Type")).trimmed());
        r.setText(QStringLiteral("lblCurrency"), Db::Text(v("Currency")));

        // The pointer is used without a check, so this name has to stay the same as that of the
        // picture added to the report header.
        Item *logo = r.find(QStringLiteral("Image1"));
        Reports::SetCompanyLogo(*logo, 3975);

        if (const auto co = Db::FirstRow(QStringLiteral("SELECT * FROM company_details"), {}, Db::PrintCN())) {
            auto c = [&](const char *col) { return Db::Text(co->value(QString::fromLatin1(col))); };
            r.setText(QStringLiteral("lblName"), c("Name"));
            r.setText(QStringLiteral("lblStreet1"), c("Street_1"));
            r.setText(QStringLiteral("lblStreet2"), c("Street_2"));
            r.setText(QStringLiteral("lblCoTown"), c("Town"));
            r.setText(QStringLiteral("lblCounty"), c("County"));
            r.setText(QStringLiteral("lblCountry"), c("Country"));
            r.setText(QStringLiteral("lblPostcode"), c("Post_Code"));
            // The prefix is written together with the number, so a null column leaves the line
            // blank instead of a bare "TEL: ".
            if (!co->value(QStringLiteral("Tel")).isNull()) r.setText(QStringLiteral("lblTel"), QStringLiteral("TEL: ") + c("Tel"));
            if (!co->value(QStringLiteral("Fax")).isNull()) r.setText(QStringLiteral("lblFax"), QStringLiteral("FAX: ") + c("Fax"));
            r.setText(QStringLiteral("lblDisclaimer"), c("Invoice_Disclaimer").trimmed());
        }
        // The contact's key is made from the customer number and the kind "Customer", so
        // customerNo must have been read by now. With no matching contact the address block stays
        // blank and the rest still prints.
        if (const auto cu = Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"),
                                         {OstrevanBas::ContactIdRef(customerNo, QStringLiteral("Customer"))}, Db::PrintCN())) {
            auto c = [&](const char *col) { return Db::Text(cu->value(QString::fromLatin1(col))).trimmed(); };
            if (!c("Contact_Name").isEmpty()) r.setText(QStringLiteral("lblContact"), QStringLiteral("ATTN: ") + c("Contact_Name"));
            r.setText(QStringLiteral("lblCustomerName"), c("Account_Name"));
            r.setText(QStringLiteral("lblStreet"), c("Street"));
            r.setText(QStringLiteral("lblStreet_1"), c("Street_1"));
            r.setText(QStringLiteral("lblTown"), c("Town"));
            r.setText(QStringLiteral("lblCustCounty"), c("County"));
            r.setText(QStringLiteral("lblCustCountry"), c("Country"));
            r.setText(QStringLiteral("lblCustPostCode"), c("Post_Code"));
        }
    }
    return r;
}

void ShowProFormaOrder(qint64 orderNo)
{
    // The report is built from stored rows, so changes in the order window that have not been
    // saved do not show here.
    ReportPreview::Show(Reports::Layout(ProFormaOrder(orderNo)));
}

} // namespace Sales
