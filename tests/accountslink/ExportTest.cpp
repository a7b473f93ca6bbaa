/*
 * Checks the exports that hand invoices, credit notes and customers to an accounts package, from
 * the text of a single line up to whole files, status marks and user messages. Tests put rows in
 * the database through the fixture, queue the answer to the save dialog in the scripted seams, run
 * an export, then compare the file, the Status columns and the messages recorded. A step hook lets
 * a test act in the middle of an export, for instance to take the chosen name away. Two program
 * entries run in child processes of this same executable: one plays a second workstation on the
 * same data folder, the other fails on purpose. Hooks, seams and the current user are shared by
 * the whole process, so a test that replaces them puts the earlier ones back.
 */
#include "accountslink/ExportFixture.h"

#include "accountslink/AccountsLink.h"
#include "accountslink/Exports.h"
#include "accountslink/ImportFiles.h"
#include "accountslink/ui/AccountsLinkOpeners.h"
#include "accountslink/ui/frmExportContacts.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/QtSeams.h"
#include "core/ui/Openers.h"
#include "data/Database.h"
#include "support/Eventually.h"
#include "support/FullDisk.h"
#include "support/ProgramEntries.h"
#include "support/TestRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStringConverter>
#include <QThread>

#include <sqlite3.h>

using namespace AccountsLink;

namespace {

// Base record for the customer tests, which copy it and overwrite single fields. The null fields
// matter: they show what an export writes for a missing value, such as "Agreed" for Credit_Terms,
// while a null Street_1 becomes an empty quoted field.
QVariantMap smith()
{
    return {{QStringLiteral("Account_No"), QStringLiteral("A1")},   {QStringLiteral("Account_Name"), QStringLiteral("SMITH LTD")},
            {QStringLiteral("Street"), QStringLiteral("1 Mill Lane")}, {QStringLiteral("Street_1"), QVariant()},
            {QStringLiteral("Town"), QStringLiteral("Leeds")},         {QStringLiteral("County"), QVariant()},
            {QStringLiteral("Post_Code"), QStringLiteral("LS1 1AA")}, {QStringLiteral("Contact_Name"), QStringLiteral("J Smith")},
            {QStringLiteral("Phone_No"), QStringLiteral("0113 000")}, {QStringLiteral("Fax"), QVariant()},
            {QStringLiteral("VAT_Number"), QVariant()},                {QStringLiteral("Credit_Limit"), QStringLiteral("500")},
            {QStringLiteral("Credit_Terms"), QVariant()}};
}

// The account number is taken out of the values themselves, so a caller that changes Account_No in
// a copy of smith() gets a separate contact without naming the number twice.
void addCustomer(const QVariantMap &values, const char *type = "Customer")
{
    TestRows::AddContact(values.value(QStringLiteral("Account_No")).toString(), QString::fromLatin1(type), values);
}

// Waits for a file another process makes.
bool waitForFile(const QString &path)
{
    return Eventually([&] { return QFile::exists(path); });
}

// Makes an empty file whose existence alone is the signal between the two processes; nothing reads
// its content. The file is closed when f goes out of scope, and one that was already there is
// emptied.
void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}
// Name of the environment variable through which the parent test tells the child process which
// data folder to share. The child asserts that it is set, so starting the entry by hand without it
// fails at once.
const char *OtherWorkstationFolder = "OSTREVAN_OTHER_WORKSTATION";

} // namespace

// The second workstation of the test below, run as a program of its own on the same
// file: its export stops once its row is committed until it is told to go on, it tells
// when it waits for the other workstation's lock, and it leaves its messages beside
// its file.
PROGRAM_ENTRY(OtherWorkstationExportsWhenTold)
{
    const QString folder = qEnvironmentVariable(OtherWorkstationFolder);
    ASSERT_FALSE(folder.isEmpty()) << OtherWorkstationFolder << " names no folder";
    ScopedSeams seams;
    BecomeOtherWorkstation(seams, folder, QStringLiteral("other.csv"));
    // Static because the busy handler below has to be a plain function pointer: a lambda that
    // captured a local variable could not be converted to one.
    static QString waiting;
    waiting = QDir(folder).filePath(QStringLiteral("waiting"));
    // Asked by the engine each time the lock is held by the other; 30 s at most.
    sqlite3_busy_handler(
        Db::Handle(Db::ControlCN()),
        [](void *, int count) {
            // The count is zero on the first call for a given wait, so the file is made once, when
            // the lock is first found taken. Returning 0 after 30000 tries makes the engine give
            // up with a busy error instead of waiting for ever.
            if (count == 0) touch(waiting);
            QThread::msleep(1);
            return count < 30000 ? 1 : 0;
        },
        nullptr);
    // Reserved is the point at which this workstation's row can already be seen by the other one.
    // Stopping here lets the parent start its own export while this one is half done. A failed
    // assertion inside the hook leaves only the hook, and the export goes on.
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at != ExportStep::Reserved) return;
        touch(QDir(folder).filePath(QStringLiteral("reserved")));
        ASSERT_TRUE(waitForFile(QDir(folder).filePath(QStringLiteral("go"))));
    });
    SageExport();
    SetExportStepHook(std::move(previous));
    // The messages go into a file because the parent cannot look into the seams of another
    // process; it expects this file to be empty.
    QFile messages(QDir(folder).filePath(QStringLiteral("other-messages.txt")));
    ASSERT_TRUE(messages.open(QIODevice::WriteOnly));
    messages.write(seams->messageTexts().join(QLatin1Char('\n')).toUtf8());
    messages.close();
    Db::CloseConnections();
    Db::SetDataFolder(QString());
}

// An entry whose assertion fails: the program it runs in must not end as if it passed.
PROGRAM_ENTRY(FailsAnAssertion)
{
    ASSERT_EQ(1, 2) << "the entry's own check";
}

// Guards the mechanism that the two-workstation test relies on. If a failed entry ended with code
// 0, or an unknown name were passed over, that test could pass without its second workstation
// having done its work.
TEST(ProgramEntry, FailuresReachTheExitCodeAndTheOutput)
{
    const struct {
        const char *entry;
        int code;
        const char *said;
    } cases[] = {
        {"FailsAnAssertion", 1, "the entry's own check"},
        {"NoSuchEntry", 2, "no program entry named NoSuchEntry"},
    };
    for (const auto &c : cases) {
        QProcess p;
        // Both output channels are read as one log, so the expected text is found whichever of
        // them it was written to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The child is this very test program, started with the arguments that select one entry
        // instead of the tests.
        p.start(QCoreApplication::applicationFilePath(), ProgramEntries::Arguments(c.entry));
        ASSERT_TRUE(p.waitForFinished(HangLimitMs)) << c.entry;
        const QString log = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.entry;
        EXPECT_EQ(p.exitCode(), c.code) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.said))) << log.toStdString();
        // This bar is what GoogleTest prints around a test run. Finding it would mean that the
        // entry arguments were not honoured and the child had begun to run the suite, this test
        // included.
        EXPECT_FALSE(log.contains(QStringLiteral("[==========]"))) << "the tests ran instead: " << log.toStdString();
    }
}


