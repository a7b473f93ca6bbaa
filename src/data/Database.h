#pragma once
// The shared database file and the two named connections on it.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace Db {

inline constexpr const char *ControlName = "ControlCN";
inline constexpr const char *PrintName = "PrintCN";
inline constexpr const char *FileName = "ostrevang.db";

// The data folder: the program's folder unless --data-dir or OSTREVAN_DATA_DIR names another.
QString DataFolder();
void SetDataFolder(const QString &folder);
QString DatabasePath();

// Points both connections at the database file, creating it with the full schema
// when missing and migrating an older one. Throws AppError on failure.
void SetDBConnection();
// Opens one extra connection on the file (tests stand up a second workstation this way).
QSqlDatabase OpenConnection(const QString &connectionName, const QString &path = DatabasePath());
void CloseConnections();

QSqlDatabase ControlCN();
QSqlDatabase PrintCN();

// Runs a statement with bound values; throws AppError when the database refuses it.
QSqlQuery Exec(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// Rows affected by an UPDATE/DELETE/INSERT.
int ExecCount(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// First column of the first row, or an invalid QVariant when there is no row.
QVariant Scalar(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// The first row as column name -> value, or nothing.
std::optional<QVariantMap> FirstRow(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// Every row as column name -> value.
QList<QVariantMap> Rows(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// "INSERT INTO table (a, b) VALUES (?, ?)" for columns the code names (never for data).
QString InsertStatement(const QString &table, const QStringList &columns);
// The row number the last INSERT on this connection gave.
qint64 LastInsertId(QSqlDatabase db = ControlCN());

// Reads a flag column: "TRUE" in any letter case is true; anything else (null too) is false.
bool Flag(const QVariant &v);
inline QString FlagText(bool b) { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
// A null cell reads as empty text.
inline QString Text(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// One write transaction: BEGIN IMMEDIATE, or a savepoint inside an open one.
// Rolls back unless commit() was called.
class TransactionGuard {
public:
    explicit TransactionGuard(QSqlDatabase db = ControlCN());
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;
    void commit();
    bool nested() const { return m_nested; }

private:
    QSqlDatabase m_db;
    QString m_savepoint;
    bool m_nested = false;
    bool m_done = false;
};

// True while a transaction guard is open on this connection.
bool InTransaction(QSqlDatabase db = ControlCN());

} // namespace Db
