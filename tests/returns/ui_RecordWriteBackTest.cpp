// Two workstations on one return, one returned item, one credit note: each window writes
// only the boxes its user changed, and only over what it was filled with.
#include "ReturnsWindowsFixture.h"
#include "core/WriteBack.h"
#include "core/ui/Forms.h"
#include "returns/Credits.h"
#include "returns/ui/creditsFrm.h"
#include "returns/ui/retItemFrm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString Refusal = QStringLiteral(" was changed on another workstation since you opened it. Nothing has been saved: "
                                       "open it again to see the other change, then make yours.");

class RecordWriteBack : public ReturnsWindows {
protected:
    void SetUp() override
    {
        ReturnsWindows::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Customer_No, Sales_Order_No, Notes, return_address) "
                                "VALUES (5, 5, 'Pending', 'ACC001', 1234, 'boxed', '1 Mill Lane')"));
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity, Warranty, Labour) "
                                "VALUES (5, '57-FF', 1, '1 year', '1h')"));
        Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Credit_Date, Customer_No, Net, Tax, Gross, Currency, Description) "
                                "VALUES (2, 'Pending', '2004-03-05', 'ACC001', '100.00', '17.50', '117.50', 'GBP', 'Goodwill')"));
    }
    static QVariantMap row(const char *table, const char *where)
    {
        return *Db::FirstRow(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(where)));
    }
    void elsewhere(const QString &statement) { Db::Exec(statement, {}, secondWorkstation()); }
    // A refused save: nothing of it stored, one box after the rollback naming the record.
    void expectRefused(const QVariantMap &stored, const QVariantMap &before, const QString &record)
    {
        EXPECT_EQ(stored, before);
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_EQ(seams->lastMessage(), record + Refusal);
        EXPECT_EQ(seams->messages.last().title, QStringLiteral("Changed on Another Workstation"));
    }
};

} // namespace

