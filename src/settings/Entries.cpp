#include "settings/Entries.h"

#include "data/Database.h"

namespace Settings {

int InsertIfAbsent(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    // A row a unique index refuses (another workstation added it a moment ago) is
    // skipped by the engine itself, not recognised afterwards from its message.
    return Db::ExecCount(sql + QStringLiteral(" ON CONFLICT DO NOTHING"), binds, db);
}

} // namespace Settings
