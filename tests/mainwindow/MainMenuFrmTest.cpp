/*
 * Drives a real main window on a test database and checks its menu tree, role-dependent menu
 * state, sign-in, sign-out, exit and About command. SetUp gives each test its own MainMenuFrm. A
 * test then puts a user into the global sign-in state with signIn, triggers menu entries by name,
 * and reads the outcome from the menu state, the loaded forms and the messages recorded in seams.
 * Answers to questions must be queued in seams before the trigger, because the question comes up
 * while the trigger is still running.
 */
#include "core/ControlUser.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/frmLogin.h"
#include "core/ui/frmSplash.h"
#include "data/Database.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "support/MainWindowFixture.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace OstrevanBas;

namespace {

// A window with unsaved work whose user chose to keep it open.
class RefusingWindow : public QWidget {
protected:
    // An ignored close event makes QWidget::close() return false and leaves the window open. The
    // logout and exit tests use this to get a window that stops them halfway.
    void closeEvent(QCloseEvent *e) override { e->ignore(); }
};

// The main window is created after the base class has set up and discarded before the base class
// tears down, so it lives wholly within the base fixture's span. SetUp signs nobody in; a test
// that needs a user calls signIn itself.
class MainMenuFrmTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        main = new MainMenuFrm();
        main->show();
    }
    void TearDown() override
    {
        DiscardAllWindows();
        DatabaseTest::TearDown();
    }
    // Skips the login form and the users table: it writes the three globals and then has
    // SetupMenus work out the menus from them, so the globals must be set first. A test that looks
    // at the user's database row has to insert that row itself.
    void signIn(const QString &user, bool admin)
    {
        CurrentUser = user;
        IsAdmin = admin;
        UserRights = admin ? Right::All : Right::Sales;
        main->SetupMenus();
    }
    // With visible set to false the form is loaded but not shown. Such a form still counts as an
    // open window, both for logout and for the exit question.
    QWidget *openWindow(const QString &name, bool visible = true)
    {
        QWidget *w = Forms::Load<QWidget>(name);
        if (visible) Forms::ShowChild(w);
        return w;
    }
    void openRefusingWindow()
    {
        auto *w = new RefusingWindow();
        // Forms::Find looks windows up by this name, so it is set before the window is registered
        // and shown.
        w->setObjectName(QStringLiteral("refusingWindow"));
        Forms::Register(w);
        Forms::ShowChild(w);
    }
    void trigger(const char *item) { main->menuItem(QString::fromLatin1(item))->trigger(); }
    // Checked after commands that complete, are answered No or are stopped by a window, so that
    // none of those paths leaves the main window with another cursor shape.
    bool cursorIsNormal() const { return main->cursor().shape() == Qt::ArrowCursor; }

    MainMenuFrm *main = nullptr;
    // Its ended counter is read at the end of the logout test, where it must still be 0: signing
    // out brings back the sign-in window and does not end the program.
    SignInEndsProgramHook signInEnd;
};

TEST_F(MainMenuFrmTest, MenuTreeHasItsCaptionsShortcutsAndNesting)
{
    struct Item {
        const char *name;
        const char *caption;
        const char *shortcut;
        const char *parentMenu;
    };
    // The parentMenu column names the menu that must directly contain the entry. A submenu can
    // stand in both columns: mnuFileExpCont is looked up as an action inside mnuFileExport, and as
    // the menu that holds mnuFileExpCust. An empty shortcut means the entry must have none.
    const Item items[] = {
        {"fileLogin", "&Login", "", "mainFileMnu"},
        {"fileLogout", "Log&out", "Ctrl+W", "mainFileMnu"},
        {"mainExitmnu", "E&xit", "Ctrl+Q", "mainFileMnu"},
        {"mnuFileExpCust", "Customer Data", "", "mnuFileExpCont"},
        {"mnuFileExpCont", "Contacts", "", "mnuFileExport"},
        {"mnuRefreshCategory", "Refresh Category", "", "mnuStockRefresh"},
        {"pwdSettingsMnu", "&Change Password", "", "mainSettingsMnu"},
        {"mnuHelpOpenManual", "Open &Manual", "", "mainHelpMnu"},
        {"stockCategoryMnu(0)", "stock", "", "stockPopupMnu"},
        {"mnuDirectItems", "Direct Items", "", "mnuBookStockPop"},
        {"mnuFaultyStock", "Return as Faulty", "", "mnuCreditsPop"},
    };
    for (const Item &i : items) {
        QAction *a = main->menuItem(QString::fromLatin1(i.name));
        // Ends the test on a missing entry, since the checks below dereference the pointer; the
        // streamed name tells which row failed.
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), QString::fromLatin1(i.caption)) << i.name;
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(i.shortcut)) << i.name;
        QMenu *parent = main->menu(QString::fromLatin1(i.parentMenu));
        ASSERT_NE(parent, nullptr) << i.parentMenu;
        EXPECT_TRUE(parent->actions().contains(a)) << i.name;
    }
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnusep(0)"))->isSeparator());
    EXPECT_FALSE(main->menuItem(QStringLiteral("mnusep2"))->isVisible());
    QAction *bundle = main->menuItem(QStringLiteral("mnuBundle"));
    EXPECT_FALSE(bundle->isVisible());
    EXPECT_FALSE(bundle->isEnabled());
    // Only the entries that stand for these popups are hidden. The menus behind them are still
    // found by name, as the parent check above does for three of them.
    for (const char *popup : {"stockPopupMnu", "mnuAddStock", "mnuCreditsPop", "mnuBookStockPop"})
        EXPECT_FALSE(main->menuItem(QString::fromLatin1(popup))->isVisible()) << popup;
    ASSERT_NE(main->findChild<QToolBar *>(QStringLiteral("Toolbar1")), nullptr);
    EXPECT_FALSE(main->CoolBar1->isVisible());
}

