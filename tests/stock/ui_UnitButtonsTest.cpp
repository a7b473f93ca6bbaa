/*
 * Exercises the buttons of the stock item window, the credits popup and the window shown for a
 * newly booked unit. The button tests seed rows, open a unit with ItemCheck by its serial number,
 * call the click handlers directly, then find the resulting window by name through Forms. Results
 * are read from three places: the widgets' texts, the shell's status text or the messages recorded
 * by seams, and the database. Windows closed along the way may linger until deferred deletes are
 * delivered, so the tests flush those before checking that one has gone.
 */
#include "core/ui/Shell.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "data/Database.h"
#include "despatch/ui/despatchDetailsFrm.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "labels/ui/frmLabelDesigner.h"
#include "core/ui/ItemCheck.h"
#include "core/ui/WindowEntries.h"
#include "stock/ui/CreditsPopup.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/frmAnotherModel.h"
#include "support/StockRows.h"
#include "support/WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace OstrevanBas;

namespace {

class UnitButtons : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    }
    // Delivers pending deleteLater calls for every object. The tests call handlers without
    // returning to an event loop, so without this a closed window could still be found by name.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static StockItemFrm *unitWindow() { return Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm")); }
    static despatchDetailsFrm *details() { return Forms::Find<despatchDetailsFrm>(QStringLiteral("despatchDetailsFrm")); }
    // The order here fixes the order of the expected lists: picker, customer, invoice, despatch
    // number, despatch date, sales order.
    static QStringList boxes(despatchDetailsFrm *d)
    {
        QStringList out;
        for (QLineEdit *e : {d->txtPicker, d->txtCustomer, d->txtInvoiceNo, d->txtDespatchNo, d->txtDespatchDate,
                             d->txtSalesOrderNo})
            out << e->text();
        return out;
    }
    // Id returned by AddLine. Tests hang their units on it, and the add window shows it as the
    // batch.
    qint64 line = 0;
};

} // namespace

// The unit row and the linked tables disagree on purpose, so the expected texts reveal which
// source fills each box.
TEST_F(UnitButtons, GoodsOutShowsWhereTheUnitWent)
{
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("NEVER"), QStringLiteral("SN1"));
    // Item_Picker and Invoice_No are decoys: the window must show "desp" from the despatch row and
    // 77 from the invoice found through sales order 30, not "picker1" and 99.
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("GONE"), QStringLiteral("SN2"),
                       {{QStringLiteral("Item_Picker"), QStringLiteral("picker1")},
                        {QStringLiteral("Despatch_No"), 12},
                        {QStringLiteral("Sales_Order_No"), 30},
                        {QStringLiteral("Invoice_No"), 99},
                        {QStringLiteral("Status"), QStringLiteral("Sold")}});
    // The spaces around the customer number check trimming; the box must read "CUST1".
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No) VALUES (30, ' CUST1 ')"));
    Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No) VALUES (77, 30)"));
    Db::Exec(QStringLiteral("INSERT INTO despatch (Despatch_No, Despatch_Date, Despatcher) VALUES (12, '2026-12-01 14:05:09', 'desp')"));
    // SQLite's total_changes() counts rows inserted, updated or deleted on this connection. Taken
    // after the seeding, it must stay the same through both lookups, which proves they only read.
    const int changes = Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt();

    ItemCheck(QStringLiteral("SN2"));
    unitWindow()->cbtDespatch_Click();
    ASSERT_TRUE(details());
    EXPECT_EQ(boxes(details()), (QStringList{"desp", "CUST1", "77", "12", "01/12/2026 14:05:09", "30"}));
    EXPECT_TRUE(unitWindow());

    // Refilled for a unit never sold: nothing of the last one stays.
    ItemCheck(QStringLiteral("SN1"));
    unitWindow()->cbtDespatch_Click();
    // With no sale behind the unit, the number boxes fall back to "0" while the text and date
    // boxes are blank.
    EXPECT_EQ(boxes(details()), (QStringList{"", "", "0", "0", "", "0"}));
    // This has to come before the UPDATE below, which raises the count itself.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt(), changes);

    // A despatch stamped at midnight shows its day alone.
    Db::Exec(QStringLiteral("UPDATE despatch SET Despatch_Date = '2026-12-02 00:00:00'"));
    ItemCheck(QStringLiteral("SN2"));
    unitWindow()->cbtDespatch_Click();
    EXPECT_EQ(details()->txtDespatchDate->text(), QStringLiteral("02/12/2026"));

    despatchDetailsFrm *d = details();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Despatch Details"));
    EXPECT_TRUE(d->txtInvoiceNo->isReadOnly());
    // Adds the invoice right with OR, leaving the user's other rights as they were.
    OstrevanBas::UserRights |= OstrevanBas::Right::Invoices;
    d->cbtInvoice_Click();
    InvoiceFrm *invoice = Forms::Find<InvoiceFrm>(InvoiceFrm::FormName);
    ASSERT_TRUE(invoice);
    // The invoice opened is the one shown in the box, 77, not the 99 held on the unit row.
    EXPECT_EQ(invoice->txtInvoiceNo->text(), QStringLiteral("77"));
    // The order needs the Sales right.
    OstrevanBas::CanSell = false;
    d->cbtSalesOrder_Click();
    // The refused click must be tested before the allowed one, because the allowed click leaves
    // this very text in the status bar.
    EXPECT_NE(Shell::Current()->StatusText(), QStringLiteral("Sales Order is not available yet."));
    OstrevanBas::CanSell = true;
    d->cbtSalesOrder_Click();
    EXPECT_EQ(Shell::Current()->StatusText(), QStringLiteral("Sales Order is not available yet."));
    d->cbtClose_Click();
    // After this the window is destroyed and the pointer to it must not be used again.
    settle();
    EXPECT_FALSE(details());
}

