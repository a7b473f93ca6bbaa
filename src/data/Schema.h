#pragma once
#include <QSqlDatabase>
#include <QStringList>

namespace Db {

// The version a file reaches after every migration step (PRAGMA user_version).
int SchemaVersion();
// Creates every table on an empty file and runs the migration steps an older file lacks.
void EnsureSchema(QSqlDatabase db);
// Table names, in the order the schema creates them (the first step's, then later steps').
QStringList SchemaTables();
// The columns of a table that hold money (exact decimal text), in the table's order;
// empty for a table with none. Table and column names compare without letter case.
QStringList MoneyColumns(const QString &table);
bool IsMoneyColumn(const QString &table, const QString &column);

} // namespace Db
