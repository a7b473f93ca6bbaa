#include "core/WholeFile.h"
#include "data/AppError.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The two ways in: all the bytes at once, or in pieces.
using WriteWay = std::function<Outcome(const QString &, const QByteArray &)>;
const std::pair<const char *, WriteWay> Ways[] = {
    {"at once", WholeFile::Write},
    {"in pieces",
     [](const QString &path, const QByteArray &bytes) {
         WholeFile::Writer writer(path);
         for (qsizetype at = 0; at < bytes.size(); at += 1000) writer.append(bytes.mid(at, 1000));
         return writer.commit();
     }},
};

} // namespace

TEST(WholeFile, ReplacesTheOldFileWholeKeepingItsPermissionsAndLink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.html"));
    for (const auto &[way, write] : Ways) {
        ASSERT_TRUE(write(path, "first document, longer").ok()) << way;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const Outcome second = write(path, "\xA3" "2\r\n");
        EXPECT_TRUE(second.ok()) << way << ": " << second.text.toStdString();
        EXPECT_EQ(contents(path), QByteArray("\xA3" "2\r\n")) << way;
        EXPECT_EQ(QFile::permissions(path) & 0xF0FF, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << way;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.html")}) << way;
        ASSERT_TRUE(QFile::remove(path));
    }
    // A link stays a link; the file it names is replaced.
    const QString real = dir.filePath(QStringLiteral("real.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    put(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WholeFile::Write(link, "new").ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), QByteArray("new"));

    // Dropped without a commit: nothing written, nothing left.
    {
        WholeFile::Writer writer(real);
        EXPECT_TRUE(writer.append("half"));
    }
    EXPECT_EQ(contents(real), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("link.csv"), QStringLiteral("real.csv")}));
}

TEST(WholeFile, AFileThatCannotBeWrittenNamesTheFolderAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.html")));
    const QString folder = QDir::toNativeSeparators(dir.path());
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/doc.html")),
         QStringLiteral("The folder \"%1/missing\" does not exist: \"doc.html\" was not written, and nothing in the "
                        "folder has changed. Choose a folder that exists and try again.")
             .arg(folder)},
        {dir.filePath(QStringLiteral("taken.html")),
         QStringLiteral("\"taken.html\" in the folder \"%1\" is a folder, not a file, so nothing was written. Choose "
                        "another name and try again.")
             .arg(folder)},
        {dir.filePath(QString(300, QLatin1Char('n'))), QStringLiteral("is too long for the folder \"%1\"").arg(folder)},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            const Outcome o = write(c.path, "x");
            EXPECT_FALSE(o.ok()) << way;
            EXPECT_EQ(o.number, ErrorNumber::PathFileAccess) << way;
            EXPECT_TRUE(o.text.contains(c.says)) << way << ": " << o.text.toStdString();
            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("taken.html")}) << way;
            EXPECT_TRUE(entries(dir.filePath(QStringLiteral("taken.html"))).isEmpty()) << way;
        }
}

TEST(WholeFile, AFullDiskLeavesTheOldFileAndSaysWhichFolderIsFull)
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("doc.html"));
    const QByteArray old(37, 'o');
    const QByteArray bigger(int(disk.blockSize() * 2 + 500), 'n');
    const QString full = QStringLiteral("The disk that holds the folder \"%1\" is full: \"doc.html\" was not written, "
                                        "and nothing in the folder has changed. Free some space on that disk, or "
                                        "choose another folder, and try again.")
                             .arg(QDir::toNativeSeparators(disk.path()));
    put(path, old);
    for (const qint64 free : {0, 1})
        for (const auto &[way, write] : Ways) {
            ASSERT_TRUE(disk.leaveFree(free)) << free;
            const Outcome o = write(path, bigger);
            EXPECT_FALSE(o.ok()) << way << ", " << free << " free";
            EXPECT_EQ(o.text, full) << way << ", " << free << " free";
            EXPECT_EQ(disk.files(), (QMap<QString, QByteArray>{{QStringLiteral("doc.html"), old}}))
                << way << ", " << free << " free";
        }
    // With room, the same write is done.
    ASSERT_TRUE(disk.leaveFree(4));
    EXPECT_TRUE(WholeFile::Write(path, bigger).ok());
    EXPECT_EQ(contents(path), bigger);
}

