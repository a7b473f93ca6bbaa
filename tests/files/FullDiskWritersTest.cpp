// Every file the program writes, met with a disk that is really full: the old file
// stays byte for byte, nothing is left beside it, nothing goes on as if written, and
// the user is told which folder's disk is full.
#include "core/CompanyDetails.h"
#include "core/WholeFile.h"
#include "core/ui/Forms.h"
#include "invoicing/InvoiceFixture.h"
#include "invoicing/ui/InvoiceFrm.h"
#include "invoicing/ui/InvoiceOpeners.h"
#include "labels/ReportViewer.h"
#include "labels/ui/Report2frm.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/PurchasingFixture.h"
#include "support/Eventually.h"
#include "support/FullDisk.h"
#include "support/StockRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace {

// Prepares enough data for the writers under test: invoice 57, forty stock units, a purchase order
// of twenty lines and a viewer file. The windows are opened on first use by invoice(), order() and
// query() and then kept, so repeated runs of a step work on the same window.
class FullDiskWriters : public PurchasingTest {
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        // The viewer path is a global that one of the steps changes, so the value found here is
        // put back in TearDown for the tests that follow.
        m_viewer = OstrevanBas::ReportViewer;
        InvoiceRows::Insert("sales_order", InvoiceRows::MainOrder());
        InvoiceRows::Insert("invoice", InvoiceRows::MainInvoice());
        InvoiceRows::Line(120, "57-4D2", "100");
        InvoiceRows::Customer("ABC001", "Bay Traders");
        const qint64 batch = StockRows::AddLine(QStringLiteral("X100"));
        // Gives serials SERIAL-0 to SERIAL-39, which the condition set in query() is written for.
        for (int i = 0; i < 40; ++i)
            StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("B%1").arg(i),
                               QStringLiteral("SERIAL-%1").arg(i));
        m_po = Purchasing::CreateOrder(QStringLiteral("stores1"));
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'ACME01', Net = '25', Tax = '4.38', "
                                "Gross = '29.38', Carriage_Net = '0', Carriage_Tax = '0' WHERE PO_No = ?"),
                 {m_po});
        for (int i = 0; i < 20; ++i) addLine(m_po, "LAPTOP", "Acme", "X100", "8GB", 1, "12.5");
        reloadLists();
        QFile ini(OstrevanBas::ReportsIniPath());
        // A fatal failure in SetUp keeps the test body from running. The file is flushed and
        // closed when the local QFile goes out of scope.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("/opt/viewer/bin/sheet\r\n");
    }
    void TearDown() override
    {
        OstrevanBas::ReportViewer = m_viewer;
        PurchasingTest::TearDown();
    }
    // Drops both what was recorded and what is still queued. A step that stops halfway can leave
    // answers behind, and the next step's dialogs would take them as their own.
    void forget()
    {
        seams->clear();
        seams->answers.clear();
        seams->saveFiles.clear();
        seams->openFiles.clear();
    }
    InvoiceFrm *invoice()
    {
        if (!m_invoice) m_invoice = Invoicing::OpenInvoiceWindow(57, 0);
        return m_invoice;
    }
    POrderFrm *order()
    {
        // Set on each call, also when the window is already open, and before the window is first
        // shown.
        POrderFrm::POStatus = QStringLiteral("Pending");
        if (!m_order) m_order = Purchasing::ShowPurchaseOrder(m_po);
        return m_order;
    }
    // Builds the query once: table stock_items, every field ticked, and one condition on
    // Serial_No. Later calls return the same window with these choices still in it.
    Report2frm *query()
    {
        if (m_query) return m_query;
        QueryWindow::Open();
        m_query = Forms::Find<Report2frm>(QStringLiteral("Report2frm"));
        m_query->cboTables->setCurrentIndex(m_query->cboTables->findText(QStringLiteral("stock_items")));
        m_query->cboTables_Click();
        // Choosing the table starts work that goes on in timers. The field boxes are used only
        // after both have stopped, since until then the window is still being changed.
        EXPECT_TRUE(EventuallyRunningEvents([this] { return !m_query->tmrRemove.isActive() && !m_query->tmrClick.isActive(); }));
        for (QCheckBox *box : m_query->fields()) box->setChecked(true);
        m_query->rows()[0].field->setCurrentText(QStringLiteral("Serial_No"));
        m_query->rows()[0].op->setCurrentText(QStringLiteral("LIKE"));
        m_query->rows()[0].value->setText(QStringLiteral("SERIAL*"));
        return m_query;
    }

    int m_po = 0;
    // These pointers only remember windows that are already open; nothing in this class deletes
    // them.
    InvoiceFrm *m_invoice = nullptr;
    POrderFrm *m_order = nullptr;
    Report2frm *m_query = nullptr;
    QString m_viewer;
};

// The data folder on the disk while a step that writes there runs.
class DataFolderOn {
public:
    // The current folder is saved before the new one is set, since members are initialised ahead
    // of the constructor body.
    explicit DataFolderOn(const QString &folder) : m_saved(Db::DataFolder()) { Db::SetDataFolder(folder); }
    // Runs however the step is left, so the steps after it find the usual folder again.
    ~DataFolderOn() { Db::SetDataFolder(m_saved); }

private:
    QString m_saved;
};

