#pragma once
// Signing users in and out, the one-computer rule, the administrator prompt and
// the password change. Windows call these; nothing here needs a window.
#include "data/Database.h"

#include <QString>

namespace ControlUser {

// The longest user name the users page takes; a longer typed name is refused at once.
inline constexpr int MaxUserNameLength = 20;
inline bool UserNameFits(const QString &plainName) { return plainName.size() <= MaxUserNameLength; }

// The stored form of a user name under CompanyName (the users table's key), and back.
QString StoredUserName(const QString &plainName);
QString PlainUserName(const QString &storedName);

// Reads CompanyName afresh from the database. Another workstation may have renamed
// the company since this one started, and every stored user name is keyed to it, so
// each users-table access that enciphers a name reads it first (a write, inside its
// transaction).
void RefreshCompanyName(QSqlDatabase db = Db::ControlCN());

// True when the user is signed in at another computer: the row names a computer
// and it is not this one (letter case and outer blanks ignored). Reports its own
// errors and answers false then.
bool UserOnline(const QString &plainName, QSqlDatabase db = Db::ControlCN());

// Marks the user on line at this computer in one statement, only where the row
// names no computer or names this one; false when another computer holds the user
// (or the row is gone).
bool MarkOnline(const QString &plainName, QSqlDatabase db = Db::ControlCN());
// Marks CurrentUser signed out.
void SetUserOffline(QSqlDatabase db = Db::ControlCN());

enum class SignInOutcome { NoName, UnknownUser, WrongPassword, InUse, SignedIn };

struct SignInResult {
    SignInOutcome outcome = SignInOutcome::NoName;
    QString userName; // plain name, read back from the row
    bool isAdmin = false;
    int rights = 0;
    QString storedPassword;
};

// Checks the name and password, claims the user for this computer and, on success,
// sets the signed-in user (CurrentUser, IsAdmin, UserRights, CurrentPassword).
SignInResult SignIn(const QString &userName, const QString &password, QSqlDatabase db = Db::ControlCN());

// Asks for an administrator's name and password; true only when they belong to one.
// Shows "Login was incorrect!" or "This UserName does not have Admin privileges!".
bool AdminLogin(QSqlDatabase db = Db::ControlCN());

enum class PasswordChange { OldIncorrect, Mismatch, EmptyNew, Changed };

// Changes CurrentUser's password; throws AppError when the row no longer exists.
PasswordChange ChangePassword(const QString &oldPassword, const QString &newPassword, const QString &confirm,
                              QSqlDatabase db = Db::ControlCN());

} // namespace ControlUser