namespace {

// A child process that drops to an unprivileged user (nobody), with the groups given,
// runs the write and hands back its outcome; the parent's files stay the parent's.
struct ChildOutcome {
    bool ran = false;
    bool ok = false;
    QString text;
};

ChildOutcome AsNobody(const std::vector<gid_t> &groups, const std::function<Outcome()> &write)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const Outcome o = write();
        const QByteArray said = QByteArray(o.ok() ? "1" : "0") + o.text.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], said.constData(), size_t(said.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || said.isEmpty()) return {};
    return {true, said.at(0) == '1', QString::fromUtf8(said.mid(1))};
}

#define SKIP_WITHOUT_ROOT()                                                                                            \
    do {                                                                                                               \
        if (::geteuid() != 0)                                                                                          \
            GTEST_SKIP() << "files of another user are made only as root, which then drops to nobody to write them";   \
    } while (0)

struct stat StatOf(const QString &path)
{
    struct stat st{};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

} // namespace

TEST(WholeFile, ALinkIsFollowedToTheFileAtTheEndOfItsChainAsTheSystemFollowsIt)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("data/deep")));
    put(d.filePath(QStringLiteral("data/x.csv")), "old x");
    put(d.filePath(QStringLiteral("x.csv")), "unrelated");
    put(d.filePath(QStringLiteral("real.csv")), "old real");
    // link -> mid -> real
    ASSERT_EQ(::symlink("real.csv", QFile::encodeName(d.filePath(QStringLiteral("mid.csv"))).constData()), 0);
    ASSERT_EQ(::symlink("mid.csv", QFile::encodeName(d.filePath(QStringLiteral("link.csv"))).constData()), 0);
    // A folder reached through a link, holding a relative link: ".." is taken from the real folder.
    ASSERT_EQ(::symlink("data/deep", QFile::encodeName(d.filePath(QStringLiteral("shortcut"))).constData()), 0);
    ASSERT_EQ(::symlink("../x.csv", QFile::encodeName(d.filePath(QStringLiteral("data/deep/f.csv"))).constData()), 0);
    // A link to a file not there yet makes it where the link points.
    ASSERT_EQ(::symlink("data/new.csv", QFile::encodeName(d.filePath(QStringLiteral("ahead.csv"))).constData()), 0);
    const struct {
        const char *path, *real;
        QStringList links;
    } cases[] = {
        {"link.csv", "real.csv", {QStringLiteral("link.csv"), QStringLiteral("mid.csv")}},
        {"shortcut/f.csv", "data/x.csv", {QStringLiteral("shortcut"), QStringLiteral("data/deep/f.csv")}},
        {"ahead.csv", "data/new.csv", {QStringLiteral("ahead.csv")}},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            const QByteArray bytes = QByteArray("new through ") + c.path + ", " + way;
            const Outcome o = write(d.filePath(QString::fromUtf8(c.path)), bytes);
            EXPECT_TRUE(o.ok()) << c.path << ", " << way << ": " << o.text.toStdString();
            EXPECT_EQ(contents(d.filePath(QString::fromUtf8(c.real))), bytes) << c.path << ", " << way;
            for (const QString &link : c.links) EXPECT_TRUE(QFileInfo(d.filePath(link)).isSymLink()) << link.toStdString();
        }
    EXPECT_EQ(contents(d.filePath(QStringLiteral("x.csv"))), QByteArray("unrelated"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"ahead.csv", "data", "link.csv", "mid.csv", "real.csv", "shortcut", "x.csv"}));
    EXPECT_EQ(entries(d.filePath(QStringLiteral("data"))), (QStringList{"deep", "new.csv", "x.csv"}));
}

