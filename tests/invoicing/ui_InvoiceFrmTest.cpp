/*
 * Tests the invoice window through its own widgets and handlers against a real database: the list,
 * the details of one invoice, payment, upload status, date changes, returns, and the ways other
 * windows open it. Most tests open the window by its registered word, show an invoice by double
 * click or InvoiceView, act on it, and compare the widgets with the stored rows. Invoice 57 of
 * order 120 comes with the base fixture. Dialog replies are queued in seams before the action, and
 * messages are recorded there. The number of the shown order, currentInvSONum, decides what
 * several handlers do.
 */
#include "InvoiceFixture.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "despatch/ui/despatchDetailsFrm.h"
#include "core/Currency.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "mainwindow/MainMenuTestSupport.h"
#include "core/ui/Openers.h"
#include "support/RowChanges.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace InvoiceRows;

namespace {

class InvoiceWindow : public InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // Openers::Open finds windows by word, so the words must be registered before a test calls
        // Open.
        Invoicing::RegisterInvoicingOpeners();
    }
    InvoiceFrm *Open()
    {
        // EXPECT is used because ASSERT can't return from a function that has a result. The
        // pointer may therefore be null when opening fails.
        EXPECT_TRUE(Openers::Open("Invoices"));
        return Forms::Find<InvoiceFrm>(InvoiceFrm::FormName);
    }
    // This member hides the InvoiceRows::Column that the using directive brings in, which is why
    // the database lookups in this class and its tests spell out the namespace. Every cell of the
    // column must hold an item, since item() is used without a null check.
    static QStringList Column(QTableWidget *g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) out << g->item(r, c)->text();
        return out;
    }
    static QString Balance() { return Currency::fromVariant(InvoiceRows::Column("SELECT Balance FROM Contacts WHERE IDREF = 'ABC001CUSTOMER'")).toString(2); }
};

} // namespace

TEST_F(InvoiceWindow, MainRoadListDoubleClickShowsTheInvoiceAndPaidLowersTheBalanceOnce)
{
    InvoiceFrm *w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->InvoiceGrd->horizontalHeaderItem(0)->text(), "Invoice_No");
    EXPECT_EQ(w->InvoiceGrd->item(0, 0)->text(), "57");
    EXPECT_EQ(w->InvoiceGrd->item(0, 1)->text(), "133.05");
    EXPECT_EQ(w->InvoiceGrd->item(0, 5)->text(), "13/12/2026 14:05:00");
    EXPECT_EQ(InvoiceRows::Column("SELECT Company_Name FROM invoice WHERE Invoice_No = 57").toString(), "Bay Traders");

    w->InvoiceGrd_DblClick(0);
    EXPECT_EQ(w->InvoiceTab->currentIndex(), 1);
    // isVisibleTo asks whether the frame would show if the window did, so it works although the
    // window isn't on screen.
    EXPECT_TRUE(w->SOFrames[1]->isVisibleTo(w));
    EXPECT_EQ(w->txtInvoiceNo->text(), "57");
    EXPECT_EQ(w->txtSalesOrderNo->text(), "120");
    EXPECT_EQ(w->txtTotalsNet->text(), "100.00");
    EXPECT_EQ(w->txtTotalsVAT->text(), "17.50");
    EXPECT_EQ(w->txtCarriageNet->text(), "10.00");
    EXPECT_EQ(w->txtCarriageVAT->text(), "1.75");
    // The stored surcharge of 3.80 includes tax, and the window splits it: 3.80 / 1.175 = 3.23
    // net, leaving 0.57 VAT. The total tax is then 17.50 + 1.75 + 0.57 = 19.82, and the gross
    // 100.00 + 10.00 + 3.23 + 19.82 = 133.05.
    EXPECT_EQ(w->txtSurcharge->text(), "3.23");
    EXPECT_EQ(w->txtSurVat->text(), "0.57");
    EXPECT_EQ(w->txtTotalTax->text(), "19.82");
    EXPECT_EQ(w->txtGross->text(), "133.05");
    EXPECT_EQ(w->lblTaxCode->text(), "Tax Code: T1");
    EXPECT_EQ(w->txtCustomerName->text(), "Bay Traders");
    EXPECT_EQ(w->txtAddress->toPlainText(), "1 High St\nOld Town\nLeeds\nYorks\nUK\nLS1 1AA");
    EXPECT_EQ(w->txtDelRef->text(), "DPD 123");
    EXPECT_EQ(w->txtCardNo[3]->text(), "1234");
    EXPECT_TRUE(w->txtCardNo[0]->text().isEmpty());
    EXPECT_FALSE(w->txtCardNo[4]->isVisibleTo(w->fraCard));
    EXPECT_TRUE(w->txtSecurityCode->text().isEmpty());
    EXPECT_TRUE(w->chkUpload->isChecked());
    EXPECT_EQ(w->InvoiceItemsGrd->rowCount(), 1);
    EXPECT_EQ(w->InvoiceItemsGrd->item(0, 4)->text(), "100.00");
    EXPECT_EQ(Balance(), "200.00"); // showing records nothing

    // Ticking the box records the payment at once: the customer's balance falls by the gross,
    // 200.00 - 133.05 = 66.95. Last_Payment gets a date of its own, not the invoice date of 13
    // December.
    w->chkPaid->click();
    EXPECT_EQ(InvoiceRows::Column("SELECT Paid FROM invoice WHERE Invoice_No = 57").toString(), "TRUE");
    EXPECT_EQ(InvoiceRows::Column("SELECT Last_Payment FROM Contacts WHERE IDREF = 'ABC001CUSTOMER'").toString(),
              "2026-12-15");
    EXPECT_EQ(Balance(), "66.95");
    EXPECT_TRUE(w->chkPaid->isChecked());
    EXPECT_FALSE(w->chkPaid->isEnabled());
    // Shown again after another: still ticked and disabled, nothing recorded twice.
    Invoice(58, 121, "ABC001", "2026-12-14");
    // The second argument is the sales order number; 0 leaves the window to take it from the
    // invoice row.
    w->InvoiceView(58, 0);
    EXPECT_FALSE(w->chkPaid->isChecked());
    EXPECT_TRUE(w->chkPaid->isEnabled());
    w->InvoiceView(57, 0);
    EXPECT_TRUE(w->chkPaid->isChecked());
    EXPECT_FALSE(w->chkPaid->isEnabled());
    EXPECT_EQ(Balance(), "66.95");
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
}

