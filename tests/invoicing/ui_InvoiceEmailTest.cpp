/*
 * Drives the invoice window's e-mail button: the window writes the invoice as an HTML file, offers
 * to preview it, then hands a mailto link over. The fixture stores one invoice and opens the
 * window on it. The tests queue the replies to the dialogs in seams before calling cbtEmail_Click,
 * because the handler takes them as it runs. What came out is read back from the recorded
 * messages, prompts and links and from the file on disk. Database, window and file carry over
 * between the steps of a test, so the order of the steps matters.
 */
#include "InvoiceFixture.h"
#include "InvoiceGolden.h"
#include "core/ui/Forms.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "invoicing/ui/InvoiceOpeners.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace InvoiceRows;

namespace {

// Invoice 80 of order 180 for a customer whose name and one line's description need escaping, from a company
// without telephone or fax and with no first street line.
class InvoiceEmail : public InvoiceTest {
protected:
    void SetUp() override
    {
        InvoiceTest::SetUp();
        // Null and an empty string are different values in the database, and the address has one
        // of each: Street_1 is Null and Street_2 is empty.
        Insert("company_details", {{"Name", "Ostrevan Trading"}, {"Street_1", QVariant()}, {"Street_2", ""},
                                   {"Town", "Leeds"}, {"Country", "UK"}, {"Post_Code", "LS1 1AA"}, {"VAT_No", "GB 123"}});
        Insert("Contacts", {{"IDREF", "OBR1CUSTOMER"}, {"Account_No", "OBR1"}, {"Account_Name", "O'Brien & <Sons>"},
                            {"Status", "Customer"}, {"Email", "ob@example.com"}, {"Street", ""},
                            {"Street_1", QString::fromUtf8("Rue \u00e9 9")}, {"Town", "Paris"}, {"County", ""},
                            {"Post_Code", "75001"}});
        // The order's figures are stored, not worked out from the lines, so change them together:
        // 12.50 + 2 x 100 = 212.50 net, 17.5% of that is 37.1875, stored as 37.19, and the gross
        // is 249.69.
        Insert("sales_order", {{"Sales_Order_No", 180}, {"Customer_No", "OBR1"}, {"Net", "212.5"}, {"Tax", "37.19"},
                               {"Payment_Type", "Cash"}, {"Gross", "249.69"}});
        Insert("invoice", {{"Invoice_No", 80}, {"Sales_Order_No", 180}, {"Customer_No", "OBR1"}, {"Status", "Complete"}});
        Line(180, "B1", "12.50");
        Line(180, "B2", "100", 2);
        Db::Exec("UPDATE invoice_items SET Value = '200' WHERE Barcode_No = 'B2'");
        Db::Exec("UPDATE invoice_items SET Manufacturer = 'A&B', Model_Name = 'X<1>', Specification = '8\"' WHERE Barcode_No = 'B1'");
        OstrevanBas::GetContacts();
        // The suggested file name is built from this moment: 13/12/2026 14:05 becomes
        // 131226_14_05.
        seams->clock = QDateTime(QDate(2026, 12, 13), QTime(14, 5));
        w = Invoicing::OpenInvoiceWindow(80, 0);
        // This only names the file. Nothing exists there until the window writes it, which the
        // QFile::exists checks rely on.
        path = dir.filePath("inv.html");
    }
    QByteArray File() const
    {
        // A missing file and an empty one both read as an empty array, so the tests of refused
        // writes ask QFile::exists instead.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Write it, preview no, send no.
    void WriteOnly()
    {
        // The replies are used up by one click, so they are queued anew on each call.
        seams->saveFiles.enqueue(path);
        seams->answers << Seams::Answer::No << Seams::Answer::No;
        w->cbtEmail_Click();
    }
    InvoiceFrm *w = nullptr;
    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(InvoiceEmail, WritesTheEscapedDocumentPreviewsItAndHandsTheLinkOver)
{
    seams->saveFiles.enqueue(path);
    // The answers follow the order of the questions: preview yes, send yes, alter the address no.
    seams->answers << Seams::Answer::Yes << Seams::Answer::Yes << Seams::Answer::No;
    // One input is enough because the stored address is kept and only the subject is asked for.
    // Its "&" and "=" must reach the link as %26 and %3D, or the typed text would end the subject
    // and start a cc field.
    seams->inputs.enqueue(QString("Invoice 80 &cc=boss@example.com"));
    w->cbtEmail_Click();
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_EQ(seams->fileDialogs[0].fileName, "Invoice_80_131226_14_05.html");
    EXPECT_EQ(File(), QByteArray(InvoiceGolden::Invoice80) + "\r\n");
    ASSERT_EQ(seams->urls.size(), 2);
    EXPECT_EQ(seams->urls[0], QUrl::fromLocalFile(path).toString());
    EXPECT_TRUE(seams->urls[1].startsWith("mailto:ob@example.com?subject=Invoice%2080%20%26cc%3Dboss%40example.com&Attach=%22"))
        << seams->urls[1].toStdString();
    EXPECT_EQ(seams->messageTexts(), QStringList({"Do you wish to preview the invoice?", "Do you wish to send the Email?",
                                                  "Do you wish to alter the Email address ob@example.com ?"}));

    // A second write to the same file keeps the first document before it.
    WriteOnly();
    EXPECT_EQ(File(), (QByteArray(InvoiceGolden::Invoice80) + "\r\n").repeated(2));
}

TEST_F(InvoiceEmail, NoAddressAsksForOneAndCancelledInputsStillGiveALink)
{
    // This is the four-letter text NULL, not a database Null; it too counts as having no address.
    Db::Exec("UPDATE Contacts SET Email = 'NULL' WHERE IDREF = 'OBR1CUSTOMER'");
    seams->saveFiles.enqueue(path);
    // No input is queued, so the prompts for the address and the subject both come back cancelled
    // and leave their places in the link empty.
    seams->answers << Seams::Answer::No << Seams::Answer::Yes;
    w->cbtEmail_Click();
    EXPECT_TRUE(seams->messageTexts().contains("No Email address is assigned"));
    ASSERT_EQ(seams->prompts.size(), 2);
    EXPECT_EQ(seams->prompts[0].prompt, "Please input the Email address here:");
    ASSERT_EQ(seams->urls.size(), 1);
    EXPECT_TRUE(seams->urls[0].startsWith("mailto:?subject=&Attach=%22")) << seams->urls[0].toStdString();

    // Two addresses typed: refused, nothing handed over.
    seams->clear();
    seams->saveFiles.enqueue(path);
    seams->answers << Seams::Answer::No << Seams::Answer::Yes;
    // The first input answers the address prompt, the second the subject prompt.
    seams->inputs << QString("a@example.com, b@example.com") << QString("Hi");
    w->cbtEmail_Click();
    EXPECT_TRUE(seams->urls.isEmpty());
    EXPECT_TRUE(seams->lastMessage().contains("not one e-mail address"));
}

TEST_F(InvoiceEmail, ARefusedFailedOrCancelledWriteHandsNothingOver)
{
    // Cancelled save dialog.
    seams->answers << Seams::Answer::Yes << Seams::Answer::Yes;
    // No file name is queued, so the save dialog is cancelled. The two Yes answers would produce
    // links if the handler went on regardless.
    w->cbtEmail_Click();
    EXPECT_TRUE(seams->urls.isEmpty());
    EXPECT_FALSE(QFile::exists(path));

    // A Null specification is a failure of the writing: reported, no file.
    seams->clear();
    Db::Exec("UPDATE invoice_items SET Specification = NULL WHERE Barcode_No = 'B2'");
    WriteOnly();
    // Exactly one message means that neither the preview nor the send question followed the
    // failure.
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages[0].text.startsWith("Error in InvoiceFrm.CreateEmail")) << seams->lastMessage().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(seams->urls.isEmpty());

    // Another customer's invoice with no customer row: its refusal, and not the previous address.
    seams->clear();
    // Gives every line a readable specification again, so that the next refusal can only come from
    // the missing customer.
    Db::Exec("UPDATE invoice_items SET Specification = '8GB'");
    Db::Exec("DELETE FROM Contacts WHERE IDREF = 'OBR1CUSTOMER'");
    WriteOnly();
    EXPECT_EQ(seams->messageTexts(), QStringList({"Could not find Customer in Database"}));
    EXPECT_TRUE(w->emailAddress.isEmpty());

    seams->clear();
    // The customer row is still missing as well, yet only the company message is expected: the
    // company details are checked first.
    Db::Exec("DELETE FROM company_details");
    OstrevanBas::IsAdmin = false;
    WriteOnly();
    EXPECT_EQ(seams->messageTexts(), QStringList({"Please fill in your Company Details"}));
    EXPECT_EQ(seams->messages[0].title, "Invalid");
    EXPECT_TRUE(seams->urls.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}
