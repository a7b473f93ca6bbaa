/*
 * Drives the despatch and return note printouts through their openers and checks what comes out.
 * The fixture inserts a company, an order and a contact, and the tests add units to the stock,
 * released or returned tables before opening a note. Printer dialogs are answered from the list in
 * seams, so an answer has to be queued before the step that asks for it. Results are read back as
 * words in the PDF, as draw operations of the preview's document, or as scripted messages and
 * dialogs. PDF words have positions but no lines, so helpers rebuild the lines before phrases are
 * looked for.
 */
#include "core/CompanyDetails.h"
#include "core/ui/Forms.h"
#include "data/Database.h"
#include "despatch/ui/DespatchNotes.h"
#include "despatch/ui/DespatchNotesOpeners.h"
#include "core/ui/Openers.h"
#include "reports/ProgramPrinter.h"
#include "reports/ui/ReportPreview.h"
#include "support/PdfReading.h"
#include "support/TestRows.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <QPushButton>

namespace {

using TestRows::Insert;

// Builds a unit row from defaults for order 120 that serves both stock_items and released_items.
// Entries in extra replace a default of the same name or add a column, such as Despatch_Status.
void Unit(const QString &table, const QString &barcode, qint64 despatchNo, const QVariantMap &extra = {})
{
    QVariantMap row{{"Barcode_No", barcode}, {"Serial_No", "SN-" + barcode}, {"Manufacturer", "Acme"},
                    {"Model_Name", "X100"},  {"Specification", "8GB RAM"},  {"Quantity", 1},
                    {"Sales_Order_No", 120}, {"Despatch_No", despatchNo},   {"Location", "BAY7"}};
    row.insert(extra);
    Insert(table, row);
}

// The printed lines of a page (of every page: -1), words left to right.
QStringList PrintedLines(const PdfText &pdf, int page = -1)
{
    QList<PdfWord> words;
    for (const PdfWord &w : pdf.words)
        if (page < 0 || w.page == page) words << w;
    // Sorting by page and then by height brings the words of one line next to each other, which
    // the grouping loop below relies on.
    std::stable_sort(words.begin(), words.end(), [](const PdfWord &a, const PdfWord &b) {
        return a.page != b.page ? a.page < b.page : a.box.top() < b.box.top();
    });
    QStringList lines;
    QList<PdfWord> line;
    // Closes the collected line: the words were gathered by height, so they are put in
    // left-to-right order here before joining. An empty collection adds no line, so a page without
    // words yields an empty list.
    auto flush = [&] {
        std::stable_sort(line.begin(), line.end(), [](const PdfWord &a, const PdfWord &b) { return a.box.left() < b.box.left(); });
        QStringList texts;
        for (const PdfWord &w : line) texts << w.text;
        if (!texts.isEmpty()) lines << texts.join(' ');
        line.clear();
    };
    for (const PdfWord &w : words) {
        // Words on one line can differ slightly in height, so up to 3 units below the line's first
        // word still counts as the same line. With a first word at 100, words at 102 and 103 join
        // it and one at 104 starts a new line. Measuring from the first word keeps the tolerance
        // from creeping down the page.
        if (!line.isEmpty() && (w.page != line[0].page || w.box.top() - line[0].box.top() > 3)) flush();
        line << w;
    }
    // The loop closes a line when the next one begins, so the last line has to be closed here.
    flush();
    return lines;
}

// Words are joined by single spaces and lines by newlines, so an expected phrase matches only when
// its words stand next to each other on one printed line.
QString PageText(const PdfText &pdf, int page) { return PrintedLines(pdf, page).join('\n'); }

class DespatchNotes : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The tests open notes by name, so the openers have to be registered before the first Open
        // call.
        DespatchUi::RegisterDespatchNoteOpeners();
        // Tel is empty and Fax is null on purpose: the sale note prints the telephone prefix for
        // the first and leaves the facsimile line out for the second.
        Insert("company_details", {{"Name", "Ostrevan Trading"}, {"Street_1", "1 Mill Lane"}, {"Tel", ""},
                                   {"Fax", QVariant()}});
        Insert("sales_order", {{"Sales_Order_No", 120}, {"Customer_No", "ABC001"}, {"Sales_Person", "ann"},
                               {"Order_Date", "2007-03-05 09:30:00"}, {"Ref_No", QVariant()},
                               {"Delivery_Address", "Bay Traders\r\n1 Bay Road\r\nHull"},
                               {"Notes", "Leave at rear door"}});
        // The stray spaces and quotes in the name and street are deliberate; the return note test
        // expects no quote mark to reach the page.
        Insert("Contacts", {{"IDREF", "ABC001CUSTOMER"}, {"Account_No", "ABC001"}, {"Account_Name", " Bay 'Traders' "},
                            {"Status", "Customer"}, {"Street", "1 Bay Road "}, {"Town", "Hull"}});
        // A landscape choice from earlier: each note sets its own and gives it back.
        Reports::PrinterSetup landscape = Reports::ProgramPrinter();
        landscape.orientation = QPageLayout::Landscape;
        // The changed copy takes effect only once it is set here. The tests later read this choice
        // back as PrinterOrientation() 2.
        Reports::SetProgramPrinter(landscape);
    }

    // Opens the printout with the arguments of a sale or a return; the number goes under a
    // different key for each. It is passed as text so that a test can hand over an empty or
    // non-numeric box. A failed assertion here leaves this helper only, and the calling test
    // carries on.
    void print(bool isReturn, const QString &status, qint64 despatchNo, const QString &number = "120")
    {
        QVariantMap arg{{"isReturn", isReturn}, {"status", status}, {"despatchNo", despatchNo}};
        arg.insert(isReturn ? "returnNo" : "salesOrderNo", number);
        ASSERT_TRUE(Openers::Open("Despatch Printout", arg));
        // No event loop runs in the test, so windows waiting for deferred deletion are removed
        // here, before a test looks for the preview.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Sale and return notes share this window name, so the lookup serves both; it gives null when
    // no preview is open.
    ReportPreview *preview() const { return Forms::Find<ReportPreview>("Preview: Sales Order"); }

    PdfPrinterScope pdf;
};

} // namespace