TEST(WholeFile, WhatAKilledWriterLeftGoesWithTheNextWriteInTheFolderAndNothingElse)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString doc = d.filePath(QStringLiteral("doc.csv"));
    put(doc, "old");
    // Killed halfway: its temporary stays for now.
    const pid_t pid = ::fork();
    if (pid == 0) {
        WholeFile::Writer writer(doc);
        writer.append("half of it");
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList afterKills = entries(dir.path());
    ASSERT_EQ(afterKills.size(), 2) << afterKills.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(contents(doc), QByteArray("old"));
    // Names like the writer's that are not its temporaries, and a temporary still being written.
    const QStringList others{"~ostrevan-ABCDEFGH.tmp", "~ostrevan-abcd123.tmp", "~ostrevan-abcd1234.tmp.bak",
                             "ostrevan-abcd1234.tmp", "~ostrevan-linkthat.tmp", "~ostrevan-foldered.tmp"};
    for (const QString &name : others.mid(0, 4)) put(d.filePath(name), "someone else's");
    ASSERT_EQ(::symlink("doc.csv", QFile::encodeName(d.filePath(QStringLiteral("~ostrevan-linkthat.tmp"))).constData()), 0);
    ASSERT_TRUE(d.mkdir(QStringLiteral("~ostrevan-foldered.tmp")));
    WholeFile::Writer live(d.filePath(QStringLiteral("live.csv")));
    ASSERT_TRUE(live.append("being written"));

    ASSERT_TRUE(WholeFile::Write(d.filePath(QStringLiteral("next.csv")), "next").ok());
    QStringList left = entries(dir.path());
    for (const QString &name : others) EXPECT_TRUE(left.removeOne(name)) << name.toStdString();
    EXPECT_TRUE(left.removeOne(QStringLiteral("doc.csv")));
    EXPECT_TRUE(left.removeOne(QStringLiteral("next.csv")));
    // Only the live writer's temporary is left, and it still commits.
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(live.commit().ok());
    EXPECT_EQ(contents(d.filePath(QStringLiteral("live.csv"))), QByteArray("being written"));
    QStringList all = others + QStringList{"doc.csv", "live.csv", "next.csv"};
    QStringList now = entries(dir.path());
    all.sort();
    now.sort();
    EXPECT_EQ(now, all);
    EXPECT_EQ(contents(d.filePath(QStringLiteral("~ostrevan-ABCDEFGH.tmp"))), QByteArray("someone else's"));
}

// Two workstations writing one file at once, and a third writing beside them: each
// temporary is its writer's own, so the file is one of the two, whole.
TEST(WholeFile, TwoWritersOfOneFileAtOnceLeaveOneOfThemWhole)
{
    QTemporaryDir dir;
    const QString doc = QDir(dir.path()).filePath(QStringLiteral("doc.csv"));
    const QByteArray a(5000, 'a'), b(7000, 'b');
    WholeFile::Writer first(doc), second(doc);
    for (int at = 0; at < 5; ++at) {
        ASSERT_TRUE(first.append(a.mid(at * 1000, 1000)));
        ASSERT_TRUE(second.append(b.mid(at * 1400, 1400)));
        ASSERT_TRUE(WholeFile::Write(QDir(dir.path()).filePath(QStringLiteral("beside.csv")), "beside").ok());
    }
    EXPECT_TRUE(second.commit().ok());
    EXPECT_EQ(contents(doc), b);
    EXPECT_TRUE(first.commit().ok());
    EXPECT_EQ(contents(doc), a);
    EXPECT_EQ(entries(dir.path()), (QStringList{"beside.csv", "doc.csv"}));
}

