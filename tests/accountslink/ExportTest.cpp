#include "accountslink/LedgerFixture.h"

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
#include "support/ProgramEntries.h"
#include "support/TestRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStringConverter>
#include <QThread>

#include <linux/capability.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace AccountsLink;

namespace {

void addOrder(int no, const char *customer, const char *net, const char *tax, QVariant carrNet, QVariant carrTax,
              QVariant surcharge, const char *taxCode = "T1")
{
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Net, Tax, Carriage_Net, Carriage_Tax, "
                            "Surcharge, Tax_Code, CarrTax_Code, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'T9', 'Complete')"),
             {no, QString::fromLatin1(customer), QString::fromLatin1(net), QString::fromLatin1(tax), carrNet, carrTax, surcharge,
              QString::fromLatin1(taxCode)});
}

void addInvoice(int no, int order, QVariant date, const char *status = "Complete")
{
    Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No, Invoice_Date, Status, Customer_No) VALUES (?, ?, ?, ?, 'IGNORED')"),
             {no, order, date, QString::fromLatin1(status)});
}

void addReleased(int order, const char *barcode, const char *manufacturer, const char *category, int quantity = 1)
{
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Sales_Order_No, Manufacturer, Category, Quantity) VALUES (?, ?, ?, ?, ?)"),
                    {QString::fromLatin1(barcode), order, QString::fromLatin1(manufacturer), QString::fromLatin1(category), quantity});
}

void addCredit(int no, const char *customer, const char *date, const char *net, const char *tax, QVariant carrNet,
               QVariant carrTax, QVariant taxCode = QStringLiteral("T1"))
{
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, "
                            "Tax_Code, Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Complete')"),
             {no, QString::fromLatin1(customer), QString::fromLatin1(date), QString::fromLatin1(net), QString::fromLatin1(tax),
              carrNet, carrTax, taxCode});
}

QString status(const char *table, const char *key, int no)
{
    return Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)), {no}));
}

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

void addCustomer(const QVariantMap &values, const char *type = "Customer")
{
    TestRows::AddContact(values.value(QStringLiteral("Account_No")).toString(), QString::fromLatin1(type), values);
}

// Waits up to 20 s for a file another process creates.
bool waitForFile(const QString &path)
{
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path)) {
        if (t.elapsed() > 20000) return false;
        QThread::msleep(2);
    }
    return true;
}

void touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

const char *OtherWorkstationFolder = "OSTREVAN_OTHER_WORKSTATION";

// What a user could not do to a folder's files, made to hold for this thread: a folder
// of these permissions, or one file in it that only its owner, another user, removes.
// A test run as root passes every permission, a power it sets aside for the object's life.
class Held {
public:
    Held(const QString &folder, QFile::Permissions permissions) : m_folder(folder)
    {
        setAside();
        QFile::setPermissions(folder, permissions);
    }
    Held(const QString &folder, const QString &file) : m_folder(folder), m_file(file)
    {
        const QByteArray f = QFile::encodeName(folder), one = QFile::encodeName(file);
        if (chown(f.constData(), Nobody, Nobody) != 0 || chmod(f.constData(), 01777) != 0 || chown(one.constData(), Nobody, Nobody) != 0)
            ADD_FAILURE() << "cannot hand " << one.constData() << " to another user";
        setAside();
    }
    ~Held()
    {
        syscall(SYS_capset, &m_header, m_saved);
        const QByteArray f = QFile::encodeName(m_folder), one = QFile::encodeName(m_file);
        if (!m_file.isEmpty() && (chown(f.constData(), 0, 0) != 0 || chown(one.constData(), 0, 0) != 0)) ADD_FAILURE() << "owners not restored";
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    void setAside()
    {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &m_header, lowered);
    }
    QString m_folder, m_file;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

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
    seams->hostName = QStringLiteral("WORKSTATION2");
    seams->clock = QDateTime(QDate(2006, 1, 9), QTime(14, 6));
    seams->saveFiles.enqueue(QDir(folder).filePath(QStringLiteral("other.csv")));
    Db::SetDataFolder(folder);
    Db::SetDBConnection();
    static QString waiting;
    waiting = QDir(folder).filePath(QStringLiteral("waiting"));
    // Asked by the engine each time the lock is held by the other; 30 s at most.
    sqlite3_busy_handler(
        Db::Handle(Db::ControlCN()),
        [](void *, int count) {
            if (count == 0) touch(waiting);
            QThread::msleep(1);
            return count < 30000 ? 1 : 0;
        },
        nullptr);
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at != ExportStep::Reserved) return;
        touch(QDir(folder).filePath(QStringLiteral("reserved")));
        ASSERT_TRUE(waitForFile(QDir(folder).filePath(QStringLiteral("go"))));
    });
    SageExport();
    SetExportStepHook(std::move(previous));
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
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), ProgramEntries::Arguments(c.entry));
        ASSERT_TRUE(p.waitForFinished(30000)) << c.entry;
        const QString log = QString::fromLocal8Bit(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << c.entry;
        EXPECT_EQ(p.exitCode(), c.code) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.said))) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("[==========]"))) << "the tests ran instead: " << log.toStdString();
    }
}

class ExportTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        seams->clock = QDateTime(QDate(2006, 1, 9), QTime(14, 5));
    }
    QString out(const char *name) const { return QDir(dataFolder()).filePath(QLatin1String(name)); }
    QString out(const QString &name) const { return QDir(dataFolder()).filePath(name); }
    // The working files left in a folder, with their paths.
    QStringList workingFiles(const QString &folder = QString()) const
    {
        const QDir dir(folder.isEmpty() ? dataFolder() : folder);
        QStringList paths;
        for (const QString &name : dir.entryList({QStringLiteral("*.exporting")}, QDir::Files | QDir::Hidden)) paths << dir.filePath(name);
        return paths;
    }
    int pendingRows() const { return Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_in_flight")).toInt(); }
    // The user takes whatever name the save dialog proposes.
    void acceptProposals()
    {
        seams->onSaveFile = [this](const Seams::FileChoice &c) {
            if (seams->saveFiles.isEmpty()) seams->saveFiles.enqueue(c.fileName);
        };
    }
    struct Killed {};
    // The export of a computer, on a connection of its own, killed at a step: its open
    // transaction rolled back, its connection closed, nothing cleaned up.
    void killedExport(const char *computer, ExportStep step, const QString &path)
    {
        const QString here = seams->hostName;
        seams->hostName = QLatin1String(computer);
        ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
            if (at == step) throw Killed{};
        });
        seams->saveFiles.enqueue(path);
        EXPECT_THROW(SageExport(secondWorkstation()), Killed);
        SetExportStepHook(std::move(previous));
        Db::CloseConnection(QStringLiteral("Workstation2"));
        seams->hostName = here;
    }
    static QString alreadyExists(const QString &path)
    {
        return path + QStringLiteral(" already exists. An export never replaces an earlier export's file: the accounts "
                                     "package may not have imported it yet.\r\nSave this export under another name.");
    }
};

TEST_F(ExportTest, TransactionsFileHoldsTheDocumentsOnceAndMarksThem)
{
    addOrder(1234, " ACC001 ", "850", "148.75", QStringLiteral("10"), QStringLiteral("1.75"), QStringLiteral("23.5"));
    addInvoice(517, 1234, QStringLiteral("2006-01-05 10:00:00"));
    addReleased(1234, "1", "ACME", "LAPTOP");
    addReleased(1234, "2", "ACME", "MONITOR");
    addReleased(1234, "3", "ACME", "LAPTOP");
    addCredit(61, "ACC001", "2006-01-07", "100", "17.5", QStringLiteral("5"), QStringLiteral("0.88"));
    addInvoice(600, 999, QStringLiteral("2006-01-05")); // its order is gone
    const QString path = out("transactions.csv");
    seams->saveFiles.enqueue(path);
    SageExport();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_EQ(seams->fileDialogs.at(0).fileName, out("transactions090106.csv"));
    EXPECT_EQ(readFile(path),
              QStringLiteral("SI,ACC001,4000,1,05/01/2006,'517', '2 ACME LAPTOP\t1 ACME MONITOR\t',850,T1,148.75\r\n"
                             "SI,ACC001,4100,0,05/01/2006,517: Carriage Amount,,10,T1,1.75,,\r\n"
                             "SI,ACC001,4400,0,05/01/2006,517: Surcharge Amount,,20,T1,3.5,,\r\n"
                             "SC,ACC001,0020,1,07/01/2006,'61','Credit: 61',105,T1,18.38\r\n"));
    EXPECT_EQ(status("invoice", "Invoice_No", 517), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 1234), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("credits", "Credit_No", 61), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("invoice", "Invoice_No", 600), QStringLiteral("Complete"));

    // The next export may not replace this file, which the package may not have read
    // yet (nor would the dialog ask to): it is told so and offered another name.
    EXPECT_FALSE(seams->fileDialogs.at(0).confirmReplace);
    const QString first = readFile(path);
    seams->saveFiles.enqueue(path);
    acceptProposals();
    SageExport();
    EXPECT_EQ(seams->messageTexts(), QStringList{alreadyExists(path)});
    ASSERT_EQ(seams->fileDialogs.size(), 3);
    EXPECT_EQ(seams->fileDialogs.at(2).fileName, out("transactions-2.csv"));
    EXPECT_EQ(readFile(path), first);
    EXPECT_EQ(readFile(out("transactions-2.csv")), QString());
}

