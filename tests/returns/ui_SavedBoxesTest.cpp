// Each box of the return, returned-item and credit note windows, changed alone and
// saved, reaches its own column and no other; a box the save does not store changes
// nothing. A column a save left out would go unseen while the window said it saved.
#include "ReturnsWindowsFixture.h"
#include "core/ui/Forms.h"
#include "returns/ui/creditsFrm.h"
#include "returns/ui/retItemFrm.h"
#include "support/RowChanges.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// One row of a test table: `save` puts a value into a box and triggers whatever stores it.
// `stored` is compared as an ordered list, so its "Column=value" entries stand in column name
// order, as in Gross, Net, Tax.
template <class Window>
struct BoxCase {
    const char *box;
    std::function<void(Window *)> save;
    QStringList stored;            // what the save changes in the row
    // Runs after the reset and before the first snapshot of the row, so its own change is not
    // counted as one made by the save.
    const char *arrange = nullptr; // a statement run before the window opens
};

class SavedBoxes : public ReturnsWindows {
protected:
    // The return starts without a customer, so choosing one shows as a change. The credit's
    // figures agree with each other at 17.5% (100.00 + 17.50 = 117.50), which lets Recalculate on
    // untouched boxes leave the row alone.
    void SetUp() override
    {
        ReturnsWindows::SetUp();
        // The tax code case picks the text "0" and expects T0 in the row, so this entry must be in
        // the list before a credit window opens.
        OstrevanBas::TaxCodeList.appendRow({QStringLiteral("T0"), QStringLiteral("0")});
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, RMA_No, Status, Engineer, Return_Date, Sales_Order_No, Invoice_No, "
                                "Notes, return_address) VALUES (5, 5, 'Pending', 'bob', '2004-03-05 10:00:00', 1234, 517, 'boxed', "
                                "'1 Mill Lane')"));
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Customer_No, Quantity, Length_Of_Time, Cost_Of_Time, "
                                "Warranty, Parts_Used, Cost_Of_Parts, Labour) VALUES (5, '57-FF', 'ACC001', 1, '2 days', '10', "
                                "'1 year', 'fan', '5', '1h')"));
        Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Status, Credit_Date, Customer_No, Tax_Code, Net, Tax, Carriage_Net, "
                                "Carriage_Tax, Gross, Currency, Description) VALUES (2, 'Pending', '2004-03-05', 'ACC001', 'T1', "
                                "'100.00', '17.50', '0.00', '0.00', '117.50', 'GBP', 'Goodwill')"));
    }
    // Table and condition are spliced into the SQL, so pass literals only. The result is
    // dereferenced unchecked: the condition must match an existing row.
    static QVariantMap row(const char *table, const char *where)
    {
        return *Db::FirstRow(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(where)));
    }
    // Runs each case on a fresh window over the row as `reset` leaves it: the save says
    // nothing and changes exactly the columns the case names.
    template <class Window>
    void expectEachBoxAlone(const std::vector<BoxCase<Window>> &cases, const char *table, const char *where, const QString &reset,
                            const std::function<bool()> &open)
    {
        for (const BoxCase<Window> &c : cases) {
            SCOPED_TRACE(c.box);
            // The reset comes before the opening, so that the window loads the reset values and
            // not those the previous case saved.
            Db::Exec(reset);
            if (c.arrange) Db::Exec(QString::fromLatin1(c.arrange));
            // A failed ASSERT leaves this helper at once, so the remaining cases of the table do
            // not run.
            ASSERT_TRUE(open());
            // Each of these windows is loaded under its class's name.
            auto *w = Forms::Find<Window>(QString::fromLatin1(Window::staticMetaObject.className()));
            ASSERT_NE(w, nullptr);
            // Taken once the window is open, so that only what the save itself writes counts as a
            // change.
            const QVariantMap before = row(table, where);
            // Drops messages raised while opening; the check below is about the save alone.
            seams->clear();
            c.save(w);
            EXPECT_EQ(seams->messageTexts(), QStringList());
            EXPECT_EQ(TestRows::ChangedColumns(before, row(table, where)), c.stored);
            // Without this the next case could find the window of this one, still holding its
            // edited boxes.
            Forms::UnloadAllForms();
        }
    }
};

} // namespace