TEST(WholeFile, OwnerGroupAndPermissionsAreKeptWhereTheSystemLetsThem)
{
    SKIP_WITHOUT_ROOT();
    QTemporaryDir dir;
    const gid_t staff = 4242;
    const uid_t alice = 1234;
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), alice, staff), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0775), 0);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("shared.csv"));
    auto alicesFile = [&] {
        put(path, "alice's");
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), alice, staff), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    };
    // The administrator keeps them all, and says nothing.
    alicesFile();
    for (const auto &[way, write] : Ways) {
        const Outcome o = write(path, "by root");
        EXPECT_TRUE(o.ok()) << way;
        EXPECT_EQ(o.text, QString()) << way;
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_uid, alice) << way;
        EXPECT_EQ(st.st_gid, staff) << way;
        EXPECT_EQ(st.st_mode & 07777, 0664u) << way;
    }
    // A member of the group keeps the group and permissions, and is told the owner is now theirs.
    for (const auto &[way, write] : Ways) {
        alicesFile();
        const ChildOutcome o = AsNobody({staff}, [&] { return write(path, "by a member of staff"); });
        ASSERT_TRUE(o.ran) << way;
        EXPECT_TRUE(o.ok) << way;
        EXPECT_EQ(contents(path), QByteArray("by a member of staff")) << way;
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_uid, 65534u) << way;
        EXPECT_EQ(st.st_gid, staff) << way;
        EXPECT_EQ(st.st_mode & 07777, 0664u) << way;
        EXPECT_TRUE(o.text.contains(QStringLiteral("is written whole, but it now belongs to %1 (group 4242), where the "
                                                   "old file belonged to 1234 (group 4242)")
                                        .arg(QString::fromLocal8Bit(::getpwuid(65534)->pw_name))))
            << way << ": " << o.text.toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("shared.csv")}) << way;
    }
}

TEST(WholeFile, WithoutTheRightToWriteNothingChangesAndTheUserIsToldWhy)
{
    SKIP_WITHOUT_ROOT();
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_TRUE(d.mkdir(QStringLiteral("closed")));
    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString readOnly = d.filePath(QStringLiteral("fixed.csv")), closed = d.filePath(QStringLiteral("closed/doc.csv"));
    put(readOnly, "kept");
    ASSERT_EQ(::chown(QFile::encodeName(readOnly).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(d.filePath(QStringLiteral("closed"))).constData(), 0555), 0);
    const struct {
        QString path, says;
    } cases[] = {
        {readOnly, QStringLiteral("The file \"fixed.csv\" in the folder \"%1\" is read-only, so it was not replaced and "
                                  "is as it was. Choose another name, or make the file writable, and try again.")
                       .arg(folder)},
        {closed, QStringLiteral("You may not write in the folder \"%1/closed\": \"doc.csv\" was not written, and nothing "
                                "in the folder has changed. Choose another folder, or ask for the right to write there, "
                                "and try again.")
                     .arg(folder)},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            const ChildOutcome o = AsNobody({}, [&] { return write(c.path, "new"); });
            ASSERT_TRUE(o.ran) << way;
            EXPECT_FALSE(o.ok) << way;
            EXPECT_EQ(o.text, c.says) << way;
        }
    EXPECT_EQ(contents(readOnly), QByteArray("kept"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"closed", "fixed.csv"}));
    EXPECT_TRUE(entries(d.filePath(QStringLiteral("closed"))).isEmpty());
}