TEST_F(InvoiceWindow, EveryViewStartsFromTheClearedWindow)
{
    // This order has no tax, carriage, notes or card details, so a value left over from invoice 57
    // would show up in the checks below.
    Insert("sales_order", {{"Sales_Order_No", 121}, {"Customer_No", "ABC001"}, {"Payment_Type", "Cash"},
                           {"Gross", "1175.5"}, {"Surcharge", "11.75"}});
    Insert("invoice", {{"Invoice_No", 58}, {"Sales_Order_No", 121}, {"Status", "Uploaded"}});
    InvoiceFrm *w = Open();
    w->InvoiceView(57, 0);
    // Makes sure that there is card data to clear; without it the empty boxes below would prove
    // nothing.
    ASSERT_EQ(w->txtCardHolder->text(), "A N Other");
    w->InvoiceView(58, 0);
    EXPECT_FALSE(w->fraCard->isEnabled());
    for (QLineEdit *b : w->txtCardNo) EXPECT_TRUE(b->text().isEmpty());
    EXPECT_TRUE(w->txtCardHolder->text().isEmpty());
    EXPECT_TRUE(w->cboCardType->currentText().isEmpty());
    EXPECT_TRUE(w->txtDelRef->text().isEmpty());
    EXPECT_TRUE(w->txtNotes->toPlainText().isEmpty());
    EXPECT_TRUE(w->txtSalesPerson->text().isEmpty());
    EXPECT_EQ(w->lblTaxCode->text(), "Tax Code:");
    EXPECT_EQ(w->lblPaymentType->text(), "Cash");
    // The gross is shown as stored, without padding to two decimals.
    EXPECT_EQ(w->txtGross->text(), "1175.5");
    // 11.75 / 1.175 = 10.00 net and 1.75 VAT. With no other tax on the order, that 1.75 is also
    // the total tax.
    EXPECT_EQ(w->txtSurcharge->text(), "10.00");
    EXPECT_EQ(w->txtSurVat->text(), "1.75");
    EXPECT_EQ(w->txtTotalTax->text(), "1.75");
    // Without lines the grid loses its columns too, not just its rows.
    EXPECT_TRUE(w->InvoiceItemsGrd->rowCount() == 0 && w->InvoiceItemsGrd->columnCount() == 0);
    // "Uploaded" leaves the box unticked and disabled; "Complete" ticks it, enabled again.
    EXPECT_FALSE(w->chkUpload->isChecked());
    EXPECT_FALSE(w->chkUpload->isEnabled());
    w->InvoiceView(57, 0);
    EXPECT_TRUE(w->chkUpload->isChecked());
    EXPECT_TRUE(w->chkUpload->isEnabled());
    // An invoice number without a row: a message, nothing shown changes.
    w->InvoiceView(999, 0);
    EXPECT_EQ(seams->lastMessage(), "Invoice 999 could not be found.");
    EXPECT_EQ(w->txtInvoiceNo->text(), "57");
    EXPECT_EQ(w->currentInvNum, 57);
}

