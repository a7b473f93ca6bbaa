#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "core/ui/Openers.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "returns/ui/creditsFrm.h"
#include "returns/ui/retItemFrm.h"
#include "returns/ui/returnsFrm.h"
#include "stock/UnitRelease.h"
#include "stock/ui/StockItemFrm.h"
#include "support/PdfReading.h"
#include "support/ScopedHook.h"
#include "support/StockRows.h"
#include "support/WindowTest.h"
#include "support/TestRows.h"
#include "ReturnsWindowsFixture.h"

#include <QCoreApplication>
#include <QMenu>

#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

TEST_F(ReturnsWindows, NewReturnScanAndCreditThroughTheWindows)
{
    Openers::Open(QStringLiteral("Returns"));
    auto *list = Forms::Find<returnsFrm>(QStringLiteral("returnsFrm"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->returnsListGrd->rowCount(), 0);
    EXPECT_TRUE(list->returnsListGrd->horizontalHeader()->isHidden());
    list->cbtNewReturn->click();
    auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->txtRMA->text(), w->txtReturnNo->text());

    seams->inputs.enqueue(QStringLiteral("57-FF"));
    fault = QStringLiteral("No display");
    w->cbtScan->click();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(w->ItemsGrd->rowCount(), 1);
    EXPECT_EQ(w->ItemsGrd->item(0, 2)->text(), QStringLiteral("57-FF"));
    EXPECT_EQ(w->txtCustomerNo->text(), QStringLiteral("ACC001"));
    EXPECT_EQ(w->txtCustomer->text(), QStringLiteral("Acme Co"));
    EXPECT_EQ(w->txtInvoiceNo->text(), QStringLiteral("517"));

    // The same barcode again is refused before anything is asked.
    seams->inputs.enqueue(QStringLiteral("57-FF"));
    w->cbtScan->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This barcode already exists in this return."));

    seams->clear();
    seams->answers.enqueue(Seams::Answer::Yes);
    seams->inputs.enqueue(QStringLiteral("10"));
    PdfPrinterScope pdf;
    seams->printerAnswers << true;
    w->cbtCredit->click();
    // A print to file offers the credit note's own name.
    EXPECT_EQ(seams->printerDocuments, QStringList{QStringLiteral("Credit Note %1").arg(Db::Scalar(QStringLiteral("SELECT Credit_No FROM credits")).toLongLong())});
    // The credit note with the description body: one line per returned item, no item grid.
    const QStringList printed = ReadPdfText(pdf.path()).wordsOf(0);
    EXPECT_TRUE(printed.contains(QStringLiteral("Total:"))) << printed.join(u' ').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("X100")));
    EXPECT_FALSE(printed.contains(QStringLiteral("Description:")));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Gross FROM credits"))), QStringLiteral("129.25"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"))), QStringLiteral("70.75"));
    EXPECT_EQ(Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm")), nullptr);

    // The list shows it on the Complete tab; opened from there it can only be closed or printed.
    list->returnsTab->setCurrentIndex(1);
    ASSERT_EQ(list->returnsListGrd->rowCount(), 1);
    list->returnsListGrd->setCurrentCell(0, 0);
    list->OpenSelected();
    w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->cbtCredit->isHidden());
    EXPECT_TRUE(w->cbtScan->isHidden());
    EXPECT_FALSE(w->cmdPrint->isHidden());
    EXPECT_EQ(w->salesOrderNo(), 1234);
}

TEST_F(ReturnsWindows, AUnitWithoutItsSaleIsRefusedBeforeTheFaultIsAskedFor)
{
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Batch_Code, Quantity, Multi_Item, Status) VALUES ('NOSO', 57, 1, 'FALSE', 'Sold')"));
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status) VALUES (5, 5, 'Pending')"));
    ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
    auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    int asked = 0;
    ReturnFaultReportDialog = [&](QWidget *) {
        ++asked;
        return QString();
    };
    seams->inputs.enqueue(QStringLiteral("NOSO"));
    w->cbtScan->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Cannot find corresponding Sales Order!"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM returned_items")).toInt(), 0);
}

