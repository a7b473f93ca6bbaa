/*
 * Checks, lists, adds, changes and deletes rows of the users table. Functions that take a plain
 * name refresh the company name first and then turn the plain name into the stored key, because
 * the key depends on the company name. The rules about administrators sit in the WHERE clauses, so
 * the number of rows touched decides the outcome. AddUser, UpdateUser and DeleteUser look the key
 * up again, inside the same transaction, to tell why a statement touched no row.
 */
#include "settings/UserAdmin.h"

#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "core/Cipher.h"
#include "core/ControlUser.h"
#include "settings/Entries.h"

namespace Settings {

// The first failing check wins, so initials "ABC" with an empty password give InitialsTooLong, not
// PasswordEmpty. The passwords are compared last and exactly, with case and spaces counting.
UserCheck CheckNewUser(const QString &initials, const QString &password, const QString &confirm)
{
    if (initials.isEmpty()) return UserCheck::InitialsEmpty;
    if (initials.size() > 2) return UserCheck::InitialsTooLong;
    if (password.isEmpty()) return UserCheck::PasswordEmpty;
    if (confirm.isEmpty()) return UserCheck::ConfirmEmpty;
    if (password != confirm) return UserCheck::PasswordsDiffer;
    return UserCheck::Ok;
}

// Ok leaves the switch and gives an empty string, so a caller can take an empty message as nothing
// to show.
QString UserCheckMessage(UserCheck check)
{
    switch (check) {
    case UserCheck::InitialsEmpty: return QStringLiteral("Initials cannot be empty");
    case UserCheck::InitialsTooLong: return QStringLiteral("Initials cannot be more than 2 characters in length");
    case UserCheck::PasswordEmpty: return QStringLiteral("Password cannot be empty");
    case UserCheck::ConfirmEmpty: return QStringLiteral("Please confirm password entry");
    case UserCheck::PasswordsDiffer: return QStringLiteral("Password entries do not match!");
    case UserCheck::Ok: break;
    }
    return QString();
}

// Unlike CheckNewUser, this lets empty initials through: "" and "AB" pass, "ABC" does not.
bool InitialsFitUpdate(const QString &initials) { return initials.size() <= 2; }

bool NoUsers() { return Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toInt() == 0; }


// Rows come in rowid order, not alphabetically. The company name is refreshed before the loop so
// that all names are converted with the same, current value.
QStringList ListUsers()
{
    ControlUser::RefreshCompanyName();
    QStringList names;
    for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT User_Name FROM users ORDER BY rowid")))
        names << ControlUser::PlainUserName(Db::Text(r.value(QStringLiteral("User_Name"))));
    return names;
}

// Gives nullopt when no row has the key. A NULL toolbar_value reads as mask 0, which ticks no box.
std::optional<UserRow> FindUser(const QString &plainName)
{
    ControlUser::RefreshCompanyName();
    const auto r = Db::FirstRow(
        QStringLiteral("SELECT Initials, admin, toolbar_value, Online, ComputerName FROM users WHERE User_Name = ?"),
        {ControlUser::StoredUserName(plainName)});
    if (!r) return std::nullopt;
    UserRow u;
    u.initials = Db::Text(r->value(QStringLiteral("Initials")));
    u.admin = Db::Flag(r->value(QStringLiteral("admin")));
    u.mask = r->value(QStringLiteral("toolbar_value")).toInt();
    u.online = Db::Flag(r->value(QStringLiteral("Online")));
    u.computerName = Db::Text(r->value(QStringLiteral("ComputerName")));
    return u;
}

namespace {

// Expects the stored key, not the plain name. The connection is a parameter so that AddUser can
// ask on the one that holds its open transaction.
bool Exists(const QString &key, QSqlDatabase db = Db::ControlCN())
{
    return Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM users WHERE User_Name = ?"), {key}, db).toInt() > 0;
}

// Another administrator than the given user.
const char *OtherAdmin = "EXISTS (SELECT 1 FROM users AS o WHERE o.User_Name <> users.User_Name AND o.admin = 'TRUE')";

} // namespace

UserResult AddUser(const NewUser &user, QSqlDatabase db)
{
    if (!ControlUser::UserNameFits(user.name)) return UserResult::NameTooLong;
    // Without a signed-in administrator the call can only be an attempt to create the first user,
    // and that one has to be an administrator.
    const bool first = !SignedInAdmin();
    if (first && !user.admin) return UserResult::NotAllowed;
    // Hashed before the transaction opens, so the write is not held open during that work.
    const QString hash = modEncryption::HashPassword(user.password);
    // The key is taken from the company name as stored inside the write, so a rename by
    // another workstation cannot slip between the two.
    Db::TransactionGuard tx(db);
    ControlUser::RefreshCompanyName(db);
    const QString key = ControlUser::StoredUserName(user.name);
    const QVariantList values = {key, hash, user.mask, user.initials, Db::FlagText(user.admin)};
    // Selecting the values under NOT EXISTS makes a taken name insert zero rows, so the check and
    // the insert are one statement.
    QString sql = QStringLiteral("INSERT INTO users (User_Name, Password, toolbar_value, Initials, admin) "
                                 "SELECT ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM users WHERE User_Name = ?)");
    // Six placeholders in order: five values for the SELECT, then the key once more for the NOT
    // EXISTS test. The clause for the first user brings no placeholder of its own.
    QVariantList binds = values;
    binds << key;
    // The first user only while the table is still empty, decided by the statement itself.
    if (first) sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM users)");
    const int added = InsertIfAbsent(sql, binds, db);
    // Asked before the commit, so the answer belongs to the same transaction as the insert. With
    // no administrator signed in and only user A stored, adding A ends as Duplicate, while adding
    // B finds no such key and ends as NotAllowed.
    const bool exists = added == 1 || Exists(key, db);
    tx.commit();
    if (added == 1) return UserResult::Done;
    if (exists) return UserResult::Duplicate;
    return UserResult::NotAllowed;
}