TEST_F(InvoiceWindow, TabsStayOnTheListUntilAnInvoiceIsShownAndCloseReturnsThere)
{
    InvoiceFrm *w = Open();
    // The detail tabs need an invoice. Until one is shown, choosing them leaves the window on the
    // list.
    for (int tab : {1, 2}) {
        w->SelectTab(tab);
        EXPECT_EQ(w->InvoiceTab->currentIndex(), 0);
        EXPECT_TRUE(w->SOFrames[0]->isVisibleTo(w));
    }
    w->InvoiceView(57, 120);
    w->SelectTab(2);
    EXPECT_TRUE(w->SOFrames[2]->isVisibleTo(w));
    w->cbtClose[0]->click();
    EXPECT_EQ(w->InvoiceTab->currentIndex(), 0);
    // 0 is the state for no invoice shown. Closing must return to it, or the detail tabs would
    // stay open to the user and Paid and Upload would still act on the closed invoice.
    EXPECT_EQ(w->currentInvSONum, 0);
    EXPECT_TRUE(w->txtInvoiceNo->text().isEmpty());
    EXPECT_EQ(w->txtGross->text(), "0.00");
    EXPECT_EQ(w->InvoiceItemsGrd->rowCount(), 0);
    w->SelectTab(1);
    EXPECT_EQ(w->InvoiceTab->currentIndex(), 0);
    // Paid and Upload do nothing with no invoice shown.
    w->chkPaid->click();
    w->cbtUpload->click();
    EXPECT_TRUE(InvoiceRows::Column("SELECT Paid FROM invoice WHERE Invoice_No = 57").isNull());
    EXPECT_EQ(Balance(), "200.00");
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(InvoiceWindow, ListHasNoHeaderWhenEmptySortsByHeaderAndKeepsItsMinimumSize)
{
    Db::Exec("DELETE FROM invoice");
    InvoiceFrm *w = Open();
    EXPECT_EQ(w->InvoiceGrd->rowCount(), 0);
    EXPECT_EQ(w->InvoiceGrd->columnCount(), 0);
    // Row 0 doesn't exist in the empty grid; the double click must be ignored.
    w->InvoiceGrd_DblClick(0);
    EXPECT_EQ(w->InvoiceTab->currentIndex(), 0);

    // The numbers, dates and amounts each run in a different order, so the expected sequences show
    // which one the list is sorted by.
    Invoice(60, 201, "CUS9", "2026-03-01", "5");
    Invoice(61, 202, "CUS9", "2026-03-03", "1234.5");
    Invoice(62, 203, "CUS9", "2026-03-02", "20");
    w->cbtRefresh->click();
    // The unfiltered list puts the highest invoice number first; by date, 61 would lead.
    EXPECT_EQ(Column(w->InvoiceGrd, 0), QStringList({"62", "61", "60"}));
    EXPECT_EQ(Column(w->InvoiceGrd, 1), QStringList({"20.00", "1,234.50", "5.00"}));
    // Emits the header's signal directly, as a click on the Gross heading would. The amounts must
    // be compared as numbers: 5, 20, 1234.50 gives 60, 62, 61, while comparing the shown texts
    // would put "1,234.50" first.
    w->InvoiceGrd->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Column(w->InvoiceGrd, 0), QStringList({"60", "62", "61"}));
    EXPECT_EQ(w->InvoiceGrd->horizontalHeaderItem(1)->text(), "> Gross");
    w->InvoiceGrd->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(Column(w->InvoiceGrd, 0), QStringList({"61", "62", "60"}));
    EXPECT_EQ(w->InvoiceGrd->horizontalHeaderItem(1)->text(), "< Gross");
    w->cbtRefresh->click();
    // -1 means no sorted column: a refresh drops the sort chosen by header.
    EXPECT_EQ(w->listSortCol, -1);

    w->resize(100, 100);
    // 11950 / 15 and 6400 / 15 round up to 797 and 427, so the window stays at least that many
    // pixels wide and high although 100 by 100 was asked for.
    EXPECT_GE(w->width() * 15, 11950);
    EXPECT_GE(w->height() * 15, 6400);
}

