#pragma once
// What the whole-file writer's tests share: files read and made, the ways of writing,
// writes run in a child process (as another user, or paused at a call), and the seam
// through which each call the writer makes can fail.
#include "core/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace WholeFileTests {

inline QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

inline struct stat StatOf(const QString &path)
{
    struct stat st{};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// The two ways in: all the bytes at once, or in pieces.
using WriteWay = std::function<Outcome(const QString &, const QByteArray &)>;
inline const std::pair<const char *, WriteWay> Ways[] = {
    {"at once", WholeFile::Write},
    {"in pieces",
     [](const QString &path, const QByteArray &bytes) {
         WholeFile::Writer writer(path);
         for (qsizetype at = 0; at < bytes.size(); at += 1000) writer.append(bytes.mid(at, 1000));
         return writer.commit();
     }},
};

// The three ways to the disk; the last writes a new file of the caller's own in place.
inline const std::pair<const char *, WriteWay> AllWays[] = {
    Ways[0],
    Ways[1],
    {"new in place", WholeFile::WriteNew},
};

// A child process runs the write (after `become`, which may drop to another user) and
// hands back its outcome; it ran only when the child ended by itself with 0, so a
// sanitizer's exit shows as a child that did not run.
struct ChildOutcome {
    bool ran = false;
    bool ok = false;
    QString text;
};

inline ChildOutcome InChild(const std::function<bool()> &become, const std::function<Outcome()> &write)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!become()) ::_exit(3);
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

// As an unprivileged user, with the groups given; the parent's files stay the parent's.
inline ChildOutcome AsUser(uid_t uid, const std::vector<gid_t> &groups, const std::function<Outcome()> &write)
{
    return InChild([&] { return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0; },
                   write);
}

inline ChildOutcome AsNobody(const std::vector<gid_t> &groups, const std::function<Outcome()> &write)
{
    return AsUser(65534, groups, write);
}

#define SKIP_WITHOUT_ROOT()                                                                                            \
    do {                                                                                                               \
        if (::geteuid() != 0)                                                                                          \
            GTEST_SKIP() << "files of another user are made only as root, which then drops to nobody to write them";   \
    } while (0)

// Writers of path killed halfway through, in a child: their temporaries stay. True when
// the child was killed where told (and not ended by a sanitizer).
inline bool KilledHalfway(const QString &path, int writers = 1)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::vector<std::unique_ptr<WholeFile::Writer>> alive;
        for (int i = 0; i < writers; ++i) {
            alive.push_back(std::make_unique<WholeFile::Writer>(path));
            alive.back()->append("half of it");
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The writer's temporaries in the folder (its own names, which begin with a tilde).
inline QStringList Temporaries(const QString &folder)
{
    return entries(folder).filter(QRegularExpression(QStringLiteral("^~ostrevan-[a-z0-9]{14}\\.tmp$")));
}

// Every call the writer makes goes through here: the one numbered `at` fails, writes
// short or is where the process is killed, or (a rename or removal) is done but says it
// failed, as a share whose reply was lost says; removals fail as well when told to.
enum class Fault { Error, ShortWrite, KillBefore, KillAfter, DoneButFailed };
struct Injection {
    int at = 0;
    Fault fault = Fault::Error;
    int error = EIO;
    enum Removal { Works, Fails, DoneButFails } removal = Works;
    bool inPlace = false;      // the file is written in place (its own descriptor is the file's)
    QByteArray target = {};    // the file written, to tell the temporary's descriptors from its
    int count = 0;
    bool folderStruck = false; // the call that failed was the folder's open or flush
    bool fileStruck = false;   // the call that failed was one the file's safety rests on: its flush, its close
                               // before it took its name, or the copy of its descriptor that keeps its lock
    bool namedStruck = false;  // the call that failed was the close of the file once it had its name
    bool renameStruck = false;
};
inline Injection g_inject;

inline const WholeFile::Calls Real = WholeFile::SystemCalls();

// True when this call is to fail (errno set); kills the process where told.
inline bool strikes()
{
    if (++g_inject.count != g_inject.at) return false;
    if (g_inject.fault == Fault::KillBefore) ::kill(::getpid(), SIGKILL);
    if (g_inject.fault != Fault::Error) return false;
    errno = g_inject.error;
    return true;
}

inline bool doneButFailed()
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

// Of a plain file's descriptor: whether it is the target's (once the file has its name).
enum class Descriptor { Other, Written, Named };
inline Descriptor descriptorOf(int fd)
{
    struct stat st{}, target{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Descriptor::Other;
    if (g_inject.inPlace) return Descriptor::Written;
    const bool named = ::stat(g_inject.target.constData(), &target) == 0 && target.st_ino == st.st_ino && target.st_dev == st.st_dev;
    return named ? Descriptor::Named : Descriptor::Written;
}

inline const WholeFile::Calls Injected{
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
        g_inject.fileStruck = !g_inject.folderStruck;
        return -1;
    },
    // A failed close still lets the descriptor go, as the system's does.
    [](int fd) {
        const Descriptor whose = descriptorOf(fd);
        const bool fails = strikes();
        const int rc = after(Real.close(fd));
        if (fails) {
            g_inject.fileStruck = whose == Descriptor::Written;
            g_inject.namedStruck = whose == Descriptor::Named;
            errno = g_inject.error;
        }
        return fails ? -1 : rc;
    },
    [](const char *a, const char *b) {
        if (strikes()) {
            g_inject.renameStruck = true;
            return -1;
        }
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
    [](int fd) {
        if (!strikes()) return after(Real.dup(fd));
        g_inject.fileStruck = true;
        return -1;
    },
    [](int fd, const char *n, const void *v, size_t s, int f) { return strikes() ? -1 : after(Real.fsetxattr(fd, n, v, s, f)); },
};

struct InjectedCalls {
    explicit InjectedCalls(const Injection &i)
    {
        g_inject = i;
        WholeFile::SetCalls(Injected);
    }
    ~InjectedCalls() { WholeFile::SetCalls(Real); }
};

// Replaces one of the calls in use for the scope (the others the system's).
struct ReplacedCalls {
    explicit ReplacedCalls(const std::function<void(WholeFile::Calls &)> &change)
    {
        WholeFile::Calls calls = Real;
        change(calls);
        WholeFile::SetCalls(calls);
    }
    ~ReplacedCalls() { WholeFile::SetCalls(Real); }
};

} // namespace WholeFileTests
