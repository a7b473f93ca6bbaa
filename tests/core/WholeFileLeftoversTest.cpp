// The writer's temporaries on every kind of share: each is locked from its making until
// it has its name, and another write removes one only once it has that lock.
#include "core/WholeFile.h"
#include "core/WholeFileHelpers.h"

#include <QTemporaryDir>
#include <cstring>
#include <sys/file.h>

using namespace WholeFileTests;

namespace {

// How a share answers a lock. The cleanup's and the writer's own calls both go through it.
int g_calls = 0;
int Local(int fd, int op) { return Real.flock(fd, op); }
// NFS refuses a write lock on a descriptor opened only to read.
int Nfs(int fd, int op)
{
    ++g_calls;
    if ((op & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return Real.flock(fd, op);
}
// SMB answers a lock another client holds with EACCES.
int Smb(int fd, int op)
{
    ++g_calls;
    const int rc = Real.flock(fd, op);
    if (rc != 0 && errno == EWOULDBLOCK) errno = EACCES;
    return rc;
}
int Refused(int error)
{
    ++g_calls;
    errno = error;
    return -1;
}
int NoLockService(int, int) { return Refused(ENOLCK); }
// A share that refuses every lock as if another held it.
int RefusedAsDenied(int, int) { return Refused(EACCES); }
int RefusedAsHeld(int, int) { return Refused(EWOULDBLOCK); }
int NotForThisFile(int, int) { return Refused(EINVAL); }
int DiskFault(int, int) { return Refused(EIO); }

} // namespace

TEST(WholeFileLeftovers, ATemporaryIsTakenForDeadOnlyWhenItsLockIsHadOnEveryShare)
{
    const struct {
        const char *share;
        int (*flock)(int, int);
        bool deadGoes;
    } shares[] = {
        {"a local disk", Local, true},
        {"NFS, which needs a descriptor opened to write", Nfs, true},
        {"SMB, which answers EACCES for a lock held elsewhere", Smb, true},
        {"a server with no lock service", NoLockService, false},
        {"a share that refuses every lock with EACCES", RefusedAsDenied, false},
        {"a share that refuses every lock with EWOULDBLOCK", RefusedAsHeld, false},
        {"a file system that locks no such file", NotForThisFile, false},
        {"a disk that fails", DiskFault, false},
    };
    for (const auto &s : shares) {
        QTemporaryDir dir;
        const QDir d(dir.path());
        put(d.filePath(QStringLiteral("doc.csv")), "old");
        ASSERT_TRUE(KilledHalfway(d.filePath(QStringLiteral("doc.csv")))) << s.share;
        const QStringList dead = Temporaries(dir.path());
        ASSERT_EQ(dead.size(), 1) << s.share;
        ReplacedCalls share([&](WholeFile::Calls &c) { c.flock = s.flock; });
        g_calls = 0;
        // Another workstation's write, alive, and one beside it.
        WholeFile::Writer live(d.filePath(QStringLiteral("live.csv")));
        ASSERT_TRUE(live.append("being written")) << s.share;
        const Outcome beside = WholeFile::Write(d.filePath(QStringLiteral("beside.csv")), "beside");
        EXPECT_TRUE(beside.ok()) << s.share << ": " << beside.text.toStdString();
        EXPECT_EQ(beside.text, QString()) << s.share;
        EXPECT_EQ(Temporaries(dir.path()).contains(dead.first()), !s.deadGoes) << s.share;
        // The live one stays and is written whole.
        const Outcome o = live.commit();
        EXPECT_TRUE(o.ok()) << s.share << ": " << o.text.toStdString();
        EXPECT_EQ(contents(d.filePath(QStringLiteral("live.csv"))), QByteArray("being written")) << s.share;
        if (s.flock != Local) {
            EXPECT_GE(g_calls, 2) << s.share;
        }
        QStringList expected{QStringLiteral("beside.csv"), QStringLiteral("doc.csv"), QStringLiteral("live.csv")};
        if (!s.deadGoes) expected.prepend(dead.first());
        QStringList now = entries(dir.path());
        now.sort();
        expected.sort();
        EXPECT_EQ(now, expected) << s.share;
    }
}

namespace {

int g_refusal = 0, g_refusals = 0;
bool g_everyLock = false;
int RefusedOnceOrAlways(int fd, int op)
{
    if (g_everyLock || g_refusals == 0) {
        ++g_refusals;
        errno = g_refusal;
        return -1;
    }
    return Real.flock(fd, op);
}

} // namespace

// A temporary whose lock is refused as held is the writer's own, just made: it goes at
// once, and the write starts again under a new name; where every lock is refused so,
// the write goes on without one. Nothing is left, and the write is done.
TEST(WholeFileLeftovers, ANewTemporaryWhoseLockIsRefusedGoesAtOnce)
{
    for (const int error : {EACCES, EWOULDBLOCK})
        for (const bool every : {false, true})
            for (const auto &[way, write] : Ways) {
                const std::string trace = std::string(std::strerror(error)) + (every ? ", every lock, " : ", once, ") + way;
                QTemporaryDir dir;
                const QString doc = QDir(dir.path()).filePath(QStringLiteral("doc.csv"));
                put(doc, "old");
                g_refusal = error;
                g_everyLock = every;
                g_refusals = 0;
                Outcome o;
                {
                    ReplacedCalls share([](WholeFile::Calls &c) { c.flock = RefusedOnceOrAlways; });
                    o = write(doc, "new");
                }
                EXPECT_TRUE(o.ok()) << trace << ": " << o.text.toStdString();
                EXPECT_EQ(o.text, QString()) << trace;
                EXPECT_GE(g_refusals, every ? 2 : 1) << trace;
                EXPECT_EQ(contents(doc), QByteArray("new")) << trace;
                EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.csv")}) << trace;
            }
}

namespace {

// The writer in a child process stops at one of its calls until the parent has written
// beside it; then it goes on, and hands back its outcome.
int g_ready[2], g_go[2];
int g_pauseAt = 0, g_seen = 0;

void pauseHere()
{
    if (++g_seen != g_pauseAt) return;
    [[maybe_unused]] ssize_t n = ::write(g_ready[1], "r", 1);
    char c;
    n = ::read(g_go[0], &c, 1);
}

int PausedLock(int fd, int op)
{
    pauseHere();
    return Real.flock(fd, op);
}

int PausedRename(const char *from, const char *to)
{
    pauseHere();
    return Real.rename(from, to);
}

} // namespace

// The two moments a temporary has a name and no lock, were its lock not held through
// them: between its making and its lock, and between its close and its rename.
TEST(WholeFileLeftovers, AWriteBesideOneAtEachOfItsStepsLeavesItsTemporaryAlone)
{
    const struct {
        const char *moment;
        std::function<void(WholeFile::Calls &)> pause;
    } moments[] = {
        {"made, not yet locked", [](WholeFile::Calls &c) { c.flock = PausedLock; }},
        {"closed, not yet renamed", [](WholeFile::Calls &c) { c.rename = PausedRename; }},
    };
    for (const auto &m : moments) {
        QTemporaryDir dir;
        const QDir d(dir.path());
        const QString doc = d.filePath(QStringLiteral("doc.csv"));
        put(doc, "old");
        const QByteArray fresh(5000, 'n');
        ASSERT_EQ(::pipe(g_ready), 0);
        ASSERT_EQ(::pipe(g_go), 0);
        int said[2];
        ASSERT_EQ(::pipe(said), 0);
        g_pauseAt = 1;
        g_seen = 0;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ReplacedCalls paused(m.pause);
            const Outcome o = WholeFile::Write(doc, fresh);
            const QByteArray out = QByteArray(o.ok() ? "1" : "0") + o.text.toUtf8();
            [[maybe_unused]] const ssize_t n = ::write(said[1], out.constData(), size_t(out.size()));
            ::_exit(0);
        }
        ::close(said[1]);
        char c;
        ASSERT_EQ(::read(g_ready[0], &c, 1), 1) << m.moment;
        EXPECT_EQ(Temporaries(dir.path()).size(), 1) << m.moment;
        const Outcome beside = WholeFile::Write(d.filePath(QStringLiteral("beside.csv")), "beside");
        EXPECT_TRUE(beside.ok()) << m.moment;
        ASSERT_EQ(::write(g_go[1], "g", 1), 1);
        QByteArray out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(said[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (const int fd : {g_ready[0], g_ready[1], g_go[0], g_go[1], said[0]}) ::close(fd);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << m.moment << ", status " << status;
        EXPECT_TRUE(out.startsWith('1')) << m.moment << ": " << out.mid(1).toStdString();
        EXPECT_EQ(contents(doc), fresh) << m.moment;
        EXPECT_EQ(entries(dir.path()), (QStringList{"beside.csv", "doc.csv"})) << m.moment;
    }
}

// A temporary whose mode lets its owner write it but no one read it, and one another
// user may not write: removed by whoever may open it to test its lock, by no one else.
TEST(WholeFileLeftovers, ADeadTemporaryGoesWithTheNextWriteOfOneWhoMayOpenIt)
{
    SKIP_WITHOUT_ROOT();
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString drop = d.filePath(QStringLiteral("drop.csv"));
    put(drop, "old");
    ASSERT_EQ(::chown(QFile::encodeName(drop).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(drop).constData(), 0200), 0);
    const ChildOutcome killed = AsNobody({}, [&] { return KilledHalfway(drop) ? Outcome::Done() : Outcome::Failed(0, QStringLiteral("not killed")); });
    ASSERT_TRUE(killed.ran && killed.ok);
    const QStringList dead = Temporaries(dir.path());
    ASSERT_EQ(dead.size(), 1);
    EXPECT_EQ(StatOf(d.filePath(dead.first())).st_mode & 0777, 0200u);
    // Another user may not open it: it stays, and that user's write is done.
    const ChildOutcome other = AsUser(1234, {}, [&] { return WholeFile::Write(d.filePath(QStringLiteral("other.csv")), "x"); });
    ASSERT_TRUE(other.ran);
    EXPECT_TRUE(other.ok) << other.text.toStdString();
    EXPECT_EQ(Temporaries(dir.path()), dead);
    // Its owner may: it goes.
    const ChildOutcome own = AsNobody({}, [&] { return WholeFile::Write(d.filePath(QStringLiteral("own.csv")), "x"); });
    ASSERT_TRUE(own.ran);
    EXPECT_TRUE(own.ok) << own.text.toStdString();
    EXPECT_EQ(entries(dir.path()), (QStringList{"drop.csv", "other.csv", "own.csv"}));
}

// The in-place way tidies its folder too: the export's folder is never written otherwise.
TEST(WholeFileLeftovers, AWriteInPlaceRemovesWhatADeadWriterLeftInItsFolder)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    put(d.filePath(QStringLiteral("final.csv")), "old");
    ASSERT_TRUE(KilledHalfway(d.filePath(QStringLiteral("final.csv"))));
    ASSERT_EQ(Temporaries(dir.path()).size(), 1);
    const Outcome o = WholeFile::WriteNew(d.filePath(QStringLiteral("working.csv")), "lines");
    EXPECT_TRUE(o.ok()) << o.text.toStdString();
    EXPECT_EQ(entries(dir.path()), (QStringList{"final.csv", "working.csv"}));
}

namespace {

// Another write's cleanup, acted out at one of this writer's calls.
QString g_folder;
QByteArray g_first; // the temporary it took
int g_side = -1;    // its descriptor, holding the temporary's lock
int g_seenLocks = 0;

void cleanupFinishes()
{
    if (g_side < 0) return;
    Real.unlink(g_first.constData());
    Real.close(g_side);
    g_side = -1;
}

// The cleanup has the new temporary locked when its writer comes to lock it; the share
// answers as it does for a lock held elsewhere.
int g_heldAnswer = EWOULDBLOCK;
int LockedByACleanup(int fd, int op)
{
    if (++g_seenLocks == 1) {
        g_first = QFile::encodeName(QDir(g_folder).filePath(Temporaries(g_folder).value(0)));
        g_side = Real.open(g_first.constData(), O_WRONLY, 0);
        EXPECT_EQ(Real.flock(g_side, LOCK_EX | LOCK_NB), 0);
    }
    const int rc = Real.flock(fd, op);
    if (rc != 0 && errno == EWOULDBLOCK) errno = g_heldAnswer;
    return rc;
}

// Between the cleanup's open of a dead temporary and its lock, another writer's file takes that name.
int NameTakenMeanwhile(int fd, int op)
{
    if (++g_seenLocks == 1) {
        const QByteArray side = QFile::encodeName(QDir(g_folder).filePath(QStringLiteral("side")));
        put(QFile::decodeName(side), "another writer's");
        EXPECT_EQ(Real.rename(side.constData(), g_first.constData()), 0);
    }
    return Real.flock(fd, op);
}

} // namespace

TEST(WholeFileLeftovers, ACleanupAtTheSameMomentTakesNothingOfAWriterAlive)
{
    QTemporaryDir dir;
    g_folder = dir.path();
    const QString doc = QDir(g_folder).filePath(QStringLiteral("doc.csv"));
    // The writer starts again under a new name, and leaves its first to the cleanup, on
    // a local disk and on SMB.
    for (const int held : {EWOULDBLOCK, EACCES}) {
        g_heldAnswer = held;
        g_seenLocks = 0;
        ReplacedCalls calls([](WholeFile::Calls &c) {
            c.flock = LockedByACleanup;
            c.dup = [](int fd) {
                cleanupFinishes();
                return Real.dup(fd);
            };
            c.close = [](int fd) {
                cleanupFinishes();
                return Real.close(fd);
            };
        });
        const Outcome o = WholeFile::Write(doc, "written");
        EXPECT_TRUE(o.ok()) << held << ": " << o.text.toStdString();
        EXPECT_EQ(g_side, -1) << held;
        EXPECT_EQ(contents(doc), QByteArray("written")) << held;
        EXPECT_EQ(entries(g_folder), QStringList{QStringLiteral("doc.csv")}) << held;
        ASSERT_TRUE(QFile::remove(doc));
    }
    // The cleanup removes only the file it has locked, not one that took its name meanwhile.
    ASSERT_TRUE(KilledHalfway(doc));
    g_first = QFile::encodeName(QDir(g_folder).filePath(Temporaries(g_folder).value(0)));
    {
        g_seenLocks = 0;
        ReplacedCalls calls([](WholeFile::Calls &c) { c.flock = NameTakenMeanwhile; });
        EXPECT_TRUE(WholeFile::Write(QDir(g_folder).filePath(QStringLiteral("beside.csv")), "beside").ok());
    }
    EXPECT_EQ(contents(QFile::decodeName(g_first)), QByteArray("another writer's"));
}