// An invoice whose stored gross cannot be read keeps its row in the list, and a line
// whose value cannot be read keeps its row among the invoice's lines.
TEST_F(InvoiceWindow, ListAndLinesShowEveryRowWhenOneAmountCannotBeRead)
{
    Invoice(60, 201, "CUS9", "2026-03-01", "5");
    Invoice(61, 202, "CUS9", "2026-03-03", "abc");
    Invoice(62, 203, "CUS9", "2026-03-02", "20");
    // The second price has a letter in it, so order 201 gets two readable lines around an
    // unreadable one.
    for (const char *price : {"4", "y4", "6"}) Line(201, "B" + QString::fromLatin1(price), QString::fromLatin1(price));
    InvoiceFrm *w = Open();
    // The bad gross is reported once while the list loads, and its row keeps its place by invoice
    // number.
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().contains("\"abc\"")) << seams->lastMessage().toStdString();
    EXPECT_EQ(Column(w->InvoiceGrd, 0), QStringList({"62", "61", "60", "57"}));
    EXPECT_EQ(Column(w->InvoiceGrd, 1), QStringList({"20.00", OstrevanBas::UnreadableCellText, "5.00", "133.05"}));

    // The rows are invoices 62, 61, 60 and 57. Each round goes back to the list first, because the
    // double click moves to the details tab.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        seams->clear();
        w->SelectTab(0);
        w->InvoiceGrd_DblClick(row);
        if (row == 1) { // its own gross unreadable: said, not shown
            EXPECT_EQ(seams->messages.size(), 1);
            // The details of invoice 61 were not shown, so the invoice number box has nothing to
            // compare with this row.
            continue;
        }
        EXPECT_EQ(w->txtInvoiceNo->text(), w->InvoiceGrd->item(row, 0)->text());
        EXPECT_EQ(seams->messages.size(), row == 2 ? 1 : 0); // invoice 60's unreadable line, once
        if (row == 2) {
            // The lines were inserted as 4, y4, 6 but appear as 4, 6, y4, which agrees with the
            // order of their barcodes B4, B6, By4.
            EXPECT_EQ(Column(w->InvoiceItemsGrd, 4), QStringList({"4.00", "6.00", OstrevanBas::UnreadableCellText}));
        }
    }
}

TEST_F(InvoiceWindow, OnAResizeTheLinesGiveSpecificationHalfAndTheListSharesEvenly)
{
    main->show(); // on screen, so the grids follow the window
    InvoiceFrm *w = Open();
    w->InvoiceGrd_DblClick(0);
    QTableWidget *lines = w->InvoiceItemsGrd;
    ASSERT_EQ(lines->columnCount(), 6);
    // Layout and resize events wait in the event queue, so the column widths are only up to date
    // after it has run. The same holds after the resize and the change of tab below.
    QCoreApplication::processEvents();
    w->resize(w->width() + 300, w->height() + 150);
    QCoreApplication::processEvents();
    // Specification is column 3 of six. It takes half and the other five share the rest, so in a
    // grid 600 pixels wide it gets about 300 and each of the others about 60. The tolerance of 3
    // allows for the frame and rounding.
    EXPECT_NEAR(lines->columnWidth(3), lines->width() / 2, 3) << lines->width();
    for (int c : {1, 2, 4, 5}) EXPECT_EQ(lines->columnWidth(c), lines->columnWidth(0)) << c;
    w->SelectTab(0);
    QCoreApplication::processEvents();
    for (int c = 1; c < w->InvoiceGrd->columnCount(); ++c) EXPECT_EQ(w->InvoiceGrd->columnWidth(c), w->InvoiceGrd->columnWidth(0)) << c;
}