// Non-ASCII text reaches the file as the package's Windows-1252 bytes; what that code
// page lacks is written "?".
TEST_F(ExportTest, TheTransactionsFileIsWindows1252)
{
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Sales_Order_No, Manufacturer, Category, Quantity) "
                                   "VALUES ('1', 10, ?, ?, 1)"),
                    {QStringLiteral("CAF\u00C9"), QStringLiteral("\u20AC\u00A3 \u0141ADY")});
    seams->saveFiles.enqueue(out("t.csv"));
    SageExport();
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    QFile f(out("t.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("SI,ACC001,4000,1,05/01/2006,'20', '1 CAF\xC9 \x80\xA3 ?ADY\t',10,T1,1.75\r\n"));
}

// The name chosen is taken for this export alone: a file or a folder that holds it
// already, or comes to hold it once the dialog has closed, is never replaced; the user
// is told and offered the next free name, and the export that lost the name leaves
// nothing behind.
TEST_F(ExportTest, AnExportNeverTakesANameAnotherFileOrFolderHolds)
{
    acceptProposals();
    const struct {
        const char *name;
        bool folder, afterTheDialog;
        const char *offered;
    } cases[] = {
        {"taken.csv", false, false, "taken-2.csv"},
        {"folder.csv", true, false, "folder-2.csv"},
        {"plain", false, false, "plain-2"}, // a name typed without extension
        {"late.csv", false, true, "late-2.csv"},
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
            else WriteLines(held, {QStringLiteral("EARLIER")});
        };
        if (!c.afterTheDialog) hold();
        ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
            if (at == ExportStep::Reserved && c.afterTheDialog) hold();
        });
        seams->clear();
        seams->saveFiles.enqueue(held);
        SageExport();
        SetExportStepHook(std::move(previous));
        EXPECT_EQ(seams->messageTexts(), QStringList{alreadyExists(held)});
        ASSERT_EQ(seams->fileDialogs.size(), 2);
        EXPECT_EQ(seams->fileDialogs.at(1).fileName, out(c.offered));
        if (c.folder) EXPECT_TRUE(QFileInfo(held).isDir());
        else EXPECT_EQ(readFile(held), QStringLiteral("EARLIER\r\n"));
        EXPECT_EQ(readFile(out(c.offered)), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(20 + no));
        EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_TRUE(workingFiles().isEmpty());
    }
}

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
        QDateTime now() override
        {
            if (!paused && Db::EngineInTransaction(Db::ControlCN())) {
                paused = true;
                touch(QDir(folder).filePath(QStringLiteral("go")));
                otherWaited = waitForFile(QDir(folder).filePath(QStringLiteral("waiting")));
            }
            return clock;
        }
    };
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
    ASSERT_TRUE(waitForFile(out("reserved")));
    SageExport();
    const QStringList myMessages = mine->messageTexts();
    const bool paused = mine->paused, otherWaited = mine->otherWaited;
    Seams::install(std::move(previous));
    ASSERT_TRUE(other.waitForFinished(60000));
    const QString otherLog = QString::fromLocal8Bit(other.readAll());
    ASSERT_EQ(other.exitStatus(), QProcess::NormalExit) << otherLog.toStdString();
    ASSERT_EQ(other.exitCode(), 0) << otherLog.toStdString();
    ASSERT_TRUE(otherLog.contains(QStringLiteral("program entry OtherWorkstationExportsWhenTold finished"))) << otherLog.toStdString();
    EXPECT_TRUE(paused);
    EXPECT_TRUE(otherWaited);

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
        return InvoiceLines(d, {}, today).join(QLatin1Char('|'));
    };
    const QVariant none;
    EXPECT_EQ(lines("10", "0", none, "2006-01-05"), QStringLiteral("SI,A1,4000,1,05/01/2006,'7', '',10,T1,1"));
    EXPECT_EQ(lines("10", none, "0", "2006-01-05"), QStringLiteral("SI,A1,4000,1,05/01/2006,'7', '',10,T1,1"));
    EXPECT_EQ(lines("10", "-5", "-1", "2006-01-05"), QStringLiteral("SI,A1,4000,1,05/01/2006,'7', '',10,T1,1"));
    EXPECT_EQ(lines("0", "10", none, "2006-01-05"), QStringLiteral("SI,A1,4100,0,05/01/2006,7: Carriage Amount,,10,T1,0.5,,"));
    EXPECT_EQ(lines("-3.125", none, "1.00", none, "T0"),
              QStringLiteral("SI,A1,4000,1,09/01/2006,'7', '',-3.12,T0,1|SI,A1,4400,0,09/01/2006,7: Surcharge Amount,,0.85,T1,0.15,,"));

    CreditDocument c{61, QStringLiteral("ACC001"), QStringLiteral("2006-01-07"), QStringLiteral("100.1"), QStringLiteral("17.5"),
                     QStringLiteral("5.2"), QVariant(), QVariant()};
    EXPECT_EQ(CreditLine(c), QStringLiteral("SC,ACC001,0020,1,07/01/2006,'61','Credit: 61',105.3,T1,17.5"));
    c.net = QVariant();
    EXPECT_THROW(CreditLine(c), AppError);
}

