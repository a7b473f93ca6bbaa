// The users page and the company row, through the real settings window.
#include "data/AppError.h"
#include "core/Cipher.h"
#include "core/CompanyDetails.h"
#include "core/ControlUser.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/frmLogin.h"
#include "data/Database.h"
#include "settings/CompanyAdmin.h"
#include "settings/UserAdmin.h"
#include "settings/ui/frmOptions.h"
#include "support/TestDatabase.h"
#include "SettingsFixture.h"
#include "WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTest>

using namespace Settings;

namespace {


// Counts the rows without reading the names back, so the result does not depend on the company
// name they are keyed to.
int UserCount() { return Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toInt(); }

} // namespace

// Adds to the fixture a signed-in administrator and the opened settings window. Tests call
// SignInAdmin while the users table is still empty, then Open, and drive the pages through the
// returned form; the rows are read back from the database.
class SettingsWindow : public SettingsFixture {
protected:
    // An administrator "boss" signed in.
    void SignInAdmin()
    {
        // 8191 is 2^13 - 1, the mask with all thirteen rights set.
        NewUser boss{QStringLiteral("boss"), QStringLiteral("secret"), QStringLiteral("BS"), true, 8191};
        // With nobody signed in, an administrator can be added only while there are no users, so
        // this has to come before other rows. A failed ASSERT leaves just this helper; the calling
        // test goes on.
        ASSERT_EQ(AddUser(boss), UserResult::Done);
        // Signs in by setting the shared values directly, without the password check of
        // ControlUser::SignIn.
        OstrevanBas::CurrentUser = QStringLiteral("boss");
        OstrevanBas::IsAdmin = true;
    }
    // Loads the form under the same name the tests later pass to Forms::Find. Once an Add has
    // closed the window, that lookup is used and the pointer returned here is not.
    frmOptions *Open()
    {
        auto *w = Forms::Load<frmOptions>(QStringLiteral("frmOptions"));
        Forms::ShowChild(w);
        return w;
    }
};