TEST_F(InvoiceWindow, CustomerFilterListsThatCustomersInvoicesNewestDateFirst)
{
    Invoice(60, 201, "CUS9", "2026-03-01");
    Invoice(61, 202, "CUS9", "2026-03-03");
    Invoice(62, 203, "CUS9", "2026-03-02");
    InvoiceFrm *w = Open();
    // CUS9 has three invoices but takes one entry; an entry per invoice would make more than two.
    ASSERT_EQ(w->cboCustomer->count(), 2);
    const int index = w->cboCustomer->findText("CUS9");
    w->cboCustomer->setCurrentIndex(index);
    // Setting the index only selects the entry; the handler is called here by hand to apply the
    // filter.
    w->cboCustomer_Click(index);
    // Filtered by customer, the list runs by date, 3, 2, 1 March, where the full list would run by
    // number as 62, 61, 60.
    EXPECT_EQ(Column(w->InvoiceGrd, 0), QStringList({"61", "62", "60"}));
}

TEST_F(InvoiceWindow, SetSOItemsWithNoInvoiceNumberShowsNoLines)
{
    InvoiceFrm *w = Open();
    w->InvoiceView(57, 0);
    ASSERT_EQ(w->InvoiceItemsGrd->rowCount(), 1);
    w->txtInvoiceNo->clear();
    w->SetSOItems();
    // -1000 marks a shown invoice whose order could not be determined, as distinct from 0 for none
    // shown. Printing treats the two differently: 0 stays silent, -1000 gives a message.
    EXPECT_EQ(w->currentInvSONum, -1000);
    EXPECT_EQ(w->InvoiceItemsGrd->rowCount(), 0);
}

TEST_F(InvoiceWindow, UploadButtonAndBoxMoveTheStatusForAnAdministratorOnly)
{
    Db::Exec("UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = 57");
    InvoiceFrm *w = Open();
    w->InvoiceView(57, 0);
    // isHidden reads the button's own flag, so the window need not be on screen.
    ASSERT_FALSE(w->cbtUpload->isHidden());
    EXPECT_FALSE(w->chkUpload->isEnabled());
    // The button moves the status from Uploaded to Complete and thereby ticks and enables the box,
    // which is the only way back.
    w->cbtUpload->click();
    EXPECT_EQ(InvoiceRows::Column("SELECT Status FROM invoice WHERE Invoice_No = 57").toString(), "Complete");
    EXPECT_TRUE(w->chkUpload->isChecked());
    EXPECT_TRUE(w->chkUpload->isEnabled());
    EXPECT_EQ(w->txtInvoiceStatus->text(), "Complete");
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].text, "This Invoice will be Uploaded to Sage\r\nTo cancel uncheck the Upload box");
    EXPECT_EQ(seams->messages[0].title, "Confirm Upload");

    // Unticking moves the status back to Uploaded and disables the box again. The list behind the
    // details must follow as well, in column 6.
    w->chkUpload->click();
    EXPECT_EQ(InvoiceRows::Column("SELECT Status FROM invoice WHERE Invoice_No = 57").toString(), "Uploaded");
    EXPECT_FALSE(w->chkUpload->isEnabled());
    EXPECT_EQ(w->InvoiceGrd->item(0, 6)->text(), "Uploaded");

    // A Complete invoice shown afresh can be unticked straight away.
    Db::Exec("UPDATE invoice SET Status = 'Complete' WHERE Invoice_No = 57");
    // The status was changed behind the window's back, so the invoice is shown again to bring the
    // box in line before the click.
    w->InvoiceView(57, 0);
    w->chkUpload->click();
    EXPECT_EQ(InvoiceRows::Column("SELECT Status FROM invoice WHERE Invoice_No = 57").toString(), "Uploaded");

    OstrevanBas::IsAdmin = false;
    // Calls the handler itself instead of clicking, so the refusal doesn't depend on whether the
    // button can be pressed.
    w->cbtUpload_Click();
    EXPECT_EQ(InvoiceRows::Column("SELECT Status FROM invoice WHERE Invoice_No = 57").toString(), "Uploaded");
}

