#pragma once
// How a connection waits for a lock another workstation holds.
#include <QtGlobal>

struct sqlite3;

namespace Db {

// How long a statement waits for another workstation's write before "database is
// locked". The program keeps 10 s; tests shorten it.
inline constexpr int DefaultBusyTimeoutMs = 10000;

// Waits until `milliseconds` have passed on the monotonic clock since the wait began,
// sleeping between the engine's own tries: the engine alone takes, tests and lets go of
// the locks on its file (any lock of another's there, a read lock too, would make a dead
// writer's journal look live to it, and its half-written commit would stay in the file).
// It tries again every 2 ms at first, spacing the tries out to 5 ms over the first 100 ms,
// so a statement held up by a short commit goes on soon after it ends; then an eighth of
// the time waited, 50 ms at most, as each try costs time on the processor and, on a
// network share, a lock request to the server. A connection holding the write lock, waiting
// for others' reads to end so that it can commit, tries every 0.1 ms at first, spacing out
// to 2 ms; one that finds the file changed since its last try (behind others committing in
// turn) keeps to the short pauses, starting them again from 5 ms.
void WaitForLocks(sqlite3 *h, int milliseconds);
// Forgets a connection's limit as it closes.
void ForgetLockWait(sqlite3 *h);

// The clock a wait for a lock reads and sleeps by: the system's monotonic clock unless a
// test puts one of its own (SetLockWaitClock returns the one it replaces; nullptr: the system's).
struct LockWaitClock {
    virtual ~LockWaitClock() = default;
    virtual qint64 nowMicroseconds() = 0;
    virtual void sleepMicroseconds(qint64 microseconds) = 0;
};
LockWaitClock *SetLockWaitClock(LockWaitClock *clock);
// The system's own, for a test's clock that passes on to it.
LockWaitClock &SystemLockWaitClock();

} // namespace Db