TEST_F(RecordWriteBack, ReturnSaveAndSetKeepTheOtherWorkstationsChangesAndRefuseOverThem)
{
    struct Case {
        const char *name;
        const char *elsewhere;
        std::function<void(ReturnDetailsFrm *)> here;
        void (ReturnDetailsFrm::*press)();
        bool refused;
        QVariantMap after;
    };
    auto address = [](ReturnDetailsFrm *w) { w->txtRetAddress->setPlainText(QStringLiteral("2 Mill Lane")); };
    auto notes = [](ReturnDetailsFrm *w) { w->txtNotes->setPlainText(QStringLiteral("screen cracked")); };
    auto rma = [](ReturnDetailsFrm *w) { w->txtRMA->setText(QStringLiteral("77")); };
    const std::vector<Case> cases{
        {"another box", "UPDATE return_s SET Notes = 'two boxes' WHERE Return_No = 5", address, &ReturnDetailsFrm::cbtSave_Click, false,
         {{"Notes", "two boxes"}, {"return_address", "2 Mill Lane"}}},
        {"the same box", "UPDATE return_s SET Notes = 'two boxes' WHERE Return_No = 5", notes, &ReturnDetailsFrm::cbtSave_Click, true,
         {{"Notes", "two boxes"}}},
        {"completed elsewhere", "UPDATE return_s SET Status = 'Complete' WHERE Return_No = 5", address, &ReturnDetailsFrm::cbtSave_Click,
         true, {{"Status", "Complete"}, {"return_address", "1 Mill Lane"}}},
        {"Set, the notes elsewhere", "UPDATE return_s SET Notes = 'two boxes' WHERE Return_No = 5", rma, &ReturnDetailsFrm::cbtUpdate_Click,
         false, {{"Notes", "two boxes"}, {"RMA_No", "77"}}},
        {"Set over another RMA", "UPDATE return_s SET RMA_No = 66 WHERE Return_No = 5", rma, &ReturnDetailsFrm::cbtUpdate_Click, true,
         {{"RMA_No", "66"}}},
        // The invoice box is the order's, never typed: Save puts it over the one filled, not another's.
        {"an invoice elsewhere", "UPDATE return_s SET Invoice_No = 600 WHERE Return_No = 5", notes, &ReturnDetailsFrm::cbtSave_Click,
         false, {{"Notes", "screen cracked"}, {"Invoice_No", "600"}}},
        {"no invoice elsewhere", "UPDATE return_s SET return_address = '3 Mill Lane' WHERE Return_No = 5", notes,
         &ReturnDetailsFrm::cbtSave_Click, false, {{"Notes", "screen cracked"}, {"Invoice_No", "517"}, {"return_address", "3 Mill Lane"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db::Exec(QStringLiteral("UPDATE return_s SET RMA_No = 5, Status = 'Pending', Notes = 'boxed', return_address = '1 Mill Lane', "
                                "Invoice_No = NULL"));
        ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
        auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
        elsewhere(QString::fromLatin1(c.elsewhere));
        const QVariantMap before = row("return_s", "Return_No = 5");
        c.here(w);
        seams->clear();
        (w->*c.press)();
        const QVariantMap stored = row("return_s", "Return_No = 5");
        for (auto it = c.after.begin(); it != c.after.end(); ++it)
            EXPECT_EQ(Db::Text(stored.value(it.key())), it.value().toString()) << it.key().toStdString();
        if (c.refused) {
            expectRefused(stored, before, QStringLiteral("Return 5"));
        } else {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        }
        Forms::UnloadAllForms();
    }
}

TEST_F(RecordWriteBack, ReturnSavedAfterItsOwnScanIsNoConflict)
{
    Db::Exec(QStringLiteral("UPDATE return_s SET Customer_No = NULL, Sales_Order_No = NULL WHERE Return_No = 5"));
    Db::Exec(QStringLiteral("DELETE FROM returned_items"));
    ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
    auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    seams->inputs.enqueue(QStringLiteral("57-FF"));
    w->cbtScan->click();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    w->txtNotes->setPlainText(QStringLiteral("screen cracked"));
    w->cbtSave->click();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    const QVariantMap stored = row("return_s", "Return_No = 5");
    EXPECT_EQ(Db::Text(stored.value(QStringLiteral("Notes"))), QStringLiteral("screen cracked"));
    EXPECT_EQ(Db::Text(stored.value(QStringLiteral("Customer_No"))), QStringLiteral("ACC001"));
    EXPECT_EQ(Db::Text(stored.value(QStringLiteral("Invoice_No"))), QStringLiteral("517"));
}

TEST_F(RecordWriteBack, RepairSheetWritesOnlyItsChangedBoxesAndADisposalOverAnotherChangeDoesNothing)
{
    auto open = [] {
        EXPECT_TRUE(retItemFrm::OpenItem(5, QStringLiteral("57-FF"), QStringLiteral("ACC001")));
        return Forms::Find<retItemFrm>(QStringLiteral("retItemFrm"));
    };
    auto item = [] { return row("returned_items", "Barcode_No = '57-FF'"); };
    retItemFrm *w = open();
    ASSERT_NE(w, nullptr);
    elsewhere(QStringLiteral("UPDATE returned_items SET Warranty = '2 years'"));
    w->txtCostofTime->setText(QStringLiteral("0"));
    w->txtCostofParts->setText(QStringLiteral("0"));
    w->txtLabour->setText(QStringLiteral("2h"));
    seams->clear();
    EXPECT_TRUE(w->cmdUpdate_Click());
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(Db::Text(item().value(QStringLiteral("Warranty"))), QStringLiteral("2 years"));
    EXPECT_EQ(Db::Text(item().value(QStringLiteral("Labour"))), QStringLiteral("2h"));
    EXPECT_EQ(w->txtWarranty->text(), QStringLiteral("2 years")); // shown as stored now

    // The labour changed elsewhere too: neither Save nor Unit Repaired writes anything.
    elsewhere(QStringLiteral("UPDATE returned_items SET Labour = '3h'"));
    w->txtLabour->setText(QStringLiteral("4h"));
    const QVariantMap before = item();
    EXPECT_FALSE(w->cmdUpdate_Click());
    expectRefused(item(), before, QStringLiteral("Returned item 57-FF"));
    seams->clear();
    w->cbtRepair->click();
    expectRefused(item(), before, QStringLiteral("Returned item 57-FF"));
    EXPECT_EQ(Db::Text(Db::Scalar(QStringLiteral("SELECT Condition FROM released_items WHERE Barcode_No = '57-FF'"))), QString());
    ASSERT_NE(Forms::Find<retItemFrm>(QStringLiteral("retItemFrm")), nullptr); // still open, as typed
    EXPECT_EQ(w->txtLabour->text(), QStringLiteral("4h"));
}

TEST_F(RecordWriteBack, CreditDetailsWritesOnlyWhatChangedAndNothingOnceCompletedElsewhere)
{
    auto open = [] {
        EXPECT_TRUE(CreditDetailsFrm::OpenCredit(2));
        return Forms::Find<CreditDetailsFrm>(QStringLiteral("CreditDetailsFrm"));
    };
    auto credit = [] { return row("credits", "Credit_No = 2"); };
    auto column = [&credit](const char *c) { return Db::Text(credit().value(QString::fromLatin1(c))); };
    auto balance = [] { return Db::Text(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'ACC001CUSTOMER'"))); };

    // The description and carriage elsewhere, the net here: all kept, the VAT and gross of
    // what is stored.
    CreditDetailsFrm *w = open();
    ASSERT_NE(w, nullptr);
    elsewhere(QStringLiteral("UPDATE credits SET Description = 'Goodwill, agreed', Carriage_Net = '10.00'"));
    w->txtNet->setText(QStringLiteral("200"));
    seams->clear();
    w->cbtRecalculate_Click();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(column("Description"), QStringLiteral("Goodwill, agreed"));
    EXPECT_EQ(column("Net"), QStringLiteral("200.00"));
    EXPECT_EQ(column("Carriage_Net"), QStringLiteral("10.00"));
    EXPECT_EQ(column("Tax"), QStringLiteral("35.00"));
    EXPECT_EQ(column("Carriage_Tax"), QStringLiteral("1.75"));
    EXPECT_EQ(column("Gross"), QStringLiteral("246.75"));
    EXPECT_EQ(w->txtGross->text(), QStringLiteral("246.75"));

    // Net changed elsewhere and here, the currency elsewhere and here: refused each time.
    elsewhere(QStringLiteral("UPDATE credits SET Net = '150.00', Currency = 'USD'"));
    QVariantMap before = credit();
    w->txtNet->setText(QStringLiteral("300"));
    w->cbtRecalculate_Click();
    expectRefused(credit(), before, QStringLiteral("Credit note 2"));
    seams->clear();
    w->cboCurrency->setCurrentIndex(w->cboCurrency->findText(QStringLiteral("EUR")));
    Q_EMIT w->cboCurrency->activated(w->cboCurrency->currentIndex());
    expectRefused(credit(), before, QStringLiteral("Credit note 2"));
    EXPECT_EQ(w->txtNet->text(), QStringLiteral("300")); // as typed
    Forms::UnloadAllForms();

    // Completed elsewhere between the fill and Recalculate: nothing changes, once.
    w = open();
    ASSERT_TRUE(Returns::CompleteCredit(2, secondWorkstation()).ok());
    const QString balanceOnce = balance();
    before = credit();
    w->txtNet->setText(QStringLiteral("500"));
    seams->clear();
    w->cbtRecalculate_Click();
    EXPECT_EQ(credit(), before);
    EXPECT_EQ(balance(), balanceOnce);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("This credit note is no longer pending: nothing has been changed.")});
    QTest::keyClick(w->txtDescrip, Qt::Key_Return);
    EXPECT_EQ(credit(), before);
}
