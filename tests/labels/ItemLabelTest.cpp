#include "LabelFixture.h"
#include "labels/UnitBarcode.h"
#include "labels/ui/PrintBas.h"
#include "reports/Document.h"
#include "support/PdfReading.h"
#include "support/ScopedHook.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class ItemLabelTest : public DatabaseTest {
protected:
    PdfPrinterScope pdf;
};

QList<QPointF> PlacesOf(const PdfText &text, const QString &word)
{
    QList<QPointF> out;
    for (const PdfWord &w : text.find(word)) out.append(w.box.topLeft() * 20);
    return out;
}

void ExpectPlaces(const QList<QPointF> &found, const QList<QPointF> &expected, const char *what)
{
    ASSERT_EQ(found.size(), expected.size()) << what;
    for (int i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].x(), expected[i].x(), 20) << what;
        EXPECT_NEAR(found[i].y(), expected[i].y(), 30) << what;
    }
}

} // namespace

TEST_F(ItemLabelTest, BothLabelsCarryTheSymbolAndTheTextsInTheirPlaces)
{
    seams->printerAnswers.enqueue(true);
    OstrevanBas::PrintDoubleLabel(QStringLiteral("1412ABCD"), QStringLiteral("Dell"), QStringLiteral("Latitude"),
                                  QStringLiteral("SHELF-A"), QStringLiteral("i5-8350U"));
    EXPECT_TRUE(seams->messages.isEmpty());
    const PdfText text = ReadPdfText(pdf.path());
    ASSERT_EQ(text.pages(), 1);
    ExpectPlaces(PlacesOf(text, QStringLiteral("SHELF-A")), {{2260, 200}, {5240, 200}}, "location");
    ExpectPlaces(PlacesOf(text, QStringLiteral("Dell")), {{10, 750}, {3000, 750}}, "manufacturer");
    ExpectPlaces(PlacesOf(text, QStringLiteral("Latitude")), {{10, 970}, {3000, 970}}, "model");
    ExpectPlaces(PlacesOf(text, QStringLiteral("i5-8350U")), {{10, 1180}, {3000, 1180}}, "specification");
    // Each symbol decodes within its own label, above the texts and left of the location.
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(0, 0, 2250, 700)), QStringList{QStringLiteral("CODE-128:1412ABCD")});
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(3000, 0, 2230, 700)), QStringList{QStringLiteral("CODE-128:1412ABCD")});
}

TEST_F(ItemLabelTest, EachSymbolKeepsItsQuietZonesAndEachTextStaysOnItsOwnLabel)
{
    QList<Reports::Document> printed;
    ScopedHook<std::function<void(const Reports::Document &)>> watch(
        Reports::OnPrinted, [&](const Reports::Document &d) { printed << d; });
    // Thirty characters that Arial 10 pt would run past the left label's edge at 2990.
    const QString spec = QStringLiteral("HP ZBOOK 15 G5 MOBILE WORKSTAT");
    seams->printerAnswers.enqueue(true);
    OstrevanBas::PrintDoubleLabel(QStringLiteral("1412ABCDE"), QStringLiteral("Hewlett-Packard Enterprise"),
                                  QStringLiteral("ZBook 15 G5"), QStringLiteral("WAREHOUSE-B7"), spec);
    EXPECT_TRUE(seams->messages.isEmpty());
    ASSERT_EQ(printed.size(), 1);
    // Ten modules of blank from the label's left edge and before its location.
    const double labelLeft[] = {0, 2990}, location[] = {2260, 5240};
    int k = 0;
    for (const Reports::DrawOp &op : printed[0].pages.value(0).ops) {
        if (op.kind != Reports::DrawOp::Kind::Bars) continue;
        ASSERT_LT(k, 2);
        double module = 1e9;
        for (const QRectF &bar : op.bars) module = qMin(module, bar.width());
        EXPECT_GE(op.bars.first().left() - labelLeft[k], 10 * module - 0.01) << k;
        EXPECT_LE(op.bars.last().right() + 10 * module, location[k] + 0.01) << k;
        ++k;
    }
    EXPECT_EQ(k, 2);
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(0, 0, 2990, 1000)), QStringList{"CODE-128:1412ABCDE"});
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(2990, 0, 2990, 1000)), QStringList{"CODE-128:1412ABCDE"});
    QStringList left, right;
    for (const PdfWord &w : ReadPdfText(pdf.path()).words) {
        const bool onLeft = w.box.left() * 20 < 2990;
        EXPECT_LE(w.box.right() * 20, onLeft ? 2990 : 5980) << w.text.toStdString();
        if (w.box.top() * 20 > 1100) (onLeft ? left : right) << w.text;
    }
    EXPECT_EQ(left.join(' '), spec);
    EXPECT_EQ(right.join(' '), spec);
}

