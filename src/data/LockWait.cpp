#include "data/LockWait.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <time.h>
#include <unordered_map>

namespace Db {

namespace {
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
};
SystemClock g_systemClock;
std::atomic<LockWaitClock *> g_lockWaitClock{&g_systemClock};

// Each connection's limit, read by its busy handler, whose one argument is the connection.
std::mutex g_lockLimitsMutex;
std::unordered_map<sqlite3 *, int> g_lockLimits;

// The wait this thread is in: when it began, its limit, when it last found the file
// changed, and the file's change counter it last saw. A connection waits only on the thread
// running its statement, and one wait ends before that thread can begin another.
thread_local qint64 t_waitBegan = 0, t_waitLimit = 0, t_sameLockSince = 0;
thread_local unsigned t_waitVersion = 0;
// Whether the try before held the write lock, and since when this wait has held it.
thread_local bool t_committing = false;
thread_local qint64 t_committingSince = 0;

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

// The pause before the next try, `held` into one lock (since the wait began; 12 ms at
// most when it last saw the file change). Each try wakes the thread and asks the file's server for a
// lock, and those wakes are what a wait costs. Most locks are another workstation's
// action of a few milliseconds: the first tries come every 2 ms, spacing out to 5 ms by
// 12 ms, so a lock held up to 100 ms is handed on within 2.5 ms on the average, 5 at most.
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
    }
    const qint64 left = t_waitLimit - (now - t_waitBegan);
    if (left <= 0) return 0;
    // A try that finds the file changed since the one before saw other workstations
    // commit in turn: the wait is behind a stream of short locks, not one long one, and it
    // is kept to short pauses (at longer ones it would lose its turn to each newcomer for as
    // long as the stream lasts). They stay spaced out: a stream's newcomers try at 2 ms, and
    // each try more takes the file for a moment from the one committing.
    const unsigned version = changeCounter(h);
    if (tries == 0) t_sameLockSince = now;
    else if (version != t_waitVersion) t_sameLockSince = qMax(t_sameLockSince, now - kShortPauseFrom);
    t_waitVersion = version;
    // One holding the write lock waits only for readers to finish before it commits. That
    // is asked at every try: a statement that waited for the lock may go on, in the same
    // wait, to wait for readers to finish, and its pauses count from then.
    const bool committing = sqlite3_txn_state(h, nullptr) == SQLITE_TXN_WRITE;
    if (committing && (tries == 0 || !t_committing)) t_committingSince = now;
    t_committing = committing;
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

LockWaitClock &SystemLockWaitClock() { return g_systemClock; }

LockWaitClock *SetLockWaitClock(LockWaitClock *clock)
{
    LockWaitClock *before = g_lockWaitClock.exchange(clock ? clock : &g_systemClock);
    return before == &g_systemClock ? nullptr : before;
}

} // namespace Db
