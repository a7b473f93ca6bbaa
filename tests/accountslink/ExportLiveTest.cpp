// A running export against the others: its lock tells it from a stopped one, two
// computers finishing one stopped export cannot judge it between each other's steps, a
// computer tidies what an undo elsewhere could not see, and every fault is told as it is.
#include "accountslink/ExportFixture.h"
#include "accountslink/ExportLock.h"
#include "accountslink/PendingExports.h"
#include "core/WholeFile.h"
#include "support/Eventually.h"
#include "support/ProgramEntries.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <optional>

using namespace AccountsLink;

namespace {

QString lineOf(int invoice) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(invoice); }

QString takenBy(const QString &path, const char *computer)
{
    return path + QStringLiteral(" is the file of a transactions export that %1 has not finished yet.\r\nSave this export "
                                 "under another name.")
                      .arg(QLatin1String(computer));
}

const char *StoppingFolder = "OSTREVAN_STOPPING_FOLDER", *StoppingStep = "OSTREVAN_STOPPING_STEP";

} // namespace

// Another workstation, a program of its own on the same file: it exports to stopped.csv
// and, at the step it is given, says so and waits to be killed.
PROGRAM_ENTRY(WorkstationWaitsAtAStepToBeKilled)
{
    const QString folder = qEnvironmentVariable(StoppingFolder);
    ASSERT_FALSE(folder.isEmpty()) << StoppingFolder << " names no folder";
    ScopedSeams seams;
    BecomeOtherWorkstation(seams, folder, QStringLiteral("stopped.csv"));
    const int step = qEnvironmentVariableIntValue(StoppingStep);
    SetExportStepHook([&](ExportStep at) {
        if (int(at) != step) return;
        QFile stopped(QDir(folder).filePath(QStringLiteral("stopped")));
        ASSERT_TRUE(stopped.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        stopped.close();
        for (;;) QThread::sleep(1);
    });
    SageExport();
    ADD_FAILURE() << "the export went on past its step";
}

class LiveExportTest : public ExportTest {
protected:
    void addDocument(int invoice)
    {
        addOrder(invoice + 1000, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(invoice, invoice + 1000, QStringLiteral("2006-01-05"));
    }
    // Every file in these folders, and how often the invoice's line stands in them.
    int filesHolding(int invoice, const QStringList &folders) const
    {
        int found = 0;
        for (const QString &folder : folders)
            for (const QString &name : QDir(folder).entryList(QDir::Files)) {
                QFile f(QDir(folder).filePath(name));
                if (f.open(QIODevice::ReadOnly)) found += int(f.readAll().count(lineOf(invoice).toLatin1()));
            }
        return found;
    }
    // Runs another computer's whole export on its own connection, from inside this one.
    QStringList otherExports(const char *computer, const QStringList &names)
    {
        const QString here = seams->hostName;
        const QStringList before = seams->messageTexts();
        seams->hostName = QLatin1String(computer);
        for (const QString &name : names) seams->saveFiles.enqueue(name);
        SageExport(secondWorkstation());
        Db::CloseConnection(QStringLiteral("Workstation2"));
        seams->hostName = here;
        return seams->messageTexts().mid(before.size());
    }
};

// Another computer exports while this one's export runs, its row committed, outside the
// write lock (before it writes, or before it puts its file in place): the other leaves
// it to itself, is told the name is held, and each export goes out under its own name.
// So does another export of this same computer, which leaves the running one's working
// file where it is.
TEST_F(LiveExportTest, ARunningExportIsLeftToItselfWhileAnotherExports)
{
    int round = 0;
    for (ExportStep step : {ExportStep::Reserved, ExportStep::Committed})
        for (const char *other : {"WORKSTATION2", "WORKSTATION1"}) {
            ++round;
            SCOPED_TRACE(QStringLiteral("paused at step %1, %2 exporting").arg(int(step)).arg(QLatin1String(other)).toStdString());
            const int early = 100 + round, late = 200 + round;
            addDocument(early);
            const QString path = out(QStringLiteral("t%1.csv").arg(round)), next = out(QStringLiteral("t%1-2.csv").arg(round));
            QStringList theirs;
            bool ran = false;
            ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
                if (at != step || std::exchange(ran, true)) return;
                theirs = otherExports(other, {path, next});
                EXPECT_EQ(pendingRows(), 1);
                addDocument(late);
            });
            seams->saveFiles.enqueue(path);
            SageExport();
            SetExportStepHook(std::move(previous));
            EXPECT_TRUE(ran);
            EXPECT_EQ(theirs, QStringList{takenBy(path, "WORKSTATION1")});
            EXPECT_EQ(seams->messageTexts(), theirs) << "nothing told to the running export";
            // Before it wrote, the other took the early document; after, only the late one was left.
            const bool wrote = step == ExportStep::Committed;
            EXPECT_EQ(readFile(path), wrote ? lineOf(early) : lineOf(late));
            EXPECT_EQ(readFile(next), wrote ? QString() : lineOf(early));
            EXPECT_EQ(pendingRows(), 0);
            EXPECT_TRUE(workingFiles().isEmpty());
            seams->clear();
            // Whatever is still complete goes into the next file, once.
            seams->saveFiles.enqueue(out(QStringLiteral("last%1.csv").arg(round)));
            SageExport();
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            for (int no : {early, late}) {
                EXPECT_EQ(filesHolding(no, {dataFolder()}), 1) << no;
                EXPECT_EQ(status("invoice", "Invoice_No", no), QStringLiteral("Uploaded"));
            }
            seams->clear();
        }
}