// The label printer prints 203 dots an inch: every bar starts and ends on a dot, two
// dots a module. A code too long for the symbol 0.4 inch high before the location takes
// one 24 dots (3 mm) high above the location, across the label; a code neither carries
// is refused, never squeezed.
TEST_F(ItemLabelTest, ASymbolIsDrawnOnTheLabelPrintersDotsOrNotAtAll)
{
    QList<Reports::Document> printed;
    ScopedHook<std::function<void(const Reports::Document &)>> watch(
        Reports::OnPrinted, [&](const Reports::Document &d) { printed << d; });
    const double dot = 1440.0 / 203;
    const auto onDot = [dot](double x) { return std::abs(x / dot - std::round(x / dot)) < 1e-6; };
    const struct Layout {
        const char *code;
        double height, right[2];  // the symbol's room ends before the location, or at the label's edge
    } layouts[] = {
        {"QWERTYUIO", 576, {2260, 5240}},
        {"QWERTYUIOPASDF", 24 * dot, {2990, 5980}},
    };
    for (const Layout &l : layouts) {
        SCOPED_TRACE(l.code);
        printed.clear();
        seams->printerAnswers.enqueue(true);
        OstrevanBas::PrintDoubleLabel(QString::fromLatin1(l.code), QStringLiteral("HP"), QStringLiteral("ProBook"),
                                      QStringLiteral("A1"), QString());
        EXPECT_TRUE(seams->messages.isEmpty());
        ASSERT_EQ(printed.size(), 1);
        int symbols = 0;
        for (const Reports::DrawOp &op : printed[0].pages.value(0).ops) {
            if (op.kind != Reports::DrawOp::Kind::Bars) continue;
            ASSERT_LT(symbols, 2);
            double module = 1e9;
            for (const QRectF &bar : op.bars) {
                EXPECT_TRUE(onDot(bar.left()) && onDot(bar.right())) << bar.left() << " " << bar.right();
                EXPECT_NEAR(bar.top(), 14.4, 1e-6);
                EXPECT_NEAR(bar.height(), l.height, 1e-6);
                module = qMin(module, bar.width());
            }
            EXPECT_NEAR(module, 2 * dot, 1e-6);
            EXPECT_GE(op.bars.first().left() - 2990 * symbols, 10 * module - 1e-6);
            EXPECT_LE(op.bars.last().right() + 10 * module, l.right[symbols] + 1e-6);
            ++symbols;
        }
        EXPECT_EQ(symbols, 2);
    }
    // The low symbol ends above the location's line.
    EXPECT_LT(14.4 + 24 * dot, 200);

    seams->clear();
    printed.clear();
    OstrevanBas::PrintDoubleLabel(QStringLiteral("QWERTYUIOPASDFG"), QStringLiteral("HP"), QStringLiteral("ProBook"),
                                  QStringLiteral("A1"), QString());
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("The barcode QWERTYUIOPASDFG is too long to be read on the "
                                                      "two-across label. No label has been printed."));
    EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
    EXPECT_TRUE(printed.isEmpty());
}

// Every code the program generates ("<line>-<id in hex>", lines 9999 to 99999, ids to
// 16^6) and serial numbers scanned as barcodes print on both labels and read back whole
// at the label printer's 203 dots an inch.
TEST_F(ItemLabelTest, EveryGeneratedCodeAndLongSerialReadsBackWholeOffBothLabels)
{
    const QList<QRectF> labels = {QRectF(0, 0, 2990, 700), QRectF(2990, 0, 2990, 700)};
    // The label stock's own paper: a row of two labels renders quickly.
    Reports::PrinterSetup stock = Reports::ProgramPrinter();
    stock.pdfPageSize = QPageSize(QSizeF(4.25, 1.25), QPageSize::Inch);
    Reports::SetProgramPrinter(stock);
    for (const char *code : {"9999-FFFFF", "10000-186A0", "5000-10000A", "35000-186A0", "99999-FFFFFF",
                             "99999-1000000", "5CG1234XYZ", "C02XK0ABJGH5", "SN4CE0460D0G", "12345678901234567",
                             "123456789012345678"}) {
        SCOPED_TRACE(code);
        const QString barcode = QString::fromLatin1(code);
        ASSERT_TRUE(OstrevanBas::DoubleLabelCarries(barcode));
        seams->clear();
        QFile::remove(pdf.path());
        seams->printerAnswers.enqueue(true);
        OstrevanBas::PrintDoubleLabel(barcode, QStringLiteral("HP"), QStringLiteral("EliteBook 840 G5"),
                                      QStringLiteral("WAREHOUSE-B7"), QStringLiteral("i5-8350U 16GB"));
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        const QStringList read = {QStringLiteral("CODE-128:") + barcode};
        EXPECT_EQ(DecodeBarcodesEach(pdf.path(), 0, labels, 203), (QList<QStringList>{read, read}));
        EXPECT_EQ(ReadCode128Each(pdf.path(), 0, labels, 203), (QStringList{barcode, barcode}));
    }
}

