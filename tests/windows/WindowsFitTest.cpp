// Every window of the program, opened as a user would open it, shows each caption,
// button text and tab whole at the default font.
#include "FitCheck.h"

#include "app/ProgramOpeners.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/Shell.h"
#include "core/ui/Openers.h"
#include "support/MainWindowFixture.h"
#include "support/ScopedHook.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <set>

namespace {

class WindowsFit : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        RegisterProgramOpeners();
        OstrevanBas::UserRights = 8191;
        Shell::Current()->SignedInUserChanged();
        // The smallest desktop the program is laid out for (the test screen is smaller).
        main->showNormal();
        main->resize(1024, 768);
    }

    // Runs `open`; a modal window it shows is checked and closed so that it returns.
    void RunAndCheck(const QString &what, const std::function<void()> &open)
    {
        QTimer modalWatch;
        modalWatch.setInterval(20);
        QObject::connect(&modalWatch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal) return;
            collect(what, UnfitTextsOnEveryPage(modal));
            if (auto *d = qobject_cast<QDialog *>(modal)) d->reject();
            else modal->close();
        });
        modalWatch.start();
        try {
            open();
        } catch (const std::exception &) {
            // Work that needs what a test desktop lacks (an ODBC source) opens no window here.
        }
        modalWatch.stop();
        for (QWidget *w : Forms::Loaded()) {
            if (w == main || !w->isVisible()) continue;
            collect(what, UnfitTextsOnEveryPage(w));
            collect(what, OutsideTheChildArea(w));
            checked.insert(QString::fromLatin1(w->metaObject()->className()));
        }
        Forms::UnloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A child window that reaches past the main window's child area.
    QStringList OutsideTheChildArea(QWidget *w)
    {
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        if (!sub || !sub->mdiArea()) return {};
        const QRect area = sub->mdiArea()->viewport()->rect();
        if (area.contains(sub->geometry())) return {};
        return {QStringLiteral("%1: window at %2,%3 %4x%5 outside the child area %6x%7")
                    .arg(QString::fromLatin1(w->metaObject()->className()))
                    .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                    .arg(area.width()).arg(area.height())};
    }

    void collect(const QString &what, const QStringList &unfit)
    {
        for (const QString &u : unfit) {
            const QString line = what + QStringLiteral(" -> ") + u;
            if (!failures.contains(line)) failures << line;
        }
    }

    SignInEndsProgramHook signInEnd;
    std::set<QString> checked;
    QStringList failures;
    ScopedHook<std::function<void(QMenu *, const QPoint &)>> noPopups{Openers::PopupMenu, [](QMenu *, const QPoint &) {}};
};

} // namespace

TEST_F(WindowsFit, EveryWindowShowsItsTextsWhole)
{
    collect(QStringLiteral("main window"), UnfitTexts(main));
    for (const QString &word : Openers::Words()) {
        if (!Openers::Find(word)) continue;
        RunAndCheck(word, [&] { Openers::Open(word); });
    }
    // Windows reached from other windows, made as their load makes them.
    for (const Forms::WindowClass &c : Forms::Classes()) {
        const QString name = QString::fromLatin1(c.name);
        if (checked.count(name)) continue;
        RunAndCheck(name, [&] {
            QWidget *w = c.make();
            w->setObjectName(name);
            Forms::Register(w);
            Forms::ShowChild(w);
        });
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " texts do not show whole:\n"
                                    << failures.join(QLatin1Char('\n')).toStdString();
}

TEST(ProgramOpenerList, TheSharedListFillsEveryWordOfTheMainWindow)
{
    RegisterProgramOpeners();
    QStringList empty;
    for (const QString &word : Openers::Words())
        if (!Openers::Find(word)) empty << word;
    EXPECT_TRUE(empty.isEmpty()) << empty.join(QStringLiteral(", ")).toStdString();
}