TEST_F(ExportTest, DetailsTextGroupsWithCaseAndCutsAtSixty)
{
    auto rel = [](const char *m, const char *c, int q = 1) {
        return ReleasedLine{QString::fromLatin1(m), QString::fromLatin1(c), q};
    };
    EXPECT_EQ(DetailsText({rel("ACME", "LAPTOP"), rel("ACME", "LAPTOP", 2), rel("ACME", "MONITOR")}),
              QStringLiteral("3 ACME LAPTOP\t1 ACME MONITOR\t"));
    EXPECT_EQ(DetailsText({rel("ACME", "LAPTOP"), rel("Acme", "LAPTOP")}), QStringLiteral("1 ACME LAPTOP\t1 Acme LAPTOP\t"));
    EXPECT_EQ(DetailsText({rel("O'Neil, Ltd", "PC")}), QStringLiteral("1 ONeil Ltd PC\t"));
    // "1 " + m + " " + c + Tab: 60 characters stay, 61 are cut to 44 + " + CHECK INVOICE".
    const QString m56(55, QLatin1Char('M'));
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

    SageExport(); // cancelled
    EXPECT_TRUE(seams->messages.isEmpty());

    seams->saveFiles.enqueue(out("no-such-folder/t.csv"));
    SageExport();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in OstrevanBas.SageExport : 75 : ")));
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Complete"));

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

// Another export of the same computer, on its own connection, undoes this one while
// its row is committed and it waits for the lock to write: this export then marks
// nothing, leaves no file and says so.
TEST_F(ExportTest, AnExportUndoneMeanwhileByAnotherOfItsComputerMarksNothing)
{
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    addCredit(30, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
    const QString path = out("t.csv");
    QSqlDatabase other = secondWorkstation();
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at == ExportStep::Reserved) FinishPendingExports(other);
    });
    seams->saveFiles.enqueue(path);
    SageExport();
    SetExportStepHook(std::move(previous));
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Error in OstrevanBas.SageExport : %1 : Another export on this computer undid this one.")
                              .arg(ErrorNumber::Generic)});
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Complete"));
    EXPECT_EQ(status("sales_order", "Sales_Order_No", 10), QStringLiteral("Complete"));
    EXPECT_EQ(status("credits", "Credit_No", 30), QStringLiteral("Complete"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_documents")).toInt(), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(workingFiles().isEmpty());
    EXPECT_EQ(pendingRows(), 0);
}

// A kill (an exception nothing handles, so nothing is cleaned up) or a failure at
// each step, then the next export: every document lands in exactly one finished file.
TEST_F(ExportTest, AStopAtAnyStepLeavesEachDocumentInExactlyOneFile)
{
    struct Killed {};
    auto contents = [&](const QString &path) { return QFile::exists(path) ? readFile(path) : QString(); };
    int round = 0;
    for (ExportStep step : {ExportStep::Reserved, ExportStep::NameTaken, ExportStep::FileWritten, ExportStep::Marked,
                            ExportStep::Committed, ExportStep::Renamed})
        for (bool kill : {true, false}) {
            ++round;
            SCOPED_TRACE(QStringLiteral("step %1, %2").arg(int(step)).arg(kill ? "killed" : "failed").toStdString());
            const bool committed = step == ExportStep::Committed || step == ExportStep::Renamed;
            const int invoice = 100 + round, credit = 300 + round;
            addOrder(200 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
            addInvoice(invoice, 200 + round, QStringLiteral("2006-01-05"));
            addCredit(credit, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
            const QString first = out("first.csv"), second = out("second.csv");
            QFile::remove(first);
            QFile::remove(second);
            ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
                if (at != step) return;
                if (kill) throw Killed{};
                throw AppError(75, QStringLiteral("Disk full"));
            });
            seams->saveFiles.enqueue(first);
            if (kill) EXPECT_THROW(SageExport(), Killed);
            else SageExport();
            SetExportStepHook(std::move(previous));
            EXPECT_EQ(seams->messages.size(), kill ? 0 : 1);
            // A failure before the commit leaves nothing behind.
            if (!kill && !committed) {
                EXPECT_FALSE(QFile::exists(first));
                EXPECT_TRUE(workingFiles().isEmpty());
                EXPECT_EQ(pendingRows(), 0);
            }
            seams->clear();

            // The half-done export is finished, or undone, before the dialog is shown.
            QString atDialog;
            int rowsAtDialog = -1;
            seams->onSaveFile = [&](const Seams::FileChoice &) {
                atDialog = contents(first);
                rowsAtDialog = pendingRows();
            };
            seams->saveFiles.enqueue(second);
            SageExport();
            seams->onSaveFile = nullptr;
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            EXPECT_EQ(atDialog.count(QStringLiteral("\r\n")), committed ? 2 : 0) << atDialog.toStdString();
            EXPECT_EQ(rowsAtDialog, 0);
            const QString files = contents(first) + contents(second);
            EXPECT_EQ(files.count(QStringLiteral(",'%1', ").arg(invoice)), 1) << files.toStdString();
            EXPECT_EQ(files.count(QStringLiteral("'Credit: %1'").arg(credit)), 1) << files.toStdString();
            EXPECT_EQ(files.count(QStringLiteral("\r\n")), 2) << files.toStdString();
            EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
            EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Uploaded"));
            EXPECT_EQ(pendingRows(), 0);
            EXPECT_TRUE(workingFiles().isEmpty());
        }
}

// After the commit the documents stay marked: when the file cannot take its name the
// row stays, the message says where the lines are, and no export starts until the
// file is put in place.
TEST_F(ExportTest, AFileThatCannotTakeItsNameAfterTheCommitIsFinishedFirst)
{
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    const QString path = out("t.csv");
    const QString lines = QStringLiteral("SI,ACC001,4000,1,05/01/2006,'20', '',10,T1,1.75\r\n");
    // Another user's folder takes the name just as the marks are committed.
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at != ExportStep::Committed) return;
        QFile::remove(path);
        QDir().mkdir(path);
    });
    seams->saveFiles.enqueue(path);
    SageExport();
    SetExportStepHook(std::move(previous));
    const QStringList working = workingFiles();
    ASSERT_EQ(working.size(), 1);
    const QString said =
        QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: %1 is held by another file or folder.\r\n"
                       "The documents are marked as uploaded and their lines are complete in %2.\r\n"
                       "Once %1 can be written (its folder reachable, the name free), start the export again: it puts the "
                       "file in place before anything else.")
            .arg(path, working.at(0));
    EXPECT_EQ(seams->messageTexts(), QStringList{said});
    EXPECT_EQ(readFile(working.at(0)), lines);
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Uploaded"));
    EXPECT_EQ(pendingRows(), 1);

    seams->clear();
    SageExport();
    EXPECT_EQ(seams->messageTexts(), QStringList{said});
    EXPECT_TRUE(seams->fileDialogs.isEmpty());

    ASSERT_TRUE(QDir().rmdir(path));
    seams->clear();
    seams->saveFiles.enqueue(out("u.csv"));
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(path), lines);
    EXPECT_EQ(readFile(out("u.csv")), QString());
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(workingFiles().isEmpty());
}

// A committed export whose files are gone: with its folder out of reach it waits for
// the folder; with the folder there but neither file, it says so and gives its
// documents back to 'Complete', all in one transaction, for the next file.
TEST_F(ExportTest, AFinishThatFindsNoFileSaysSo)
{
    struct Killed {};
    const QString share = out("share");
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "files deleted" : "folder out of reach");
        const int no = reachable ? 1 : 2;
        ASSERT_TRUE(QDir().mkpath(share));
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
        addCredit(30 + no, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
        const QString path = QDir(share).filePath(QStringLiteral("t%1.csv").arg(no));
        ExportStepHook previous = SetExportStepHook([](ExportStep at) {
            if (at == ExportStep::Committed) throw Killed{};
        });
        seams->saveFiles.enqueue(path);
        EXPECT_THROW(SageExport(), Killed);
        SetExportStepHook(std::move(previous));
        seams->clear();
        const QStringList working = workingFiles(share);
        ASSERT_EQ(working.size(), 1);
        const QString next = out(QStringLiteral("next%1.csv").arg(no));
        const QString both = QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n"
                                            "SC,ACC001,0020,1,07/01/2006,'%2','Credit: %2',5,T1,0.88\r\n")
                                 .arg(20 + no)
                                 .arg(30 + no);
        QString atDialog;
        seams->onSaveFile = [&](const Seams::FileChoice &) {
            atDialog = status("invoice", "Invoice_No", 20 + no) + QLatin1Char(' ') + status("sales_order", "Sales_Order_No", 10 + no) +
                       QLatin1Char(' ') + status("credits", "Credit_No", 30 + no);
        };
        if (reachable) {
            ASSERT_TRUE(QFile::remove(working.at(0)));
            ASSERT_TRUE(QFile::remove(path));
            Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON credits BEGIN SELECT RAISE(ABORT, 'held'); END"));
            SageExport();
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in OstrevanBas.SageExport : "))) << seams->lastMessage().toStdString();
            EXPECT_TRUE(seams->fileDialogs.isEmpty());
            EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
            EXPECT_EQ(pendingRows(), 1);
            Db::Exec(QStringLiteral("DROP TRIGGER refuse"));
            seams->clear();
            seams->saveFiles.enqueue(next);
            SageExport();
            EXPECT_EQ(seams->messageTexts(),
                      QStringList{QStringLiteral("The export to %1 was not finished, and neither that file nor its working file %2 can "
                                                 "be found.\r\nIts documents are complete again and go into the next transactions file.")
                                      .arg(path, working.at(0))});
            EXPECT_EQ(atDialog, QStringLiteral("Complete Complete Complete"));
            EXPECT_EQ(readFile(next), both);
        } else {
            ASSERT_TRUE(QDir().rename(share, share + QStringLiteral("-away")));
            SageExport();
            EXPECT_EQ(seams->messageTexts(),
                      QStringList{QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: the folder %1 cannot be "
                                                 "reached.\r\nThe documents are marked as uploaded and their lines are complete in %2.\r\n"
                                                 "Once %3 can be written (its folder reachable, the name free), start the export "
                                                 "again: it puts the file in place before anything else.")
                                      .arg(share, working.at(0), path)});
            EXPECT_TRUE(seams->fileDialogs.isEmpty());
            EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
            ASSERT_TRUE(QDir().rename(share + QStringLiteral("-away"), share));
            seams->clear();
            seams->saveFiles.enqueue(next);
            SageExport();
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            EXPECT_EQ(atDialog, QStringLiteral("Uploaded Uploaded Uploaded"));
            EXPECT_EQ(readFile(path), both);
            EXPECT_EQ(readFile(next), QString());
        }
        seams->onSaveFile = nullptr;
        seams->clear();
        EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(status("credits", "Credit_No", 30 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_documents")).toInt(), 0);
        EXPECT_TRUE(workingFiles(share).isEmpty());
    }
}