// A stopped export finished by two computers at once: the third starts its finish at
// each moment of the second's (the row read, the working file found, the file in
// place). Once the second holds the row, the third leaves it; before, the third finishes
// it and the second finds it done. The file is put in place once, every document stays
// in it, and nobody is told anything. So too when something that takes no lock (a
// program of before, a user) puts the working file in place once the second has found it;
// and a third that tested the lock a moment before the second took it waits for the
// second's write lock rather than judge the export between its steps.
TEST_F(LiveExportTest, TwoComputersFinishingOneStoppedExportPutItInOneFile)
{
    enum Third { Finishes, ByHand, Blind };
    const struct {
        ExportStep moment;
        Third third;
    } cases[] = {{ExportStep::Finishing, Finishes}, {ExportStep::Looked, Finishes}, {ExportStep::Renamed, Finishes},
                 {ExportStep::Looked, ByHand}, {ExportStep::Looked, Blind}};
    const Pending::LockCalls real = Pending::SystemLockCalls();
    Pending::LockCalls blind = real;
    blind.fcntl = [&](int fd, int command, struct flock *lock) {
        if (command != F_OFD_GETLK) return real.fcntl(fd, command, lock);
        lock->l_type = F_UNLCK;
        return 0;
    };
    int round = 0;
    for (const auto &c : cases) {
        const ExportStep moment = c.moment;
        ++round;
        SCOPED_TRACE(QStringLiteral("case %1 at the second's step %2").arg(int(c.third)).arg(int(moment)).toStdString());
        const int invoice = 100 + round, later = 200 + round;
        addDocument(invoice);
        const QString path = out(QStringLiteral("t%1.csv").arg(round));
        killedExport("WORKSTATION1", ExportStep::Committed, path);
        ASSERT_EQ(workingFiles().size(), 1);
        int renamed = 0;
        bool third = false;
        ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
            if (at == ExportStep::Renamed) ++renamed;
            if (at != moment || std::exchange(third, true)) return;
            if (c.third == ByHand) {
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(QFile::rename(workingFiles().value(0), path));
                return;
            }
            seams->hostName = QStringLiteral("WORKSTATION3");
            if (c.third == Blind) {
                const QSqlDatabase other = secondWorkstation();
                Db::SetBusyTimeout(50, other);
                Pending::LockCalls previousCalls = Pending::SetLockCalls(blind);
                EXPECT_THROW(FinishPendingExports(other), AppError);
                Pending::SetLockCalls(previousCalls);
            } else {
                FinishPendingExports(secondWorkstation());
            }
            Db::CloseConnection(QStringLiteral("Workstation2"));
            seams->hostName = QStringLiteral("WORKSTATION2");
        });
        seams->hostName = QStringLiteral("WORKSTATION2");
        FinishPendingExports();
        SetExportStepHook(std::move(previous));
        EXPECT_TRUE(third);
        EXPECT_EQ(renamed, 1);
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(readFile(path), lineOf(invoice));
        EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_TRUE(workingFiles().isEmpty());

        // The next export finds nothing of it left to put in its file.
        addDocument(later);
        seams->hostName = QStringLiteral("WORKSTATION1");
        seams->saveFiles.enqueue(out(QStringLiteral("next%1.csv").arg(round)));
        SageExport();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(readFile(out(QStringLiteral("next%1.csv").arg(round))), lineOf(later));
        EXPECT_EQ(filesHolding(invoice, {dataFolder()}), 1);
        seams->clear();
    }
}

