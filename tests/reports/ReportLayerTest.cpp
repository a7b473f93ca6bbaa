/*
 * Checks the report layer from band layout to finished PDF. Most tests build a small report, lay
 * it out into pages of drawing operations and compare those with positions worked out by hand;
 * others write or print the result and read words, fonts, barcodes or pixels back from the PDF.
 * Layout works in twips, 1440 to the inch, while PDF text is measured in points, so factors of 20
 * link the two. A PDF printer scope stands before each layout, because paper size and orientation
 * decide what fits. The last tests cover the program's printer orientation and the preview window.
 */
#include "data/AppError.h"
#include "core/ui/Forms.h"
#include "reports/ProgramPrinter.h"
#include "reports/Report.h"
#include "reports/ui/ReportPreview.h"
#include "support/Eventually.h"
#include "support/PdfReading.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Reports;

namespace {

// A letterhead once, column headings and a footer on every page, and one detail per row.
Report ListReport(int rows)
{
    // The band heights are what the tests calculate with: letterhead 2000, headings 400, each row
    // 500, page footer 1000, end band 400, all within margins of 567. Changing one of them moves
    // the expected positions further down.
    Report r;
    r.title = QStringLiteral("Test List");
    r.width = 10680;
    r.leftMargin = r.rightMargin = r.topMargin = r.bottomMargin = 567;
    r.reportHeader.height = 2000;
    r.reportHeader.add(Label(QStringLiteral("lblHead"), 0, 100, 4000, 300, QStringLiteral("LETTERHEAD")));
    r.pageHeader.height = 400;
    r.pageHeader.add(Label(QStringLiteral("lblCols"), 0, 60, 2000, 240, QStringLiteral("HEADINGS")));
    r.pageHeader.add(Line(0, 380, 10680, 0));
    r.detail.height = 500;
    r.detail.add(Field(QStringLiteral("txtCode"), 0, 100, 3000, 240, QStringLiteral("Code")));
    r.pageFooter.height = 1000;
    r.pageFooter.add(Label(QStringLiteral("lblFoot"), 0, 100, 3000, 240, QStringLiteral("FOOTER")));
    r.reportFooter.height = 400;
    r.reportFooter.add(Label(QStringLiteral("lblEnd"), 0, 60, 3000, 240, QStringLiteral("THEEND")));
    QList<QVariantMap> data;
    // With rows at 0 the list stays empty. Numbering starts at 1, so the texts run from ROW1 to
    // the number asked for.
    for (int i = 1; i <= rows; ++i) data.append({{QStringLiteral("Code"), QStringLiteral("ROW%1").arg(i)}});
    r.setRows(data);
    return r;
}

// Matches the whole text, not a part of it. Callers take the first hit with value(0), which gives
// an empty operation instead of failing when there is none.
QList<DrawOp> TextsOf(const Page &page, const QString &text)
{
    QList<DrawOp> out;
    for (const DrawOp &op : page.ops)
        if (op.kind == DrawOp::Kind::Text && op.text == text) out.append(op);
    return out;
}

} // namespace

TEST(ReportLayer, PagesRepeatHeaderAndFooterAndTheLetterheadPrintsOnce)
{
    PdfPrinterScope pdf;
    Report r = ListReport(60);
    const Document doc = Layout(r);
    WritePdf(doc, pdf.path());
    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_GE(text.pages(), 2);
    // The file has to hold as many pages as the layout planned; writing must not break them
    // afresh.
    EXPECT_EQ(text.pages(), doc.pages.size());
    EXPECT_EQ(text.find(QStringLiteral("LETTERHEAD")).size(), 1);
    EXPECT_EQ(text.find(QStringLiteral("LETTERHEAD")).first().page, 0);
    EXPECT_EQ(text.find(QStringLiteral("THEEND")).size(), 1);
    EXPECT_EQ(text.find(QStringLiteral("THEEND")).first().page, text.pages() - 1);
    // The height at which the footer band starts, in points: page height in twips less the bottom
    // margin and the footer's 1000, divided by 20.
    const double footerTop = (text.pageSizes.first().height() * 20 - 567 - 1000) / 20;
    for (int p = 0; p < text.pages(); ++p) {
        EXPECT_EQ(text.wordsOf(p).count(QStringLiteral("HEADINGS")), 1) << p;
        EXPECT_EQ(text.wordsOf(p).count(QStringLiteral("FOOTER")), 1) << p;
        for (const PdfWord &w : text.words) {
            if (w.page == p && w.text.startsWith(QLatin1String("ROW"))) {
                // A row that reached into the footer band would still be counted once, so its
                // position is checked as well.
                EXPECT_LT(w.box.bottom(), footerTop) << w.text.toStdString();
            }
        }
    }
    // Every row once, in order; on page 1 the headings stand below the letterhead.
    for (int i = 1; i <= 60; ++i) EXPECT_EQ(text.find(QStringLiteral("ROW%1").arg(i)).size(), 1) << i;
    EXPECT_GT(text.find(QStringLiteral("HEADINGS")).first().box.top(), text.find(QStringLiteral("LETTERHEAD")).first().box.bottom());
    // Page 1 holds what fits below 567 + 2000 + 400 and above the footer: the rest moves on.
    const int firstPageRows = int(text.wordsOf(0).filter(QStringLiteral("ROW")).size());
    // On A4, 16838 twips high, the footer starts at 15271. Less 2967 for margin, letterhead and
    // headings that leaves 12304, or 24 whole rows of 500; the part of a row left over stays
    // blank.
    EXPECT_EQ(firstPageRows, int((footerTop * 20 - 567 - 2000 - 400) / 500));
}

