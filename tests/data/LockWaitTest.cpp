#include "data/AppError.h"
#include "data/Database.h"
#include "data/LockWait.h"
#include "support/LockWait.h"
#include "support/TestDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>

using LockWaitTest = DatabaseTest;

namespace {
constexpr qint64 kPendingByte = 0x40000000, kReservedByte = kPendingByte + 1;

// How long a wait in the kernel may last `held` into the wait: half of that, 10 ms at
// least, 250 ms at most.
qint64 kernelScheduled(qint64 held) { return std::clamp<qint64>(held / 2, 10'000, 250'000); }

// Another workstation on the same file, holding its lock on a thread of its own.
struct OtherWorkstation {
    sqlite3 *h = nullptr;
    explicit OtherWorkstation(const QString &path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~OtherWorkstation() { sqlite3_close(h); }
    int run(const char *sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
};

// Whether the thread has the wait's signal pending or its mask changed, or a sleep of
// 20 ms is cut short: a wait in the kernel left its timer or its signal behind.
void expectNoSignalLeft(const sigset_t &maskBefore)
{
    sigset_t pending, mask;
    sigpending(&pending);
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) {
        EXPECT_FALSE(sigismember(&pending, s)) << "signal " << s << " pending";
        EXPECT_EQ(sigismember(&mask, s), sigismember(&maskBefore, s)) << "signal " << s << " in the mask";
    }
    timespec sleep{0, 20'000'000};
    EXPECT_EQ(nanosleep(&sleep, nullptr), 0) << "a signal cut the sleep short";
}

// No lock of this process's waits is left on the file: a third workstation takes the
// exclusive lock without waiting.
void expectNoLockLeft(const QString &path)
{
    OtherWorkstation third(path);
    EXPECT_EQ(third.run("BEGIN EXCLUSIVE"), SQLITE_OK) << "a lock was left held";
    third.run("ROLLBACK");
}
} // namespace

// A wait in the kernel waits on the lock byte its statement met: a write behind another's
// write on the reserved byte, anything behind another's commit on the pending byte; a read
// passes another's write. Each wait lasts half the time waited so far, 10 ms to 250 ms, to
// the limit: 3 s take 19 waits. When the other commits, the statement goes on at its next try.
TEST_F(LockWaitTest, AWaitInTheKernelWaitsOnTheByteItsStatementMet)
{
    struct Case {
        const char *lock, *waiting;
        qint64 byte; // 0: no wait
    } const cases[] = {{"BEGIN IMMEDIATE", "INSERT INTO users (User_Name) SELECT 'w' || count(*) FROM users", kReservedByte},
                       {"BEGIN EXCLUSIVE", "INSERT INTO users (User_Name) SELECT 'w' || count(*) FROM users", kPendingByte},
                       {"BEGIN EXCLUSIVE", "SELECT count(*) FROM users", kPendingByte},
                       {"BEGIN IMMEDIATE", "SELECT count(*) FROM users", 0}};
    QSqlDatabase second = secondWorkstation();
    sqlite3 *other = Db::Handle(second);
    for (const Case &c : cases) {
        for (const bool commits : {false, true}) {
            SCOPED_TRACE(std::string(c.lock) + ", " + c.waiting + (commits ? ", committed after 3 waits" : ""));
            ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
            SimulatedLockWait clock;
            clock.kernelWaits = true;
            clock.meanwhile = [&] {
                if (commits && clock.pauses.size() == 3) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            };
            Db::SetBusyTimeout(3000);
            if (c.byte == 0 || commits) EXPECT_NO_THROW(Db::Run(QString::fromLatin1(c.waiting)));
            else EXPECT_THROW(Db::Run(QString::fromLatin1(c.waiting)), AppError);
            Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs);
            if (!commits || c.byte == 0) sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            if (c.byte == 0) {
                EXPECT_TRUE(clock.pauses.empty());
                break;
            }
            ASSERT_FALSE(clock.pauses.empty());
            const qint64 began = clock.pauses.front().at;
            qint64 waited = 0;
            for (const auto &p : clock.pauses) {
                EXPECT_EQ(p.lockByte, c.byte) << "a pause " << p.at - began << " us in";
                EXPECT_EQ(p.microseconds, qMin(kernelScheduled(p.at - began), 3'000'000 - (p.at - began)))
                    << "a pause " << p.at - began << " us in";
                waited += p.microseconds;
            }
            if (commits) {
                EXPECT_EQ(clock.pauses.size(), 3u);
            } else {
                EXPECT_EQ(waited, 3'000'000);
                EXPECT_EQ(clock.pauses.size(), 20u);
            }
        }
    }
}

