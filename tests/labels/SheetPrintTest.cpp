/*
 * Prints label sheets through PrintBas::PrintLargeSheetLabels and checks what comes out in three
 * ways: words read back from the PDF, symbols decoded from it, and the draw operations handed to
 * the Reports::OnPrinted hook. Each test first stores a template and a stock line in the test
 * database, then prints by template name and code. Expected places are worked out in twips from
 * StockSheet::ReadGeometry, which reads stored settings, so a template has to be saved before its
 * geometry is asked for. Messages are collected in seams, and a test that prints more than once
 * clears them or removes the PDF when an earlier result could be mistaken for a new one.
 */
#include "LabelFixture.h"
#include "labels/LabelSheet.h"
#include "labels/ui/PrintBas.h"
#include "reports/Document.h"
#include "support/PdfReading.h"
#include "support/ScopedHook.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace Labels;

namespace {

class SheetPrintTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the two calls after it write to the test database.
        DatabaseTest::SetUp();
        SaveTemplate(ShelfDesign());
        AddStockLine(57, QStringLiteral("SC-57"));
    }
    PdfPrinterScope pdf;

    // A template FIT of one size, a full sheet, offsets 5 mm.
    static void saveFitDesign(const QString &sizeText, const char *width, const char *height,
                              const QList<Design::Field> &fields)
    {
        // sizeText has to be one of the known sizes, since at() accepts no index outside the list.
        // The counts are then taken from the size table, so a FIT sheet is full whatever the size.
        const LabelSize &size = Sizes().at(SizeIndex(sizeText));
        Design d;
        d.name = QStringLiteral("FIT");
        d.sizeText = sizeText;
        d.fields = fields;
        d.leftOffset = d.topOffset = QStringLiteral("5");
        d.width = QString::fromLatin1(width);
        d.height = QString::fromLatin1(height);
        d.across = QString::number(size.across);
        d.down = QString::number(size.down);
        SaveTemplate(d);
    }
    // A template ONE of the size with one label, its barcode at x, 60.
    static void saveOneLabel(const QString &sizeText, const char *width, const char *height, qint64 x)
    {
        Design d;
        d.name = QStringLiteral("ONE");
        d.sizeText = sizeText;
        d.fields = {{QStringLiteral("Barcode"), x, 60}};
        d.leftOffset = d.topOffset = QStringLiteral("5");
        d.width = QString::fromLatin1(width);
        d.height = QString::fromLatin1(height);
        // One label means one symbol on the page, so the bars printOne gathers all belong to the
        // same symbol and can be measured from first to last.
        d.across = d.down = QStringLiteral("1");
        SaveTemplate(d);
    }
    // The symbol ONE prints of a stock line at the given dots an inch: its bars, twips
    // from the page's origin; none when nothing was printed.
    QList<QRectF> printOne(qint64 code, int dotsPerInch)
    {
        // The resolution is part of the program's printer setup, so it has to be set before the
        // print call. It stays set afterwards, and each later call of printOne overwrites it.
        Reports::PrinterSetup printer = Reports::ProgramPrinter();
        printer.pdfDotsPerInch = dotsPerInch;
        Reports::SetProgramPrinter(printer);
        QList<Reports::Document> printed;
        // The hook holds a reference to the list, so the list is declared first and outlives it. A
        // refused print hands over no document, which leaves the list empty and the result without
        // bars.
        ScopedHook<std::function<void(const Reports::Document &)>> watch(
            Reports::OnPrinted, [&](const Reports::Document &d) { printed << d; });
        PrintBas::PrintLargeSheetLabels(QStringLiteral("ONE"), QString::number(code));
        QList<QRectF> bars;
        // value(0) yields an empty page for a document without pages, so such a document adds no
        // bars. Only the first page is looked at.
        for (const Reports::Document &d : printed)
            for (const Reports::DrawOp &op : d.pages.value(0).ops)
                if (op.kind == Reports::DrawOp::Kind::Bars) bars += op.bars;
        return bars;
    }
    // The narrowest bar: one module.
    static double moduleOf(const QList<QRectF> &bars)
    {
        // An empty list gives back the starting value 1e9, so callers check that there are bars
        // before they rely on the result.
        double module = 1e9;
        for (const QRectF &bar : bars) module = qMin(module, bar.width());
        return module;
    }
    // Each label of a size's sheet, twips.
    static QList<QRectF> sheetLabels(const QString &sizeText)
    {
        // Labels are listed row by row, with a gap between columns and none between rows. On the
        // SHELF layout row 2, column 3 is entry 2 x 4 + 3 = 11, with its corner at 284 + 3 x 2733
        // = 8483 and 709 + 2 x 1446 = 3601. The counts are the stored ones, so a ONE template
        // gives a single rectangle.
        const SheetGeometry g = StockSheet::ReadGeometry(sizeText);
        QList<QRectF> labels;
        for (qint64 j = 0; j < g.down; ++j)
            for (qint64 k = 0; k < g.across; ++k)
                labels.append(QRectF(g.left + k * (g.width + kColumnGap), g.top + j * g.height, g.width, g.height));
        return labels;
    }

    // Places are given in twips and compared in PDF points, 20 twips each: 8603 becomes 430.15.
    // The match allows 1 point across and 1.5 down. The result points into text and is valid only
    // while text lives; it is null when no such word stands there.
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
    // The geometry is pinned first, because the places below are worked out by hand from exactly
    // these numbers.
    EXPECT_EQ((QList<qint64>{g.left, g.top, g.width, g.height, g.across, g.down}),
              (QList<qint64>{284, 709, 2591, 1446, 4, 10}));
    const QList<PlacedText> placed =
        LaySheet(g, StockSheet::Fields({"Barcode", "Stock Code"}, {"57", "SC-57"}, {{"120", "240"}, {"120", "900"}}), true);
    // Two texts are laid for each label, the barcode before the stock code, so label 11 has its
    // symbol at entry 22 and its stock code at entry 23.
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
    // Only the text is lost with a null stock code; the symbol is made from the batch code and
    // still has to decode.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Stock_Code = NULL"));
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_TRUE(ReadPdfText(pdf.path()).words.isEmpty());
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(8483, 3601, 2591, 1446)), QStringList{QStringLiteral("CODE-39:57")});

    // Without this the PDF of the first print would satisfy the written() check below, even if the
    // second print produced nothing.
    QFile::remove(pdf.path());
    // No stock line has the code 9999. The sheet is still written, with neither words nor symbols,
    // and the user gets no message.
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
    // Unlike an unknown template, a template left without field rows ends quietly: no message and
    // no file.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = 'LabelField'"));
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_FALSE(pdf.written());
}