TEST_F(ReturnsWindows, CreditingAReturnChecksTheUserTheRmaAndTheCarriageBeforeAnyWrite)
{
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Sales_Order_No) VALUES (5, 5, 'Pending', 'ACC001', 1234)"));
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity, Sales_Price) VALUES (5, '57-FF', 1, '100')"));
    struct Case {
        bool admin;
        const char *rma;
        bool carriage;
        std::optional<QString> typed;
        const char *message;
    };
    const Case cases[] = {
        {false, "5", false, std::nullopt, "Only an administrator can credit a return."},
        {true, "5x", false, std::nullopt, "The RMA number must be a whole number."},
        {true, "5", true, QStringLiteral("ten"), "The carriage amount must be a number."},
        {true, "5", true, std::nullopt, "The carriage amount must be a number."}, // the box cancelled
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        OstrevanBas::IsAdmin = c.admin;
        seams->clear();
        ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
        auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
        EXPECT_EQ(w->cbtCredit->isEnabled(), c.admin);
        w->txtRMA->setText(QString::fromLatin1(c.rma));
        if (c.carriage) {
            seams->answers.enqueue(Seams::Answer::Yes);
            seams->inputs.enqueue(c.typed);
        }
        w->cbtCredit_Click();
        EXPECT_EQ(seams->lastMessage(), QString::fromLatin1(c.message));
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM credits")).toInt(), 0);
        EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM return_s WHERE Return_No = 5"))), QStringLiteral("Pending"));
        EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"))), QStringLiteral("200"));
        EXPECT_NE(Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm")), nullptr);
    }
}

TEST_F(ReturnsWindows, TheReturnsListPaintsPriorityReturnsAndOnlyAnAdministratorDeletes)
{
    const std::pair<int, QVariant> returns[] = {{1, QStringLiteral(" TRUE ")}, {2, QStringLiteral("FALSE")}, {3, QVariant()}};
    for (const auto &[no, priority] : returns)
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Priority) VALUES (?, ?, 'Pending', ?)"), {no, no, priority});
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (1, '57-FF', 1)"));
    auto openList = [](bool admin) {
        OstrevanBas::IsAdmin = admin;
        Forms::UnloadByName(QStringLiteral("returnsFrm"));
        Openers::Open(QStringLiteral("Returns"));
        return Forms::Find<returnsFrm>(QStringLiteral("returnsFrm"));
    };
    returnsFrm *list = openList(false);
    ASSERT_EQ(list->returnsListGrd->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < list->returnsListGrd->columnCount(); ++c)
            EXPECT_EQ(list->returnsListGrd->item(r, c)->background().color() == QColor(255, 0, 0), r == 0) << r << "," << c;

    EXPECT_TRUE(list->cbtDelete->isHidden());
    list->returnsListGrd->setCurrentCell(0, 0);
    list->cbtDelete_Click();
    EXPECT_TRUE(seams->messages.isEmpty());

    list = openList(true);
    EXPECT_FALSE(list->cbtDelete->isHidden());
    list->returnsListGrd->setCurrentCell(0, 0);
    list->cbtDelete->click(); // answered No
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("Do you wish to delete Return No 1?\r\nThis action cannot be undone"));
    EXPECT_EQ(seams->messages[0].title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM return_s")).toInt(), 3);
    seams->answers.enqueue(Seams::Answer::Yes);
    list->cbtDelete->click();
    EXPECT_FALSE(Db::Scalar(QStringLiteral("SELECT 1 FROM return_s WHERE Return_No = 1")).isValid());
    EXPECT_EQ(list->returnsListGrd->rowCount(), 2);
    // Only the return row goes.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM returned_items WHERE Return_No = 1")).toInt(), 1);
}