TEST(ReportLayer, NoRowsStillPrintsOnePageWithItsBands)
{
    PdfPrinterScope pdf;
    // An empty report is not an empty document: letterhead, page footer and end band still have to
    // come out, each once.
    const Document doc = Layout(ListReport(0));
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_EQ(TextsOf(doc.pages[0], QStringLiteral("LETTERHEAD")).size(), 1);
    EXPECT_EQ(TextsOf(doc.pages[0], QStringLiteral("FOOTER")).size(), 1);
    EXPECT_EQ(TextsOf(doc.pages[0], QStringLiteral("THEEND")).size(), 1);
}

TEST(ReportLayer, CanGrowFieldPushesTheItemsBelowItAndItsBand)
{
    PdfPrinterScope pdf;
    Report r;
    r.width = 9000;
    r.leftMargin = r.topMargin = 500;
    r.detail.height = 735;
    r.detail.add(Field(QStringLiteral("txtQty"), 0, 105, 600, 240, QStringLiteral("Qty")));
    // The box runs from 390 to 720 and may grow, which pushes down what starts at or below its
    // foot.
    r.detail.add(Field(QStringLiteral("Text1"), 2175, 390, 3000, 330, QStringLiteral("Spec"))).growing();
    // Starts exactly at 720, the foot of the growing box, so it has to move by the full growth.
    r.detail.add(Label(QStringLiteral("lblBelow"), 0, 720, 1200, 10, QStringLiteral("BELOW")));
    const QString longText = QStringLiteral("a long specification that wraps over several lines of the box ").repeated(4);
    r.setRows({{{QStringLiteral("Qty"), 1}, {QStringLiteral("Spec"), longText}},
               {{QStringLiteral("Qty"), 2}, {QStringLiteral("Spec"), QStringLiteral("short")}}});
    const Document doc = Layout(r);
    ASSERT_EQ(doc.pages.size(), 1);
    const Page &page = doc.pages[0];
    const DrawOp spec = TextsOf(page, longText).value(0);
    // How much the box grew beyond the 330 it was drawn with; the positions below are worked out
    // from this, not from a fixed number of lines.
    const double grown = spec.rect.height() - 330;
    ASSERT_GT(grown, 200);  // several lines of Arial
    const QList<DrawOp> below = TextsOf(page, QStringLiteral("BELOW"));
    ASSERT_EQ(below.size(), 2);
    // Top margin 500, place in the band 720, plus the growth.
    EXPECT_DOUBLE_EQ(below[0].rect.top(), 500 + 720 + grown);
    // The next row starts after the grown band; its short text does not grow.
    EXPECT_DOUBLE_EQ(TextsOf(page, QStringLiteral("2")).value(0).rect.top(), 500 + 735 + grown + 105);
    // In the second row the label keeps its drawn distance of 720 from the band's top, so growth
    // from the first row shifts the band but is not added again inside it.
    EXPECT_DOUBLE_EQ(below[1].rect.top(), 500 + 735 + grown + 720);
    // The quantity beside it, above the grown box's foot, stays.
    EXPECT_DOUBLE_EQ(TextsOf(page, QStringLiteral("1")).value(0).rect.top(), 500 + 105);
}

TEST(ReportLayer, GroupHeaderAndFooterOnAChangeOfKey)
{
    PdfPrinterScope pdf;
    Report r;
    r.width = 9000;
    Group g;
    g.keyColumn = QStringLiteral("Cat");
    g.header.height = 300;
    // The prefix makes header and footer tell themselves apart in the output, although both are
    // bound to the same column.
    g.header.add(Field(QStringLiteral("hdr"), 0, 0, 2000, 240, QStringLiteral("Cat"))).formatted([](const QVariant &v) {
        return QStringLiteral("H-") + v.toString();
    });
    g.footer.height = 300;
    g.footer.add(Field(QStringLiteral("ftr"), 0, 0, 2000, 240, QStringLiteral("Cat"))).formatted([](const QVariant &v) {
        return QStringLiteral("F-") + v.toString();
    });
    r.groups.append(g);
    r.detail.height = 300;
    r.detail.add(Field(QStringLiteral("d"), 0, 0, 2000, 240, QStringLiteral("Item")));
    // Rows with the same key stand together; groups are made by a change from one row to the next.
    r.setRows({{{QStringLiteral("Cat"), QStringLiteral("A")}, {QStringLiteral("Item"), QStringLiteral("a1")}},
               {{QStringLiteral("Cat"), QStringLiteral("A")}, {QStringLiteral("Item"), QStringLiteral("a2")}},
               {{QStringLiteral("Cat"), QStringLiteral("B")}, {QStringLiteral("Item"), QStringLiteral("b1")}}});
    const Document doc = Layout(r);
    // The operations stand in the order they were laid out, and this report has no page bands, so
    // the joined texts show the sequence of bands directly.
    QStringList order;
    for (const DrawOp &op : doc.pages[0].ops) order.append(op.text);
    // The change to B is only known once b1 comes up, yet the footer before it has to read F-A: it
    // takes its value from the group it closes. The end of the data closes the last group in the
    // same way.
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("H-A a1 a2 F-A H-B b1 F-B"));
}

