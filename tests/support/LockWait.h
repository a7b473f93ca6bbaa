#pragma once
// Lets a test act at the very moment a connection waits for another workstation's
// write lock: what a check inside the transaction sees and one before it does not.
#include "data/Database.h"

#include <functional>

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
