/*
 * Builds the printed report of one return and sends it to the printer. RetDetailsRpt lays out the
 * page header and the detail band first, then reads the return's row from return_s into the header
 * labels and its items from returned_items into the rows behind the band. Labels and fields are
 * tied to their data by text: a label by its own name, a field by the column named last in its
 * call. PrintReturnDetails passes the finished report to PrintPortrait.
 */
#include "returns/ui/RetDetailsRpt.h"

#include "data/Dates.h"
#include "data/Database.h"
#include "returns/ui/CreditNoteReports.h"

namespace ReturnsUi {

using namespace Reports;

Report RetDetailsRpt(qint64 returnNo)
{
    Report r = PortraitReport(QStringLiteral("Return Details Report"), 10470, 8.25);
    Font caption = r.font;
    caption.bold = true;
    // Copied from caption after bold is set, so the title is bold too.
    Font title = caption;
    title.pointSize = 20.25;
    title.underline = true;

    auto &h = r.pageHeader;
    h.height = 2520;
    h.add(Label(QStringLiteral("Label1"), 540, 240, 4545, 570, QStringLiteral("Return Details Report"))).withFont(title);
    const struct {
        const char *name, *text;
        double left, top, width, height;
    } captions[] = {{"Label2", "Return No", 555, 900, 1125, 270},      {"Label3", "Customer No", 1890, 900, 1125, 270},
                    {"Label4", "Date of Return", 3765, 900, 1230, 270}, {"Label7", "Return Notes", 5340, 900, 2430, 270},
                    {"Label8", "Barcode_No", 540, 2250, 1125, 240},     {"Label5", "Manufacturer", 2220, 2250, 1125, 240},
                    {"Label9", "Model Name", 4245, 2250, 1125, 240},    {"Label10", "Specification", 6225, 2265, 1125, 240}};
    for (const auto &c : captions)
        h.add(Label(QString::fromLatin1(c.name), c.left, c.top, c.width, c.height, QString::fromLatin1(c.text))).withFont(caption);
    // These four are made without text. setText below finds them by these names, so a name changed
    // in one place must change in the other.
    h.add(Label(QStringLiteral("lblReturnNo"), 555, 1170, 1140, 270));
    h.add(Label(QStringLiteral("lblCustNo"), 1875, 1170, 1710, 270));
    h.add(Label(QStringLiteral("lblReturnDate"), 3750, 1170, 1170, 270));
    h.add(Label(QStringLiteral("lblNotes"), 5340, 1170, 4650, 270)).growing();
    h.add(Line(555, 2160, 9060, 0));
    h.add(Line(540, 2505, 9060, 0));

    auto &d = r.detail;
    d.height = 930;
    // The last argument is a column of the item query below and must be in its SELECT: rtxtCustNo
    // shows Barcode_No.
    d.add(Field(QStringLiteral("rtxtCustNo"), 570, 0, 1710, 285, QStringLiteral("Barcode_No")));
    d.add(Field(QStringLiteral("rtxtMan"), 2250, 0, 1905, 300, QStringLiteral("Manufacturer")));
    d.add(Field(QStringLiteral("rtxtModel"), 4275, 0, 1830, 300, QStringLiteral("Model_Name")));
    // Long specifications and fault reports wrap inside the page instead of running off it.
    d.add(Field(QStringLiteral("rtxtSpec"), 6255, 0, 3840, 285, QStringLiteral("Specification"))).growing();
    d.add(Field(QStringLiteral("rtxtFault"), 585, 270, 9540, 540, QStringLiteral("Fault_Report"))).growing();
    d.add(Line(585, 825, 9065, 0));

    // Without a return_s row the four labels keep their empty text. A null Notes prints as Not
    // Available, an empty one as nothing.
    if (const auto ret = Db::FirstRow(QStringLiteral("SELECT * FROM return_s WHERE Return_No = ?"), {returnNo})) {
        const QVariant notes = ret->value(QStringLiteral("Notes"));
        r.setText(QStringLiteral("lblNotes"), notes.isNull() ? QStringLiteral("Not Available") : notes.toString());
        r.setText(QStringLiteral("lblReturnDate"), Dates::ShowDate(ret->value(QStringLiteral("Return_Date"))));
        r.setText(QStringLiteral("lblReturnNo"), Db::Text(ret->value(QStringLiteral("Return_No"))));
        r.setText(QStringLiteral("lblCustNo"), Db::Text(ret->value(QStringLiteral("Customer_No"))));
    }
    // The items have their own query, so they are read whether or not the header row was found.
    r.setRows(Db::Rows(QStringLiteral("SELECT Return_No, Barcode_No, Return_Date, Customer_No, Fault_Report, Model_Name, Specification, "
                                      "Manufacturer FROM returned_items WHERE Return_No = ? ORDER BY rowid"),
                       {returnNo}));
    return r;
}

bool PrintReturnDetails(qint64 returnNo)
{
    return PrintPortrait(RetDetailsRpt(returnNo), QStringLiteral("Return %1").arg(returnNo));
}

} // namespace ReturnsUi
