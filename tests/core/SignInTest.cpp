#include "CipherCases.h"
#include "core/Cipher.h"
#include "core/ControlUser.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/changePwdFrm.h"
#include "core/ui/frmLogin.h"
#include "core/ui/Shell.h"
#include "app/ProgramOpeners.h"
#include "support/ScopedHook.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using ControlUser::SignInOutcome;

namespace {

struct Row {
    QString online;
    QVariant computer;
};

class Users : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        OstrevanBas::CompanyName = QStringLiteral("Brisk Trading Ltd");
        seams->hostName = QStringLiteral("WORKSTATION1");
    }

    void AddUser(const QString &name, const QString &password, bool admin = false, int rights = 0,
                 const QString &online = QStringLiteral("FALSE"), const QVariant &computer = QVariant())
    {
        Db::Exec(QStringLiteral("INSERT INTO users (User_Name, Password, Initials, admin, toolbar_value, Online, "
                                "ComputerName) VALUES (?,?,?,?,?,?,?)"),
                 {ControlUser::StoredUserName(name), modEncryption::HashPassword(password), QStringLiteral("XX"),
                  Db::FlagText(admin), rights, online, computer});
    }

    Row RowOf(const QString &name)
    {
        const auto r = Db::FirstRow(QStringLiteral("SELECT Online, ComputerName FROM users WHERE User_Name=?"),
                                    {ControlUser::StoredUserName(name)});
        if (!r) return {};
        return {r->value(QStringLiteral("Online")).toString(), r->value(QStringLiteral("ComputerName"))};
    }
};

} // namespace

