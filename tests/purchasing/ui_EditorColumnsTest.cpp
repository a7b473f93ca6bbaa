// Each box of the purchase order editor and of its line window, changed alone and saved
// through the window: its column reads back in the form the save stores (with the totals
// that follow from it), and every other column stays as it was.
#include "PurchasingFixture.h"

#include "core/ui/Forms.h"
#include "support/TestRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <functional>
#include <vector>

namespace {

using TestRows::Stored;

// Extends the shared purchasing set-up with a payment type and a currency that the combo box cases
// can change to, and holds the two helpers that open a saved order and read a stored line.
class EditorColumns : public PurchasingTest {
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        // The payment type and currency cases pick these names from their lists, so the rows go in
        // before the lists are reloaded.
        for (const auto &[type, name] : {std::pair{"Payment", "BACS"}, std::pair{"Currency", "EUR"}})
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES (?, ?, '')"),
                     {QString::fromLatin1(type), QString::fromLatin1(name)});
        reloadLists();
    }
    // The order opened in the editor after a first Save, which stores its totals.
    static POrderFrm *openSaved(int po)
    {
        // The status is static state of the editor, so it is set before the order is shown. The
        // first Save matters to the comparison: without it the totals would count as changes
        // beside the box under test.
        POrderFrm::POStatus = QStringLiteral("Pending");
        POrderFrm *w = Purchasing::ShowPurchaseOrder(po);
        EXPECT_TRUE(w && w->finishCbt_Click());
        return w;
    }
    // Gives an empty map when the line is gone, so a missing row shows up as a failed comparison
    // and not as a bad dereference.
    static QVariantMap lineRow(qint64 id)
    {
        return Db::FirstRow(QStringLiteral("SELECT * FROM purchase_order_items WHERE id = ?"), {id}).value_or(QVariantMap());
    }
};

// An ASSERT leaves just this function, so after a missing entry the calling case still runs on to
// its Save. findText gives -1 for an unknown text, which would clear the box.
void choose(QComboBox *box, const char *text)
{
    box->setCurrentIndex(box->findText(QString::fromLatin1(text)));
    ASSERT_GE(box->currentIndex(), 0) << text;
}

} // namespace

TEST_F(EditorColumns, EachBoxOfTheEditorIsSavedIntoItsOwnColumn)
{
    // One box and what its Save must store. The typed text often differs from the stored one on
    // purpose: "01/12/2026" is read day first and becomes 2026-12-01, "ACME02 " loses its trailing
    // space and the quotes drop out of the notes.
    const struct Case {
        const char *name;
        std::function<void(POrderFrm *)> type;
        // Lists the derived columns too. The order holds 10 net with 1.75 tax, so carriage of 7
        // adds 7 and 1.225 tax rounded to 1.23: 10 + 1.75 + 7 + 1.23 = 19.98.
        std::vector<Stored> after;
    } cases[] = {
        {"order date", [](POrderFrm *w) { w->txtPODate->setText(QStringLiteral("01/12/2026")); },
         {{"PO_Date", "2026-12-01 00:00:00"}}},
        {"delivery date", [](POrderFrm *w) { w->delCal_Click(QDate(2026, 12, 24)); }, {{"Delivery_Date", "2026-12-24 00:00:00"}}},
        {"supplier", [](POrderFrm *w) { w->supplierTxt->setText(QStringLiteral("ACME02 ")); }, {{"Supplier_No", "ACME02"}}},
        {"payment type", [](POrderFrm *w) { choose(w->cboPaymentType, "BACS"); }, {{"Payment_Type", "BACS"}}},
        {"payment terms", [](POrderFrm *w) { w->cboPaymentTerm->setEditText(QStringLiteral("30 Days")); },
         {{"Payment_Terms", "30 Days"}}},
        {"currency", [](POrderFrm *w) { choose(w->cboCurrency, "EUR"); }, {{"Currency", "EUR"}}},
        {"buyer", [](POrderFrm *w) { w->txtBuyer->setText(QStringLiteral("stores2")); }, {{"Ordered_By", "stores2"}}},
        {"notes", [](POrderFrm *w) { w->txtNotes->setPlainText(QStringLiteral("ring 'first'")); }, {{"Notes", "ring first"}}},
        {"carriage", [](POrderFrm *w) { w->txtCarriageNet->setText(QStringLiteral("7")); },
         {{"Carriage_Net", "7", true}, {"Carriage_Tax", "1.23", true}, {"Gross", "19.98", true}}},
        {"surcharge",
         [](POrderFrm *w) {
             // setChecked does not emit clicked, so the percentage goes straight into its box. 2%
             // of 11.75 is 0.235, stored as 0.24, which makes the gross 11.99.
             w->chkSurcharge->setChecked(true);
             w->txtSurcharge->setText(QStringLiteral("2"));
         },
         {{"Surcharge", "TRUE"}, {"Surcharge_Percent", "2", true}, {"Surcharge_Amount", "0.24", true}, {"Gross", "11.99", true}}},
        {"goods tax code", [](POrderFrm *w) { choose(w->cboSalesTax, "0"); },
         {{"Tax_Code", "T0"}, {"Tax", "0", true}, {"Gross", "10", true}}},
        {"carriage tax code", [](POrderFrm *w) { choose(w->cboCarrTax, "0"); }, {{"CarrTax_Code", "T0"}}},
    };
    // A fresh order for each case keeps one case's change out of the next one's comparison.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int po = SaveableOrder();
        POrderFrm *w = openSaved(po);
        ASSERT_TRUE(w);
        const QVariantMap before = *Purchasing::OrderRow(po);
        c.type(w);
        // Drops the message of the first Save, so the list compared below holds that of the second
        // alone.
        seams->clear();
        EXPECT_TRUE(w->finishCbt_Click());
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Purchase Order Saved")});
        TestRows::ExpectOnly(before, *Purchasing::OrderRow(po), c.after);
        Forms::UnloadAllForms();
    }
}

