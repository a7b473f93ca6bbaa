/*
 * Takes one quantity-counted stock line through its whole life in a single test: it is filled from
 * purchase order 7, saved, reopened through the item check, reduced, corrected and finally marked
 * as deleted. Each stage works on the row the previous one left in the database, found again by
 * the number kept in batch, so the stages cannot be reordered. Replies to questions are queued in
 * seams before the click that asks them, and settle() comes before each check that a window has
 * closed.
 */
#include "core/ui/ItemCheck.h"
#include "stock/ui/specFrm.h"
#include "QuantityWindowSupport.h"
#include "support/TestRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace OstrevanBas;

TEST_F(QuantityWindow, TheMainRoadFromAnOrderLineToARemovedLine)
{
    ASSERT_TRUE(Openers::Open(QStringLiteral("Multiple Items")));
    AddStockFrm *w = window();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Add Stock"));
    choosePO(w, QStringLiteral("7"));
    EXPECT_EQ(w->cboCategory->currentText(), QStringLiteral("PC"));
    EXPECT_EQ(w->cboSubCategory->count(), 2);
    EXPECT_EQ(w->cboManufacturer->currentText(), QStringLiteral("ACME"));
    EXPECT_EQ(w->cboModelName->currentText(), QStringLiteral("X1"));
    // The price taken from the order appears as 12.5 here; read back from the saved line further
    // down, the same price is shown as 12.50.
    EXPECT_EQ(w->txtCostPrice2->text(), QStringLiteral("12.5"));
    EXPECT_EQ(w->txtAddQty->text(), QStringLiteral("10"));
    EXPECT_EQ(w->cboStockCode->currentText(), QStringLiteral("SC-X1"));
    EXPECT_EQ(w->lblSupplier2->text(), QStringLiteral("SUP7"));
    EXPECT_EQ(w->lblPODate2->text(), QStringLiteral("30/11/2026"));

    w->specTxt_Click();
    specFrm *b = specFrm::Loaded();
    ASSERT_TRUE(b);
    const QStringList typed = {QStringLiteral("P4 2.4GHZ"), QStringLiteral("512MB"), QStringLiteral("YES")};
    // cboValue counts from 0 but the handler takes a number from 1, so box 0 is passed as 1. The
    // first two values reach the joined text as typed, while YES in the third box comes out as
    // WIFI.
    for (int i = 0; i < 3; ++i) {
        b->cboValue.at(i)->setEditText(typed.at(i));
        b->cboValue_LostFocus(i + 1);
    }
    b->cbtDone_Click();
    EXPECT_EQ(w->specTxt->toPlainText(), QStringLiteral("P4 2.4GHZ, 512MB, WIFI"));

    w->txtLocation2->setText(QStringLiteral("shelf 4"));
    // The reply has to be waiting before the click, because the question is asked inside it. No
    // closes the window after the save.
    seams->answers.enqueue(Seams::Answer::No);
    w->cbtAdd_Click();
    settle();
    EXPECT_FALSE(window());
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Do you wish to continue adding Stock?"));
    const qint64 batch = lastLine();
    QVariantMap r = line(batch);
    EXPECT_EQ(r.value(QStringLiteral("id")).toLongLong(), batch);
    EXPECT_EQ(r.value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(r.value(QStringLiteral("Multi_Item")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(r.value(QStringLiteral("Direct")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(r.value(QStringLiteral("Quantity_available")).toInt(), 10);
    EXPECT_EQ(r.value(QStringLiteral("Cost_Price")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(r.value(QStringLiteral("PO_No")).toInt(), 7);
    EXPECT_EQ(r.value(QStringLiteral("Model_Specification")).toString(), QStringLiteral("P4 2.4GHZ, 512MB, WIFI"));
    EXPECT_FALSE(specFrm::Loaded());

    // The item check shows it; opening it writes nothing.
    const int changes = Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt();
    ItemCheck(QString::number(batch));
    w = window();
    ASSERT_TRUE(w);
    // SQLite's total_changes() counts the rows inserted, updated or deleted on the connection, so
    // an equal count rules out even an update that wrote the same values back.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt(), changes);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stock View"));
    EXPECT_EQ(w->txtCostPrice2->text(), QStringLiteral("12.50"));
    EXPECT_EQ(w->lblPODate2->text(), QStringLiteral("30/11/2026"));
    EXPECT_EQ(w->lblSupplier2->text(), QStringLiteral("SUP7"));
    EXPECT_EQ(w->lblAvailable->text(), QStringLiteral("10"));
    EXPECT_TRUE(w->cboPONo->isHidden());
    EXPECT_FALSE(w->cboCategory->isEnabled());

    // A negative entry takes stock off the line: 10 available less 3 leaves 7. No reply is queued
    // this time, and the window still closes.
    w->txtAddQty->setText(QStringLiteral("-3"));
    w->cbtAdd_Click();
    settle();
    EXPECT_FALSE(window());
    EXPECT_EQ(line(batch).value(QStringLiteral("Quantity_available")).toInt(), 7);

    // An administrator corrects it, then removes it.
    ItemCheck(QString::number(batch));
    w = window();
    // One button has two roles. The first click unlocks the fields and changes its caption to
    // Update; the second saves and changes it back to Unlock.
    w->cbtUpdate_Click();
    EXPECT_EQ(w->cbtUpdate->text(), QStringLiteral("Update"));
    EXPECT_TRUE(w->cboCategory->isEnabled());
    w->specTxt->setPlainText(QStringLiteral("  Corrected spec "));
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Update successful"));
    EXPECT_EQ(w->cbtUpdate->text(), QStringLiteral("Unlock"));
    EXPECT_EQ(line(batch).value(QStringLiteral("Model_Specification")).toString(), QStringLiteral("Corrected spec"));
    EXPECT_EQ(line(batch).value(QStringLiteral("Quantity_available")).toInt(), 7);
    // While a pending order holds a row of it, nothing is asked and nothing is marked.
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status) VALUES (61, 'Pending')"));
    // The row belongs to the line through Batch_Code and to the pending order through
    // Sales_Order_No; the refusal message is built from its barcode and order number.
    TestRows::Insert(QStringLiteral("stock_items"), {{QStringLiteral("Barcode_No"), QStringLiteral("ROW61")}, {QStringLiteral("Batch_Code"), batch},
                                                     {QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 1},
                                                     {QStringLiteral("Sales_Order_No"), 61}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")}});
    // The whole list of messages is compared below, so the earlier "Update successful" has to be
    // cleared first.
    seams->clear();
    w->cbtRemove_Click();
    settle();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Item ROW61 is on Sales Order 61, so this stock line cannot be removed: "
                                                                "take it off Sales Order 61 first. Nothing has been changed.")});
    EXPECT_EQ(line(batch).value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    ASSERT_EQ(window(), w);
    // With the row gone nothing holds the line, so the second click gets as far as its question
    // and takes the queued Yes.
    TestRows::Write(QStringLiteral("DELETE FROM stock_items WHERE Barcode_No = 'ROW61'"));
    seams->answers.enqueue(Seams::Answer::Yes);
    w->cbtRemove_Click();
    settle();
    EXPECT_FALSE(window());
    // Removal changes the status and leaves the row in the table, where it can still be read.
    EXPECT_EQ(line(batch).value(QStringLiteral("Status")).toString(), QStringLiteral("Deleted"));
}
