#pragma once
#include "core/OstrevanBas.h"
#include "data/Database.h"
// Users and their rights: the rules of the users page, callable without a window.
#include <QString>
#include <QStringList>
#include <optional>

namespace Settings {

// The checks of Add, in the order they are made.
enum class UserCheck { Ok, InitialsEmpty, InitialsTooLong, PasswordEmpty, ConfirmEmpty, PasswordsDiffer };
UserCheck CheckNewUser(const QString &initials, const QString &password, const QString &confirm);
// The message an Add check failure shows.
QString UserCheckMessage(UserCheck check);
// Update's one check: initials of at most two characters.
bool InitialsFitUpdate(const QString &initials);

struct UserRow {
    QString initials;
    bool admin = false;
    int mask = 0;
    bool online = false;
    QString computerName;
};

// True while the users table has no row: only the first administrator may be added.
bool NoUsers();
// Users may be maintained by a signed-in administrator.
using OstrevanBas::SignedInAdmin;
// The plain names of every user, in the database's order.
QStringList ListUsers();
std::optional<UserRow> FindUser(const QString &plainName);

struct NewUser {
    QString name;       // exactly as typed
    QString password;
    QString initials;
    bool admin = false;
    int mask = 0;
};

enum class UserResult { Done, Duplicate, NoSuchUser, LastAdmin, NotAllowed, NameTooLong };

// Adds a user. With no users at all, anyone may add the first one, which must be
// an administrator; otherwise only a signed-in administrator may add. A name longer
// than the users page takes is refused before anything else.
UserResult AddUser(const NewUser &user, QSqlDatabase db = Db::ControlCN());
// Changes a user; an empty password leaves the stored one unchanged. The last
// administrator keeps the flag.
UserResult UpdateUser(const QString &plainName, const QString &password, const QString &initials, bool admin, int mask);
// Deletes a user; the last administrator stays while other users remain.
UserResult DeleteUser(const QString &plainName);
// Clears a stale "signed in at another computer" mark.
UserResult ClearOnlineMark(const QString &plainName);

// Messages of the refusals that are not the page's own checks.
QString UserResultMessage(UserResult result, bool deleting);

} // namespace Settings
