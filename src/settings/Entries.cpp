#include "settings/Entries.h"

#include "core/AppError.h"
#include "data/Database.h"

namespace Settings {

int InsertIfAbsent(const QString &sql, const QVariantList &binds)
{
    try {
        return Db::ExecCount(sql, binds);
    } catch (const AppError &e) {
        if (e.description().contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive)) return 0;
        throw;
    }
}

} // namespace Settings
