#pragma once
// What a test waits for (another process, a file it makes, a timer of a window) it
// waits for as long as it takes: a loaded machine only makes it come later. The limit
// only ends a test that would otherwise hang; no verdict rests on how long anything took.
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

inline constexpr int HangLimitMs = 240000;

// Until done() holds, running the program's events meanwhile; false at the hang limit.
template <class Done>
bool EventuallyRunningEvents(Done done)
{
    return QTest::qWaitFor(done, HangLimitMs);
}

// The same without running any event: for a wait inside a job, a hook or a transaction.
template <class Done>
bool Eventually(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > HangLimitMs) return false;
        QThread::msleep(2);
    }
    return true;
}
