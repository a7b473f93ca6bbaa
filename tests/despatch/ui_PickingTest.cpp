// Scan picking: the dialog reads scanned codes, asks the counts of quantity lines,
// and marks the lines picked.
#include "DespatchFixture.h"

#include "core/ui/Shell.h"
#include "despatch/ui/DespatchItemsFrm.h"
#include "despatch/ui/frmDespatchItems.h"
#include "support/ScopedHook.h"
#include "support/TestRows.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

using Modal = std::function<void(frmDespatchItems *)>;

// The texts come out in row order with repeats kept, so comparing the result also checks the order
// of scans and codes listed twice.
QStringList listed(const frmDespatchItems *d)
{
    QStringList out;
    for (int i = 0; i < d->lstDespatchItems->count(); ++i) out << d->lstDespatchItems->item(i)->text();
    return out;
}

} // namespace

// Sets up one order with one despatch and three units: B1 and B2 share a stock line, and Q88 is a
// Multi_Item unit with a quantity of 5. A test opens the window with open(), works the dialog
// inside pick(), and then reads the stored result with status(), so the checks look at the
// database and not only at the dialog.
class PickingTest : public DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        // The numbers returned here feed the calls below: the despatch needs the order, and the
        // units need the line, the order and the despatch.
        order = addOrder(QStringLiteral("ann"), QStringLiteral("In Despatch"));
        despatch = addDespatch(order);
        line = StockRows::AddLine(QStringLiteral("QX9"));
        addDespatchUnit(line, QStringLiteral("B1"), order, despatch);
        addDespatchUnit(line, QStringLiteral("B2"), order, despatch);
        // Multi_Item is set on the stock line and again on its unit. The unit's Quantity of 5 is
        // the number a typed count must match; B1 and B2 are given no quantity.
        quantityLine = StockRows::AddLine(QStringLiteral("Cable"), 0, {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
        addDespatchUnit(quantityLine, QStringLiteral("Q88"), order, despatch,
                        {{QStringLiteral("Quantity"), 5}, {QStringLiteral("Model_Name"), QStringLiteral("Cable")},
                         {QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
    }

    // A failed open is only recorded here and the function still returns, so callers check the
    // pointer with ASSERT_NE before they use it.
    DespatchItemsFrm *open()
    {
        EXPECT_TRUE(DespatchItemsFrm::OpenDespatch(despatch, true));
        return DespatchItemsFrm::Instance();
    }

    // Presses "Scan Items" and lets the script work the dialog.
    void pick(DespatchItemsFrm *w, const std::function<void(frmDespatchItems *)> &script)
    {
        // Set only from inside the hook. Most checks sit in the script, so if the button brought
        // up no dialog they would be skipped unnoticed; this flag makes that a failure.
        bool shown = false;
        // While this function runs, the script is called where the dialog would otherwise wait for
        // a user. It has finished by the time click() returns, so scripts may capture the test's
        // locals by reference.
        ScopedHook<Modal> modal(frmDespatchItems::ShowModal, [&](frmDespatchItems *d) {
            shown = true;
            script(d);
        });
        w->cbtScanItems->click();
        EXPECT_TRUE(shown);
    }

    // Reads the unit again at each call. A null value becomes an empty string, which equals none
    // of the statuses the tests expect.
    QString status(const QString &barcode) { return unitValue(barcode, QStringLiteral("Status")).toString(); }

    qint64 order = 0, despatch = 0, line = 0, quantityLine = 0;
};

// Five codes and one typed barcode go to a dialog that may list only full matches in the same
// letter case. Of B2, B2, the batch number, b1 and NOPE, the first three give rows and the last
// two give none.
TEST_F(PickingTest, ScannedCodesMatchTheDespatchLinesExactly)
{
    DespatchItemsFrm *w = open();
    ASSERT_NE(w, nullptr);
    QStringList seen;
    QString statusDuring;
    pick(w, [&](frmDespatchItems *d) {
        // Through the keyboard, as a scanner types: the dialog sees the keys first.
        QTest::keyClicks(d->lstDespatchItems, QStringLiteral("B2"));
        // Read between the last key and Return, because Return ends the code. At this moment the
        // status line shows the keys collected so far.
        statusDuring = Shell::Current()->StatusText();
        QTest::keyClick(d->lstDespatchItems, Qt::Key_Return);
        d->Scan(QStringLiteral("B2"));                   // twice: listed twice
        // B1 was added before B2 in SetUp, so the batch number gives B1 here, although B2 is the
        // one already listed.
        d->Scan(QString::number(line));                  // the batch code: the first of its lines
        d->Scan(QStringLiteral("b1"));                   // another case: no match
        d->Scan(QStringLiteral("NOPE"));                 // not on the despatch
        seen = listed(d);
        // The last two scans matched nothing, and still no text may be left in the status line.
        EXPECT_EQ(Shell::Current()->StatusText(), QString());
        d->cbtCancel->click();
    });
    EXPECT_EQ(statusDuring, QStringLiteral("B2"));
    EXPECT_EQ(seen, (QStringList{"B2", "B2", "B1"}));
    // Cancel marks nothing.
    EXPECT_EQ(status(QStringLiteral("B1")), QStringLiteral("In Stock"));
}

// In Qt a key that a child widget ignores travels on to its parent, so a dialog that watches keys
// can meet the same key twice. Doubled keys would turn B1 into BB11, which matches no line, and
// the lists compared at the end would be short.
TEST_F(PickingTest, EachKeyCountsOnceWhereverTheFocusIs)
{
    DespatchItemsFrm *w = open();
    ASSERT_NE(w, nullptr);
    // Answers are taken in the order queued: the first Complete gets 4 and is refused, the second
    // gets 5. The dialog therefore has to ask again after a refusal.
    seams->inputs.enqueue(QStringLiteral("4")); // a wrong count first
    seams->inputs.enqueue(QStringLiteral("5"));
    QStringList before, after;
    pick(w, [&](frmDespatchItems *d) {
        // ShowModal is hooked, so the script shows the dialog itself before it sets the focus and
        // sends mouse events.
        d->show();
        d->cbtComplete->setFocus();
        // As the scanner types: into whatever has the focus.
        auto scan = [d](const QString &code) {
            // Looked up at each scan, so the keys follow the focus if an earlier step has moved
            // it.
            QWidget *focused = d->focusWidget();
            QTest::keyClicks(focused, code);
            QTest::keyClick(focused, Qt::Key_Return);
        };
        scan(QStringLiteral("B1"));
        scan(QStringLiteral("Q88"));
        before = listed(d);
        // A real mouse press can move the focus, which click() does not do, and the scan that
        // follows depends on where the focus ends up.
        QTest::mouseClick(d->cbtComplete, Qt::LeftButton);
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("Quantities are incorrect!\r\nThere should be 5 of ACME Cable not 4"));
        // The focus stays on Complete: later scans still count.
        EXPECT_EQ(d->focusWidget(), d->cbtComplete);
        scan(QStringLiteral("B2"));
        // The first two rows must still be there: a refused count keeps the list, and B2 is added
        // to it.
        after = listed(d);
        d->cbtComplete->click();
    });
    EXPECT_EQ(before, (QStringList{"B1", "Q88"}));
    EXPECT_EQ(after, (QStringList{"B1", "Q88", "B2"}));
    for (const char *b : {"B1", "Q88", "B2"}) EXPECT_EQ(status(QString::fromLatin1(b)), QStringLiteral("Picked")) << b;
}

TEST_F(PickingTest, AQuantityLineIsPickedOnlyWhenTheCountTypedMatches)
{
    struct Case {
        const char *answer;
        bool picked;
    };
    // The count is read from the start of the text and compared as a number: "5.0" and "5abc"
    // equal 5, while "5.5" is not cut down to 5 and an empty answer is a wrong count.
    const Case cases[] = {{"5", true}, {"5.0", true}, {"5abc", true}, {"4", false}, {"", false}, {"5.5", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // All cases share one database. Clearing the picker as well means that the "ann" checked
        // below was written in this round and not left by an earlier one.
        TestRows::Write(QStringLiteral("UPDATE stock_items SET Status = 'In Stock', Item_Picker = NULL"));
        DespatchItemsFrm *w = open();
        ASSERT_NE(w, nullptr);
        // The checks below count one prompt and, for a match, no message, so what earlier rounds
        // recorded has to go first.
        seams->messages.clear();
        seams->prompts.clear();
        seams->inputs.enqueue(QString::fromLatin1(c.answer));
        bool closed = false;
        pick(w, [&](frmDespatchItems *d) {
            // The quantity line sits between two plain units to show where marking stops. With
            // "4", B1 becomes Picked while Q88 and B2 stay In Stock.
            d->Scan(QStringLiteral("B1"));
            d->Scan(QStringLiteral("Q88"));
            d->Scan(QStringLiteral("B2"));
            d->cbtComplete->click();
            // Taken inside the script, while the dialog is certain to exist; after a wrong count
            // it must not be Accepted.
            closed = d->result() == QDialog::Accepted;
        });
        // Fatal on purpose: at(0) on an empty list would end the whole run.
        ASSERT_EQ(seams->prompts.size(), 1);
        EXPECT_EQ(seams->prompts.at(0).prompt, QStringLiteral("Enter Quantity of ACME Cable Q88"));
        EXPECT_EQ(seams->prompts.at(0).title, Seams::AppTitle);
        // The line before the count is picked either way; the ones from it on only when it matched.
        EXPECT_EQ(status(QStringLiteral("B1")), QStringLiteral("Picked"));
        EXPECT_EQ(unitValue(QStringLiteral("B1"), QStringLiteral("Item_Picker")).toString(), QStringLiteral("ann"));
        EXPECT_EQ(status(QStringLiteral("Q88")), c.picked ? QStringLiteral("Picked") : QStringLiteral("In Stock"));
        EXPECT_EQ(status(QStringLiteral("B2")), c.picked ? QStringLiteral("Picked") : QStringLiteral("In Stock"));
        EXPECT_EQ(closed, c.picked);
        if (c.picked) {
            EXPECT_TRUE(seams->messages.isEmpty());
            // The grid is read again: no red mark is left.
            for (int r = 0; r < w->DesBatchItemsGrd->rowCount(); ++r)
                EXPECT_NE(w->DesBatchItemsGrd->item(r, 0)->background().color(), QColor(255, 0, 0));
        } else {
            // The answer is repeated as typed, not as the number read from it, so an empty answer
            // leaves the message ending in "not ".
            EXPECT_EQ(seams->lastMessage(),
                      QStringLiteral("Quantities are incorrect!\r\nThere should be 5 of ACME Cable not ") +
                          QString::fromLatin1(c.answer));
        }
    }
}

// The count is asked per listed row, not per unit: two rows of Q88 take two answers, and each is
// compared with the full 5 rather than with a sum. B1 between them adds no prompt, which the total
// of 2 shows.
TEST_F(PickingTest, AQuantityLineScannedTwiceIsAskedTwiceAndAUnitOfOneIsNeverAsked)
{
    DespatchItemsFrm *w = open();
    ASSERT_NE(w, nullptr);
    seams->inputs.enqueue(QStringLiteral("5"));
    seams->inputs.enqueue(QStringLiteral("5"));
    pick(w, [&](frmDespatchItems *d) {
        d->Scan(QStringLiteral("Q88"));
        d->Scan(QStringLiteral("B1"));
        d->Scan(QStringLiteral("Q88"));
        d->cbtComplete->click();
    });
    EXPECT_EQ(seams->prompts.size(), 2);
    EXPECT_EQ(status(QStringLiteral("Q88")), QStringLiteral("Picked"));
    EXPECT_EQ(status(QStringLiteral("B1")), QStringLiteral("Picked"));
}

TEST_F(PickingTest, PickingIsRefusedOnceTheHoldHasGone)
{
    DespatchItemsFrm *w = open();
    ASSERT_NE(w, nullptr);
    // An administrator elsewhere closed it meanwhile.
    Db::Exec(QStringLiteral("UPDATE despatch SET Despatcher = NULL WHERE Despatch_No = ?"), {despatch});
    // Starts as true so that the check for false passes only if the script really ran and stored
    // the dialog's result.
    bool closed = true;
    pick(w, [&](frmDespatchItems *d) {
        d->Scan(QStringLiteral("B1"));
        d->cbtComplete->click();
        closed = d->result() == QDialog::Accepted;
    });
    EXPECT_FALSE(closed);
    EXPECT_EQ(seams->lastMessage(), Despatch::NotHeldMessage());
    // The refusal comes before any unit is written.
    EXPECT_EQ(status(QStringLiteral("B1")), QStringLiteral("In Stock"));

    // Complete with nothing scanned just closes.
    pick(w, [&](frmDespatchItems *d) {
        // The hold is still gone at this point, so closing with an empty list does not depend on
        // it.
        d->cbtComplete->click();
        closed = d->result() == QDialog::Accepted;
    });
    EXPECT_TRUE(closed);
}

TEST_F(PickingTest, AReturnDespatchMarksTheRowsOfItsOwnReturn)
{
    // Both returns hold the same barcode and batch code, so only Return_No tells the rows apart.
    // Marking by barcode alone would change return 78 too.
    for (int ret : {77, 78})
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Status, Quantity, Batch_Code) "
                                "VALUES (?, 'R1', 'Repaired', 1, 9)"),
                 {ret});
    // Sales_Order_No is passed as a null value: this despatch belongs to return 77 and to no
    // order.
    const qint64 no = addDespatch(0, {{QStringLiteral("Sales_Order_No"), QVariant()},
                                      {QStringLiteral("Return_No"), 77},
                                      {QStringLiteral("Return"), QStringLiteral("TRUE")}});
    // Opened directly, because open() takes the order's despatch made in SetUp.
    ASSERT_TRUE(DespatchItemsFrm::OpenDespatch(no, true));
    DespatchItemsFrm *w = DespatchItemsFrm::Instance();
    pick(w, [&](frmDespatchItems *d) {
        EXPECT_TRUE(d->returnD);
        d->Scan(QStringLiteral("9")); // the return line's batch code
        d->cbtComplete->click();
    });
    auto returned = [](int ret) {
        return Db::Scalar(QStringLiteral("SELECT Status FROM returned_items WHERE Return_No = ?"), {ret}).toString();
    };
    EXPECT_EQ(returned(77), QStringLiteral("Picked"));
    EXPECT_EQ(returned(78), QStringLiteral("Repaired"));
    // No unit in stock of the same barcode is touched by a return's picking.
    EXPECT_EQ(status(QStringLiteral("B1")), QStringLiteral("In Stock"));
}