TEST_F(ExportTest, TransactionsFileHoldsTheDocumentsOnceAndMarksThem)
{
    // The customer number has blanks around it and comes out trimmed. The last three amounts are
    // carriage, carriage tax and a surcharge that includes its tax: 23.5 / 1.175 gives 20 net and
    // leaves 3.5 tax, the figures expected on the 4400 line.
    addOrder(1234, " ACC001 ", "850", "148.75", QStringLiteral("10"), QStringLiteral("1.75"), QStringLiteral("23.5"));
    addInvoice(517, 1234, QStringLiteral("2006-01-05 10:00:00"));
    // Three items with two distinct descriptions: the laptops are counted together although a
    // monitor lies between them, which gives "2 ACME LAPTOP" and then "1 ACME MONITOR".
    addReleased(1234, "1", "ACME", "LAPTOP");
    addReleased(1234, "2", "ACME", "MONITOR");
    addReleased(1234, "3", "ACME", "LAPTOP");
    // Unlike an invoice, a credit note puts its carriage into its single line: 100 + 5 = 105 net
    // and 17.5 + 0.88 = 18.38 tax.
    addCredit(61, "ACC001", "2006-01-07", "100", "17.5", QStringLiteral("5"), QStringLiteral("0.88"));
    addInvoice(600, 999, QStringLiteral("2006-01-05")); // its order is gone
    const QString path = out("transactions.csv");
    seams->saveFiles.enqueue(path);
    SageExport();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    // The proposed name carries the day, month and year of the scripted clock, 9 January 2006, not
    // the date of the machine that runs the test.
    EXPECT_EQ(seams->fileDialogs.at(0).fileName, out("transactions090106.csv"));
    EXPECT_EQ(readFile(path),
              QStringLiteral("SI,ACC001,4000,1,05/01/2006,'517', '2 ACME LAPTOP\t1 ACME MONITOR\t',850,T1,148.75\r\n"
                             "SI,ACC001,4100,0,05/01/2006,517: Carriage Amount,,10,T1,1.75,,\r\n"
                             "SI,ACC001,4400,0,05/01/2006,517: Surcharge Amount,,20,T1,3.5,,\r\n"
                             "SC,ACC001,0020,1,07/01/2006,'61','Credit: 61',105,T1,18.38\r\n"));
    EXPECT_EQ(status("invoice", "Invoice_No", 517), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 1234), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("credits", "Credit_No", 61), QStringLiteral("Uploaded"));
    // An invoice whose order does not exist is left out without a message and keeps its status, as
    // the empty message list above also shows.
    EXPECT_EQ(status("invoice", "Invoice_No", 600), QStringLiteral("Complete"));

    // The next export may not replace this file, which the package may not have read
    // yet (nor would the dialog ask to): it is told so and offered another name.
    EXPECT_FALSE(seams->fileDialogs.at(0).confirmReplace);
    const QString first = readFile(path);
    seams->saveFiles.enqueue(path);
    acceptProposals();
    SageExport();
    EXPECT_EQ(seams->messageTexts(), QStringList{alreadyExists(path)});
    // One dialog belongs to the first export and two to the second: the one that returned the name
    // already in use and the one that offered the next name.
    ASSERT_EQ(seams->fileDialogs.size(), 3);
    EXPECT_EQ(seams->fileDialogs.at(2).fileName, out("transactions-2.csv"));
    EXPECT_EQ(readFile(path), first);
    // An export with nothing left to send still makes its file, and the file is empty. The two
    // documents and the order are marked by now, so none of them is written twice.
    EXPECT_EQ(readFile(out("transactions-2.csv")), QString());
}