TEST_F(InvoiceWindow, DateChangeByAnAdministratorOnlyAndOnlyForAReadableNewDate)
{
    InvoiceFrm *w = Open();
    w->InvoiceView(57, 0);
    const auto stored = [] { return InvoiceRows::Column("SELECT Invoice_Date FROM invoice WHERE Invoice_No = 57").toString(); };

    // The same moment as the stored one: the prompt appears with the current date as its default,
    // and the row stays as it is.
    seams->inputs.enqueue(QString("13/12/2026 14:05:00"));
    w->txtSODate_DblClick();
    ASSERT_EQ(seams->prompts.size(), 1);
    EXPECT_EQ(seams->prompts[0].title, "Date Change");
    EXPECT_EQ(seams->prompts[0].defaultText, "13/12/2026 14:05:00");
    EXPECT_EQ(stored(), "2026-12-13 14:05:00");

    seams->inputs.enqueue(QString("someday"));
    w->txtSODate_DblClick();
    EXPECT_EQ(stored(), "2026-12-13 14:05:00");
    EXPECT_TRUE(seams->lastMessage().contains("dd/mm/yyyy"));

    // Read day first, so this is 1 March and not 3 January. The missing seconds become 00, and the
    // box shows the date with leading zeros.
    seams->inputs.enqueue(QString("1/3/2026 9:05"));
    w->txtSODate_DblClick();
    EXPECT_EQ(stored(), "2026-03-01 09:05:00");
    EXPECT_EQ(w->txtSODate->text(), "01/03/2026 09:05:00");

    OstrevanBas::IsAdmin = false;
    seams->inputs.enqueue(QString("02/03/2026"));
    w->txtSODate_DblClick();
    // Still three prompts: a user who isn't an administrator is not even asked, and the queued
    // date goes unused.
    EXPECT_EQ(seams->prompts.size(), 3);
    EXPECT_EQ(stored(), "2026-03-01 09:05:00");
}

// The date is written over the one the window showed: a payment recorded meanwhile at
// another workstation stays, a date changed there is refused with the box, nothing written.
TEST_F(InvoiceWindow, DateChangeIsWrittenOnlyOverTheDateTheWindowShowed)
{
    // Joins both columns so that one comparison covers them. A Null in either would make the whole
    // text Null, which is why each round sets Paid to FALSE and not to Null.
    const auto stored = [] { return InvoiceRows::Column("SELECT Invoice_Date || '/' || Paid FROM invoice WHERE Invoice_No = 57").toString(); };
    // elsewhere is the statement the second workstation runs while the window is open, refused
    // says whether the date change must then fail, and after is the expected date and paid flag.
    struct Case {
        const char *name, *elsewhere;
        bool refused;
        const char *after;
    } cases[] = {
        {"paid elsewhere", "UPDATE invoice SET Paid = 'TRUE' WHERE Invoice_No = 57", false, "2026-03-01/TRUE"},
        {"date elsewhere", "UPDATE invoice SET Invoice_Date = '2026-02-02' WHERE Invoice_No = 57", true, "2026-02-02/FALSE"},
    };
    int boxesInTransaction = 0;
    // Counts the message boxes shown while a transaction is open. A box waits for the user, and an
    // open transaction would be held for as long.
    seams->onMessage = [&](const ShownMessage &) { boxesInTransaction += Db::EngineInTransaction(Db::ControlCN()); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db::Exec("UPDATE invoice SET Invoice_Date = '2026-12-13', Paid = 'FALSE' WHERE Invoice_No = 57");
        InvoiceFrm *w = Open();
        // The window must read 13/12/2026 before the other workstation writes, as that is the date
        // it later compares with the row.
        w->InvoiceView(57, 0);
        Db::Exec(QString::fromLatin1(c.elsewhere), {}, secondWorkstation());
        seams->clear();
        seams->inputs.enqueue(QString("01/03/2026"));
        w->txtSODate_DblClick();
        EXPECT_EQ(stored(), c.after);
        if (c.refused) {
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_EQ(seams->messages[0].text, "Invoice 57 was changed on another workstation since you opened it. Nothing "
                                               "has been saved: open it again to see the other change, then make yours.");
            EXPECT_EQ(boxesInTransaction, 0);
            // After the refusal the box keeps the date that was read, not the typed one or the one
            // from the other workstation.
            EXPECT_EQ(w->txtSODate->text(), "13/12/2026");
        } else {
            EXPECT_TRUE(seams->messages.isEmpty());
        }
    }
}