TEST_F(ItemLabelTest, EmptyLocationAndSpecificationAreLeftOut)
{
    seams->printerAnswers.enqueue(true);
    OstrevanBas::PrintDoubleLabel(QStringLiteral("77"), QStringLiteral("HP"), QStringLiteral("ProBook"), QString(),
                                  QString());
    const PdfText text = ReadPdfText(pdf.path());
    QStringList words;
    for (const PdfWord &w : text.words) words << w.text;
    words.sort();
    EXPECT_EQ(words, (QStringList{"HP", "HP", "ProBook", "ProBook"}));
}

TEST_F(ItemLabelTest, CancelPrintsAndShowsNothing)
{
    OstrevanBas::PrintDoubleLabel(QStringLiteral("77"), QStringLiteral("HP"), QStringLiteral("ProBook"),
                                  QStringLiteral("A1"), QStringLiteral("x"));
    EXPECT_EQ(seams->printerDialogs.size(), 1);
    EXPECT_EQ(seams->printerDocuments, QStringList{QStringLiteral("Label 77")});
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_FALSE(pdf.written());
}

TEST_F(ItemLabelTest, AFailureAfterTheDialogIsReportedAndNothingSent)
{
    seams->printerAnswers.enqueue(true);
    OstrevanBas::PrintDoubleLabel(QStringLiteral("caf\u00e9\u4e2d"), QStringLiteral("HP"), QStringLiteral("ProBook"),
                                  QString(), QString());
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages[0].text.startsWith(QLatin1String("Error in OstrevanBas.PrintDoubleLabel : ")));
    EXPECT_FALSE(pdf.written());
}

// A barcode the entry gives a unit (scanned or typed at booking in or in the unit
// window) prints on its two-across label and reads back as it is, the label printer on
// or off when it was given; one whose label cannot be printed is refused at the entry.
TEST_F(ItemLabelTest, TheEntryTakesOnlyBarcodesTheLabelPrintsAsTheyAre)
{
    const QList<QRectF> labels = {QRectF(0, 0, 2990, 700), QRectF(2990, 0, 2990, 700)};
    Reports::PrinterSetup stock = Reports::ProgramPrinter();
    stock.pdfPageSize = QPageSize(QSizeF(4.25, 1.25), QPageSize::Inch);
    Reports::SetProgramPrinter(stock);
    const QString outside = QStringLiteral("The barcode holds a character that no label can carry. Scan or type it again.");
    // Latin-1 at both ends, and beyond it Latin Extended-A (U+0100 to U+017F), -B, the
    // euro sign and a character outside the basic plane.
    const std::pair<QString, bool> characters[] = {
        {QStringLiteral("A"), true},       {QStringLiteral("\u00e9"), true},  {QStringLiteral("\u00ff"), true},
        {QStringLiteral("\u0100"), false}, {QStringLiteral("\u0141"), false}, {QStringLiteral("\u017f"), false},
        {QStringLiteral("\u0180"), false}, {QStringLiteral("\u20ac"), false}, {QStringLiteral("\U0001F600"), false},
    };
    for (const bool labelPrinter : {false, true}) {
        Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = 'Intermec'"));
        if (labelPrinter) Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', '', 'TRUE')"));
        for (const auto &[c, taken] : characters) {
            const QString barcode = QStringLiteral("GA") + c + QStringLiteral("1");
            SCOPED_TRACE(QStringLiteral("%1, label printer %2").arg(barcode, labelPrinter ? "on" : "off").toStdString());
            const std::optional<QString> refusal = Labels::BarcodeRefusal(barcode, OstrevanBas::DoubleLabelCarries);
            EXPECT_EQ(refusal, taken ? std::nullopt : std::optional<QString>(outside));
            seams->clear();
            QFile::remove(pdf.path());
            seams->printerAnswers.enqueue(true);
            OstrevanBas::PrintDoubleLabel(barcode, QStringLiteral("HP"), QStringLiteral("ProBook"), QStringLiteral("A1"), QString());
            if (refusal) {
                EXPECT_FALSE(pdf.written());
                continue;
            }
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            EXPECT_EQ(ReadCode128Each(pdf.path(), 0, labels, 203), (QStringList{barcode, barcode}));
        }
    }
}