TEST_F(SheetPrintTest, DownZeroEndsAnEmptyDocument)
{
    // The count is changed after the template was saved, so the stored setting alone decides. No
    // row is laid, yet one blank page still reaches the PDF.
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
    // Each entry breaks the stored settings in its own way. With a width of 11000 the third column
    // starts at 284 + 2 x 11142 = 22568, but the fourth at 284 + 3 x 11142 = 33710, past 32767,
    // the largest signed 16-bit number.
    const QList<Case> cases = {
        {"a fourth column beyond 16 bits", [] { SetSetting(kL7654, QStringLiteral("Width"), QStringLiteral("11000")); }},
        {"a field without a column",
         [] { Db::Exec(QStringLiteral("UPDATE Global_Constants SET Value = 'barcode' WHERE Type = 'LabelField' AND Value = 'Barcode'")); }},
        {"a missing top position", [] { Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Name = 'Stock CodeY'")); }},
        {"counts that are no numbers", [] { SetSetting(kL7654, QStringLiteral("Across"), QStringLiteral("four")); }},
    };
    for (const Case &c : cases) {
        // Settings are wiped and rebuilt so that the damage of one case does not carry over into
        // the next. The damage has to come after SaveTemplate, which would otherwise write the
        // good values back.
        Db::Exec(QStringLiteral("DELETE FROM Global_Constants"));
        SaveTemplate(ShelfDesign());
        seams->clear();
        c.breakIt();
        PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
        ASSERT_EQ(seams->messages.size(), 2) << c.what;
        EXPECT_TRUE(seams->messages[0].text.startsWith(QLatin1String("Error in PrintBas.PrintLargeSheetLabels : "))) << c.what;
        // The file is not removed between cases, so a PDF written by one case would also fail the
        // later ones.
        EXPECT_FALSE(pdf.written()) << c.what;
    }
}

TEST_F(SheetPrintTest, APassingFaultGoesOnFromTheFailedStep)
{
    SetSetting(kL7654, QStringLiteral("Width"), QStringLiteral("busy"));
    // The repair runs while the first message is being shown, so the value is readable again by
    // the time printing carries on. Had it stayed "busy", a second message would follow, as in the
    // lasting failures above.
    seams->onMessage = [](const ShownMessage &) { SetSetting(kL7654, QStringLiteral("Width"), QStringLiteral("2591.2")); };
    PrintBas::PrintLargeSheetLabels(QStringLiteral("SHELF"), QStringLiteral("57"));
    EXPECT_EQ(seams->messages.size(), 1);
    // Exactly forty stock codes means that going on after the fault neither skipped a label nor
    // printed one twice.
    EXPECT_EQ(ReadPdfText(pdf.path()).find(QStringLiteral("SC-57")).size(), 40);
}

TEST_F(SheetPrintTest, EveryLabelOfEverySizeCarriesItsLongestCodeReadablyAndItsTextsWithinIt)
{
    // Nine characters: the longest number a label is given ("DDMM" and five hex digits).
    const qint64 code = 999999999;
    AddStockLine(int(code), QStringLiteral("SC-9"));
    // The text is far longer than any of the labels is wide, so it has to be cut for the check on
    // the right edge to mean something.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Model_Specification = ? WHERE Batch_Code = ?"),
             {QStringLiteral("Intel Core i7-8650U 1.9GHz 16GB DDR4 512GB NVMe SSD 14in FHD IPS Windows 10 Pro"), code});
    struct Case {
        QString size;
        const char *width, *height;
        QList<Design::Field> fields;
    };
    const QList<Case> cases = {
        {kL7159, "63.5", "33.9", {{"Barcode", 60, 60}, {"Specification", 60, 450}}},
        {kL7654, "45.7", "25.5", {{"Barcode", 60, 60}, {"Specification", 60, 450}}},
        {kL4731, "25.4", "10.0", {{"Barcode", 60, 60}}},
    };
    for (const Case &c : cases) {
        const LabelSize &size = Sizes().at(SizeIndex(c.size));
        saveFitDesign(c.size, c.width, c.height, c.fields);
        // A stale PDF from the size before would otherwise be decoded if this print wrote none.
        QFile::remove(pdf.path());
        PrintBas::PrintLargeSheetLabels(QStringLiteral("FIT"), QString::number(code));
        ASSERT_TRUE(seams->messages.isEmpty()) << c.size.toStdString() << ": " << seams->lastMessage().toStdString();
        const QList<QRectF> labels = sheetLabels(c.size);
        // One list comes back for each rectangle, in the order of the rectangles. Comparing each
        // with a one-entry list catches an unreadable symbol as well as a neighbour's symbol
        // reaching in.
        const QList<QStringList> found = DecodeBarcodesEach(pdf.path(), 0, labels, 400);
        ASSERT_EQ(found.size(), size.across * size.down) << c.size.toStdString();
        for (int i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], QStringList{QStringLiteral("CODE-39:999999999")}) << c.size.toStdString() << ", label " << i;
        // The specification is cut at its label's right edge.
        for (const PdfWord &w : ReadPdfText(pdf.path()).words) {
            // A word belongs to the label that holds its top left corner, since cutting at the
            // right leaves that corner where it is. Points times 20 are twips, and the nudge of
            // one twip brings a word lying exactly on the edge inside.
            const auto label = std::find_if(labels.begin(), labels.end(), [&](const QRectF &l) {
                return l.contains(w.box.topLeft() * 20 + QPointF(1, 1));
            });
            // This has to stop the test, because the next line reads through the iterator.
            ASSERT_NE(label, labels.end()) << c.size.toStdString() << ": " << w.text.toStdString();
            // Ten twips, half a point, are allowed for rounding in the PDF.
            EXPECT_LE(w.box.right() * 20, label->right() + 10) << c.size.toStdString() << ": " << w.text.toStdString();
        }
    }
}