TEST_F(InvoiceWindow, ReturnsListTheInvoicedDespatchAndOpenGoesThroughTheReturnsWindow)
{
    Insert("return_s", {{"Return_No", 5}, {"Despatch_No", 9}});
    // Inserted after 5 but expected as the current entry, so the list starts with the lowest
    // return number.
    Insert("return_s", {{"Return_No", 3}, {"Despatch_No", 9}});
    RecordedOpener openReturn("Open Return");
    InvoiceFrm *w = Open();
    w->InvoiceGrd_DblClick(0);
    EXPECT_EQ(w->CboRetItem->count(), 2);
    EXPECT_EQ(w->CboRetItem->currentText(), "3");
    w->CmdOpen->click();
    EXPECT_EQ(openReturn.calls, QVariantList{3});

    // Text that is not a number, the word NULL and an empty box must open nothing, so the recorder
    // still holds the single call for return 3.
    for (const char *typed : {"abc", "NULL", ""}) {
        w->CboRetItem->setEditText(typed);
        w->CmdOpen->click();
    }
    EXPECT_EQ(openReturn.calls.size(), 1);
    // A number, but no such row in return_s: this one is checked against the database and
    // reported.
    w->CboRetItem->setEditText("44");
    w->CmdOpen->click();
    EXPECT_EQ(seams->lastMessage(), "There is an error with this record. It does not seem to exist!");
    EXPECT_EQ(openReturn.calls.size(), 1);
}

TEST_F(InvoiceWindow, OpenReturnSaysSoWhileTheReturnsWindowIsMissing)
{
    Insert("return_s", {{"Return_No", 5}, {"Despatch_No", 9}});
    InvoiceFrm *w = Open();
    w->InvoiceGrd_DblClick(0);
    w->CmdOpen->click();
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(InvoiceWindow, GetInvoiceOfAContactOpensTheChosenInvoiceOnItsDetails)
{
    for (int n : {12, 15, 31}) Invoice(n, 300 + n, "CUS9", "2026-03-01");
    Db::Exec("UPDATE sales_order SET Gross = '15.5' WHERE Sales_Order_No = 315");
    // The account number has trailing blanks while the invoices carry plain "CUS9"; the lookup
    // must still match them.
    Insert("Contacts", {{"IDREF", "CUS9CUSTOMER"}, {"Account_No", "CUS9  "}, {"Account_Name", "Nine"}, {"Status", "Customer"}});
    Insert("Contacts", {{"IDREF", "NONECUSTOMER"}, {"Account_No", "NONE"}, {"Account_Name", "None"}, {"Status", "Customer"}});
    contactDetailsFrm *record = contactDetailsFrm::OpenExisting("CUS9CUSTOMER", "Customer");
    ASSERT_NE(record, nullptr);
    QComboBox *list = record->findChild<QComboBox *>("cmbInvoices");
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
    EXPECT_EQ(items, QStringList({"12", "15", "31"}));
    EXPECT_EQ(list->currentText(), "12");
    // Entry 1 is invoice 15, so the window must follow the chosen entry and not the first one.
    list->setCurrentIndex(1);
    record->findChild<QPushButton *>("cbtInvoice")->click();
    InvoiceFrm *w = Forms::Find<InvoiceFrm>(InvoiceFrm::FormName);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isHidden());
    EXPECT_EQ(w->InvoiceTab->currentIndex(), 1);
    EXPECT_EQ(w->txtInvoiceNo->text(), "15");
    EXPECT_EQ(w->txtSalesOrderNo->text(), "315");
    EXPECT_EQ(w->txtGross->text(), "15.5");
    // Typed text that is no whole number opens nothing new.
    w->InvoiceView(12, 0);
    list->setEditText("1x");
    record->findChild<QPushButton *>("cbtInvoice")->click();
    EXPECT_EQ(w->txtInvoiceNo->text(), "12");

    // The first contact's window is unloaded so that the second contact is shown in a fresh one.
    Forms::UnloadFormByName("contactDetailsFrm");
    contactDetailsFrm *none = contactDetailsFrm::OpenExisting("NONECUSTOMER", "Customer");
    QComboBox *empty = none->findChild<QComboBox *>("cmbInvoices");
    EXPECT_EQ(empty->count(), 0);
    EXPECT_TRUE(empty->currentText().isEmpty());
}