// The rows a user can be left in, and what signing in at WORKSTATION1 makes of them.
TEST_F(Users, OnLineRuleTable)
{
    struct Case {
        const char *online;
        QVariant computer;
        bool inUseElsewhere;
    };
    const QList<Case> cases = {
        {"FALSE", QVariant(), false},                          // signed out
        {"TRUE", QStringLiteral("WORKSTATION1"), false},       // stale mark: ended without signing out
        {"FALSE", QStringLiteral(" workstation1 "), false},    // this computer, other case and blanks
        {"TRUE", QVariant(), false},                           // no computer recorded
        {"FALSE", QStringLiteral(""), false},                  // empty computer name
        {"TRUE", QStringLiteral("OTHERPC"), true},             // signed in elsewhere
        {"FALSE", QStringLiteral("OTHERPC"), true},            // another computer's mark blocks all the same
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        Db::Exec(QStringLiteral("DELETE FROM users"));
        OstrevanBas::ClearSignedInUser();
        AddUser(QStringLiteral("alice"), QStringLiteral("pw"), false, 0, QString::fromLatin1(c.online), c.computer);
        SCOPED_TRACE(i);
        EXPECT_EQ(ControlUser::UserOnline(QStringLiteral("alice")), c.inUseElsewhere);
        const auto result = ControlUser::SignIn(QStringLiteral("alice"), QStringLiteral("pw"));
        const Row after = RowOf(QStringLiteral("alice"));
        if (c.inUseElsewhere) {
            EXPECT_EQ(result.outcome, SignInOutcome::InUse);
            EXPECT_EQ(after.online, QString::fromLatin1(c.online));
            EXPECT_EQ(after.computer, c.computer);
            EXPECT_TRUE(OstrevanBas::CurrentUser.isEmpty());
        } else {
            EXPECT_EQ(result.outcome, SignInOutcome::SignedIn);
            EXPECT_EQ(after.online, QStringLiteral("TRUE"));
            EXPECT_EQ(after.computer.toString(), QStringLiteral("WORKSTATION1"));
            EXPECT_EQ(OstrevanBas::CurrentUser, QStringLiteral("alice"));
        }
    }
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(Users, SignInSetsTheUserAndSignOutClearsTheRow)
{
    AddUser(QStringLiteral("Bob"), QStringLiteral("pw"), true, 512 | 32);
    seams->hostName = QStringLiteral("Bench-3");
    const auto result = ControlUser::SignIn(QStringLiteral("Bob"), QStringLiteral("pw"));
    ASSERT_EQ(result.outcome, SignInOutcome::SignedIn);
    EXPECT_EQ(OstrevanBas::CurrentUser, QStringLiteral("Bob"));
    EXPECT_TRUE(OstrevanBas::IsAdmin);
    EXPECT_EQ(OstrevanBas::UserRights, 544);
    EXPECT_TRUE(modEncryption::VerifyPassword(QStringLiteral("pw"), OstrevanBas::CurrentPassword));
    // The name is written as the computer reports it.
    EXPECT_EQ(RowOf(QStringLiteral("Bob")).computer.toString(), QStringLiteral("Bench-3"));

    ControlUser::SetUserOffline();
    const Row off = RowOf(QStringLiteral("Bob"));
    EXPECT_EQ(off.online, QStringLiteral("FALSE"));
    EXPECT_TRUE(off.computer.isNull());
}

TEST_F(Users, NameWhoseCipherTextHoldsAnApostropheSignsInAndOut)
{
    const QString name = PlainWithCipher(OstrevanBas::CompanyName, QByteArray("'"), [](const QString &t) {
        return ControlUser::StoredUserName(t).contains(QStringLiteral("arse"));
    });
    ASSERT_FALSE(name.isEmpty());
    AddUser(name, QStringLiteral("it's"));
    ASSERT_EQ(ControlUser::SignIn(name, QStringLiteral("it's")).outcome, SignInOutcome::SignedIn);
    EXPECT_EQ(OstrevanBas::CurrentUser, name);
    EXPECT_EQ(RowOf(name).online, QStringLiteral("TRUE"));
    ControlUser::SetUserOffline();
    EXPECT_EQ(RowOf(name).online, QStringLiteral("FALSE"));
}

TEST_F(Users, TwoWorkstationsCannotBothSignTheUserIn)
{
    AddUser(QStringLiteral("carol"), QStringLiteral("pw"));
    QSqlDatabase second = secondWorkstation();

    // Both have checked the name and password; only the first mark wins.
    seams->hostName = QStringLiteral("WS1");
    EXPECT_TRUE(ControlUser::MarkOnline(QStringLiteral("carol")));
    seams->hostName = QStringLiteral("WS2");
    EXPECT_FALSE(ControlUser::MarkOnline(QStringLiteral("carol"), second));
    EXPECT_EQ(ControlUser::SignIn(QStringLiteral("carol"), QStringLiteral("pw"), second).outcome, SignInOutcome::InUse);
    EXPECT_EQ(RowOf(QStringLiteral("carol")).computer.toString(), QStringLiteral("WS1"));

    // Once WS1 signs out, WS2 may sign in.
    seams->hostName = QStringLiteral("WS1");
    OstrevanBas::CurrentUser = QStringLiteral("carol");
    ControlUser::SetUserOffline();
    seams->hostName = QStringLiteral("WS2");
    EXPECT_EQ(ControlUser::SignIn(QStringLiteral("carol"), QStringLiteral("pw"), second).outcome,
              SignInOutcome::SignedIn);
    EXPECT_EQ(RowOf(QStringLiteral("carol")).computer.toString(), QStringLiteral("WS2"));
}

TEST_F(Users, AdminLoginOutcomes)
{
    AddUser(QStringLiteral("boss"), QStringLiteral("root"), true);
    AddUser(QStringLiteral("clerk"), QStringLiteral("pw"), false);
    struct Case {
        std::optional<QString> name, password;
        bool granted;
        const char *message;
    };
    const QList<Case> cases = {
        {QStringLiteral("boss"), QStringLiteral("root"), true, nullptr},
        {QStringLiteral("clerk"), QStringLiteral("pw"), false, "This UserName does not have Admin privileges!"},
        {QStringLiteral("boss"), QStringLiteral("wrong"), false, "Login was incorrect!"},
        {QStringLiteral("BOSS"), QStringLiteral("root"), false, "Login was incorrect!"},
        {std::nullopt, std::nullopt, false, "Login was incorrect!"},
    };
    for (const Case &c : cases) {
        seams->clear();
        seams->inputs.enqueue(c.name);
        seams->inputs.enqueue(c.password);
        EXPECT_EQ(ControlUser::AdminLogin(), c.granted);
        ASSERT_EQ(seams->prompts.size(), 2);
        EXPECT_EQ(seams->prompts.at(0).prompt, QStringLiteral("Enter an Administrative User Name:"));
        EXPECT_FALSE(seams->prompts.at(0).masked);
        EXPECT_EQ(seams->prompts.at(1).prompt, QStringLiteral("Enter Password:"));
        EXPECT_TRUE(seams->prompts.at(1).masked);
        if (c.message) {
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_EQ(seams->messages.at(0).text, QString::fromLatin1(c.message));
            EXPECT_EQ(seams->messages.at(0).icon, Seams::Icon::Exclamation);
        } else {
            EXPECT_TRUE(seams->messages.isEmpty());
        }
    }
    EXPECT_TRUE(OstrevanBas::CurrentUser.isEmpty());
}

// No stored name is longer than the users page takes: a longer typed name is refused
// at once, before the cipher would spend seconds on it.
TEST_F(Users, OverlongNamesAreRefusedAtOnce)
{
    AddUser(QStringLiteral("alice"), QStringLiteral("pw"), true);
    const QString overlong(1500, QLatin1Char('a'));
    int counters = 0;
    const modEncryption::CounterHook previous = modEncryption::SetCounterHook([&](int) { ++counters; });
    EXPECT_EQ(ControlUser::SignIn(overlong, QStringLiteral("pw")).outcome, SignInOutcome::UnknownUser);
    seams->inputs.enqueue(overlong);
    seams->inputs.enqueue(QStringLiteral("pw"));
    EXPECT_FALSE(ControlUser::AdminLogin());
    modEncryption::SetCounterHook(previous);
    EXPECT_EQ(counters, 0) << "the cipher searched for the overlong name";
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Login was incorrect!")});
    EXPECT_TRUE(OstrevanBas::CurrentUser.isEmpty());
    // The longest name still counts.
    const QString longest(ControlUser::MaxUserNameLength, QLatin1Char('z'));
    AddUser(longest, QStringLiteral("pw"));
    EXPECT_EQ(ControlUser::SignIn(longest, QStringLiteral("pw")).outcome, SignInOutcome::SignedIn);
}

// The sign-in window, driven as a user would.
class LoginWindow : public Users {
protected:
    void SetUp() override
    {
        Users::SetUp();
        RegisterProgramOpeners();
        main.reset(Shell::Open()->Window());
        form = frmLogin::Show();
    }
    void TearDown() override
    {
        // The window closes while the counting hook is still in place (it is a member).
        Forms::UnloadAllForms();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Users::TearDown();
    }
    void Type(const QString &name, const QString &password)
    {
        box("txtUserName")->setText(name);
        box("txtPassword")->setText(password);
    }
    QLineEdit *box(const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void ClickOK() { QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton); }

    int ended = 0;
    ScopedHook<std::function<void()>> endHook{frmLogin::EndProgram, [this] { ++ended; }};
    std::unique_ptr<QWidget> main;
    frmLogin *form = nullptr;
};

TEST_F(LoginWindow, LooksAsSpecified)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Login"));
    EXPECT_EQ(box("txtPassword")->echoMode(), QLineEdit::Password);
    auto *ok = form->findChild<QPushButton *>(QStringLiteral("cmdOK"));
    auto *cancel = form->findChild<QPushButton *>(QStringLiteral("cmdCancel"));
    ASSERT_TRUE(ok && cancel);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(cancel->text(), QStringLiteral("Exit"));
}

