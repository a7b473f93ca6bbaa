/*
 * Builds the two credit note layouts from the database and prints them. PrintCreditNote picks the
 * layout: ItemCreditReport when the credit has lines, MiscCreditReport when it has only a
 * description. Both start from the same portrait base, add their named controls, then call footer
 * and fillHeader, which write values into controls by name; the controls therefore have to be
 * added before they are filled. PrintPortrait then asks for the printer, lays the report out once,
 * and shows and prints that one document.
 */
#include "returns/ui/CreditNoteReports.h"

#include "core/CompanyDetails.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "data/Database.h"
#include "reports/ProgramPrinter.h"
#include "reports/Letterhead.h"
#include "reports/ui/ReportPreview.h"

namespace ReturnsUi {

using namespace Reports;

namespace {

// A column that is not in the row, or an empty row for a credit that was not found, reaches
// Db::Text as an invalid QVariant, so callers need no check of their own.
QString text(const QVariantMap &row, const char *column) { return Db::Text(row.value(QString::fromLatin1(column))); }

// The credit's own customer, number, date, currency and totals; the address below.
void fillHeader(Report &r, const QVariantMap &credit, double top, double nameLeft, double nameWidth)
{
    // The labels filled from here to the totals must already be in the report: number, date and
    // customer come from the report header, currency and totals from footer(). Both layouts
    // therefore call this after footer().
    r.setText(QStringLiteral("lblCreditNo"), text(credit, "Credit_No"));
    r.setText(QStringLiteral("lblCreditDate"), Dates::ShowDate(credit.value(QStringLiteral("Credit_Date"))));
    r.setText(QStringLiteral("lblCustNo"), text(credit, "Customer_No").trimmed());
    r.setText(QStringLiteral("lblCurrency"), text(credit, "Currency"));
    // The column name with "lbl" in front is the label's name, so "Net" fills lblNet. A NULL
    // amount prints blank instead of 0.00.
    for (const char *c : {"Net", "Tax", "Gross"})
        r.setText(QStringLiteral("lbl") + QLatin1String(c), credit.value(QLatin1String(c)).isNull()
                                                              ? QString()
                                                              : Currency::fromVariant(credit.value(QLatin1String(c))).toString(2));
    // The address is read from the contact as it is now, not from the credit, so a reprint shows
    // later changes of address.
    const auto contact = Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"),
                                      {OstrevanBas::ContactIdRef(text(credit, "Customer_No"), QStringLiteral("Customer"))});
    const char *const lines[][2] = {{"lblContactName", "Contact_Name"}, {"lblCustomerName", "Account_Name"}, {"lblStreet", "Street"},
                                   {"LblStreet_1", "Street_1"},       {"lblTown", "Town"},                 {"lblCustCounty", "County"},
                                   {"lblCustCountry", "Country"},     {"lblCustPostCode", "Post_Code"}};
    // Eight lines of 255 each need 2040 below `top`. Starting at 2385 they end at 4425, inside the
    // 4575 header of MiscCreditReport; starting at 2835 they end at 4875, inside the 4920 of
    // ItemCreditReport. Without a contact the labels are still added, but empty.
    double y = top;
    for (const auto &l : lines) {
        r.reportHeader.add(Label(QString::fromLatin1(l[0]), nameLeft, y, nameWidth, 255,
                                 contact ? text(*contact, l[1]).trimmed() : QString()));
        y += 255;
    }
    // The result of find() is dereferenced unchecked, so each layout that calls this must have
    // added a picture named Image1.
    Reports::SetCompanyLogo(*r.find(QStringLiteral("Image1")));
}

// Lays out the totals at the foot of the page and leaves the amounts empty for fillHeader. The
// rows are 345 apart: with firstTop 480, net is at 480, tax at 825 and gross at 1170, with the
// currency 285 above the first row at 195.
void footer(Report &r, double line2Top, double labelLeft, double valueLeft, double firstTop, const QString &totalCaption, bool minus)
{
    r.pageFooter.add(Line(30, line2Top, 10680, 0));
    r.pageFooter.add(Label(QStringLiteral("lblCurrency"), valueLeft, firstTop - 285, 1095, 225));
    const char *const rows[][2] = {{"Goods Total", "lblNet"}, {"VAT Total", "lblTax"}};
    double y = firstTop;
    for (const auto &row : rows) {
        r.pageFooter.add(Label(QString(), labelLeft, y, 1740, 240, QString::fromLatin1(row[0])));
        r.pageFooter.add(Label(QString::fromLatin1(row[1]), valueLeft, y, 1140, 255));
        y += 345;
    }
    r.pageFooter.add(Label(QString(), labelLeft, y, 1755, 240, totalCaption));
    // The minus is a label of its own to the left of the gross, so the stored amount stays
    // positive and only this row shows the sign.
    if (minus) r.pageFooter.add(Label(QString(), valueLeft - 240, y, 240, 255, QStringLiteral("-")));
    r.pageFooter.add(Label(QStringLiteral("lblGross"), valueLeft, y, 1170, 240));
}

Report base() { return PortraitReport(QStringLiteral("Credit Note"), 10755, 9); }

} // namespace