TEST(ReportLayer, PictureIsStretchedOverItsBox)
{
    PdfPrinterScope pdf;
    // Four pixels by one, a shape far from that of the box, so that keeping the picture's own
    // proportions would leave white areas.
    QImage red(4, 1, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    red.save(&buf, "PNG");
    Report r;
    r.width = 9000;
    r.reportHeader.height = 3000;
    Item &logo = r.reportHeader.add(Picture(QStringLiteral("Image1"), 300, 200, 1000, 2000));
    logo.bytes = png;
    // The longer side, 2000, becomes 3975, a factor of 1.9875, so the width goes from 1000 to
    // 1987.5.
    FitLongerSide(*r.find(QStringLiteral("Image1")), 3975);
    const Document doc = Layout(r);
    ASSERT_EQ(doc.pages[0].ops.size(), 1);
    EXPECT_EQ(doc.pages[0].ops[0].rect, QRectF(300, 200, 1987.5, 3975));
    // Painted, the whole box is red: the picture's own 4:1 shape is not kept.
    QImage page(1000, 1000, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // Maps twips to test pixels: the corner at 300, 200 lands on 60, 40, and the box measures
    // 397.5 by 795 pixels.
    p.scale(0.2, 0.2);
    PaintPage(p, doc.pages[0]);
    // Painting is closed before the pixels are read.
    p.end();
    EXPECT_EQ(QColor(page.pixel(60 + 5, 40 + 5)), QColor(Qt::red));
    // Just inside the far corner of the box, at 390 of 397.5 across and 790 of 795 down.
    EXPECT_EQ(QColor(page.pixel(60 + 390, 40 + 790)), QColor(Qt::red));
    // At 400 across it lies just past the right edge, which shows that the picture is not drawn
    // too wide either.
    EXPECT_EQ(QColor(page.pixel(60 + 400, 40 + 400)), QColor(Qt::white));
}

TEST(ReportLayer, FitLongerSideKeepsTheProportions)
{
    struct Case {
        double w, h, ew, eh;
    };
    // Covers upright, lying and square boxes, and two whose longer side is 3975 already and which
    // must come back unchanged.
    for (const Case &c : {Case{1000, 2000, 1987.5, 3975}, Case{2000, 1000, 3975, 1987.5}, Case{3975, 1710, 3975, 1710},
                          Case{1680, 3975, 1680, 3975}, Case{500, 500, 3975, 3975}}) {
        Item box = Picture(QStringLiteral("x"), 0, 0, c.w, c.h);
        // Resizes the box it is given; position plays no part.
        FitLongerSide(box, 3975);
        EXPECT_NEAR(box.width, c.ew, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(box.height, c.eh, 0.01) << c.w << "x" << c.h;
    }
}

TEST(ReportLayer, WiderThanThePaperRaises8542BeforeAnythingPrints)
{
    // A5 is 8391 twips wide upright, 11906 across.
    struct Case {
        QPageLayout::Orientation orientation;
        double width;
        bool fails;
    };
    // Margins count towards the width. Landscape: 10680 + 1134 = 11814, under 11906. Upright, 8391
    // - 1134 = 7257 just fits, and 20 twips more must fail.
    for (const Case &c : {Case{QPageLayout::Portrait, 10680, true}, Case{QPageLayout::Landscape, 10680, false},
                          Case{QPageLayout::Portrait, 8391 - 2 * 567, false}, Case{QPageLayout::Portrait, 8391 - 2 * 567 + 20, true}}) {
        // The paper comes from the printer in force when the layout runs, so the A5 scope has to
        // stand before it.
        PdfPrinterScope pdf{QPageSize(QPageSize::A5)};
        Report r = ListReport(3);
        r.width = c.width;
        r.orientation = c.orientation;
        try {
            Layout(r);
            // Reached only if the layout did not raise, so a case that should fail is caught here;
            // the other way round is caught in the handler.
            EXPECT_FALSE(c.fails) << c.width;
        } catch (const AppError &e) {
            EXPECT_TRUE(c.fails) << c.width;
            EXPECT_EQ(e.number(), ErrWidthGreaterThanPaper);
        }
        EXPECT_FALSE(pdf.written());
    }
}

TEST(ReportLayer, BarcodesDecodeAndStartAtTheirCorner)
{
    PdfPrinterScope pdf;
    Report r;
    r.width = 9000;
    r.reportHeader.height = 3000;
    r.reportHeader.add(Barcode(QStringLiteral("bc39"), 600, 400, Symbology::Code39, 15, 320, QStringLiteral("57")));
    // The narrow bar may be a fraction of a twip, 14.4 here, so positions are compared as
    // floating-point numbers.
    r.reportHeader.add(Barcode(QStringLiteral("bc128"), 600, 1600, Symbology::Code128, 14.4, 576, QStringLiteral("AB-1234x")));
    const Document doc = Layout(r);
    ASSERT_EQ(doc.pages[0].ops.size(), 2);
    for (const DrawOp &op : doc.pages[0].ops) {
        ASSERT_FALSE(op.bars.isEmpty());
        // The first bar begins right at the corner given, with no blank zone added inside the box.
        EXPECT_DOUBLE_EQ(op.bars.first().left(), 600);
        EXPECT_DOUBLE_EQ(op.bars.first().top(), op.text == QLatin1String("57") ? 400 : 1600);
    }
    // Code 39 of "57": start, 5, 7 and stop of 12 modules each, a narrow gap between them.
    EXPECT_DOUBLE_EQ(doc.pages[0].ops[0].rect.width(), (4 * 12 + 3) * 15);
    Print(doc);
    // Each area holds one symbol only: the first ends at 400 + 320 = 720, the second starts at
    // 1600, and the areas meet at 1300.
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(0, 0, 9000, 1300)), QStringList{QStringLiteral("CODE-39:57")});
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(0, 1300, 9000, 1400)),
              QStringList{QStringLiteral("CODE-128:AB-1234x")});
}

