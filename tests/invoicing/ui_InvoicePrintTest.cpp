/*
 * Tests the printed invoice: a single print from the window, the document that Invoice3 builds,
 * and batches of selected list rows. Printer output goes to a PDF file whose text is read back
 * page by page. Batches are instead watched through a replaced send function that notes the order
 * numbers. The window is opened on invoice 57 in SetUp, after the company row is stored, and a
 * reply for the printer dialog must be queued before the click, since no reply counts as
 * cancelled.
 */
#include "InvoiceFixture.h"
#include "core/ui/Forms.h"
#include "invoicing/ui/Invoice3.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "reports/Document.h"
#include "reports/ProgramPrinter.h"
#include "support/Eventually.h"
#include "support/PdfReading.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace InvoiceRows;

namespace {

// The whole text of a printout, page by page, words joined by blanks.
QStringList PageTexts(const PdfText &pdf)
{
    QStringList out;
    for (int p = 0; p < pdf.pages(); ++p) out << pdf.wordsOf(p).join(' ');
    return out;
}

class InvoicePrint : public InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        Insert("company_details", {{"Name", "Ostrevan Trading"}, {"Street_1", "1 Mill Lane"}, {"Tel", ""},
                                   {"Invoice_Disclaimer", " Goods remain ours until paid. "}});
        w = Invoicing::OpenInvoiceWindow(57, 0);
    }
    PdfText Printed() const { return ReadPdfText(pdf.path()); }
    InvoiceFrm *w = nullptr;
    PdfPrinterScope pdf;
};

// Records what a batch prints, for the test's life.
struct BatchRecorder {
    BatchRecorder()
    {
        // The interval and the send function are static members shared by all invoice windows. One
        // millisecond in place of 2000 keeps the test from waiting between invoices. The lambda
        // holds a pointer to this recorder, so the recorder must outlive the batch it watches.
        InvoiceFrm::BatchIntervalMs = 1;
        InvoiceFrm::SendBatchInvoice = [this](int so, const Reports::Document &) { orders << so; };
    }
    ~BatchRecorder()
    {
        // Puts both static members back; otherwise a later batch would call into a recorder that
        // no longer exists.
        InvoiceFrm::BatchIntervalMs = 2000;
        InvoiceFrm::SendBatchInvoice = nullptr;
    }
    QList<int> orders;
};

} // namespace

TEST_F(InvoicePrint, PrintGivesAPortraitInvoiceWithItsTotalsAndRestoresTheOrientation)
{
    // Starts from landscape so that the test can tell two things apart: the invoice must still
    // come out portrait, and the printer must be left in landscape afterwards.
    Reports::PrinterSetup landscape = Reports::ProgramPrinter();
    landscape.orientation = QPageLayout::Landscape;
    Reports::SetProgramPrinter(landscape);
    seams->printerAnswers << true;
    w->cbtPrint->click();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    const PdfText text = Printed();
    ASSERT_EQ(text.pages(), 1);
    EXPECT_LT(text.pageSizes[0].width(), text.pageSizes[0].height());
    const QString page = PageTexts(text).value(0);
    // The printout keeps the surcharge whole where the window splits off its tax, so its VAT is
    // only 17.50 + 1.75 = 19.25. The figures still add up: 100.00 + 10.00 + 19.25 + 3.80 = 133.05.
    for (const char *expected : {"Invoice Number 57", "13/12/2026", "DPD 123", "ATTN: Jo Bloggs", "Bay Traders",
                                 "Telephone:", "VAT: 19.25", "Surcharge: 3.8", "Total 133.05", "Carriage: 10.00",
                                 "OFFICE USE: Credit Card Leave at rear door", "Goods remain ours until paid.",
                                 "57-4D2", "100.00", "GBP"})
        EXPECT_TRUE(page.contains(QString::fromLatin1(expected))) << expected << "\n" << page.toStdString();
    EXPECT_FALSE(page.contains("Facsimile"));
    // 2 stands for landscape, the setting from before the print.
    EXPECT_EQ(PrintBas::PrinterOrientation(), 2);
    EXPECT_NE(Forms::Find("Preview: Invoice"), nullptr);

    // A second Print closes the first window before it shows the invoice again.
    QWidget *first = Forms::Find("Preview: Invoice");
    seams->printerAnswers << true;
    w->cbtPrint->click();
    // A closed window that is deleted later stays loaded until its deletion event is delivered.
    // Without this the count below could still include the first preview.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int previews = 0;
    for (QWidget *f : Forms::Loaded()) previews += f->objectName() == "Preview: Invoice";
    EXPECT_EQ(previews, 1);
    EXPECT_NE(Forms::Find("Preview: Invoice"), first);
}

TEST_F(InvoicePrint, PrintWithNothingToPrintAsksForNoPrinter)
{
    // 0 means no invoice is shown, and Print does nothing. -1000 means that the order is unknown,
    // and Print says so. Both must stop before the printer dialog.
    w->currentInvSONum = 0;
    w->cbtPrint->click();
    EXPECT_TRUE(seams->messages.isEmpty());
    w->currentInvSONum = -1000;
    w->cbtPrint->click();
    EXPECT_EQ(seams->messageTexts(), QStringList({"Cannot find items!"}));
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
    EXPECT_FALSE(pdf.written());

    // A cancelled printer dialog prints nothing and says so once.
    seams->clear();
    // Showing the invoice again gives the window a valid order number, so this time the printer
    // dialog is reached.
    w->InvoiceView(57, 0);
    w->cbtPrint->click();
    EXPECT_EQ(seams->messages.size(), 1);
    EXPECT_FALSE(pdf.written());
    EXPECT_EQ(PrintBas::PrinterOrientation(), 1);
}