// A printer prints whole dots: every bar of every label starts and ends on one, and
// every label of the sheet reads whole at the printer's resolution. Eight characters on
// the smallest label at 300 dots an inch, and on the item label at the label printer's
// 203.
TEST_F(SheetPrintTest, EverySymbolOfASheetSitsOnThePrintersDotsAndReadsWhole)
{
    const qint64 code = 99999999;
    AddStockLine(int(code), QStringLiteral("SC-8"));
    QList<Reports::Document> printed;
    ScopedHook<std::function<void(const Reports::Document &)>> watch(
        Reports::OnPrinted, [&](const Reports::Document &d) { printed << d; });
    const struct Case {
        QString size;
        const char *width, *height;
        int dotsPerInch;
    } cases[] = {
        {kL4731, "25.4", "10.0", 300},
        {kL7654, "45.7", "25.5", 203},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size.toStdString());
        saveFitDesign(c.size, c.width, c.height, {{"Barcode", 60, 60}});
        Reports::PrinterSetup printer = Reports::ProgramPrinter();
        printer.pdfDotsPerInch = c.dotsPerInch;
        Reports::SetProgramPrinter(printer);
        // Emptied for each size, so that the single document expected below is the one just
        // printed.
        printed.clear();
        QFile::remove(pdf.path());
        PrintBas::PrintLargeSheetLabels(QStringLiteral("FIT"), QString::number(code));
        ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        ASSERT_EQ(printed.size(), 1);
        // At 300 dots an inch a dot is 4.8 twips, at 203 about 7.09. Edges are therefore compared
        // as fractions of a dot, with a small tolerance for the division.
        const double dot = 1440.0 / c.dotsPerInch;
        const auto onDot = [dot](double x) { return std::abs(x / dot - std::round(x / dot)) < 1e-6; };
        const QList<QRectF> labels = sheetLabels(c.size);
        int symbols = 0, offDots = 0;
        // The reference to ops keeps the temporary page returned by value(0) alive for the whole
        // loop.
        for (const Reports::DrawOp &op : printed[0].pages.value(0).ops) {
            if (op.kind != Reports::DrawOp::Kind::Bars) continue;
            ++symbols;
            // A bar with both edges off the dots counts once, so offDots is a number of bars and
            // not of edges.
            for (const QRectF &bar : op.bars) offDots += !onDot(bar.left()) || !onDot(bar.right());
        }
        EXPECT_EQ(symbols, labels.size());
        EXPECT_EQ(offDots, 0);
        // Decoded at the printer's own resolution, so the symbol has to be readable with no finer
        // detail than the printer has.
        const QList<QStringList> found = DecodeBarcodesEach(pdf.path(), 0, labels, c.dotsPerInch);
        EXPECT_EQ(found.count(QStringList{QStringLiteral("CODE-39:99999999")}), labels.size());
    }
}