TEST_F(ReturnsWindows, SaveAfterReopeningKeepsTheSalesOrder)
{
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Sales_Order_No, Notes) "
                            "VALUES (5, 5, 'Pending', 'ACC001', 1234, NULL)"));
    ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
    auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    EXPECT_EQ(w->txtNotes->toPlainText(), QStringLiteral("(Click Save button after editing Notes)"));
    w->cbtSave->click();
    w->cbtComplete->click();
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Sales_Order_No FROM return_s WHERE Return_No = 5")).toLongLong(), 1234);
    EXPECT_FALSE(ReturnDetailsFrm::OpenReturn(99));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("There is an error with this record. It does not seem to exist!"));
}

TEST_F(ReturnsWindows, AReturnedItemOpensFromTheGridWithItsDisposals)
{
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Sales_Order_No) VALUES (5, 5, 'Pending', 'ACC001', 1234)"));
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity, Warranty) VALUES (5, '57-FF', 1, '1 year')"));
    ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
    auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    ASSERT_EQ(w->ItemsGrd->rowCount(), 1);
    Q_EMIT w->ItemsGrd->cellDoubleClicked(0, 0);
    auto *item = Forms::Find<retItemFrm>(QStringLiteral("retItemFrm"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->txtWarranty->text(), QStringLiteral("1 year"));
    EXPECT_EQ(item->txtCustnum->text(), QStringLiteral("ACC001"));
    EXPECT_FALSE(item->cbtRepair->isHidden());
    item->cmdUpdate->click(); // empty costs are no numbers
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Please input a number here!"));
    item->txtCostofTime->setText(QStringLiteral("0"));
    item->txtCostofParts->setText(QStringLiteral("0"));
    item->cbtRepair->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Unit has been set as Repaired."));
    EXPECT_EQ(Forms::Find<retItemFrm>(QStringLiteral("retItemFrm")), nullptr);
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM returned_items WHERE Barcode_No = '57-FF'"))), QStringLiteral("Repaired"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Cost_Of_Time FROM returned_items WHERE Barcode_No = '57-FF'"))), QStringLiteral("0"));
}

TEST_F(ReturnsWindows, UnitRepairedStoresTheSheetWithTheDisposalThenSaysSo)
{
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Sales_Order_No) VALUES (5, 5, 'Pending', 'ACC001', 1234)"));
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (5, '57-FF', 1)"));
    ASSERT_TRUE(retItemFrm::OpenItem(5, QStringLiteral("57-FF"), QStringLiteral("ACC001")));
    auto *item = Forms::Find<retItemFrm>(QStringLiteral("retItemFrm"));
    ASSERT_NE(item, nullptr);
    item->txtCostofTime->setText(QStringLiteral("0"));
    item->txtCostofParts->setText(QStringLiteral("0"));
    item->txtLabour->setText(QStringLiteral("1h"));
    auto itemColumn = [](const char *c) {
        return Db::Text(Db::Scalar(QStringLiteral("SELECT %1 FROM returned_items WHERE Barcode_No = '57-FF'").arg(QLatin1String(c))));
    };

    // A sheet the database refuses undoes the repair, and no success is told.
    Db::Exec(QStringLiteral("CREATE TEMP TRIGGER refuse_sheet BEFORE UPDATE OF Labour ON returned_items "
                            "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    item->cbtRepair->click();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().contains(QStringLiteral("disk is full"))) << seams->lastMessage().toStdString();
    EXPECT_EQ(itemColumn("Status"), QString());
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Condition FROM released_items WHERE Barcode_No = '57-FF'"))), QString());
    EXPECT_NE(Forms::Find<retItemFrm>(QStringLiteral("retItemFrm")), nullptr);

    Db::Exec(QStringLiteral("DROP TRIGGER temp.refuse_sheet"));
    seams->clear();
    QString labourWhenTold;
    seams->onMessage = [&](const ShownMessage &m) {
        if (m.text == QLatin1String("This Unit has been set as Repaired.")) labourWhenTold = itemColumn("Labour");
    };
    item->cbtRepair->click();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This Unit has been set as Repaired.")});
    EXPECT_EQ(labourWhenTold, QStringLiteral("1h"));
    EXPECT_EQ(itemColumn("Status"), QStringLiteral("Repaired"));
}

TEST_F(ReturnsWindows, RestockOfAQuantityLineOffTheReturnWarnsWithTheExclamationIcon)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("Cable"), 10, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("Q5"), QString(),
                       {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 2}});
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No) VALUES (5, 5, 'Pending', 'ACC001')"));
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (5, 'Q5', 1)"));
    ASSERT_TRUE(retItemFrm::OpenItem(5, QStringLiteral("Q5"), QStringLiteral("ACC001")));
    // Another workstation takes the item off the return meanwhile.
    Db::Exec(QStringLiteral("DELETE FROM returned_items WHERE Barcode_No = 'Q5'"));
    auto *item = Forms::Find<retItemFrm>(QStringLiteral("retItemFrm"));
    item->txtCostofTime->setText(QStringLiteral("0"));
    item->txtCostofParts->setText(QStringLiteral("0"));
    seams->answers.enqueue(Seams::Answer::Yes);
    item->cbtRestock->click();
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_EQ(seams->messages[1].text, QStringLiteral("Item Q5 could not be found. Please update manually."));
    EXPECT_EQ(seams->messages[1].icon, Seams::Icon::Exclamation);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {line}).toInt(), 12);
}