// Non-ASCII text reaches the file as the package's Windows-1252 bytes; what that code
// page lacks is written "?".
TEST_F(ExportTest, TheTransactionsFileIsWindows1252)
{
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    // The category mixes two characters the code page holds with one it lacks: the euro sign and
    // the pound sign have bytes of their own, the Polish L with stroke has none.
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Sales_Order_No, Manufacturer, Category, Quantity) "
                                   "VALUES ('1', 10, ?, ?, 1)"),
                    {QStringLiteral("CAF\u00C9"), QStringLiteral("\u20AC\u00A3 \u0141ADY")});
    seams->saveFiles.enqueue(out("t.csv"));
    SageExport();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    QFile f(out("t.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The euro sign as byte 0x80 is what tells Windows-1252 from Latin-1 here, since the accented
    // E and the pound sign are the same byte in both.
    EXPECT_EQ(f.readAll(), QByteArray("SI,ACC001,4000,1,05/01/2006,'20', '1 CAF\xC9 \x80\xA3 ?ADY\t',10,T1,1.75\r\n"));
}

// The whole file, byte for byte, for documents whose values are awkward: negative and
// fractional amounts, halves, fifth decimals, text to clean and trim, names the code page
// holds and one it lacks, empty fields, every stored date form, and a date it cannot read.
TEST_F(ExportTest, TheWholeFileOfAwkwardDocuments)
{
    const QVariant none;
    // Exact halves go upwards, towards the larger number: -3.125 becomes -3.12 and -0.545 becomes
    // -0.54, while 2.345 becomes 2.35 and 0.405 becomes 0.41. The surcharge of 1.00 splits into
    // 0.85 and 0.15. The tax code is trimmed to T0 and used for goods and carriage, but the
    // surcharge line keeps T1.
    addOrder(1, "X", "-3.125", "-0.545", QStringLiteral("2.345"), QStringLiteral("0.405"), QStringLiteral("1.00"), " T0 ");
    Db::Exec(QStringLiteral("UPDATE sales_order SET Customer_No = ? WHERE Sales_Order_No = 1"), {QStringLiteral(" \u00C5B,1 ")});
    addInvoice(11, 1, QStringLiteral("2006-02-28T23:59:59.5"));
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Sales_Order_No, Manufacturer, Category, Quantity) "
                                   "VALUES (?, 1, ?, ?, ?)"),
                    {QStringLiteral("1"), QStringLiteral("CAF\u00C9"), QStringLiteral("\u0141\u20AC"), 2});
    addReleased(1, "2", "Acme", "PC");
    // Same maker and category as the first item with another one in between: the quantities 2 and
    // 1 are added up to 3, and the group stays where it first appeared.
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Sales_Order_No, Manufacturer, Category, Quantity) "
                                   "VALUES (?, 1, ?, ?, ?)"),
                    {QStringLiteral("3"), QStringLiteral("CAF\u00C9"), QStringLiteral("\u0141\u20AC"), 1});
    // Amounts that come to nothing give no line: the net is 0 and the carriage of 0.004 rounds to
    // 0, so its tax of 1 is not written either. The surcharge of 0.0094 is 0.008 net, which rounds
    // up to 0.01, and its tax of 0.0014 rounds to 0.
    addOrder(2, "ACC2", "0", "0", QStringLiteral("0.004"), QStringLiteral("1"), QStringLiteral("0.0094"), "");
    // Without an invoice date the line takes the clock's day, which is why the expected file shows
    // 09/01/2006 for invoice 12.
    addInvoice(12, 2, none);
    // A large amount must come out in full, without an exponent or grouping. The empty tax code
    // stays empty; it is a missing one that becomes T1, as credit note 21 shows.
    addOrder(3, "ACC3", "1234567.5", " 0.5 ", none, none, none, "");
    addInvoice(13, 3, QStringLiteral("2006-01-05"));
    addOrder(4, "ACC4", "10", "1.75", none, none, none);
    addInvoice(14, 4, QStringLiteral("2006-01-05 10:00:00"));
    // The details would run past 60 characters, so the first 44 are kept, which end in "CATEGO",
    // and the 16 characters of " + CHECK INVOICE" fill the rest.
    addReleased(4, "4", "MANUFACTURER-WITH-A-VERY-LONG-NAME", "CATEGORY, LONG'ER NAME", 12);
    addReleased(4, "5", "X", "Y");
    addOrder(5, "ACC5", "10", "1.75", none, none, none);
    // A date stored with slashes is refused, not guessed at, because its day and month could be
    // mistaken for each other. Only this invoice drops out, and the message names it.
    addInvoice(15, 5, QStringLiteral("05/01/2006"));
    // The carriage is rounded before it is added: 5.205 becomes 5.21, and with 100.1 that makes
    // 105.31. The missing carriage tax counts as nothing, so the tax stays -17.5.
    addCredit(21, " ACC1 ", "2006-03-01", "100.1", "-17.5", QStringLiteral("5.205"), none, none);
    // The tax of a credit note keeps four decimals while its carriage part is rounded to two:
    // 0.00015 becomes 0.0002, 0.005 becomes 0.01, and together they are 0.0102. The net is 0
    // because -0.005 rounds upwards to 0 and -0.00005 leaves nothing visible.
    addCredit(22, "X", "2006-12-31 08:00:00", "-0.00005", "0.00015", QStringLiteral("-0.005"), QStringLiteral("0.005"),
              QStringLiteral(" T9 "));
    Db::Exec(QStringLiteral("UPDATE credits SET Customer_No = ? WHERE Credit_No = 22"), {QStringLiteral("\u00D1 \u0141\r")});
    seams->saveFiles.enqueue(out("t.csv"));
    SageExport();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("These documents could not be exported and stay complete:\r\n"
                                                                "Invoice 15: Type mismatch (Invoice_Date)")});
    QFile f(out("t.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The literal is split after \xC5 because the compiler would otherwise take the B1 that
    // follows as more digits of the same hexadecimal escape.
    EXPECT_EQ(f.readAll(), QByteArray("SI,\xC5" "B1,4000,1,28/02/2006,'11', '3 CAF\xC9 ?\x80\t1 Acme PC\t',-3.12,T0,-0.54\r\n"
                                      "SI,\xC5" "B1,4100,0,28/02/2006,11: Carriage Amount,,2.35,T0,0.41,,\r\n"
                                      "SI,\xC5" "B1,4400,0,28/02/2006,11: Surcharge Amount,,0.85,T1,0.15,,\r\n"
                                      "SI,ACC2,4400,0,09/01/2006,12: Surcharge Amount,,0.01,T1,0,,\r\n"
                                      "SI,ACC3,4000,1,05/01/2006,'13', '',1234567.5,,0.5\r\n"
                                      "SI,ACC4,4000,1,05/01/2006,'14', '12 MANUFACTURER-WITH-A-VERY-LONG-NAME CATEGO + CHECK "
                                      "INVOICE',10,T1,1.75\r\n"
                                      "SC,ACC1,0020,1,01/03/2006,'21','Credit: 21',105.31,T1,-17.5\r\n"
                                      "SC,\xD1 ?,0020,1,31/12/2006,'22','Credit: 22',0,T9,0.0102\r\n"));
}

// The name chosen is taken for this export alone: a file or a folder that holds it
// already, or comes to hold it once the dialog has closed, is never replaced; the user
// is told and offered the next free name, and the export that lost the name leaves
// nothing behind.
TEST_F(ExportTest, AnExportNeverTakesANameAnotherFileOrFolderHolds)
{
    // With this set, the dialog returns the name it was offered once the queue is empty. Each case
    // therefore goes through two dialogs: the queued name that is refused, then the proposal.
    acceptProposals();
    const struct {
        const char *name;
        // The first flag makes the holder a folder instead of a file. The second lets the name
        // become taken only after the user has chosen it, when a check made in the dialog could no
        // longer notice.
        bool folder, afterTheDialog;
        const char *offered;
        bool empty; // as another export's file is while it takes its name
    } cases[] = {
        {"taken.csv", false, false, "taken-2.csv", false},
        {"folder.csv", true, false, "folder-2.csv", false},
        {"plain", false, false, "plain-2", false}, // a name typed without extension
        {"late.csv", false, true, "late-2.csv", false},
        {"late-empty.csv", false, true, "late-empty-2.csv", true},
    };
    int no = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++no;
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
        const QString held = out(c.name);
        auto hold = [&] {
            if (c.folder) QDir().mkdir(held);
            else WriteLines(held, c.empty ? QStringList() : QStringList{QStringLiteral("EARLIER")});
        };
        if (!c.afterTheDialog) hold();
        bool late = c.afterTheDialog;
        // The flag is cleared after the first step reported, so the name is taken once and the
        // second attempt, under the offered name, is left alone. The case depends on Reserved
        // being that first step. The hook refers to variables of this loop pass and has to be
        // removed before the pass ends.
        ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
            if (at == ExportStep::Reserved && late) hold();
            late = false;
        });
        // Drops what the previous case recorded, so that the counts of messages and dialogs below
        // belong to this case alone.
        seams->clear();
        seams->saveFiles.enqueue(held);
        SageExport();
        SetExportStepHook(std::move(previous));
        EXPECT_EQ(seams->messageTexts(), QStringList{alreadyExists(held)});
        ASSERT_EQ(seams->fileDialogs.size(), 2);
        EXPECT_EQ(seams->fileDialogs.at(1).fileName, out(c.offered));
        if (c.folder) EXPECT_TRUE(QFileInfo(held).isDir());
        else EXPECT_EQ(readFile(held), c.empty ? QString() : QStringLiteral("EARLIER\r\n"));
        // Comparing the text is not enough for the case with an empty holder, because reading
        // nothing does not show that the file is still there.
        EXPECT_TRUE(QFileInfo::exists(held));
        EXPECT_EQ(readFile(out(c.offered)), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(20 + no));
        EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_TRUE(workingFiles().isEmpty());
    }
}