// With the system's own wait, the kernel hands the lock on as the other workstation lets
// go: with each wait in the kernel stretched past the hold, the write goes on after one
// wait, ended before its time by the other's commit; with the wait's own times,
// a write held up past its limit of 300 ms gives up without a sleep. Neither leaves a lock,
// a timer or a signal behind.
TEST_F(LockWaitTest, TheKernelHandsTheLockOnAsTheOtherLetsGo)
{
    sigset_t maskBefore;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    for (const char *lock : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"}) {
        SCOPED_TRACE(lock);
        OtherWorkstation other(Db::DatabasePath());
        ASSERT_EQ(other.run(lock), SQLITE_OK);
        std::atomic<bool> committed{false};
        CountedLockWait clock;
        clock.stretchTo = 60'000'000;
        // The other commits once the write waits in the kernel (at the latest after 10 s).
        std::thread holder([&] {
            for (int i = 0; i < 10'000 && clock.inKernel == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            committed = true;
            other.run("COMMIT");
        });
        // The write's own wait, not its commit's (which may wait, asleep, for the other's
        // read to end as its commit ends).
        sqlite3 *h = Db::Handle(Db::ControlCN());
        EXPECT_EQ(sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_TRUE(committed);
        EXPECT_EQ(clock.letGo, 1);
        EXPECT_EQ(clock.timedOut + clock.refused + clock.sleeps, 0);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        holder.join();
        expectNoSignalLeft(maskBefore);
        expectNoLockLeft(Db::DatabasePath());
    }

    OtherWorkstation other(Db::DatabasePath());
    ASSERT_EQ(other.run("BEGIN IMMEDIATE"), SQLITE_OK);
    // A wait of no time is none: with the timer unset it would last until the other let go.
    // (The descriptor is closed once no lock is held: closing it lets go of the process's.)
    const int fd = open(Db::DatabasePath().toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_FALSE(Db::SystemLockWaitClock().waitForRelease(fd, kReservedByte, 1, 0));
    {
        CountedLockWait clock;
        Db::SetBusyTimeout(300);
        EXPECT_THROW(Db::Run(QStringLiteral("INSERT INTO users (User_Name) SELECT 'w' || count(*) FROM users")), AppError);
        Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs);
        EXPECT_GE(clock.timedOut, 1);
        EXPECT_LE(clock.timedOut, 10) << "the waits in the kernel last from 10 ms to half the time waited";
        EXPECT_EQ(clock.letGo + clock.refused + clock.sleeps, 0);
    }
    other.run("ROLLBACK");
    close(fd);
    expectNoSignalLeft(maskBefore);
    expectNoLockLeft(Db::DatabasePath());
}

namespace {
// One system call of a wait in the kernel, made to fail once with `error`.
enum class Call { None, Open, Probe, ProbeSeesNothing, TimerCreate, Mask, Arm, ArmAtOnce, Request, Disarm, LetGo };
// Read by the other workstation's thread too, to let go once the failures are made.
struct Failing {
    Call call = Call::None;
    int error = 0;
    std::atomic<int> left{0}; // -1: every time
    std::atomic<int> made{0};
    void set(Call c, int e, int times)
    {
        call = c;
        error = e;
        left = times;
        made = 0;
    }
    // Whether every failure asked for has been made.
    bool done() const { return call == Call::None || (left > 0 ? false : made >= 1); }
} g_failing;
Db::LockWaitCalls g_system;

bool failsNow(Call call)
{
    if (g_failing.call != call || g_failing.left == 0) return false;
    if (g_failing.left > 0) --g_failing.left;
    ++g_failing.made;
    errno = g_failing.error;
    return true;
}

Db::LockWaitCalls failingCalls()
{
    return {[](const char *path, int flags) { return failsNow(Call::Open) ? -1 : g_system.open(path, flags); },
            [](int fd, int command, struct flock *lock) {
                // The other's lock let go of as the probe looks, as far as it can see.
                if (command == F_OFD_GETLK && failsNow(Call::ProbeSeesNothing)) {
                    lock->l_type = F_UNLCK;
                    return 0;
                }
                const Call call = command == F_OFD_GETLK    ? Call::Probe
                                  : command == F_OFD_SETLKW ? Call::Request
                                  : lock->l_type == F_UNLCK ? Call::LetGo
                                                            : Call::Probe;
                return failsNow(call) ? -1 : g_system.fcntl(fd, command, lock);
            },
            [](clockid_t clock, struct sigevent *event, timer_t *timer) {
                return failsNow(Call::TimerCreate) ? -1 : g_system.timerCreate(clock, event, timer);
            },
            [](timer_t timer, int flags, const struct itimerspec *value, struct itimerspec *old) {
                const bool stops = value->it_value.tv_sec == 0 && value->it_value.tv_nsec == 0;
                if (!stops && failsNow(Call::ArmAtOnce)) {
                    struct itimerspec atOnce = *value;
                    atOnce.it_value = {0, 1};
                    return g_system.timerSettime(timer, flags, &atOnce, old);
                }
                return failsNow(stops ? Call::Disarm : Call::Arm) ? -1 : g_system.timerSettime(timer, flags, value, old);
            },
            [](int how, const sigset_t *set, sigset_t *old) {
                return failsNow(Call::Mask) ? EINVAL : g_system.threadMask(how, set, old);
            }};
}
} // namespace

// Each system call of a wait in the kernel failing once: the write still goes on after the
// other workstation's commit, the wait sleeping once in its place where it could not wait
// in the kernel (for the whole wait without its descriptor), and it leaves no lock, no
// timer and no signal behind. A probe that finds the lock let go of (the pending and the
// reserved byte each) has the engine try again at once, and sleeps when the next finds
// nothing either; a read's wait never waits on the reserved byte. A thread that blocks the
// wait's signal still waits in the kernel, its mask kept. Each waits on a thread of its
// own, which makes its timer at its first wait in the kernel. (The descriptor is opened
// once for the file: its failure comes first.)
TEST_F(LockWaitTest, AFailedCallOfAWaitInTheKernelLeavesNoLockTimerOrSignal)
{
    struct Case {
        Call call;
        int error, times;
        int sleeps; // -1: one or more, and no wait in the kernel
        bool blocksSignals = false, reads = false;
    } const cases[] = {{Call::Open, EACCES, 1, -1},   {Call::TimerCreate, EAGAIN, 1, 1}, {Call::Probe, EINVAL, 1, 1},
                       {Call::Mask, EINVAL, 1, 1},    {Call::Arm, EINVAL, 1, 1},         {Call::Request, ENOLCK, 1, 1},
                       {Call::Disarm, EINVAL, -1, 0},  {Call::LetGo, EIO, 1, 0},          {Call::ProbeSeesNothing, 0, 2, 0},
                       {Call::ProbeSeesNothing, 0, 4, 1}, {Call::None, 0, 0, 0, true},
                       {Call::ProbeSeesNothing, 0, 1, 0, false, true}};
    g_system = Db::SystemLockWaitCalls();
    const Db::LockWaitCalls before = Db::SetLockWaitCalls(failingCalls());
    const QByteArray path = Db::DatabasePath().toUtf8();
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.call));
        // The waiting connection has read the file's schema: its wait is the write's own.
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "SELECT count(*) FROM users", nullptr, nullptr, nullptr), SQLITE_OK);
        Db::WaitForLocks(h, Db::DefaultBusyTimeoutMs);
        g_failing.set(c.call, c.error, c.times);
        OtherWorkstation other(Db::DatabasePath());
        ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), SQLITE_OK);
        std::atomic<bool> committed{false};
        CountedLockWait clock;
        // The other lets go once the wait, past its failures, waits again: in the kernel
        // (for a failed letting go, which comes only after the other's commit, at once),
        // or, without its descriptor, asleep. At the latest after 10 s.
        std::thread holder([&] {
            auto waitFor = [](auto &&what) {
                for (int i = 0; i < 10'000 && !what(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
            if (c.call == Call::Open) {
                waitFor([&] { return g_failing.done() && clock.sleeps > 0; });
            } else if (c.call == Call::LetGo) {
                waitFor([&] { return clock.inKernel > 0; });
            } else {
                waitFor([&] { return g_failing.done(); });
                const int before = clock.inKernel;
                waitFor([&] { return clock.inKernel > before; });
            }
            committed = true;
            other.run("COMMIT");
        });
        std::thread waiting([&] {
            if (c.blocksSignals) {
                sigset_t all;
                sigfillset(&all);
                pthread_sigmask(SIG_BLOCK, &all, nullptr);
            }
            sigset_t maskBefore;
            pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
            {
                // A write's own wait, not its commit's (which may wait, asleep, for the
                // other's read to end as its commit ends).
                EXPECT_EQ(sqlite3_exec(h, c.reads ? "SELECT count(*) FROM users" : "BEGIN IMMEDIATE", nullptr, nullptr,
                                       nullptr),
                          SQLITE_OK);
                if (!c.reads) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
                for (const qint64 byte : clock.bytes)
                    EXPECT_EQ(byte, kPendingByte) << "a wait behind another's commit on the reserved byte";
                EXPECT_TRUE(committed);
                if (c.call != Call::None) {
                    EXPECT_GE(g_failing.made, 1) << "the call was not made";
                }
                if (c.times > 0) {
                    EXPECT_EQ(g_failing.left, 0) << "the call was not made as often as it was to fail";
                }
                if (c.sleeps < 0) {
                    EXPECT_GE(clock.sleeps.load(), 1);
                    EXPECT_TRUE(clock.bytes.empty());
                } else {
                    EXPECT_EQ(clock.sleeps.load(), c.sleeps) << "call " << int(c.call) << ", " << c.times << " times";
                    EXPECT_GE(clock.letGo, 1) << "the other's commit did not end a wait in the kernel";
                }
            }
            Db::ForgetLockWait(h);
            sqlite3_close(h);
            expectNoSignalLeft(maskBefore);
        });
        waiting.join();
        holder.join();
        expectNoLockLeft(Db::DatabasePath());
    }
    Db::SetLockWaitCalls(before);
}