TEST_F(UnitButtons, AddSameModelHandsTheUnitToTheAddWindow)
{
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("SN1"),
                       {{QStringLiteral("Unit_Price"), QStringLiteral("12.5")}, {QStringLiteral("Engineer"), QStringLiteral("other")}});
    // These flags are globals, so their values are kept and put back below. The checks in between
    // are EXPECTs, which do not leave the test early, so the restore runs even when one fails.
    const bool admin = IsAdmin, bookIn = CanBookIn;
    IsAdmin = false;
    CanBookIn = false;
    ItemCheck(QStringLiteral("SN1"));
    unitWindow()->cbtAddSame_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("You do not have privileges to add stock"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Access Restricted"));
    EXPECT_FALSE(Forms::Find(QStringLiteral("frmAnotherModel")));
    IsAdmin = admin;
    CanBookIn = bookIn;

    ItemCheck(QStringLiteral("SN1"));
    StockItemFrm *u = unitWindow();
    // Typed into the box but never saved. Finding the same text in the add window shows that the
    // price is carried over from the screen, not reread from the row, and without being parsed as
    // a number.
    u->sellTxt->setText(QStringLiteral("not a price"));
    u->cbtAddSame_Click();
    // The click closes the unit window through a deferred delete, so the pointer taken above is
    // dead from here on.
    settle();
    EXPECT_FALSE(unitWindow());
    auto *add = Forms::Find<frmAnotherModel>(QStringLiteral("frmAnotherModel"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->lblBatch->text(), QString::number(line));
    // The seeded cost of 12.5 is shown with two decimals.
    EXPECT_EQ(add->lblCost->text(), QStringLiteral("12.50"));
    EXPECT_EQ(add->lblSales->text(), QStringLiteral("not a price"));
    // The row names "other" as engineer, but the new unit is credited to the logged-in user.
    EXPECT_EQ(add->lblEngineer->text(), CurrentUser);
    EXPECT_EQ(add->lblModelName->text(), QStringLiteral("QX9"));
    EXPECT_EQ(add->lblstatus->text(), QStringLiteral("In Stock"));
}

TEST_F(UnitButtons, WithoutTheLabelPrinterPrintLabelOpensTheDesignerForTheUnit)
{
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("SN1"),
                       {{QStringLiteral("Stock_Code"), QStringLiteral("SC-B1")}});
    ItemCheck(QStringLiteral("SN1"));
    // Counted after the unit is open, so the comparison at the end covers just the two button
    // clicks.
    const int changes = Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt();
    unitWindow()->cbtPrint_Click();
    frmLabelDesigner *designer = frmLabelDesigner::Find();
    ASSERT_TRUE(designer);
    EXPECT_EQ(designer->manuStr, QStringLiteral("ACME"));
    EXPECT_EQ(designer->stockCodeStr, QStringLiteral("SC-B1"));
    EXPECT_TRUE(unitWindow());
    // Deleted directly, so it is gone at once without a flush.
    delete designer;
    unitWindow()->cbtAddOrder_Click();
    EXPECT_EQ(Shell::Current()->StatusText(), QStringLiteral("Add to Order is not available yet."));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT total_changes()")).toInt(), changes);
}

// Runs both actions on the same unit in turn: the first succeeds, and the second must fail because
// the unit has already been returned.
TEST_F(UnitButtons, TheCreditsPopupReturnsTheUnitAndRefillsTheGrid)
{
    StockRows::AddUnit(QStringLiteral("released_items"), line, QStringLiteral("C1"), QStringLiteral("SN1"),
                       {{QStringLiteral("Return_No"), 8}, {QStringLiteral("Status"), QStringLiteral("Sold")}});
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (8, 'C1', 1)"));
    // The callback writes here by reference. Zero means it has not run, since the return number
    // used is 8.
    qint64 refilledFor = 0;
    QMenu *menu = StockUi::CreateCreditsPopup(main, QStringLiteral("C1"), 8, [&](qint64 r) { refilledFor = r; });
    // An ASSERT, because the at() calls below need both actions to exist.
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Return to Stock"));
    menu->actions().at(1)->trigger(); // "Return as Faulty"
    EXPECT_EQ(refilledFor, 8);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Condition FROM stock_items WHERE Barcode_No = 'C1'")).toString(),
              QStringLiteral("FAULTY"));
    refilledFor = 0;
    // The unit is no longer among the released items, so the action reports that and skips the
    // callback, leaving the reset value at 0.
    menu->actions().at(0)->trigger();
    EXPECT_EQ(refilledFor, 0);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Item could not be found in Sold Items database"));
    delete menu;
}