// A pending sale takes its units from stock_items, limited to this despatch and to units not yet
// despatched. Accepting the dialog writes the PDF straight away and also leaves a preview open.
TEST_F(DespatchNotes, PendingSaleNotePrintsThisDespatchsUnitsAtOnceAfterTheDialog)
{
    Unit("stock_items", "57-A", 7);
    Unit("stock_items", "57-B", 7);
    Unit("stock_items", "57-GONE", 7, {{"Despatch_Status", "true"}});
    Unit("stock_items", "57-OTHER", 8);  // the order's remainder on another despatch
    seams->printerAnswers << true;
    print(false, "Pending", 7);

    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(seams->printerDialogs.size(), 1);
    EXPECT_EQ(seams->printerDocuments, QStringList{"Despatch Note 7"}); // offered for a print to file
    ASSERT_TRUE(pdf.written());
    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_EQ(text.pages(), 1);
    // Taller than wide means portrait, although the fixture left the program printer on landscape.
    EXPECT_LT(text.pageSizes[0].width(), text.pageSizes[0].height());
    const QString page = PageText(text, 0);
    for (const char *expected : {"Despatch Note", "Ostrevan Trading", "OFFICE USE: Leave at rear door", "Order No: 120",
                                 "05/03/2007", "ABC001", "ann", "57-A", "57-B", "SN-57-A", "BAY7", "8GB RAM", "Bay Traders",
                                 "Hull"})
        EXPECT_TRUE(page.contains(expected)) << expected << "\n" << page.toStdString();
    // The first two are units that must be filtered out; the last two are labels that go when the
    // order's Ref_No and the company's Fax are null.
    for (const char *absent : {"57-GONE", "57-OTHER", "Cust Ref No:", "Facsimile"})
        EXPECT_FALSE(page.contains(absent)) << absent;

    // An empty telephone number prints its prefix alone.
    const QList<PdfWord> tel = text.find("Telephone:");
    ASSERT_EQ(tel.size(), 1);
    // Fails for a word at the same height, within 2 units, that starts to the right of the prefix.
    for (const PdfWord &w : text.words)
        EXPECT_FALSE(qAbs(w.box.top() - tel[0].box.top()) < 2 && w.box.left() > tel[0].box.right()) << w.text.toStdString();
    // The delivery address keeps its three lines.
    const double bay = text.find("Bay").value(0).box.top(), road = text.find("Road").value(0).box.top(),
                 hull = text.find("Hull").value(0).box.top();
    EXPECT_LT(bay, road);
    EXPECT_LT(road, hull);

    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->document().orientation, QPageLayout::Portrait);
    // The note itself is portrait, yet the program printer is back on the landscape choice from
    // SetUp.
    EXPECT_EQ(PrintBas::PrinterOrientation(), 2);
}