namespace {

// The first page of a PDF rendered in grey at the given dots an inch.
QImage PageImage(const QString &pdfPath, int dpi)
{
    // The directory goes away when the function returns, so the image is loaded into memory before
    // that.
    QTemporaryDir dir;
    // Given without an ending: with -singlefile pdftoppm writes exactly this name plus .png and no
    // page number.
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-gray"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdfPath, base});
    // A tool that is missing, hangs or fails is reported here, and the null image returned lets
    // the caller stop.
    if (!p.waitForFinished(HangLimitMs) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm: " << p.readAllStandardError().toStdString();
        return {};
    }
    // This limit holds for the whole process, not just for this image.
    QImageReader::setAllocationLimit(1024);  // megabytes: a whole page at a high resolution
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
}

// The left and right edges (twips) of what is inked between two heights of the page.
std::pair<double, double> InkedAcross(const QImage &page, int dpi, double top, double bottom)
{
    // Pixels for each twip; at 600 dpi that is about 0.417, so a height of 400 twips is row 167.
    const double px = dpi / 1440.0;
    // Starting values that the first dark pixel replaces. If nothing is inked, the left edge stays
    // at the page width and the right edge comes out negative.
    int left = page.width(), right = -1;
    for (int y = qRound(top * px); y < qMin(page.height(), qRound(bottom * px)); ++y) {
        const uchar *line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x)
            if (line[x] < 128) {
                left = qMin(left, x);
                // The right edge is the far side of the pixel, hence one more than its index.
                right = qMax(right, x + 1);
            }
    }
    return {left / px, right / px};
}

} // namespace

// A barcode field narrower than its symbol at its own narrow bar prints the symbol
// narrowed into the field, where it still reads.
TEST(ReportLayer, ABarcodeFieldNarrowerThanItsSymbolKeepsItsBarsInside)
{
    const struct {
        Symbology symbology;
        double narrowBar;
        const char *data, *read;
    } cases[] = {{Symbology::Code39, 15, "57", "CODE-39:57"}, {Symbology::Code128, 14.4, "AB-1234x", "CODE-128:AB-1234x"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.read);
        // A strip of paper, so that the page renders small at a fine resolution.
        PdfPrinterScope pdf(QPageSize(QSizeF(160, 40), QPageSize::Millimeter));
        Item item = Barcode(QStringLiteral("bc"), 600, 400, c.symbology, c.narrowBar, 576, QString::fromLatin1(c.data));
        Report r;
        r.width = 9000;
        r.reportHeader.height = 1500;
        r.reportHeader.add(item);
        // Laid out once without a width of its own to learn the symbol's natural size, which for
        // "57" in Code 39 is 765.
        const double natural = Layout(r).pages[0].ops.value(0).rect.width();
        ASSERT_GT(natural, 0);
        // Half the symbol's own width.
        item.width = natural / 2;
        // The band still holds the item as first added, so it is emptied and the narrowed one put
        // in; otherwise both would be drawn.
        r.reportHeader.items.clear();
        r.reportHeader.add(item);
        const Document doc = Layout(r);
        ASSERT_EQ(doc.pages[0].ops.size(), 1);
        const DrawOp &op = doc.pages[0].ops[0];
        ASSERT_FALSE(op.bars.isEmpty());
        // The tiny allowance covers rounding from scaling the bars, nothing more.
        EXPECT_GE(op.bars.first().left(), 600 - 1e-6);
        EXPECT_LE(op.bars.last().right(), 600 + item.width + 1e-6);

        Print(doc);
        // A dot at 600 dpi is 2.4 twips, so a narrow bar of 15 halved to 7.5 still covers about
        // three of them.
        constexpr int dpi = 600;
        const QImage page = PageImage(pdf.path(), dpi);
        ASSERT_FALSE(page.isNull());
        // Looks only at the rows between the symbol's top and foot, 400 to 976.
        const auto [left, right] = InkedAcross(page, dpi, 400, 400 + 576);
        const double pixel = 1440.0 / dpi;
        // An edge may fall within a pixel, so one pixel either way is allowed on the printed side,
        // while the layout above is held to the exact box.
        EXPECT_GE(left, 600 - pixel);
        EXPECT_LE(right, 600 + item.width + pixel);
        EXPECT_EQ(DecodeBarcodesEach(pdf.path(), 0, {QRectF(0, 0, 9000, 1500)}, dpi).value(0), QStringList{QString::fromLatin1(c.read)});
    }
}