TEST_F(MainMenuFrmTest, MenuStateFollowsTheRole)
{
    // The enumerators are also the indexes into State by[5] and into captions, so a new role needs
    // a column in each row and a caption at the same position.
    enum Role { Nobody, User, Admin, AdminAfterUser, SignedOut };
    struct State {
        bool enabled, visible;
    };
    struct Row {
        const char *item;
        State by[5];
    };
    // A hidden item always reads as disabled; it is enabled again when shown.
    constexpr State on{true, true}, off{false, true}, gone{false, false}, hiddenOn = gone;
    // One row read across: mnuImportSage is visible but disabled before sign-in, hidden for alice,
    // usable for boss, still usable when boss follows alice, and hidden again after sign-out. The
    // columns for nobody and for signed out differ on purpose, because MainLogOut does not return
    // the menus to their first state.
    const Row rows[] = {
        {"mnuPrintSetup", {off, on, on, on, on}},
        {"mnuImportSage", {off, gone, on, on, gone}},
        {"mnuFileExport", {off, off, on, on, off}},
        {"mainSettingsMnu", {off, on, on, on, off}}, // open to every signed-in user for Change Password
        {"mnuMainOptions", {on, hiddenOn, on, on, hiddenOn}},
        {"mnuLabelDesigner", {on, off, on, on, off}},
        {"sageSettingsMnu", {on, off, on, on, off}},
        {"mnuOptionsPreview", {on, off, on, on, off}},
        {"mnuOptionsPreview2", {on, off, on, on, off}},
        {"mnuReportViewer", {off, on, on, on, on}},
        {"pwdSettingsMnu", {off, on, on, on, off}},
        {"dbSettingsMnu", {gone, gone, gone, gone, gone}},
        {"mainOptionsMnu", {hiddenOn, hiddenOn, hiddenOn, hiddenOn, hiddenOn}},
    };
    // The title shows the user name in capitals, and the last caption repeats BOSS because signing
    // out leaves the title as it was.
    const QString captions[] = {QStringLiteral("Ostrevan"), QStringLiteral("Ostrevan - [ALICE]"),
                                QStringLiteral("Ostrevan - [BOSS]"), QStringLiteral("Ostrevan - [BOSS]"),
                                QStringLiteral("Ostrevan - [BOSS]")};
    // The roles run one after another on the same window, so order matters: Nobody can only be
    // checked before the first signIn, and SignedOut follows on from the administrator of the step
    // before.
    for (int role = Nobody; role <= SignedOut; ++role) {
        switch (role) {
        case Nobody: break;
        case User: signIn(QStringLiteral("alice"), false); break;
        case Admin: signIn(QStringLiteral("boss"), true); break;
        case AdminAfterUser:
            // Signing alice in first puts the restricted state in place, which proves that the
            // administrator's sign-in undoes it and does not merely leave entries alone.
            signIn(QStringLiteral("alice"), false);
            signIn(QStringLiteral("boss"), true);
            break;
        case SignedOut: main->MainLogOut(); break;
        }
        for (const Row &r : rows) {
            QAction *a = main->menuItem(QString::fromLatin1(r.item));
            ASSERT_NE(a, nullptr) << r.item;
            EXPECT_EQ(a->isEnabled(), r.by[role].enabled) << r.item << " role " << role;
            EXPECT_EQ(a->isVisible(), r.by[role].visible) << r.item << " role " << role;
        }
        EXPECT_EQ(main->windowTitle(), captions[role]) << "role " << role;
    }
}