TEST_F(SheetPrintTest, ACodeNoScannerCouldReadOnItsLabelIsToldBeforeAnythingPrints)
{
    Design d;
    d.name = QStringLiteral("TINY");
    d.sizeText = kL4731;
    d.fields = {{QStringLiteral("Barcode"), 60, 60}};
    d.leftOffset = d.topOffset = QStringLiteral("5");
    d.width = QStringLiteral("25.4");
    d.height = QStringLiteral("10.0");
    d.across = QStringLiteral("7");
    d.down = QStringLiteral("27");
    SaveTemplate(d);
    // Inserted directly because the code does not fit an int, which is what the other tests
    // convert to for AddStockLine. The label is 25.4 mm, or 1440 twips, wide and holds 200 modules
    // of 7.2 twips, too few for twelve digits with start, stop and quiet zones.
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Multi_Item, Direct) VALUES (1, 123456789012, 'TRUE', 'FALSE')"));
    PrintBas::PrintLargeSheetLabels(QStringLiteral("TINY"), QStringLiteral("123456789012"));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages[0].text.startsWith(QLatin1String("The barcode 123456789012 is too long"))) << seams->lastMessage().toStdString();
    EXPECT_EQ(seams->messages[0].title, QStringLiteral("Invalid Template"));
    EXPECT_FALSE(pdf.written());
}

