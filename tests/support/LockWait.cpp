#include "support/LockWait.h"

#include <QThread>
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
        me->m_ran = true;
        if (me->m_meanwhile) me->m_meanwhile();
        return 1;
    }
    QThread::msleep(1);
    return count < 10000 ? 1 : 0;
}
