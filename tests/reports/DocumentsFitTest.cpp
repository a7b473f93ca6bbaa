// Every printout filled with long but ordinary values: each text fits the box it is
// drawn in, with the font it is laid out in.
#include "../invoicing/InvoiceFixture.h"
#include "../labels/LabelFixture.h"
#include "despatch/ui/DespatchNotes.h"
#include "invoicing/ui/Invoice3.h"
#include "labels/ui/PrintBas.h"
#include "purchasing/ui/PurchaseOrderRpt.h"
#include "reports/Document.h"
#include "returns/ui/CreditNoteReports.h"
#include "returns/ui/RetDetailsRpt.h"
#include "sales/ui/ProFormaOrder.h"
#include "support/PdfReading.h"
#include "support/TestDatabase.h"

#include <QFontMetricsF>
#include <QPrinter>

#include <gtest/gtest.h>

using InvoiceRows::Insert;

namespace {

// Shared by the order, invoice, stock, return and credit rows, so each printout that shows a
// specification has to cope with the same long text.
const QString kSpec = QStringLiteral("Intel Core i7-8650U 1.9GHz, 16GB DDR4, 512GB NVMe SSD, 14in FHD IPS, "
                                     "Windows 10 Pro, backlit keyboard, fingerprint reader");
const QString kDisclaimer = QStringLiteral(
    "Goods remain the property of Ostrevan Trading Ltd until paid for in full. Returns are accepted within 28 days "
    "with a return number. Registered in England No. 01234567. VAT No. GB 123 4567 89.");

QString Described(const Reports::Misfit &m)
{
    // There is no default case; a kind outside the list falls through to the empty string at the
    // end. For overlapping texts the other text is named too.
    switch (m.kind) {
    case Reports::MisfitKind::Cut: return QStringLiteral("cut to its box");
    case Reports::MisfitKind::PastItsBox: return QStringLiteral("runs past its box");
    case Reports::MisfitKind::OverFooter: return QStringLiteral("over the page footer");
    case Reports::MisfitKind::OffThePage: return QStringLiteral("off the printable page");
    case Reports::MisfitKind::OverText: return QStringLiteral("over ") + m.over;
    }
    return QString();
}

// Fills one linked set of records with long values and gathers whatever is printed. The records
// hang together by number: sales order 23456 carries invoice 34567 and return 45678, and account
// BAYTRA01 is both the customer and the supplier. A change to one of these numbers has to be made
// in each row and test that uses it.
class DocumentsFit : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the inserts below need its database.
        DatabaseTest::SetUp();
        Insert("company_details", {{"Name", "Ostrevan Computer Trading Ltd"}, {"Street_1", "Unit 14, Riverside Estate"},
                                   {"Street_2", "Wellington Road North"}, {"Town", "Kingston upon Hull"},
                                   {"County", "East Riding of Yorkshire"}, {"Post_Code", "HU10 6XY"},
                                   {"Country", "United Kingdom"}, {"Tel", "01482 123456"}, {"Fax", "01482 123457"},
                                   {"Email", "accounts@ostrevan-trading.co.uk"}, {"Invoice_Disclaimer", kDisclaimer},
                                   {"Purchase_Disclaimer", kDisclaimer}});
        // The same account is entered twice, with an IDREF built from account and type, so
        // purchase documents find a supplier and sales documents a customer under one number.
        for (const char *type : {"Customer", "Supplier"})
            Insert("Contacts", {{"IDREF", OstrevanBas::ContactIdRef("BAYTRA01", type)},
                                {"Account_No", "BAYTRA01"},
                                {"Account_Name", "Bay Traders International Ltd"},
                                {"Status", type},
                                {"Street", "Unit 7, Humber Bridge Business Park"},
                                {"Street_1", "Ferriby Road, Hessle"},
                                {"Town", "Kingston upon Hull"},
                                {"County", "East Riding of Yorkshire"},
                                {"Country", "United Kingdom"},
                                {"Post_Code", "HU13 0LH"},
                                {"Phone_No", "01482 654321"},
                                {"Fax", "01482 654322"},
                                {"Contact_Name", "Jonathan Bloggs-Smith"}});
        // The amounts do not add up and need not: net, tax and carriage come to 118950.59, not
        // 123456.78. What counts is how wide they print.
        const QVariantMap money = {{"Net", "99999.99"},         {"Tax", "17499.99"}, {"Carriage_Net", "1234.56"},
                                   {"Carriage_Tax", "216.05"}, {"Gross", "123456.78"}};
        // The shared amounts are copied and the order's own columns merged in, so the same base
        // serves the sales order and the credits further down.
        QVariantMap po = money;
        po.insert({{"PO_No", 12345}, {"PO_Date", "2026-12-13 14:30:59"}, {"Delivery_Date", "2026-12-24"},
                   {"Supplier_No", "BAYTRA01"}, {"Currency", "GBP"}, {"Payment_Type", "BACS Transfer"},
                   {"Payment_Terms", "30 Days End of Month"}, {"Surcharge", "TRUE"}, {"Surcharge_Percent", "2.5"},
                   {"Surcharge_Amount", "2499.99"}, {"Ordered_By", "JONATHAN"}});
        Insert("purchase_order", po);
        Insert("purchase_order_items", {{"PO_No", 12345}, {"Quantity", 999}, {"Stock_Code", "HP-840G5-I7"},
                                        {"Manufacturer", "Hewlett-Packard"}, {"Model_No", "EliteBook 840 G5"},
                                        {"Specification", kSpec}, {"Unit_Price", "12345.67"}, {"Total_Price", "99999.99"}});
        QVariantMap order = money;
        // Surcharge holds an amount here, while in the purchase order above it is a flag with the
        // amount in a column of its own. The delivery address is one value whose lines are parted
        // by CR LF.
        order.insert({{"Sales_Order_No", 23456}, {"Order_Date", "2026-12-13 14:30:59"}, {"Customer_No", "BAYTRA01"},
                      {"Sales_Person", "JONATHAN"}, {"Payment_Type", "Credit Card"}, {"Surcharge", "2499.99"},
                      {"Currency", "GBP"}, {"Ref_No", "PO-2026-004711"},
                      {"Notes", "Deliver to goods in, rear entrance; call 30 minutes before arrival."},
                      {"Delivery_Address", "Bay Traders International Ltd\r\nUnit 7, Humber Bridge Business Park\r\n"
                                           "Ferriby Road, Hessle\r\nKingston upon Hull\r\nHU13 0LH"}});
        Insert("sales_order", order);
        // The invoice is tied to its order by Sales_Order_No. The tests build it with 23456, the
        // order's number, not with 34567.
        Insert("invoice", {{"Invoice_No", 34567}, {"Sales_Order_No", 23456}, {"Status", "Complete"},
                           {"Invoice_Date", "2026-12-13 14:30:59"}, {"Customer_No", "BAYTRA01"},
                           {"Delivery_Reference", "DPD 15501234567"}});
        // Serves as the pattern for the invoice line, the stock item and the returned item, so
        // that the three describe the same unit.
        m_unit = {{"Barcode_No", "1312FFFFF"},  {"Manufacturer", "Hewlett-Packard"}, {"Model_Name", "EliteBook 840 G5"},
                  {"Serial_No", "5CG8123ABC"}, {"Specification", kSpec},            {"Quantity", 99},
                  {"Location", "SHELF-A1"},   {"Sales_Price", "12345.67"},         {"Sales_Order_No", 23456}};
        // Works on a copy, because m_unit itself goes into stock_items a few lines down with its
        // location still in place.
        QVariantMap line = m_unit;
        line.remove("Location");
        line.insert("Unit_Price", "12345.67");
        Insert("invoice_items", line);
        Insert("stock_items", m_unit);
        Insert("return_s", {{"Return_No", 45678}, {"Return_Date", "2026-12-13"}, {"Customer_No", "BAYTRA01"},
                            {"Sales_Order_No", 23456},
                            {"Notes", "Customer reports the unit stops charging after a few minutes."}});
        QVariantMap returned = m_unit;
        // The returned item carries neither serial nor sales order number; the order is named by
        // the return_s row, which is joined to it by Return_No 45678.
        returned.remove("Serial_No");
        returned.remove("Sales_Order_No");
        returned.insert({{"Return_No", 45678}, {"Customer_No", "BAYTRA01"}, {"Return_Date", "2026-12-13"},
                         {"Fault_Report", "Battery will not hold its charge; screen flickers when the lid is moved."}});
        Insert("returned_items", returned);
        // Two credits for two layouts. Return_No follows from the credit number, 56789 - 11111 =
        // 45678 and 56790 - 11111 = 45679, while RMA_No is 45678 for both.
        for (int credit : {56789, 56790}) {
            QVariantMap c = money;
            c.insert({{"Credit_No", credit}, {"Return_No", credit - 11111}, {"RMA_No", 45678}, {"Credit_Date", "2026-12-13"},
                      {"Customer_No", "BAYTRA01"}, {"Sales_Person", "JONATHAN"}, {"Currency", "GBP"},
                      {"Description", "Credit for the returned unit, less the carriage charged on the original order."}});
            Insert("credits", c);
        }
        // Only 56790 gets an item, and it is the one printed with the item layout; 56789 is
        // printed from its description.
        Insert("credit_items", {{"Credit_No", 56790}, {"Barcode_No", "1312FFFFF"}, {"Manufacturer", "Hewlett-Packard"},
                                {"Model_Name", "EliteBook 840 G5"}, {"Specification", kSpec}, {"Quantity", 99},
                                {"Unit_Price", "12345.67"}, {"Sales_Price", "12345.67"}, {"Value", "99999.99"}});
        // The label sheet is asked for by this batch number, 99999, passed as text.
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Stock_Code, Manufacturer, Model_Name, "
                                "Model_Specification, Serial_No, Multi_Item, Direct) VALUES (99999, 99999, 'HP-840G5-I7', "
                                "'Hewlett-Packard', 'EliteBook 840 G5', 'i7-8650U 16GB 512GB SSD', '5CG8123ABC', "
                                "'FALSE', 'FALSE')"));
        // The template is saved under the name SHEET, by which the label test calls it up. It
        // holds five fields on each of 3 x 8 = 24 labels, so a field too long for its label shows
        // up here.
        Labels::Design sheet;
        sheet.name = QStringLiteral("SHEET");
        sheet.sizeText = kL7159;
        sheet.fields = {{QStringLiteral("Barcode"), 120, 120},     {QStringLiteral("Stock Code"), 120, 700},
                        {QStringLiteral("Manufacturer"), 120, 950}, {QStringLiteral("Model Name"), 120, 1200},
                        {QStringLiteral("Specification"), 120, 1450}};
        sheet.leftOffset = sheet.topOffset = QStringLiteral("5");
        sheet.width = QStringLiteral("63.5");
        sheet.height = QStringLiteral("33.9");
        sheet.across = QStringLiteral("3");
        sheet.down = QStringLiteral("8");
        Labels::SaveTemplate(sheet);
        // The label routines print by themselves and hand back no document, so this hook is the
        // way to get at what they laid out.
        Reports::OnPrinted = [this](const Reports::Document &doc) { m_printed.append(doc); };
    }
    void TearDown() override
    {
        // The hook captures this fixture. Left in place, the next print after the test would write
        // into an object that no longer exists.
        Reports::OnPrinted = nullptr;
        DatabaseTest::TearDown();
    }

    QVariantMap m_unit;
    // Documents caught by the hook, in the order of printing; emptied before each printout so that
    // the first entry belongs to it.
    QList<Reports::Document> m_printed;
    // As a member it is set up before SetUp runs and outlasts TearDown, so layouts find the PDF
    // printer throughout the test.
    PdfPrinterScope pdf;
};

} // namespace

