#pragma once
// Adding a lookup entry as one conditional statement.
#include "data/Database.h"

#include <QString>
#include <QVariantList>

namespace Settings {

// Runs an INSERT ... SELECT ... WHERE NOT EXISTS (it must end with its WHERE clause);
// returns the rows added (0 for a duplicate,
// also when a unique index refuses the row that another workstation just added).
int InsertIfAbsent(const QString &sql, const QVariantList &binds, QSqlDatabase db = Db::ControlCN());

} // namespace Settings
