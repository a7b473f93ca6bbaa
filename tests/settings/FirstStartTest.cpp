// The whole first start: empty database -> first administrator -> sign-in -> main window.
#include "core/Cipher.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/Startup.h"
#include "data/Database.h"
#include "settings/UserAdmin.h"
#include "app/ProgramOpeners.h"
#include "settings/ui/frmOptions.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedSeams.h"
#include "WindowHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QToolBar>
#include <QTemporaryDir>

// Runs the program's own start on an empty folder and follows it until the main window is up.
// Main() finds no users, reports that and opens the options window on the User page; adding the
// administrator closes it and brings up the sign-in window, and signing in shows the main window.
// Each window has to be opened by the step before it, as the test only looks them up by name. The
// data folder, the signed-in user and the opener hook are global state, set before Main() and put
// back at the end.
TEST(SettingsFirstStart, EmptyDatabaseToMainWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Db::SetDataFolder(dir.path());
    OstrevanBas::ClearSignedInUser();
    modEncryption::UseMinimumPasswordHashLimits();
    ScopedSeams seams;
    SignInEndsProgramHook signInEnd;
    // Saved before the openers are registered, so that the value put back at the end is the one
    // from before this test.
    const auto savedHook = OstrevanBas::OpenFirstUserSettings;
    RegisterProgramOpeners();

    ASSERT_TRUE(OstrevanBas::Main());
    // Comparing the whole list also proves that no other message came up during the start.
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("There are no users for this system!\r\n Add new users to start using this system")});
    auto *options = Forms::Find<frmOptions>(QStringLiteral("frmOptions"));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->currentPage(), 5);
    EXPECT_TRUE(options->addUserTrue);
    EXPECT_TRUE(options->adminChk->isChecked());
    // Sign-in must wait until there is a user who could sign in.
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);

    Type(options, QStringLiteral("usernameTxt"), QStringLiteral("Admin"));
    Type(options, QStringLiteral("txtInitials"), QStringLiteral("ad"));
    Type(options, QStringLiteral("pwdTxt1"), QStringLiteral("pw"));
    Type(options, QStringLiteral("pwdTxt2"), QStringLiteral("pw"));
    Click(options, QStringLiteral("addUserCbt"));
    EXPECT_EQ(Forms::Find(QStringLiteral("frmOptions")), nullptr);

    QWidget *login = Forms::Find(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    Type(login, QStringLiteral("txtUserName"), QStringLiteral("Admin"));
    Type(login, QStringLiteral("txtPassword"), QStringLiteral("pw"));
    Click(login, QStringLiteral("cmdOK"));
    EXPECT_EQ(OstrevanBas::CurrentUser, QStringLiteral("Admin"));
    EXPECT_TRUE(OstrevanBas::IsAdmin);
    QWidget *main = Shell::Current()->Window();
    EXPECT_TRUE(main->isVisible());
    // The first administrator has every right: the whole toolbar, in its order.
    QStringList buttons;
    for (QAction *a : MainWindowPart<QToolBar>("Toolbar1")->actions()) buttons << a->text();
    // Thirteen buttons, one for each right bit in the mask 8191.
    EXPECT_EQ(buttons, (QStringList{"Customer", "Supplier", "Prospect", "Sales", "Invoices", "Purchases", "Stock",
                                    "Booking In", "Returns", "Credits", "Reports", "Item Check", "Despatch"}));
    EXPECT_FALSE(MainWindowPart<QToolBar>("CoolBar1")->isHidden());
    // The sign-in succeeded, so it must not have ended the program.
    EXPECT_EQ(signInEnd.ended, 0);

    // Windows go first, while the database is still open, and the connections are closed before
    // the temporary folder is deleted when dir goes out of scope.
    DiscardAllWindows();
    OstrevanBas::OpenFirstUserSettings = savedHook;
    OstrevanBas::ClearSignedInUser();
    Db::CloseConnections();
    Db::SetDataFolder(QString());
}