TEST_F(ReturnsWindows, RepairAndRestockRefusesAUnitAnotherWorkstationRestockedWhileItAsked)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("X100"));
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("R5"), QStringLiteral("S5"),
                       {{QStringLiteral("Return_No"), 5}, {QStringLiteral("Status"), QStringLiteral("Sold")},
                        {QStringLiteral("Fault_Report"), QStringLiteral("dead;")}});
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No) VALUES (5, 5, 'Pending', 'ACC001')"));
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (5, 'R5', 1)"));
    ASSERT_TRUE(retItemFrm::OpenItem(5, QStringLiteral("R5"), QStringLiteral("ACC001")));
    auto *item = Forms::Find<retItemFrm>(QStringLiteral("retItemFrm"));
    item->txtCostofTime->setText(QStringLiteral("0"));
    item->txtCostofParts->setText(QStringLiteral("0"));
    // While this window's question is up, the other workstation restocks the unit from the unit window.
    QSqlDatabase other = secondWorkstation();
    bool otherDone = false;
    seams->onMessage = [&](const ShownMessage &m) {
        if (m.title == QLatin1String("Confirm Restock") && !otherDone) {
            otherDone = true;
            EXPECT_EQ(Stock::RestockUnit(QStringLiteral("R5"), other), Stock::UnitAction::Done);
        }
    };
    seams->answers << Seams::Answer::Yes << Seams::Answer::Yes; // the other's question, then this one
    item->cbtRestock->click();
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This item is no longer where its return left it: it has gone back into stock "
                                                   "since, and may be on another order or despatched again. Nothing has been changed."));
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("R5")), 1);
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Fault_Report FROM stock_items WHERE Barcode_No = 'R5'"))), QStringLiteral("dead;"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM returned_items WHERE Barcode_No = 'R5'"))), QString());
    EXPECT_NE(Forms::Find<retItemFrm>(QStringLiteral("retItemFrm")), nullptr);
}

