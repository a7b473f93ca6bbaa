#include "data/LockWait.h"

#include "data/LockBytes.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace Db {

namespace {
LockWaitCalls g_calls = SystemLockWaitCalls();

// The signal that ends a wait in the kernel: sent by the waiting thread's own timer to
// that thread alone. Its handler does nothing; its one work is to interrupt the wait.
int wakeSignal() { return SIGRTMIN + 5; }
void onWake(int) {}
std::atomic<bool> g_prepared{false};

// Each thread's timer for its waits, made at its first.
struct ThreadTimer {
    timer_t id{};
    bool made = false;
    ~ThreadTimer()
    {
        if (made) timer_delete(id);
    }
    timer_t *get()
    {
        if (!made) {
            sigevent event{};
            event.sigev_notify = SIGEV_THREAD_ID;
            event.sigev_signo = wakeSignal();
            event._sigev_un._tid = gettid();
            made = g_calls.timerCreate(CLOCK_MONOTONIC, &event, &id) == 0;
        }
        return made ? &id : nullptr;
    }
    // A timer that cannot be stopped would interrupt the thread's calls from then on.
    void drop()
    {
        timer_delete(id);
        made = false;
    }
};
thread_local ThreadTimer t_timer;

struct SystemClock final : LockWaitClock {
    qint64 nowMicroseconds() override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // The system's own sleep: a waiting thread's cost is its wakes, so each wakes through
    // as little code as it can.
    void sleepMicroseconds(qint64 microseconds) override
    {
        timespec left{time_t(microseconds / 1'000'000), long(microseconds % 1'000'000) * 1000};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
    // A read lock on the bytes, asked for with the thread's timer set to interrupt the
    // request, and let go of at once: the engine's own try then takes what it needs.
    bool waitForRelease(int fd, qint64 start, qint64 length, qint64 microseconds) override
    {
        if (!g_prepared.load(std::memory_order_relaxed) || microseconds <= 0) return false;
        timer_t *timer = t_timer.get();
        if (!timer) return false;
        sigset_t wake, before;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        if (g_calls.threadMask(SIG_UNBLOCK, &wake, &before) != 0) return false;
        // After its first, the timer goes on every millisecond: one that fires just before
        // the request begins is followed by another that ends it.
        const itimerspec set{{0, 1'000'000}, {time_t(microseconds / 1'000'000), long(microseconds % 1'000'000) * 1000}};
        struct flock lock = LockBytes(F_RDLCK, start, length);
        int result = -1, error = 0;
        const bool timed = g_calls.timerSettime(*timer, 0, &set, nullptr) == 0;
        if (timed) {
            result = g_calls.fcntl(fd, F_OFD_SETLKW, &lock);
            error = result == 0 ? 0 : errno;
            const itimerspec stop{};
            if (g_calls.timerSettime(*timer, 0, &stop, nullptr) != 0) t_timer.drop();
        }
        if (sigismember(&before, wakeSignal())) g_calls.threadMask(SIG_SETMASK, &before, nullptr);
        if (result == 0) {
            // Held on, this read lock would keep every other workstation from committing.
            lock.l_type = F_UNLCK;
            if (g_calls.fcntl(fd, F_OFD_SETLK, &lock) != 0) g_calls.fcntl(fd, F_OFD_SETLK, &lock);
            return true;
        }
        return error == EINTR;
    }
};
SystemClock g_systemClock;
std::atomic<LockWaitClock *> g_lockWaitClock{&g_systemClock};

// Each connection's limit, read by its busy handler, whose one argument is the connection.
std::mutex g_lockLimitsMutex;
std::unordered_map<sqlite3 *, int> g_lockLimits;

// A descriptor on each database file this process has waited in the kernel for, by the
// file's device and inode, kept open for as long as the process runs: closing any
// descriptor on a file lets go of every lock this process's connections hold on it.
std::mutex g_lockFilesMutex;
std::map<std::pair<dev_t, ino_t>, int> g_lockFiles;

int lockFileOf(sqlite3 *h)
{
    const char *path = sqlite3_db_filename(h, "main");
    struct stat file{};
    if (!path || !*path || stat(path, &file) != 0) return -1;
    const std::lock_guard<std::mutex> guard(g_lockFilesMutex);
    const auto key = std::make_pair(file.st_dev, file.st_ino);
    if (const auto it = g_lockFiles.find(key); it != g_lockFiles.end()) return it->second;
    const int fd = g_calls.open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat opened{};
    if (fstat(fd, &opened) == 0 && opened.st_dev == file.st_dev && opened.st_ino == file.st_ino) {
        g_lockFiles.emplace(key, fd);
        return fd;
    }
    // Replaced under its name meanwhile: the descriptor is not of the file the engine has
    // open, and it is kept all the same (closing it could let go of another's locks).
    g_lockFiles.emplace(std::make_pair(opened.st_dev, opened.st_ino), fd);
    return -1;
}

// The engine's lock bytes in its file: a writer holds the reserved byte while it writes
// and the pending byte as it commits, which keeps out every new reader.
constexpr qint64 kPendingByte = 0x40000000, kReservedByte = kPendingByte + 1;

// Whether a statement running on the connection writes: it meets a writer's reserved
// byte, which a reader passes.
bool writes(sqlite3 *h)
{
    for (sqlite3_stmt *s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s)) return true;
    return false;
}

// The lock byte another holds that keeps the connection's statement out: the pending
// byte, or for a write the reserved byte. 0 when neither is held now; -1 when the file's
// locks cannot be seen.
qint64 heldLockByte(sqlite3 *h, int fd)
{
    for (const qint64 byte : {kPendingByte, kReservedByte}) {
        if (byte == kReservedByte && !writes(h)) break;
        struct flock probe = LockBytes(F_RDLCK, byte, 1);
        if (g_calls.fcntl(fd, F_OFD_GETLK, &probe) != 0) return -1;
        if (probe.l_type != F_UNLCK) return byte;
    }
    return 0;
}

// The wait this thread is in: when it began, its limit, when it last found the file
// changed, and the file's change counter it last saw. A connection waits only on the thread
// running its statement, and one wait ends before that thread can begin another.
thread_local qint64 t_waitBegan = 0, t_waitLimit = 0, t_sameLockSince = 0;
thread_local unsigned t_waitVersion = 0;
// Whether the try before held the write lock, and since when this wait has held it.
thread_local bool t_committing = false;
thread_local qint64 t_committingSince = 0;
// The descriptor this wait waits in the kernel by (-1: none), and whether its try before
// found no lock held to wait on.
thread_local int t_lockFile = -1;
thread_local bool t_foundNone = false;

int lockLimitMs(sqlite3 *h)
{
    const std::lock_guard<std::mutex> guard(g_lockLimitsMutex);
    const auto it = g_lockLimits.find(h);
    return it == g_lockLimits.end() ? DefaultBusyTimeoutMs : it->second;
}

// The file's change counter, read from its header as it is now: every commit moves it,
// and it is read also while another's commit keeps this connection from reading the file
// (the engine's own note of the file's version waits for that). A read torn by a commit
// only counts as a change.
unsigned changeCounter(sqlite3 *h)
{
    sqlite3_file *file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return 0;
    unsigned char b[4] = {};
    if (file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK) return 0;
    return (unsigned(b[0]) << 24) | (unsigned(b[1]) << 16) | (unsigned(b[2]) << 8) | unsigned(b[3]);
}

constexpr qint64 kShortLock = 100'000, kFirstPause = 2'000, kShortPause = 5'000, kLongestPause = 50'000;
// Where the short pauses have spaced out to their longest.
constexpr qint64 kShortPauseFrom = (kShortPause - kFirstPause) * 4;

// Where a wait cannot be in the kernel, the pause before the next try, `held` into one
// lock (since the wait began; 12 ms at most when it last saw the file change). Each try
// wakes the thread and asks the file's server for a lock, and those wakes are what a
// wait costs. Most locks are another workstation's action of a few milliseconds: the
// first tries come every 2 ms, spacing out to 5 ms by 12 ms, so a lock held up to 100 ms
// is handed on within 2.5 ms on the average, 5 at most.
// Past that the lock is a long one, and the pause is an eighth of the time it has been
// held, 50 ms at most from 400 ms on: a workstation held up a little past 100 ms (its
// holder kept from running on a busy computer) still goes on soon after, a lock held on
// is handed on within 25 ms on the average, and a wait of 3 s wakes 86 times (the
// engine's own wait 39 times, handing a lock held on within 50 ms on the average).
qint64 pauseFor(qint64 held)
{
    if (held < kShortLock) return qMin(kFirstPause + held / 4, kShortPause);
    return qMin(held / 8, kLongestPause);
}

// The pause of a connection holding the write lock, `held` into waiting for others' reads
// to end so that it can commit. Meanwhile no other workstation may begin even a read, and
// what it waits for is mostly a read of a fraction of a millisecond, or another's try for
// the lock, which holds the file for a moment: the first tries come every 0.1 ms, spacing
// out to 2 ms by 8 ms, so a long read is waited for as before.
qint64 commitPauseFor(qint64 held)
{
    constexpr qint64 kFirstPause = 100, kLongestPause = 2'000;
    return qMin(kFirstPause + held / 4, kLongestPause);
}

// How long a wait in the kernel `held` into the wait may last before the wait's own try:
// the lock is handed on as its holder lets go, and the timer serves a file system that
// hands a waited-for lock on only when asked again, and the limit.
qint64 kernelWaitFor(qint64 held) { return std::clamp<qint64>(held / 2, 10'000, 250'000); }

// Waits in the kernel for the lock the connection's try met; false when it cannot.
bool waitInKernel(sqlite3 *h, LockWaitClock &clock, qint64 held, qint64 left)
{
    if (t_lockFile < 0) return false;
    const qint64 byte = heldLockByte(h, t_lockFile);
    if (byte < 0) return false;
    if (byte == 0) {
        // Let go of since the try: the next try goes on at once, unless the one before
        // also found nothing to wait on (its lock is one these bytes do not show).
        return !std::exchange(t_foundNone, true);
    }
    t_foundNone = false;
    return clock.waitForRelease(t_lockFile, byte, 1, qMin(kernelWaitFor(held), left));
}

// The engine's busy handler: `tries` is 0 as a new wait begins.
int waitForLock(void *connection, int tries)
{
    sqlite3 *h = static_cast<sqlite3 *>(connection);
    LockWaitClock &clock = *g_lockWaitClock.load();
    const qint64 now = clock.nowMicroseconds();
    // The limit is looked up once, at the wait's first try: every call after a sleep runs
    // cold, and a look-up under a lock then costs the waiting thread microseconds.
    if (tries == 0) {
        t_waitBegan = now;
        t_waitLimit = qint64(lockLimitMs(h)) * 1000;
        t_lockFile = lockFileOf(h);
        t_foundNone = false;
        t_sameLockSince = now;
        t_waitVersion = changeCounter(h);
    }
    const qint64 left = t_waitLimit - (now - t_waitBegan);
    if (left <= 0) return 0;
    // One holding the write lock waits only for readers to finish before it commits. That
    // is asked at every try: a statement that waited for the lock may go on, in the same
    // wait, to wait for readers to finish, and its pauses count from then.
    const bool committing = sqlite3_txn_state(h, nullptr) == SQLITE_TXN_WRITE;
    if (committing && (tries == 0 || !t_committing)) t_committingSince = now;
    t_committing = committing;
    if (!committing && waitInKernel(h, clock, now - t_waitBegan, left)) return 1;
    // A try that finds the file changed since the one before saw other workstations
    // commit in turn: the wait is behind a stream of short locks, not one long one, and it
    // is kept to short pauses (at longer ones it would lose its turn to each newcomer for as
    // long as the stream lasts). They stay spaced out: a stream's newcomers try at 2 ms, and
    // each try more takes the file for a moment from the one committing.
    const unsigned version = changeCounter(h);
    if (version != t_waitVersion) t_sameLockSince = qMax(t_sameLockSince, now - kShortPauseFrom);
    t_waitVersion = version;
    const qint64 pause = committing ? commitPauseFor(now - t_committingSince) : pauseFor(now - t_sameLockSince);
    clock.sleepMicroseconds(qMin(pause, left));
    return 1;
}
} // namespace

