// What a finished export stores: its file's hash, and its folder flushed before its row
// goes, each fault there told as it is.
#include "accountslink/ExportFixture.h"
#include "accountslink/FolderFlushes.h"
#include "accountslink/PendingExports.h"
#include "core/WholeFile.h"

#include <QCryptographicHash>

#include <cerrno>
#include <sqlite3.h>

using namespace AccountsLink;

// The hash a stopped export is told by: SHA-256, the same of a file as of its bytes,
// whatever the size; none of a file that cannot be read.
TEST_F(ExportTest, AFileAndItsBytesHashAlikeAsSha256)
{
    using Pending::FileHash;
    using Pending::HashOf;
    EXPECT_EQ(HashOf(QByteArray()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(HashOf(QByteArrayLiteral("abc")), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    for (const qsizetype size : {qsizetype(0), qsizetype(5), qsizetype(1) << 20, (qsizetype(5) << 19) + 3}) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i) bytes[i] = char(i * 131 + i / 977);
        const QString path = out("hashed.txt");
        ASSERT_TRUE(WholeFile::Write(path, bytes).ok()) << size;
        EXPECT_EQ(FileHash(path), HashOf(bytes)) << size;
        EXPECT_EQ(HashOf(bytes), QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())) << size;
    }
    EXPECT_TRUE(FileHash(out("no such file.txt")).isEmpty());
}

// The folder of the final name is flushed once the file is in place and before the row
// that guards it goes; a fault there, at the working file's folder, or at the row's
// removal is told as it is: what is on the disk and what is marked.
TEST_F(ExportTest, TheFinishIsStoredBeforeItsRowGoesAndEachFaultSaysWhatIsLeft)
{
    const QString share = out("share");
    ASSERT_TRUE(QDir().mkpath(share));
    const QString folder = QFileInfo(share).canonicalFilePath();
    enum Fault { None, WorkingFolder, FinalFolder, Row };
    const struct {
        const char *name;
        Fault fault;
        QString said;
    } cases[] = {
        {"no fault", None, {}},
        {"the final name's folder", FinalFolder,
         QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: {path} is in place, but the disk that holds "
                        "the folder {share} reported a fault while storing {name} (Input/output error).\r\nIts documents are "
                        "marked as uploaded. Check that disk: the next export makes sure of the file before anything else.")},
        {"the row's removal", Row,
         QStringLiteral("The transactions file {path} is finished and every document in it is marked as uploaded. Only the "
                        "record of that export could not be removed from the database (unable to open database file); the next "
                        "transactions export removes it.")},
        // Last: its invoice stays complete, for the next export.
        {"the working file's folder", WorkingFolder,
         QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: the disk that holds the folder {share} did "
                        "not confirm that it stored {name}, so the export was undone: nothing is marked as uploaded.\r\nCheck "
                        "that disk, or choose another folder, and export again.")},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const int invoice = 100 + round;
        addOrder(200 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(invoice, 200 + round, QStringLiteral("2006-01-05"));
        const QString name = QStringLiteral("f%1.csv").arg(round), path = QDir(share).filePath(name);
        const QString lines = QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(invoice);
        // Each flush of the share: whether the file held its lines then, and the rows standing.
        QStringList flushes;
        bool failed = false;
        auto watch = [&](const QString &flushed) {
            if (flushed != folder) return 0;
            const bool whole = QFileInfo(path).size() > 0;
            flushes << QStringLiteral("%1, rows %2").arg(whole ? "in place" : "empty").arg(pendingRows());
            const bool fail = !failed && ((c.fault == WorkingFolder && !whole) || (c.fault == FinalFolder && whole));
            failed = failed || fail;
            return fail ? EIO : 0;
        };
        if (c.fault == Row)
            Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON export_in_flight BEGIN "
                                    "SELECT RAISE(ABORT, 'unable to open database file'); END"));
        {
            FolderFlushes seen(watch);
            seams->saveFiles.enqueue(path);
            SageExport();
        }
        const QString said = QString(c.said).replace(QStringLiteral("{path}"), path).replace(QStringLiteral("{share}"), share)
                                 .replace(QStringLiteral("{name}"), name);
        EXPECT_EQ(seams->messageTexts(), said.isEmpty() ? QStringList() : QStringList{said});
        EXPECT_TRUE(workingFiles(share).isEmpty());
        if (c.fault == WorkingFolder) {
            EXPECT_FALSE(QFile::exists(path));
            EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Complete"));
            EXPECT_EQ(pendingRows(), 0);
            seams->clear();
            continue;
        }
        EXPECT_EQ(readFile(path), lines);
        EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
        if (c.fault == None) {
            EXPECT_TRUE(flushes.contains(QStringLiteral("in place, rows 1"))) << flushes.join(QLatin1String("; ")).toStdString();
        } else {
            EXPECT_EQ(pendingRows(), 1);
        }
        if (c.fault == Row) Db::Exec(QStringLiteral("DROP TRIGGER refuse"));

        // The next export makes sure of the file, then removes the row, before its dialog.
        flushes.clear();
        int rowsAtDialog = -1;
        seams->clear();
        seams->onSaveFile = [&](const Seams::FileChoice &) { rowsAtDialog = pendingRows(); };
        {
            FolderFlushes seen(watch);
            SageExport(); // cancelled at the dialog
        }
        seams->onSaveFile = nullptr;
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(rowsAtDialog, 0);
        if (c.fault == FinalFolder) {
            EXPECT_EQ(flushes, QStringList{QStringLiteral("in place, rows 1")});
        }
        EXPECT_EQ(readFile(path), lines);
        EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
        seams->clear();
    }
}

namespace {

bool g_databaseFails = false;

} // namespace

// The export's first commit fails, and every call of the database after it: the record
// of the export was never stored, so no record is said to be left. The next export, the
// database well again, writes the documents.
TEST_F(ExportTest, AnExportWhoseRecordWasNeverCommittedSaysNoneIsLeft)
{
    addOrder(201, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(101, 201, QStringLiteral("2006-01-05"));
    sqlite3 *handle = Db::Handle(Db::ControlCN());
    g_databaseFails = false;
    sqlite3_commit_hook(
        handle,
        [](void *) {
            g_databaseFails = true;
            return 1;
        },
        nullptr);
    sqlite3_progress_handler(handle, 1, [](void *) { return g_databaseFails ? 1 : 0; }, nullptr);
    seams->saveFiles.enqueue(out("t.csv"));
    SageExport();
    sqlite3_commit_hook(handle, nullptr, nullptr);
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    ASSERT_TRUE(g_databaseFails);
    // The database's own words for the failed commit, and nothing of a record.
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Error in OstrevanBas.SageExport : -2147467259 : interrupted")});
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_EQ(status("invoice", "Invoice_No", 101), QStringLiteral("Complete"));
    EXPECT_FALSE(QFile::exists(out("t.csv")));
    EXPECT_TRUE(workingFiles().isEmpty());

    seams->clear();
    seams->saveFiles.enqueue(out("next.csv"));
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(out("next.csv")), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'101', '',10,T1,1.75\r\n"));
    EXPECT_EQ(status("invoice", "Invoice_No", 101), QStringLiteral("Uploaded"));
    EXPECT_EQ(pendingRows(), 0);
}
