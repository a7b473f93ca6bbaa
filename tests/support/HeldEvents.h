#pragma once
// Queues, before a long job that writes inside a transaction, a posted call and a
// timer, each writing through the program's connection. While the job holds the
// transaction neither may run; once the program handles its events again both do,
// and their writes stay. Paints of the progress bar during the transaction are seen.
#include "data/Database.h"
#include "support/Eventually.h"

#include <QCoreApplication>
#include <QEvent>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

class HeldEvents : public QObject {
public:
    // mainWindow is shown first, so that paints reach the screen.
    explicit HeldEvents(QWidget *mainWindow)
    {
        mainWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(mainWindow, HangLimitMs));
        QMetaObject::invokeMethod(this, [this] { write(QStringLiteral("posted"), m_postedInside); }, Qt::QueuedConnection);
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { write(QStringLiteral("timer"), m_timerInside); });
        m_timer.start();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~HeldEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Called at each paint of the progress bar while the transaction is open.
    std::function<void(QProgressBar *)> onBarPaint;
    int barPaints = 0;

    // After the job: nothing ran during it, and both run (and keep their writes) now.
    void expectHeldUntilNow()
    {
        EXPECT_FALSE(m_postedInside.has_value()) << "the posted call ran during the job";
        EXPECT_FALSE(m_timerInside.has_value()) << "the timer ran during the job";
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(m_postedInside, std::optional<bool>(false));
        EXPECT_EQ(m_timerInside, std::optional<bool>(false));
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Global_Constants WHERE Type = 'HELD'")).toInt(), 2);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && Db::EngineInTransaction(Db::ControlCN()))
            if (auto *bar = qobject_cast<QProgressBar *>(watched)) {
                ++barPaints;
                if (onBarPaint) onBarPaint(bar);
            }
        return false;
    }

private:
    void write(const QString &name, std::optional<bool> &inside)
    {
        inside = Db::EngineInTransaction(Db::ControlCN());
        Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('HELD', ?, '1')"), {name});
    }
    std::optional<bool> m_postedInside, m_timerInside;
    QTimer m_timer;
};
