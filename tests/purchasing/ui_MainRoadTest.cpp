/*
 * Takes one purchase order through its life on the real forms: entry, totals, saving, e-mailing,
 * booking a unit in against it and completing it. The stages share one database and order 1234, so
 * each builds on what the earlier ones stored and cannot simply be moved. Forms are fetched by
 * name after the click that opens them, while prompts, file dialogs, links and the clock go
 * through seams. The next numbers are seeded beforehand, which makes order number and barcode
 * predictable.
 */
#include "PurchasingFixture.h"

#include "core/ui/Forms.h"
#include "core/ui/Openers.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/BookInFrm.h"
#include "purchasing/ui/POMainFrm.h"
#include "stock/ui/StockItemFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

namespace {

// QTableWidget returns null for a cell that was never filled. Turning that into an empty string
// makes a missing cell fail the comparison instead of crashing the test.
QString cell(QTableWidget *g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); }

// The editor on a new order with the header filled and one line 8 x 12.50.
POrderFrm *newOrderWithOneLine()
{
    Openers::Open(QStringLiteral("Purchases"));
    POMainFrm *list = POMainFrm::Loaded();
    list->cbtNew_Click();
    POrderFrm *po = Forms::Find<POrderFrm>(QStringLiteral("POrderFrm"));
    po->cbtSupplier_Click();
    // The row must be current before the double-click handler runs, as the handler is not told
    // which row was meant.
    po->lstSupplier->setCurrentRow(0);
    po->lstSupplier_DblClick();
    po->delCal_Click(QDate(2026, 12, 20));
    po->cboPaymentType->setEditText(QStringLiteral("Credit Card"));
    po->addItemCbt_Click();
    POItemFrm *item = Forms::Find<POItemFrm>(QStringLiteral("POItemFrm"));
    item->cboCategory->setCurrentText(QStringLiteral("LAPTOP"));
    // Typed in lower case on purpose: the test expects ACME in the grid.
    item->txtManu->setText(QStringLiteral("acme"));
    item->txtModelNo->setText(QStringLiteral("x100"));
    item->SpecTxt->setPlainText(QStringLiteral("8GB"));
    item->txtQty->setText(QStringLiteral("8"));
    item->txtUnitPrice->setText(QStringLiteral("12.50"));
    // Puts the line into the order's grid and closes the item form, so item must not be used after
    // this call.
    item->cbtAdd_Click();
    return po;
}

} // namespace

class PurchasingMainRoad : public PurchasingTest {};

