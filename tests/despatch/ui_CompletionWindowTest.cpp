// The record window's Complete, Override and Cancel Order, through its buttons: the
// main road from picking to the completed despatch.
#include "DespatchFixture.h"

#include "core/Currency.h"
#include "core/ui/Forms.h"
#include "despatch/ui/DespatchFrm.h"
#include "despatch/ui/DespatchItemsFrm.h"
#include "despatch/ui/frmDespatchItems.h"
#include "support/ScopedHook.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace {
using Modal = std::function<void(frmDespatchItems *)>;
// Runs only the deletions queued by deleteLater and leaves other posted events waiting. The tests
// call it after a click that closes the record window, before they expect Instance() to be null.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

// The tests share one pending despatch of three units: B1 and B2 on an ordinary line, and Q88, a
// quantity of 5, on a multi-item line. They open its record window, press its buttons, and then
// check the stored rows and the tab on which the list is left.
class CompletionWindowTest : public DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        order = addOrder(QStringLiteral("ann"), QStringLiteral("In Despatch"), {{QStringLiteral("Gross"), QStringLiteral("133.05")}});
        despatch = addDespatch(order);
        line = StockRows::AddLine(QStringLiteral("QX9"));
        addDespatchUnit(line, QStringLiteral("B1"), order, despatch);
        addDespatchUnit(line, QStringLiteral("B2"), order, despatch);
        // 8 are allocated and the unit below accounts for 5 of them, so completing the despatch
        // must leave 8 - 5 = 3.
        quantityLine = StockRows::AddLine(QStringLiteral("Cable"), 0,
                                          {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Allocated"), 8}});
        addDespatchUnit(quantityLine, QStringLiteral("Q88"), order, despatch,
                        {{QStringLiteral("Quantity"), 5}, {QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}});
    }

    DespatchItemsFrm *open()
    {
        // The list is opened first because the tests check which of its tabs is current after the
        // record window has closed.
        DespatchFrm::Open();
        // EXPECT, since ASSERT cannot be used in a function that returns a value; the callers
        // check the pointer themselves.
        EXPECT_TRUE(DespatchItemsFrm::OpenDespatch(despatch, true));
        return DespatchItemsFrm::Instance();
    }

    qint64 order = 0, despatch = 0, line = 0, quantityLine = 0;
};

TEST_F(CompletionWindowTest, PickedAndCompletedTheDespatchClosesOntoTheCompleteList)
{
    DespatchItemsFrm *w = open();
    ASSERT_NE(w, nullptr);
    // Queued before the click because the question comes up while the picking window runs inside
    // it. 5 is the whole quantity of Q88.
    seams->inputs.enqueue(QStringLiteral("5"));
    {
        // The hook takes the place of ShowModal inside this block, so the click below hands the
        // picking window to the lambda and returns when it ends.
        ScopedHook<Modal> modal(frmDespatchItems::ShowModal, [&](frmDespatchItems *d) {
            d->Scan(QStringLiteral("B1"));
            d->Scan(QStringLiteral("B2"));
            // The quantity line is scanned by its batch number, not by the barcode Q88.
            d->Scan(QString::number(quantityLine));
            d->cbtComplete->click();
        });
        w->cbtScanItems->click();
    }
    for (int r = 0; r < w->DesBatchItemsGrd->rowCount(); ++r)
        EXPECT_NE(w->DesBatchItemsGrd->item(r, 0)->background().color(), QColor(255, 0, 0));

    seams->inputs.enqueue(QStringLiteral("DPD 123"));
    w->cbtComplete->click();
    settle();
    EXPECT_EQ(DespatchItemsFrm::Instance(), nullptr);
    EXPECT_EQ(despatchValue(despatch, QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    // Completing keeps the name in the row, where closing a pending despatch empties it.
    EXPECT_EQ(despatchValue(despatch, QStringLiteral("Despatcher")).toString(), QStringLiteral("ann"));
    const auto invoice = Db::FirstRow(QStringLiteral("SELECT * FROM invoice WHERE Sales_Order_No = ?"), {order});
    ASSERT_TRUE(invoice);
    EXPECT_EQ(invoice->value(QStringLiteral("Delivery_Reference")).toString(), QStringLiteral("DPD 123"));
    EXPECT_EQ(despatchValue(despatch, QStringLiteral("Invoice_No")), invoice->value(QStringLiteral("Invoice_No")));
    // One row for each unit: Q88 counts once although its quantity is 5.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM released_items WHERE Sales_Order_No = ?"), {order}).toInt(), 3);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?"), {quantityLine}).toInt(), 3);
    EXPECT_EQ(Currency::fromVariant(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = 'BAY01CUSTOMER'"))),
              Currency::parse(QStringLiteral("133.05")));
    DespatchFrm *list = DespatchFrm::Instance();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->DespatchTab->currentIndex(), 1);
}

TEST_F(CompletionWindowTest, CancelOrderClosesOntoThePendingListAndOverrideNeedsAnAdministrator)
{
    DespatchItemsFrm *w = open();
    ASSERT_NE(w, nullptr);
    // Not an administrator: Override does nothing.
    w->cbtOverride_Click();
    EXPECT_EQ(despatchValue(despatch, QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_NE(DespatchItemsFrm::Instance(), nullptr);

    // Moves the list off the pending tab, so that index 0 at the end proves that cancelling
    // switched it back.
    DespatchFrm::Instance()->DespatchTab->setCurrentIndex(1);
    w->cbtCancel->click();
    settle();
    EXPECT_EQ(DespatchItemsFrm::Instance(), nullptr);
    EXPECT_FALSE(despatchValue(despatch, QStringLiteral("Status")).isValid());
    EXPECT_EQ(orderValue(order, QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_EQ(DespatchFrm::Instance()->DespatchTab->currentIndex(), 0);
}