namespace {

// Every call the writer makes goes through here: the one numbered `at` fails, writes
// short or is where the process is killed, or (a rename or removal) is done but says it
// failed, as a share whose reply was lost says; removals fail as well when told to.
enum class Fault { Error, ShortWrite, KillBefore, KillAfter, DoneButFailed };
struct Injection {
    int at = 0;
    Fault fault = Fault::Error;
    int error = EIO;
    enum Removal { Works, Fails, DoneButFails } removal = Works;
    int count = 0;
    bool folderStruck = false; // the call that failed was the folder's open or flush
} g_inject;

const WholeFile::Calls Real = WholeFile::SystemCalls();

// True when this call is to fail (errno set); kills the process where told.
bool strikes()
{
    if (++g_inject.count != g_inject.at) return false;
    if (g_inject.fault == Fault::KillBefore) ::kill(::getpid(), SIGKILL);
    if (g_inject.fault != Fault::Error) return false;
    errno = g_inject.error;
    return true;
}

bool doneButFailed()
{
    if (g_inject.count != g_inject.at || g_inject.fault != Fault::DoneButFailed) return false;
    errno = EIO;
    return true;
}

template <typename R>
R after(R result)
{
    if (g_inject.count == g_inject.at && g_inject.fault == Fault::KillAfter) ::kill(::getpid(), SIGKILL);
    return result;
}

const WholeFile::Calls Injected{
    [](const char *p, int f, mode_t m) {
        if (!strikes()) return after(Real.open(p, f, m));
        g_inject.folderStruck = (f & O_DIRECTORY) != 0;
        return -1;
    },
    [](int fd, const void *b, size_t n) -> ssize_t {
        if (strikes()) return -1;
        if (g_inject.count == g_inject.at && g_inject.fault == Fault::ShortWrite) n = n > 1 ? n / 2 : n;
        return after(Real.write(fd, b, n));
    },
    [](int fd) {
        if (!strikes()) return after(Real.fsync(fd));
        struct stat st{};
        g_inject.folderStruck = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        return -1;
    },
    // A failed close still lets the descriptor go, as the system's does.
    [](int fd) {
        const bool fails = strikes();
        const int rc = after(Real.close(fd));
        if (fails) errno = g_inject.error;
        return fails ? -1 : rc;
    },
    [](const char *a, const char *b) {
        if (strikes()) return -1;
        const int rc = after(Real.rename(a, b));
        return doneButFailed() ? -1 : rc;
    },
    [](const char *p) {
        if (strikes()) return -1;
        if (g_inject.removal == Injection::Works) return after(Real.unlink(p));
        if (g_inject.removal == Injection::DoneButFails) Real.unlink(p);
        errno = EIO;
        return -1;
    },
    [](int fd, mode_t m) { return strikes() ? -1 : after(Real.fchmod(fd, m)); },
    [](int fd, uid_t u, gid_t g) { return strikes() ? -1 : after(Real.fchown(fd, u, g)); },
    [](int fd, int op) { return strikes() ? -1 : after(Real.flock(fd, op)); },
};

struct InjectedCalls {
    explicit InjectedCalls(const Injection &i)
    {
        g_inject = i;
        WholeFile::SetCalls(Injected);
    }
    ~InjectedCalls() { WholeFile::SetCalls(Real); }
};

// The three ways to the disk; the last writes a new file of the caller's own in place.
const std::pair<const char *, WriteWay> AllWays[] = {
    Ways[0],
    Ways[1],
    {"new in place", WholeFile::WriteNew},
};

} // namespace