TEST_F(LoginWindow, TheNameBoxTakesNoMoreThanAStoredNameHolds)
{
    QTest::keyClicks(box("txtUserName"), QString(ControlUser::MaxUserNameLength + 5, QLatin1Char('q')));
    EXPECT_EQ(box("txtUserName")->text(), QString(ControlUser::MaxUserNameLength, QLatin1Char('q')));
}

TEST_F(LoginWindow, RefusalsKeepTheWindowOpenWithTheirMessages)
{
    AddUser(QStringLiteral("alice"), QStringLiteral("pw"));
    AddUser(QStringLiteral("dave"), QStringLiteral("pw"), false, 0, QStringLiteral("TRUE"), QStringLiteral("OTHERPC"));

    Type(QString(), QStringLiteral("pw"));
    ClickOK();
    EXPECT_TRUE(seams->messages.isEmpty());

    Type(QStringLiteral("Alice"), QStringLiteral("pw"));
    ClickOK();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.at(0).text, QStringLiteral("User does not exist!"));
    EXPECT_EQ(seams->messages.at(0).title, QStringLiteral("Ostrevan"));
    EXPECT_EQ(seams->messages.at(0).icon, Seams::Icon::Exclamation);

    Type(QStringLiteral("alice"), QStringLiteral("PW"));
    ClickOK();
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_EQ(seams->messages.at(1).text, QStringLiteral("Password was incorrect.\r\nPlease try again"));
    EXPECT_EQ(seams->messages.at(1).title, QStringLiteral("Incorrect Login"));
    EXPECT_EQ(seams->messages.at(1).icon, Seams::Icon::Exclamation);

    Type(QStringLiteral("dave"), QStringLiteral("pw"));
    ClickOK();
    ASSERT_EQ(seams->messages.size(), 3);
    EXPECT_EQ(seams->messages.at(2).text, QStringLiteral("This User Name is already in use."));
    EXPECT_EQ(seams->messages.at(2).icon, Seams::Icon::None);
    EXPECT_TRUE(box("txtUserName")->text().isEmpty());
    EXPECT_TRUE(box("txtPassword")->text().isEmpty());
    EXPECT_EQ(RowOf(QStringLiteral("dave")).computer.toString(), QStringLiteral("OTHERPC"));

    EXPECT_TRUE(OstrevanBas::CurrentUser.isEmpty());
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), form);
    EXPECT_FALSE(form->signedInFlag());
    EXPECT_EQ(ended, 0);
}

