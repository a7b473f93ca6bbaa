/*
 * Uses SQLite's busy handler to notice that a connection has met a lock. WhileWaitingForLock
 * installs the handler for its lifetime, and the destructor puts the timeout back.
 * ExpectNoWriteBeside pairs it with a transaction held open on the other connection.
 */
#include "support/LockWait.h"

#include <QThread>
#include <optional>
#include <sqlite3.h>

WhileWaitingForLock::WhileWaitingForLock(QSqlDatabase waiting, std::function<void()> meanwhile)
    : m_db(waiting), m_meanwhile(std::move(meanwhile))
{
    sqlite3_busy_handler(Db::Handle(m_db), &WhileWaitingForLock::onBusy, this);
}

WhileWaitingForLock::~WhileWaitingForLock() { Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs, m_db); }

int WhileWaitingForLock::onBusy(void *self, int count)
{
    auto *me = static_cast<WhileWaitingForLock *>(self);
    if (!me->m_ran) {
        // Set before the call, so a wait inside meanwhile cannot start it again.
        me->m_ran = true;
        if (me->m_meanwhile) me->m_meanwhile();
        return 1;
    }
    QThread::msleep(1);
    return count < 10000 ? 1 : 0;
}

void ExpectNoWriteBeside(QSqlDatabase other, const std::function<void()> &act)
{
    auto version = [&] { return Db::Scalar(QStringLiteral("PRAGMA data_version"), {}, other).toLongLong(); };
    const qint64 was = version();
    std::optional<Db::TransactionGuard> held(std::in_place, other);
    // Committing here frees the lock, so a failing act can finish.
    WhileWaitingForLock wait(Db::ControlCN(), [&] { held->commit(); });
    act();
    EXPECT_FALSE(wait.happened()) << "waited for the other's write lock";
    held->commit();
    held.reset();
    EXPECT_EQ(version(), was) << "the file changed";
}
