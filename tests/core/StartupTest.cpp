#include "core/AppError.h"
#include "core/OstrevanBas.h"
#include "core/StartupLoading.h"
#include "core/ui/Forms.h"
#include "core/ui/Startup.h"
#include "core/ui/frmLogin.h"
#include "core/ui/frmProgress.h"
#include "core/ui/frmSplash.h"
#include "data/Database.h"
#include "core/ui/Shell.h"
#include "support/ProgramOpeners.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedSeams.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace OstrevanBas;

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Db::SetDataFolder(dir.path());
        ClearSignedInUser();
        RegisterProgramOpeners();
        savedSettings = OpenFirstUserSettings;
        savedEnd = EndProgram;
        OpenFirstUserSettings = [this] { ++settingsOpened; };
        EndProgram = [this](int code) { endCodes.append(code); };
    }
    void TearDown() override
    {
        DiscardAllWindows();
        OpenFirstUserSettings = savedSettings;
        EndProgram = savedEnd;
        Db::CloseConnections();
        Db::SetDataFolder(QString());
    }
    int messagesStartingWith(const QString &prefix)
    {
        int n = 0;
        for (const ShownMessage &m : seams->messages)
            if (m.text.startsWith(prefix)) ++n;
        return n;
    }

    QTemporaryDir dir;
    ScopedSeams seams;
    SignInEndsProgramHook signInEnd;
    int settingsOpened = 0;
    QList<int> endCodes;
    std::function<void()> savedSettings;
    std::function<void(int)> savedEnd;
};

TEST_F(StartupTest, EmptyDataFolderCreatesTheFileAndAsksForTheFirstUser)
{
    BookForSalesOrder = true;
    ASSERT_FALSE(QFile::exists(Db::DatabasePath()));

    ASSERT_TRUE(Main());

    EXPECT_TRUE(QFile::exists(Db::DatabasePath()));
    EXPECT_FALSE(BookForSalesOrder);
    ASSERT_EQ(seams->messages.size(), 1) << seams->messageTexts().join(QLatin1Char('|')).toStdString();
    const ShownMessage &m = seams->messages.first();
    EXPECT_EQ(m.text, QStringLiteral("There are no users for this system!\r\n Add new users to start using this system"));
    EXPECT_EQ(m.icon, Seams::Icon::Stop);
    EXPECT_EQ(m.buttons, Seams::Buttons::OK);
    EXPECT_EQ(m.title, QStringLiteral("Ostrevan"));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmSplash")), nullptr);
    ASSERT_NE(Shell::Current(), nullptr);
    EXPECT_TRUE(Shell::Current()->Window()->isVisible());
    EXPECT_TRUE(endCodes.isEmpty());
}

TEST_F(StartupTest, WithAUserTheSignInWindowOpensInsideTheMainWindow)
{
    Db::SetDBConnection();
    Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES (?)"), {QStringLiteral("stored-name")});
    Db::CloseConnections();

    ASSERT_TRUE(Main());

    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(settingsOpened, 0);
    auto *login = Forms::Find<frmLogin>(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    auto *sub = qobject_cast<QMdiSubWindow *>(login->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), Shell::Current()->ChildArea());
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(Shell::Current()->Window()->isVisible());
    EXPECT_TRUE(Shell::Current()->Window()->isMaximized());

    // Whole, half across and one window height above the middle of the maximised area,
    // also once the area has reached its final size.
    QCoreApplication::sendPostedEvents();
    QWidget *area = Shell::Current()->ChildArea()->viewport();
    EXPECT_TRUE(area->rect().contains(sub->geometry())) << sub->y();
    EXPECT_EQ(sub->pos(), frmLogin::Placement(area->size(), sub->size()));
    EXPECT_GT(sub->y(), 0);
    // A later change of the main window's size places it again.
    Shell::Current()->Window()->showNormal();
    Shell::Current()->Window()->resize(500, 400);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(area->rect().contains(sub->geometry()));
    EXPECT_EQ(sub->pos(), frmLogin::Placement(area->size(), sub->size()));
}

TEST(SignInPlacement, AboveTheMiddleAndNeverOutsideTheArea)
{
    const struct { QSize area, window; QPoint at; } cases[] = {
        {{1000, 800}, {250, 133}, {375, 267}},
        {{250, 133}, {250, 133}, {0, 0}},   // only just fits
        {{200, 100}, {250, 133}, {0, 0}},   // smaller than the window: top left
        {{1000, 200}, {250, 133}, {375, 0}},
    };
    for (const auto &c : cases) EXPECT_EQ(frmLogin::Placement(c.area, c.window), c.at) << c.area.width() << "x" << c.area.height();
}