TEST_F(MainMenuFrmTest, LogoutClosesEveryWindowAndShowsTheSignIn)
{
    CompanyName = QStringLiteral("Test Trading Ltd");
    // The row is stored under the form that StoredUserName gives, and the same key reads it back
    // after logout.
    const QString key = ControlUser::StoredUserName(QStringLiteral("boss"));
    Db::Exec(QStringLiteral("INSERT INTO users (User_Name, admin, toolbar_value, Online, ComputerName) "
                            "VALUES (?, 'TRUE', 8191, 'TRUE', 'WORKSTATION1')"),
             {key});
    signIn(QStringLiteral("boss"), true);
    openWindow(QStringLiteral("SalesOrderFrm"));
    openWindow(QStringLiteral("hiddenHelper"), false);

    trigger("fileLogout");

    EXPECT_EQ(Forms::Find(QStringLiteral("SalesOrderFrm")), nullptr);
    EXPECT_EQ(Forms::Find(QStringLiteral("hiddenHelper")), nullptr);
    EXPECT_TRUE(CurrentUser.isEmpty());
    EXPECT_FALSE(IsAdmin);
    EXPECT_EQ(UserRights, 0);
    EXPECT_FALSE(CanBookIn);
    EXPECT_FALSE(CanSell);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.first().text, QStringLiteral("Logout completed"));
    EXPECT_EQ(seams->messages.first().icon, Seams::Icon::Information);
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Ostrevan"));
    auto *login = Forms::Find<frmLogin>(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    // The sign-in window must sit in an MDI subwindow, not stand as a window of its own.
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(login->parentWidget()), nullptr);
    EXPECT_FALSE(main->CoolBar1->isVisible());
    EXPECT_TRUE(cursorIsNormal());
    const auto row = Db::FirstRow(QStringLiteral("SELECT Online, ComputerName FROM users WHERE User_Name = ?"), {key});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
    EXPECT_TRUE(row->value(QStringLiteral("ComputerName")).isNull());

    // Nobody signed in (the first-user settings open, no sign-in window): sign-out
    // still runs through and shows the sign-in window.
    delete login;
    openWindow(QStringLiteral("frmOptions"));
    seams->clear();
    main->MainLogOut();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Logout completed")});
    EXPECT_EQ(Forms::Find(QStringLiteral("frmOptions")), nullptr);
    EXPECT_NE(Forms::Find(QStringLiteral("frmLogin")), nullptr);
    EXPECT_EQ(signInEnd.ended, 0);
}

TEST_F(MainMenuFrmTest, LogoutStopsWhenAWindowRefusesToClose)
{
    signIn(QStringLiteral("alice"), false);
    openRefusingWindow();

    main->MainLogOut();

    // The user, the rights and the menus must survive a stopped logout: the windows are closed
    // first, and the sign-in state is cleared only once none has refused.
    EXPECT_EQ(CurrentUser, QStringLiteral("alice"));
    EXPECT_NE(Forms::Find(QStringLiteral("refusingWindow")), nullptr);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_TRUE(main->menuItem(QStringLiteral("pwdSettingsMnu"))->isEnabled());
    EXPECT_TRUE(cursorIsNormal());
}

TEST_F(MainMenuFrmTest, UnloadFormByNameMatchesTheNameExactly)
{
    openWindow(QStringLiteral("stockSearchfrm"));
    openWindow(QStringLiteral("ContactsFrm"));

    // Neither call may unload anything: the first differs only in letter case, the second names a
    // form that was never loaded and must pass quietly.
    Forms::UnloadFormByName(QStringLiteral("STOCKSEARCHFRM"));
    Forms::UnloadFormByName(QStringLiteral("notLoadedFrm"));
    EXPECT_NE(Forms::Find(QStringLiteral("stockSearchfrm")), nullptr);

    Forms::UnloadFormByName(QStringLiteral("stockSearchfrm"));
    EXPECT_EQ(Forms::Find(QStringLiteral("stockSearchfrm")), nullptr);
    EXPECT_NE(Forms::Find(QStringLiteral("ContactsFrm")), nullptr);
    EXPECT_EQ(Forms::Loaded().size(), 2);
}