// Another computer's export that this computer cannot finish (its lines out of reach
// here) holds the name: the proposal passes over it, and a user who types it is told
// whose it is and offered the next.
TEST_F(ExportTest, ANameAnUnfinishedExportHoldsIsNeitherProposedNorTaken)
{
    acceptProposals();
    auto line = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    const QString daily = out("transactions090106.csv");
    addOrder(100, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(100, 100, QStringLiteral("2006-01-05"));
    // Leaves behind what a stopped computer would: the documents marked, a row that claims the
    // daily name, and the lines in a working file.
    killedExport("WORKSTATION2", ExportStep::Committed, daily);
    ASSERT_EQ(workingFiles().size(), 1);
    // Moving the lines away and removing the target takes away both things from which this
    // computer could complete the export, so it can only report it. The name is now free on disk
    // and held by the row alone.
    ASSERT_TRUE(QDir().mkpath(out("away")));
    ASSERT_TRUE(QFile::rename(workingFiles().at(0), out("away/lines")));
    ASSERT_TRUE(QFile::remove(daily));
    const QString unfinished = QStringLiteral("WORKSTATION2 began a transactions export to %1 and did not finish it, and this "
                                              "computer cannot finish it because neither %1 nor the lines written for it can "
                                              "be found from this computer.\r\nIts documents are marked as uploaded and go "
                                              "into no other file until then.\r\nTo finish it, start the transactions export "
                                              "on WORKSTATION2.")
                                   .arg(daily);
    addOrder(101, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(1, 101, QStringLiteral("2006-01-05"));
    seams->clear();
    SageExport();
    EXPECT_EQ(seams->messageTexts(), QStringList{unfinished});
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    // No file has the daily name at this moment, so the "-2" shows that the proposal also looks at
    // the rows of unfinished exports and not just at the folder.
    EXPECT_EQ(seams->fileDialogs.at(0).fileName, out("transactions090106-2.csv"));
    EXPECT_EQ(readFile(out("transactions090106-2.csv")), line(1));

    addOrder(102, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(2, 102, QStringLiteral("2006-01-05"));
    seams->clear();
    seams->saveFiles.enqueue(daily);
    SageExport();
    // The report about the unfinished export comes first and is repeated at every export; the
    // refusal of the typed name follows once the dialog has returned it.
    EXPECT_EQ(seams->messageTexts(), (QStringList{unfinished, daily + QStringLiteral(" is the file of a transactions export that "
                                                                                     "WORKSTATION2 has not finished yet.\r\nSave "
                                                                                     "this export under another name.")}));
    ASSERT_EQ(seams->fileDialogs.size(), 2);
    // The proposal moves on to "-3" because "-2" is now the file of the export before.
    EXPECT_EQ(seams->fileDialogs.at(1).fileName, out("transactions090106-3.csv"));
    EXPECT_EQ(readFile(out("transactions090106-3.csv")), line(2));
    EXPECT_FALSE(QFile::exists(daily));
    EXPECT_EQ(pendingRows(), 1); // left to its own computer
    EXPECT_TRUE(workingFiles().isEmpty());
}

// Any name the folder takes is taken, its working file's name cut to fit; a folder this
// computer may not write to is named in the message, with what to do.
TEST_F(ExportTest, ANameTheFolderTakesIsTakenAndAFolderThatRefusesIsNamed)
{
    auto line = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    // 255 bytes each, the longest a name may be.
    const QString names[] = {QString(251, QLatin1Char('T')) + QStringLiteral(".csv"), QString(125, QChar(0xC9)) + QStringLiteral("T.csv")};
    int no = 0;
    for (const QString &name : names) {
        ++no;
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
        // Makes sure of the premise: with a file name encoding other than UTF-8 the second name
        // would be shorter and the case would prove nothing.
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        seams->clear();
        seams->saveFiles.enqueue(out(name));
        SageExport();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(readFile(out(name)), line(20 + no));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_TRUE(workingFiles().isEmpty());
    }

    const QString share = out("share");
    ASSERT_TRUE(QDir().mkpath(share));
    addOrder(30, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(40, 30, QStringLiteral("2006-01-05"));
    seams->clear();
    seams->saveFiles.enqueue(QDir(share).filePath(QStringLiteral("t.csv")));
    {
        // Read and execute without write lets the program look into the folder but not create an
        // entry in it, so the export fails when it makes its file.
        Held locked(share, QFile::ReadOwner | QFile::ExeOwner);
        SageExport();
    }
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: t.csv cannot be written in "
                                         "the folder %1 (Permission denied).\r\nSave the export in a folder this computer can "
                                         "write to, or have that folder put right, and export again.")
                              .arg(share)});
    EXPECT_EQ(status("invoice", "Invoice_No", 40), QStringLiteral("Complete"));
    EXPECT_EQ(pendingRows(), 0);
    // Hidden entries are counted as well, so a working file left under a hidden name would be
    // noticed.
    EXPECT_TRUE(QDir(share).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// On a disk with no block free, or one block free for a file that needs two: nothing is
// marked, no file is left or changed, and the message says which folder's disk is full.
// Once there is room, the same documents go out whole.
TEST_F(ExportTest, AFullDiskMarksNothingAndSaysWhichFolderIsFull)
{
    FullDisk disk(256 * 1024);
    SKIP_WITHOUT_FULL_DISK(disk);
    WriteLines(disk.filePath(QStringLiteral("earlier.csv")), {QStringLiteral("SI,EARLIER")});
    // Snapshot of names and contents, taken with one older file on the disk. The later comparison
    // thus shows both that nothing was added and that the older file was not touched.
    const QMap<QString, QByteArray> before = disk.files();
    const QString path = disk.filePath(QStringLiteral("transactions.csv"));
    int documents = 0;
    for (int blocks : {0, 1}) {
        SCOPED_TRACE(blocks);
        // The count carries on from one pass to the next: 9 invoices for the disk without room,
        // then 82 more to make 91. At 49 bytes a line, 91 lines are 4459 bytes, just over one
        // block of 4096.
        for (const int wanted = blocks ? 91 : 9; documents < wanted; ++documents) {
            addOrder(1000 + documents, "ACC-C1", "10", "1.75", QVariant(), QVariant(), QVariant());
            addInvoice(1 + documents, 1000 + documents, QStringLiteral("2006-01-05"));
        }
        ASSERT_TRUE(disk.leaveFree(blocks));
        // Checks that the text really needs more room than was left, so that the test does not
        // pass for the wrong reason on a disk with larger blocks.
        ASSERT_GT(FileBytes(QStringList(documents, QStringLiteral("SI,ACC-C1,4000,1,05/01/2006,'10', '',10,T1,1.75"))).size(),
                  blocks * disk.blockSize());
        seams->clear();
        seams->saveFiles.enqueue(path);
        SageExport();
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in OstrevanBas.SageExport : 75 : The disk that holds "
                                                                  "the folder \"%1\" is full: \"transactions.csv\" was not written")
                                                        .arg(disk.path())))
            << seams->lastMessage().toStdString();
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Status <> 'Complete'")).toInt(), 0);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM sales_order WHERE Status <> 'Complete'")).toInt(), 0);
        EXPECT_EQ(disk.files(), before);
        EXPECT_EQ(pendingRows(), 0);
    }
    // The documents are those of the failed attempts, not new ones: had either attempt marked some
    // of them, fewer lines than documents would come out here.
    ASSERT_TRUE(disk.leaveFree(8));
    seams->clear();
    seams->saveFiles.enqueue(path);
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(path).count(QStringLiteral("\r\n")), documents);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Status = 'Uploaded'")).toInt(), documents);
}