TEST_F(ReturnsWindows, AMiscellaneousCreditFromNewToComplete)
{
    Openers::Open(QStringLiteral("Credits"));
    auto *list = Forms::Find<creditsFrm>(QStringLiteral("creditsFrm"));
    ASSERT_NE(list, nullptr);
    list->cbtNew->click();
    auto *entry = Forms::Find<frmNewCredit>(QStringLiteral("frmNewCredit"));
    ASSERT_NE(entry, nullptr);
    entry->cboCust->setEditText(QStringLiteral("ACC001"));
    entry->txtAmount->setText(QStringLiteral("100"));
    entry->txtDescrip->setText(QStringLiteral("Goodwill"));
    entry->cbtAdd->click();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_EQ(list->creditsListGrd->rowCount(), 1);
    EXPECT_EQ(list->creditsListGrd->item(0, 4)->text(), QStringLiteral("100.00"));

    list->creditsListGrd->setCurrentCell(0, 0);
    list->OpenSelected();
    auto *details = Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm"));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->cboCurrency->currentText(), QStringLiteral("GBP"));
    details->txtCarriage->setText(QStringLiteral("10"));
    details->cbtRecalculate->click();
    EXPECT_EQ(details->txtTax->text(), QStringLiteral("17.50"));
    EXPECT_EQ(details->txtGross->text(), QStringLiteral("129.25"));
    details->cbtComplete->click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Credit Note is now complete and can be Uploaded to Accounting.\r\n"
                                                  "All Stock Items for this Credit will now be returned to Stock"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"))), QStringLiteral("70.75"));
    EXPECT_EQ(list->TabStrip1->currentIndex(), 1);
    EXPECT_EQ(Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm")), nullptr);
}

// A credit whose stored amount cannot be read keeps its row in the list, and one
// line of a credit that cannot be read keeps its row in the credit.
TEST_F(ReturnsWindows, CreditsShowEveryRowWhenOneAmountCannotBeRead)
{
    for (const auto &[no, net] : {std::pair{1, "10"}, {2, "abc"}, {3, "30"}})
        Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Customer_No, Net, Tax) VALUES (?, 'Pending', 'ACC001', ?, '1')"),
                 {no, QString::fromLatin1(net)});
    for (const char *price : {"5", "x5", "7"})
        Db::Exec(QStringLiteral("INSERT INTO credit_items (Credit_No, Barcode_No, Sales_Price, Quantity) VALUES (3, 'B', ?, 1)"),
                 {QString::fromLatin1(price)});
    Openers::Open(QStringLiteral("Credits"));
    auto *list = Forms::Find<creditsFrm>(QStringLiteral("creditsFrm"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().contains(QStringLiteral("\"abc\""))) << seams->lastMessage().toStdString();
    QTableWidget *g = list->creditsListGrd;
    ASSERT_EQ(g->rowCount(), 3);
    EXPECT_EQ(g->item(0, 4)->text(), QStringLiteral("10.00"));
    EXPECT_EQ(g->item(1, 4)->text(), OstrevanBas::UnreadableCellText);
    EXPECT_EQ(g->item(1, 5)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(g->item(2, 4)->text(), QStringLiteral("30.00"));

    auto details = [] { return Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm")); };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        Forms::UnloadFormByName(QStringLiteral("CreditDetailsFrm"));
        seams->clear();
        g->setCurrentCell(row, 0);
        emit g->cellDoubleClicked(row, 0);
        ASSERT_NE(Forms::Find<creditsFrm>(QStringLiteral("creditsFrm")), nullptr);
        if (row == 1) {
            // Its own amount unreadable: reported, and not left open for Complete or Delete.
            EXPECT_EQ(seams->messages.size(), 1);
            EXPECT_EQ(details(), nullptr);
            continue;
        }
        ASSERT_NE(details(), nullptr);
        EXPECT_EQ(details()->txtCreditNo->text().toInt(), row + 1);
        EXPECT_EQ(seams->messages.size(), row == 2 ? 1 : 0); // credit 3's unreadable line, once
    }
    QTableWidget *lines = details()->ItemsGrd;
    ASSERT_EQ(lines->rowCount(), 3);
    EXPECT_EQ(lines->item(0, 4)->text(), QStringLiteral("5.00"));
    EXPECT_EQ(lines->item(1, 4)->text(), OstrevanBas::UnreadableCellText);
    EXPECT_EQ(lines->item(2, 4)->text(), QStringLiteral("7.00"));
}

TEST_F(ReturnsWindows, EnterInTheDescriptionStoresItAndBreaksTheLineAtTheEnd)
{
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Customer_No, Description) VALUES (3, 'Pending', 'ACC001', 'old')"));
    ASSERT_TRUE(CreditDetailsFrm::OpenCredit(3));
    auto *w = Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm"));
    w->txtDescrip->setPlainText(QStringLiteral("Goodwill"));
    QTextCursor caret = w->txtDescrip->textCursor();
    caret.setPosition(4);
    w->txtDescrip->setTextCursor(caret);
    QTest::keyClick(w->txtDescrip, Qt::Key_Return);
    EXPECT_EQ(w->txtDescrip->toPlainText(), QStringLiteral("Goodwill\n"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Description FROM credits WHERE Credit_No = 3"))), QStringLiteral("Goodwill"));
}

TEST_F(ReturnsWindows, CreditLinesShowFaultsOpenTheirUnitsAndGoBackToStock)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("X100"));
    StockRows::AddPurchaseOrder(11, QStringLiteral("2026-01-02"), QStringLiteral("SUP9"));
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("SHELF"), QStringLiteral("S2"),
                       {{QStringLiteral("PO_No"), 11}, {QStringLiteral("Return_No"), 6}, {QStringLiteral("Fault_Report"), QStringLiteral(" Dead pixel ")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("NOPO"), QStringLiteral("S3"), {{QStringLiteral("PO_No"), 99}});
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("SOLD"), QStringLiteral("S4"),
                       {{QStringLiteral("Return_No"), 6}, {QStringLiteral("Status"), QStringLiteral("Sold")},
                        {QStringLiteral("Fault_Report"), QStringLiteral("No display")}});
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Return_No, Status, Customer_No) VALUES (3, 6, 'Pending', 'ACC001')"));
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (6, 'SOLD', 1)"));
    for (const char *b : {"SHELF", "NOPO", "SOLD", "GONE"})
        Db::Exec(QStringLiteral("INSERT INTO credit_items (Credit_No, Barcode_No, Sales_Price, Quantity) VALUES (3, ?, '10', 1)"),
                 {QString::fromLatin1(b)});
    ASSERT_TRUE(CreditDetailsFrm::OpenCredit(3));
    auto *w = Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm"));
    ASSERT_EQ(w->ItemsGrd->rowCount(), 4);

    // A click looks the fault report up: sold units first, then stock. Its box is there,
    // empty, from the start.
    EXPECT_FALSE(w->txtFault->isHidden());
    EXPECT_EQ(w->txtFault->toPlainText(), QString());
    w->ItemsGrd_Click(2);
    EXPECT_EQ(w->txtFault->toPlainText(), QStringLiteral("No display"));
    EXPECT_FALSE(w->txtFault->isHidden());
    w->ItemsGrd_Click(0);
    EXPECT_EQ(w->txtFault->toPlainText(), QStringLiteral("Dead pixel"));
    EXPECT_TRUE(seams->messages.isEmpty());
    w->ItemsGrd_Click(3);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Item was not found in the entire database!"));

    // A double-click opens a unit in stock, without the administrator's extras.
    w->ItemsGrd_DblClick(3);
    w->ItemsGrd_DblClick(2);
    EXPECT_EQ(Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm")), nullptr);
    w->ItemsGrd_DblClick(0);
    auto *unit = Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm"));
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->isHidden());
    EXPECT_EQ(unit->barcodeTxt->text(), QStringLiteral("SHELF"));
    EXPECT_EQ(unit->supplierTxt->text(), QStringLiteral("SUP9"));
    EXPECT_TRUE(unit->cbtRelease->isHidden());
    EXPECT_FALSE(StockItemFrm::StockItemFromCredit);
    // Without its purchase order the unit is loaded but not shown.
    w->ItemsGrd_DblClick(1);
    EXPECT_TRUE(unit->isHidden());
    EXPECT_EQ(unit->barcodeTxt->text(), QStringLiteral("NOPO"));

    // A right click over a line offers the credit popup; the grid then lists the return's units in stock.
    QStringList offered;
    ScopedHook<std::function<void(QMenu *, const QPoint &)>> popup(Openers::PopupMenu, [&](QMenu *menu, const QPoint &) {
        for (QAction *a : menu->actions()) offered << a->text();
        menu->findChild<QAction *>(QStringLiteral("mnuReturnFaulty"))->trigger();
    });
    w->ItemsGrd_RightClick(QPoint(5, w->ItemsGrd->rowViewportPosition(2) + 2));
    ASSERT_TRUE(seams->messages.size() == 1) << seams->lastMessage().toStdString();
    EXPECT_EQ(offered, QStringList({QStringLiteral("Return to Stock"), QStringLiteral("Return as Faulty")}));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Condition FROM stock_items WHERE Barcode_No = 'SOLD'"))), QStringLiteral("FAULTY"));
    ASSERT_EQ(w->ItemsGrd->columnCount(), 6);
    EXPECT_EQ(w->ItemsGrd->horizontalHeaderItem(5)->text(), QStringLiteral("Location"));
    ASSERT_EQ(w->ItemsGrd->rowCount(), 2);
    EXPECT_EQ(w->ItemsGrd->item(1, 2)->text(), QStringLiteral("SOLD"));
    // Below the last line there is nothing to offer.
    offered.clear();
    w->ItemsGrd_RightClick(QPoint(5, w->ItemsGrd->viewport()->height() - 1));
    EXPECT_TRUE(offered.isEmpty());
}

