#pragma once
// The shared database file and the two named connections on it.
#include "data/Cells.h"
#include "data/LockWait.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class AppError;

namespace Db {

inline constexpr const char *ControlName = "ControlCN";
inline constexpr const char *PrintName = "PrintCN";
inline constexpr const char *FileName = "ostrevang.db";

// The data folder: the program's folder unless --data-dir or OSTREVAN_DATA_DIR names another.
// The program's own folder is made, and a new file made in it, without asking. A named
// folder is never made (a missing one is a share that is not there), and a new file goes
// into it only once the user has agreed (AllowNewDatabase).
enum class FolderSource { Program, Named };
QString DataFolder();
void SetDataFolder(const QString &folder, FolderSource source = FolderSource::Program);
bool DataFolderNamed();
QString DatabasePath();
// Lets the next SetDBConnection make a new file in a named folder.
void AllowNewDatabase();

// Points both connections at the database file, creating it with the full schema
// when missing and migrating an older one. A file that is newer than this program,
// not a database, or out of reach is refused before anything writes to it (the
// connections are closed): AppError UnknownServer, or NetworkUser when access is refused.
void SetDBConnection();
// The start-up meaning of a database failure: UnknownServer for a file that cannot be
// opened, is not a database or is damaged, NetworkUser for access refused, else its own number.
int StartupErrorNumber(const AppError &error);
// Opens one extra connection on the file (tests stand up a second workstation this way).
QSqlDatabase OpenConnection(const QString &connectionName, const QString &path = DatabasePath());
// Closes and forgets one connection (its kept statements first).
void CloseConnection(const QString &connectionName);
void CloseConnections();
// Closes a connection that stays named (the next use opens it again).
void Close(QSqlDatabase db);


QSqlDatabase ControlCN();
QSqlDatabase PrintCN();

// The connection's wait for another workstation's lock (WaitForLocks), for this long.
void SetBusyTimeout(int milliseconds, QSqlDatabase db = ControlCN());

// The page cache while a write transaction runs, and after it. Changed pages cannot leave
// the cache, so in 2 MB the clean index pages a long write reads would be dropped and read
// again for every row; 64 MiB holds them.
inline constexpr const char *WriteCacheSize = "PRAGMA cache_size=-65536";
inline constexpr const char *ReadCacheSize = "PRAGMA cache_size=-2000";

// What every connection runs as it opens, in order.
inline constexpr const char *ConnectionSettings[] = {
    // Rollback journal: WAL needs shared memory, which a file on a network share cannot give.
    "PRAGMA journal_mode=DELETE",
    "PRAGMA synchronous=FULL",
    "PRAGMA foreign_keys=OFF",
    // A transaction keeps its changed pages in memory until it commits. Written into the
    // file before then, once they outgrow the cache, they would take the exclusive lock
    // and shut every other workstation's reads out until the commit.
    "PRAGMA cache_spill=OFF",
    // Savepoint journals and sorts stay in memory too.
    "PRAGMA temp_store=MEMORY",
    // The engine's own page cache for reads: a larger one makes every look-up slower.
    ReadCacheSize,
};

// ExecCount, Run, Scalar, FirstRow, Rows, ReadFirstRow, FirstValues, RowValues and LastInsertId keep each statement prepared
// on its connection, keyed by its text, until the connection closes; a call binds the
// new values, runs it and resets it before returning. Exec gives the caller a query
// of its own to walk (prepared anew each time).
//
// Runs a statement with bound values; throws AppError when the database refuses it.
QSqlQuery Exec(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// Runs a statement that returns no rows.
void Run(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// Rows affected by an UPDATE/DELETE/INSERT.
int ExecCount(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// First column of the first row, or an invalid QVariant when there is no row.
QVariant Scalar(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// The first row as column name -> value, or nothing.
std::optional<QVariantMap> FirstRow(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// Every row as column name -> value.
QList<QVariantMap> Rows(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// Lets `read` take what it needs straight from the first row while the statement stands
// on it; false when there is no row.
bool ReadFirstRow(const QString &sql, const QVariantList &binds, const std::function<void(const Cells &)> &read,
                  QSqlDatabase db = ControlCN());
// The first row's values in column order, or nothing.
std::optional<QVariantList> FirstValues(const QString &sql, const QVariantList &binds = {},
                                        QSqlDatabase db = ControlCN());
// Every row's values in column order: for long lists, no name per cell.
QList<QVariantList> RowValues(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = ControlCN());
// Calls `each` for every row, in order, with nothing kept between rows: for long lists
// read into the caller's own structures.
void EachRow(const QString &sql, const QVariantList &binds, QSqlDatabase db, const std::function<void(const Cells &)> &each);
// One statement run many times in a row, as a loop over many units does: taken from
// the kept ones (or prepared) once and held, so that each run binds the values that
// changed since the last one and steps it, no more. It is reset after every run, so it
// holds no lock between them. A statement run once with many values binds them one by
// one through it too, without a list of them.
class Repeated {
public:
    explicit Repeated(const QString &sql, QSqlDatabase db = ControlCN());
    ~Repeated();
    Repeated(const Repeated &) = delete;
    Repeated &operator=(const Repeated &) = delete;
    // As Run, ExecCount and Scalar.
    void run(const QVariantList &binds);
    int execCount(const QVariantList &binds);
    QVariant scalar(const QVariantList &binds);
    // The same in two steps, for a loop of which most values stay the same: every value
    // bound once, then before each run only those that change (parameter i, from 1). A
    // value not bound anew stays as it was last bound here; one never bound here is NULL.
    void bind(const QVariantList &binds);
    void bind(int i, const QVariant &value);
    void bind(int i, const QString &text);
    void bind(int i, qint64 number);
    void run();
    int execCount();
    QVariant scalar();
    // The row number the last INSERT on its connection gave.
    qint64 lastInsertId() const;

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};
// The engine's own handle of an open connection (null when it is not open).
sqlite3 *Handle(QSqlDatabase db);
// Statements kept for this connection (tests read it).
int KeptStatementCount(QSqlDatabase db = ControlCN());
// "INSERT INTO table (a, b) VALUES (?, ?)" for columns the code names (never for data).
QString InsertStatement(const QString &table, const QStringList &columns);
// Column names (named by the code, never by data) with the values they take.
using ColumnValues = QList<QPair<QString, QVariant>>;
inline void AddColumnIf(ColumnValues &cols, bool when, const char *column, const QVariant &value)
{
    if (when) cols.append({QString::fromLatin1(column), value});
}
// INSERT INTO table (...) SELECT ? ... [WHERE condition]: the check and the write are one
// statement. Returns the rows written.
int InsertWhere(const QString &table, const ColumnValues &cols, const QString &condition = QString(),
                const QVariantList &conditionBinds = {}, QSqlDatabase db = ControlCN());
// The row number the last INSERT on this connection gave.
qint64 LastInsertId(QSqlDatabase db = ControlCN());

// Reads a flag column: "TRUE" in any letter case is true; anything else (null too) is false.
bool Flag(const QVariant &v);
inline QString FlagText(bool b) { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
// A null cell reads as empty text.
inline QString Text(const QVariant &v)
{
    // Text cells hold a QString: shared as it is, without a conversion.
    if (v.metaType() == QMetaType::fromType<QString>()) return *static_cast<const QString *>(v.constData());
    return v.isNull() ? QString() : v.toString();
}

// One write transaction: BEGIN IMMEDIATE, or a savepoint inside an open one.
// Rolls back unless commit() was called.
//
// While a guard is open this workstation holds the file's write lock: every other
// workstation's writes wait for it (their reads go on, held only by the commit). So
// nothing inside one may wait on the user: ask before it, and on failure roll back
// first, then show the message. A procedure run inside a caller's transaction returns
// its failure and message text instead of showing it.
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
    int m_depth = 0; // open guards on the connection before this one
    bool m_nested = false;
    bool m_done = false;
};

// A unit's order, despatch, price, status and return (Sales_Order_No, Despatch_No,
// Allocated, Sales_Price, Status, Return_No of stock_items and released_items), a row
// added to released_items and a row deleted from either table change only in the unit
// place. Every connection opened here refuses such a statement as it is prepared (it
// fails "not authorized", whatever form its text takes) unless a scope is held on this
// thread: the place's steps hold Place; booking in holds BookIn, which adds rows to
// stock_items and nothing else.
enum class UnitWriter { Place, BookIn };
class UnitWriteScope {
public:
    explicit UnitWriteScope(UnitWriter writer = UnitWriter::Place);
    ~UnitWriteScope();
    UnitWriteScope(const UnitWriteScope &) = delete;
    UnitWriteScope &operator=(const UnitWriteScope &) = delete;

private:
    UnitWriter m_writer;
};

// True while a transaction guard is open on this connection.
bool InTransaction(QSqlDatabase db = ControlCN());
// True while the connection has any transaction open in the engine (guard or not).
bool EngineInTransaction(QSqlDatabase db);

} // namespace Db