TEST_F(InvoicePrint, ThePrintedFiguresFollowTheStoredOrder)
{
    // 17.5% of 1234.50 is 216.0375, stored as 216.04, which makes the gross 1450.54.
    Insert("sales_order", {{"Sales_Order_No", 121}, {"Customer_No", "ABC001"}, {"Net", "1234.5"}, {"Tax", "216.04"},
                           {"Carriage_Tax", "0"}, {"Gross", "1450.54"}, {"Payment_Type", "Cheque"},
                           {"Notes", "paid in full"}});
    Insert("invoice", {{"Invoice_No", 58}, {"Sales_Order_No", 121}, {"Invoice_Date", "2026-12-14"}});
    // Forty lines are enough to run over one page; the barcodes are padded to two digits, B00 to
    // B39. At 30.86 each they sum to 1234.40, so the 1,234.50 expected below can only be the
    // order's stored net.
    for (int i = 0; i < 40; ++i) Line(121, QString("B%1").arg(i, 2, 10, QChar('0')), "30.86");
    // Builds and lays out the document directly, without the window, the printer dialog or a
    // preview.
    Reports::WritePdf(Reports::Layout(Invoice3::Build(121)), pdf.path());
    const QStringList pages = PageTexts(Printed());
    ASSERT_GT(pages.size(), 1);
    // Headings, totals and the office line repeat on every page, while the invoice number belongs
    // to the first page only.
    for (const QString &page : pages) {
        for (const char *every : {"Barcode No:", "Unit Price:", "1,234.50", "VAT: 216.04", "Total 1,450.54",
                                  "OFFICE USE: Cheque paid in full"})
            EXPECT_TRUE(page.contains(QString::fromLatin1(every))) << every << "\n" << page.toStdString();
        EXPECT_FALSE(page.contains("Surcharge:"));
    }
    EXPECT_TRUE(pages[0].contains("Invoice Number 58"));
    EXPECT_FALSE(pages[1].contains("Invoice Number"));

    // A surcharge prints whatever the payment type is called, so the figures add up.
    Db::Exec("UPDATE sales_order SET Payment_Type = 'CREDIT CARD', Surcharge = '12.50' WHERE Sales_Order_No = 121");
    Reports::WritePdf(Reports::Layout(Invoice3::Build(121)), pdf.path());
    EXPECT_TRUE(PageTexts(Printed()).value(0).contains("Surcharge: 12.5"));
}

TEST_F(InvoicePrint, ABatchPrintsTheSelectedRowsLowestFirstAndSkipsAnInvoiceWithoutLines)
{
    for (int i = 1; i <= 5; ++i) {
        Invoice(60 + i, 200 + i, "ABC001", "2026-03-01");
        // Invoice 64 of order 204 gets no lines, so a batch that includes it has one invoice to
        // skip.
        if (i != 4) Line(200 + i, QString("L%1").arg(i), "5");
    }
    w->SetInvList(); // 65, 64, 63, 62, 61, 57
    // The same three rows, selected downwards and then upwards; the direction must make no
    // difference.
    const struct { int row, rowSel; } selections[] = {{1, 3}, {3, 1}};
    for (const auto &s : selections) {
        // Made anew in each round, so its list starts empty, and it lasts until the wait below has
        // seen the batch end.
        BatchRecorder batch;
        seams->clear();
        seams->printerAnswers << true;
        w->SetListSelection(s.row, s.rowSel);
        ASSERT_EQ(w->cbtPrintPending->text(), "Print Selected");
        w->cbtPrintPending->click();
        // The batch goes on after the click has returned, so both print buttons stay disabled
        // until it is finished.
        EXPECT_FALSE(w->cbtPrint->isEnabled());
        EXPECT_FALSE(w->cbtPrintPending->isEnabled());
        ASSERT_TRUE(EventuallyRunningEvents([this] { return !w->BatchRunning(); }));
        // Printing goes from the top selected row down: row 1 is invoice 64, which only gives the
        // message, row 2 is order 203 and row 3 is order 202.
        EXPECT_EQ(batch.orders, QList<int>({203, 202}));
        EXPECT_EQ(seams->messageTexts(), QStringList({"Cannot find items!"}));
        EXPECT_TRUE(w->cbtPrint->isEnabled());
        // The printer is asked for once for the whole batch, not once per invoice.
        EXPECT_EQ(seams->printerDialogs.size(), 1);
    }
    // One row selected: nothing to start.
    w->SetListSelection(1, 1);
    EXPECT_TRUE(w->cbtPrintPending->isHidden());
}

TEST_F(InvoicePrint, ABatchWhosePrinterDialogIsCancelledPrintsNothing)
{
    BatchRecorder batch;
    w->SetInvList();
    w->SetListSelection(0, 0);
    w->SetListSelection(0, 0);
    w->SetListSelection(1, 0);
    // No printer answer is queued, so the dialog is cancelled. The batch must not start, and the
    // button must stay usable for another try.
    w->cbtPrintPending->click();
    EXPECT_FALSE(w->BatchRunning());
    EXPECT_TRUE(batch.orders.isEmpty());
    EXPECT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(w->cbtPrintPending->isEnabled());
}