// One row of the table in the test below. The file name is relative to the root of the disk and
// also serves as the key into disk.files(). An empty wentOn means that nothing observable follows
// the write, so it must be tested before it is called.
struct FileWriter {
    const char *name;
    QString file;  // on the disk
    QByteArray old; // what the file held before
    std::function<void(const QString &path)> write; // the user's step, its dialogs answered
    std::function<bool()> wentOn; // what follows a written file has happened
};

} // namespace

TEST_F(FullDiskWriters, EachWriterKeepsTheOldFileAndSaysWhichFolderIsFull)
{
    FullDisk disk(256 * 1024);
    SKIP_WITHOUT_FULL_DISK(disk);
    // The viewer file holds little more than this path, so the path itself, 5 + 5000 characters,
    // has to push the file past one disk block. The logo of 9000 bytes does the same for its file.
    const QString longViewer = QStringLiteral("/opt/") + QString(5000, QLatin1Char('v'));
    Db::Exec(QStringLiteral("UPDATE company_details SET Logo_Name = 'logo.png', Logo_Size = 9000, Logo = ?"),
             {QByteArray(9000, 'L')});
    // Answers are queued in the order in which the step shows its boxes. The lambdas refer to the
    // test's locals, so the table must not outlive them.
    const FileWriter writers[] = {
        {"the e-mailed invoice, added to an earlier one", "mail/invoice.html", QByteArray(3000, 'i'),
         [&](const QString &path) {
             seams->saveFiles.enqueue(path);
             seams->answers << Seams::Answer::Yes << Seams::Answer::No;
             invoice()->cbtEmail_Click();
         },
         [&] { return !seams->urls.isEmpty(); }},
        {"the e-mailed purchase order", "mail/order.html", "an earlier purchase order, kept as it was",
         [&](const QString &path) {
             seams->saveFiles.enqueue(path);
             seams->answers << Seams::Answer::Yes << Seams::Answer::OK << Seams::Answer::No;
             order()->cmdEmail_Click();
         },
         [&] { return !seams->urls.isEmpty(); }},
        {"the query report", "reports/stock.csv", "\"an earlier report\"\r\n",
         [&](const QString &path) {
             seams->saveFiles.enqueue(path);
             query()->cbtGenerate_Click();
         },
         [&] { return !seams->started.isEmpty(); }},
        {"the reports viewer's file", "Reports.ini", "/usr/bin/earlier\r\n",
         [&](const QString &) {
             // This step gets no path from a dialog: it writes to a fixed name in the data folder.
             // The name in the table must therefore agree with the one the program uses.
             DataFolderOn here(disk.path());
             // Put back before each run, so that wentOn tells whether this very run took over the
             // new path.
             OstrevanBas::ReportViewer = QStringLiteral("/usr/bin/earlier");
             seams->openFiles.enqueue(longViewer);
             OstrevanBas::GetReportViewer(false);
         },
         [&] { return OstrevanBas::ReportViewer == longViewer; }},
        {"the company logo", "image/logo.dat", "an earlier logo",
         [&](const QString &) {
             DataFolderOn here(disk.path());
             OstrevanBas::SetLogo();
         },
         {}},
    };
    for (const FileWriter &w : writers) {
        const QString path = disk.filePath(w.file);
        // The folder is made while there is still room, because a new folder needs disk space too.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(w.old), w.old.size());
        // Closing flushes the buffer, so the snapshot below sees the old content in full.
        old.close();
        // The snapshot covers the whole disk, so a single comparison finds both a changed old file
        // and a temporary one left beside it.
        const QMap<QString, QByteArray> before = disk.files();
        const QString full = QStringLiteral("The disk that holds the folder \"%1\" is full")
                                 .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        // Neither amount can hold the file, which is shown below to be larger than a block. With
        // nothing free the write has no space at all; with a little free it can begin and then run
        // out.
        for (const qint64 free : {0, 1}) {
            // Must come before the step, which queues its own file names and answers.
            forget();
            ASSERT_TRUE(disk.leaveFree(free)) << w.name;
            w.write(path);
            EXPECT_EQ(disk.files(), before) << w.name << ", " << free << " free";
            EXPECT_TRUE(seams->lastMessage().contains(full))
                << w.name << ", " << free << " free: " << seams->messageTexts().join(" | ").toStdString();
            // Calling an empty std::function throws, so the first operand guards the second; a
            // writer without wentOn counts here as not having gone on.
            EXPECT_FALSE(w.wentOn && w.wentOn()) << w.name << ", " << free << " free";
        }
        // With room, the same step writes the whole file, bigger than one block.
        forget();
        ASSERT_TRUE(disk.leaveFree(40));
        w.write(path);
        // Only messages about a full disk are excluded, since the step may show its ordinary
        // boxes.
        EXPECT_TRUE(seams->messageTexts().filter(QStringLiteral("is full")).isEmpty()) << w.name;
        const QMap<QString, QByteArray> after = disk.files();
        // Names alone are compared, as the content is meant to change: the file is replaced and no
        // other one appears.
        EXPECT_EQ(after.keys(), before.keys()) << w.name;
        // Without this the runs above would prove little, because a file of one block might have
        // fitted.
        EXPECT_GT(after.value(w.file).size(), disk.blockSize()) << w.name;
        EXPECT_NE(after.value(w.file), w.old) << w.name;
        EXPECT_TRUE(!w.wentOn || w.wentOn()) << w.name;
        // Gives the space back to the next writer.
        QFile::remove(path);
    }
}

