/*
 * Checks printing from the add-stock window and from the unit window by writing to a PDF and
 * reading it back. The printer dialog is answered from a queue in seams, and an empty queue counts
 * as Cancel. Printing a new line saves it first, so these tests look at the stored rows as well as
 * at the printed page.
 */
#include "labels/LabelFixture.h"
#include "labels/LabelTemplates.h"
#include "core/ui/ItemCheck.h"
#include "stock/ui/StockItemFrm.h"
#include "support/PdfReading.h"
#include "support/StockRows.h"
#include "QuantityWindowSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class StockLabels : public QuantityWindow {
protected:
    void SetUp() override
    {
        QuantityWindow::SetUp();
        // Stored before any window opens, so that the template box can list SHELF; the first test
        // expects it at index 0.
        Labels::SaveTemplate(ShelfDesign());
    }
    // A new line filled from order 7, ready to save.
    AddStockFrm *filledNewLine()
    {
        AddStockFrm *w = AddStockFrm::OpenMultipleItems();
        choosePO(w, QStringLiteral("7"));
        w->txtLocation2->setText(QStringLiteral("BAY"));
        w->specTxt->setPlainText(QStringLiteral("SPEC"));
        return w;
    }
    PdfPrinterScope pdf;
};

} // namespace

TEST_F(StockLabels, PrintBarcodeSavesANewLineFirstThenPrintsItsSheet)
{
    AddStockFrm *w = filledNewLine();
    ASSERT_EQ(w->cboTemplate->findText(QStringLiteral("SHELF")), 0);
    // No template is chosen yet, but the line is saved before that is noticed. From here on
    // newStock is false, so the later prints reuse this line and the count at the end is still 1.
    w->cbtPrint_Click();
    const qint64 batch = lastLine();
    EXPECT_EQ(line(batch).value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Please select a Label Template"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Print Template"));
    EXPECT_FALSE(w->newStock);
    EXPECT_EQ(w->txtBatchCode->text(), QString::number(batch));

    // Cancel in the printer dialog keeps the template and prints nothing.
    w->cboTemplate->setCurrentIndex(0);
    w->cbtPrint_Click();
    EXPECT_EQ(line(batch).value(QStringLiteral("Template")).toString(), QStringLiteral("SHELF"));
    EXPECT_FALSE(pdf.written());

    seams->printerAnswers.enqueue(true);
    w->cbtPrint_Click();
    ASSERT_TRUE(pdf.written());
    EXPECT_EQ(seams->printerDocuments.last(), QStringLiteral("Labels %1").arg(batch)); // offered for a print to file
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(283, 708, 2591, 1446)),
              QStringList{QStringLiteral("CODE-39:%1").arg(batch)});
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt(), 1);
}

TEST_F(StockLabels, PrintBarcodeSavesNothingThatAddToStockWouldRefuse)
{
    AddStockFrm *w = filledNewLine();
    w->txtLocation2->clear();
    // A template is chosen, so the missing location is what stops the print, before the printer
    // dialog and before a row is written.
    w->cboTemplate->setCurrentIndex(0);
    w->cbtPrint_Click();
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Location has not been provided.")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch")).toInt(), 0);
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
}

TEST_F(StockLabels, PrintLabelPutsTheUnitOnTheLabelPrinterWithItsSpecificationCut)
{
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'Intermec', 'TRUE')"));
    const qint64 l = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), l, QStringLiteral("LB1"), QStringLiteral("SN-L1"),
                       {{QStringLiteral("Specification"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")}});
    ItemCheck(QStringLiteral("SN-L1"));
    auto *u = Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm"));
    ASSERT_TRUE(u);
    seams->printerAnswers.enqueue(true);
    u->cbtPrint_Click();
    ASSERT_TRUE(pdf.written());
    const PdfText text = ReadPdfText(pdf.path());
    // The specification has 36 characters and the label takes the first 30: the 26 letters and
    // 0123. That cut text is found twice in the PDF, the full text nowhere.
    EXPECT_EQ(text.find(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")).size(), 2);
    EXPECT_TRUE(text.find(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")).isEmpty());
    // Printing leaves the unit window open.
    EXPECT_TRUE(Forms::Find(QStringLiteral("StockItemFrm")));
}