void WaitForLocks(sqlite3 *h, int milliseconds)
{
    {
        const std::lock_guard<std::mutex> guard(g_lockLimitsMutex);
        g_lockLimits[h] = qMax(0, milliseconds);
    }
    sqlite3_busy_handler(h, waitForLock, h);
}

void ForgetLockWait(sqlite3 *h)
{
    const std::lock_guard<std::mutex> guard(g_lockLimitsMutex);
    g_lockLimits.erase(h);
}

void PrepareLockWaits()
{
    struct sigaction action{};
    action.sa_handler = onWake;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART: the interrupted request for the lock returns.
    action.sa_flags = 0;
    g_prepared = sigaction(wakeSignal(), &action, nullptr) == 0;
}

LockWaitCalls SystemLockWaitCalls()
{
    return {[](const char *path, int flags) { return ::open(path, flags); },
            [](int fd, int command, struct flock *lock) { return ::fcntl(fd, command, lock); }, ::timer_create,
            ::timer_settime, ::pthread_sigmask};
}

LockWaitCalls SetLockWaitCalls(const LockWaitCalls &calls) { return std::exchange(g_calls, calls); }

LockWaitClock &SystemLockWaitClock() { return g_systemClock; }

LockWaitClock *SetLockWaitClock(LockWaitClock *clock)
{
    LockWaitClock *before = g_lockWaitClock.exchange(clock ? clock : &g_systemClock);
    return before == &g_systemClock ? nullptr : before;
}

} // namespace Db