// A computer whose export folder is its own (a local folder under the same path on each
// computer) is stopped at each step; another computer, which sees a folder of its own
// there, exports meanwhile and undoes what it can. The first computer's next export into
// its folder finishes or tidies what was left: every document in one file, no working
// file and no empty file left, and every box true.
TEST_F(LiveExportTest, AComputerTidiesWhatAnotherUndidInAFolderOfItsOwn)
{
    const QString share = out("share"), own = out("share-own");
    int round = 0;
    for (ExportStep step : {ExportStep::Reserved, ExportStep::NameTaken, ExportStep::FileWritten, ExportStep::Marked,
                            ExportStep::Committed, ExportStep::Renamed}) {
        ++round;
        SCOPED_TRACE(QStringLiteral("stopped at step %1").arg(int(step)).toStdString());
        const bool committed = step == ExportStep::Committed || step == ExportStep::Renamed;
        const int invoice = 100 + round, other = 200 + round, later = 300 + round;
        ASSERT_TRUE(QDir().mkpath(share));
        addDocument(invoice);
        const QString path = QDir(share).filePath(QStringLiteral("t%1.csv").arg(round));
        killedExport("WORKSTATION1", step, path);

        // The other computer sees its own, empty folder under the same path.
        ASSERT_TRUE(QDir().rename(share, own));
        ASSERT_TRUE(QDir().mkpath(share));
        addDocument(other);
        const QStringList said = otherExports("WORKSTATION2", {out(QStringLiteral("other%1.csv").arg(round))});
        if (committed) {
            EXPECT_EQ(said, QStringList{QStringLiteral("WORKSTATION1 began a transactions export to %1 and did not finish it, "
                                                       "and this computer cannot finish it because neither %1 nor the lines "
                                                       "written for it can be found from this computer.\r\nIts documents are "
                                                       "marked as uploaded and go into no other file until then.\r\nTo finish "
                                                       "it, start the transactions export on WORKSTATION1.")
                                            .arg(path)});
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(pendingRows(), 0);
        }
        ASSERT_TRUE(QDir().rmdir(share));
        ASSERT_TRUE(QDir().rename(own, share));

        seams->clear();
        addDocument(later);
        seams->hostName = QStringLiteral("WORKSTATION1");
        const QString next = QDir(share).filePath(QStringLiteral("next%1.csv").arg(round));
        seams->saveFiles.enqueue(next);
        SageExport();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        for (int no : {invoice, other, later}) {
            EXPECT_EQ(filesHolding(no, {share, dataFolder()}), 1) << no;
            EXPECT_EQ(status("invoice", "Invoice_No", no), QStringLiteral("Uploaded")) << no;
        }
        EXPECT_EQ(readFile(next), lineOf(later));
        EXPECT_EQ(QFile::exists(path), committed);
        EXPECT_TRUE(workingFiles(share).isEmpty());
        EXPECT_EQ(pendingRows(), 0);
        seams->clear();
    }
}

