/*
 * Presses the e-mail button of a purchase order form against a test database and scripted dialogs,
 * then checks the HTML written to disk, the links opened and the messages shown. Each test stores
 * an order, opens it, queues the save path and the yes/no answers in the order the form asks for
 * them, and calls cmdEmail_Click. The seams object holds both the queued replies and the record of
 * what happened, so it is cleared between sends to keep later checks from seeing older links or
 * messages.
 */
#include "PurchasingFixture.h"

#include "core/ui/Forms.h"
#include "purchasing/PurchaseOrders.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

namespace {

class PurchaseOrderEmail : public PurchasingTest {
protected:
    // POStatus is static and outlives a form, so it is set before each opening; a value left by
    // another test cannot carry over.
    POrderFrm *open(int po)
    {
        POrderFrm::POStatus = QStringLiteral("Pending");
        return Purchasing::ShowPurchaseOrder(po);
    }
    // Writes supplier and totals straight into the row, so no form has to be filled in. The
    // figures agree with a line of 2 x 12.5: 25 net + 4.38 tax = 29.38 gross. No line is added
    // here, so the order stays empty until addLine is called.
    int order(const char *supplier = "ACME01")
    {
        const int po = Purchasing::CreateOrder(QStringLiteral("stores1"));
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = ?, Net = '25', Tax = '4.38', Gross = '29.38', "
                                "Carriage_Net = '0', Carriage_Tax = '0' WHERE PO_No = ?"),
                 {QString::fromLatin1(supplier), po});
        return po;
    }
    QString file(const char *name) const { return dataFolder() + QLatin1Char('/') + QString::fromLatin1(name); }
};

} // namespace

TEST_F(PurchaseOrderEmail, SuppliersOwnRowIsMailedNeverACustomerWithTheSameNumber)
{
    // A customer with the supplier's account number, listed first.
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Email) VALUES "
                            "('ACME01CUSTOMER', 'ACME01', 'Acme Retail', 'Customer', 'shop@acme.example')"));
    // The insert went past the program, so lists already loaded must be read again; otherwise the
    // two ACME01 rows might never compete.
    reloadLists();
    const int po = order();
    addLine(po, "LAPTOP", "Acme", "X100", "8GB", 2, "12.5");
    POrderFrm *w = open(po);
    seams->saveFiles.enqueue(file("a.html"));
    // In order: no preview, yes to sending, no to altering the address.
    seams->answers << Seams::Answer::No << Seams::Answer::Yes << Seams::Answer::No;
    w->cmdEmail_Click();
    ASSERT_FALSE(seams->urls.isEmpty());
    EXPECT_TRUE(seams->urls.last().startsWith(QStringLiteral("mailto:orders@acme.example?subject=&Attach=")));
    EXPECT_TRUE(seams->messageTexts().contains(QStringLiteral("Do you want to alter the Email address orders@acme.example ?")));
    QFile f(file("a.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray doc = f.readAll();
    EXPECT_TRUE(doc.contains("<B>Acme Supplies</B>"));
    EXPECT_FALSE(doc.contains("Acme Retail"));
    // The literal is split because a hex escape takes in every hex digit after it: written as one
    // piece, the 12 would become part of the character code.
    EXPECT_TRUE(doc.contains("\xA3" "12.5</FONT>"));
    EXPECT_TRUE(doc.contains("<TD width='5%'><FONT size=2>2</FONT>"));

    // The preview opens the written file without waiting; the page is named by its path.
    seams->clear();
    seams->saveFiles.enqueue(file("b.html"));
    // Yes to the preview and no to sending, so the preview must be the only link recorded.
    seams->answers << Seams::Answer::Yes << Seams::Answer::No;
    w->cmdEmail_Click();
    ASSERT_EQ(seams->urls.size(), 1);
    EXPECT_EQ(seams->urls.first(), QUrl::fromLocalFile(file("b.html")).toString());
    EXPECT_TRUE(seams->messageTexts().contains(QStringLiteral("Close the Explorer window to return to Ostrevan")));
}

TEST_F(PurchaseOrderEmail, NoAddressCancelAndEarlyEndsLinkNothingOld)
{
    // The quotes make this the four-letter text NULL, not an SQL null, so the form has to
    // recognise the word itself as a missing address.
    Db::Exec(QStringLiteral("UPDATE Contacts SET Email = 'NULL' WHERE IDREF = 'ACME01SUPPLIER'"));
    const int po = order();
    addLine(po, "LAPTOP", "Acme", "X100", "8GB", 2, "12.5");
    POrderFrm *w = open(po);
    seams->saveFiles.enqueue(file("first.html"));
    // Two answers are enough here: without an address there is none to alter, and the form asks
    // for one in an input box instead.
    seams->answers << Seams::Answer::No << Seams::Answer::Yes;
    w->cmdEmail_Click(); // "NULL" is no address; the address box is cancelled
    EXPECT_TRUE(seams->messageTexts().contains(QStringLiteral("No Email address is assigned")));
    ASSERT_EQ(seams->urls.size(), 1);
    // The link is still opened, with nothing between mailto: and the question mark. %22 is the
    // encoded quote that opens the attachment path.
    EXPECT_TRUE(seams->urls.last().startsWith(QStringLiteral("mailto:?subject=&Attach=%22")));
    EXPECT_EQ(w->emailFile, file("first.html"));

    // Cancel in the save dialog: nothing written, no questions, and the earlier file is not mailed.
    seams->clear();
    // No path is queued this time, which acts as Cancel. emailFile still names first.html from the
    // send above, so the call has to empty it.
    w->cmdEmail_Click();
    EXPECT_TRUE(seams->urls.isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(w->emailFile.isEmpty());

    // An order without lines ends with its message, linking nothing.
    POrderFrm *other = open(order());
    seams->clear();
    other->cmdEmail_Click();
    // Comparing the whole list proves this is the sole message. The empty fileDialogs below shows
    // that the order is checked for lines before a file name is asked for.
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("No Items found for this Purchase Order!,")});
    EXPECT_TRUE(seams->urls.isEmpty());
    EXPECT_TRUE(seams->fileDialogs.isEmpty());

    // No company details: the message and nothing else.
    Db::Exec(QStringLiteral("DELETE FROM company_details"));
    // With a line present the order gets past the check for items, so the missing company details
    // are what stops it.
    addLine(other->poNo, "LAPTOP", "Acme", "X100", "8GB", 1, "1");
    OstrevanBas::IsAdmin = false;
    seams->clear();
    other->cmdEmail_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Please fill in your Company Details"));
    EXPECT_TRUE(seams->urls.isEmpty());
}

