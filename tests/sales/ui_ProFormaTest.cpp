/*
 * Checks the pro forma of a sales order twice over: as the text of the PDF it prints to, and
 * through the window's print button with its refusals. The first test seeds an order, lays out the
 * report, writes it and reads back the words page by page. The second brings one window through
 * each state that stops printing, in the order the button checks them, until a preview opens.
 */
#include "core/ui/Forms.h"
#include "core/ui/Openers.h"
#include "reports/ui/ReportPreview.h"
#include "sales/SalesFixture.h"
#include "sales/ui/ProFormaOrder.h"
#include "sales/ui/SalesOrderFrm.h"
#include "support/PdfReading.h"

#include <QLineEdit>

namespace {

class ProForma : public SalesTest {
protected:
    PdfText printed(qint64 order)
    {
        // The write and the read both take their path from this object, so it has to live until
        // the text has been read.
        PdfPrinterScope pdf;
        Reports::WritePdf(Reports::Layout(Sales::ProFormaOrder(order)), pdf.path());
        return ReadPdfText(pdf.path());
    }
    static int countOn(const PdfText &t, int page, const QString &word)
    {
        // Counts whole words with their punctuation and case, so "Gross:" does not match "Gross".
        return int(t.wordsOf(page).count(word));
    }
};

} // namespace

TEST_F(ProForma, TotalsSurchargeAndBandsOnEveryPage)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 0);
    // The stored amounts do not add up on purpose: the report has to print them as they stand,
    // with 17.5 + 1.75 shown as one tax figure of 19.25.
    const qint64 card = addOrder(QStringLiteral("ann"), QStringLiteral("Pending"),
                                 {{QStringLiteral("Payment_Type"), QStringLiteral("Credit Card")},
                                  {QStringLiteral("Net"), QStringLiteral("1234567.891")},
                                  {QStringLiteral("Tax"), QStringLiteral("17.5")},
                                  {QStringLiteral("Carriage_Tax"), QStringLiteral("1.75")},
                                  {QStringLiteral("Carriage_Net"), QStringLiteral("10")},
                                  {QStringLiteral("Surcharge"), QStringLiteral("0.5")},
                                  {QStringLiteral("Gross"), QStringLiteral("133.05")}});
    // Enough lines to run onto a second page; without one, the checks for repeated headings and
    // totals would prove nothing.
    for (int i = 0; i < 30; ++i)
        StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("PF%1").arg(i), QStringLiteral("S%1").arg(i),
                           {{QStringLiteral("Sales_Order_No"), card}});
    const PdfText t = printed(card);
    ASSERT_GE(t.pages(), 2);
    for (int p = 0; p < t.pages(); ++p) {
        EXPECT_EQ(countOn(t, p, QStringLiteral("Barcode")), 1) << "page " << p;
        EXPECT_EQ(countOn(t, p, QStringLiteral("Gross:")), 1) << "page " << p;
        // The title belongs to the first page only, while column headings and totals are on each
        // page.
        EXPECT_EQ(countOn(t, p, QStringLiteral("Proforma")), p == 0 ? 1 : 0) << "page " << p;
    }
    const QStringList first = t.wordsOf(0);
    for (const char *w : {"1,234,567.89", "19.25", "10.00", "Surcharge:", "0.50", "133.05", "Bay", "PF0"})
        EXPECT_TRUE(first.contains(QString::fromLatin1(w))) << w;

    const qint64 cash = addOrder(QStringLiteral("ann"), QStringLiteral("Pending"),
                                 {{QStringLiteral("Payment_Type"), QStringLiteral("Cash")}, {QStringLiteral("Net"), QStringLiteral("0.5")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("C1"), QStringLiteral("C1"),
                       {{QStringLiteral("Sales_Order_No"), cash}});
    const PdfText c = printed(cash);
    EXPECT_FALSE(c.wordsOf(0).contains(QStringLiteral("Surcharge:")));
    EXPECT_TRUE(c.wordsOf(0).contains(QStringLiteral("0.50")));

    // The report is kept in a variable because find returns a pointer into it.
    Reports::Report r = Sales::ProFormaOrder(cash);
    const Reports::Item *logo = r.find(QStringLiteral("Image1"));
    EXPECT_DOUBLE_EQ(logo->width, 3975);
    EXPECT_NEAR(logo->height, 1748, 1);
}

TEST_F(ProForma, ButtonRefusals)
{
    SalesOrderFrm *w = SalesOrderFrm::Open();
    // With no order open the button does nothing and says nothing.
    w->cbtPrint_Click();
    EXPECT_TRUE(seams->messages.isEmpty());
    w->cbtNewSO_Click();
    w->cbtPrint_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Please Save the Sales Order first!"));
    const qint64 order = addOrder();
    w->currentSONum = order;
    w->CallSOView();
    // Only the box is emptied, so the check goes by what the window shows. The order has no lines
    // yet either, so the customer is checked before the items.
    w->txtCustomerNo1[0]->clear();
    w->cbtPrint_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Please select a Customer first"));
    // Fills the customer in again, so that the next click gets as far as looking for items.
    w->CallSOView();
    w->cbtPrint_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Cannot find items!"));
    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 0);
    // The window is not filled again after this, so the lines must be read from the database at
    // the click.
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("P1"), QStringLiteral("P1"),
                       {{QStringLiteral("Sales_Order_No"), order}});
    PdfPrinterScope pdf;
    w->cbtPrint_Click();
    auto *preview = Forms::Find<ReportPreview>(QStringLiteral("Preview: Invoice"));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->document().pages.size(), 1);
}