// An export that fails and whose record then cannot be removed (the database refuses)
// says so, and names files only when it made some; the next export removes them.
TEST_F(LiveExportTest, AnUndoTheDatabaseRefusesSaysWhatItLeft)
{
    const struct {
        ExportStep at;
        const char *left;
    } cases[] = {
        {ExportStep::Reserved, ""},
        {ExportStep::NameTaken, ", and the files it left beside {path}"},
        {ExportStep::FileWritten, ", and the files it left beside {path}"},
    };
    int round = 0;
    for (const auto &c : cases) {
        ++round;
        SCOPED_TRACE(int(c.at));
        const int invoice = 100 + round;
        addDocument(invoice);
        const QString path = out(QStringLiteral("t%1.csv").arg(round));
        ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
            if (at == c.at) throw AppError(75, QStringLiteral("Disk full"));
        });
        Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON export_in_flight BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        seams->saveFiles.enqueue(path);
        SageExport();
        SetExportStepHook(std::move(previous));
        Db::Exec(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{QStringLiteral("Error in OstrevanBas.SageExport : 75 : Disk full\r\nNothing is marked as uploaded. The "
                                             "record of the export could not be removed from the database (disk I/O error); the "
                                             "next export removes it%1.")
                                  .arg(QString::fromLatin1(c.left).replace(QStringLiteral("{path}"), path))});
        EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Complete"));
        EXPECT_EQ(pendingRows(), 1);
        seams->clear();
        seams->saveFiles.enqueue(out(QStringLiteral("next%1.csv").arg(round)));
        SageExport();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(readFile(out(QStringLiteral("next%1.csv").arg(round))), lineOf(invoice));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(workingFiles().isEmpty());
        EXPECT_EQ(pendingRows(), 0);
        seams->clear();
    }
}

// The export's own empty file that cannot be removed when its file is to take the name
// is told as that, not as a name another holds; once it can go, the next export puts
// the file in place.
TEST_F(LiveExportTest, AnOwnEmptyFileThatCannotGoIsToldAsThat)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can hand a file to another user";
    const QString share = out("share");
    ASSERT_TRUE(QDir().mkpath(share));
    addDocument(20);
    const QString path = QDir(share).filePath(QStringLiteral("t.csv"));
    std::optional<Held> held;
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at == ExportStep::Committed) held.emplace(share, path);
    });
    seams->saveFiles.enqueue(path);
    SageExport();
    SetExportStepHook(std::move(previous));
    held.reset();
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: the export's own empty "
                                         "file %1 could not be removed (Operation not permitted).\r\nThe documents are marked as "
                                         "uploaded and their lines are complete beside it, in the folder %2.\r\nOnce %1 can be "
                                         "written (its folder reachable, the name free), start the export again: it puts the "
                                         "file in place before anything else.")
                              .arg(path, share)});
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Uploaded"));
    seams->clear();
    SageExport(); // cancelled at the dialog, once the file is in place
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(path), lineOf(20));
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(workingFiles(share).isEmpty());
}

namespace {
const WholeFile::Calls RealCalls = WholeFile::SystemCalls();
int g_closes = 0;
std::function<void()> g_afterSecondClose;
} // namespace