TEST(ReportLayer, TextsPrintInTheFontTheyAreLaidOutIn)
{
    struct Case {
        Font font;
        const char *pdfFont;
    };
    // The fonts asked for are expected under the names of their free replacements. The test
    // therefore depends on the fonts installed on the machine that runs it.
    const Case cases[] = {
        {{QStringLiteral("Tahoma"), 8.25}, "WineTahoma"},  // the free Tahoma's own names
        {{QStringLiteral("Tahoma"), 9.75, true}, "WineTahomaBold"},
        {{QStringLiteral("Arial"), 10}, "LiberationSans"},
        {{QStringLiteral("Arial"), 8.25, true}, "LiberationSans-Bold"},
        {{QStringLiteral("Courier New"), 14.25, true}, "LiberationMono-Bold"},
    };
    for (const Case &c : cases) {
        PdfPrinterScope pdf;
        Report r;
        r.width = 9000;
        r.reportHeader.height = 500;
        r.reportHeader.add(Label(QStringLiteral("lbl"), 0, 0, 4000, 400, QStringLiteral("Surcharge:"))).withFont(c.font);
        WritePdf(Layout(r), pdf.path());
        // The file holds a single text, so the list must have exactly one name; a second one would
        // mean that some character fell back to another font.
        EXPECT_EQ(PdfFontNames(pdf.path()), QStringList{QString::fromLatin1(c.pdfFont)}) << c.font.family.toStdString();
    }
}

