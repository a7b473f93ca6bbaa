#include "PurchasingFixture.h"

#include "core/ui/Forms.h"
#include "core/ui/Openers.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/PurchaseOrderRpt.h"
#include "reports/ui/ReportPreview.h"
#include "support/PdfReading.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace {

class PurchaseOrderPrintout : public PurchasingTest {
protected:
    // The sums are fixed in the row, not worked out from the lines: net 100 + 10 carriage = 110,
    // tax 17.5 + 1.75 = 19.25, together 129.25. A surcharge of 2.5 % on that is 3.23, which gives
    // 132.48. Net stays 100 for 1 line or 40, so a test can fill pages without changing the
    // expected totals.
    int order(bool surcharge, int lines)
    {
        const int po = Purchasing::CreateOrder(QStringLiteral("stores1"));
        // The surcharge percentage and amount are stored even when the flag is off, so an order
        // without surcharge shows that the flag decides what prints, not the amounts.
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'ACME01', Net = '100', Tax = '17.5', "
                                "Carriage_Net = '10', Carriage_Tax = '1.75', Gross = ?, Surcharge = ?, "
                                "Surcharge_Percent = '2.5', Surcharge_Amount = '3.23', Payment_Type = 'Credit Card', "
                                "Currency = 'GBP', Delivery_Date = '2026-12-20 00:00:00' WHERE PO_No = ?"),
                 {surcharge ? QStringLiteral("132.48") : QStringLiteral("129.25"), Db::FlagText(surcharge), po});
        for (int i = 0; i < lines; ++i) addLine(po, "LAPTOP", "ACME", "X100", "8GB", 8, "12.5");
        return po;
    }
    static PdfText printed(int po)
    {
        // Declared first so that the file is still there when its text is read back on the last
        // line.
        PdfPrinterScope pdf;
        Reports::WritePdf(Reports::Layout(*Purchasing::PurchaseOrderReport(po)), pdf.path());
        return ReadPdfText(pdf.path());
    }
    static int countOn(const PdfText &t, int page, const char *word)
    {
        // Compares whole words, so "FAX" does not count "FAX:" and a caption has to be given with
        // its colon.
        return int(t.wordsOf(page).count(QString::fromLatin1(word)));
    }
};

} // namespace

TEST_F(PurchaseOrderPrintout, TotalsIncludeCarriageAndBandsRepeatOnEveryPage)
{
    // Forty lines are there to push the order past one page; with a single page the loop below
    // would prove nothing about repeated bands.
    const PdfText t = printed(order(true, 40));
    ASSERT_GE(t.pages(), 2);
    for (int p = 0; p < t.pages(); ++p) {
        EXPECT_EQ(countOn(t, p, "Qty:"), 1) << "page " << p;
        EXPECT_EQ(countOn(t, p, "SUBTOTAL:"), 1) << "page " << p;
        // Net and tax are printed with carriage included: 100 + 10 = 110.00, and below 17.5 + 1.75
        // = 19.25.
        EXPECT_EQ(countOn(t, p, "110.00"), 1) << "page " << p;
        EXPECT_EQ(countOn(t, p, "19.25"), 1) << "page " << p;
        EXPECT_EQ(countOn(t, p, "132.48"), 1) << "page " << p;
        EXPECT_EQ(countOn(t, p, "3.23"), 1) << "page " << p;
        EXPECT_EQ(countOn(t, p, "2.5%"), 1) << "page " << p;
        EXPECT_EQ(countOn(t, p, "Supplier"), p == 0 ? 1 : 0) << "page " << p;
    }
    // Dates are expected day first: the stored 2026-12-20 has to appear as 20/12/2026.
    const QStringList first = t.wordsOf(0);
    for (const char *w : {"Acme", "LS1", "ORDERED", "stores1", "20/12/2026", "15/12/2026", "10:00:00", "12.5", "Ostrevan",
                          "TEL:", "01904", "Goods"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(w))) << w;
    // The company fax is not set: no "FAX" caption for it; the supplier's is.
    EXPECT_EQ(countOn(t, 0, "FAX"), 0);
    EXPECT_EQ(countOn(t, 0, "FAX:"), 1);

    // Without the flag the gross is 110 + 19.25 = 129.25, and the stored 3.23 must not bring up a
    // surcharge caption.
    const PdfText plain = printed(order(false, 1));
    EXPECT_EQ(plain.pages(), 1);
    EXPECT_EQ(countOn(plain, 0, "SURCHARGE:"), 0);
    EXPECT_EQ(countOn(plain, 0, "129.25"), 1);
}

