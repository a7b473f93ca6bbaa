/*
 * Prints credit notes to PDF and reads the words back to check what ends up on paper. One report
 * shows the credit's description text, the other its item rows. Both are reached by credit number
 * alone, so a test first writes the rows it needs and then prints. The longer tests check that
 * lines run on over several pages with the totals repeated on each.
 */
#include "data/Database.h"
#include "reports/Report.h"
#include "returns/Returns.h"
#include "returns/ui/CreditNoteReports.h"
#include "support/PdfReading.h"
#include "support/TestDatabase.h"

namespace {

class CreditNotes : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Street, Town) "
                                "VALUES ('ACC001CUSTOMER', 'ACC001', 'Acme Co', 'Customer', '1 Mill Lane', 'Leeds')"));
        Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Credit_Date, Customer_No, Net, Tax, Gross, Currency, Description, RMA_No) "
                                "VALUES (2, 'Pending', '2004-03-05', 'ACC001', '100.00', '17.50', '117.50', 'GBP', 'Goodwill gesture', 9)"));
    }
    // Lays the report out, writes it to the scope's path and reads it back from there; the scope
    // stays alive until the reading is done.
    PdfText printed(const Reports::Report &r)
    {
        PdfPrinterScope pdf;
        Reports::WritePdf(Reports::Layout(r), pdf.path());
        return ReadPdfText(pdf.path());
    }
};

} // namespace

TEST_F(CreditNotes, DescriptionNoteShowsTheCreditsOwnDateCurrencyAndTotals)
{
    // Text comes back as single words, so 'Goodwill gesture' is looked for in two parts. The
    // stored 2004-03-05 must print day first, as 05/03/2004.
    const QStringList words = printed(ReturnsUi::MiscCreditReport(2)).wordsOf(0);
    for (const char *w : {"Credit", "05/03/2004", "GBP", "ACC001", "Acme", "Leeds", "Goodwill", "gesture", "100.00", "17.50", "117.50", "-"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w;
}

TEST_F(CreditNotes, ItemNoteListsItsLinesAndTakesTheCustomerFromTheCredit)
{
    Db::Exec(QStringLiteral("INSERT INTO credit_items (Credit_No, Barcode_No, Manufacturer, Model_Name, Sales_Price, Quantity, [Value], Specification) "
                            "VALUES (2, '57-FF', 'ACME', 'X100', '100', 1, '100', '8GB RAM')"));
    const QStringList words = printed(ReturnsUi::ItemCreditReport(2)).wordsOf(0);
    for (const char *w : {"57-FF", "ACME", "X100", "8GB", "RAM", "100.00", "117.50", "ACC001", "Acme", "9", "05/03/2004"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w;
    EXPECT_FALSE(ReturnsUi::PrintCreditNote(2)); // the printer dialog cancelled: nothing printed
}

TEST_F(CreditNotes, ItemNoteOfManyLinesCarriesItsTotalsOnEveryPage)
{
    // Forty lines at 2.5 come to 100, the same as the credit's stored net.
    for (int i = 0; i < 40; ++i)
        Db::Exec(QStringLiteral("INSERT INTO credit_items (Credit_No, Barcode_No, Model_Name, Sales_Price, Quantity, [Value]) "
                                "VALUES (2, ?, 'X100', '2.5', 1, '2.5')"),
                 {QStringLiteral("B%1").arg(i)});
    const PdfText pdf = printed(ReturnsUi::ItemCreditReport(2));
    ASSERT_GE(pdf.pages(), 2);
    for (int page = 0; page < pdf.pages(); ++page) {
        const QStringList words = pdf.wordsOf(page);
        for (const char *w : {"Goods", "100.00", "17.50", "117.50", "GBP"}) EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w << " page " << page;
    }
    EXPECT_EQ(pdf.find(QStringLiteral("B39")).size(), 1);
}

TEST_F(CreditNotes, ACreditFromALongReturnGoesOnOverAsManyPagesAsItsLinesNeed)
{
    for (const int units : {70, 200}) {
        const qint64 returnNo = 1000 + units;
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Return_Date) VALUES (?, ?, 'Pending', 'ACC001', '2026-12-13')"),
                 {returnNo, returnNo});
        // Items are written straight to returned_items without a scan, so no sold units or sales
        // order stand behind them. The expected gross is the goods alone: 70 units at 10 give
        // 700.00.
        for (int i = 1; i <= units; ++i)
            Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Manufacturer, Model_Name, Sales_Price, Quantity) "
                                    "VALUES (?, ?, 'ACME', ?, '10', 1)"),
                     {returnNo, QStringLiteral("B%1").arg(i), QStringLiteral("Unit-%1").arg(i)});
        const Returns::CreditResult credit = Returns::CreditReturn(returnNo, returnNo, std::nullopt, QDate(2026, 12, 14));
        ASSERT_TRUE(credit.outcome.ok()) << credit.outcome.text.toStdString();
        const QString gross = QStringLiteral("%1.00").arg(10 * units);

        const PdfText pdf = printed(ReturnsUi::MiscCreditReport(credit.creditNo));
        // The height is scaled by 20 for the subtraction and back again, so the footer starts (567
        // + 2835) / 20 = 170.1 above the page's lower edge. Positions grow downwards, so a line
        // clear of the footer has the smaller value.
        const double footerTop = (pdf.pageSizes.first().height() * 20 - 567 - 2835) / 20;
        QList<PdfWord> lines;  // each unit's, in order
        for (int i = 1; i <= units; ++i) {
            // Relies on whole-word matching: with part matches Unit-1 would also be found in
            // Unit-10.
            const QList<PdfWord> found = pdf.find(QStringLiteral("Unit-%1").arg(i));
            ASSERT_EQ(found.size(), 1) << units << " units: unit " << i;
            EXPECT_LT(found.first().box.bottom(), footerTop) << units << " units: unit " << i;
            lines << found.first();
        }
        // Every page but the last is full: the line after its last would not have fitted.
        const double pitch = lines.at(1).box.top() - lines.at(0).box.top();
        int pages = 1;
        // Counts a page at each change between neighbouring lines. A break may move on by one page
        // only, and the line before it, moved down by one line spacing, must reach the footer,
        // give or take 1.
        for (int i = 1; i < units; ++i) {
            if (lines.at(i).page == lines.at(i - 1).page) continue;
            EXPECT_EQ(lines.at(i).page, lines.at(i - 1).page + 1) << units << " units: unit " << i + 1;
            EXPECT_GT(lines.at(i - 1).box.bottom() + pitch, footerTop - 1) << units << " units: unit " << i;
            ++pages;
        }
        // Equal counts rule out a page with no unit lines on it.
        EXPECT_EQ(pdf.pages(), pages) << units << " units";
        EXPECT_GE(pdf.pages(), 2) << units << " units";
        for (int page = 0; page < pdf.pages(); ++page) {
            const QStringList words = pdf.wordsOf(page);
            for (const QString &w : {QStringLiteral("Goods"), QStringLiteral("VAT"), QStringLiteral("Total:"), gross})
                EXPECT_EQ(words.count(w), w == gross ? 2 : 1) << units << " units, page " << page << ": " << w.toStdString();
        }
    }
}