TEST_F(MainMenuFrmTest, LoginOpensTheSignInOnlyWhileNobodyIsSignedIn)
{
    signIn(QStringLiteral("alice"), false);
    trigger("fileLogin");
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);

    ClearSignedInUser();
    trigger("fileLogin");
    EXPECT_NE(Forms::Find(QStringLiteral("frmLogin")), nullptr);
}

TEST_F(MainMenuFrmTest, ExitAsksOnlyWhenOtherWindowsAreLoaded)
{
    const QString question = QStringLiteral("Do you really wish to exit the application?\r\nUnsaved data will be lost");

    // A hidden window counts; No leaves everything open.
    openWindow(QStringLiteral("hiddenHelper"), false);
    seams->answers.enqueue(Seams::Answer::No);
    trigger("mainExitmnu");
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.first().text, question);
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Application Exit"));
    EXPECT_EQ(seams->messages.first().buttons, Seams::Buttons::YesNo);
    EXPECT_TRUE(main->isVisible());
    EXPECT_NE(Forms::Find(QStringLiteral("hiddenHelper")), nullptr);
    EXPECT_TRUE(cursorIsNormal());

    // The close box asks the same; No keeps the main window open.
    seams->clear();
    seams->answers.enqueue(Seams::Answer::No);
    EXPECT_FALSE(main->close());
    EXPECT_EQ(seams->messageTexts(), QStringList{question});
    EXPECT_TRUE(main->isVisible());

    // Yes: one question only, every window closes, the connections are closed.
    seams->clear();
    seams->answers.enqueue(Seams::Answer::Yes);
    trigger("mainExitmnu");
    // The menu command and the window's close event can both ask, so a single recorded text proves
    // that the Yes given to the command is not asked for again.
    EXPECT_EQ(seams->messageTexts(), QStringList{question});
    EXPECT_EQ(Forms::Find(QStringLiteral("hiddenHelper")), nullptr);
    EXPECT_FALSE(main->isVisible());
    // The false argument stops QSqlDatabase::database from opening the connection itself, which
    // would make the check meaningless.
    EXPECT_FALSE(QSqlDatabase::database(QString::fromLatin1(Db::ControlName), false).isOpen());
}

TEST_F(MainMenuFrmTest, ExitWithOnlyTheMainWindowAsksNothing)
{
    signIn(QStringLiteral("alice"), false);
    trigger("mainExitmnu");
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(QSqlDatabase::database(QString::fromLatin1(Db::ControlName), false).isOpen());
    // The next use opens the connection again.
    EXPECT_NO_THROW(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM users")));
}

TEST_F(MainMenuFrmTest, ExitAgreedButAWindowRefusesKeepsTheProgramOpen)
{
    openRefusingWindow();
    seams->answers.enqueue(Seams::Answer::Yes);
    trigger("mainExitmnu");
    // A Yes is only permission to try: one refusing window is enough to keep the main window up.
    EXPECT_TRUE(main->isVisible());
    EXPECT_NE(Forms::Find(QStringLiteral("refusingWindow")), nullptr);
    EXPECT_TRUE(cursorIsNormal());
}

TEST_F(MainMenuFrmTest, AboutShowsContinueAndRunsNoLoading)
{
    auto *splash = Forms::Load<frmSplash>(QStringLiteral("frmSplash"));
    int loadingRuns = 0;
    // The real steps are replaced by a single one that counts its runs, so any start of the
    // loading shows up in loadingRuns.
    splash->loadingSteps = {{QStringLiteral("count"), [&loadingRuns] { ++loadingRuns; }}};

    trigger("mainHelpAboutMnu");

    // The splash loaded beforehand must be reused, not doubled, otherwise the counting step would
    // sit in a form that About never showed.
    EXPECT_EQ(Forms::Find<frmSplash>(QStringLiteral("frmSplash")), splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->height(), 6900 / 15);
    EXPECT_TRUE(splash->cbtExit->isEnabled());
    EXPECT_FALSE(splash->Timer1->isActive());
    // What is on its way runs, and none of it is the loading (only the timer starts that).
    QCoreApplication::processEvents();
    EXPECT_EQ(loadingRuns, 0);

    QTest::mouseClick(splash->cbtExit, Qt::LeftButton);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmSplash")), nullptr);

    // Loaded afresh, it still runs nothing.
    trigger("mainHelpAboutMnu");
    auto *again = Forms::Find<frmSplash>(QStringLiteral("frmSplash"));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Timer1->isActive());
    EXPECT_TRUE(again->cbtExit->isEnabled());
}

} // namespace