// The working file written, and then not to be read back (here: no longer to be opened):
// told as that, not as a disk holding other bytes; nothing is marked and nothing left.
TEST_F(LiveExportTest, AWorkingFileThatCannotBeReadBackIsToldAsThat)
{
    addDocument(20);
    const QString path = out("t.csv");
    std::optional<Held> held;
    // The writer's last call: the close of the folder it flushed.
    g_closes = 0;
    g_afterSecondClose = [&] {
        for (const QString &working : workingFiles()) QFile::setPermissions(working, QFile::Permissions());
        held.emplace(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    WholeFile::Calls calls = RealCalls;
    calls.close = [](int fd) {
        const int rc = RealCalls.close(fd);
        if (++g_closes == 2) g_afterSecondClose();
        return rc;
    };
    WholeFile::SetCalls(calls);
    seams->saveFiles.enqueue(path);
    SageExport();
    WholeFile::SetCalls(RealCalls);
    held.reset();
    const int closes = g_closes;
    EXPECT_EQ(closes, 2);
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: t.csv cannot be written "
                                         "in the folder %1 (what was written could not be read back: Permission denied).\r\n"
                                         "Save the export in a folder this computer can write to, or have that folder put "
                                         "right, and export again.")
                              .arg(dataFolder())});
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Complete"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(workingFiles().isEmpty());
    EXPECT_EQ(pendingRows(), 0);
}

// Each call of the lock failing once, in an export that meets another computer's stopped
// one (the lock file there, or to be made): a lock its own export cannot hold stops that
// export before anything is recorded; one whose holder cannot be told is left and named;
// a failed release is nothing to tell. Every document ends in exactly one file.
TEST_F(LiveExportTest, EachFailingCallOfTheLockIsToldAsItIs)
{
    using namespace Pending;
    const LockCalls real = SystemLockCalls();
    int count = 0, failAt = 0;
    auto strikes = [&] { return ++count == failAt ? (errno = EIO, true) : false; };
    LockCalls injected{[&](const char *p) { return strikes() ? -1 : real.create(p); },
                       [&](const char *p) { return strikes() ? -1 : real.open(p); },
                       [&](int fd, int command, struct flock *lock) { return strikes() ? -1 : real.fcntl(fd, command, lock); },
                       [&](int fd) {
                           const bool fails = strikes();
                           const int rc = real.close(fd);
                           if (fails) errno = EIO;
                           return fails ? -1 : rc;
                       }};
    const QString cannotHold = QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: the export cannot "
                                              "hold its lock in %1 (Input/output error), which tells the other workstations that "
                                              "it is running.\r\nNothing is marked as uploaded. Have the data folder put right, "
                                              "and export again.")
                                   .arg(LockFilePath());
    int round = 0;
    for (bool missing : {false, true}) {
        int calls = 0;
        for (int at = 0; at <= calls; ++at) {
            ++round;
            SCOPED_TRACE(QStringLiteral("lock file %1, call %2 failing").arg(missing ? "to be made" : "there").arg(at).toStdString());
            const int stopped = 100 + round, mine = 200 + round;
            addDocument(stopped);
            const QString path = out(QStringLiteral("t%1.csv").arg(round)), next = out(QStringLiteral("n%1.csv").arg(round));
            killedExport("WORKSTATION1", ExportStep::Committed, path);
            if (missing) {
                ASSERT_TRUE(QFile::remove(LockFilePath()));
            }
            addDocument(mine);
            seams->clear();
            seams->hostName = QStringLiteral("WORKSTATION2");
            seams->saveFiles.enqueue(next);
            count = 0;
            failAt = at;
            LockCalls previous = SetLockCalls(injected);
            SageExport();
            SetLockCalls(previous);
            if (at == 0) calls = count;
            const QStringList said = seams->messageTexts();
            if (said.isEmpty()) {
                EXPECT_EQ(readFile(path), lineOf(stopped));
                EXPECT_EQ(readFile(next), lineOf(mine));
            } else {
                ASSERT_EQ(said.size(), 1);
                if (said.at(0) == cannotHold) {
                    // Its own export stopped before its row: the stopped one was finished first.
                    EXPECT_EQ(readFile(path), lineOf(stopped));
                    EXPECT_FALSE(QFile::exists(next));
                    EXPECT_EQ(status("invoice", "Invoice_No", mine), QStringLiteral("Complete"));
                } else {
                    EXPECT_EQ(said.at(0), QStringLiteral("The transactions export to %1 that WORKSTATION1 began was left as it "
                                                         "is: whether it is still running cannot be told (Input/output "
                                                         "error). The next export looks at it again.")
                                              .arg(path));
                    EXPECT_EQ(pendingRows(), 1);
                    EXPECT_EQ(readFile(next), lineOf(mine));
                }
            }
            seams->clear();
            seams->saveFiles.enqueue(out(QStringLiteral("last%1.csv").arg(round)));
            SageExport();
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            for (int no : {stopped, mine}) {
                EXPECT_EQ(filesHolding(no, {dataFolder()}), 1) << no;
                EXPECT_EQ(status("invoice", "Invoice_No", no), QStringLiteral("Uploaded")) << no;
            }
            EXPECT_EQ(pendingRows(), 0);
            EXPECT_TRUE(workingFiles().isEmpty());
            seams->clear();
        }
        // The probe of the stopped export and its own lock: made, opened, tested, taken, let go.
        EXPECT_EQ(calls, missing ? 10 : 8);
    }
}

