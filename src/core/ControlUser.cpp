#include "core/ControlUser.h"

#include "data/AppError.h"
#include "core/Cipher.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"

namespace ControlUser {

namespace {

// A computer name as the on-line rule compares it: upper case, outer blanks off.
QString Comparable(const QString &computerName)
{
    QString name = computerName.toUpper();
    while (name.startsWith(QLatin1Char(' '))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char(' '))) name.chop(1);
    return name;
}

QString ComparableComputerName() { return Comparable(Seams::LocalComputerName()); }

std::optional<QVariantMap> UserRow(const QString &key, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM users WHERE User_Name=?"), {key}, db);
}

} // namespace

QString StoredUserName(const QString &plainName) { return modEncryption::StoredForm(plainName, OstrevanBas::CompanyName); }

QString PlainUserName(const QString &storedName)
{
    return modEncryption::PlainFromStored(storedName, OstrevanBas::CompanyName);
}

void RefreshCompanyName(QSqlDatabase db)
{
    // No row yet: nothing has been renamed, and the start-up's reading stands.
    const auto row = Db::FirstRow(QStringLiteral("SELECT Name FROM company_details ORDER BY rowid LIMIT 1"), {}, db);
    if (row) OstrevanBas::CompanyName = Db::Text(row->value(QStringLiteral("Name")));
}

bool UserOnline(const QString &plainName, QSqlDatabase db)
{
    bool online = false;
    Guarded(QStringLiteral("ControlUser"), QStringLiteral("UserOnline"), [&] {
        const auto row = UserRow(StoredUserName(plainName), db);
        if (!row) return;
        const QString rec = Db::Text(row->value(QStringLiteral("ComputerName")));
        if (rec.isEmpty()) return;
        online = Comparable(rec) != ComparableComputerName();
    });
    return online;
}

bool MarkOnline(const QString &plainName, QSqlDatabase db)
{
    // The test and the mark are one statement, so two computers cannot both win.
    // A row that names another computer blocks the user whatever its Online says.
    return Db::ExecCount(QStringLiteral("UPDATE users SET Online='TRUE', ComputerName=? WHERE User_Name=? AND "
                                        "(ComputerName IS NULL OR ComputerName='' OR "
                                        "upper(trim(ComputerName, ' '))=?)"),
                         {Seams::LocalComputerName(), StoredUserName(plainName), ComparableComputerName()}, db) > 0;
}


void SetUserOffline(QSqlDatabase db)
{
    RefreshCompanyName(db);
    Db::Exec(QStringLiteral("UPDATE users SET Online='FALSE', ComputerName=NULL WHERE User_Name=?"),
             {StoredUserName(OstrevanBas::CurrentUser)}, db);
}

SignInResult SignIn(const QString &userName, const QString &password, QSqlDatabase db)
{
    SignInResult result;
    if (userName.isEmpty()) return result;
    // No stored name is longer; enciphering one would only cost time.
    if (!UserNameFits(userName)) {
        result.outcome = SignInOutcome::UnknownUser;
        return result;
    }
    RefreshCompanyName(db);
    const auto row = UserRow(StoredUserName(userName), db);
    if (!row) {
        result.outcome = SignInOutcome::UnknownUser;
        return result;
    }
    result.storedPassword = Db::Text(row->value(QStringLiteral("Password")));
    if (!modEncryption::VerifyPassword(password, result.storedPassword)) {
        result.outcome = SignInOutcome::WrongPassword;
        return result;
    }
    result.rights = row->value(QStringLiteral("toolbar_value")).toInt();
    result.isAdmin = Db::Flag(row->value(QStringLiteral("admin")));
    result.userName = PlainUserName(Db::Text(row->value(QStringLiteral("User_Name"))));
    if (!MarkOnline(result.userName, db)) {
        // Deleted between the two statements reads as unknown, not as in use.
        result.outcome = UserRow(StoredUserName(result.userName), db) ? SignInOutcome::InUse : SignInOutcome::UnknownUser;
        return result;
    }
    result.outcome = SignInOutcome::SignedIn;
    OstrevanBas::CurrentUser = result.userName;
    OstrevanBas::IsAdmin = result.isAdmin;
    OstrevanBas::UserRights = result.rights;
    OstrevanBas::CurrentPassword = result.storedPassword;
    return result;
}

bool AdminLogin(QSqlDatabase db)
{
    const QString name = Seams::InputBox(QStringLiteral("Enter an Administrative User Name:")).value_or(QString());
    const QString password =
        Seams::InputBox(QStringLiteral("Enter Password:"), QString(), QString(), true).value_or(QString());
    RefreshCompanyName(db);
    const auto row = UserNameFits(name) ? UserRow(StoredUserName(name), db) : std::nullopt;
    if (!row || !modEncryption::VerifyPassword(password, Db::Text(row->value(QStringLiteral("Password"))))) {
        Seams::MsgBox(QStringLiteral("Login was incorrect!"), Seams::Icon::Exclamation);
        return false;
    }
    if (Db::Flag(row->value(QStringLiteral("admin")))) return true;
    Seams::MsgBox(QStringLiteral("This UserName does not have Admin privileges!"), Seams::Icon::Exclamation);
    return false;
}

PasswordChange ChangePassword(const QString &oldPassword, const QString &newPassword, const QString &confirm,
                              QSqlDatabase db)
{
    if (!modEncryption::VerifyPassword(oldPassword, OstrevanBas::CurrentPassword)) return PasswordChange::OldIncorrect;
    if (confirm != newPassword) return PasswordChange::Mismatch;
    if (newPassword.isEmpty()) return PasswordChange::EmptyNew;
    const QString hash = modEncryption::HashPassword(newPassword);
    RefreshCompanyName(db);
    if (Db::ExecCount(QStringLiteral("UPDATE users SET Password=? WHERE User_Name=?"),
                      {hash, StoredUserName(OstrevanBas::CurrentUser)}, db) == 0)
        throw AppError(ErrorNumber::Generic, QStringLiteral("The signed-in user no longer exists"));
    OstrevanBas::CurrentPassword = hash;
    return PasswordChange::Changed;
}

} // namespace ControlUser