// A wait in the kernel leaves every lock of the process's other connections as it was:
// a reader's, held through another's wait, is still on the file after it, as a descriptor
// of another open file sees it (closed once the reader is done: closing it would let the
// reader's lock go).
TEST_F(LockWaitTest, AWaitInTheKernelKeepsTheProcesssOtherLocks)
{
    const QByteArray path = Db::DatabasePath().toUtf8();
    OtherWorkstation reader(Db::DatabasePath()), other(Db::DatabasePath());
    ASSERT_EQ(reader.run("BEGIN; SELECT count(*) FROM users"), SQLITE_OK);
    ASSERT_EQ(other.run("BEGIN IMMEDIATE"), SQLITE_OK);
    sqlite3 *w = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &w, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    Db::WaitForLocks(w, Db::DefaultBusyTimeoutMs);
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        other.run("ROLLBACK");
    });
    {
        CountedLockWait clock;
        EXPECT_EQ(sqlite3_exec(w, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_GE(clock.letGo, 1);
    }
    holder.join();
    const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kPendingByte + 2;
    probe.l_len = 510;
    ASSERT_EQ(fcntl(fd, F_OFD_GETLK, &probe), 0);
    EXPECT_EQ(probe.l_type, F_RDLCK) << "the reader's lock is gone";
    sqlite3_exec(w, "ROLLBACK", nullptr, nullptr, nullptr);
    Db::ForgetLockWait(w);
    sqlite3_close(w);
    reader.run("COMMIT");
    close(fd);
}

// A timer that fires before the request for the lock begins (here each one, set to fire
// at once) is followed by another that ends it: a write held up past its limit of 100 ms
// gives up before the other workstation lets go, as it would have without the signal lost.
TEST_F(LockWaitTest, ATimerThatFiresBeforeTheRequestBeginsStillEndsIt)
{
    g_system = Db::SystemLockWaitCalls();
    const Db::LockWaitCalls before = Db::SetLockWaitCalls(failingCalls());
    g_failing.set(Call::ArmAtOnce, 0, -1);
    const QByteArray path = Db::DatabasePath().toUtf8();
    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "SELECT count(*) FROM users", nullptr, nullptr, nullptr), SQLITE_OK);
    Db::WaitForLocks(h, 100);
    OtherWorkstation other(Db::DatabasePath());
    ASSERT_EQ(other.run("BEGIN EXCLUSIVE"), SQLITE_OK);
    std::atomic<bool> done{false}, letGo{false}, gaveUpFirst{false};
    std::thread waiting([&] {
        const int rc = sqlite3_exec(h, "INSERT INTO users (User_Name) VALUES ('w')", nullptr, nullptr, nullptr);
        gaveUpFirst = rc == SQLITE_BUSY && !letGo;
        done = true;
    });
    // Let go of at the latest after 10 s, so that a wait the kernel never ends still ends.
    for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    letGo = true;
    other.run("ROLLBACK");
    waiting.join();
    EXPECT_TRUE(gaveUpFirst);
    EXPECT_GE(g_failing.made, 1);
    Db::SetLockWaitCalls(before);
    Db::ForgetLockWait(h);
    sqlite3_close(h);
}