namespace {

// The folder's flush fails (the file's own flush and its rename do not).
const WholeFile::Calls Real = WholeFile::SystemCalls();
// Kept at namespace level because the replaced fsync is a lambda without captures. A caller sets
// it to zero before each run.
int g_folderFlushes = 0;

// Starts from the real calls and replaces fsync alone, so writing and renaming still work and the
// new file really gets into place.
WholeFile::Calls FolderFlushFails()
{
    WholeFile::Calls calls = Real;
    calls.fsync = [](int fd) {
        struct stat st{};
        // The descriptor itself is asked whether it is a folder. Anything else, or a descriptor
        // that cannot be examined, goes to the real call.
        if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return Real.fsync(fd);
        ++g_folderFlushes;
        // fsync reports failure as -1 with the reason in errno. This value is where "Input/output
        // error" in the expected message comes from.
        errno = EIO;
        return -1;
    };
    return calls;
}

} // namespace

// The file is in place and whole: the user is told so, with the fault, and the step goes
// on as for a written file; the e-mailed invoice holds the new invoice once.
TEST_F(FullDiskWriters, AFolderFlushThatFailsAfterTheFileIsInPlaceSaysSoAndGoesOn)
{
    QTemporaryDir dir;
    const struct {
        const char *name;
        QString file;
        QByteArray old;
        QList<Seams::Answer> answers; // to the boxes of a written file
        std::function<void()> click;
    } writers[] = {
        {"the e-mailed invoice, added to an earlier one", QStringLiteral("invoice.html"), QByteArray(3000, 'i'),
         {Seams::Answer::Yes, Seams::Answer::No}, [&] { invoice()->cbtEmail_Click(); }},
        {"the e-mailed purchase order", QStringLiteral("order.html"), "an earlier purchase order",
         {Seams::Answer::Yes, Seams::Answer::OK, Seams::Answer::No}, [&] { order()->cmdEmail_Click(); }},
    };
    for (const auto &w : writers) {
        const QString path = QDir(dir.path()).filePath(w.file);
        // Runs the step once and returns the bytes of the resulting file. The old file is written
        // anew each time: the invoice is added to what is there, so a second run on the first
        // one's result would be longer by an invoice.
        auto run = [&](bool folderFails) {
            QFile old(path);
            EXPECT_TRUE(old.open(QIODevice::WriteOnly));
            EXPECT_EQ(old.write(w.old), w.old.size());
            old.close();
            forget();
            seams->saveFiles.enqueue(path);
            // The note of the fault is one more box, shown first.
            if (folderFails) seams->answers << Seams::Answer::OK;
            for (const Seams::Answer a : w.answers) seams->answers << a;
            g_folderFlushes = 0;
            // The failing calls are in force only during the click, so neither preparing the old
            // file nor reading the result is affected.
            if (folderFails) WholeFile::SetCalls(FolderFlushFails());
            w.click();
            WholeFile::SetCalls(Real);
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << w.name;
            return f.readAll();
        };
        // The same step on a sound disk makes the file to compare with.
        const QByteArray sound = run(false);
        // Makes sure that the sound run wrote something new before its size is used as the
        // measure.
        ASSERT_GT(sound.size(), w.old.size()) << w.name;
        ASSERT_EQ(g_folderFlushes, 0);
        const QByteArray written = run(true);
        // Exactly one attempt: the folder flush is reached, and its failure does not start the
        // write again.
        EXPECT_EQ(g_folderFlushes, 1) << w.name;
        // A step that treated the failure as an unwritten file and added the invoice again would
        // give a longer file.
        EXPECT_EQ(written.size(), sound.size()) << w.name;
        EXPECT_TRUE(seams->messageTexts().join(" | ").contains(
            QStringLiteral("\"%1\" in the folder \"%2\" is written whole, but the disk did not confirm that it stored "
                           "its name there (Input/output error)")
                .arg(w.file, QDir::toNativeSeparators(dir.path()))))
            << w.name << ": " << seams->messageTexts().join(" | ").toStdString();
        EXPECT_TRUE(seams->messageTexts().filter(QStringLiteral("not written")).isEmpty()) << w.name;
        EXPECT_FALSE(seams->urls.isEmpty()) << w.name;
        // No answer is left over, so the boxes were those of a normal run plus the one about the
        // fault.
        EXPECT_TRUE(seams->answers.isEmpty()) << w.name;
    }
}
