#pragma once
#include <QSqlDatabase>
#include <QStringList>

namespace Db {

// The version a file reaches after every migration step (PRAGMA user_version).
int SchemaVersion();
// Creates every table on an empty file and runs the migration steps an older file lacks.
void EnsureSchema(QSqlDatabase db);
// Table names, in the order the schema creates them.
QStringList SchemaTables();

} // namespace Db