// Another workstation's program is killed at a step of its export: its lock goes with
// it, so this computer's next export finishes or undoes what it left, and every document
// ends in exactly one file with nothing left and nothing told.
TEST_F(LiveExportTest, AnExportWhoseProgramWasKilledIsTakenForStopped)
{
    int round = 0;
    for (ExportStep step : {ExportStep::Reserved, ExportStep::FileWritten, ExportStep::Committed}) {
        ++round;
        SCOPED_TRACE(QStringLiteral("killed at step %1").arg(int(step)).toStdString());
        const int invoice = 100 + round;
        addDocument(invoice);
        QFile::remove(out("stopped"));
        QFile::remove(out("stopped.csv"));
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(StoppingFolder), dataFolder());
        env.insert(QString::fromLatin1(StoppingStep), QString::number(int(step)));
        other.setProcessEnvironment(env);
        other.setProcessChannelMode(QProcess::MergedChannels);
        other.start(QCoreApplication::applicationFilePath(), ProgramEntries::Arguments("WorkstationWaitsAtAStepToBeKilled"));
        ASSERT_TRUE(other.waitForStarted());
        EventuallyRunningEvents([&] { return QFile::exists(out("stopped")) || other.state() != QProcess::Running; });
        ASSERT_TRUE(QFile::exists(out("stopped"))) << QString::fromLocal8Bit(other.readAll()).toStdString();
        other.kill();
        ASSERT_TRUE(other.waitForFinished(HangLimitMs));
        ASSERT_EQ(pendingRows(), 1);

        const QString next = out(QStringLiteral("next%1.csv").arg(round));
        seams->saveFiles.enqueue(next);
        SageExport();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(filesHolding(invoice, {dataFolder()}), 1);
        EXPECT_EQ(readFile(step == ExportStep::Committed ? out("stopped.csv") : next), lineOf(invoice));
        EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_TRUE(workingFiles().isEmpty());
        seams->clear();
    }
}

// The lock file made by another workstation between this one's look and its own making
// is simply opened; a lock refused with "permission denied" (as some file systems answer
// for a lock another holds) is taken as held: the export it guards is left, untold.
TEST_F(LiveExportTest, ALockFileMadeMeanwhileOrALockRefusedAsDeniedMeanWhatTheySay)
{
    using namespace Pending;
    const LockCalls real = SystemLockCalls();
    LockCalls madeMeanwhile = real;
    madeMeanwhile.create = [&](const char *path) {
        if (real.create(path) != 0) return -1;
        errno = EEXIST;
        return -1;
    };
    addDocument(20);
    ASSERT_TRUE(!QFile::exists(LockFilePath()) || QFile::remove(LockFilePath()));
    seams->saveFiles.enqueue(out("t.csv"));
    LockCalls previous = SetLockCalls(madeMeanwhile);
    SageExport();
    SetLockCalls(previous);
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(out("t.csv")), lineOf(20));

    addDocument(21);
    killedExport("WORKSTATION1", ExportStep::Committed, out("u.csv"));
    LockCalls denied = real;
    denied.fcntl = [&](int fd, int command, struct flock *lock) {
        if (command != F_OFD_SETLK) return real.fcntl(fd, command, lock);
        errno = EACCES;
        return -1;
    };
    seams->clear();
    seams->hostName = QStringLiteral("WORKSTATION2");
    previous = SetLockCalls(denied);
    FinishPendingExports();
    SetLockCalls(previous);
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(pendingRows(), 1);
    FinishPendingExports();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(out("u.csv")), lineOf(21));
    EXPECT_EQ(pendingRows(), 0);
}