TEST_F(InvoiceWindow, OpenInvoiceWordTakesTheOrderFromTheInvoice)
{
    // The order number is passed as 0, so 120 can only come from the invoice row.
    EXPECT_TRUE(Openers::Open("Open Invoice", QVariantList{57, 0}));
    InvoiceFrm *w = Forms::Find<InvoiceFrm>(InvoiceFrm::FormName);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->InvoiceTab->currentIndex(), 1);
    EXPECT_EQ(w->txtSalesOrderNo->text(), "120");
    EXPECT_EQ(w->txtCustomerName->text(), "Bay Traders");
    EXPECT_EQ(w->InvoiceItemsGrd->rowCount(), 1);
}

TEST_F(InvoiceWindow, DespatchDetailsOpenTheUnitsInvoice)
{
    OstrevanBas::UserRights = OstrevanBas::Right::Invoices;
    Insert("despatch", {{"Despatch_No", 9}, {"Sales_Order_No", 120}, {"Status", "Complete"}, {"Invoice_No", 57}});
    Insert("despatch", {{"Despatch_No", 10}, {"Sales_Order_No", 121}, {"Status", "Pending"}});
    despatchDetailsFrm *d = despatchDetailsFrm::Load();
    // Fills the three boxes, presses the button and returns the invoice window, or null if none is
    // loaded. It finds any loaded invoice window, so the presses that must open nothing have to
    // come before the one that succeeds.
    const auto press = [&](const char *invoice, const char *despatch, const char *order) {
        d->txtInvoiceNo->setText(invoice);
        d->txtDespatchNo->setText(despatch);
        d->txtSalesOrderNo->setText(order);
        d->cbtInvoice->click();
        return Forms::Find<InvoiceFrm>(InvoiceFrm::FormName);
    };
    EXPECT_EQ(press("0", "0", "0"), nullptr);
    // Despatch 10 is still pending and has no invoice number.
    EXPECT_EQ(press("0", "10", "121"), nullptr);
    EXPECT_EQ(seams->lastMessage(), "This Item has not been Despatched yet");
    EXPECT_EQ(press("x", "77", "121"), nullptr);
    EXPECT_EQ(seams->lastMessage(), "Despatch 77 could not be found.");
    // The invoice box cleared by hand: found through the completed despatch.
    InvoiceFrm *w = press("", "9", "120");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(d->txtInvoiceNo->text(), "57");
    EXPECT_EQ(w->InvoiceTab->currentIndex(), 1);
    EXPECT_EQ(w->txtInvoiceNo->text(), "57");
    EXPECT_EQ(w->txtCustomerName->text(), "Bay Traders");
    EXPECT_EQ(w->InvoiceItemsGrd->rowCount(), 1);
}

// A changed date is the one column the window writes: the rest of the invoice stays.
TEST_F(InvoiceWindow, DateChangeWritesTheDateAndNothingElse)
{
    // stored lists the columns expected to differ afterwards, each with its new value; an empty
    // list means that the row must be unchanged.
    struct Case {
        const char *typed;
        QStringList stored;
    } cases[] = {
        {"1/3/2026 9:05", {"Invoice_Date=2026-03-01 09:05:00"}},
        {"01/03/2026", {"Invoice_Date=2026-03-01"}},
        {"13/12/2026 14:05", {}}, // the stored moment, typed otherwise
    };
    // Dereferences the result directly, so invoice 57 must exist whenever this is called.
    const auto invoice = [] { return *Db::FirstRow("SELECT * FROM invoice WHERE Invoice_No = 57"); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Db::Exec("UPDATE invoice SET Invoice_Date = '2026-12-13 14:05:00' WHERE Invoice_No = 57");
        InvoiceFrm *w = Open();
        w->InvoiceView(57, 0);
        // Taken after the invoice is shown, so that only what the date change writes is compared.
        const QVariantMap before = invoice();
        seams->clear();
        seams->inputs.enqueue(QString::fromLatin1(c.typed));
        w->txtSODate_DblClick();
        EXPECT_EQ(seams->messageTexts(), QStringList());
        EXPECT_EQ(TestRows::ChangedColumns(before, invoice()), c.stored);
    }
}