TEST_F(PurchaseOrderPrintout, PrintAsksForThePrinterAndRefusesNarrowPaper)
{
    const int po = order(false, 1);
    {
        // Each paper size gets its own block, so the first PDF printer is gone before the A5 one
        // takes over.
        PdfPrinterScope pdf;
        seams->printerAnswers.enqueue(false); // Cancel: nothing printed, nothing said
        Purchasing::PrintPurchaseOrder(po);
        EXPECT_FALSE(pdf.written());
        EXPECT_TRUE(seams->messages.isEmpty());
        seams->printerAnswers.enqueue(true);
        Purchasing::PrintPurchaseOrder(po);
        EXPECT_TRUE(pdf.written());
        EXPECT_EQ(seams->printerDocuments.last(), QStringLiteral("Purchase Order %1").arg(po)); // offered for a print to file
        // Looks the preview up by name first, then falls back to searching the loaded windows by
        // type, where the last match wins.
        auto *preview = Forms::Find<ReportPreview>(QStringLiteral("ReportPreview"));
        if (!preview)
            for (QWidget *w : Forms::Loaded())
                if (auto *p = qobject_cast<ReportPreview *>(w)) preview = p;
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->parentWidget()->isMaximized());
    }
    {
        // A5 is 8391 twips wide, too narrow for this report. The dialog answer is OK, so a missing
        // file can only come from the width check.
        PdfPrinterScope a5{QPageSize(QPageSize::A5)};
        seams->printerAnswers.enqueue(true);
        Purchasing::PrintPurchaseOrder(po);
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Width is greater than paper size!"));
        EXPECT_FALSE(a5.written());
    }
    seams->clear();
    Purchasing::PrintPurchaseOrder(po + 100);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Purchase Order does not exist!"));
    // An order that exists but has no lines gets a different message from an order number that
    // does not exist.
    const int empty = Purchasing::CreateOrder(QStringLiteral("stores1"));
    PdfPrinterScope pdf;
    seams->printerAnswers.enqueue(true);
    Purchasing::PrintPurchaseOrder(empty);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Items could not be found for this Purchase Order! Contact Palterby"));
    EXPECT_FALSE(pdf.written());
}

TEST_F(PurchaseOrderPrintout, PreviewOpenerShowsWithoutPrinting)
{
    const int po = order(true, 1);
    PdfPrinterScope pdf;
    // No printer answer is queued here, because opening the preview must not bring up the printer
    // dialog at all.
    ASSERT_TRUE(Openers::Open(QStringLiteral("Purchase Order Preview"), po));
    EXPECT_FALSE(pdf.written());
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
    bool shown = false;
    for (QWidget *w : Forms::Loaded()) shown = shown || qobject_cast<ReportPreview *>(w);
    EXPECT_TRUE(shown);
}