// The order of events is forced through files in the shared folder: the child makes "reserved",
// this process starts its export and makes "go", the child runs into the lock and makes "waiting",
// and only then does this process finish. Without these signals the two exports might simply run
// one after the other.
TEST_F(ExportTest, TwoWorkstationsExportingAtOnceTakeEachDocumentOnce)
{
    for (int no = 1; no <= 3; ++no) {
        addOrder(100 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(no, 100 + no, QStringLiteral("2006-01-05"));
        addReleased(100 + no, QByteArray::number(no).constData(), "ACME", "LAPTOP");
    }
    addCredit(61, "ACC001", "2006-01-07", "100", "17.5", QVariant(), QVariant());

    // The other workstation has reserved its file and waits; this one, inside its
    // export and holding the rows it has read, lets it go on and itself goes on only
    // once the other waits for its lock.
    struct Pausing : ScriptedSeams {
        QString folder;
        bool paused = false, otherWaited = false;
        int otherRows = -1;
        // The export asks for the time while it works, which gives the test a way in without a
        // hook. The first call made inside a transaction is the moment wanted, since the lock is
        // held then; later calls just return the clock.
        QDateTime now() override
        {
            if (!paused && Db::EngineInTransaction(Db::ControlCN())) {
                paused = true;
                // The other is running: its row is left to it.
                otherRows = Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_in_flight WHERE Computer = 'WORKSTATION2'")).toInt();
                touch(QDir(folder).filePath(QStringLiteral("go")));
                otherWaited = waitForFile(QDir(folder).filePath(QStringLiteral("waiting")));
            }
            return clock;
        }
    };
    // The seams own this object once it is installed, and the raw pointer stays good only until
    // the earlier provider is put back.
    auto *mine = new Pausing;
    mine->folder = dataFolder();
    mine->clock = seams->clock;
    mine->saveFiles.enqueue(out("mine.csv"));
    auto previous = Seams::install(std::unique_ptr<Seams::Provider>(mine));

    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(OtherWorkstationFolder), dataFolder());
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QCoreApplication::applicationFilePath(), ProgramEntries::Arguments("OtherWorkstationExportsWhenTold"));
    ASSERT_TRUE(other.waitForStarted());
    // The export may start only when the child has its row in place; otherwise the count of the
    // other workstation's rows could be 0.
    ASSERT_TRUE(waitForFile(out("reserved")));
    SageExport();
    // Everything needed later is copied out first, because putting the earlier provider back
    // destroys this one.
    const QStringList myMessages = mine->messageTexts();
    const bool paused = mine->paused, otherWaited = mine->otherWaited;
    const int otherRows = mine->otherRows;
    Seams::install(std::move(previous));
    ASSERT_TRUE(other.waitForFinished(HangLimitMs));
    const QString otherLog = QString::fromLocal8Bit(other.readAll());
    ASSERT_EQ(other.exitStatus(), QProcess::NormalExit) << otherLog.toStdString();
    ASSERT_EQ(other.exitCode(), 0) << otherLog.toStdString();
    // An exit code of 0 alone does not show that the entry was the thing that ran, so its closing
    // line is looked for too.
    ASSERT_TRUE(otherLog.contains(QStringLiteral("program entry OtherWorkstationExportsWhenTold finished"))) << otherLog.toStdString();
    EXPECT_TRUE(paused);
    // Shows that the two exports really met: the child found the lock taken while this one held
    // it.
    EXPECT_TRUE(otherWaited);
    EXPECT_EQ(otherRows, 1);

    EXPECT_TRUE(myMessages.isEmpty()) << myMessages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(readFile(out("other-messages.txt")), QString());
    // Every document in the first file; the second export found nothing left.
    EXPECT_EQ(readFile(out("mine.csv")),
              QStringLiteral("SI,ACC001,4000,1,05/01/2006,'1', '1 ACME LAPTOP\t',10,T1,1.75\r\n"
                             "SI,ACC001,4000,1,05/01/2006,'2', '1 ACME LAPTOP\t',10,T1,1.75\r\n"
                             "SI,ACC001,4000,1,05/01/2006,'3', '1 ACME LAPTOP\t',10,T1,1.75\r\n"
                             "SC,ACC001,0020,1,07/01/2006,'61','Credit: 61',100,T1,17.5\r\n"));
    EXPECT_EQ(readFile(out("other.csv")), QString());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM invoice WHERE Status = 'Uploaded'")).toInt(), 3);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM sales_order WHERE Status = 'Uploaded'")).toInt(), 3);
    EXPECT_EQ(status("credits", "Credit_No", 61), QStringLiteral("Uploaded"));
}