// A lock that cannot be had, held by another or refused, lets go of the file it opened
// to test it: an export that meets it many times holds no more files open for it.
TEST_F(ExportTest, ALockNotHadLetsGoOfItsFile)
{
    using namespace Pending;
    const LockCalls real = SystemLockCalls();
    int opened = 0, closed = 0;
    auto counted = [&](int failing, int error) {
        LockCalls calls = real;
        calls.open = [&](const char *path) {
            const int fd = real.open(path);
            opened += fd >= 0;
            return fd;
        };
        calls.close = [&](int fd) {
            ++closed;
            return real.close(fd);
        };
        calls.fcntl = [=](int fd, int command, struct flock *lock) {
            if (command != failing) return real.fcntl(fd, command, lock);
            errno = error;
            return -1;
        };
        return calls;
    };
    ExportLock other;
    ASSERT_EQ(other.take(7), 0);
    const struct {
        const char *why;
        qint64 id;
        int failing, error, said;
    } cases[] = {
        {"held by another", 7, 0, 0, EAGAIN},
        {"its test fails", 8, F_OFD_GETLK, EIO, EIO},
        {"refused as denied", 8, F_OFD_SETLK, EACCES, EAGAIN},
        {"refused", 8, F_OFD_SETLK, EIO, EIO},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        opened = closed = 0;
        LockCalls previous = SetLockCalls(counted(c.failing, c.error));
        {
            ExportLock lock;
            EXPECT_EQ(lock.take(c.id), c.said);
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(closed, 1);
        }
        SetLockCalls(previous);
    }
}

// An empty file left by an undone export of this computer that cannot be removed yet
// keeps its working file beside it, which tells it as the export's own: once it can go,
// the next export removes both.
TEST_F(LiveExportTest, ALeftEmptyFileThatCannotGoYetIsTidiedLater)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root can hand a file to another user";
    const QString share = out("share");
    ASSERT_TRUE(QDir().mkpath(share));
    addDocument(20);
    const QString path = QDir(share).filePath(QStringLiteral("t.csv"));
    killedExport("WORKSTATION1", ExportStep::NameTaken, path);
    // Undone by a computer that could not see the files.
    Db::Exec(QStringLiteral("DELETE FROM export_in_flight"));
    ASSERT_EQ(workingFiles(share).size(), 1);
    seams->hostName = QStringLiteral("WORKSTATION1");
    for (int round : {1, 2}) {
        SCOPED_TRACE(round);
        std::optional<Held> held;
        if (round == 1) held.emplace(share, path);
        seams->saveFiles.enqueue(QDir(share).filePath(QStringLiteral("next%1.csv").arg(round)));
        SageExport();
        held.reset();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(QFile::exists(path), round == 1);
        EXPECT_EQ(workingFiles(share).size(), round == 1 ? 1 : 0);
        seams->clear();
    }
    EXPECT_EQ(readFile(QDir(share).filePath(QStringLiteral("next1.csv"))), lineOf(20));
    EXPECT_EQ(pendingRows(), 0);
}