TEST_F(SavedBoxes, EachReturnBoxReachesItsColumnAlone)
{
    using Case = BoxCase<ReturnDetailsFrm>;
    auto save = [](ReturnDetailsFrm *w) { w->cbtSave_Click(); };
    // The invoice case first sets the return to 600; a plain Save with no box touched must bring
    // back 517.
    const std::vector<Case> cases{
        {"customer",
         [&](ReturnDetailsFrm *w) {
             w->cboCust->setCurrentIndex(w->cboCust->findText(QStringLiteral("Acme Co")));
             // Qt emits `activated` only for a choice made by the user, not for setCurrentIndex,
             // so the test emits it itself.
             Q_EMIT w->cboCust->activated(w->cboCust->currentIndex());
             save(w);
         },
         {"Customer_No=ACC001"}},
        {"notes",
         [&](ReturnDetailsFrm *w) {
             w->txtNotes->setPlainText(QStringLiteral("screen cracked"));
             save(w);
         },
         {"Notes=screen cracked"}},
        {"return address",
         [&](ReturnDetailsFrm *w) {
             // The spaces at both ends are deliberate: the address is stored trimmed.
             w->txtRetAddress->setPlainText(QStringLiteral(" 2 Mill Lane "));
             save(w);
         },
         {"return_address=2 Mill Lane"}},
        {"invoice of the order, the return holding another", save, {"Invoice_No=517"},
         "UPDATE return_s SET Invoice_No = 600"},
        {"RMA by Set",
         [](ReturnDetailsFrm *w) {
             w->txtRMA->setText(QStringLiteral("77"));
             // The RMA number is stored by this button, not by Save: the same 77 followed by Save,
             // further down, changes nothing.
             w->cbtUpdate_Click();
         },
         {"RMA_No=77"}},
        {"return date",
         [this](ReturnDetailsFrm *w) {
             // The answer has to be queued before the double-click that asks for it. It is read
             // day first, so 06/01/2006 becomes 6 January, and it is stored without a Save.
             seams->inputs.enqueue(QStringLiteral("06/01/2006 14:35"));
             w->txtReturnDate_DblClick();
         },
         {"Return_Date=2006-01-06 14:35:00"}},
        // Boxes that Save does not store.
        {"RMA by Save",
         [&](ReturnDetailsFrm *w) {
             w->txtRMA->setText(QStringLiteral("77"));
             save(w);
         },
         {}},
        {"sales person",
         [&](ReturnDetailsFrm *w) {
             w->txtSalesPerson->setText(QStringLiteral("zed"));
             save(w);
         },
         {}},
        {"nothing", save, {}},
    };
    // The reset must name every column a case above can change, or one case's value would leak
    // into the next. It has no WHERE and rewrites all rows of the table.
    expectEachBoxAlone<ReturnDetailsFrm>(cases, "return_s", "Return_No = 5",
                       QStringLiteral("UPDATE return_s SET Customer_No = NULL, RMA_No = 5, Invoice_No = 517, Notes = 'boxed', "
                                      "return_address = '1 Mill Lane', Return_Date = '2004-03-05 10:00:00'"),
                       [] { return ReturnDetailsFrm::OpenReturn(5); });
}

TEST_F(SavedBoxes, EachRepairSheetBoxReachesItsColumnAlone)
{
    using Case = BoxCase<retItemFrm>;
    // Takes a pointer to member, so one helper serves all the line edits. The inner lambda copies
    // `box` and `text` because it runs after this call has returned.
    auto typed = [](QLineEdit *retItemFrm::*box, const char *text) {
        return [box, text](retItemFrm *w) {
            (w->*box)->setText(QString::fromLatin1(text));
            EXPECT_TRUE(w->cmdUpdate_Click());
        };
    };
    // An emptied box is not an error: the update still returns true, and Warranty keeps its '1
    // year'.
    const std::vector<Case> cases{
        {"customer", typed(&retItemFrm::txtCustnum, "ACC002"), {"Customer_No=ACC002"}},
        {"length of time", typed(&retItemFrm::txtLenofTime, "3 days"), {"Length_Of_Time=3 days"}},
        {"cost of time", typed(&retItemFrm::txtCostofTime, "12.5"), {"Cost_Of_Time=12.5"}},
        {"warranty", typed(&retItemFrm::txtWarranty, "2 years"), {"Warranty=2 years"}},
        {"parts used", typed(&retItemFrm::txtPartsUsed, "fan, lid"), {"Parts_Used=fan, lid"}},
        {"cost of parts", typed(&retItemFrm::txtCostofParts, "7"), {"Cost_Of_Parts=7"}},
        {"labour", typed(&retItemFrm::txtLabour, "2h"), {"Labour=2h"}},
        {"an emptied box keeps its column", typed(&retItemFrm::txtWarranty, ""), {}},
        {"nothing", [](retItemFrm *w) { EXPECT_TRUE(w->cmdUpdate_Click()); }, {}},
    };
    // Customer_No goes back to the same ACC001 that OpenItem is given, undoing the ACC002 of the
    // first case.
    expectEachBoxAlone<retItemFrm>(cases, "returned_items", "Barcode_No = '57-FF'",
                       QStringLiteral("UPDATE returned_items SET Customer_No = 'ACC001', Length_Of_Time = '2 days', Cost_Of_Time = '10', "
                                      "Warranty = '1 year', Parts_Used = 'fan', Cost_Of_Parts = '5', Labour = '1h'"),
                       [] { return retItemFrm::OpenItem(5, QStringLiteral("57-FF"), QStringLiteral("ACC001")); });
}