TEST_F(DespatchNotes, CompletedSaleNoteListsTheDespatchsReleasedUnitsWithTheirLocation)
{
    // Reverses the fixture's order: with a reference its label appears, and with null notes the
    // OFFICE USE label still prints but without text.
    Db::Exec("UPDATE sales_order SET Ref_No = 'PO-77', Notes = NULL WHERE Sales_Order_No = 120");
    Unit("released_items", "57-A", 7, {{"Location", "SHELF2"}});
    Unit("released_items", "57-EARLIER", 6);  // an earlier part despatch of the order
    seams->printerAnswers << true;
    print(false, "Complete", 7);

    const QString page = PageText(ReadPdfText(pdf.path()), 0);
    for (const char *expected : {"57-A", "SHELF2", "Cust Ref No: PO-77", "OFFICE USE:"})
        EXPECT_TRUE(page.contains(expected)) << expected << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains("57-EARLIER"));
    EXPECT_FALSE(page.contains("Leave"));
}

TEST_F(DespatchNotes, LongNoteRepeatsHeadingsAndFooterOnEveryPage)
{
    // Barcodes run from U00 to U59, padded so that each has exactly three characters for the count
    // below.
    for (int i = 0; i < 60; ++i) Unit("stock_items", QString("U%1").arg(i, 2, 10, QChar('0')), 7);
    seams->printerAnswers << true;
    print(false, "Pending", 7);

    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_GT(text.pages(), 1);
    int listed = 0;
    for (int p = 0; p < text.pages(); ++p) {
        const QString page = PageText(text, p);
        EXPECT_TRUE(page.contains("Location: Barcode No: Serial No.: Qty: Description:")) << p;
        EXPECT_TRUE(page.contains("OFFICE USE: Leave at rear door")) << p;
        // The title, like the order number, belongs on the first page alone, so presence must
        // equal p == 0.
        EXPECT_EQ(page.contains("Despatch Note"), p == 0) << p;
        EXPECT_EQ(page.contains("Order No:"), p == 0) << p;
        // Adds one for each barcode word. The length test keeps out "USE:" from the footer, which
        // also starts with U but has four characters.
        for (const QString &w : text.wordsOf(p)) listed += w.startsWith('U') && w.size() == 3;
    }
    EXPECT_EQ(listed, 60);
}