TEST_F(StartupTest, AnUnopenableDatabaseEndsTheProgramAfterBoundedRetries)
{
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Db::SetDataFolder(dir.filePath(QStringLiteral("blocker/data")));

    EXPECT_FALSE(Main());

    EXPECT_EQ(endCodes.size(), 1);
    EXPECT_EQ(messagesStartingWith(QStringLiteral("Error in OstrevanBas.Main : ")), MaxStartStepAttempts);
    EXPECT_EQ(messagesStartingWith(QStringLiteral("There is a connection error!")), 0);
    EXPECT_EQ(settingsOpened, 0);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
}

TEST_F(StartupTest, LoadingStepsAreGuardedOneByOne)
{
    struct Case {
        int errorNumber;
        LoadOutcome outcome;
        QStringList messages;
        bool laterStepRuns;
    };
    const QList<Case> cases = {
        {ErrorNumber::Database, LoadOutcome::Done, {QStringLiteral("no such table: grade")}, true},
        {ErrorNumber::NetworkUser, LoadOutcome::RepeatSilently, {}, false},
        {ErrorNumber::UnknownServer, LoadOutcome::EndProgram, {QStringLiteral("Unknown Server: Exiting program")}, false},
    };
    for (const Case &c : cases) {
        seams->clear();
        bool firstRan = false, laterRan = false;
        const QList<LoadStep> steps = {
            {QStringLiteral("first"), [&] { firstRan = true; }},
            {QStringLiteral("failing"), [&] { throw AppError(c.errorNumber, QStringLiteral("no such table: grade")); }},
            {QStringLiteral("later"), [&] { laterRan = true; }},
        };
        EXPECT_EQ(RunStartupLoading(steps), c.outcome) << c.errorNumber;
        EXPECT_TRUE(firstRan);
        EXPECT_EQ(laterRan, c.laterStepRuns) << c.errorNumber;
        EXPECT_EQ(seams->messageTexts(), c.messages) << c.errorNumber;
        for (const ShownMessage &m : seams->messages) EXPECT_EQ(m.title, QStringLiteral("Ostrevan"));
    }
}

TEST_F(StartupTest, SilentRepeatsOfTheLoadingAreBounded)
{
    auto *splash = Forms::Load<frmSplash>(QStringLiteral("frmSplash"));
    int runs = 0;
    splash->loadingSteps = {{QStringLiteral("refused"), [&runs] {
                                 ++runs;
                                 throw AppError(ErrorNumber::NetworkUser, QStringLiteral("refused"));
                             }}};
    QTimer::singleShot(5000, splash, [splash] { splash->reject(); }); // never hang the suite
    splash->Timer1->start();
    splash->ShowModal();

    EXPECT_EQ(runs, MaxSilentLoadingRepeats);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Invalid Network User"));
    EXPECT_EQ(seams->messages.first().icon, Seams::Icon::Stop);
    EXPECT_TRUE(seams->messages.first().text.endsWith(QStringLiteral("\r\nThe application will now exit")));
    EXPECT_EQ(endCodes.size(), 1);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmSplash")), nullptr);
}

TEST_F(StartupTest, StartupSplashShowsTheVersionAndNoContinue)
{
    auto *splash = Forms::Load<frmSplash>(QStringLiteral("frmSplash"));
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                              .arg(OSTREVAN_VERSION_MAJOR)
                                              .arg(OSTREVAN_VERSION_MINOR)
                                              .arg(OSTREVAN_VERSION_PATCH));
    EXPECT_TRUE(splash->lblVersion->text().contains(QRegularExpression(QStringLiteral("^Version (0|[1-9]\\d*)(\\.(0|[1-9]\\d*)){2}$"))));
    EXPECT_EQ(splash->height(), 5445 / 15);
    EXPECT_FALSE(splash->cbtExit->isEnabled());
    EXPECT_EQ(splash->cbtExit->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Timer1->interval(), 100);
}

TEST_F(StartupTest, ProgressWindowSitsAboveTheMiddleInsideTheMainWindow)
{
    EXPECT_EQ(frmProgress::Placement(QSize(1000, 800), QSize(300, 60)), QPoint(350, 340));

    auto *main = Shell::Open();
    main->Window()->show();
    frmProgress *p = frmProgress::Open();
    auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), main->ChildArea());
    EXPECT_EQ(frmProgress::Open(), p); // one at a time
    p->progBar->setMaximum(4);
    p->progBar->setValue(2);
    EXPECT_EQ(p->findChild<QProgressBar *>(QStringLiteral("progBar")), p->progBar);
    EXPECT_TRUE(Forms::Unload(p));
}

} // namespace