TEST_F(ExportTest, InvoiceAndCreditLinesFollowTheirAmounts)
{
    const QDate today(2006, 1, 9);
    // Builds one invoice with a few amounts changed and returns its lines as readable text, the
    // last line end cut off and the others shown as "|". The customer number holds a comma and a
    // line break, which would split the record if they were not removed, and it comes out as "A1".
    auto lines = [&](QVariant net, QVariant carriage, QVariant surcharge, QVariant date, const char *code = "T1") {
        InvoiceDocument d;
        d.invoiceNo = 7;
        d.customerNo = QStringLiteral("A,1\r\n");
        d.net = net;
        d.tax = QStringLiteral("1");
        d.carriageNet = carriage;
        d.carriageTax = carriage.isNull() ? QVariant() : QVariant(QStringLiteral("0.5"));
        d.surcharge = surcharge;
        d.invoiceDate = date;
        d.taxCode = QString::fromLatin1(code);
        QByteArray bytes;
        AppendInvoiceLines(bytes, d, {}, today);
        return QString::fromLatin1(bytes.chopped(2).replace("\r\n", "|"));
    };
    const QVariant none;
    // Zero, missing and negative extras are treated alike: carriage and surcharge get a line only
    // when they are above zero.
    EXPECT_EQ(lines("10", "0", none, "2006-01-05"), QStringLiteral("SI,A1,4000,1,05/01/2006,'7', '',10,T1,1"));
    EXPECT_EQ(lines("10", none, "0", "2006-01-05"), QStringLiteral("SI,A1,4000,1,05/01/2006,'7', '',10,T1,1"));
    EXPECT_EQ(lines("10", "-5", "-1", "2006-01-05"), QStringLiteral("SI,A1,4000,1,05/01/2006,'7', '',10,T1,1"));
    // A net of zero drops the goods line but not the carriage, so an invoice can consist of extras
    // alone.
    EXPECT_EQ(lines("0", "10", none, "2006-01-05"), QStringLiteral("SI,A1,4100,0,05/01/2006,7: Carriage Amount,,10,T1,0.5,,"));
    // A negative net is still written, unlike a negative extra. The missing date becomes the day
    // passed in, and the tax code T0 does not reach the surcharge line.
    EXPECT_EQ(lines("-3.125", none, "1.00", none, "T0"),
              QStringLiteral("SI,A1,4000,1,09/01/2006,'7', '',-3.12,T0,1|SI,A1,4400,0,09/01/2006,7: Surcharge Amount,,0.85,T1,0.15,,"));

    CreditDocument c{61, QStringLiteral("ACC001"), QStringLiteral("2006-01-07"), QStringLiteral("100.1"), QStringLiteral("17.5"),
                     QStringLiteral("5.2"), QVariant(), QVariant()};
    // Starting with text already in the buffer shows that a line is added at the end and that a
    // failed call leaves the buffer as it was.
    QByteArray credit("kept");
    AppendCreditLine(credit, c);
    EXPECT_EQ(credit, QByteArray("keptSC,ACC001,0020,1,07/01/2006,'61','Credit: 61',105.3,T1,17.5\r\n"));
    c.net = QVariant();
    // A missing net is an error and not zero; the missing carriage tax and tax code in the same
    // record are allowed and give 17.5 and T1.
    EXPECT_THROW(AppendCreditLine(credit, c), AppError);
    EXPECT_TRUE(credit.endsWith("17.5\r\n")); // nothing added
}

TEST_F(ExportTest, DetailsTextGroupsWithCaseAndCutsAtSixty)
{
    auto rel = [](const char *m, const char *c, int q = 1) {
        return ReleasedLine{QString::fromLatin1(m), QString::fromLatin1(c), q};
    };
    EXPECT_EQ(DetailsText({rel("ACME", "LAPTOP"), rel("ACME", "LAPTOP", 2), rel("ACME", "MONITOR")}),
              QStringLiteral("3 ACME LAPTOP\t1 ACME MONITOR\t"));
    // Descriptions that differ only in case stay apart, so each has its own count.
    EXPECT_EQ(DetailsText({rel("ACME", "LAPTOP"), rel("Acme", "LAPTOP")}), QStringLiteral("1 ACME LAPTOP\t1 Acme LAPTOP\t"));
    // Apostrophes and commas are taken out because the details stand between apostrophes in a line
    // separated by commas.
    EXPECT_EQ(DetailsText({rel("O'Neil, Ltd", "PC")}), QStringLiteral("1 ONeil Ltd PC\t"));
    // "1 " + m + " " + c + Tab: 60 characters stay, 61 are cut to 44 + " + CHECK INVOICE".
    const QString m56(55, QLatin1Char('M'));
    // The constant holds 55 letters, so the text is 2 + 55 + 1 + 1 + 1 = 60 characters and stays
    // whole. The next check adds one letter and tips it over the limit.
    const QString sixty = DetailsText({ReleasedLine{m56, QStringLiteral("C"), 1}});
    EXPECT_EQ(sixty.size(), 60);
    EXPECT_TRUE(sixty.endsWith(QLatin1Char('\t')));
    const QString cut = DetailsText({ReleasedLine{m56 + QLatin1Char('M'), QStringLiteral("C"), 1}});
    EXPECT_EQ(cut, (QStringLiteral("1 ") + m56).left(44) + QStringLiteral(" + CHECK INVOICE"));
    EXPECT_EQ(cut.size(), 60);
    EXPECT_THROW(DetailsText({ReleasedLine{QVariant(), QStringLiteral("C"), 1}}), AppError);
}

TEST_F(ExportTest, NothingIsMarkedUnlessTheFileAndEveryMarkSucceed)
{
    addOrder(10, "ACC001", "100", "17.5", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    addCredit(30, "ACC001", "2006-01-06", "5", "0.88", QVariant(), QVariant());

    // Nothing is queued and proposals are not accepted in this test, so the dialog returns no name
    // and the export ends quietly.
    SageExport(); // cancelled
    EXPECT_TRUE(seams->messages.isEmpty());

    seams->saveFiles.enqueue(out("no-such-folder/t.csv"));
    SageExport();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in OstrevanBas.SageExport : 75 : ")));
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Complete"));

    // The trigger lets the invoice and the order be marked but refuses the credit note. The marks
    // belong together, so the failure of one has to undo the others and leave no file.
    Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON credits BEGIN SELECT RAISE(ABORT, 'held'); END"));
    seams->saveFiles.enqueue(out("t.csv"));
    SageExport();
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in OstrevanBas.SageExport : "))) << seams->lastMessage().toStdString();
    EXPECT_FALSE(QFile::exists(out("t.csv"))); // nothing marked, so no file either
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Complete"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 10), QStringLiteral("Complete"));
    EXPECT_EQ(status("credits", "Credit_No", 30), QStringLiteral("Complete"));
}

// A completed credit or invoice without customer or amounts (older data) cannot be
// written: it is named, stays complete with its order, and the other documents go out.
TEST_F(ExportTest, ADocumentThatCannotBeWrittenIsNamedAndTheRestGoOut)
{
    addOrder(10, "ACC001", "100", "17.5", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    // Inserted directly so that Customer_No stays null; the credit note below also lacks its
    // amounts.
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Net, Tax, Tax_Code, Status) VALUES (11, '5', '1', 'T1', 'Complete')"));
    addInvoice(21, 11, QStringLiteral("2006-01-05"));
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Credit_Date, Status) VALUES (62, '2006-01-06', 'Complete')"));
    addCredit(63, "ACC001", "2006-01-06", "5", "0.88", QVariant(), QVariant());
    seams->saveFiles.enqueue(out("t.csv"));
    SageExport();
    ASSERT_EQ(seams->messages.size(), 1);
    // One line for each document, with the first field that stopped it: credit note 62 has no
    // amounts either, yet only its customer is named.
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("These documents could not be exported and stay complete:\r\n"
                                                   "Invoice 21: Invalid use of Null (Customer_No)\r\n"
                                                   "Credit note 62: Invalid use of Null (Customer_No)"));
    EXPECT_EQ(readFile(out("t.csv")), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'20', '',100,T1,17.5\r\n"
                                                     "SC,ACC001,0020,1,06/01/2006,'63','Credit: 63',5,T1,0.88\r\n"));
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("invoice", "Invoice_No", 21), QStringLiteral("Complete"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 11), QStringLiteral("Complete"));
    EXPECT_EQ(status("credits", "Credit_No", 63), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("credits", "Credit_No", 62), QStringLiteral("Complete"));
    // The list of documents taken for an export must be empty afterwards, including the entries of
    // those that were refused.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_documents")).toInt(), 0);
}