// Runs five ways of ending without a note. Each must leave no PDF, no preview and the printer's
// orientation as it was; they differ in whether the dialog appears and whether a message is shown.
TEST_F(DespatchNotes, NothingToPrintCancelledOrUnreadable)
{
    // This is the only stock row, so a pending sale finds nothing left to list.
    Unit("stock_items", "57-GONE", 7, {{"Despatch_Status", "TRUE"}});
    Insert("return_s", {{"Return_No", 31}, {"Customer_No", "ABC001"}, {"Sales_Order_No", QVariant()}});
    Unit("released_items", "57-A", 7);
    const struct {
        const char *what;
        bool isReturn;
        const char *status;
        const char *number;
        bool dialogAnswer;
        int dialogs;
        const char *message;  // the start of the one message shown, or none
    } cases[] = {
        {"all despatched already", false, "Pending", "120", true, 0, "Cannot find items!"},
        {"printer dialog cancelled", false, "Complete", "120", false, 1, nullptr},
        {"complete return without an order", true, "Complete", "31", true, 0, nullptr},
        {"order box not a whole number", false, "Complete", "12abc", true, 0, "Error in DespatchItemsFrm.cbtPrint : "},
        {"return box empty", true, "Pending", "", true, 0, "Error in DespatchItemsFrm.cbtPrint : "},
    };
    for (const auto &c : cases) {
        seams->clear();
        // Cases that stop before the dialog leave their answer unused, so it is dropped here and
        // cannot reach the next case.
        seams->printerAnswers.clear();
        seams->printerAnswers << c.dialogAnswer;
        print(c.isReturn, c.status, 7, c.number);
        EXPECT_EQ(seams->printerDialogs.size(), c.dialogs) << c.what;
        // A null message means the case must end silently; otherwise just the start of the text is
        // compared.
        if (c.message) {
            ASSERT_EQ(seams->messages.size(), 1) << c.what;
            EXPECT_TRUE(seams->messages[0].text.startsWith(c.message)) << c.what << ": " << seams->messages[0].text.toStdString();
        } else {
            EXPECT_TRUE(seams->messages.isEmpty()) << c.what << ": " << seams->lastMessage().toStdString();
        }
        EXPECT_FALSE(pdf.written()) << c.what;
        EXPECT_EQ(preview(), nullptr) << c.what;
        EXPECT_EQ(PrintBas::PrinterOrientation(), 2) << c.what;
    }
}

TEST_F(DespatchNotes, ReturnNoteOpensLandscapeForTheUserToPrintDatedTheDayItIsPrinted)
{
    // The padded customer number must still find the contact, and the return's own address must
    // not be printed, since the note takes the contact's.
    Insert("return_s", {{"Return_No", 31}, {"Customer_No", " ABC001 "}, {"Sales_Order_No", 120},
                        {"return_address", "Somewhere Else"}});
    Insert("returned_items", {{"Return_No", 31}, {"Barcode_No", "57-R"}, {"Manufacturer", "Acme"},
                              {"Model_Name", "X100"}, {"Quantity", 1}, {"Location", "RETBAY"}});
    Insert("returned_items", {{"Return_No", 32}, {"Barcode_No", "57-NOT"}});
    // The clock is set before the note is opened, because the expected despatch date, 14/12/2026,
    // comes from it.
    seams->clock = QDateTime(QDate(2026, 12, 14), QTime(16, 0));
    seams->printerAnswers << true;
    print(true, "Complete", 9, "31");

    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(seams->printerDocuments, QStringList{"Return Despatch 31"});
    // Unlike a sale note, accepting the dialog here opens the preview but prints nothing yet.
    EXPECT_FALSE(pdf.written());
    ReportPreview *first = preview();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->document().orientation, QPageLayout::Landscape);
    EXPECT_EQ(PrintBas::PrinterOrientation(), 2);

    // Printed from its window: landscape, the scripted day, the contact's three-line address.
    seams->printerAnswers << true;
    // The window's own print button is what writes the PDF, after the second queued answer.
    first->cbtPrint->click();
    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_GE(text.pages(), 1);
    EXPECT_GT(text.pageSizes[0].width(), text.pageSizes[0].height());
    const QString all = PrintedLines(text).join('\n');
    for (const char *expected : {"D E S P A T C H", "Return No: 31", "Despatch Date: 14/12/2026", "Customer No: ABC001",
                                 "57-R", "RETBAY", "OFFICE USE:"})
        EXPECT_TRUE(all.contains(expected)) << expected << "\n" << all.toStdString();
    for (const char *absent : {"57-NOT", "Somewhere", "'"}) EXPECT_FALSE(all.contains(absent)) << absent;
    const QList<PdfWord> road = text.find("Road"), hull = text.find("Hull"), traders = text.find("Traders");
    ASSERT_EQ(road.size(), 1);
    ASSERT_EQ(hull.size(), 1);
    ASSERT_EQ(traders.size(), 2);  // the account name, then the address's first line
    EXPECT_LT(traders[1].box.top(), road[0].box.top());
    EXPECT_LT(road[0].box.top(), hull[0].box.top());

    // A second Printout replaces the note's window.
    seams->printerAnswers << true;
    print(true, "Pending", 9, "31");
    int notes = 0;
    // Counts the open windows with the note's name; a second one left behind would make this 2.
    for (QWidget *f : Forms::Loaded()) notes += f->objectName() == "Preview: Sales Order";
    EXPECT_EQ(notes, 1);
    EXPECT_NE(preview(), first);
}

