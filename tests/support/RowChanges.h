#pragma once
// What a save did to a row: "Column=value" for each column whose stored value differs
// from before, in the order of the column names, the value as stored text now
// ("Column=NULL" for one that became null).
#include "data/Binding.h"
#include "data/Database.h"

#include <QStringList>
#include <QVariantMap>

namespace TestRows {

inline QStringList ChangedColumns(const QVariantMap &before, const QVariantMap &after)
{
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it) {
        const QVariant was = before.value(it.key());
        const bool nullNow = Db::IsNullValue(it.value()), nullBefore = Db::IsNullValue(was);
        if (nullNow != nullBefore || Db::Text(it.value()) != Db::Text(was))
            changed << it.key() + QLatin1Char('=') + (nullNow ? QStringLiteral("NULL") : Db::Text(it.value()));
    }
    return changed;
}

} // namespace TestRows
