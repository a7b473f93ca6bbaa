/*
 * Builds the two despatch notes and sends them to the preview or the printer. NoteItems turns a
 * request into the order number, return number and item rows. SalesOrderRpt or ReturnDespatchRpt
 * then lays out the bands, attaches the rows and fills the labels from the database, and Layout
 * makes the document that is shown. Printout runs this chain for one despatch, while
 * PreviewSalesOrder skips NoteItems and reads an order's released units itself. Labels are laid
 * out empty and filled later by name, so a name has to be the same in both places.
 */
#include "despatch/ui/DespatchNotes.h"

#include "data/AppError.h"
#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "invoicing/Invoicing.h"
#include "reports/Letterhead.h"
#include "reports/ProgramPrinter.h"
#include "reports/ui/ReportPreview.h"

namespace DespatchUi {

using namespace Reports;

namespace {

const Font Arial8Bold{QStringLiteral("Arial"), 8.25, true};

Font font(const char *family, double size, bool bold, bool underline = false)
{
    return Font{QString::fromLatin1(family), size, bold, false, underline};
}

// A box's number; anything but a whole number is the printout's failure.
qint64 WholeNumberOf(const QString &text, const char *box)
{
    // The throw names the box, so the reported message tells the user which one to correct. Both
    // places are filled by one arg() call, so a "%2" typed into the box is not itself replaced.
    const auto n = Invoicing::WholeNumber(text);
    if (!n) throw AppError(ErrorNumber::Generic, QStringLiteral("%1 does not hold a whole number: \"%2\"")
                                                      .arg(QLatin1String(box), text));
    return *n;
}

// A stored address keeps its lines however they were broken.
QString Lines(const QVariant &v) { return Db::Text(v).replace(QLatin1String("\r\n"), QLatin1String("\n")); }

} // namespace

PrintoutRequest PrintoutRequest::FromMap(const QVariantMap &map)
{
    // A key missing from the map gives the default: false, empty text or 0. The numbers of the
    // return and the order stay as text here, and NoteItems parses just the one it needs.
    PrintoutRequest r;
    r.isReturn = map.value(QStringLiteral("isReturn")).toBool();
    r.returnNo = map.value(QStringLiteral("returnNo")).toString();
    r.salesOrderNo = map.value(QStringLiteral("salesOrderNo")).toString();
    r.status = map.value(QStringLiteral("status")).toString();
    r.despatchNo = map.value(QStringLiteral("despatchNo")).toLongLong();
    return r;
}

NoteLines NoteItems(const PrintoutRequest &request, QSqlDatabase db)
{
    NoteLines out;
    // For a return the order box is never read: the order number comes from the return's record,
    // and a missing record or a null there becomes 0, which the silent test below relies on.
    if (request.isReturn) {
        out.returnNo = WholeNumberOf(request.returnNo, "txtRetNum");
        out.orderNo = Db::Scalar(QStringLiteral("SELECT Sales_Order_No FROM return_s WHERE Return_No = ?"), {out.returnNo}, db)
                          .toLongLong();
    } else {
        out.orderNo = WholeNumberOf(request.salesOrderNo, "txtSalesOrderNo");
    }
    // Every status other than "Pending", an empty one included, is handled as completed.
    const bool pending = request.status.trimmed() == QLatin1String("Pending");
    // A status of "Complete" with order number 0 ends here with no items read, for sales and
    // returns alike. A pending despatch goes on even when the order number is 0, because its units
    // are found by despatch or return number.
    if (!pending && out.orderNo == 0) {
        out.silent = true;
    } else if (request.isReturn) {
        // Returned units are chosen by return number alone, so a pending and a completed return
        // list the same rows.
        out.items = Db::Rows(QStringLiteral("SELECT * FROM returned_items WHERE Return_No = ? ORDER BY rowid"),
                             {out.returnNo}, db);
    } else if (pending) {
        // This despatch's own units: a part despatch's remainder and the order's other
        // despatches are not in this parcel.
        out.items = Db::Rows(QStringLiteral("SELECT * FROM stock_items WHERE Despatch_No = ? "
                                            "AND UPPER(COALESCE(Despatch_Status, '')) <> 'TRUE' ORDER BY id"),
                             {request.despatchNo}, db);
    } else {
        // Selecting by despatch and not by order keeps the notes apart when one order went out in
        // two despatches.
        out.items = Db::Rows(QStringLiteral("SELECT * FROM released_items WHERE Despatch_No = ? ORDER BY id"),
                             {request.despatchNo}, db);
    }
    return out;
}

Report SalesOrderRpt(qint64 salesOrderNo, QList<QVariantMap> items, QSqlDatabase db)
{
    Report r;
    // Printout closes the earlier preview by a name built from NoteTitle, so both reports carry
    // this same title.
    r.title = NoteTitle;
    r.width = 10620;
    r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 567;
    r.orientation = QPageLayout::Portrait;
    r.font = Arial8Bold;

    Band &h = r.reportHeader;
    h.height = 4680;
    h.add(Picture(QStringLiteral("Image1"), 0, 360, 3975, 1635));
    h.add(Label(QStringLiteral("Label5"), 7365, 360, 3135, 390, QStringLiteral("Despatch Note")))
        .withFont(font("Courier New", 14.25, true, true))
        .growing();
    AddLetterhead(h, 7350, 735);
    h.add(Label(QStringLiteral("lblDeliveryAddress"), 1170, 2625, 5670, 1830)).growing();
    // These two are laid out without text. The caption "Cust Ref No:" is set further down together
    // with its value, so an order without a reference shows neither.
    h.add(Label(QStringLiteral("lblRefNo"), 7395, 2985, 1005, 270));
    h.add(Label(QStringLiteral("lblCustRefNo"), 8640, 2985, 1515, 285));
    // Each entry gives a caption and an empty value label side by side. The first puts "Order No:"
    // at left 7395 and lblOrderNo at left 8640, both at top 3285. The value names are the ones
    // filled from the order below.
    const struct { const char *caption, *captionText, *value; double top, captionWidth, captionHeight; } rows[] = {
        {"Label9", "Order No:", "lblOrderNo", 3285, 990, 285},
        {"Label11", "Order Date:", "lblOrderDate", 3585, 990, 285},
        {"Label10", "Customer No:", "lblCustNo", 3885, 1215, 285},
        {"Label12", "Sales Person:", "lblSalesPerson", 4170, 1200, 300},
    };
    for (const auto &row : rows) {
        h.add(Label(QString::fromLatin1(row.caption), 7395, row.top, row.captionWidth, row.captionHeight,
                    QString::fromLatin1(row.captionText)));
        h.add(Label(QString::fromLatin1(row.value), 8640, row.top, 1530, 285));
    }

    Band &p = r.pageHeader;
    p.height = 645;
    p.add(Line(0, 150, 10575, 0));
    p.add(Label(QStringLiteral("Label2"), 210, 300, 870, 210, QStringLiteral("Location:")));
    p.add(Label(QStringLiteral("Label1"), 1170, 300, 1290, 240, QStringLiteral("Barcode No:")));
    p.add(Label(QStringLiteral("Label6"), 2685, 300, 1215, 255, QStringLiteral("Serial No.:")));
    p.add(Label(QStringLiteral("Label4"), 4305, 300, 525, 240, QStringLiteral("Qty:")));
    p.add(Label(QStringLiteral("Label3"), 4920, 300, 2640, 240, QStringLiteral("Description:")));
    p.add(Line(60, 645, 10560, 0));

    // The last argument of each Field names the column it prints. Rows may come from stock_items
    // or from released_items, so a column used here has to go by the same name in both tables.
    Band &d = r.detail;
    d.height = 645;
    d.add(Box(45, 135, 195, 210));
    d.add(Field(QStringLiteral("Text2"), 300, 120, 840, 255, QStringLiteral("Location")));
    d.add(Field(QStringLiteral("txtBarcodeNo"), 1185, 120, 1485, 240, QStringLiteral("Barcode_No")));
    d.add(Field(QStringLiteral("Text4"), 2730, 120, 1560, 255, QStringLiteral("Serial_No")));
    d.add(Field(QStringLiteral("Text3"), 4380, 120, 465, 255, QStringLiteral("Quantity")));
    d.add(Field(QStringLiteral("txtManufacturer"), 4920, 120, 1935, 240, QStringLiteral("Manufacturer")));
    d.add(Field(QStringLiteral("txtModelName"), 6960, 120, 2850, 240, QStringLiteral("Model_Name")));
    d.add(Field(QStringLiteral("txtBarcode"), 60, 390, 3360, 210, QStringLiteral("Barcode_39")))
        .withFont(font("Arial", 20.25, false));
    d.add(Field(QStringLiteral("Text1"), 4920, 405, 5640, 240, QStringLiteral("Specification"))).growing();

    Band &f = r.pageFooter;
    f.height = 690;
    f.add(Label(QStringLiteral("lblNotes"), 0, 0, 7410, 690, QStringLiteral("OFFICE USE:")));
    f.add(Line(0, 0, 10485, 0));

    // The list was taken by value, so moving it leaves the caller's rows untouched. It is attached
    // before the order is looked up, so the item lines are there even when the order is not.
    r.setRows(std::move(items));

    const auto order = Db::FirstRow(QStringLiteral("SELECT * FROM sales_order WHERE Sales_Order_No = ?"), {salesOrderNo}, db);
    // Without an order the report goes back with its captions and item lines, but without logo or
    // letterhead details.
    if (!order) return r;
    const auto o = [&](const char *column) { return order->value(QString::fromLatin1(column)); };
    // A null column leaves the label as it was laid out. A column that the row does not have gives
    // an invalid QVariant, which counts as null too.
    const auto set = [&](const char *label, const QVariant &v) {
        if (!v.isNull()) r.setText(QString::fromLatin1(label), v.toString());
    };
    set("lblOrderNo", o("Sales_Order_No"));
    if (!o("Ref_No").isNull()) {
        r.setText(QStringLiteral("lblRefNo"), QStringLiteral("Cust Ref No:"));
        r.setText(QStringLiteral("lblCustRefNo"), o("Ref_No").toString());
    }
    set("lblCustNo", o("Customer_No"));
    if (!o("Order_Date").isNull()) r.setText(QStringLiteral("lblOrderDate"), Dates::ShowDate(o("Order_Date")));
    set("lblSalesPerson", o("Sales_Person"));
    if (!o("Delivery_Address").isNull()) r.setText(QStringLiteral("lblDeliveryAddress"), Lines(o("Delivery_Address")));
    // The caption is repeated because the new text takes the place of the whole label: notes of
    // "Leave at gate" print as "OFFICE USE: Leave at gate". With null notes the bare caption
    // stays.
    if (!o("Notes").isNull()) r.setText(QStringLiteral("lblNotes"), QStringLiteral("OFFICE USE: ") + o("Notes").toString());

    // The result of find is dereferenced directly, so the picture must have been added above under
    // exactly this name. The 3975 equals the width given to it there.
    SetCompanyLogo(*r.find(QStringLiteral("Image1")), 3975);
    // Fills the labels that AddLetterhead placed in the report header; the return note has no such
    // block.
    FillLetterhead(r, db);
    return r;
}

// Works like SalesOrderRpt, layout first and data second, but reads the return and then the
// customer's contact. The print date is passed in, so the caller decides what day the note shows.
Report ReturnDespatchRpt(qint64 returnNo, QList<QVariantMap> items, const QDate &printed, QSqlDatabase db)
{
    Report r;
    r.title = NoteTitle;
    r.width = 10650;
    r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 567;
    r.orientation = QPageLayout::Landscape;
    r.font = Arial8Bold;

    Band &h = r.reportHeader;
    h.height = 4020;
    h.add(Label(QStringLiteral("Label5"), 0, 315, 5775, 375, QStringLiteral("D E S P A T C H  N O T E")))
        .withFont(font("Courier New", 18, true))
        .growing();
    h.add(Picture(QStringLiteral("Image1"), 6720, 330, 3855, 1710));
    // The same label names as on the sales note, but here they carry "Return No:" and the return
    // number.
    h.add(Label(QStringLiteral("lblRefNo"), 45, 795, 1005, 270));
    h.add(Label(QStringLiteral("lblCustRefNo"), 1290, 795, 1515, 285));
    h.add(Label(QStringLiteral("Label11"), 30, 1260, 1260, 285, QStringLiteral("Despatch Date:")));
    h.add(Label(QStringLiteral("lblOrderDate"), 1305, 1260, 1530, 285));
    h.add(Label(QStringLiteral("Label10"), 45, 1635, 1215, 285, QStringLiteral("Customer No:")));
    h.add(Label(QStringLiteral("lblCustNo"), 1320, 1635, 1530, 285));
    h.add(Label(QStringLiteral("lblAccountName"), 30, 2025, 6255, 1995)).withFont(font("Tahoma", 14.25, true)).growing();

    Band &p = r.pageHeader;
    p.height = 3105;
    p.add(Line(15, 75, 10530, 15));
    p.add(Label(QStringLiteral("Label2"), 255, 225, 870, 210, QStringLiteral("Location:")));
    p.add(Label(QStringLiteral("Label1"), 1215, 225, 1290, 240, QStringLiteral("Barcode No:")));
    p.add(Label(QStringLiteral("Label4"), 2820, 225, 765, 240, QStringLiteral("Qty:")));
    p.add(Label(QStringLiteral("Label3"), 3690, 225, 2640, 240, QStringLiteral("Description:")));
    p.add(Line(0, 480, 10560, 0));

    Band &d = r.detail;
    d.height = 765;
    d.add(Box(45, 135, 195, 210));
    d.add(Field(QStringLiteral("Text2"), 345, 120, 855, 255, QStringLiteral("Location")));
    d.add(Field(QStringLiteral("txtBarcodeNo"), 1185, 120, 1560, 240, QStringLiteral("Barcode_No")));
    d.add(Field(QStringLiteral("Text3"), 2820, 120, 825, 255, QStringLiteral("Quantity")));
    d.add(Field(QStringLiteral("txtManufacturer"), 3675, 120, 1440, 240, QStringLiteral("Manufacturer")));
    d.add(Field(QStringLiteral("txtModelName"), 5145, 120, 1530, 240, QStringLiteral("Model_Name")));
    d.add(Field(QStringLiteral("Text1"), 3690, 345, 5400, 240, QStringLiteral("Specification"))).growing();

    r.pageFooter.height = 15;
    r.pageFooter.add(Line(0, 0, 10650, 0));

    // The office box and the delivery address sit in the report footer here, where the sales note
    // has them in its page footer and report header.
    Band &f = r.reportFooter;
    f.height = 2955;
    f.add(Label(QStringLiteral("lblNotes"), 0, 0, 7410, 690, QStringLiteral("OFFICE USE:")));
    f.add(Label(QStringLiteral("lblDeliveryAddress"), 1155, 795, 5670, 2160)).growing();

    r.setRows(std::move(items));

    const auto ret = Db::FirstRow(QStringLiteral("SELECT * FROM return_s WHERE Return_No = ?"), {returnNo}, db);
    if (!ret) return r;
    const QVariant customerNo = ret->value(QStringLiteral("Customer_No"));
    // The cleaned number is used for the contact lookup only; the customer label below shows the
    // number as stored.
    const QString key = OstrevanBas::StripQuotes(Db::Text(customerNo).trimmed());
    if (!ret->value(QStringLiteral("Return_No")).isNull()) {
        r.setText(QStringLiteral("lblRefNo"), QStringLiteral("Return No:"));
        r.setText(QStringLiteral("lblCustRefNo"), ret->value(QStringLiteral("Return_No")).toString());
    }
    r.setText(QStringLiteral("lblCustNo"), Db::Text(customerNo));
    r.setText(QStringLiteral("lblOrderDate"), printed.toString(QStringLiteral("dd/MM/yyyy")));
    // Number, date and logo are set before the contact is looked up, so a customer without a
    // contact record loses just the account name and address.
    SetCompanyLogo(*r.find(QStringLiteral("Image1")));

    // Always the contact record's address, not the return's own.
    const auto contact = Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"),
                                      {OstrevanBas::ContactIdRef(key, QStringLiteral("CUSTOMER"))}, db);
    if (contact) {
        const auto c = [&](const char *column) { return contact->value(QString::fromLatin1(column)); };
        const QString name = OstrevanBas::StripQuotes(Db::Text(c("Account_Name")).trimmed());
        if (!c("Account_Name").isNull()) r.setText(QStringLiteral("lblAccountName"), name);
        // The address starts with the account name, and each column that is not null adds a line.
        // Name "A Shop", Street "1 High St" and Town "Leeds", with the rest null, give three
        // lines.
        QString address = name;
        for (const char *column : {"Street", "Street_1", "Town", "County", "Country", "Post_Code"})
            if (!c(column).isNull()) address += QLatin1Char('\n') + c(column).toString().trimmed();
        r.setText(QStringLiteral("lblDeliveryAddress"), address);
    }
    return r;
}