// The opener takes a bare order number here, so released units of despatches 7 and 6 both appear,
// while the unit still in stock_items does not.
TEST_F(DespatchNotes, MainWindowPreviewShowsTheOrdersReleasedUnitsWithoutPrinting)
{
    Unit("released_items", "57-A", 7);
    Unit("released_items", "57-B", 6);
    Unit("stock_items", "57-C", 8);
    ASSERT_TRUE(Openers::Open("Sales Order Preview", 120));
    EXPECT_FALSE(pdf.written());
    ASSERT_NE(preview(), nullptr);
    const Reports::Document &doc = preview()->document();
    EXPECT_EQ(doc.orientation, QPageLayout::Portrait);
    QStringList texts;
    // Nothing was printed, so the text is taken from the draw operations of the first page.
    for (const Reports::DrawOp &op : doc.pages.value(0).ops) texts << op.text;
    EXPECT_TRUE(texts.contains("57-A"));
    EXPECT_TRUE(texts.contains("57-B"));
    EXPECT_FALSE(texts.contains("57-C"));
    EXPECT_TRUE(texts.contains("OFFICE USE: Leave at rear door"));
}

TEST_F(DespatchNotes, LogoFillsTheSaleNotesFittedBoxAndTheReturnNotesBoxAsLaidOut)
{
    // Saving an image does not create missing folders, so the logo's folder is made first.
    QDir().mkpath(QFileInfo(OstrevanBas::LogoFilePath()).path());
    // The logo is 2:1, unlike either box. Kept in proportion at 3975 wide it would be 1987.5 high,
    // so a height of 1635 shows that the picture takes the box's shape.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(OstrevanBas::LogoFilePath(), "PNG"));
    Insert("return_s", {{"Return_No", 31}, {"Customer_No", "ABC001"}});
    Unit("stock_items", "57-A", 7);
    const QList<QVariantMap> lines = Db::Rows("SELECT * FROM stock_items");
    const struct { const char *what; Reports::Report report; QSizeF box; } cases[] = {
        {"sale", DespatchUi::SalesOrderRpt(120, lines), {3975, 1635}},
        {"return", DespatchUi::ReturnDespatchRpt(31, lines, QDate(2026, 12, 15)), {3855, 1710}},
    };
    for (const auto &c : cases) {
        QList<QSizeF> pictures;
        for (const Reports::DrawOp &op : Reports::Layout(c.report).pages.value(0).ops)
            if (op.kind == Reports::DrawOp::Kind::Picture) pictures << op.rect.size();
        // Exactly one picture is required before its size is read, which also guards the index
        // below.
        ASSERT_EQ(pictures.size(), 1) << c.what;
        EXPECT_NEAR(pictures[0].width(), c.box.width(), 0.5) << c.what;
        EXPECT_NEAR(pictures[0].height(), c.box.height(), 0.5) << c.what;
    }
}