// An export stopped after its row was committed, then what happens to its files before
// the next export: the file changed by hand once in place, a folder that cannot be read,
// a failure whose files cannot be removed at once, a row from before the file's content
// was kept. The documents are never given back while their file may be there; each ends
// in exactly one finished file (the one changed by hand holding what the user left),
// with no working file and no row left.
TEST_F(ExportTest, WhatIsFoundOfAStoppedExportNeverGivesBackAFileThatIsThere)
{
    enum Change { Amount, LfEnds, Half, Unreadable, ReadOnly, KeptReservation, KeptWorking, SameSizeElsewhere, LostKeptReservation };
    const QString share = out("share");
    ASSERT_TRUE(QDir().mkpath(share));
    const QString changed = QStringLiteral(
        "The transactions file {path} is not as this computer's export wrote it: it has been changed since.\r\nIts documents "
        "stay marked as uploaded and go into no other file. Check that file before the accounts package imports it.");
    const QString undoLeft = QStringLiteral("Error in OstrevanBas.SageExport : 75 : Disk full\r\nNothing is marked as uploaded. Its "
                                            "empty file {path} or its working file {working} could not be removed; the next "
                                            "export removes them.");
    const struct {
        const char *name;
        ExportStep at;
        bool killed, oldRow;
        Change change;
        const char *finisher;
        // Said by the stopped export, by the next one, and (where the next one could not
        // finish it) by the one after the files are found again.
        QString saidFirst, said, saidLast;
    } cases[] = {
        {"an amount changed", ExportStep::Renamed, true, false, Amount, "WORKSTATION1", {}, changed, {}},
        {"saved with LF ends", ExportStep::Renamed, true, false, LfEnds, "WORKSTATION1", {}, changed, {}},
        {"cut to half", ExportStep::Renamed, true, false, Half, "WORKSTATION1", {}, changed, {}},
        {"a row from before, saved with LF ends", ExportStep::Renamed, true, true, LfEnds, "WORKSTATION1", {}, changed, {}},
        {"a folder that cannot be read", ExportStep::Committed, true, false, Unreadable, "WORKSTATION1", {},
         QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: the folder {share} cannot be read.\r\n"
                        "The documents are marked as uploaded and their lines are complete in {working}.\r\nOnce {path} can be "
                        "written (its folder reachable, the name free), start the export again: it puts the file in place "
                        "before anything else."),
         {}},
        {"a failure in a read-only folder", ExportStep::FileWritten, false, false, ReadOnly, "WORKSTATION1", undoLeft, {}, {}},
        {"a failure whose empty file cannot be removed", ExportStep::FileWritten, false, false, KeptReservation, "WORKSTATION1",
         undoLeft, {}, {}},
        {"a failure whose working file cannot be removed", ExportStep::FileWritten, false, false, KeptWorking, "WORKSTATION1",
         undoLeft, {}, {}},
        {"a row from before, another computer's same-size file", ExportStep::Committed, true, true, SameSizeElsewhere,
         "WORKSTATION2", {},
         QStringLiteral("WORKSTATION1 began a transactions export to {path} and did not finish it, and this computer cannot "
                        "finish it because it cannot tell whether the file at {path} is the one WORKSTATION1 wrote.\r\nIts "
                        "documents are marked as uploaded and go into no other file until then.\r\nTo finish it, start the "
                        "transactions export on WORKSTATION1."),
         {}},
        {"a lost working file beside an empty file that cannot be removed", ExportStep::Committed, true, false,
         LostKeptReservation, "WORKSTATION1", {},
         QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: {path} cannot be removed. The export to "
                        "it was not finished, and its working file {working} cannot be found.\r\nOnce that empty file can be "
                        "removed, start the export again: its documents then go into the next transactions file."),
         QStringLiteral("The export to {path} was not finished, and neither that file nor its working file {working} can be "
                        "found.\r\nIts documents are complete again and go into the next transactions file.")},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        // Only root can hand a file to another user.
        if ((c.change == KeptReservation || c.change == KeptWorking || c.change == LostKeptReservation) && geteuid() != 0) continue;
        const int invoice = 100 + round, credit = 300 + round;
        addOrder(200 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(invoice, 200 + round, QStringLiteral("2006-01-05"));
        addCredit(credit, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
        const QString path = QDir(share).filePath(QStringLiteral("r%1.csv").arg(round));
        const QString kept = out(QStringLiteral("kept%1").arg(round));
        std::optional<Held> locked;
        QString working;
        auto said = [&](QString text) {
            return text.replace(QStringLiteral("{path}"), path).replace(QStringLiteral("{working}"), working)
                .replace(QStringLiteral("{share}"), share);
        };
        // What an export said; a file name it did not ask for is not kept for the next.
        auto messages = [&](const QString &expected) {
            EXPECT_EQ(seams->messageTexts(), expected.isEmpty() ? QStringList() : QStringList{said(expected)});
            seams->clear();
            seams->saveFiles.clear();
        };

        seams->hostName = QStringLiteral("WORKSTATION1");
        if (c.killed) {
            killedExport("WORKSTATION1", c.at, path);
        } else {
            ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
                if (at != c.at) return;
                if (c.change == ReadOnly) locked.emplace(share, QFile::ReadOwner | QFile::ExeOwner);
                else locked.emplace(share, c.change == KeptReservation ? path : workingFiles(share).value(0));
                throw AppError(75, QStringLiteral("Disk full"));
            });
            seams->saveFiles.enqueue(path);
            SageExport();
            SetExportStepHook(std::move(previous));
        }
        working = Db::Text(Db::Scalar(QStringLiteral("SELECT Working_File FROM export_in_flight")));
        ASSERT_FALSE(working.isEmpty()) << "the stopped export keeps its row";
        messages(c.saidFirst);
        if (c.oldRow) Db::Exec(QStringLiteral("UPDATE export_in_flight SET File_Hash = NULL"));

        QString left = QFile::exists(path) ? readFile(path) : QString();
        switch (c.change) {
        case Amount: left.replace(QStringLiteral(",1.75\r\n"), QStringLiteral(",1.76\r\n")); break;
        case LfEnds: left.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); break;
        case Half: left.truncate(left.size() / 2); break;
        case Unreadable: locked.emplace(share, QFile::Permissions()); break;
        case ReadOnly:
        case KeptReservation:
        case KeptWorking: locked.reset(); break;
        case SameSizeElsewhere:
            ASSERT_TRUE(QFile::rename(working, kept));
            left = QString(readFile(kept).size(), QLatin1Char('X'));
            break;
        case LostKeptReservation:
            ASSERT_TRUE(QFile::remove(working));
            locked.emplace(share, path);
            break;
        }
        const bool byHand = c.change == Amount || c.change == LfEnds || c.change == Half;
        if (byHand || c.change == SameSizeElsewhere) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(left.toLatin1());
        }

        seams->hostName = QLatin1String(c.finisher);
        seams->saveFiles.enqueue(out(QStringLiteral("next%1.csv").arg(round)));
        SageExport();
        messages(c.said);
        // Until the files can be told and removed, nothing is given back.
        if (c.change == Unreadable || c.change == SameSizeElsewhere || c.change == LostKeptReservation) {
            EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
            EXPECT_EQ(pendingRows(), 1);
            locked.reset();
            if (c.change == SameSizeElsewhere) {
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(QFile::rename(kept, working));
            }
            seams->hostName = QStringLiteral("WORKSTATION1");
            seams->saveFiles.enqueue(out(QStringLiteral("last%1.csv").arg(round)));
            SageExport();
            messages(c.saidLast);
        }

        QString elsewhere;
        for (const QString &folder : {share, dataFolder()})
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files))
                if (QDir(folder).filePath(name) != path) elsewhere += readFile(QDir(folder).filePath(name));
        const QString all = elsewhere + (QFile::exists(path) ? readFile(path) : QString());
        const QString invoiceRef = QStringLiteral(",'%1', ").arg(invoice), creditRef = QStringLiteral("'Credit: %1'").arg(credit);
        if (byHand) {
            EXPECT_EQ(readFile(path), left);
            EXPECT_EQ(elsewhere.count(invoiceRef) + elsewhere.count(creditRef), 0) << all.toStdString();
        } else {
            EXPECT_EQ(all.count(invoiceRef), 1) << all.toStdString();
            EXPECT_EQ(all.count(creditRef), 1) << all.toStdString();
        }
        EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
        EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_documents")).toInt(), 0);
        EXPECT_TRUE(workingFiles(share).isEmpty());
        EXPECT_FALSE(QFileInfo(path).isFile() && QFileInfo(path).size() == 0) << "an empty file is left";
        seams->clear();
    }
}