TEST(WholeFile, EachCallFailingOrKilledLeavesTheOldOrTheNewFileAndATrueMessage)
{
    // Hundreds of runs, each flushing twice: in memory where the machine has a disk there.
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory + QStringLiteral("/wholefile-XXXXXX")
                                                                                    : QDir::tempPath() + QStringLiteral("/wholefile-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    const QString doc = d.filePath(QStringLiteral("doc.csv")), next = d.filePath(QStringLiteral("next.csv"));
    const QByteArray old("old document\r\n"), fresh(2500, 'n');
    // Another user's old file, so that its owner is given back too.
    auto fixture = [&](bool inPlace) {
        for (const QString &name : entries(dir.path())) QFile::remove(d.filePath(name));
        if (inPlace) {
            put(doc, QByteArray()); // new: the empty file the caller made to hold the name
            return;
        }
        put(doc, old);
        ::chown(QFile::encodeName(doc).constData(), 65534, 65534);
    };
    int runs = 0;
    for (const auto &[way, write] : AllWays) {
        const bool inPlace = std::strcmp(way, "new in place") == 0;
        fixture(inPlace);
        int calls = 0;
        {
            InjectedCalls counting(Injection{});
            ASSERT_TRUE(write(doc, fresh).ok()) << way;
            calls = g_inject.count;
        }
        ASSERT_GT(calls, 4) << way;
        for (int at = 1; at <= calls; ++at)
            for (const auto &[fault, error] : std::initializer_list<std::pair<Fault, int>>{
                     {Fault::Error, EIO}, {Fault::Error, ENOSPC}, {Fault::Error, EROFS}, {Fault::Error, EINTR}, {Fault::ShortWrite, 0},
                     {Fault::DoneButFailed, EIO}, {Fault::KillBefore, 0}, {Fault::KillAfter, 0}})
                for (const auto removal : {Injection::Works, Injection::Fails, Injection::DoneButFails}) {
                    // A killed writer removes nothing either way.
                    if (removal != Injection::Works && (fault == Fault::KillBefore || fault == Fault::KillAfter)) continue;
                    ++runs;
                    const std::string where = std::string(way) + ", call " + std::to_string(at) + ", fault " +
                                              std::to_string(int(fault)) + ", errno " + std::to_string(error) +
                                              ", removal " + std::to_string(int(removal));
                    fixture(inPlace);
                    const Injection injection{at, fault, error, removal, 0, false};
                    if (fault == Fault::KillBefore || fault == Fault::KillAfter) {
                        const pid_t pid = ::fork();
                        if (pid == 0) {
                            InjectedCalls injected(injection);
                            write(doc, fresh);
                            ::_exit(0);
                        }
                        int status = 0;
                        ::waitpid(pid, &status, 0);
                        if (!inPlace) {
                            const QByteArray now = contents(doc);
                            EXPECT_TRUE(now == old || now == fresh) << where;
                        }
                    } else {
                        Outcome o;
                        {
                            InjectedCalls injected(injection);
                            o = write(doc, fresh);
                        }
                        const QByteArray now = contents(doc);
                        const QString text = o.text;
                        const std::string said = text.toStdString();
                        if (o.ok()) {
                            EXPECT_EQ(now, fresh) << where;
                            if (!text.isEmpty()) {
                                EXPECT_TRUE(text.contains(QStringLiteral("is written whole, but"))) << where << ": " << said;
                            }
                            // In place, but its name not known to be stored: the user is told.
                            if (g_inject.folderStruck && error != EINTR) {
                                EXPECT_TRUE(text.contains(QStringLiteral("the disk did not confirm that it stored its name")))
                                    << where << ": " << said;
                            }
                        } else if (inPlace) {
                            EXPECT_TRUE(text.contains(QStringLiteral("\"doc.csv\" was not written."))) << where << ": " << said;
                            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.csv")}) << where;
                        } else {
                            EXPECT_EQ(now, old) << where << ": " << said;
                            QStringList left = entries(dir.path());
                            left.removeOne(QStringLiteral("doc.csv"));
                            if (text.contains(QStringLiteral("\"doc.csv\" was not written, and nothing in the folder has changed."))) {
                                EXPECT_TRUE(left.isEmpty()) << where << ": " << left.join(QLatin1Char(' ')).toStdString();
                            } else {
                                ASSERT_EQ(left.size(), 1) << where << ": " << said;
                                EXPECT_TRUE(text.contains(QStringLiteral("\"doc.csv\" was not written; an unfinished copy of "
                                                                         "it, \"%1\", is still in the folder")
                                                              .arg(left.first())))
                                    << where << ": " << said;
                            }
                        }
                        // Only an interrupted rename is not tried again: everything else interrupted goes on.
                        if (error == EINTR && !o.ok()) {
                            EXPECT_TRUE(text.contains(QStringLiteral("Interrupted"))) << where << ": " << said;
                        }
                    }
                    // The next write in the folder leaves only the files themselves.
                    ASSERT_TRUE(WholeFile::Write(next, "next").ok()) << where;
                    QStringList expected{QStringLiteral("doc.csv"), QStringLiteral("next.csv")};
                    if (inPlace && !QFileInfo::exists(doc)) expected.removeFirst();
                    EXPECT_EQ(entries(dir.path()), expected) << where;
                }
    }
    EXPECT_GT(runs, 100);
}