TEST_F(SettingsWindow, AddChecksInOrder)
{
    SignInAdmin();
    frmOptions *w = Open();
    w->ClickToolbar(5);
    // One button serves both modes: it reads Update for an existing user until cbtNewUser switches
    // the page to adding, which addUserTrue records.
    EXPECT_EQ(Child<QPushButton>(w, QStringLiteral("addUserCbt"))->text(), QStringLiteral("Update"));
    Click(w, QStringLiteral("cbtNewUser"));
    EXPECT_TRUE(w->addUserTrue);
    EXPECT_EQ(Child<QPushButton>(w, QStringLiteral("addUserCbt"))->text(), QStringLiteral("Add"));

    // The order of the checks shows in the third and fourth rows: their passwords also differ, but
    // the empty box is reported first. The fifth row shows that passwords are compared with letter
    // case, and the last that the duplicate check comes once the form itself is in order.
    const struct { const char *name, *initials, *pwd1, *pwd2, *message, *title; } cases[] = {
        {"ann", "", "pw", "pw", "Initials cannot be empty", "Ostrevan"},
        {"ann", "abc", "pw", "pw", "Initials cannot be more than 2 characters in length", "Ostrevan"},
        {"ann", "an", "", "pw", "Password cannot be empty", "Ostrevan"},
        {"ann", "an", "pw", "", "Please confirm password entry", "Ostrevan"},
        {"ann", "an", "pw", "PW", "Password entries do not match!", "Ostrevan"},
        {"boss", "bs", "pw", "pw", "User already exists!", "Invalid entry"},
    };
    for (const auto &c : cases) {
        // Emptied each round so that the count of one below belongs to this attempt alone.
        seams->clear();
        Type(w, QStringLiteral("usernameTxt"), QString::fromLatin1(c.name));
        Type(w, QStringLiteral("txtInitials"), QString::fromLatin1(c.initials));
        Type(w, QStringLiteral("pwdTxt1"), QString::fromLatin1(c.pwd1));
        Type(w, QStringLiteral("pwdTxt2"), QString::fromLatin1(c.pwd2));
        Click(w, QStringLiteral("addUserCbt"));
        // Has to be an ASSERT: the lines below index the first message.
        ASSERT_EQ(seams->messages.size(), 1) << c.message;
        EXPECT_EQ(seams->messages[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(seams->messages[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(seams->messages[0].icon, Seams::Icon::Exclamation);
        // The one row is boss: no refused attempt has written a user.
        EXPECT_EQ(UserCount(), 1);
    }
    // Initials show in upper case as they are typed; a refused duplicate empties the name.
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtInitials"))->text(), QStringLiteral("BS"));
    EXPECT_TRUE(Child<QLineEdit>(w, QStringLiteral("usernameTxt"))->text().isEmpty());

    // Names differing only in letter case are two users; the window closes, no sign-in window.
    Type(w, QStringLiteral("usernameTxt"), QStringLiteral("Boss"));
    // The initials and both passwords are still those typed for the last refused case, so the name
    // was the one box to fill in again.
    Click(w, QStringLiteral("addUserCbt"));
    EXPECT_EQ(UserCount(), 2);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmOptions")), nullptr);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
    // The password is hashed, never kept in a readable form.
    const QString stored = Db::Scalar(QStringLiteral("SELECT Password FROM users WHERE User_Name = ?"),
                                      {ControlUser::StoredUserName(QStringLiteral("Boss"))}).toString();
    // The row was looked up through StoredUserName because the column does not hold the name as
    // typed. The prefix marks an Argon2id hash in its standard encoded form, which carries its
    // salt and cost settings.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$")));
}

TEST_F(SettingsWindow, ChoosingAndUpdatingAUser)
{
    SignInAdmin();
    ASSERT_EQ(AddUser({QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("AN"), false, 4609}), UserResult::Done);
    frmOptions *w = Open();
    w->ClickToolbar(5);
    auto *cmb = Child<QComboBox>(w, QStringLiteral("usernameCmb"));
    EXPECT_EQ(cmb->count(), 2);
    cmb->setCurrentText(QStringLiteral("ann"));
    // setCurrentText does not send activated, which Qt keeps for a choice made by the user, so the
    // test sends it to have the page load ann.
    emit cmb->activated(cmb->currentIndex());
    // 4609 is 4096 + 512 + 1, three bits, and three boxes are ticked. Those are bits 0, 9 and 12
    // but boxes 0, 3 and 11, so a box's number must not be taken for its bit.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(Child<QCheckBox>(w, QStringLiteral("Check1(%1)").arg(i))->isChecked(), i == 0 || i == 3 || i == 11) << i;
    EXPECT_FALSE(w->adminChk->isChecked());
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("changeIniTxt"))->text(), QStringLiteral("AN"));
    // A hash cannot be turned back into the password, so there is nothing to show; the empty box
    // comes to mean "leave it as it is".
    EXPECT_TRUE(Child<QLineEdit>(w, QStringLiteral("changePwdTxt"))->text().isEmpty());

    // Three initials are refused by Update.
    Type(w, QStringLiteral("changeIniTxt"), QStringLiteral("abc"));
    // The page is still in update mode, which has its own wording and title for the limit that
    // adding enforces too.
    Click(w, QStringLiteral("addUserCbt"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Initials should not be more than 2 characters!"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Entry"));

    // An empty password box keeps the password; all thirteen rights store 8191.
    Type(w, QStringLiteral("changeIniTxt"), QStringLiteral("ax"));
    for (int i = 0; i < 13; ++i) Child<QCheckBox>(w, QStringLiteral("Check1(%1)").arg(i))->setChecked(true);
    Click(w, QStringLiteral("addUserCbt"));
    // Read back from the table, which shows that the typed ax was stored in upper case.
    const auto ann = FindUser(QStringLiteral("ann"));
    ASSERT_TRUE(ann.has_value());
    EXPECT_EQ(ann->mask, 8191);
    EXPECT_EQ(ann->initials, QStringLiteral("AX"));
    OstrevanBas::ClearSignedInUser();
    // The old password still signs ann in, so the Update with an empty box did not store a hash of
    // the empty text.
    EXPECT_EQ(ControlUser::SignIn(QStringLiteral("ann"), QStringLiteral("pw")).outcome, ControlUser::SignInOutcome::SignedIn);
}

TEST_F(SettingsWindow, LastAdministratorStaysAndStaleMarkClears)
{
    SignInAdmin();
    ASSERT_EQ(AddUser({QStringLiteral("ann"), QStringLiteral("pw"), QStringLiteral("AN"), false, 0}), UserResult::Done);
    // ann has no administrator right, which makes boss the last one. Taking the right away by an
    // update is refused just as deletion is, since both would leave users whom nobody can
    // administer.
    EXPECT_EQ(DeleteUser(QStringLiteral("boss")), UserResult::LastAdmin);
    EXPECT_EQ(UpdateUser(QStringLiteral("boss"), QString(), QStringLiteral("BS"), false, 0), UserResult::LastAdmin);
    EXPECT_TRUE(FindUser(QStringLiteral("boss"))->admin);

    // Written straight into the row because a sign-in from this test could not leave the mark of
    // another computer.
    Db::Exec(QStringLiteral("UPDATE users SET Online = 'TRUE', ComputerName = 'GONE-PC' WHERE User_Name = ?"),
             {ControlUser::StoredUserName(QStringLiteral("ann"))});
    EXPECT_TRUE(ControlUser::UserOnline(QStringLiteral("ann")));
    EXPECT_EQ(ClearOnlineMark(QStringLiteral("ann")), UserResult::Done);
    EXPECT_FALSE(ControlUser::UserOnline(QStringLiteral("ann")));

    // Through the window: Delete asks, then the last administrator is refused.
    frmOptions *w = Open();
    w->ClickToolbar(5);
    auto *cmb = Child<QComboBox>(w, QStringLiteral("usernameCmb"));
    cmb->setCurrentText(QStringLiteral("boss"));
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is being handled.
    seams->answers.enqueue(Seams::Answer::OK);
    Click(w, QStringLiteral("deleteCbt"));
    // Two messages: the question, then the refusal after it was answered with OK.
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("Are you sure you wish to delete user boss?"));
    EXPECT_EQ(seams->messages[1].text, QStringLiteral("The last user with Admin access rights cannot be deleted!"));
    EXPECT_EQ(UserCount(), 2);

    // Deleting the others, then the last one, turns the page to add mode with the admin tick.
    EXPECT_EQ(DeleteUser(QStringLiteral("ann")), UserResult::Done);
    seams->clear();
    cmb->setCurrentText(QStringLiteral("boss"));
    seams->answers.enqueue(Seams::Answer::OK);
    // boss is still the last administrator, but now also the last user, and that one may go: the
    // rule protects the remaining users, not the account.
    Click(w, QStringLiteral("deleteCbt"));
    EXPECT_EQ(UserCount(), 0);
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("There are no Users in the Database!\r\nCreate a new user or contact Palterby support"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Missing User"));
    EXPECT_TRUE(w->addUserTrue);
    EXPECT_TRUE(w->adminChk->isChecked());
}

TEST_F(SettingsWindow, NotAnAdministratorReachesNothing)
{
    SignInAdmin();
    // The row of boss still says administrator and boss is still the current user; dropping this
    // flag alone is enough for a refusal.
    OstrevanBas::IsAdmin = false;
    // The functions refuse by themselves and do not rely on the window having hidden the page.
    EXPECT_EQ(AddUser({QStringLiteral("eve"), QStringLiteral("pw"), QStringLiteral("EV"), true, 8191}), UserResult::NotAllowed);
    EXPECT_EQ(DeleteUser(QStringLiteral("boss")), UserResult::NotAllowed);
    frmOptions *w = Open();
    w->ClickToolbar(3);
    EXPECT_NE(w->currentPage(), 3);
}

TEST_F(SettingsWindow, CompanyNameCases)
{
    // The first administrator is created before any company row: the first Apply keeps it.
    ASSERT_EQ(AddUser({QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("BS"), true, 8191}), UserResult::Done);
    OstrevanBas::CurrentUser = QStringLiteral("boss");
    OstrevanBas::IsAdmin = true;
    frmOptions *w = Open();
    w->ClickToolbar(2);
    // With no company row yet the box shows this default text.
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtName"))->text(), QStringLiteral("Company Name"));
    Type(w, QStringLiteral("txtName"), QStringLiteral("  Acme Ltd  "));
    Type(w, QStringLiteral("txtTown"), QStringLiteral("Leeds"));
    Child<QPlainTextEdit>(w, QStringLiteral("txtDisclaimer"))->setPlainText(QStringLiteral("E&OE \"goods\" w/o o'clock"));
    Click(w, QStringLiteral("cbtOK"));
    // The outer blanks are gone both from the shared name and from the row. The two must agree,
    // because the user names are keyed to the company name.
    EXPECT_EQ(OstrevanBas::CompanyName, QStringLiteral("Acme Ltd"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Name FROM company_details")).toString(), QStringLiteral("Acme Ltd"));
    // Double quotes, slashes and apostrophes are dropped while the ampersand stays, and the box
    // shows the text as stored: w/o becomes wo and o'clock becomes oclock.
    EXPECT_EQ(Child<QPlainTextEdit>(w, QStringLiteral("txtDisclaimer"))->toPlainText(), QStringLiteral("E&OE goods wo oclock"));
    EXPECT_EQ(UserCount(), 1);
    OstrevanBas::ClearSignedInUser();
    // boss was stored before the company had a name, so this sign-in works only if the Apply moved
    // the row to the new key.
    EXPECT_EQ(ControlUser::SignIn(QStringLiteral("boss"), QStringLiteral("pw")).outcome, ControlUser::SignInOutcome::SignedIn);

    // The logo stays through an Apply; an emptied box stores Null.
    Db::Exec(QStringLiteral("UPDATE company_details SET Logo = x'0102', Logo_Size = 2"));
    Type(w, QStringLiteral("txtTown"), QString());
    Click(w, QStringLiteral("cbtOK"));
    // isNull is asked because toString gives the same empty text for Null and for an empty string.
    EXPECT_TRUE(Db::Scalar(QStringLiteral("SELECT Town FROM company_details")).isNull());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Logo_Size FROM company_details")).toInt(), 2);
    EXPECT_EQ(UserCount(), 1);

    // A blank name writes nothing.
    Type(w, QStringLiteral("txtName"), QStringLiteral("   "));
    Click(w, QStringLiteral("cbtOK"));
    // The box goes back to the stored name instead of keeping the blanks.
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtName"))->text(), QStringLiteral("Acme Ltd"));

    // A change of letter case alone is a change of the cipher key: the user moves to the new key.
    Type(w, QStringLiteral("txtName"), QStringLiteral("ACME LTD"));
    Click(w, QStringLiteral("cbtOK"));
    EXPECT_EQ(UserCount(), 1);
    // Still one row: the rename rewrote the company instead of adding a second.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM company_details")).toInt(), 1);
    EXPECT_EQ(OstrevanBas::CompanyName, QStringLiteral("ACME LTD"));
    OstrevanBas::ClearSignedInUser();
    EXPECT_EQ(ControlUser::SignIn(QStringLiteral("boss"), QStringLiteral("pw")).outcome, ControlUser::SignInOutcome::SignedIn);
}

// Renaming the company moves every stored user name to the new key in the same
// transaction: no user is lost, and a name that cannot move leaves everything as it was.
TEST_F(SettingsWindow, RenamingTheCompanyKeepsEveryUser)
{
    // Stored first, so that the four users below are keyed to Acme Ltd and the rename has
    // something to move.
    ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Acme Ltd")}});
    SignInAdmin();
    // A plain name, one with an apostrophe and one of the greatest length allowed, the cases where
    // quoting or a length limit could go wrong on the way to the new key.
    const QStringList others = {QStringLiteral("ann"), QStringLiteral("O'Brien"), QString(ControlUser::MaxUserNameLength, QLatin1Char('x'))};
    for (const QString &name : others)
        ASSERT_EQ(AddUser({name, QStringLiteral("pw-") + name, QStringLiteral("AB"), false, 3}), UserResult::Done);
    const QString before = Db::Scalar(QStringLiteral("SELECT group_concat(User_Name, '|') FROM users")).toString();

    EXPECT_EQ(ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Brisk Trading")}}), CompanyApply::Stored);

    EXPECT_EQ(OstrevanBas::CompanyName, QStringLiteral("Brisk Trading"));
    // The names are read back under the new key and come in the order they were added.
    EXPECT_EQ(ListUsers(), QStringList{QStringLiteral("boss")} + others);
    // The stored texts have to differ: were they the same, the names would still be keyed to Acme
    // Ltd.
    EXPECT_NE(Db::Scalar(QStringLiteral("SELECT group_concat(User_Name, '|') FROM users")).toString(), before);
    for (const QString &name : others) {
        // Signs out before each sign-in, so that a success belongs to the name being tried. The
        // password is built from that name, which ties the row to its own user.
        OstrevanBas::ClearSignedInUser();
        EXPECT_EQ(ControlUser::SignIn(name, QStringLiteral("pw-") + name).outcome, ControlUser::SignInOutcome::SignedIn)
            << name.toStdString();
        EXPECT_EQ(FindUser(name)->mask, 3);
    }

    // A damaged stored name cannot be read back: the rename fails whole.
    OstrevanBas::CurrentUser = QStringLiteral("boss");
    // The loop ended with a user signed in who is no administrator, so boss is put back before the
    // next rename.
    OstrevanBas::IsAdmin = true;
    // The text short was not made by the cipher, so there is no name to read from it under the
    // company name.
    Db::Exec(QStringLiteral("INSERT INTO users (User_Name, Initials) VALUES ('short', 'SH')"));
    const QString stored = Db::Scalar(QStringLiteral("SELECT group_concat(User_Name, '|') FROM users")).toString();
    EXPECT_THROW(ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Other Name")}}), AppError);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Name FROM company_details")).toString(), QStringLiteral("Brisk Trading"));
    // The users that could be read have kept their texts too: had some moved to the new key before
    // the failure, they could no longer be read under the name that stayed.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(User_Name, '|') FROM users")).toString(), stored);
    // The shared value must not run ahead of the transaction; with the new name here, later
    // lookups would use a key no row has.
    EXPECT_EQ(OstrevanBas::CompanyName, QStringLiteral("Brisk Trading"));
}

// A workstation that started before another renamed the company still writes users
// under the name now stored, and a rename names the user it cannot read.
TEST_F(SettingsWindow, AUserAddedAfterARenameElsewhereIsKeyedToTheStoredName)
{
    ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Acme Ltd")}});
    SignInAdmin();
    QSqlDatabase other = secondWorkstation();
    ASSERT_EQ(ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Brisk Trading")}}), CompanyApply::Stored);
    OstrevanBas::CompanyName = QStringLiteral("Acme Ltd"); // what the other workstation read at its start

    // The shared name is out of date at this point, so AddUser has to take the key from the
    // company row. It also brings the shared value up to date, as the next check shows.
    EXPECT_EQ(AddUser({QStringLiteral("carol"), QStringLiteral("pw-c"), QStringLiteral("CA"), false, 3}, other),
              UserResult::Done);
    EXPECT_EQ(OstrevanBas::CompanyName, QStringLiteral("Brisk Trading"));
    // Set back once more, so that the listing and the next rename also start from the outdated
    // name.
    OstrevanBas::CompanyName = QStringLiteral("Acme Ltd");
    EXPECT_EQ(ListUsers(), (QStringList{QStringLiteral("boss"), QStringLiteral("carol")}));
    EXPECT_EQ(ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Crisp Ltd")}}), CompanyApply::Stored);
    OstrevanBas::ClearSignedInUser();
    EXPECT_EQ(ControlUser::SignIn(QStringLiteral("carol"), QStringLiteral("pw-c")).outcome,
              ControlUser::SignInOutcome::SignedIn);

    // A row keyed to a name the company no longer has stops the rename, and says which.
    OstrevanBas::CurrentUser = QStringLiteral("boss");
    OstrevanBas::IsAdmin = true;
    Db::Exec(QStringLiteral("INSERT INTO users (User_Name, Initials) VALUES (?, 'DV')"),
             {modEncryption::StoredForm(QStringLiteral("dave"), QStringLiteral("Acme Ltd"))});
    // A plain EXPECT_THROW could not look at the text. The user is named by the initials, DV,
    // because the name itself cannot be read under the current key; ADD_FAILURE covers a rename
    // that does not throw.
    try {
        ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Other Name")}});
        ADD_FAILURE() << "the rename went through";
    } catch (const AppError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"DV\""))) << e.description().toStdString();
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Name FROM company_details")).toString(), QStringLiteral("Crisp Ltd"));
}

// Two workstations both offering the first-user form: the statement itself decides,
// so exactly one first administrator is added.
TEST_F(SettingsWindow, TwoWorkstationsAddingTheFirstAdministratorAddOne)
{
    QSqlDatabase other = secondWorkstation();
    struct Case {
        const char *second;
        UserResult refused;
    };
    // The second add is refused for different reasons: bob because the table is no longer empty
    // and nobody is signed in, ann because the name is already there.
    const Case cases[] = {{"bob", UserResult::NotAllowed}, {"ann", UserResult::Duplicate}};
    for (const Case &c : cases) {
        Db::Exec(QStringLiteral("DELETE FROM users"));
        ASSERT_TRUE(NoUsers());
        ASSERT_FALSE(SignedInAdmin()); // neither workstation has anyone signed in
        // Goes through the other connection, while the add after it uses the default one.
        EXPECT_EQ(AddUser({QStringLiteral("ann"), QStringLiteral("pw1"), QStringLiteral("AN"), true, 8191}, other),
                  UserResult::Done);
        EXPECT_EQ(AddUser({QString::fromLatin1(c.second), QStringLiteral("pw2"), QStringLiteral("BO"), true, 8191}),
                  c.refused);
        EXPECT_EQ(ListUsers(), QStringList{QStringLiteral("ann")});
        EXPECT_TRUE(FindUser(QStringLiteral("ann"))->admin);
        // Signing in with pw1 shows that the refused second add, made with pw2, did not overwrite
        // the first row.
        EXPECT_EQ(ControlUser::SignIn(QStringLiteral("ann"), QStringLiteral("pw1")).outcome,
                  ControlUser::SignInOutcome::SignedIn);
        // The next round asserts that no administrator is signed in, so this sign-in has to be
        // undone.
        OstrevanBas::ClearSignedInUser();
    }
}

TEST_F(SettingsWindow, AnOverlongUserNameIsRefusedBeforeAnythingElse)
{
    SignInAdmin();
    // One character past the limit; the longest allowed name is used in the rename test above.
    const QString overlong(ControlUser::MaxUserNameLength + 1, QLatin1Char('n'));
    EXPECT_EQ(AddUser({overlong, QStringLiteral("pw"), QStringLiteral("NN"), false, 0}), UserResult::NameTooLong);
    // The 20 is written out in this expected text, so a change of MaxUserNameLength has to be made
    // here as well.
    EXPECT_EQ(UserResultMessage(UserResult::NameTooLong, false),
              QStringLiteral("User Name cannot be more than 20 characters in length"));
    EXPECT_EQ(UserCount(), 1);
    frmOptions *w = Open();
    w->ClickToolbar(5);
    // The box stops at the limit while typing, so the check inside AddUser serves callers that do
    // not go through the box.
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("usernameTxt"))->maxLength(), ControlUser::MaxUserNameLength);
}

TEST_F(SettingsWindow, LogoScaleToFit)
{
    SignInAdmin();
    // The logo is kept in the company row, so that row has to exist before SaveLogo.
    ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Acme")}});
    // At 15 twips to the pixel, 600 x 300 pixels are 9000 x 4500 twips.
    QImage img(600, 300, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = dataFolder() + QStringLiteral("/wide.png");
    ASSERT_TRUE(img.save(file));
    OstrevanBas::SaveLogo(file, QStringLiteral("wide.png"));
    frmOptions *w = Open();
    auto *image = Child<QLabel>(w, QStringLiteral("Image1"));
    // 9000 x 4500 twips is larger than the square: shown 3975 wide, half as tall.
    EXPECT_EQ(image->size(), QSize(265, 132));
    // 5635 twips, or wider when the page buttons need more at the font in use.
    EXPECT_EQ(w->width(), std::max(376, Child<QToolBar>(w, QStringLiteral("Toolbar1"))->sizeHint().width()));
}

TEST_F(SettingsWindow, ALogoChosenBeforeTheCompanyDetailsSaysWhyItIsNotStored)
{
    SignInAdmin();
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = dataFolder() + QStringLiteral("/logo.png");
    ASSERT_TRUE(img.save(file));
    frmOptions *w = Open();
    // The file has to be waiting before the click, which asks for it while it is being handled.
    seams->openFiles.enqueue(file);
    Child<QPushButton>(w, QStringLiteral("cbtBrowse"))->click();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("The logo cannot be stored before the company details are applied.")));

    ApplyCompanyDetails({{QStringLiteral("Name"), QStringLiteral("Acme")}});
    // Without this the refusal from the first try would still be in the list, and the check for no
    // message would fail.
    seams->clear();
    seams->openFiles.enqueue(file);
    Child<QPushButton>(w, QStringLiteral("cbtBrowse"))->click();
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_FALSE(Db::Scalar(QStringLiteral("SELECT Logo FROM company_details")).isNull());
}