TEST_F(ExportTest, CustomerLinesInBothForms)
{
    // The two forms differ in their quotes, double here and single for new customers. The missing
    // Credit_Terms becomes "Agreed", and the limit of 500 is written with two decimals.
    EXPECT_EQ(CustomerLine(smith(), CustomerLineForm::AllCustomers),
              QStringLiteral("A1,SMITH LTD,\"1 Mill Lane\",\"\",\"Leeds\",\"\",\"LS1 1AA\",\"J Smith\",\"0113 000\",\"\",Open Account,"
                             "Rep 1,Region 1,0,,0.00,0.00,0.00,500.00,Agreed,30,0.00,0020,T1,\"\",\"\",\"\",\"\",0,30,1"));
    EXPECT_EQ(CustomerLine(smith(), CustomerLineForm::NewCustomers),
              QStringLiteral("A1,SMITH LTD,'1 Mill Lane','','Leeds','','LS1 1AA','J Smith','0113 000','',Open Account,Rep 1,"
                             "Region 1,0,,0.00,0.00,0.00,500.00,Agreed,30,0.00,0020,T1,'','','','',0,30,1"));
    QVariantMap c = smith();
    c.insert(QStringLiteral("Account_Name"), QStringLiteral(" O'NEIL, SONS "));
    c.insert(QStringLiteral("Street"), QStringLiteral("1, Mill Lane"));
    c.insert(QStringLiteral("Street_1"), QStringLiteral("Line\r\nTwo \"B\""));
    c.insert(QStringLiteral("Phone_No"), QStringLiteral("0113, 000"));
    c.insert(QStringLiteral("Credit_Limit"), QStringLiteral("1234.5"));
    c.insert(QStringLiteral("Credit_Terms"), QStringLiteral(" 30 DAYS "));
    // Splitting at commas works only because commas inside the values are removed; one left over
    // would raise the count above 31.
    const QStringList all = CustomerLine(c, CustomerLineForm::AllCustomers).split(QLatin1Char(','));
    ASSERT_EQ(all.size(), 31);
    EXPECT_EQ(all.at(1), QStringLiteral("O'NEIL SONS"));
    EXPECT_EQ(all.at(2), QStringLiteral("\"1 Mill Lane\""));
    // Line breaks and double quotes are dropped without a blank in their place, hence "LineTwo B".
    EXPECT_EQ(all.at(3), QStringLiteral("\"LineTwo B\""));
    EXPECT_EQ(all.at(18), QStringLiteral("1234.50"));
    EXPECT_EQ(all.at(19), QStringLiteral("30 DAYS"));
    const QStringList fresh = CustomerLine(c, CustomerLineForm::NewCustomers).split(QLatin1Char(','));
    ASSERT_EQ(fresh.size(), 31);
    // The apostrophe is lost in this form, where it serves as the quote, and is kept in the other.
    EXPECT_EQ(fresh.at(1), QStringLiteral("ONEIL SONS"));
    EXPECT_EQ(fresh.at(8), QStringLiteral("'0113 000'"));
    // Null and empty are not the same for the credit terms: null gives "Agreed" as above, an empty
    // text stays empty. A missing limit becomes 0.00.
    c.insert(QStringLiteral("Credit_Limit"), QVariant());
    c.insert(QStringLiteral("Credit_Terms"), QString());
    const QStringList empties = CustomerLine(c, CustomerLineForm::AllCustomers).split(QLatin1Char(','));
    EXPECT_EQ(empties.at(18), QStringLiteral("0.00"));
    EXPECT_EQ(empties.at(19), QString());
    EXPECT_EQ(Windows1252(QStringLiteral("£€é\u0141")), QByteArray("\xA3\x80\xE9?"));
}

TEST_F(ExportTest, AllAndNewCustomerExports)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    addCustomer(smith());
    QVariantMap known = smith();
    known.insert(QStringLiteral("Account_No"), QStringLiteral("K1"));
    addCustomer(known);
    QVariantMap nameless = smith();
    nameless.insert(QStringLiteral("Account_No"), QStringLiteral("N1"));
    nameless.insert(QStringLiteral("Account_Name"), QVariant());
    addCustomer(nameless);
    QVariantMap supplier = smith();
    supplier.insert(QStringLiteral("Account_No"), QStringLiteral("S1"));
    addCustomer(supplier, "Supplier");
    addLedgerRow(QStringLiteral("SALES_LEDGER"), {{QStringLiteral("ACCOUNT_REF"), QStringLiteral("K1")}});

    seams->saveFiles.enqueue(out("all.csv"));
    ExportAllCustomers();
    EXPECT_EQ(seams->fileDialogs.last().fileName, out("Customer_090106_14_05.csv"));
    // The three lines are A1, K1 and N1: the full export includes the customer without a name and
    // the one already in the ledger, and leaves out the supplier.
    EXPECT_EQ(readFile(out("all.csv")).count(QStringLiteral("\r\n")), 3);

    seams->saveFiles.enqueue(out("new.csv"));
    ExportNewCustomers();
    EXPECT_EQ(seams->fileDialogs.last().fileName, out("customers090106.csv"));
    // Only A1 is left, since K1 is already in the ledger and N1 has no account name, which the
    // message reports.
    EXPECT_EQ(readFile(out("new.csv")),
              QStringLiteral("A1,SMITH LTD,'1 Mill Lane','','Leeds','','LS1 1AA','J Smith','0113 000','',Open Account,Rep 1,"
                             "Region 1,0,,0.00,0.00,0.00,500.00,Agreed,30,0.00,0020,T1,'','','','',0,30,1\r\n"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("These customers have no account name and were not exported: N1"));
}

// The kept-out list is read whether the file is in the ANSI code page or was saved
// again by an editor as UTF-8 or UTF-16 with its byte-order mark. The ANSI page is
// Windows-1252, not Latin-1: the two differ in 0x80-0x9F, where the typographic
// apostrophe of O’NEILL lies (0x92).
TEST_F(ExportTest, KeptOutAccountsAreReadInEveryEncodingAnEditorSaves)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    for (const QString &no : {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("D\u00C94"), QStringLiteral("O\u2019NEILL")}) {
        QVariantMap c = smith();
        c.insert(QStringLiteral("Account_No"), no);
        addCustomer(c);
    }
    const QString lines = QStringLiteral("B2\r\nD\u00C94\r\nO\u2019NEILL\r\n");
    auto utf16 = [&](QStringConverter::Encoding e) { return QByteArray(QStringEncoder(e, QStringConverter::Flag::WriteBom).encode(lines)); };
    // The ANSI literal is split after \xC9 because the digit 4 that follows would be read as part
    // of the escape.
    const QList<QPair<const char *, QByteArray>> files = {
        {"ANSI", QByteArray("B2\r\nD\xC9" "4\r\nO\x92NEILL\r\n")},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + lines.toUtf8()},
        {"UTF-16 LE with mark", utf16(QStringConverter::Utf16LE)},
        {"UTF-16 BE with mark", utf16(QStringConverter::Utf16BE)},
    };
    for (const auto &[name, bytes] : files) {
        SCOPED_TRACE(name);
        QFile f(ExcludesPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const ExportChoice choice = PrepareExportChoice();
        EXPECT_EQ(choice.exclude, QStringList({QStringLiteral("B2"), QStringLiteral("D\u00C94"), QStringLiteral("O\u2019NEILL")}));
        // A1 is the only account not listed. A name decoded wrongly would match no customer, and
        // that customer would turn up here.
        EXPECT_EQ(choice.exportList, QStringList({QStringLiteral("A1")}));
    }
}

