#include "data/Schema.h"

#include "core/AppError.h"
#include "data/Database.h"

#include <QSqlQuery>

namespace Db {

namespace {

// Each step moves the file one version on. Never edit a step that has shipped:
// add a new one.
const QList<QStringList> &Steps()
{
    static const QList<QStringList> steps = {
        // 1: the tables (filled in by the schema work)
        {
            QStringLiteral("CREATE TABLE users (User_Name TEXT PRIMARY KEY, Password TEXT, Initials TEXT COLLATE NOCASE, "
                           "admin TEXT COLLATE NOCASE DEFAULT 'FALSE', toolbar_value INTEGER DEFAULT 0, "
                           "Online TEXT COLLATE NOCASE DEFAULT 'FALSE', ComputerName TEXT COLLATE NOCASE)"),
        },
    };
    return steps;
}

} // namespace

int SchemaVersion() { return Steps().size(); }

QStringList SchemaTables()
{
    return {QStringLiteral("users")};
}

void EnsureSchema(QSqlDatabase db)
{
    int version = Scalar(QStringLiteral("PRAGMA user_version"), {}, db).toInt();
    const auto &steps = Steps();
    if (version > steps.size())
        throw AppError(ErrorNumber::Database,
                       QStringLiteral("The database file is newer than this program (version %1)").arg(version));
    while (version < steps.size()) {
        TransactionGuard tx(db);
        for (const QString &sql : steps.at(version)) Exec(sql, {}, db);
        ++version;
        Exec(QStringLiteral("PRAGMA user_version = %1").arg(version), {}, db);
        tx.commit();
    }
}

} // namespace Db