TEST(ReportLayer, TextsLongerThanTheirBoxAreCutToItAndListed)
{
    struct Case {
        const char *text;
        double width, height;
        Align align;
        bool cut;
    };
    // A height of 240 takes one line of text and 480 takes two. The last two cases fit and must
    // not be listed, one of them with a line break of its own.
    const Case cases[] = {
        {"Bay Traders International Holdings Limited", 2000, 240, Align::Left, true},
        {"Bay Traders International Holdings Limited", 2000, 480, Align::Left, true},  // two of its three lines
        {"WWWWWWWWWWWWWWWW", 600, 240, Align::Left, true},                               // one word, cut within it
        {"Bay Traders International Holdings Limited", 1500, 240, Align::Right, true},
        {"Net:", 600, 240, Align::Left, false},
        {"Bay Traders\r\nHull", 2000, 480, Align::Left, false},
    };
    PdfPrinterScope pdf;
    Report r;
    r.width = 9000;
    // Each case gets a strip of 700 twips, taller than the tallest box, so a printed word can be
    // assigned to its case by height alone.
    r.reportHeader.height = 700 * std::size(cases);
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const Case &c = cases[k];
        r.reportHeader.add(Label(QStringLiteral("box%1").arg(k), 1000, 700 * k, c.width, c.height, QString::fromLatin1(c.text)))
            .aligned(c.align);
    }
    const Document doc = Layout(r);
    const QList<Misfit> misfits = Misfits(doc);
    WritePdf(doc, pdf.path());
    const PdfText printed = ReadPdfText(pdf.path());
    for (int k = 0; k < int(std::size(cases)); ++k) {
        const Case &c = cases[k];
        const QString box = QStringLiteral("box%1").arg(k);
        // Matched by box name as well, because the same company name stands in several boxes.
        const auto listed = std::count_if(misfits.begin(), misfits.end(), [&](const Misfit &m) {
            return m.box == box && m.text == QString::fromLatin1(c.text);
        });
        EXPECT_EQ(listed, c.cut ? 1 : 0) << c.text << " in " << c.width << "x" << c.height;
        // What prints lies within the box, and is the text's start.
        QStringList words;
        for (const PdfWord &w : printed.words) {
            // Picks the words of strip k, with the limits moved up 20 twips, or one point, so that
            // a word sitting slightly high is not lost. For box 1 that is from 680 to below 1380.
            if (w.box.top() * 20 < 700 * k - 20 || w.box.top() * 20 >= 700 * (k + 1) - 20) continue;
            words << w.text;
            EXPECT_GE(w.box.left() * 20, 1000 - 20) << c.text << ": " << w.text.toStdString();
            EXPECT_LE(w.box.right() * 20, 1000 + c.width + 20) << c.text << ": " << w.text.toStdString();
            EXPECT_LE(w.box.bottom() * 20, 700 * k + c.height + 20) << c.text << ": " << w.text.toStdString();
        }
        ASSERT_FALSE(words.isEmpty()) << c.text;
        // Line breaks become single spaces, so "Bay Traders" and "Hull" on two lines compare with
        // the printed words joined by spaces.
        const QString simple = QString::fromLatin1(c.text).simplified();
        EXPECT_TRUE(simple.startsWith(words.join(QLatin1Char(' ')))) << c.text << ": " << words.join(QLatin1Char(' ')).toStdString();
        // Works both ways: a cut text must lack something, and one that fits must be there in
        // full.
        EXPECT_EQ(words.join(QLatin1Char(' ')) == simple, !c.cut) << c.text << ": " << words.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(ReportLayer, AGrowingBoxTallerThanThePageGoesOnBelowEachNextPagesHeader)
{
    PdfPrinterScope pdf;
    Report r = ListReport(1);
    r.detail.items.first().growing();
    r.detail.height = 700;
    // Drawn at 400, below the field's foot at 340, so it has to wait for the last of the 150
    // lines.
    r.detail.add(Label(QStringLiteral("lblBelow"), 0, 400, 2000, 240, QStringLiteral("BELOW")));
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("LINE%1").arg(i);
    // One single row whose text has 150 lines, so any page break falls inside the box and not
    // between rows.
    r.setRows({{{QStringLiteral("Code"), lines.join(QLatin1Char('\n'))}}});
    const Document doc = Layout(r);
    EXPECT_TRUE(Misfits(doc).isEmpty()) << Misfits(doc).value(0).box.toStdString();
    WritePdf(doc, pdf.path());
    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_GE(text.pages(), 3);
    const double footerTop = (text.pageSizes.first().height() * 20 - 567 - 1000) / 20;
    // The distance from one line's top to the next, measured from the print so that the test does
    // not depend on the font's line height.
    const double pitch = text.find(QStringLiteral("LINE2")).value(0).box.top() - text.find(QStringLiteral("LINE1")).value(0).box.top();
    ASSERT_GT(pitch, 5);
    int page = 0;
    double previous = 0;
    for (int i = 1; i <= 150; ++i) {
        const QList<PdfWord> found = text.find(QStringLiteral("LINE%1").arg(i));
        ASSERT_EQ(found.size(), 1) << i;
        const PdfWord &w = found.first();
        EXPECT_LT(w.box.bottom(), footerTop) << i;
        if (w.page != page) {
            // A page that goes on from the last holds as many lines as it has room for,
            // and the next starts below its headings, where the box started on the first.
            EXPECT_EQ(w.page, page + 1) << i;
            // The last line on the page before was followed by too little room for another: its
            // foot plus one pitch reaches the footer, give or take a point.
            EXPECT_GT(previous + pitch, footerTop - 1) << i;
            EXPECT_GT(w.box.top(), text.find(QStringLiteral("HEADINGS")).value(w.page).box.bottom()) << i;
            // Margin 567, headings 400 and the field's own 100 give 1067 twips, or 53.35 points.
            // The letterhead is not in the sum, as it stands on the first page only.
            EXPECT_NEAR(w.box.top(), (567 + 400 + 100) / 20.0, 2) << i;
            page = w.page;
        }
        // Kept as the line's foot, for the check at the next page break and for the label after
        // the loop.
        previous = w.box.bottom();
    }
    EXPECT_EQ(page, text.pages() - 1);
    for (int p = 0; p < text.pages(); ++p) {
        EXPECT_EQ(text.wordsOf(p).count(QStringLiteral("HEADINGS")), 1) << p;
        EXPECT_EQ(text.wordsOf(p).count(QStringLiteral("FOOTER")), 1) << p;
    }
    // What stood below the box follows its last line.
    ASSERT_EQ(text.find(QStringLiteral("BELOW")).size(), 1);
    EXPECT_EQ(text.find(QStringLiteral("BELOW")).first().page, page);
    EXPECT_GE(text.find(QStringLiteral("BELOW")).first().box.top(), previous);
}

TEST(ReportLayer, AGrownBoxPushesDownTheBoxesItWouldReachInto)
{
    PdfPrinterScope pdf;
    Report r;
    r.width = 10000;
    r.leftMargin = r.topMargin = 500;
    r.detail.height = 930;
    r.detail.add(Field(QStringLiteral("txtCode"), 0, 0, 1700, 285, QStringLiteral("Code")));
    // Ends at 285, while the fault box below starts at 270 and spans its columns. The 15 twips of
    // overlap are harmless until this box grows.
    r.detail.add(Field(QStringLiteral("txtSpec"), 5700, 0, 3800, 285, QStringLiteral("Spec"))).growing();
    // It starts above the specification's foot, under all of its width.
    r.detail.add(Field(QStringLiteral("txtFault"), 0, 270, 9500, 540, QStringLiteral("Fault"))).growing();
    r.detail.add(Line(0, 825, 9500, 0));
    const QString longSpec = QStringLiteral("a specification long enough to take three lines of its narrow box at least ").repeated(2);
    // The first row grows and the second does not, so one page shows both the pushed and the
    // untouched layout.
    r.setRows({{{QStringLiteral("Code"), QStringLiteral("C1")}, {QStringLiteral("Spec"), longSpec}, {QStringLiteral("Fault"), QStringLiteral("F1")}},
               {{QStringLiteral("Code"), QStringLiteral("C2")}, {QStringLiteral("Spec"), QStringLiteral("short")}, {QStringLiteral("Fault"), QStringLiteral("F2")}}});
    const Document doc = Layout(r);
    ASSERT_EQ(doc.pages.size(), 1);
    const Page &page = doc.pages[0];
    const DrawOp spec = TextsOf(page, longSpec).value(0);
    ASSERT_GT(spec.rect.height(), 285 + 200);
    // The fault report starts at the grown specification's foot; the code beside it stays.
    EXPECT_DOUBLE_EQ(TextsOf(page, QStringLiteral("F1")).value(0).rect.top(), spec.rect.bottom());
    EXPECT_DOUBLE_EQ(TextsOf(page, QStringLiteral("C1")).value(0).rect.top(), 500);
    // A specification that does not grow leaves the layout as it is drawn.
    const double second = TextsOf(page, QStringLiteral("C2")).value(0).rect.top();
    EXPECT_DOUBLE_EQ(TextsOf(page, QStringLiteral("F2")).value(0).rect.top(), second + 270);
    // The second row begins below the pushed fault box, so the band has grown along with its
    // contents.
    EXPECT_GE(second, TextsOf(page, QStringLiteral("F1")).value(0).rect.bottom());
    EXPECT_TRUE(Misfits(doc).isEmpty()) << Misfits(doc).value(0).box.toStdString();
}

TEST(ReportLayer, MisfitsTellATextOverTheFooterOffThePageOrOverAnother)
{
    PdfPrinterScope pdf;
    // Builds a drawing operation by hand, as if laid out on one line, so the check can be tested
    // without a layout that would avoid these faults.
    const auto text = [](const QString &box, const QRectF &rect, const QString &words, Align align = Align::Left) {
        DrawOp op;
        op.kind = DrawOp::Kind::Text;
        op.box = box;
        op.rect = rect;
        op.text = words;
        op.lines = {words};
        op.wrap = true;
        op.align = align;
        return op;
    };
    struct Case {
        const char *name;
        QList<DrawOp> ops;
        QList<MisfitKind> found;
    };
    // A page of 11906 x 16838 whose footer starts at 14000; its own texts are the last two steps.
    const QList<DrawOp> footer = {text(QStringLiteral("lblNet"), QRectF(8000, 14200, 2000, 300), QStringLiteral("100.00")),
                                  text(QStringLiteral("lblGross"), QRectF(8000, 14600, 2000, 300), QStringLiteral("117.50"))};
    // Each case breaks one rule only. The text from 13900 to 14200 crosses the footer's start at
    // 14000 but stands well left of the footer's own texts; the one at 11000 is 3000 wide and
    // passes the edge at 11906.
    const Case cases[] = {
        {"apart", {text("a", QRectF(600, 600, 3000, 300), "Apart"), text("b", QRectF(600, 13600, 3000, 300), "Above the foot")}, {}},
        {"over the footer", {text("a", QRectF(600, 13900, 3000, 300), "Into the footer")}, {MisfitKind::OverFooter}},
        {"off the page", {text("a", QRectF(11000, 600, 3000, 300), "Past the edge")}, {MisfitKind::OffThePage}},
        {"over another", {text("a", QRectF(600, 600, 3000, 300), "First text"), text("b", QRectF(1200, 700, 3000, 300), "Second")},
         {MisfitKind::OverText}},
        // Boxes may overlap where their words do not: a short text at the right of its box.
        {"boxes only", {text("a", QRectF(600, 600, 3000, 300), "Left"), text("b", QRectF(600, 600, 3000, 300), "Right", Align::Right)},
         {}},
    };
    for (const Case &c : cases) {
        Document doc;
        doc.pageSize = QSizeF(11906, 16838);
        doc.printable = QRectF(QPointF(0, 0), doc.pageSize);
        Page page;
        page.ops = c.ops;
        // The index of the first footer text, so it has to be taken before the footer is appended.
        // With two body texts it is 2, and the footer's texts at 14200 are not reported as lying
        // over the footer.
        page.footerFrom = int(page.ops.size());
        page.bodyBottom = 14000;
        page.ops += footer;
        doc.pages = {page};
        QList<MisfitKind> found;
        for (const Misfit &m : Misfits(doc)) found << m.kind;
        EXPECT_EQ(found, c.found) << c.name;
    }
}

TEST(ReportLayer, BoundColumnMissingIsAnError)
{
    PdfPrinterScope pdf;
    Report r = ListReport(0);
    // The row has a column, but not the Code that txtCode is bound to; the layout must raise
    // rather than print a blank.
    r.setRows({{{QStringLiteral("Other"), 1}}});
    EXPECT_THROW(Layout(r), AppError);
    // A misspelt item name is refused in the same way.
    EXPECT_THROW(r.setText(QStringLiteral("noSuchLabel"), QStringLiteral("x")), AppError);
}

TEST(PrinterOrientation, SetsTheProgramsLaterJobsOnly)
{
    PdfPrinterScope pdf;
    {
        // Turns the program's printer to landscape for this block and puts the old setting back at
        // its end.
        PrintBas::OrientationScope landscape(2);
        EXPECT_TRUE(landscape.set());
        EXPECT_EQ(PrintBas::PrinterOrientation(), 2);
        Report r = ListReport(1);
        // Printed while the scope still holds; the page is read after it has ended and must be
        // landscape all the same.
        Print(Layout(r));
    }
    EXPECT_EQ(PrintBas::PrinterOrientation(), 1);
    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_EQ(text.pages(), 1);
    EXPECT_GT(text.pageSizes[0].width(), text.pageSizes[0].height());
    // Only 1 and 2 are orientations.
    for (int bad : {0, 3, -1}) EXPECT_FALSE(PrintBas::SetPrinterOrientation(bad)) << bad;
    // The refused values must leave the setting as it was.
    EXPECT_EQ(PrintBas::PrinterOrientation(), 1);
    // A name that is no installed printer changes nothing.
    PrinterSetup unknown;
    unknown.name = QStringLiteral("No Such Printer 7");
    ProgramPrinterScope scope(unknown);
    // 2 was accepted above, so the refusal here comes from the unknown printer, not from the
    // value.
    EXPECT_FALSE(PrintBas::SetPrinterOrientation(2));
    EXPECT_EQ(PrintBas::PrinterOrientation(), 1);
}

class ReportPreviewTest : public WindowTest {};

TEST_F(ReportPreviewTest, PreviewIsAMaximisedChildAndItsPrintAsksThenPrintsAllPages)
{
    PdfPrinterScope pdf;
    // Sixty rows take more than one page, which the Next button and the check for a full print
    // both need.
    Report r = ListReport(60);
    r.orientation = QPageLayout::Portrait;
    ReportPreview *preview = ReportPreview::Show(Layout(r));
    // The preview sits inside a sub-window of the main area; that frame is what is maximised and
    // carries the report's title.
    auto *sub = qobject_cast<QMdiSubWindow *>(preview->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Test List"));
    EXPECT_EQ(preview->lblPage->text(), QStringLiteral("Page 1 of %1").arg(preview->document().pages.size()));
    preview->cbtNext->click();
    // The index counts from 0, so after one step it is 1 while the label had started at "Page 1".
    EXPECT_EQ(preview->pageIndex(), 1);

    // Cancel: nothing printed. OK: every page.
    seams->printerAnswers.enqueue(false);
    preview->cbtPrint->click();
    EXPECT_FALSE(pdf.written());
    seams->printerAnswers.enqueue(true);
    // The preview keeps its own orientation even when the program's printer turns.
    ASSERT_TRUE(PrintBas::SetPrinterOrientation(2));
    preview->cbtPrint->click();
    // Both clicks asked, the cancelled one and the accepted one; a cancel does not do away with
    // the question next time.
    ASSERT_EQ(seams->printerDialogs.size(), 2);
    const PdfText text = ReadPdfText(pdf.path());
    EXPECT_EQ(text.pages(), preview->document().pages.size());
    // Narrower than high: the document was laid out upright and prints so, whatever the program's
    // printer was set to in between.
    EXPECT_LT(text.pageSizes[0].width(), text.pageSizes[0].height());
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(ReportPreviewTest, ClosingThePreviewBringsBackTheWindowThatWasInFront)
{
    // An older window, then the one that prints, then one opened from it and closed again.
    Forms::ShowChild(new QWidget);
    QMdiSubWindow *printingSub = Forms::ShowChild(new QWidget);
    QWidget *opened = new QWidget;
    Forms::ShowChild(opened);
    Forms::Unload(opened);
    // Windows marked for later deletion go only when such events are handled. No event loop runs
    // here, so they are sent by hand, or the closed window would linger in the area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Puts the printing window in front explicitly, so the outcome does not hang on which window
    // the area chose after the last one closed.
    Forms::MdiArea()->setActiveSubWindow(printingSub);
    ReportPreview *preview = ReportPreview::Show(Layout(ListReport(1)));
    // The preview has to take the front first, otherwise the last check would hold without
    // anything being brought back.
    ASSERT_NE(Forms::MdiArea()->activeSubWindow(), printingSub);
    Forms::Unload(preview);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // It must be the window that printed, not the older one that is also still open.
    EXPECT_EQ(Forms::MdiArea()->activeSubWindow(), printingSub);
}

