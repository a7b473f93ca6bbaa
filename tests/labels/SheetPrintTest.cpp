#include "LabelFixture.h"
#include "labels/LabelSheet.h"
#include "labels/ui/PrintBas.h"
#include "support/PdfReading.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Labels;

namespace {

class SheetPrintTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SaveTemplate(ShelfDesign());
        AddStockLine(57, QStringLiteral("SC-57"));
    }
    PdfPrinterScope pdf;

    const PdfWord *wordAt(const PdfText &text, const QString &word, double xTwips, double yTwips)
    {
        for (const PdfWord &w : text.words)
            if (w.text == word && qAbs(w.box.left() - xTwips / 20) < 1.0 && qAbs(w.box.top() - yTwips / 20) < 1.5) return &w;
        return nullptr;
    }
};

} // namespace

TEST_F(SheetPrintTest, ShelfPrintsFortyLabelsWithTheSymbolAndStockCodeInPlace)
{
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_TRUE(seams->messages.isEmpty());
    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_EQ(text.pages(), 1);
    EXPECT_EQ(text.find(QStringLiteral("SC-57")).size(), 40);
    // Row 2, column 3: the symbol's corner at 284 + 3 x (2591 + 142) + 120, 709 + 2 x 1446 + 240.
    const SheetGeometry g = StockSheet::ReadGeometry(kL7654);
    EXPECT_EQ((QList<qint64>{g.left, g.top, g.width, g.height, g.across, g.down}),
              (QList<qint64>{284, 709, 2591, 1446, 4, 10}));
    const QList<PlacedText> placed =
        LaySheet(g, StockSheet::Fields({"Barcode", "Stock Code"}, {"57", "SC-57"}, {{"120", "240"}, {"120", "900"}}), true);
    const PlacedText &symbol = placed.at((2 * 4 + 3) * 2);
    EXPECT_TRUE(symbol.barcode);
    EXPECT_EQ(symbol.x, 8603);
    EXPECT_EQ(symbol.y, 3841);
    // The stock code 660 twips below it, where the PDF has it.
    EXPECT_NE(wordAt(text, QStringLiteral("SC-57"), 8603, 3841 + 660), nullptr);
    // The symbol decodes within that one label.
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(8483, 3601, 2591, 1446)), QStringList{QStringLiteral("CODE-39:57")});
}

TEST_F(SheetPrintTest, NullStockCodeOrUnknownLineLeavesTextsEmpty)
{
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Stock_Code = NULL"));
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_TRUE(ReadPdfText(pdf.path()).words.isEmpty());
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(8483, 3601, 2591, 1446)), QStringList{QStringLiteral("CODE-39:57")});

    QFile::remove(pdf.path());
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("9999"));
    ASSERT_TRUE(pdf.written());
    EXPECT_TRUE(ReadPdfText(pdf.path()).words.isEmpty());
    EXPECT_TRUE(DecodeBarcodes(pdf.path(), 0, QRectF(0, 0, 11000, 16000)).isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(SheetPrintTest, MissingTemplateOrFieldsPrintNothing)
{
    PrintBas::PrintLargeSheetLabels(QStringLiteral("NOPE"), QStringLiteral("57"));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("Label Template not found!"));
    EXPECT_EQ(seams->messages[0].title, QStringLiteral("Invalid Template"));
    EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
    EXPECT_FALSE(pdf.written());

    seams->clear();
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = 'LabelField'"));
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_FALSE(pdf.written());
}

TEST_F(SheetPrintTest, DownZeroEndsAnEmptyDocument)
{
    SetSetting(kL7654, QStringLiteral("Down"), QStringLiteral("0"));
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_TRUE(seams->messages.isEmpty());
    const PdfText text = ReadPdfText(pdf.path());
    EXPECT_EQ(text.pages(), 1);
    EXPECT_TRUE(text.words.isEmpty());
}

TEST_F(SheetPrintTest, ALastingFailureIsReportedTwiceAndNothingIsSent)
{
    struct Case {
        const char *what;
        std::function<void()> breakIt;
    };
    const QList<Case> cases = {
        {"a fourth column beyond 16 bits", [] { SetSetting(kL7654, QStringLiteral("Width"), QStringLiteral("11000")); }},
        {"a field without a column",
         [] { Db::Exec(QStringLiteral("UPDATE Global_Constants SET Value = 'barcode' WHERE Type = 'LabelField' AND Value = 'Barcode'")); }},
        {"a missing top position", [] { Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Name = 'Stock CodeY'")); }},
        {"counts that are no numbers", [] { SetSetting(kL7654, QStringLiteral("Across"), QStringLiteral("four")); }},
    };
    for (const Case &c : cases) {
        Db::Exec(QStringLiteral("DELETE FROM Global_Constants"));
        SaveTemplate(ShelfDesign());
        seams->clear();
        c.breakIt();
        PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
        ASSERT_EQ(seams->messages.size(), 2) << c.what;
        EXPECT_TRUE(seams->messages[0].text.startsWith(QLatin1String("Error in PrintBas.PrintLargeSheetLabels : "))) << c.what;
        EXPECT_FALSE(pdf.written()) << c.what;
    }
}

TEST_F(SheetPrintTest, APassingFaultGoesOnFromTheFailedStep)
{
    SetSetting(kL7654, QStringLiteral("Width"), QStringLiteral("busy"));
    seams->onMessage = [](const ShownMessage &) { SetSetting(kL7654, QStringLiteral("Width"), QStringLiteral("2591.2")); };
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(ReadPdfText(pdf.path()).find(QStringLiteral("SC-57")).size(), 40);
}
