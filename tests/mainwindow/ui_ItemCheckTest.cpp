/*
 * Runs the item check from typed or scanned text to the window it opens, against rows written to a
 * test database. ItemCheck looks for a unit in stock or a sold one and shows it in a StockItemFrm;
 * a batch code goes to a hook instead, and a miss opens nothing. The window's button releases a
 * unit in stock or restocks a sold one. Answers to prompts and questions are queued in seams
 * before the call that asks for them, and messages are read from there afterwards.
 */
#include "core/ui/Forms.h"
#include "data/Database.h"
#include "core/ui/ItemCheck.h"
#include "stock/ui/StockItemFrm.h"
#include "core/ui/StockUiHooks.h"
#include "support/StockRows.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Gives null when no unit window is open, which the tests use to show that nothing was opened.
StockItemFrm *unitWindow() { return Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm")); }

class ItemCheckWindows : public WindowTest {
protected:
    // The base set-up runs first, then the rows are written. The texts overlap on purpose: 57-4D2
    // is a barcode and also another unit's serial number, and the line's stock code LINE-SC
    // differs from the unit's SC-9.
    void SetUp() override
    {
        WindowTest::SetUp();
        line = StockRows::AddLine(QStringLiteral("QX9"), 2, {{QStringLiteral("Stock_Code"), QStringLiteral("LINE-SC")}});
        StockRows::AddPurchaseOrder(42, QStringLiteral("2026-03-01"), QStringLiteral("SUPPL1"));
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("57-4D2"), QStringLiteral("SN100"),
                           {{QStringLiteral("PO_No"), 42}, {QStringLiteral("Stock_Code"), QStringLiteral("SC-9")}});
        // Its serial number is the first unit's barcode.
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("OTHER"), QStringLiteral("57-4D2"));
        // The sold unit is in released_items only, so finding it needs a look beyond stock_items.
        StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("SOLD1"), QStringLiteral("SOLDSN"),
                           {{QStringLiteral("Status"), QStringLiteral("Sold")}, {QStringLiteral("Despatch_No"), 5}});
    }
    qint64 line = 0;
};

} // namespace