TEST_F(ReturnsWindows, ACompletionTheDatabaseRefusesIsUndoneBeforeItIsReported)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("X100"));
    for (const char *b : {"GOOD", "BAD"}) {
        StockRows::AddUnit(QStringLiteral("released_items"), line, QString::fromLatin1(b), QString::fromLatin1(b),
                           {{QStringLiteral("Return_No"), 4}, {QStringLiteral("Status"), QStringLiteral("Sold")}});
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (4, ?, 1)"), {QString::fromLatin1(b)});
    }
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, Status) VALUES (4, 'Pending')"));
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Return_No, Status, Customer_No, Gross) VALUES (2, 4, 'Pending', 'ACC001', '117.50')"));
    Db::Exec(QStringLiteral("CREATE TEMP TRIGGER refuse_move BEFORE INSERT ON stock_items WHEN NEW.Barcode_No = 'BAD' "
                            "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    ASSERT_TRUE(CreditDetailsFrm::OpenCredit(2));
    auto *w = Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm"));
    w->cbtComplete->click();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().contains(QStringLiteral("disk is full"))) << seams->lastMessage().toStdString();
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM credits WHERE Credit_No = 2"))), QStringLiteral("Pending"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM return_s WHERE Return_No = 4"))), QStringLiteral("Pending"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"))), QStringLiteral("200"));
    EXPECT_EQ(StockRows::Count(QStringLiteral("released_items"), QStringLiteral("GOOD")), 1);
    EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("GOOD")), 0);
    EXPECT_NE(Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm")), nullptr);
}

TEST_F(ReturnsWindows, TheListShowsThePendingReturnsAsItOpens)
{
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Return_Date) VALUES "
                            "(3, 3, 'Pending', '2026-12-22 00:00:00'), (4, 4, 'Complete', '2026-12-22 00:00:00')"));
    Openers::Open(QStringLiteral("Returns"));
    auto *list = Forms::Find<returnsFrm>(QStringLiteral("returnsFrm"));
    ASSERT_NE(list, nullptr);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(list->returnsListGrd->rowCount(), 1);
    EXPECT_EQ(list->returnsListGrd->item(0, 0)->text(), QStringLiteral("3"));
    EXPECT_FALSE(list->returnsListGrd->horizontalHeader()->isHidden());
    EXPECT_EQ(list->returnsListGrd->item(0, 4)->text(), QStringLiteral("22/12/2026 00:00:00"));
}