// For a credit without lines: the credits row itself is the single detail row, and its Description
// is the body text.
Report MiscCreditReport(qint64 creditNo)
{
    Report r = base();
    const QVariantMap credit = Db::FirstRow(QStringLiteral("SELECT * FROM credits WHERE Credit_No = ?"), {creditNo}).value_or(QVariantMap());
    auto &h = r.reportHeader;
    h.height = 4575;
    h.add(Label(QStringLiteral("Label5"), 0, 270, 2295, 390, QStringLiteral("Credit Note")));
    h.add(Picture(QStringLiteral("Image1"), 6735, 240, 3975, 1710));
    h.add(Label(QString(), 45, 1035, 1725, 300, QStringLiteral("Credit Note Number")));
    h.add(Label(QStringLiteral("lblCreditNo"), 2610, 1050, 1860, 285));
    h.add(Label(QString(), 45, 1395, 1650, 270, QStringLiteral("Credit Note Date")));
    h.add(Label(QStringLiteral("lblCreditDate"), 2595, 1380, 1875, 315));
    h.add(Label(QString(), 45, 1740, 2115, 285, QStringLiteral("Account Number")));
    h.add(Label(QStringLiteral("lblCustNo"), 2610, 1740, 1845, 285));
    r.pageHeader.height = 90;
    r.pageHeader.add(Line(0, 90, 10740, 0));
    r.detail.height = 720;
    // Description can hold many lines, as CreditReturn writes one for each returned item, so the
    // field has to grow beyond its 285 height.
    r.detail.add(Field(QStringLiteral("Text1"), 75, 75, 10665, 285, QStringLiteral("Description"))).growing();
    r.pageFooter.height = 2835;
    footer(r, 60, 7290, 9570, 1080, QStringLiteral("Credit Note Total:"), true);
    fillHeader(r, credit, 2385, 1170, 5325);
    // An unknown credit number gives no detail row at all instead of one blank row.
    r.setRows(credit.isEmpty() ? QList<QVariantMap>() : QList<QVariantMap>{credit});
    return r;
}