TEST_F(PurchaseOrderPrintout, PrintedLinesAddUpToTheSubtotal)
{
    const int po = Purchasing::CreateOrder(QStringLiteral("stores1"));
    Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'ACME01', Delivery_Date = '2026-12-20', "
                            "Payment_Type = 'Cheque' WHERE PO_No = ?"),
             {po});
    // Prices with three decimals force rounding per line: 3 x 33.33 = 99.99, 7 x 1.006 = 7.042
    // prints as 7.04, and 1 x 0.125 prints as 0.13, half going up. The rounded lines add up to
    // 107.16.
    for (const auto &[qty, price] : {std::pair{3, "33.33"}, std::pair{7, "1.006"}, std::pair{1, "0.125"}}) {
        Purchasing::OrderLine l;
        l.category = QStringLiteral("LAPTOP");
        l.manufacturer = QStringLiteral("ACME");
        l.modelNo = QStringLiteral("X1");
        l.quantity = qty;
        l.unitPrice = *Currency::parse(QString::fromLatin1(price));
        ASSERT_TRUE(Purchasing::AddLine(po, l));
    }
    // The status is a static of the window class, set before the window is shown.
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    PdfPrinterScope pdf;
    seams->printerAnswers.enqueue(true);
    w->cbtPrint_Click();
    ASSERT_TRUE(pdf.written());
    const PdfText t = ReadPdfText(pdf.path());

    // The Total column: the lines lie between its caption and the footer, the subtotal on the SUBTOTAL: row.
    auto only = [&](const char *word) {
        // A caption has to be unique to serve as a landmark. A wrong count is recorded and an
        // empty box returned, since a lambda that returns a value cannot use the ASSERT macros.
        const QList<PdfWord> found = t.find(QString::fromLatin1(word));
        EXPECT_EQ(found.size(), 1) << word;
        return found.isEmpty() ? QRectF() : found.first().box;
    };
    const QRectF caption = only("Total:"), footer = only("CARRIAGE:"), subtotalRow = only("SUBTOTAL:");
    Currency lines, subtotal;
    QStringList printed;
    for (const PdfWord &word : t.words) {
        // Keeps words below the caption and no more than 10 points left of it, which picks out the
        // Total column.
        if (word.box.left() < caption.left() - 10 || word.box.top() <= caption.bottom()) continue;
        // Thousands commas are removed before parsing; words that are not amounts drop out on the
        // next line.
        const auto amount = Currency::parse(QString(word.text).remove(QLatin1Char(',')));
        if (!amount) continue;
        if (word.box.top() < footer.top()) {
            lines += *amount;
            // Amounts above the CARRIAGE: row are order lines. Below it only one within 3 points
            // of the height of SUBTOTAL: counts, so tax and gross are passed over.
            printed << word.text;
        } else if (qAbs(word.box.center().y() - subtotalRow.center().y()) < 3) {
            subtotal = *amount;
        }
    }
    EXPECT_EQ(printed, (QStringList{QStringLiteral("99.99"), QStringLiteral("7.04"), QStringLiteral("0.13")}));
    EXPECT_EQ(subtotal, lines);
    EXPECT_EQ(subtotal, *Currency::parse(QStringLiteral("107.16")));
}

TEST_F(PurchaseOrderPrintout, PrintAfterARefusedSavePrintsNothing)
{
    const int po = Purchasing::CreateOrder(QStringLiteral("stores1"));
    Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'ACME01', Payment_Type = 'Credit Card' WHERE PO_No = ?"),
             {po});
    addLine(po, "LAPTOP", "ACME", "X1", "8GB", 8, "12.5");
    POrderFrm::POStatus = QStringLiteral("Pending");
    POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
    struct Case { std::function<void()> change; const char *message; };
    // Both cases act on the same open window, so their order matters: the second supplies the
    // delivery date the first one lacks, and gets as far as the surcharge check.
    const Case cases[] = {
        {[] {}, "Enter a date in the Delivery Date field."},
        // "Add Surcharge" ticked but no percentage: the empty number is refused, never stored as 0 %.
        {[&] {
             w->delCal_Click(QDate(2026, 12, 20));
             // The empty answer has to be queued before the click that ticks the box.
             seams->inputs.enqueue(QString());
             w->chkSurcharge->click();
             ASSERT_TRUE(w->chkSurcharge->isChecked());
             ASSERT_TRUE(w->txtSurcharge->text().isEmpty());
         },
         "Error in POrderFrm.finishCbt : 13 : Type mismatch (txtSurcharge)"},
    };
    PdfPrinterScope pdf;
    for (const Case &c : cases) {
        c.change();
        // Cleared after the change and before the click, so that what is checked comes from Print
        // alone.
        seams->clear();
        w->cbtPrint_Click();
        EXPECT_EQ(seams->lastMessage(), QString::fromLatin1(c.message));
        EXPECT_TRUE(seams->printerDialogs.isEmpty()) << c.message;
        EXPECT_FALSE(pdf.written()) << c.message;
        // Reads the row again from the database: a refused save must leave the stored flag off
        // although the box is ticked.
        EXPECT_FALSE(Db::Flag(Purchasing::OrderRow(po)->value(QStringLiteral("Surcharge")))) << c.message;
    }
    // With a percentage the order is saved and printed.
    w->txtSurcharge->setText(QStringLiteral("2.5"));
    // The date and the tick remain from the last case, so the percentage was the only thing still
    // missing.
    seams->clear();
    seams->printerAnswers.enqueue(true);
    w->cbtPrint_Click();
    EXPECT_TRUE(pdf.written());
    EXPECT_EQ(Purchasing::OrderRow(po)->value(QStringLiteral("Surcharge_Percent")).toString(), QStringLiteral("2.5"));
}