TEST_F(LoginWindow, SuccessSignsInAndUnloadsWithoutEndingTheProgram)
{
    AddUser(QStringLiteral("alice"), QStringLiteral("pw"), false, 4096);
    Type(QStringLiteral("alice"), QStringLiteral("pw"));
    ClickOK();
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(OstrevanBas::CurrentUser, QStringLiteral("alice"));
    EXPECT_EQ(OstrevanBas::UserRights, 4096);
    EXPECT_EQ(RowOf(QStringLiteral("alice")).online, QStringLiteral("TRUE"));
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
    EXPECT_EQ(ended, 0);
}

TEST_F(LoginWindow, EnterRunsOkOnce)
{
    AddUser(QStringLiteral("alice"), QStringLiteral("pw"));
    Type(QStringLiteral("alice"), QStringLiteral("wrong"));
    QTest::keyClick(box("txtPassword"), Qt::Key_Return);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Password was incorrect.\r\nPlease try again")});

    seams->clear();
    Type(QStringLiteral("alice"), QStringLiteral("pw"));
    QTest::keyClick(box("txtUserName"), Qt::Key_Enter);
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(OstrevanBas::CurrentUser, QStringLiteral("alice"));
}

TEST_F(LoginWindow, ClosingBeforeSigningInEndsTheProgram)
{
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::LeftButton);
    EXPECT_EQ(ended, 1);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(ended, 2);
    Forms::Unload(form); // the close box
    EXPECT_EQ(ended, 3);
}