// Prints one detail row for each credit_items row, with the credit's own data in the header and
// footer.
Report ItemCreditReport(qint64 creditNo)
{
    Report r = base();
    const QVariantMap credit = Db::FirstRow(QStringLiteral("SELECT * FROM credits WHERE Credit_No = ?"), {creditNo}).value_or(QVariantMap());
    auto &h = r.reportHeader;
    h.height = 4920;
    h.add(Label(QStringLiteral("Label5"), 30, 285, 5760, 510, QStringLiteral("C R E D I T  N O T E")));
    h.add(Picture(QStringLiteral("Image1"), 6780, 285, 3975, 1710));
    const char *const rows[][3] = {{"Credit Note Number", "lblCreditNo", nullptr}, {"Credit Date", "lblCreditDate", nullptr},
                                   {"RMA No:", "lblRMANo", nullptr},            {"Customer No:", "lblCustNo", nullptr},
                                   {"Sales Person:", "lblSalesPerson", nullptr}};
    // Five rows 340 apart run from 855 to 2215 and end at 2500, clear of the address block that
    // fillHeader starts at 2835. Another row would end at 2840 and run into it.
    double y = 855;
    for (const auto &row : rows) {
        h.add(Label(QString(), 60, y, 2190, 285, QString::fromLatin1(row[0])));
        h.add(Label(QString::fromLatin1(row[1]), 2550, y, 1545, 285));
        y += 340;
    }
    auto &p = r.pageHeader;
    p.height = 405;
    p.add(Label(QString(), 15, 90, 1290, 240, QStringLiteral("Barcode No:")));
    p.add(Label(QString(), 1935, 90, 2625, 240, QStringLiteral("Description:")));
    p.add(Label(QString(), 6210, 105, 810, 195, QStringLiteral("Quantity")));
    p.add(Label(QString(), 7950, 90, 1140, 240, QStringLiteral("Unit Price")));
    p.add(Label(QString(), 9645, 90, 885, 240, QStringLiteral("Value")));
    p.add(Line(0, 345, 10755, 0));
    // Used as the formatter of both price columns: two decimals, and blank for NULL.
    auto money = [](const QVariant &v) { return v.isNull() ? QString() : Currency::fromVariant(v).toString(2); };
    auto &d = r.detail;
    d.height = 660;
    d.add(Field(QStringLiteral("txtBarcodeNo"), 0, 90, 1440, 240, QStringLiteral("Barcode_No")));
    d.add(Field(QStringLiteral("txtManufacturer"), 1950, 90, 1620, 240, QStringLiteral("Manufacturer")));
    d.add(Field(QStringLiteral("txtModelName"), 3735, 75, 1935, 240, QStringLiteral("Model_Name")));
    d.add(Field(QStringLiteral("txtQuantity"), 6240, 60, 810, 240, QStringLiteral("Quantity")));
    d.add(Field(QStringLiteral("txtSalesPrice"), 7950, 75, 1140, 240, QStringLiteral("Sales_Price"))).formatted(money);
    d.add(Field(QStringLiteral("Text2"), 9630, 90, 1140, 240, QStringLiteral("Value"))).formatted(money);
    d.add(Field(QStringLiteral("Text1"), 1950, 315, 6345, 285, QStringLiteral("Specification"))).growing();
    r.pageFooter.height = 2235;
    footer(r, 0, 7620, 9615, 480, QStringLiteral("Credit Note Total"), false);
    fillHeader(r, credit, 2835, 1140, 5085);
    r.setText(QStringLiteral("lblRMANo"), text(credit, "RMA_No"));
    r.setText(QStringLiteral("lblSalesPerson"), text(credit, "Sales_Person"));
    // CreditReturn stores no currency on the credit, so the sales order's is used when the
    // credit's is empty. This must follow fillHeader, which would otherwise overwrite the label
    // with the empty value.
    if (text(credit, "Currency").isEmpty())
        r.setText(QStringLiteral("lblCurrency"), Db::Text(Db::Scalar(QStringLiteral("SELECT Currency FROM sales_order WHERE Sales_Order_No = ?"),
                                                                     {credit.value(QStringLiteral("Sales_Order_No"))})));
    // Sorting by rowid prints the lines in the order they were inserted, which for CreditReturn is
    // the order of the items on the return.
    r.setRows(Db::Rows(QStringLiteral("SELECT * FROM credit_items WHERE Credit_No = ? ORDER BY rowid"), {creditNo}));
    return r;
}

Report PortraitReport(const QString &title, double width, double pointSize)
{
    Report r;
    r.title = title;
    r.width = width;
    r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 567;
    r.orientation = QPageLayout::Portrait;
    r.font.family = QStringLiteral("Arial");
    r.font.pointSize = pointSize;
    return r;
}

// Takes the report by value, so setting the orientation here leaves the caller's copy alone. False
// means that no printer was chosen, and then nothing has been laid out, shown or printed.
bool PrintPortrait(Report report, const QString &documentName)
{
    if (!ChooseProgramPrinter(false, documentName)) return false;
    // Held in a named variable so that it lasts until the function returns and covers layout,
    // preview and printing.
    PrintBas::OrientationScope portrait(1);
    report.orientation = QPageLayout::Portrait;
    // Laid out once, so the preview and the paper have the same pages.
    const Document doc = Layout(report);
    ReportPreview::Show(doc);
    Print(doc);
    return true;
}

bool PrintCreditNote(qint64 creditNo)
{
    // One credit_items row is enough to choose the item layout; the credit's other columns play no
    // part in the choice.
    const bool lines = Db::Scalar(QStringLiteral("SELECT 1 FROM credit_items WHERE Credit_No = ?"), {creditNo}).isValid();
    return PrintPortrait(lines ? ItemCreditReport(creditNo) : MiscCreditReport(creditNo),
                         QStringLiteral("Credit Note %1").arg(creditNo));
}

} // namespace ReturnsUi
