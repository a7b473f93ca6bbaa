#pragma once
// Lets a test act at the very moment a connection waits for another workstation's
// write lock: what a check inside the transaction sees and one before it does not.
#include "data/Database.h"

#include <gtest/gtest.h>

#include <atomic>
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
// wait takes moves the clock on by that much at once and is kept, with when it began. A
// wait in the kernel is kept as a pause on the lock byte it waited for, as if its time
// passed; unless `kernelWaits`, the file cannot be waited for so.
class SimulatedLockWait final : public ScopedLockWaitClock {
public:
    qint64 nowMicroseconds() override { return m_now; }
    void sleepMicroseconds(qint64 microseconds) override { pause(microseconds, 0); }
    bool waitForRelease(int, qint64 start, qint64 length, qint64 microseconds) override
    {
        if (!kernelWaits) return false;
        EXPECT_EQ(length, 1);
        pause(microseconds, start);
        return true;
    }
    struct Pause {
        qint64 at, microseconds;
        qint64 lockByte = 0; // 0: a sleep
    };
    std::vector<Pause> pauses;
    bool kernelWaits = false;
    // Runs at the end of each pause, as another workstation would act while the wait sleeps.
    std::function<void()> meanwhile;

private:
    void pause(qint64 microseconds, qint64 lockByte)
    {
        pauses.push_back({m_now, microseconds, lockByte});
        m_now += microseconds;
        if (meanwhile) meanwhile();
    }
    qint64 m_now = 1'000'000'000;
};

// The system's own wait for a lock, counted, for as long as it lives. With `stretchTo`,
// each wait in the kernel may last that long instead, so that only the other's letting go
// can end it first.
class CountedLockWait final : public ScopedLockWaitClock {
public:
    qint64 nowMicroseconds() override { return m_system.nowMicroseconds(); }
    void sleepMicroseconds(qint64 microseconds) override
    {
        ++sleeps;
        m_system.sleepMicroseconds(microseconds);
    }
    bool waitForRelease(int fd, qint64 start, qint64 length, qint64 microseconds) override
    {
        ++inKernel;
        if (stretchTo > 0) microseconds = stretchTo;
        const qint64 began = m_system.nowMicroseconds();
        bytes.push_back(start);
        const bool waited = m_system.waitForRelease(fd, start, length, microseconds);
        if (!waited) ++refused;
        else if (m_system.nowMicroseconds() - began < microseconds) ++letGo;
        else ++timedOut;
        return waited;
    }
    int letGo = 0, timedOut = 0, refused = 0; // counted on the waiting thread
    std::vector<qint64> bytes;               // the lock byte of each wait in the kernel
    // The waits begun, asleep and in the kernel, for another thread to read too.
    std::atomic<int> sleeps{0}, inKernel{0};
    qint64 stretchTo = 0;

private:
    Db::LockWaitClock &m_system = Db::SystemLockWaitClock();
};