TEST_F(UnitButtons, AddSameModelStoresTheShownPriceWithoutStockCodeOrDamage)
{
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("SN1"),
                       {{QStringLiteral("Unit_Price"), QStringLiteral("12.5")}, {QStringLiteral("Sales_Price"), QStringLiteral("20")},
                        {QStringLiteral("Stock_Code"), QStringLiteral("SC-B1")}});
    ItemCheck(QStringLiteral("SN1"));
    unitWindow()->cbtAddSame_Click();
    settle();
    auto *add = Forms::Find<frmAnotherModel>(QStringLiteral("frmAnotherModel"));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->lblSales->text(), QStringLiteral("20.00"));
    add->txtSerialNo->setText(QStringLiteral("SN2"));
    add->txtLocation->setText(QStringLiteral("A1"));
    add->cboCondition->setEditText(QStringLiteral("NEW"));
    add->cboGrade->setEditText(QStringLiteral("A"));
    // Queued before the click so that an input prompt raised during the add finds an answer
    // waiting.
    seams->inputs.enqueue(QString());
    add->cbtAdd_Click();
    const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Serial_No = 'SN2'"));
    // On failure the last recorded message is printed, which helps explain why no row was stored.
    ASSERT_TRUE(row) << seams->lastMessage().toStdString();
    // The label showed "20.00", yet the stored value reads back as "20": the two decimals are
    // display formatting only.
    EXPECT_EQ(Db::Text(row->value(QStringLiteral("Sales_Price"))), QStringLiteral("20"));
    EXPECT_EQ(Db::Text(row->value(QStringLiteral("Unit_Price"))), QStringLiteral("12.5"));
    EXPECT_TRUE(row->value(QStringLiteral("Stock_Code")).isNull()); // the add window is not given it
    EXPECT_EQ(row->value(QStringLiteral("Cosmetic_Damage")).toString(), QStringLiteral("FALSE"));
}

TEST_F(UnitButtons, ABookedUnitShowsEachTextInItsOwnBoxWhereTheBookingWindowStood)
{
    StockUi::BookedUnit u;
    // This list and the list of widgets below must keep the same order, since they are compared
    // position by position. The extras run battery, FDD, HDD, CD, PSU.
    QString *const fields[] = {&u.date, &u.poNo, &u.supplier, &u.engineer, &u.category, &u.subCategory,
                               &u.manufacturer, &u.model, &u.stockCode, &u.partNumber, &u.interface_,
                               &u.specification, &u.cost, &u.sell, &u.batchCode, &u.serial, &u.location,
                               &u.barcode, &u.fault, &u.grade, &u.condition, &u.extras[0], &u.extras[1],
                               &u.extras[2], &u.extras[3], &u.extras[4]};
    QStringList expected;
    // Gives each field a unique text, T1 to T26. The size is read before the append, so the first
    // is T1. Were cost and sell swapped, the cost box would show T14 instead of T13 and the
    // comparison would fail.
    for (QString *f : fields) *f = expected.emplace_back(QStringLiteral("T%1").arg(expected.size() + 1));
    auto *booking = new QWidget;
    booking->setObjectName(QStringLiteral("BookingStandIn"));
    Forms::ShowChild(booking)->move(40, 30);

    StockUi::ShowBookedUnit(u, booking);
    StockItemFrm *w = unitWindow();
    ASSERT_TRUE(w);
    const QStringList shown = {w->dateTxt->text(), w->poNumTxt->text(), w->supplierTxt->text(), w->engineerLbl->text(),
                               w->categoryLbl->text(), w->cboSubCategory->currentText(), w->manufacturerTxt->text(),
                               w->modelTxt->text(), w->txtStockCode->text(), w->txtPartNumber->text(),
                               w->txtInterface->text(), w->specTxt->toPlainText(), w->costTxt->text(),
                               w->sellTxt->text(), w->txtBatchCode->text(), w->serialTxt->text(),
                               w->locationTxt->text(), w->barcodeTxt->text(), w->faultTxt->toPlainText(),
                               w->gradeCbo->currentText(), w->conditionCbo->currentText(), w->txtBattSerial->text(),
                               w->txtFDDSerial->text(), w->txtHDDSerial->text(), w->txtCDSerial->text(),
                               w->txtPSUSerial->text()};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("In Stock"));
    EXPECT_FALSE(w->isHidden());
    // The position belongs to the frame around the window, hence the parent widget.
    EXPECT_EQ(w->parentWidget()->pos(), QPoint(40, 30));
}