void Printout(const PrintoutRequest &request)
{
    // Everything runs inside Guarded, so a box that NoteItems refuses is reported under this
    // window and button.
    Guarded(QStringLiteral("DespatchItemsFrm"), QStringLiteral("cbtPrint"), [&] {
        // At most one note window: the earlier one goes first.
        Forms::UnloadFormByName(QStringLiteral("Preview: ") + NoteTitle);
        const NoteLines lines = NoteItems(request);
        // Has to come before the empty test: a silent result also has no items and would otherwise
        // bring up the message.
        if (lines.silent) return;
        if (lines.items.isEmpty()) {
            Seams::MsgBox(QStringLiteral("Cannot find items!"));
            return;
        }
        const QString document = request.isReturn ? QStringLiteral("Return Despatch %1").arg(lines.returnNo)
                                                   : QStringLiteral("Despatch Note %1").arg(request.despatchNo);
        // Asked only once there is something to list. The document name carries the despatch
        // number for a sale, as in "Despatch Note 812", and the return number for a return.
        if (!ChooseProgramPrinter(false, document)) return;
        // Portrait for this job; the earlier orientation comes back however it ends.
        PrintBas::OrientationScope portrait(1);
        if (request.isReturn) {
            ReportPreview::Show(Layout(ReturnDespatchRpt(lines.returnNo, lines.items, Seams::Today())));
            return;
        }
        // Laid out once, so the preview and the paper come from the same document.
        const Document doc = Layout(SalesOrderRpt(lines.orderNo, lines.items));
        ReportPreview::Show(doc);
        Print(doc);
    });
}

// Lists the released units of the whole order, across all its despatches, where Printout keeps to
// one. There is no empty test: an order with nothing released still opens a preview, without item
// lines.
void PreviewSalesOrder(qint64 salesOrderNo)
{
    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuOptionsPreview"), [&] {
        // The connection is the one SalesOrderRpt uses by default, so items and order are read
        // through the same one.
        const auto items = Db::Rows(QStringLiteral("SELECT * FROM released_items WHERE Sales_Order_No = ? ORDER BY id"),
                                    {salesOrderNo}, Db::PrintCN());
        ReportPreview::Show(Layout(SalesOrderRpt(salesOrderNo, items)));
    });
}

} // namespace DespatchUi