// With room on its label a sheet's symbol is drawn as the barcode font draws it, 15 twips
// a module, as near as the printer's whole dots come without passing it: at each
// resolution the narrowest bar is that many dots wide.
TEST_F(SheetPrintTest, ASymbolWithRoomTakesTheFontsModuleOnWholeDots)
{
    AddStockLine(99999999, QStringLiteral("SC-8"));
    saveOneLabel(kL7159, "63.5", "33.9", 60);
    const struct Case {
        // At 203 dots two dots are 14.19 twips and three would be 21.28. At 360 three are 12 and
        // four would be 16, so the module drops well below 15 there instead of passing it.
        int dotsPerInch, dots; // the widest module of whole dots no wider than 15 twips
    } cases[] = {{203, 2}, {300, 3}, {360, 3}, {600, 6}, {1200, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dotsPerInch);
        const QList<QRectF> bars = printOne(99999999, c.dotsPerInch);
        ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        ASSERT_FALSE(bars.isEmpty());
        EXPECT_NEAR(moduleOf(bars), c.dots * 1440.0 / c.dotsPerInch, 1e-6);
    }
}

// A symbol moved right along its label, a dot at a time, keeps the font's module while
// it fits with its quiet zones, then narrows a dot at a time, never below a module a
// scanner reads, and is refused once no module fits: every symbol printed keeps ten
// modules of blank inside its label on either side.
TEST_F(SheetPrintTest, ASymbolNarrowsAsItsRoomShrinksAndNeverLeavesItsLabel)
{
    const int dotsPerInch = 300;
    const double dot = 1440.0 / dotsPerInch;
    saveOneLabel(kL7654, "45.7", "25.5", 60);
    const QList<QRectF> roomy = printOne(57, dotsPerInch);
    ASSERT_FALSE(roomy.isEmpty()) << seams->lastMessage().toStdString();
    const double widest = moduleOf(roomy);
    // The whole symbol's width counted in modules, from the left of the first bar to the right of
    // the last. The count stays the same when the module narrows, so it can be used to predict
    // where the room runs out.
    const double modules = std::round((roomy.last().right() - roomy.first().left()) / widest);
    const QRectF label = sheetLabels(kL7654).first();
    // From just before the font's module stops fitting until no module fits.
    const qint64 from = qint64(label.width() - (modules + 10) * widest) - 20;
    QList<double> taken;
    bool refused = false;
    // A step of 4 twips is less than one dot, 4.8 twips at this resolution, so no module width is
    // jumped over on the way.
    for (qint64 x = from; !refused; x += 4) {
        SCOPED_TRACE(x);
        // Ends the loop if no refusal comes, since refused is the only other way out.
        ASSERT_LT(x, label.width());
        saveOneLabel(kL7654, "45.7", "25.5", x);
        seams->clear();
        const QList<QRectF> bars = printOne(57, dotsPerInch);
        if (bars.isEmpty()) {
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_TRUE(seams->messages[0].text.startsWith(QLatin1String("The barcode 57 is too long")))
                << seams->lastMessage().toStdString();
            refused = true;
            continue;
        }
        ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        const double module = moduleOf(bars);
        EXPECT_GE(module, 7.2 - 1e-6);
        // Less room may keep the module or narrow it, but must not widen it again.
        EXPECT_LE(module, taken.isEmpty() ? widest : taken.last());
        EXPECT_GE(bars.first().left() - 10 * module, label.left() - 1e-6);
        EXPECT_LE(bars.last().right() + 10 * module, label.right() + 1e-6);
        // Only changes are kept, so taken ends up as the list of distinct modules in falling
        // order.
        if (taken.isEmpty() || module < taken.last()) taken << module;
    }
    // The font's module, then each of whole dots down to the narrowest a scanner reads.
    EXPECT_EQ(taken.size(), 2);
    EXPECT_NEAR(taken.value(0), widest, 1e-6);
    EXPECT_NEAR(taken.value(1), 2 * dot, 1e-6);
}
