#pragma once
// How a connection waits for a lock another workstation holds.
#include <QtGlobal>

#include <csignal>
#include <ctime>
#include <fcntl.h>

struct sqlite3;

namespace Db {

// How long a statement waits for another workstation's write before "database is
// locked". The program keeps 10 s; tests shorten it.
inline constexpr int DefaultBusyTimeoutMs = 10000;

// Waits until `milliseconds` have passed on the monotonic clock since the wait began.
// A statement held up by another's lock waits in the kernel on the lock byte it met, with
// its own descriptor on the file, and goes on as that holder lets go; the wait's timer
// ends it after half the time waited so far (10 ms at least, 250 ms at most), for a file
// system that hands a waited-for lock on late, and at the limit. Where the lock cannot be
// waited for so, it tries again every 2 ms at first, spacing the tries out to 5 ms over
// the first 100 ms, then an eighth of the time waited, 50 ms at most; one that finds the
// file changed since its last try (behind others committing in turn) keeps to the short
// pauses, starting them again from 5 ms. A connection holding the write lock, waiting
// for others' reads to end so that it can commit, tries every 0.1 ms at first, spacing
// out to 2 ms (in the kernel it would wait on its own read lock).
void WaitForLocks(sqlite3 *h, int milliseconds);
// Forgets a connection's limit as it closes.
void ForgetLockWait(sqlite3 *h);

// Sets, for the whole process, the signal that ends a wait in the kernel at its time.
// Called once where the process starts; without it the waits only try and sleep.
void PrepareLockWaits();

// The clock a wait for a lock reads and sleeps by: the system's monotonic clock unless a
// test puts one of its own (SetLockWaitClock returns the one it replaces; nullptr: the system's).
struct LockWaitClock {
    virtual ~LockWaitClock() = default;
    virtual qint64 nowMicroseconds() = 0;
    virtual void sleepMicroseconds(qint64 microseconds) = 0;
    // Waits up to `microseconds` for the others holding any of the lock bytes `start` to
    // `start + length - 1` of the file open on `fd` to let go of them, or until the time
    // has passed: true either way. False when the file's system cannot wait so: the wait
    // then sleeps instead.
    virtual bool waitForRelease(int fd, qint64 start, qint64 length, qint64 microseconds) = 0;
};
LockWaitClock *SetLockWaitClock(LockWaitClock *clock);
// The system's own, for a test's clock that passes on to it.
LockWaitClock &SystemLockWaitClock();

// The system calls a wait in the kernel makes, replaceable so that a test can make each fail.
struct LockWaitCalls {
    int (*open)(const char *path, int flags);
    int (*fcntl)(int fd, int command, struct flock *lock);
    int (*timerCreate)(clockid_t clock, struct sigevent *event, timer_t *timer);
    int (*timerSettime)(timer_t timer, int flags, const struct itimerspec *value, struct itimerspec *old);
    // The thread's signal mask, as pthread_sigmask: 0, or the error.
    int (*threadMask)(int how, const sigset_t *set, sigset_t *old);
};
LockWaitCalls SystemLockWaitCalls();
// Installs the calls; returns those it replaces.
LockWaitCalls SetLockWaitCalls(const LockWaitCalls &calls);

} // namespace Db
