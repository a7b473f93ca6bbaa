#pragma once
// What the connections and the statements kept on them ask of each other.
#include <QSqlDatabase>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace Db {

// The statements kept for a connection, finalized as it closes.
void ForgetKept(sqlite3 *h);

// A connection closed meanwhile, opened again as every connection opens.
void OpenAgain(QSqlDatabase db, const QString &sql);
// Throws the engine's refusal of `sql` as an AppError.
[[noreturn]] void FailEngine(sqlite3 *h, const QString &sql);
// Prepares `sql`; `needs` is what it was let write only under a unit-write scope.
sqlite3_stmt *PrepareJudged(sqlite3 *h, const QString &sql, bool persistent, unsigned &needs);
// Whether the scopes held on this thread let a statement of those needs run.
bool UnitWritesGranted(unsigned needs);

} // namespace Db