// Another export, of another computer or of this one, on its own connection, leaves
// this one alone while its row is committed and it waits for the lock to write: it is
// running. Its row removed by hand meanwhile, this export records its row again and goes
// on; removed once more, it marks nothing, leaves no file and says so.
TEST_F(ExportTest, AnExportWhoseRowIsRemovedMeanwhileRecordsItOnceAgain)
{
    QSqlDatabase other = secondWorkstation();
    for (int undos : {1, 2}) {
        SCOPED_TRACE(undos);
        addOrder(10 + undos, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + undos, 10 + undos, QStringLiteral("2006-01-05"));
        addCredit(30 + undos, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
        const QString path = out(QStringLiteral("t%1.csv").arg(undos));
        int undone = 0;
        ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
            if (at != ExportStep::Reserved || undone == undos) return;
            const QString here = seams->hostName;
            if (++undone == 1) seams->hostName = QStringLiteral("WORKSTATION2");
            FinishPendingExports(other);
            seams->hostName = here;
            EXPECT_EQ(pendingRows(), 1);
            Db::Exec(QStringLiteral("DELETE FROM export_in_flight"));
        });
        seams->clear();
        seams->saveFiles.enqueue(path);
        SageExport();
        SetExportStepHook(std::move(previous));
        const QString marked = undos == 1 ? QStringLiteral("Uploaded") : QStringLiteral("Complete");
        if (undos == 1) {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            EXPECT_EQ(readFile(path), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'21', '',10,T1,1.75\r\n"
                                                     "SC,ACC001,0020,1,07/01/2006,'31','Credit: 31',5,T1,0.88\r\n"));
        } else {
            EXPECT_EQ(seams->messageTexts(),
                      QStringList{QStringLiteral("Error in OstrevanBas.SageExport : %1 : Another export undid this one before it "
                                                 "had written anything, twice: nothing is marked as uploaded. Export again.")
                                      .arg(ErrorNumber::Generic)});
            EXPECT_FALSE(QFile::exists(path));
        }
        EXPECT_EQ(status("invoice", "Invoice_No", 20 + undos), marked);
        EXPECT_EQ(status("sales_order", "Sales_Order_No", 10 + undos), marked);
        EXPECT_EQ(status("credits", "Credit_No", 30 + undos), marked);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_documents")).toInt(), 0);
        EXPECT_TRUE(workingFiles().isEmpty());
        EXPECT_EQ(pendingRows(), 0);
    }
}

// Rows are judged as they stand when each is acted on: an export that its own computer
// finished meanwhile, and whose file the accounts package has since taken away, is not
// reported as unfinished.
TEST_F(ExportTest, AnExportFinishedMeanwhileByItsOwnComputerIsNotReported)
{
    auto line = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    // Two stopped exports: the first one's lines out of reach while the second stops.
    QString first;
    for (int no : {1, 2}) {
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
        killedExport(no == 1 ? "WORKSTATION1" : "WORKSTATION3", ExportStep::Committed, out(QStringLiteral("t%1.csv").arg(no)));
        if (no == 1) {
            ASSERT_EQ(workingFiles().size(), 1);
            first = workingFiles().at(0);
            ASSERT_TRUE(QFile::rename(first, out("away")));
        }
    }
    ASSERT_TRUE(QFile::rename(out("away"), first));
    ASSERT_EQ(pendingRows(), 2);
    seams->clear();
    seams->hostName = QStringLiteral("WORKSTATION2");
    int meanwhile = 0;
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at != ExportStep::Finishing || ++meanwhile != 2) return;
        // Once this computer has finished the first and read the second's row, the first
        // one's computer finishes the second, and the package takes its file.
        seams->hostName = QStringLiteral("WORKSTATION1");
        FinishPendingExports(secondWorkstation());
        Db::CloseConnection(QStringLiteral("Workstation2"));
        seams->hostName = QStringLiteral("WORKSTATION2");
        ASSERT_TRUE(QFile::rename(out("t2.csv"), out("imported.csv")));
    });
    SageExport(); // cancelled at the dialog
    SetExportStepHook(std::move(previous));
    EXPECT_GE(meanwhile, 2);
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(out("t1.csv")), line(21));
    EXPECT_EQ(readFile(out("imported.csv")), line(22));
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(workingFiles().isEmpty());
}