// One computer's export is killed at a step (its transaction rolled back, its connection
// closed, nothing cleaned up), then another computer exports to the same name: what the
// kill left is finished or undone there and then, and each document lands in exactly
// one finished file.
TEST_F(ExportTest, AnotherComputersExportFinishesOrUndoesWhatAKillLeft)
{
    auto invoiceLine = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    auto creditLine = [](int no) { return QStringLiteral("SC,ACC001,0020,1,07/01/2006,'%1','Credit: %1',5,T1,0.88\r\n").arg(no); };
    int round = 0;
    for (ExportStep step : {ExportStep::Reserved, ExportStep::NameTaken, ExportStep::FileWritten, ExportStep::Marked,
                            ExportStep::Committed, ExportStep::Renamed}) {
        ++round;
        SCOPED_TRACE(QStringLiteral("killed at step %1").arg(int(step)).toStdString());
        const bool committed = step == ExportStep::Committed || step == ExportStep::Renamed;
        const int killedInvoice = 100 + round, otherInvoice = 200 + round, credit = 300 + round;
        const QString path = out(QStringLiteral("round%1.csv").arg(round)), next = out(QStringLiteral("round%1-2.csv").arg(round));
        addOrder(1000 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(killedInvoice, 1000 + round, QStringLiteral("2006-01-05"));
        addCredit(credit, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
        killedExport("WORKSTATION1", step, path);

        seams->hostName = QStringLiteral("WORKSTATION2");
        seams->clear();
        addOrder(2000 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(otherInvoice, 2000 + round, QStringLiteral("2006-01-05"));
        seams->saveFiles << path << next;
        SageExport();
        if (committed) {
            // The killed export's file is in place, and holds the name.
            EXPECT_EQ(seams->messageTexts(), QStringList{alreadyExists(path)});
            EXPECT_EQ(readFile(path), invoiceLine(killedInvoice) + creditLine(credit));
            EXPECT_EQ(readFile(next), invoiceLine(otherInvoice));
        } else {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            EXPECT_EQ(readFile(path), invoiceLine(killedInvoice) + invoiceLine(otherInvoice) + creditLine(credit));
            EXPECT_FALSE(QFile::exists(next));
        }
        for (int no : {killedInvoice, otherInvoice}) EXPECT_EQ(status("invoice", "Invoice_No", no), QStringLiteral("Uploaded"));
        EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Uploaded"));
        EXPECT_TRUE(workingFiles().isEmpty());
        // Killed before it made anything, it might as well be waiting for the lock: its
        // row is left to its own computer, whose next export removes it and nothing else.
        EXPECT_EQ(pendingRows(), step == ExportStep::Reserved ? 1 : 0);
        seams->hostName = QStringLiteral("WORKSTATION1");
        seams->clear();
        SageExport(); // cancelled at the dialog
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_EQ(readFile(path).count(QStringLiteral("\r\n")), committed ? 2 : 3);
        seams->clear();
    }
}

// Another computer's committed export whose files this computer cannot find: its folder
// out of reach, or a folder of this computer's own under the same path with a file of
// the same name and size. The message says whose export it is, to which file, and what
// to do; nothing is given back, and this export goes on; once the files are found, the
// next export puts the file in place.
TEST_F(ExportTest, AnotherComputersExportItCannotFinishIsNamedWithWhatToDo)
{
    const QString share = out("share");
    const QString lines = QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n");
    for (bool away : {true, false}) {
        SCOPED_TRACE(away ? "folder out of reach" : "another folder under the same path");
        const int no = away ? 1 : 2;
        ASSERT_TRUE(QDir().mkpath(share));
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
        const QString path = QDir(share).filePath(QStringLiteral("t%1.csv").arg(no));
        killedExport("WORKSTATION1", ExportStep::Committed, path);
        const QStringList working = workingFiles(share);
        ASSERT_EQ(working.size(), 1);
        const QString kept = out("kept.exporting");
        QString cause, todo = QStringLiteral("To finish it, start the transactions export on WORKSTATION1");
        if (away) {
            ASSERT_TRUE(QDir().rename(share, share + QStringLiteral("-away")));
            cause = QStringLiteral("the folder %1 cannot be reached.").arg(share);
            todo += QStringLiteral(", or on this computer once that is put right.");
        } else {
            ASSERT_TRUE(QFile::rename(working.at(0), kept));
            ASSERT_TRUE(QFile::remove(path));
            WriteLines(path, {QString(lines.arg(20 + no).size() - 2, QLatin1Char('X'))}); // same size, other lines
            cause = QStringLiteral("the file at %1 is not the one WORKSTATION1 wrote.").arg(path);
            todo += QLatin1Char('.');
        }

        seams->hostName = QStringLiteral("WORKSTATION2");
        seams->clear();
        addOrder(30 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(40 + no, 30 + no, QStringLiteral("2006-01-05"));
        seams->saveFiles.enqueue(out(QStringLiteral("mine%1.csv").arg(no)));
        SageExport();
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{QStringLiteral("WORKSTATION1 began a transactions export to %1 and did not finish it, and this "
                                             "computer cannot finish it because %2\r\nIts documents are marked as uploaded and go "
                                             "into no other file until then.\r\n%3")
                                  .arg(path, cause, todo)});
        EXPECT_EQ(readFile(out(QStringLiteral("mine%1.csv").arg(no))), lines.arg(40 + no));
        EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(status("sales_order", "Sales_Order_No", 10 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 1);

        if (away) {
            ASSERT_TRUE(QDir().rename(share + QStringLiteral("-away"), share));
        } else {
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::rename(kept, working.at(0)));
        }
        seams->clear();
        SageExport(); // cancelled at the dialog, once the file is in place
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(readFile(path), lines.arg(20 + no));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_TRUE(workingFiles(share).isEmpty());
        EXPECT_FALSE(QFileInfo(path).isFile() && QFileInfo(path).size() == 0) << "an empty file is left";
        seams->clear();
    }
}

// Two computers exporting on one day into one shared folder: each is offered the next
// name no file holds, keeps its own working file, and none replaces another's file.
TEST_F(ExportTest, TwoComputersExportingIntoOneFolderKeepEachOthersDocuments)
{
    struct Killed {};
    acceptProposals();
    const QString daily = out("transactions090106.csv");
    auto line = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    addOrder(101, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(1, 101, QStringLiteral("2006-01-05"));
    // The first computer stops just after its commit, its file not yet in place.
    ExportStepHook previous = SetExportStepHook([](ExportStep at) {
        if (at == ExportStep::Committed) throw Killed{};
    });
    EXPECT_THROW(SageExport(), Killed);
    SetExportStepHook(std::move(previous));

    seams->hostName = QStringLiteral("WORKSTATION2");
    seams->clear();
    addOrder(102, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(2, 102, QStringLiteral("2006-01-05"));
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_EQ(seams->fileDialogs.at(0).fileName, out("transactions090106-2.csv"));
    EXPECT_EQ(readFile(out("transactions090106-2.csv")), line(2));

    // The second has finished the first's file; the first is offered neither name again.
    seams->hostName = QStringLiteral("WORKSTATION1");
    seams->clear();
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_EQ(seams->fileDialogs.at(0).fileName, out("transactions090106-3.csv"));
    EXPECT_EQ(readFile(daily), line(1));
    EXPECT_EQ(readFile(out("transactions090106-3.csv")), QString());
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(workingFiles().isEmpty());
}

// A completed credit without customer or amounts (older data) cannot be written: it
// is named, stays complete, and the other documents go out.
TEST_F(ExportTest, ADocumentThatCannotBeWrittenIsNamedAndTheRestGoOut)
{
    addOrder(10, "ACC001", "100", "17.5", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    Db::Exec(QStringLiteral("INSERT INTO credits (Credit_No, Credit_Date, Status) VALUES (62, '2006-01-06', 'Complete')"));
    addCredit(63, "ACC001", "2006-01-06", "5", "0.88", QVariant(), QVariant());
    seams->saveFiles.enqueue(out("t.csv"));
    SageExport();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("These documents could not be exported and stay complete:\r\n"
                                                   "Credit note 62: Invalid use of Null (Customer_No)"));
    EXPECT_EQ(readFile(out("t.csv")), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'20', '',100,T1,17.5\r\n"
                                                     "SC,ACC001,0020,1,06/01/2006,'63','Credit: 63',5,T1,0.88\r\n"));
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("credits", "Credit_No", 63), QStringLiteral("Uploaded"));
    EXPECT_EQ(status("credits", "Credit_No", 62), QStringLiteral("Complete"));
}

TEST_F(ExportTest, CustomerLinesInBothForms)
{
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
    const QStringList all = CustomerLine(c, CustomerLineForm::AllCustomers).split(QLatin1Char(','));
    ASSERT_EQ(all.size(), 31);
    EXPECT_EQ(all.at(1), QStringLiteral("O'NEIL SONS"));
    EXPECT_EQ(all.at(2), QStringLiteral("\"1 Mill Lane\""));
    EXPECT_EQ(all.at(3), QStringLiteral("\"LineTwo B\""));
    EXPECT_EQ(all.at(18), QStringLiteral("1234.50"));
    EXPECT_EQ(all.at(19), QStringLiteral("30 DAYS"));
    const QStringList fresh = CustomerLine(c, CustomerLineForm::NewCustomers).split(QLatin1Char(','));
    ASSERT_EQ(fresh.size(), 31);
    EXPECT_EQ(fresh.at(1), QStringLiteral("ONEIL SONS"));
    EXPECT_EQ(fresh.at(8), QStringLiteral("'0113 000'"));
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
    EXPECT_EQ(readFile(out("all.csv")).count(QStringLiteral("\r\n")), 3);

    seams->saveFiles.enqueue(out("new.csv"));
    ExportNewCustomers();
    EXPECT_EQ(seams->fileDialogs.last().fileName, out("customers090106.csv"));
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
        EXPECT_EQ(choice.exportList, QStringList({QStringLiteral("A1")}));
    }
}

TEST_F(ExportTest, SelectiveExportRemembersWhatIsKeptOut)
{
    setDataSource(QStringLiteral("Acc Ledger"));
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
    EXPECT_EQ(texts(w->lstKeep), QStringList({QStringLiteral("B2")}));
    EXPECT_EQ(texts(w->lstOut), QStringList({QStringLiteral("A1"), QStringLiteral("C3"), QStringLiteral("D4")}));
    EXPECT_FALSE(w->cbtOut->isEnabled());
    w->cbtIn->click(); // disabled until the list is clicked
    EXPECT_EQ(w->lstKeep->count(), 1);
    w->lstOut->setCurrentRow(2); // D4 kept out
    Q_EMIT w->lstOut->itemClicked(w->lstOut->currentItem());
    w->cbtIn->click();
    EXPECT_EQ(texts(w->lstKeep), QStringList({QStringLiteral("B2"), QStringLiteral("D4")}));

    w->cbtExport->click(); // the dialog cancelled: the list is saved, the window stays
    EXPECT_EQ(readFile(ExcludesPath()), QStringLiteral("B2\r\nD4\r\n"));
    ASSERT_EQ(Forms::Find<frmExportContacts>(QStringLiteral("frmExportContacts")), w);
    seams->saveFiles.enqueue(out("chosen.csv"));
    w->cbtExport->click();
    const QString file = readFile(out("chosen.csv"));
    EXPECT_TRUE(file.startsWith(QStringLiteral("A1,SMITH LTD,\"1 Mill Lane\"")));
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
    script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RunAccountsLink();
    RunAccountsLink();
    EXPECT_EQ(desktop->messageTexts(), QStringList({QStringLiteral("Process Completed"), QStringLiteral("Process Completed")}));
    for (int i = 0; i < 50 && readFile(marker).count(QStringLiteral("run")) < 2; ++i) QThread::msleep(50);
    EXPECT_EQ(readFile(marker).count(QStringLiteral("run")), 2);
    Seams::install(std::move(previous));
}

TEST_F(ExportTest, EveryEntryPointNeedsASignedInAdministrator)
{
    AccountsLinkUi::RegisterAccountsLinkOpeners();
    const QString savedUser = OstrevanBas::CurrentUser;
    const bool savedAdmin = OstrevanBas::IsAdmin;
    OstrevanBas::CurrentUser = QStringLiteral("ann");
    OstrevanBas::IsAdmin = false;
    for (const char *word : {"Sage Connect", "Import Sage Customers", "Import Sage Suppliers", "Import Sage Contacts",
                             "Select Customers to Export", "Export All Customers", "Export New Customers", "Export Transactions"})
        EXPECT_TRUE(Openers::Open(QString::fromLatin1(word))) << word;
    EXPECT_EQ(seams->messages.size(), 8);
    EXPECT_TRUE(seams->fileDialogs.isEmpty());
    OstrevanBas::IsAdmin = true;
    seams->clear();
    Openers::Open(QStringLiteral("Export Transactions")); // cancelled dialog, quietly
    EXPECT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_TRUE(seams->messages.isEmpty());
    OstrevanBas::CurrentUser = savedUser;
    OstrevanBas::IsAdmin = savedAdmin;
}
