#include "LabelFixture.h"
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
// dots a module. A code whose symbol does not fit so is refused, never squeezed.
TEST_F(ItemLabelTest, ASymbolIsDrawnOnTheLabelPrintersDotsOrNotAtAll)
{
    QList<Reports::Document> printed;
    ScopedHook<std::function<void(const Reports::Document &)>> watch(
        Reports::OnPrinted, [&](const Reports::Document &d) { printed << d; });
    const double dot = 1440.0 / 203;
    const auto onDot = [dot](double x) { return std::abs(x / dot - std::round(x / dot)) < 1e-6; };
    seams->printerAnswers.enqueue(true);
    OstrevanBas::PrintDoubleLabel(QStringLiteral("QWERTYUIO"), QStringLiteral("HP"), QStringLiteral("ProBook"),
                                  QStringLiteral("A1"), QString());
    ASSERT_EQ(printed.size(), 1);
    int symbols = 0;
    for (const Reports::DrawOp &op : printed[0].pages.value(0).ops) {
        if (op.kind != Reports::DrawOp::Kind::Bars) continue;
        ++symbols;
        double module = 1e9;
        for (const QRectF &bar : op.bars) {
            EXPECT_TRUE(onDot(bar.left()) && onDot(bar.right())) << bar.left() << " " << bar.right();
            module = qMin(module, bar.width());
        }
        EXPECT_NEAR(module, 2 * dot, 1e-6);
    }
    EXPECT_EQ(symbols, 2);

    seams->clear();
    OstrevanBas::PrintDoubleLabel(QStringLiteral("QWERTYUIOP"), QStringLiteral("HP"), QStringLiteral("ProBook"),
                                  QStringLiteral("A1"), QString());
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("The barcode QWERTYUIOP is too long to be read on the two-across "
                                                      "label. No label has been printed."));
    EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
    EXPECT_EQ(printed.size(), 1);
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