TEST_F(EditorColumns, EachBoxOfTheLineWindowIsSavedIntoItsOwnColumn)
{
    // The same scheme for a line of 1 at 10: a quantity of 3 gives a total of 30, a price of 12.5
    // gives 12.5. Stock code and model are stored in capitals, the stock code trimmed as well.
    const struct Case {
        const char *name;
        std::function<void(POItemFrm *)> type;
        std::vector<Stored> after;
    } cases[] = {
        {"stock code", [](POItemFrm *w) { w->txtStockCode->setText(QStringLiteral(" sc-2 ")); }, {{"Stock_Code", "SC-2"}}},
        {"model", [](POItemFrm *w) { w->txtModelNo->setText(QStringLiteral("x2")); }, {{"Model_No", "X2"}}},
        {"description", [](POItemFrm *w) { w->SpecTxt->setPlainText(QStringLiteral("16GB \"fast\"")); },
         {{"Specification", "16GB fast"}}},
        {"quantity", [](POItemFrm *w) { w->txtQty->setText(QStringLiteral("3")); },
         {{"Quantity", "3"}, {"Total_Price", "30", true}}},
        {"price", [](POItemFrm *w) { w->txtUnitPrice->setText(QStringLiteral("12.5")); },
         {{"Unit_Price", "12.5", true}, {"Total_Price", "12.5", true}}},
        {"sub-category", [](POItemFrm *w) { w->cboSubCat->setEditText(QStringLiteral("DIMM")); }, {{"SubCategory", "DIMM"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int po = SaveableOrder();
        const qint64 id = Db::Scalar(QStringLiteral("SELECT id FROM purchase_order_items WHERE PO_No = ?"), {po}).toLongLong();
        POrderFrm *w = openSaved(po);
        ASSERT_TRUE(w);
        w->POItemsGrd_DblClick(0);
        auto *item = Forms::Find<POItemFrm>(QStringLiteral("POItemFrm"));
        ASSERT_TRUE(item);
        // Read before the box is changed, so the comparison covers just what the Update of this
        // window writes.
        const QVariantMap before = lineRow(id);
        c.type(item);
        seams->clear();
        item->cbtAdd_Click();
        // A line update that succeeds says nothing and closes its window; a refusal would leave a
        // message here.
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_FALSE(Forms::Find(QStringLiteral("POItemFrm")));
        TestRows::ExpectOnly(before, lineRow(id), c.after);
        Forms::UnloadAllForms();
    }
}

// The totals follow the tax codes as stored: another workstation's new code, which this
// editor still shows as it was filled, sets the tax of this Save.
TEST_F(EditorColumns, TheTotalsFollowTheTaxCodesAnotherWorkstationStored)
{
    const int po = SaveableOrder();
    // Carriage gives the second tax code something to act on: the first Save stores 1.75 tax on
    // the goods and 1.75 on the carriage, a gross of 23.50.
    Db::Exec(QStringLiteral("UPDATE purchase_order SET Carriage_Net = '10' WHERE PO_No = ?"), {po});
    POrderFrm *w = openSaved(po);
    ASSERT_TRUE(w);
    Db::Exec(QStringLiteral("UPDATE purchase_order SET Tax_Code = 'T0', CarrTax_Code = 'T0' WHERE PO_No = ?"), {po},
             secondWorkstation());
    // Taken after the other workstation's update, so the new codes belong to the starting state.
    // With both at zero tax, 10 goods and 10 carriage leave a gross of 20.
    const QVariantMap before = *Purchasing::OrderRow(po);
    w->txtNotes->setPlainText(QStringLiteral("ring first"));
    seams->clear();
    EXPECT_TRUE(w->finishCbt_Click());
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Purchase Order Saved")});
    TestRows::ExpectOnly(before, *Purchasing::OrderRow(po),
                         {{"Notes", "ring first"}, {"Tax", "0", true}, {"Carriage_Tax", "0", true}, {"Gross", "20", true}});
    // The editor shows the stored totals.
    EXPECT_EQ(Purchasing::NumberOf(w->txtTax->text()), Currency());
}