// A credit has no single save step here: combo boxes store when a choice is activated, the
// description on Return, and the amounts on Recalculate or Return.
TEST_F(SavedBoxes, EachCreditBoxReachesItsColumnAlone)
{
    using Case = BoxCase<CreditDetailsFrm>;
    auto choose = [](QComboBox *CreditDetailsFrm::*box, const char *text) {
        return [box, text](CreditDetailsFrm *w) {
            QComboBox *c = w->*box;
            c->setCurrentIndex(c->findText(QString::fromLatin1(text)));
            // findText gives -1 for a text that is not listed. Stopping here reports the missing
            // entry instead of activating no choice.
            ASSERT_GE(c->currentIndex(), 0);
            Q_EMIT c->activated(c->currentIndex());
        };
    };
    auto recalculated = [](QLineEdit *CreditDetailsFrm::*box, const char *text) {
        return [box, text](CreditDetailsFrm *w) {
            (w->*box)->setText(QString::fromLatin1(text));
            w->cbtRecalculate_Click();
        };
    };
    // Choosing T0 changes the code alone and leaves Tax at 17.50. At 17.5%, a net of 200 gives tax
    // 35.00 and gross 235.00; carriage of 10 adds 1.75 tax, so gross is 117.50 + 11.75 = 129.25.
    const std::vector<Case> cases{
        {"tax code", choose(&CreditDetailsFrm::cboTax, "0"), {"Tax_Code=T0"}},
        {"currency", choose(&CreditDetailsFrm::cboCurrency, "EUR"), {"Currency=EUR"}},
        {"description",
         [](CreditDetailsFrm *w) {
             w->txtDescrip->setPlainText(QStringLiteral("Goodwill, agreed"));
             // Return stores the text as it stands, with no line break added to the column.
             QTest::keyClick(w->txtDescrip, Qt::Key_Return);
         },
         {"Description=Goodwill, agreed"}},
        {"net by Recalculate", recalculated(&CreditDetailsFrm::txtNet, "200"), {"Gross=235.00", "Net=200.00", "Tax=35.00"}},
        {"carriage by Recalculate",
         recalculated(&CreditDetailsFrm::txtCarriage, "10"),
         {"Carriage_Net=10.00", "Carriage_Tax=1.75", "Gross=129.25"}},
        {"net by Enter",
         [](CreditDetailsFrm *w) {
             w->txtNet->setText(QStringLiteral("200"));
             QTest::keyClick(w->txtNet, Qt::Key_Return);
         },
         {"Gross=235.00", "Net=200.00", "Tax=35.00"}},
        {"nothing", [](CreditDetailsFrm *w) { w->cbtRecalculate_Click(); }, {}},
    };
    expectEachBoxAlone<CreditDetailsFrm>(cases, "credits", "Credit_No = 2",
                       QStringLiteral("UPDATE credits SET Tax_Code = 'T1', Net = '100.00', Tax = '17.50', Carriage_Net = '0.00', "
                                      "Carriage_Tax = '0.00', Gross = '117.50', Currency = 'GBP', Description = 'Goodwill'"),
                       [] { return CreditDetailsFrm::OpenCredit(2); });
}

TEST_F(SavedBoxes, SetWithAnRmaThatIsNotAWholeNumberSaysSoAndKeepsTheStoredOne)
{
    ASSERT_TRUE(ReturnDetailsFrm::OpenReturn(5));
    auto *w = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    // One snapshot serves all three texts, since none of them may alter the row.
    const QVariantMap before = row("return_s", "Return_No = 5");
    // Trailing letters, a fraction and an empty box are all refused with the same single message.
    for (const char *typed : {"7x", "1.5", ""}) {
        SCOPED_TRACE(typed);
        seams->clear();
        w->txtRMA->setText(QString::fromLatin1(typed));
        // Clicks the real button, so its connection to the handler is tested too; Qt ignores
        // click() on a disabled button.
        w->cbtUpdate->click();
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("The RMA number must be a whole number.")});
        EXPECT_EQ(row("return_s", "Return_No = 5"), before);
        EXPECT_EQ(w->txtRMA->text(), QString::fromLatin1(typed)); // as typed, to be put right
    }
}
