#pragma once
// Lets a test act at the very moment a connection waits for another workstation's
// write lock: what a check inside the transaction sees and one before it does not.
#include "data/Database.h"

#include <functional>
#include <vector>

class WhileWaitingForLock {
public:
    // The first time `waiting` finds the file locked, `meanwhile` runs (from inside that
    // wait); then the wait goes on as usual, for 10 s at most.
    WhileWaitingForLock(QSqlDatabase waiting, std::function<void()> meanwhile);
    // Back to the program's own busy timeout.
    ~WhileWaitingForLock();
    WhileWaitingForLock(const WhileWaitingForLock &) = delete;
    WhileWaitingForLock &operator=(const WhileWaitingForLock &) = delete;
    bool happened() const { return m_ran; }

private:
    static int onBusy(void *self, int count);
    QSqlDatabase m_db;
    std::function<void()> m_meanwhile;
    bool m_ran = false;
};

// Runs `act` on this workstation while `other` holds a write transaction open: `act`
// neither waits for the other's lock nor leaves the file changed (as `other` sees it).
void ExpectNoWriteBeside(QSqlDatabase other, const std::function<void()> &act);

// A test's clock in the place of the wait's own, for as long as it lives.
class ScopedLockWaitClock : public Db::LockWaitClock {
public:
    ScopedLockWaitClock() : m_before(Db::SetLockWaitClock(this)) {}
    ~ScopedLockWaitClock() override { Db::SetLockWaitClock(m_before); }
    ScopedLockWaitClock(const ScopedLockWaitClock &) = delete;
    ScopedLockWaitClock &operator=(const ScopedLockWaitClock &) = delete;

private:
    Db::LockWaitClock *m_before;
};

// A wait for a lock timed by the test's own clock, for as long as it lives: each pause the
// wait takes moves the clock on by that much at once and is kept, with when it began.
class SimulatedLockWait final : public ScopedLockWaitClock {
public:
    qint64 nowMicroseconds() override { return m_now; }
    void sleepMicroseconds(qint64 microseconds) override
    {
        pauses.push_back({m_now, microseconds});
        m_now += microseconds;
        if (meanwhile) meanwhile();
    }
    struct Pause {
        qint64 at, microseconds;
    };
    std::vector<Pause> pauses;
    // Runs at the end of each pause, as another workstation would act while the wait sleeps.
    std::function<void()> meanwhile;

private:
    qint64 m_now = 1'000'000'000;
};