TEST_F(ExportTest, SelectiveExportRemembersWhatIsKeptOut)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    // Stored out of order on purpose, so that the sorted lists below do not merely repeat the
    // order of insertion.
    for (const char *no : {"C3", "A1", "B2", "D4", "K1"}) {
        QVariantMap c = smith();
        c.insert(QStringLiteral("Account_No"), QString::fromLatin1(no));
        addCustomer(c);
    }
    addLedgerRow(QStringLiteral("SALES_LEDGER"), {{QStringLiteral("ACCOUNT_REF"), QStringLiteral("K1")}});
    // Exact lines count; a trailing blank or another case keeps nothing out; K1 is in the ledger.
    WriteLines(ExcludesPath(), {QStringLiteral("B2"), QStringLiteral("c3 "), QStringLiteral("d4"), QStringLiteral("K1")});
    AccountsLinkUi::PrepareCustomerExport();
    auto *w = Forms::Find<frmExportContacts>(QStringLiteral("frmExportContacts"));
    ASSERT_NE(w, nullptr);
    auto texts = [](QListWidget *l) {
        QStringList s;
        for (int i = 0; i < l->count(); ++i) s << l->item(i)->text();
        return s;
    };
    // Despite its name, lstOut holds the customers that will be exported, while lstKeep holds
    // those kept out of the file. The button cbtIn moves the selected one from lstOut to lstKeep.
    EXPECT_EQ(texts(w->lstKeep), QStringList({QStringLiteral("B2")}));
    EXPECT_EQ(texts(w->lstOut), QStringList({QStringLiteral("A1"), QStringLiteral("C3"), QStringLiteral("D4")}));
    EXPECT_FALSE(w->cbtOut->isEnabled());
    w->cbtIn->click(); // disabled until the list is clicked
    EXPECT_EQ(w->lstKeep->count(), 1);
    w->lstOut->setCurrentRow(2); // D4 kept out
    // The signal is sent by hand because setting the current row in code does not count as a
    // click, and it is the click that enables the button.
    Q_EMIT w->lstOut->itemClicked(w->lstOut->currentItem());
    w->cbtIn->click();
    EXPECT_EQ(texts(w->lstKeep), QStringList({QStringLiteral("B2"), QStringLiteral("D4")}));

    w->cbtExport->click(); // the dialog cancelled: the list is saved, the window stays
    // The file is rewritten from the list on screen, so lines that matched no customer on offer,
    // such as "c3 " and K1, are gone from it.
    EXPECT_EQ(readFile(ExcludesPath()), QStringLiteral("B2\r\nD4\r\n"));
    ASSERT_EQ(Forms::Find<frmExportContacts>(QStringLiteral("frmExportContacts")), w);
    seams->saveFiles.enqueue(out("chosen.csv"));
    w->cbtExport->click();
    const QString file = readFile(out("chosen.csv"));
    EXPECT_TRUE(file.startsWith(QStringLiteral("A1,SMITH LTD,\"1 Mill Lane\"")));
    // Of the four customers on offer, two were kept out, which leaves A1 and C3.
    EXPECT_EQ(file.count(QStringLiteral("\r\n")), 2);
    EXPECT_TRUE(file.contains(QStringLiteral("\r\nC3,")));
    EXPECT_EQ(Forms::Find<frmExportContacts>(QStringLiteral("frmExportContacts")), nullptr);
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
}

TEST_F(ExportTest, TheLinkProgramStartsThroughTheDesktopLauncher)
{
    // The desktop's launcher behind the scripted boxes.
    struct Desktop : ScriptedSeams {
        std::unique_ptr<Seams::Provider> real = MakeDesktopSeams();
        bool startProgram(const QString &p, const QStringList &a, const QString &d) override { return real->startProgram(p, a, d); }
    };
    auto *desktop = new Desktop;
    auto previous = Seams::install(std::unique_ptr<Seams::Provider>(desktop));
    const QString marker = out("started.txt");
    QFile script(AccountsLinkProgram());
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script appends instead of overwriting, so the number of lines tells how often it was
    // started.
    script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RunAccountsLink();
    RunAccountsLink();
    EXPECT_EQ(desktop->messageTexts(), QStringList({QStringLiteral("Process Completed"), QStringLiteral("Process Completed")}));
    // Each started on its own: they have run once both have written.
    EXPECT_TRUE(Eventually([&] { return readFile(marker).count(QStringLiteral("run")) >= 2; }));
    // The wait above is satisfied by two or more runs; this check rules out a start too many.
    EXPECT_EQ(readFile(marker).count(QStringLiteral("run")), 2);
    Seams::install(std::move(previous));
}

TEST_F(ExportTest, EveryEntryPointNeedsASignedInAdministrator)
{
    AccountsLinkUi::RegisterAccountsLinkOpeners();
    // User and administrator flag are global and would otherwise carry over into the tests that
    // follow, so they are saved here and put back at the end.
    const QString savedUser = OstrevanBas::CurrentUser;
    const bool savedAdmin = OstrevanBas::IsAdmin;
    OstrevanBas::CurrentUser = QStringLiteral("ann");
    OstrevanBas::IsAdmin = false;
    // Each opener is known and returns true even when access is refused. The refusal shows in the
    // messages, one for each of the eight, and in the absence of any file dialog.
    for (const char *word : {"Sage Connect", "Import Sage Customers", "Import Sage Suppliers", "Import Sage Contacts",
                             "Select Customers to Export", "Export All Customers", "Export New Customers", "Export Transactions"})
        EXPECT_TRUE(Openers::Open(QString::fromLatin1(word))) << word;
    EXPECT_EQ(seams->messages.size(), 8);
    EXPECT_TRUE(seams->fileDialogs.isEmpty());
    OstrevanBas::IsAdmin = true;
    seams->clear();
    // The same entry with the flag set gets as far as the dialog, which shows that the refusals
    // came from the missing right.
    Openers::Open(QStringLiteral("Export Transactions")); // cancelled dialog, quietly
    EXPECT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_TRUE(seams->messages.isEmpty());
    OstrevanBas::CurrentUser = savedUser;
    OstrevanBas::IsAdmin = savedAdmin;
}