TEST_F(DocumentsFit, EveryTextOfEveryPrintoutFitsItsBox)
{
    using Reports::Layout;
    // The despatch reports take rows rather than a number, so the rows are read back from the
    // tables as stored.
    const QList<QVariantMap> units = Db::Rows(QStringLiteral("SELECT * FROM stock_items"));
    const QList<QVariantMap> returned = Db::Rows(QStringLiteral("SELECT * FROM returned_items"));
    // Each entry is built only when the loop reaches it. Some of them change the database first,
    // so their order is part of the test.
    const struct {
        const char *name;
        std::function<Reports::Document()> print;
    } documents[] = {
        {"purchase order", [] { return Layout(*Purchasing::PurchaseOrderReport(12345)); }},
        {"pro-forma", [] { return Layout(Sales::ProFormaOrder(23456)); }},
        {"despatch note", [&] { return Layout(DespatchUi::SalesOrderRpt(23456, units)); }},
        {"return note", [&] { return Layout(DespatchUi::ReturnDespatchRpt(45678, returned, QDate(2026, 12, 13))); }},
        {"invoice", [] { return Layout(Invoice3::Build(23456)); }},
        {"credit note", [] { return Layout(ReturnsUi::MiscCreditReport(56789)); }},
        {"credit note with items", [] { return Layout(ReturnsUi::ItemCreditReport(56790)); }},
        {"credit note of many lines",
         [] {
             QString lines;
             // Each line of the description is a text, a tab and an amount, ended by CR LF;
             // seventy of them make the description far longer than those of the credits above.
             for (int i = 1; i <= 70; ++i) lines += QStringLiteral("EliteBook 840 G5 unit %1\t12345.67\r\n").arg(i);
             Insert("credits", {{"Credit_No", 56791}, {"Credit_Date", "2026-12-13"}, {"Customer_No", "BAYTRA01"},
                                {"Net", "864197.00"}, {"Gross", "864197.00"}, {"Description", lines}});
             return Layout(ReturnsUi::MiscCreditReport(56791));
         }},
        {"return report", [] { return Layout(ReturnsUi::RetDetailsRpt(45678)); }},
        {"return report with a long fault report",
         [] {
             // There is no WHERE, so the long text replaces the fault report in the whole table
             // and stays. The entry with the ordinary text therefore has to come before this one.
             Db::Exec(QStringLiteral("UPDATE returned_items SET Fault_Report = ?"),
                      {QStringLiteral("Battery will not hold its charge; the screen flickers whenever the lid is moved, the "
                                      "keyboard misses key presses and the fan runs at full speed from start-up.")});
             return Layout(ReturnsUi::RetDetailsRpt(45678));
         }},
        {"label sheet",
         [this] {
             PrintBas::PrintLargeSheetLabels(QStringLiteral("SHEET"), QStringLiteral("99999"));
             // If nothing was printed this yields an empty document, which the count of texts in
             // the loop then reports.
             return m_printed.value(0);
         }},
        {"unit label",
         [this] {
             // This routine gets its OK queued beforehand, unlike the sheet labels above.
             seams->printerAnswers.enqueue(true);
             OstrevanBas::PrintDoubleLabel(QStringLiteral("1312FFFFF"), QStringLiteral("Hewlett-Packard"),
                                           QStringLiteral("EliteBook 840 G5"), QStringLiteral("SHELF-A1"),
                                           QStringLiteral("HP ZBOOK 15 G5 MOBILE WORKSTAT"));
             return m_printed.value(0);
         }},
    };
    for (const auto &d : documents) {
        m_printed.clear();
        const Reports::Document doc = d.print();
        int texts = 0;
        for (const Reports::Page &page : doc.pages)
            for (const Reports::DrawOp &op : page.ops) texts += op.kind == Reports::DrawOp::Kind::Text;
        // An empty document has no misfits either, so a minimum of five texts keeps a blank
        // printout from passing.
        EXPECT_GE(texts, 5) << d.name;
        // Each misfit is reported and the loop goes on, so one run lists the faults of the whole
        // set. Pages count from 0 inside and from 1 in the message.
        for (const Reports::Misfit &m : Reports::Misfits(doc))
            ADD_FAILURE() << d.name << ", page " << m.page + 1 << ", box " << m.box.toStdString() << ": \""
                          << m.text.toStdString() << "\" does not fit: " << Described(m).toStdString();
    }
    // A message shown along the way, such as a refused print, fails the test even when the layouts
    // fit.
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
}

