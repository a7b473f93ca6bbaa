#include "core/ui/Forms.h"
#include "data/Database.h"
#include "core/ui/Openers.h"
#include "reports/Report.h"
#include "reports/ui/ReportPreview.h"
#include "returns/ui/RetDetailsRpt.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "returns/ui/returnsFrm.h"
#include "support/PdfReading.h"
#include "support/WindowTest.h"

#include <QPushButton>

namespace {

class ReturnDetailsReport : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Return_Date, Notes) "
                                "VALUES (5, 5, 'Pending', 'ACC001', '2004-03-05 16:20:00', NULL)"));
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Manufacturer, Model_Name, Specification, Fault_Report, Quantity) "
                                "VALUES (5, '57-FF', 'ACME', 'X100', '8GB RAM', 'No display', 1), "
                                "(5, '58-AA', 'BETA', 'Z9', 'Quad core', 'Fan noise', 1)"));
    }
    PdfText printed(qint64 returnNo)
    {
        PdfPrinterScope pdf;
        Reports::WritePdf(Reports::Layout(ReturnsUi::RetDetailsRpt(returnNo)), pdf.path());
        return ReadPdfText(pdf.path());
    }
};

} // namespace

TEST_F(ReturnDetailsReport, HeaderAndOneBlockPerItem)
{
    const PdfText pdf = printed(5);
    ASSERT_EQ(pdf.pages(), 1);
    const QStringList words = pdf.wordsOf(0);
    for (const char *w : {"Return", "Details", "Report", "5", "ACC001", "05/03/2004", "Not", "Available", "57-FF", "ACME", "X100", "8GB",
                          "No", "display", "58-AA", "BETA", "Z9", "Quad", "Fan", "noise", "Barcode_No", "Specification"})
        EXPECT_TRUE(words.contains(QString::fromLatin1(w))) << w;
    EXPECT_FALSE(words.contains(QStringLiteral("16:20:00")));
    // The items come in the order they were scanned.
    EXPECT_LT(pdf.find(QStringLiteral("57-FF")).first().box.top(), pdf.find(QStringLiteral("58-AA")).first().box.top());
}

TEST_F(ReturnDetailsReport, NotesAndAMissingReturn)
{
    Db::Exec(QStringLiteral("UPDATE return_s SET Notes = '' WHERE Return_No = 5"));
    EXPECT_FALSE(printed(5).wordsOf(0).contains(QStringLiteral("Available")));
    Db::Exec(QStringLiteral("UPDATE return_s SET Notes = 'Box dented' WHERE Return_No = 5"));
    EXPECT_TRUE(printed(5).wordsOf(0).contains(QStringLiteral("dented")));
    // No such return: the captions print, no header values and no items.
    const QStringList words = printed(77).wordsOf(0);
    EXPECT_TRUE(words.contains(QStringLiteral("Manufacturer")));
    for (const char *w : {"ACC001", "Available", "57-FF", "05/03/2004"}) EXPECT_FALSE(words.contains(QString::fromLatin1(w))) << w;
}

TEST_F(ReturnDetailsReport, ALongFaultReportWrapsInsideThePage)
{
    QStringList many;
    for (int i = 0; i < 80; ++i) many << QStringLiteral("fault%1").arg(i);
    Db::Exec(QStringLiteral("UPDATE returned_items SET Fault_Report = ? WHERE Barcode_No = '57-FF'"), {many.join(QLatin1Char(' '))});
    const PdfText pdf = printed(5);
    const double rightEdge = pdf.pageSizes.first().width() - 567 / 20.0;
    for (const QString &w : {QStringLiteral("fault0"), QStringLiteral("fault79")}) {
        ASSERT_FALSE(pdf.find(w).isEmpty()) << w.toStdString();
        EXPECT_LE(pdf.find(w).first().box.right(), rightEdge) << w.toStdString();
    }
    // The next item moves down below the wrapped report.
    EXPECT_GT(pdf.find(QStringLiteral("58-AA")).first().box.top(), pdf.find(QStringLiteral("fault79")).first().box.bottom());
}

TEST_F(ReturnDetailsReport, PrintOfTheReturnWindowShowsAndPrintsIt)
{
    ReturnsUi::RegisterReturnsOpeners();
    ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
    auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    PdfPrinterScope pdf;
    w->cmdPrint->click(); // the printer dialog cancelled: nothing printed
    EXPECT_FALSE(pdf.written());
    EXPECT_EQ(seams->printerDialogs.size(), 1);

    seams->printerAnswers << true;
    w->cmdPrint->click();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_TRUE(pdf.written());
    const QStringList words = ReadPdfText(pdf.path()).wordsOf(0);
    EXPECT_TRUE(words.contains(QStringLiteral("57-FF")));
    EXPECT_TRUE(words.contains(QStringLiteral("Available")));
    auto *preview = Forms::Find<ReportPreview>(QStringLiteral("Preview: Return Details Report"));
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->document().orientation, QPageLayout::Portrait);
}

TEST_F(ReturnDetailsReport, ALongSpecificationPushesTheFaultReportBelowIt)
{
    const QString spec = QStringLiteral("Intel Core i7-8650U 1.9GHz, 16GB DDR4 RAM, 512GB NVMe SSD, 14in FHD IPS touch screen, "
                                        "Windows 10 Pro, backlit keyboard, fingerprint units");
    ASSERT_EQ(spec.size(), 137);
    const QString fault = QStringLiteral("Battery will not hold its charge; the screen flickers whenever the lid is moved and the "
                                         "keyboard misses every third key press after ten minutes in use.");
    Db::Exec(QStringLiteral("UPDATE returned_items SET Specification = ?, Fault_Report = ? WHERE Barcode_No = '57-FF'"), {spec, fault});
    const PdfText pdf = printed(5);
    QStringList expected = (spec + QLatin1Char(' ') + fault).split(QLatin1Char(' '));
    for (const QString &w : expected) EXPECT_EQ(pdf.find(w).size(), expected.count(w)) << w.toStdString();
    for (int a = 0; a < pdf.words.size(); ++a)
        for (int b = a + 1; b < pdf.words.size(); ++b) {
            const PdfWord &x = pdf.words.at(a), &y = pdf.words.at(b);
            const QRectF common = x.box.intersected(y.box);
            EXPECT_FALSE(x.page == y.page && common.width() > 0.1 && common.height() > 0.1)
                << x.text.toStdString() << " over " << y.text.toStdString();
        }
}