TEST_F(LoginWindow, OtherFailuresGoToTheCommonErrorBox)
{
    Db::Exec(QStringLiteral("DROP TABLE users"));
    Type(QStringLiteral("alice"), QStringLiteral("pw"));
    ClickOK();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->messages.at(0).text.startsWith(QStringLiteral("Error in frmLogin.cmdOK : ")));
    EXPECT_EQ(ended, 0);
}

// The password change window of a signed-in user.
class PasswordWindow : public Users {
protected:
    void SetUp() override
    {
        Users::SetUp();
        AddUser(QStringLiteral("alice"), QStringLiteral("old"));
        ASSERT_EQ(ControlUser::SignIn(QStringLiteral("alice"), QStringLiteral("old")).outcome, SignInOutcome::SignedIn);
        form = changePwdFrm::Show();
    }
    void TearDown() override
    {
        Forms::UnloadAllForms();
        if (form) Forms::Unload(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Users::TearDown();
    }
    QLineEdit *box(const char *name) { return form->findChild<QLineEdit *>(QString::fromLatin1(name)); }
    void Submit(const QString &oldPwd, const QString &newPwd, const QString &confirm)
    {
        box("txtOldPwd")->setText(oldPwd);
        box("txtNewPwd")->setText(newPwd);
        box("txtConfirmPwd")->setText(confirm);
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("OKButton")), Qt::LeftButton);
    }
    QString StoredPassword()
    {
        return Db::Scalar(QStringLiteral("SELECT Password FROM users WHERE User_Name=?"),
                          {ControlUser::StoredUserName(QStringLiteral("alice"))})
            .toString();
    }

    QPointer<changePwdFrm> form;
};

TEST_F(PasswordWindow, RefusalsAndTheirMessages)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Change Password"));
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("CancelButton"))->text(), QStringLiteral("Close"));
    const QString before = StoredPassword();

    Submit(QStringLiteral("OLD"), QStringLiteral("new"), QStringLiteral("new"));
    Submit(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("neW"));
    EXPECT_TRUE(box("txtConfirmPwd")->text().isEmpty());
    Submit(QStringLiteral("old"), QString(), QString());
    EXPECT_EQ(seams->messageTexts(), (QStringList{QStringLiteral("Current Password incorrect!\r\nPlease try again"),
                                                  QStringLiteral("New Password does not match Confirm Password!\r\nPlease try again"),
                                                  QStringLiteral("New Password cannot be empty!\r\nPlease try again")}));
    EXPECT_EQ(StoredPassword(), before);
    EXPECT_TRUE(form);
}

TEST_F(PasswordWindow, ChangeStoresAHashAndTheNewPasswordCountsAsTheOldOne)
{
    Submit(QStringLiteral("old"), QStringLiteral("new one"), QStringLiteral("new one"));
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Password successfully changed")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    const QString stored = StoredPassword();
    EXPECT_EQ(stored, OstrevanBas::CurrentPassword);
    EXPECT_FALSE(stored.contains(QStringLiteral("new one")));
    EXPECT_TRUE(modEncryption::VerifyPassword(QStringLiteral("new one"), stored));

    // A second change before signing out accepts the new password as the old one.
    form = changePwdFrm::Show();
    seams->clear();
    Submit(QStringLiteral("new one"), QStringLiteral("third"), QStringLiteral("third"));
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Password successfully changed")});
    EXPECT_TRUE(modEncryption::VerifyPassword(QStringLiteral("third"), StoredPassword()));
}

TEST_F(PasswordWindow, EnterRunsOkOnce)
{
    box("txtOldPwd")->setText(QStringLiteral("old"));
    box("txtNewPwd")->setText(QStringLiteral("new"));
    box("txtConfirmPwd")->setText(QStringLiteral("new"));
    QTest::keyClick(box("txtConfirmPwd"), Qt::Key_Return);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Password successfully changed")});
}

TEST_F(PasswordWindow, DeletedUserIsReportedNotClaimedAsChanged)
{
    Db::Exec(QStringLiteral("DELETE FROM users"));
    Submit(QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new"));
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Error in changePwdFrm.OKButton : 5 : The signed-in user no longer exists")});
}