TEST_F(DocumentsFit, ABoxOfOneLineShowsTheLongestStartOfItsTextThatFits)
{
    const QString reference = QStringLiteral("DPD 15501234567890"), maker = QStringLiteral("Kingston Technology");
    // The fixture enters one invoice and one invoice line, so updates without WHERE reach exactly
    // those.
    Db::Exec(QStringLiteral("UPDATE invoice SET Delivery_Reference = ?"), {reference});
    Db::Exec(QStringLiteral("UPDATE invoice_items SET Manufacturer = ?"), {maker});
    const Reports::Document doc = Reports::Layout(Invoice3::Build(23456));
    Reports::WritePdf(doc, pdf.path());
    const PdfText printed = ReadPdfText(pdf.path());
    const auto printer = Reports::MakePrinter(QPageLayout::Portrait);
    // Made for the report printer with the layout's own font conversion, because the widths below
    // are compared directly with box widths in twips.
    const QFontMetricsF tahoma8(Reports::ToQFont({QStringLiteral("Tahoma"), 8.25}), printer.get());
    // Each box, twips on the page (the margin is 560, the invoice's header 5145 and its headings 420).
    const struct {
        QString value;
        // Offsets are added up from the page corner: the reference box starts at 9530 across and
        // 5150 down, the manufacturer box at 2510 across and 6290 down.
        QRectF box;
    } boxes[] = {{reference, QRectF(560 + 8970, 560 + 4590, 1515, 285)},
                 {maker, QRectF(560 + 1950, 560 + 5145 + 420 + 165, 1440, 240)}};
    for (const auto &b : boxes) {
        QStringList words;
        // PDF positions are in points, and 20 twips make a point, hence the factor. A word belongs
        // to the box that holds its centre.
        for (const PdfWord &w : printed.words)
            if (b.box.contains(w.box.center() * 20)) words << w.text;
        const QString shown = words.join(QLatin1Char(' '));
        // The printed part has to be the start of the value and contain a space. That rules out an
        // empty box and a cut after the first word.
        ASSERT_TRUE(b.value.startsWith(shown) && shown.contains(QLatin1Char(' '))) << shown.toStdString();
        EXPECT_LE(tahoma8.horizontalAdvance(shown), b.box.width() + 0.5) << shown.toStdString();
        // Finds the first character that did not print, stepping over spaces. It relies on the
        // text having been cut; with all of it shown there would be no next character.
        int next = int(shown.size());
        while (b.value.at(next) == QLatin1Char(' ')) ++next;
        // One more character would have been too wide, which proves that the cut came no earlier
        // than it had to.
        EXPECT_GT(tahoma8.horizontalAdvance(b.value.left(next + 1)), b.box.width()) << shown.toStdString();
        // The cut is told as before.
        const QList<Reports::Misfit> misfits = Reports::Misfits(doc);
        // The misfit carries the full value, not the shortened text that prints.
        EXPECT_TRUE(std::any_of(misfits.begin(), misfits.end(), [&](const Reports::Misfit &m) {
            return m.kind == Reports::MisfitKind::Cut && m.text == b.value;
        })) << b.value.toStdString();
    }
}