TEST_F(ItemCheckWindows, FindsAUnitInStockByBarcodeSerialOrStockCode)
{
    const struct {
        QString text;
        QString barcode;
    } cases[] = {
        {QStringLiteral("57-4D2"), QStringLiteral("57-4D2")}, // a barcode that is another unit's serial: barcode wins
        {QStringLiteral("SN100"), QStringLiteral("57-4D2")},
        {QStringLiteral("SC-9"), QStringLiteral("57-4D2")},
        {QStringLiteral("OTHER"), QStringLiteral("OTHER")},
    };
    // The window of the previous round is not closed here, so each check also has to show the
    // right unit while an earlier window may still be open.
    for (const auto &c : cases) {
        ItemCheck(c.text);
        StockItemFrm *w = unitWindow();
        ASSERT_TRUE(w) << c.text.toStdString();
        EXPECT_FALSE(w->isHidden());
        EXPECT_EQ(w->barcodeTxt->text(), c.barcode) << c.text.toStdString();
        EXPECT_EQ(w->cbtRelease->text(), QStringLiteral("Release"));
    }
    ItemCheck(QStringLiteral("SN100"));
    StockItemFrm *w = unitWindow();
    EXPECT_EQ(w->costTxt->text(), QStringLiteral("12.5"));
    EXPECT_EQ(w->sellTxt->text(), QStringLiteral("20"));
    // The unit names purchase order 42, whose date 2026-03-01 appears day first and whose supplier
    // is SUPPL1.
    EXPECT_EQ(w->dateTxt->text(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(w->supplierTxt->text(), QStringLiteral("SUPPL1"));
    EXPECT_TRUE(seams->messages.isEmpty());
}

// The two misses differ only in the text: NOPE brings a message, while 99999, which could be a
// batch code, brings neither a message nor a window.
TEST_F(ItemCheckWindows, ANonNumericMissSaysSoAndANumericOneIsQuiet)
{
    ItemCheck(QStringLiteral("NOPE"));
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("This Item cannot be found either by Barcode or Serial Number"));
    EXPECT_EQ(seams->messages[0].title, QStringLiteral("Invalid Result"));
    EXPECT_FALSE(unitWindow());
    seams->clear();
    ItemCheck(QStringLiteral("99999"));
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_FALSE(unitWindow());
}

TEST_F(ItemCheckWindows, TheOpenerAsksForTheText)
{
    seams->inputs.enqueue(QStringLiteral("SN100"));
    OpenItemCheck();
    ASSERT_EQ(seams->prompts.size(), 1);
    EXPECT_EQ(seams->prompts[0].prompt, QStringLiteral("Scan the Unit's Barcode or Type in the Serial Number"));
    EXPECT_EQ(seams->prompts[0].title, QStringLiteral("Item Check"));
    ASSERT_TRUE(unitWindow());
    EXPECT_EQ(unitWindow()->barcodeTxt->text(), QStringLiteral("57-4D2"));
}

TEST_F(ItemCheckWindows, ANumericTextThatIsABatchCodeGoesToTheStockLineHook)
{
    qint64 opened = 0;
    // The hook keeps a reference to the local variable opened, so it is reset right after the call
    // and cannot run once that variable is gone.
    StockUiHooks::OpenStockLine = [&](const QVariantMap &row) { opened = row.value(QStringLiteral("Batch_Code")).toLongLong(); };
    ItemCheck(QString::number(line));
    StockUiHooks::OpenStockLine = nullptr;
    EXPECT_EQ(opened, line);
    EXPECT_FALSE(unitWindow());
}

// Restocking moves the row from released_items to stock_items. The test follows one unit through
// the look-up, the restock, a second attempt from an outdated window and a new look-up.
TEST_F(ItemCheckWindows, ASoldUnitIsShownReadyForRestockAndRestockedOnce)
{
    const int before = Db::Scalar(QStringLiteral("SELECT count(*) FROM released_items")).toInt();
    ItemCheck(QStringLiteral("SOLDSN"));
    StockItemFrm *w = unitWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->barcodeTxt->text(), QStringLiteral("SOLD1"));
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("Sold"));
    EXPECT_EQ(w->cbtRelease->text(), QStringLiteral("Restock"));
    // The look-up wrote nothing.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM released_items")).toInt(), before);

    // A second workstation's window shows the same unit; only one restock wins.
    StockItemFrm *stale = new StockItemFrm();
    // Filled while the unit is still sold, so this window goes on showing the old state after the
    // other one restocks it. The dereference needs the row to exist, so this must come before the
    // restock.
    stale->FillFromUnit(*Db::FirstRow(QStringLiteral("SELECT * FROM released_items WHERE Barcode_No = 'SOLD1'")), true);

    seams->answers.enqueue(Seams::Answer::Yes);
    w->cbtRelease_Click();
    // The window goes through a deferred deletion, so the pending event is delivered before
    // checking that it has gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(unitWindow());
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("SOLD1")), 1);
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("SOLD1")), 0);

    seams->clear();
    seams->answers.enqueue(Seams::Answer::Yes);
    // The button has to look at the database again rather than rely on what the window shows. The
    // row has left released_items, so the click is refused, the button is disabled and the stock
    // count stays at 1.
    stale->cbtRelease_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This machine is not in the Released Database"));
    EXPECT_FALSE(stale->cbtRelease->isEnabled());
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("SOLD1")), 1);
    // The refusal leaves this window open, and the test created it, so the test deletes it.
    delete stale;

    // Found again, it is now a unit in stock.
    ItemCheck(QStringLiteral("SOLD1"));
    ASSERT_TRUE(unitWindow());
    EXPECT_EQ(unitWindow()->cbtRelease->text(), QStringLiteral("Release"));
    EXPECT_EQ(unitWindow()->lblStatus->text(), QStringLiteral("In Stock"));
}