TEST_F(PurchasingMainRoad, OrderTotalsSaveEmailBookInAndComplete)
{
    // Has to come before the editor opens, because the number already shows in txtPONo before the
    // order is saved.
    nextNumber("purchase_order", 1234);
    POrderFrm *po = newOrderWithOneLine();
    EXPECT_EQ(po->txtPONo->text(), QStringLiteral("1234"));
    EXPECT_EQ(po->supplierTxt->text(), QStringLiteral("ACME01"));
    EXPECT_TRUE(po->chkSurcharge->isEnabled());
    EXPECT_FALSE(Forms::Find(QStringLiteral("POItemFrm")));
    ASSERT_EQ(po->POItemsGrd->rowCount(), 1);
    EXPECT_EQ(cell(po->POItemsGrd, 0, 1), QStringLiteral("ACME"));
    EXPECT_EQ(cell(po->POItemsGrd, 0, 5), QStringLiteral("12.50"));
    // The received state of a line is kept as the text ON or OFF in the user data of column 6, not
    // as the cell's visible text.
    EXPECT_EQ(po->POItemsGrd->item(0, 6)->data(Qt::UserRole).toString(), QStringLiteral("OFF"));

    po->txtCarriageNet->setText(QStringLiteral("10"));
    // Net is 8 x 12.50 = 100.00 and its tax at 17.5% is 17.50. Carriage of 10 is taxed apart at
    // 1.75, and the gross adds all four: 129.25.
    po->cbtCalc_Click();
    EXPECT_EQ(po->txtNet->text(), QStringLiteral("100.00"));
    EXPECT_EQ(po->txtTax->text(), QStringLiteral("17.50"));
    EXPECT_EQ(po->txtCarriageTax->text(), QStringLiteral("1.75"));
    EXPECT_EQ(po->txtGross->text(), QStringLiteral("129.25"));
    // Queued before the click because the prompt opens during it. 2.5% of the gross 129.25 is
    // 3.23125, rounded to 3.23, which lifts the gross to 132.48. click() does nothing on a
    // disabled box, hence the isEnabled check above.
    seams->inputs.enqueue(QStringLiteral("2.5"));
    po->chkSurcharge->click();
    EXPECT_EQ(seams->prompts.last().title, QStringLiteral("Surcharge"));
    EXPECT_EQ(po->txtSurchargeAmount->text(), QStringLiteral("3.23"));
    EXPECT_EQ(po->txtGross->text(), QStringLiteral("132.48"));

    seams->clear();
    ASSERT_TRUE(po->finishCbt_Click());
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Purchase Order Saved"));
    auto row = Purchasing::OrderRow(1234);
    ASSERT_TRUE(row);
    // Values are compared as text in their stored form, so 100.00 on the form is 100 here and
    // 17.50 is 17.5. The delivery date carries a midnight time.
    const QList<QPair<const char *, const char *>> stored = {
        {"Supplier_No", "ACME01"}, {"Net", "100"}, {"Tax", "17.5"}, {"Carriage_Net", "10"}, {"Carriage_Tax", "1.75"},
        {"Gross", "132.48"}, {"Surcharge", "TRUE"}, {"Surcharge_Percent", "2.5"}, {"Surcharge_Amount", "3.23"},
        {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"}, {"Payment_Type", "Credit Card"}, {"Currency", "GBP"},
        {"Ordered_By", "stores1"}, {"Delivery_Date", "2026-12-20 00:00:00"}, {"Status", "Pending"}};
    for (const auto &s : stored)
        EXPECT_EQ(row->value(QString::fromLatin1(s.first)).toString(), QString::fromLatin1(s.second)) << s.first;
    EXPECT_FALSE(OstrevanBas::NewPurchaseOrder);
    // The list shows the saved order.
    POMainFrm *list = POMainFrm::Loaded();
    ASSERT_EQ(list->POGrd->rowCount(), 1);
    EXPECT_EQ(cell(list->POGrd, 0, 5), QStringLiteral("132.48"));

    // Email: the document under its proposed name, then the encoded mail link.
    seams->clock = QDateTime(QDate(2026, 12, 14), QTime(9, 5, 30));
    // The clock's 30 seconds do not appear in the name, which stops at the minute.
    const QString path = dataFolder() + QStringLiteral("/Purchase_1234_141226_09_05.html");
    seams->saveFiles.enqueue(path);
    seams->answers << Seams::Answer::No << Seams::Answer::Yes << Seams::Answer::No; // no preview, send, keep address
    seams->inputs.enqueue(QStringLiteral("PO 1234"));
    po->cmdEmail_Click();
    ASSERT_FALSE(seams->fileDialogs.isEmpty()) << seams->messageTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(seams->fileDialogs.last().fileName, QStringLiteral("Purchase_1234_141226_09_05.html"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The pound sign must be the single byte A3 directly after the tag; in UTF-8 a C2 byte would
    // stand between them and the match would fail.
    EXPECT_TRUE(bytes.contains("<TD width='11%'><FONT size=2>\xA3" "12.5</FONT>"));
    EXPECT_TRUE(bytes.contains("ACME&nbsp;X100&nbsp;8GB"));
    EXPECT_TRUE(bytes.contains("<B>Purchase No :</B></FONT><FONT size=2>1234"));
    // The document shows one tax figure for goods and carriage together: 17.50 + 1.75 = 19.25.
    EXPECT_TRUE(bytes.contains("VAT @ 17.5% </B></FONT></TD><TD width='14%'><FONT size=2>\xA3" "19.25"));
    EXPECT_TRUE(bytes.endsWith("</HTML>\r\n"));
    // The space in the subject becomes %20. Slashes in the path are exempt from encoding, and the
    // whole path sits between encoded quotes.
    EXPECT_EQ(seams->urls.last(), QStringLiteral("mailto:orders@acme.example?subject=PO%201234&Attach=%22") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) + QStringLiteral("%22"));

    // Booking in against the order.
    nextNumber("stock_batch", 57);
    // The generated barcode joins the batch number and the item id in hexadecimal: batch 57 and
    // item 255 give 57-FF.
    nextNumber("stock_items", 255);
    Openers::Open(QStringLiteral("Single Barcoded Item"));
    BookInFrm *in = Forms::Find<BookInFrm>(QStringLiteral("BookInFrm"));
    ASSERT_TRUE(in);
    in->cbtPONum_Click();
    in->lstPONum->setCurrentRow(0);
    // Choosing the order fills in supplier, category, maker, model, cost and specification from
    // its line, so only the details of the single unit remain to be typed.
    in->lstPONum_DblClick();
    EXPECT_EQ(in->poNumTxt->text(), QStringLiteral("1234"));
    EXPECT_EQ(in->supplierTxt->text(), QStringLiteral("ACME01"));
    EXPECT_EQ(in->categoryCbo->currentText(), QStringLiteral("LAPTOP"));
    EXPECT_EQ(in->manufacturerTxt->currentText(), QStringLiteral("ACME"));
    EXPECT_EQ(in->modelTxt->currentText(), QStringLiteral("X100"));
    EXPECT_EQ(in->costTxt->text(), QStringLiteral("12.5"));
    EXPECT_EQ(in->specTxt->toPlainText(), QStringLiteral("8GB"));
    in->serialTxt->setText(QStringLiteral("SN1"));
    in->locationTxt->setText(QStringLiteral("a1"));
    in->gradeCbo->setCurrentText(QStringLiteral("A"));
    in->conditionCbo->setCurrentText(QStringLiteral("NEW"));
    // Emptying the record makes prompts.first() below the barcode prompt.
    seams->clear();
    in->finCbt_Click(); // the barcode prompt is cancelled: a generated barcode
    EXPECT_EQ(seams->prompts.first().prompt, QStringLiteral("Please scan the barcode here"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Unit has been successfully entered into database\n"
                                                   "The barcode number is: 57-FF"));
    // The booking form is gone once the unit is stored, so in must not be used from here on.
    EXPECT_FALSE(Forms::Find(QStringLiteral("BookInFrm")));
    StockItemFrm *unit = Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm"));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->barcodeTxt->text(), QStringLiteral("57-FF"));
    EXPECT_EQ(unit->txtBatchCode->text(), QStringLiteral("57"));
    EXPECT_EQ(unit->poNumTxt->text(), QStringLiteral("1234"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Location FROM stock_items WHERE id = 255")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM barcode WHERE Barcode = '57-FF'")).toInt(), 1);
    // One unit was booked in, so one is available, although the order line asks for 8.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = 57")).toInt(), 1);

    // The line ticked received, then the order completed.
    list->POGrd_DblClick(0);
    po = Forms::Find<POrderFrm>(QStringLiteral("POrderFrm"));
    // The reopened order has to show the surcharge as it was saved, both amount and tick, without
    // prompting for a percentage again.
    EXPECT_EQ(po->txtSurchargeAmount->text(), QStringLiteral("3.23"));
    EXPECT_TRUE(po->chkSurcharge->isChecked());
    seams->clear();
    // Booking the unit in did not tick the order line, so completing is refused and the form stays
    // open for the next step.
    po->cbtComplete_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Some items have not been received.\n"
                                                   "Please check Received tickboxes before completing"));
    // A click in column 6 switches the line from OFF to ON, which is what the second attempt to
    // complete needs.
    po->POItemsGrd_Click(0, 6);
    EXPECT_EQ(po->POItemsGrd->item(0, 6)->data(Qt::UserRole).toString(), QStringLiteral("ON"));
    po->cbtComplete_Click();
    EXPECT_FALSE(Forms::Find(QStringLiteral("POrderFrm")));
    EXPECT_EQ(Purchasing::OrderRow(1234)->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(list->POGrd->rowCount(), 0); // the Pending tab no longer lists it
}