// The statement is put together first and run inside the transaction, once the key has been made
// from the refreshed company name.
UserResult UpdateUser(const QString &plainName, const QString &password, const QString &initials, bool admin, int mask)
{
    if (!SignedInAdmin()) return UserResult::NotAllowed;
    QString sql = QStringLiteral("UPDATE users SET Initials = ?, admin = ?, toolbar_value = ?");
    QVariantList binds = {initials, Db::FlagText(admin), mask};
    // The password column joins the statement only when a new password was typed. Text and bind
    // must be added together, and before the WHERE part, because the placeholders are filled by
    // position.
    if (!password.isEmpty()) {
        sql += QStringLiteral(", Password = ?");
        binds << modEncryption::HashPassword(password);
    }
    sql += QStringLiteral(" WHERE User_Name = ?");
    // Needed only when the flag is being taken away: the row must not be an administrator, or
    // another administrator must exist. The IS NULL test matters because NULL <> 'TRUE' is not
    // true in SQL, so a user with no flag stored would otherwise be held back.
    if (!admin) sql += QStringLiteral(" AND (admin <> 'TRUE' OR admin IS NULL OR ") + QLatin1String(OtherAdmin) + ')';
    Db::TransactionGuard tx;
    ControlUser::RefreshCompanyName();
    const QString key = ControlUser::StoredUserName(plainName);
    // The key belongs to the last placeholder, after the optional password. The OtherAdmin text
    // has no placeholders.
    binds << key;
    const int changed = Db::ExecCount(sql, binds);
    const bool exists = changed == 1 || Exists(key);
    tx.commit();
    if (changed == 1) return UserResult::Done;
    // A key that exists although nothing changed means the administrator condition held the row
    // back.
    return exists ? UserResult::LastAdmin : UserResult::NoSuchUser;
}

// The last alternative in the WHERE clause lets the only remaining user go even if an
// administrator, which empties the table and lets AddUser create a first user again. With
// administrator A and ordinary user B, deleting A gives LastAdmin; after B is deleted, A can be
// deleted too.
UserResult DeleteUser(const QString &plainName)
{
    if (!SignedInAdmin()) return UserResult::NotAllowed;
    Db::TransactionGuard tx;
    ControlUser::RefreshCompanyName();
    const QString key = ControlUser::StoredUserName(plainName);
    const int deleted = Db::ExecCount(
        QStringLiteral("DELETE FROM users WHERE User_Name = ? AND (admin <> 'TRUE' OR admin IS NULL OR ") +
            QLatin1String(OtherAdmin) +
            QStringLiteral(" OR NOT EXISTS (SELECT 1 FROM users AS o WHERE o.User_Name <> users.User_Name))"),
        {key});
    const bool exists = deleted != 1 && Exists(key);
    tx.commit();
    if (deleted == 1) return UserResult::Done;
    return exists ? UserResult::LastAdmin : UserResult::NoSuchUser;
}

// The flag and the computer name are cleared in one statement, so neither is left without the
// other.
UserResult ClearOnlineMark(const QString &plainName)
{
    if (!SignedInAdmin()) return UserResult::NotAllowed;
    Db::TransactionGuard tx;
    ControlUser::RefreshCompanyName();
    const int changed = Db::ExecCount(
        QStringLiteral("UPDATE users SET Online = 'FALSE', ComputerName = NULL WHERE User_Name = ?"), {ControlUser::StoredUserName(plainName)});
    tx.commit();
    return changed == 1 ? UserResult::Done : UserResult::NoSuchUser;
}

// The deleting flag only changes the LastAdmin wording. Done gives an empty string.
QString UserResultMessage(UserResult result, bool deleting)
{
    switch (result) {
    case UserResult::Duplicate: return QStringLiteral("User already exists!");
    case UserResult::NoSuchUser: return QStringLiteral("User does not exist!");
    case UserResult::LastAdmin:
        return deleting ? QStringLiteral("The last user with Admin access rights cannot be deleted!")
                        : QStringLiteral("The last user with Admin access rights must keep them!");
    case UserResult::NotAllowed:
        return QStringLiteral("Only an administrator can change users!");
    case UserResult::NameTooLong:
        return QStringLiteral("User Name cannot be more than %1 characters in length").arg(ControlUser::MaxUserNameLength);
    case UserResult::Done: break;
    }
    return QString();
}

} // namespace Settings
