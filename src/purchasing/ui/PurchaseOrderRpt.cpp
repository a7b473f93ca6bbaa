#include "purchasing/ui/PurchaseOrderRpt.h"

#include "data/AppError.h"
#include "core/CompanyDetails.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "reports/ProgramPrinter.h"
#include "reports/Letterhead.h"
#include "reports/ui/ReportPreview.h"

#include <QMdiSubWindow>

namespace Purchasing {

namespace {

using namespace Reports;

// A stored date as the printout shows it: day first, with the time unless midnight.
QString dateText(const QVariant &stored)
{
    const auto when = Dates::ReadStored(stored);
    if (!when) return Db::Text(stored);
    return when->time() == QTime(0, 0) ? Dates::ShowDate(stored) : Dates::ShowDateTime(stored);
}

Font face(double size, bool bold)
{
    Font f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

// The layout: boxes and their places, nothing filled yet.
Reports::Report layout()
{
    Reports::Report r;
    r.title = QStringLiteral("Purchase Order");
    r.width = 10680;
    r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 567;
    r.orientation = QPageLayout::Portrait;
    r.font = face(8, false);
    const Font bold = face(8, true);

    Band &h = r.reportHeader;
    h.height = 5805;
    h.add(Picture(QStringLiteral("Image1"), 0, 285, 3975, 1710));
    h.add(Label(QStringLiteral("Label5"), 6780, 300, 3840, 330, QStringLiteral("Purchase Order"))).withFont(face(14, true));
    struct Box { const char *name; double left, top, width, height; const char *caption; bool framed; };
    const Box boxes[] = {
        {"lblName", 6780, 690, 3840, 210, nullptr, false},        {"lblStreet1", 6780, 1095, 3840, 210, nullptr, false},
        {"lblStreet2", 6780, 1290, 3840, 210, nullptr, false},    {"lblCoTown", 6780, 1500, 3840, 210, nullptr, false},
        {"lblCounty", 6780, 1710, 3840, 210, nullptr, false},     {"lblPostCode", 6780, 1920, 3840, 210, nullptr, false},
        {"lblCountry", 6780, 2130, 3840, 210, nullptr, false},    {"lblTel", 6780, 2355, 3840, 210, nullptr, false},
        {"lblFax", 6780, 2580, 3840, 210, nullptr, false},        {"lblEmail", 6780, 2805, 3840, 210, nullptr, false},
        {"Label7", 1050, 3015, 3435, 285, "Supplier Address:", false},
        {"lblCustomerName", 1050, 3285, 5130, 345, nullptr, false}, {"lblStreet", 1050, 3630, 5130, 255, nullptr, false},
        {"lblStreet_1", 1050, 3885, 5130, 255, nullptr, false},   {"lblTown", 1050, 4140, 5130, 255, nullptr, false},
        {"lblCustCounty", 1050, 4395, 5130, 255, nullptr, false}, {"lblCustPostCode", 1050, 4665, 5130, 255, nullptr, false},
        {"lblCustCountry", 1050, 4935, 5130, 255, nullptr, false}, {"lblSuppTel", 1050, 5160, 2610, 285, nullptr, false},
        {"lblSuppFax", 3675, 5145, 2535, 270, nullptr, false},
        {"Label2", 6600, 4290, 1905, 270, "PURCHASE ORDER NO:", false}, {"lblOrderNo", 8520, 4260, 2055, 285, nullptr, true},
        {"Label3", 6615, 4545, 1140, 240, "ORDERED BY:", false},  {"lblBuyer", 8520, 4545, 2055, 255, nullptr, true},
        {"Label15", 6600, 4800, 1155, 255, "ORDER DATE:", false}, {"lblPODate", 8520, 4800, 2055, 270, nullptr, true},
        {"Label8", 6600, 5085, 1785, 270, "AUTHORISED BY:", false}, {"Label10", 8520, 5070, 2055, 285, nullptr, true},
        {"Label9", 6600, 5355, 1785, 285, "DELIVERY DATE:", false}, {"lblDeliveryDate", 8520, 5355, 2055, 300, nullptr, true},
    };
    for (const Box &b : boxes) {
        Item &i = h.add(Label(QString::fromLatin1(b.name), b.left, b.top, b.width, b.height,
                              b.caption ? QString::fromLatin1(b.caption) : QString()));
        if (b.caption) i.withFont(bold);
        i.framed(b.framed);
    }
    h.add(Line(0, 5790, 10680, 0));

    Band &ph = r.pageHeader;
    ph.height = 435;
    ph.add(Label(QStringLiteral("lblQtyCaption"), 0, 60, 615, 240, QStringLiteral("Qty:"))).withFont(bold);
    ph.add(Label(QStringLiteral("lblCodeCaption"), 675, 75, 1290, 240, QStringLiteral("Stock Code:"))).withFont(bold);
    ph.add(Label(QStringLiteral("lblDescCaption"), 2205, 75, 5385, 255, QStringLiteral("Description"))).withFont(bold);
    ph.add(Label(QStringLiteral("lblCostCaption"), 8505, 75, 885, 240, QStringLiteral("Cost:"))).withFont(bold);
    ph.add(Label(QStringLiteral("lblTotalCaption"), 9645, 75, 1005, 240, QStringLiteral("Total:"))).withFont(bold);
    ph.add(Line(0, 420, 10680, 0));

    Band &d = r.detail;
    d.height = 735;
    d.add(Field(QStringLiteral("txtQuantity"), 0, 105, 615, 240, QStringLiteral("Quantity")));
    d.add(Field(QStringLiteral("txtStockCode"), 675, 105, 1440, 240, QStringLiteral("Stock_Code")));
    d.add(Field(QStringLiteral("txtManufacturer"), 2175, 105, 1440, 240, QStringLiteral("Manufacturer")));
    d.add(Field(QStringLiteral("txtModelName"), 3720, 105, 1440, 240, QStringLiteral("Model_No")));
    d.add(Field(QStringLiteral("txtUnitPrice"), 8520, 105, 945, 240, QStringLiteral("Unit_Price")));
    d.add(Field(QStringLiteral("txtTotalCost"), 9645, 105, 1020, 240, QStringLiteral("Total_Price")));
    d.add(Field(QStringLiteral("Text1"), 2175, 390, 6345, 330, QStringLiteral("Specification"))).growing();

    Band &f = r.pageFooter;
    f.height = 2760;
    f.add(Line(0, 0, 10680, 0));
    const Box footer[] = {
        {"lblCurrency", 9585, 60, 1005, 210, nullptr, false},
        {"Label16", 0, 150, 1965, 255, "PAYMENT METHOD:", false},  {"lblPaymentMethod", 2100, 135, 4710, 300, nullptr, true},
        {"Label37", 0, 585, 1980, 255, "PAYMENT TERMS:", false},   {"lblPaymentTerms", 2100, 570, 4710, 285, nullptr, true},
        {"Label26", 7890, 330, 1530, 240, "CARRIAGE:", false},     {"lblCarriage", 9585, 330, 1080, 240, nullptr, false},
        {"Label18", 7890, 645, 1530, 240, "SUBTOTAL:", false},     {"lblSubTotal", 9585, 645, 1080, 255, nullptr, false},
        {"vatLabel", 7890, 975, 1530, 255, "VAT:", false},         {"lblVAT", 9585, 990, 1080, 255, nullptr, false},
        {"lblSurcharge", 7905, 1350, 1530, 240, nullptr, false},   {"lblSurchargeAmount", 9585, 1350, 1080, 255, nullptr, false},
        {"Label31", 7905, 1680, 1560, 240, "GRAND TOTAL:", false}, {"lblGross", 9600, 1680, 1080, 240, nullptr, false},
    };
    for (const Box &b : footer) {
        Item &i = f.add(Label(QString::fromLatin1(b.name), b.left, b.top, b.width, b.height,
                              b.caption ? QString::fromLatin1(b.caption) : QString()));
        if (b.caption || QLatin1String(b.name) == QLatin1String("lblSurcharge")) i.withFont(bold);
        i.framed(b.framed);
    }
    f.add(Label(QStringLiteral("lblDisclaimer"), 15, 2070, 9660, 690)).growing();
    return r;
}

struct FillFailed {};

} // namespace

std::optional<Reports::Report> PurchaseOrderReport(int poNo)
{
    Reports::Report r = layout();
    QString step = QStringLiteral("rsPOCmd");
    QString contactKey;
    try {
        r.setQuery(Db::Exec(QStringLiteral("SELECT * FROM purchase_order_items WHERE PO_No = ? ORDER BY id"), {poNo},
                            Db::PrintCN()));
        const auto order = OrderRow(poNo, Db::PrintCN());
        if (!order) return r;
        auto v = [&](const char *c) { return order->value(QString::fromLatin1(c)); };
        if (v("Supplier_No").isNull()) {
            Seams::MsgBox(QStringLiteral("There is no supplier entered!"));
            return r;
        }
        const QString supplier = Db::Text(v("Supplier_No")).trimmed();
        auto money = [&](const QVariant &x) { return FormatMoney(Currency::fromVariant(x)); };

        r.setText(QStringLiteral("lblCurrency"), Db::Text(v("Currency")));
        if (!v("Payment_Terms").isNull()) r.setText(QStringLiteral("lblPaymentTerms"), Db::Text(v("Payment_Terms")).trimmed());
        if (!v("Payment_Type").isNull()) r.setText(QStringLiteral("lblPaymentMethod"), Db::Text(v("Payment_Type")).trimmed());
        if (Db::Flag(v("Surcharge"))) {
            r.setText(QStringLiteral("lblSurcharge"),
                      PlainNumber(Currency::fromVariant(v("Surcharge_Percent"))) + QStringLiteral("% SURCHARGE:"));
            r.setText(QStringLiteral("lblSurchargeAmount"), money(v("Surcharge_Amount")));
        }
        r.setText(QStringLiteral("lblSubTotal"),
                  FormatMoney(RoundCurrency(Currency::fromVariant(v("Net")) + Currency::fromVariant(v("Carriage_Net")), 2)));
        r.setText(QStringLiteral("lblVAT"),
                  FormatMoney(RoundCurrency(Currency::fromVariant(v("Tax")) + Currency::fromVariant(v("Carriage_Tax")), 2)));
        r.setText(QStringLiteral("lblCarriage"), money(v("Carriage_Net")));
        r.setText(QStringLiteral("lblGross"), money(v("Gross")));
        r.setText(QStringLiteral("lblOrderNo"), Db::Text(v("PO_No")));
        r.setText(QStringLiteral("lblPODate"), dateText(v("PO_Date")));
        r.setText(QStringLiteral("lblDeliveryDate"), dateText(v("Delivery_Date")));
        r.setText(QStringLiteral("lblBuyer"), Db::Text(v("Ordered_By")));

        Item *logo = r.find(QStringLiteral("Image1"));
        Reports::SetCompanyLogo(*logo, 3975);

        step = QStringLiteral("rsCompanyDetailsCmd");
        if (const auto co = Db::FirstRow(QStringLiteral("SELECT * FROM company_details"), {}, Db::PrintCN())) {
            auto set = [&](const char *label, const char *col, const QString &prefix = QString()) {
                const QVariant x = co->value(QString::fromLatin1(col));
                if (!x.isNull()) r.setText(QString::fromLatin1(label), prefix + Db::Text(x).trimmed());
            };
            set("lblName", "Name");
            set("lblStreet1", "Street_1");
            set("lblStreet2", "Street_2");
            set("lblCoTown", "Town");
            set("lblCounty", "County");
            set("lblCountry", "Country");
            set("lblPostCode", "Post_Code");
            set("lblTel", "Tel", QStringLiteral("TEL: "));
            set("lblFax", "Fax", QStringLiteral("FAX "));
            set("lblDisclaimer", "Purchase_Disclaimer");
            if (!Db::Text(co->value(QStringLiteral("Email"))).trimmed().isEmpty()) set("lblEmail", "Email");
        }

        step = QStringLiteral("rsGetContactDetailsCmd");
        contactKey = OstrevanBas::ContactIdRef(supplier, QStringLiteral("Supplier"));
        if (const auto c = Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"), {contactKey}, Db::PrintCN())) {
            auto set = [&](const char *label, const char *col, const QString &prefix = QString()) {
                const QVariant x = c->value(QString::fromLatin1(col));
                if (!x.isNull()) r.setText(QString::fromLatin1(label), prefix + Db::Text(x).trimmed());
            };
            set("lblCustomerName", "Account_Name");
            set("lblStreet", "Street");
            set("lblStreet_1", "Street_1");
            set("lblTown", "Town");
            set("lblCustCounty", "County");
            set("lblCustCountry", "Country");
            set("lblCustPostCode", "Post_Code");
            set("lblSuppTel", "Phone_No", QStringLiteral("TEL: "));
            set("lblSuppFax", "Fax", QStringLiteral("FAX: "));
        }
        return r;
    } catch (const AppError &e) {
        Seams::MsgBox(QStringLiteral("Error : %1 : %2 is happening in PurchaseOrderRPT %3 : %4")
                          .arg(e.number())
                          .arg(e.description(), step, contactKey));
        return std::nullopt;
    }
}

namespace {

// Lays the printout out and shows it maximised; printed too when asked. False when it failed.
bool showReport(int poNo, bool print)
{
    try {
        const auto report = PurchaseOrderReport(poNo);
        if (!report) return false;
        const Document doc = Layout(*report);
        ReportPreview *preview = ReportPreview::Show(doc);
        if (preview)
            if (auto *sub = qobject_cast<QMdiSubWindow *>(preview->parentWidget())) sub->showMaximized();
        if (print) Reports::Print(doc);
        return true;
    } catch (const AppError &e) {
        if (e.number() == ErrWidthGreaterThanPaper)
            Seams::MsgBox(QStringLiteral("Width is greater than paper size!"));
        else
            Seams::MsgBox(QStringLiteral("Error : %1 : %2").arg(e.number()).arg(e.description()));
        return false;
    }
}

} // namespace

void PreviewPurchaseOrder(int poNo) { showReport(poNo, false); }

void PrintPurchaseOrder(int poNo)
{
    if (!OrderRow(poNo)) {
        Seams::MsgBox(QStringLiteral("This Purchase Order does not exist!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                      QStringLiteral("Invalid Number"));
        return;
    }
    if (!Reports::ChooseProgramPrinter(false, QStringLiteral("Purchase Order %1").arg(poNo))) return;
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM purchase_order_items WHERE PO_No = ? LIMIT 1"), {poNo}).isValid()) {
        Seams::MsgBox(QStringLiteral("Items could not be found for this Purchase Order! Contact Palterby"));
        return;
    }
    showReport(poNo, true);
}

} // namespace Purchasing