TEST_F(PurchaseOrderEmail, DirectOrderIsAnInvoiceToTheCompanyDeliveredToTheCustomer)
{
    const int po = order();
    // Must run before the form opens, since isDirectOrder is checked straight afterwards. Sales
    // order 9 does not exist yet; the steps below depend on that.
    Db::Exec(QStringLiteral("UPDATE purchase_order SET Direct = 'TRUE', Sales_Order_No = 9 WHERE PO_No = ?"), {po});
    addLine(po, "LAPTOP", "Acme", "X100", "8GB", 1, "10", "TRUE");
    POrderFrm *w = open(po);
    ASSERT_TRUE(w->isDirectOrder);
    // Without its sales order, the customer's contact or the invoice there is no document:
    // nothing written, nothing linked, and the reason said.
    struct Step {
        const char *sql; // what is missing before it runs
        const char *reason;
    };
    // The order of the rows matters. Each pass first expects its own message, then runs its sql to
    // supply what was missing, so the next pass gets one check further: sales order, customer,
    // invoice. The last row has no sql because the invoice is added after the loop.
    const Step steps[] = {
        {"INSERT INTO sales_order (Sales_Order_No, Customer_No, Delivery_Address) VALUES "
         "(9, 'CUST1', 'Jo Bloggs' || char(13) || char(10) || '2 Low Rd')",
         "Sales Order 9 does not exist."},
        {"INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Contact_Name) VALUES "
         "('CUST1CUSTOMER', 'CUST1', 'Bloggs Ltd', 'Customer', 'Jo Bloggs')",
         "the Customer of Sales Order 9 cannot be found."},
        {nullptr, "Sales Order 9 has no Invoice."},
    };
    for (const Step &step : steps) {
        // Adds the expected reason to a failure message, showing which pass broke.
        SCOPED_TRACE(step.reason);
        seams->clear();
        w->cmdEmail_Click();
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{QStringLiteral("This Purchase Order cannot be sent by Email: ") + QString::fromLatin1(step.reason)});
        EXPECT_TRUE(seams->fileDialogs.isEmpty());
        EXPECT_TRUE(seams->urls.isEmpty());
        if (step.sql) Db::Exec(QString::fromLatin1(step.sql));
    }
    seams->clear();

    Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No) VALUES (77, 9)"));
    // Fixes the time that goes into the proposed name: 14 December 2026, 09:05 gives 141226_09_05.
    seams->clock = QDateTime(QDate(2026, 12, 14), QTime(9, 5));
    seams->saveFiles.enqueue(file("inv.html"));
    seams->answers << Seams::Answer::No << Seams::Answer::No;
    w->cmdEmail_Click();
    ASSERT_FALSE(seams->fileDialogs.isEmpty());
    // This is only the name proposed in the dialog; the document goes to the path queued above,
    // inv.html.
    EXPECT_EQ(seams->fileDialogs.last().fileName, QStringLiteral("Invoice_77_141226_09_05.html"));
    EXPECT_EQ(seams->messages.first().text, QStringLiteral("Do you want to preview the Invoice?"));
    QFile f(file("inv.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray doc = f.readAll();
    EXPECT_TRUE(doc.contains("<B>Invoice to:</B>"));
    EXPECT_TRUE(doc.contains("<B>Ostrevan Trading</B>"));
    EXPECT_TRUE(doc.contains("<B>Jo Bloggs</B>"));
    // The CR LF stored in the delivery address has to come out as a BR tag and a line feed.
    EXPECT_TRUE(doc.contains("Jo Bloggs<BR>\n2 Low Rd<BR>"));
    EXPECT_TRUE(doc.contains("<B>Invoice No :</B></FONT><FONT size=2>77"));

    // A supplier that is also a customer (that row first): the mail goes to its supplier row.
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Email) VALUES "
                            "('SUP9CUSTOMER', 'SUP9', 'Nine Retail', 'Customer', 'shop@nine.example'), "
                            "('SUP9SUPPLIER', 'SUP9', 'Nine Supplies', 'Supplier', 'sales@nine.example')"));
    // Only the box on the form changes; the test leaves ACME01 in the stored order, so the address
    // found must follow the box.
    w->supplierTxt->setText(QStringLiteral("SUP9"));
    seams->clear();
    seams->saveFiles.enqueue(file("inv9.html"));
    seams->answers << Seams::Answer::No << Seams::Answer::Yes << Seams::Answer::No;
    w->cmdEmail_Click();
    EXPECT_TRUE(seams->messageTexts().contains(QStringLiteral("Do you want to alter the Email address sales@nine.example ?")));
    ASSERT_FALSE(seams->urls.isEmpty());
    // The question mark right after the address proves that nothing else was added to the
    // recipient.
    EXPECT_TRUE(seams->urls.last().startsWith(QStringLiteral("mailto:sales@nine.example?"))) << seams->urls.last().toStdString();
}
