/*
 * Follows the path from the invoice window to a return: open the invoices, pick the first, type a
 * return number and press Open. The test runs it with the program's own openers registered, then
 * checks the return window's fields and which buttons remain. Two returns are opened one after the
 * other, a pending one with an item and a complete one without.
 */
#include "core/ui/Forms.h"
#include "invoicing/InvoiceFixture.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "core/ui/Openers.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "app/ProgramOpeners.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The invoice window's Open of a return, with the whole program's openers as the main window has them.
class OpenReturnFromInvoice : public InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        RegisterProgramOpeners();
    }
    // Callers assert that the result is not null before using it, since no return window may have
    // been opened.
    ReturnDetailsFrm *openFromInvoice(const QString &returnNo)
    {
        EXPECT_TRUE(Openers::Open(QStringLiteral("Invoices")));
        InvoiceFrm *inv = Forms::Find<InvoiceFrm>(InvoiceFrm::FormName);
        inv->InvoiceGrd_DblClick(0);
        inv->CboRetItem->setEditText(returnNo);
        inv->CmdOpen->click();
        return Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"));
    }
};

} // namespace

TEST_F(OpenReturnFromInvoice, OpensTheReturnOfTheInvoicedDespatchInTheReturnWindow)
{
    // Return number, RMA, despatch and order all differ, so a field filled from the wrong column
    // shows up.
    InvoiceRows::Insert("return_s", {{"Return_No", 5}, {"RMA_No", 8}, {"Despatch_No", 9}, {"Status", "Pending"}, {"Customer_No", "ABC001"},
                                     {"Sales_Order_No", 120}, {"Return_Date", "2026-12-14 09:30:00"}});
    InvoiceRows::Insert("return_s", {{"Return_No", 6}, {"Despatch_No", 9}, {"Status", "Complete"}, {"Customer_No", "ABC001"},
                                     {"Sales_Order_No", 120}});
    InvoiceRows::Insert("returned_items", {{"Return_No", 5}, {"Barcode_No", "57-4D2"}, {"Quantity", 1}});

    ReturnDetailsFrm *w = openFromInvoice(QStringLiteral("5"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->returnNo(), 5);
    EXPECT_EQ(w->salesOrderNo(), 120);
    EXPECT_EQ(w->txtRMA->text(), QStringLiteral("8"));
    EXPECT_EQ(w->txtCustomer->text(), QStringLiteral("Bay Traders"));
    EXPECT_EQ(w->txtInvoiceNo->text(), QStringLiteral("57"));
    EXPECT_EQ(w->txtReturnDate->text(), QStringLiteral("14/12/2026 09:30:00"));
    ASSERT_EQ(w->ItemsGrd->rowCount(), 1);
    EXPECT_FALSE(w->cbtScan->isHidden());

    // A complete return opens with Close and Print only.
    w = openFromInvoice(QStringLiteral("6"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->returnNo(), 6);
    // Return 5 showed one item, so zero rows also shows that nothing of it is carried over.
    EXPECT_EQ(w->ItemsGrd->rowCount(), 0);
    // isHidden looks at the button's own flag, so it does not matter whether the window is on
    // screen.
    for (QPushButton *b : {w->cbtScan, w->cbtSave, w->cbtCredit, w->cbtComplete}) EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(w->cmdPrint->isHidden());
}
