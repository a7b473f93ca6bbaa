#include "data/Database.h"

#include "data/AppError.h"
#include "data/Binding.h"
#include "data/Dates.h"
#include "data/KeptStatements.h"
#include "data/ProcessMemory.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>
#include <vector>

namespace Db {

namespace {
QString g_dataFolder;
FolderSource g_folderSource = FolderSource::Program;
bool g_newFileAllowed = false;
QHash<QString, int> g_depth; // open guards per connection

QString connectionKey(const QSqlDatabase &db) { return db.connectionName(); }

// ---- The unit place's columns: what a connection lets a statement write ----

thread_local int t_placeSteps = 0; // place scopes held on this thread
thread_local int t_bookIns = 0; // booking-in scopes held on this thread
// What a statement may do only under a scope.
enum Needs : unsigned { NeedsNothing = 0, NeedsBookIn = 1, NeedsPlace = 2 };
// What the statements prepared since it was cleared were let do under a scope.
thread_local unsigned t_granted = NeedsNothing;
// Why the connection refused the last statement it refused.
thread_local QString t_refusal;

bool granted(unsigned needs)
{
    if (needs == NeedsNothing || t_placeSteps > 0) return true;
    return !(needs & NeedsPlace) && t_bookIns > 0;
}

bool isUnitTable(const char *table)
{
    return table && (sqlite3_stricmp(table, "stock_items") == 0 || sqlite3_stricmp(table, "released_items") == 0);
}

bool isUnitColumn(const char *column)
{
    if (!column) return false;
    for (const char *c : {"Sales_Order_No", "Despatch_No", "Allocated", "Sales_Price", "Status", "Return_No"})
        if (sqlite3_stricmp(column, c) == 0) return true;
    return false;
}

// Why a write was refused, as the error reads it.
QString refusal(int action, const char *table, const char *column)
{
    const QLatin1String t(table);
    if (action == SQLITE_UPDATE) return QStringLiteral("%1.%2 changes only in the unit place").arg(t, QLatin1String(column));
    if (action == SQLITE_DELETE) return QStringLiteral("rows of %1 are deleted only in the unit place").arg(t);
    if (sqlite3_stricmp(table, "stock_items") == 0)
        return QStringLiteral("rows are added to %1 only by booking in or in the unit place").arg(t);
    return QStringLiteral("rows are added to %1 only in the unit place").arg(t);
}

// The engine asks for every table and column a statement writes, by its real name,
// whichever way the text spells it (schema prefix, quotes, REPLACE and OR REPLACE forms,
// names filled in by the code), and for those a trigger writes.
int authorizeUnitWrites(void *, int action, const char *table, const char *column, const char *, const char *)
{
    unsigned needs = NeedsNothing;
    switch (action) {
    case SQLITE_UPDATE:
        if (isUnitTable(table) && isUnitColumn(column)) needs = NeedsPlace;
        break;
    case SQLITE_DELETE:
        if (isUnitTable(table)) needs = NeedsPlace;
        break;
    case SQLITE_INSERT:
        if (isUnitTable(table)) needs = sqlite3_stricmp(table, "stock_items") == 0 ? NeedsBookIn : NeedsPlace;
        break;
    default:
        return SQLITE_OK;
    }
    if (granted(needs)) {
        t_granted |= needs;
        return SQLITE_OK;
    }
    t_refusal = refusal(action, table, column);
    return SQLITE_DENY;
}

// A refused statement's text: the engine's, with the reason when the unit place refused it.
QString refusedText(QString text, int engineCode)
{
    if ((engineCode & 0xFF) == SQLITE_AUTH && !t_refusal.isEmpty()) text += QStringLiteral(": ") + t_refusal;
    t_refusal.clear();
    return text;
}

[[noreturn]] void fail(const QSqlError &err, const QString &sql)
{
    QString text = err.databaseText();
    if (text.isEmpty()) text = err.text();
    if (text.isEmpty()) text = QStringLiteral("Database error");
    const int code = err.nativeErrorCode().toInt();
    throw AppError(ErrorNumber::Database, refusedText(text, code), code, sql);
}

// Every opening of a connection on the file, the first and each one after a close.
void openConnection(QSqlDatabase db, const QString &sql = QString())
{
    if (!db.open()) fail(db.lastError(), sql);
    WaitForLocks(Handle(db), DefaultBusyTimeoutMs);
    sqlite3_set_authorizer(Handle(db), authorizeUnitWrites, nullptr);
    for (const char *setting : ConnectionSettings) sqlite3_exec(Handle(db), setting, nullptr, nullptr, nullptr);
}

} // namespace

// A connection closed meanwhile opens again as every connection opens.
void OpenAgain(QSqlDatabase db, const QString &sql) { openConnection(db, sql); }

bool UnitWritesGranted(unsigned needs) { return granted(needs); }

sqlite3_stmt *PrepareJudged(sqlite3 *h, const QString &sql, bool persistent, unsigned &needs)
{
    t_granted = NeedsNothing;
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare16_v3(h, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                        persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        FailEngine(h, sql);
    }
    if (!stmt) throw AppError(ErrorNumber::Database, QStringLiteral("Empty statement"), 0, sql);
    needs = t_granted;
    return stmt;
}

[[noreturn]] void FailEngine(sqlite3 *h, const QString &sql)
{
    QString text = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
    if (text.isEmpty()) text = QStringLiteral("Database error");
    const int code = h ? sqlite3_extended_errcode(h) : 0;
    throw AppError(ErrorNumber::Database, refusedText(text, code), code, sql);
}

QString DataFolder()
{
    if (!g_dataFolder.isEmpty()) return g_dataFolder;
    const QByteArray env = qgetenv("OSTREVAN_DATA_DIR");
    if (!env.isEmpty()) return QDir(QString::fromLocal8Bit(env)).absolutePath();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void SetDataFolder(const QString &folder, FolderSource source)
{
    g_dataFolder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    g_folderSource = folder.isEmpty() ? FolderSource::Program : source;
    g_newFileAllowed = false;
}

bool DataFolderNamed()
{
    if (!g_dataFolder.isEmpty()) return g_folderSource == FolderSource::Named;
    return !qgetenv("OSTREVAN_DATA_DIR").isEmpty();
}

QString DatabasePath() { return QDir(DataFolder()).filePath(QString::fromLatin1(FileName)); }

void AllowNewDatabase() { g_newFileAllowed = true; }

int StartupErrorNumber(const AppError &error)
{
    if (error.number() != ErrorNumber::Database) return error.number();
    switch (error.engineCode() & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR: return ErrorNumber::UnknownServer;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return ErrorNumber::NetworkUser;
    default: return error.number();
    }
}

namespace {

[[noreturn]] void refuse(int number, const QString &description) { throw AppError(number, description); }

// Everything about the file that can be told without opening it, so that a file this
// program must not use is refused before the engine writes a byte of it.
void checkFile(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir()) {
        if (DataFolderNamed())
            refuse(ErrorNumber::UnknownServer, QStringLiteral("The data folder does not exist"));
        if (!QDir().mkpath(folder.absoluteFilePath()))
            refuse(ErrorNumber::UnknownServer, QStringLiteral("The data folder could not be created"));
    }
    // A file of no bytes is taken for a missing one: the schema goes into it only where a
    // new file would.
    const bool empty = file.exists() && !file.isDir() && file.size() == 0;
    if (!file.exists() || empty) {
        if (DataFolderNamed() && !g_newFileAllowed)
            refuse(ErrorNumber::UnknownServer, empty ? QStringLiteral("The database file in the data folder is empty")
                                                     : QStringLiteral("There is no database file in the data folder"));
        if (!QFileInfo(folder.absoluteFilePath()).isWritable())
            refuse(ErrorNumber::NetworkUser, QStringLiteral("Writing to the data folder was refused"));
        if (!empty) return;
    }
    if (file.isDir()) refuse(ErrorNumber::UnknownServer, QStringLiteral("file is not a database"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!file.isReadable()) refuse(ErrorNumber::NetworkUser, QStringLiteral("Access to the database file was refused"));
        refuse(ErrorNumber::UnknownServer, QStringLiteral("unable to open database file"));
    }
    // The file header: 16 bytes of signature; the schema version at offset 60, big-endian.
    const QByteArray header = f.read(100);
    if (!header.isEmpty()) {
        static const QByteArray signature("SQLite format 3\0", 16);
        if (header.size() < 100 || !header.startsWith(signature))
            refuse(ErrorNumber::UnknownServer, QStringLiteral("file is not a database"));
        const auto *b = reinterpret_cast<const unsigned char *>(header.constData()) + 60;
        const quint32 version = (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
        if (version > quint32(SchemaVersion()))
            refuse(ErrorNumber::UnknownServer,
                   QStringLiteral("The database file is newer than this program (version %1; this program reads up to %2)")
                       .arg(version)
                       .arg(SchemaVersion()));
    }
    if (!file.isWritable() || !folder.isWritable())
        refuse(ErrorNumber::NetworkUser, QStringLiteral("Writing to the database file was refused"));
}

} // namespace

QSqlDatabase OpenConnection(const QString &connectionName, const QString &path)
{
    CloseConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    openConnection(db);
    return db;
}

void SetDBConnection()
{
    const QString path = DatabasePath();
    try {
        checkFile(path);
        QSqlDatabase control = OpenConnection(QString::fromLatin1(ControlName), path);
        // Reading the schema finds a damaged first page now rather than in every loader.
        Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, control);
        EnsureSchema(control);
        OpenConnection(QString::fromLatin1(PrintName), path);
    } catch (...) {
        // A refused file is left as it is: nothing may go on using it.
        CloseConnections();
        throw;
    }
    g_newFileAllowed = false;
}

void Close(QSqlDatabase db)
{
    if (!db.isValid()) return;
    if (sqlite3 *h = Handle(db)) {
        ForgetKept(h);
        ForgetLockWait(h);
    }
    db.close();
}

void CloseConnection(const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName)) {
        Close(QSqlDatabase::database(connectionName, false));
        QSqlDatabase::removeDatabase(connectionName);
    }
    g_depth.remove(connectionName);
}

void CloseConnections()
{
    for (const char *name : {ControlName, PrintName}) CloseConnection(QString::fromLatin1(name));
}

namespace {
// A named connection, opened again if it was closed. Every statement's default looks
// the control connection up, so its name is made once.
QSqlDatabase named(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid()) throw AppError(ErrorNumber::Database, QStringLiteral("The database connection is not set"));
    if (!db.isOpen()) openConnection(db);
    return db;
}
} // namespace

QSqlDatabase ControlCN()
{
    static const QString name = QString::fromLatin1(ControlName);
    return named(name);
}

QSqlDatabase PrintCN()
{
    static const QString name = QString::fromLatin1(PrintName);
    return named(name);
}

QSqlQuery Exec(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) fail(q.lastError(), sql);
    for (const QVariant &v : binds)
        q.addBindValue(v.typeId() == QMetaType::QDateTime && !IsNullValue(v) ? QVariant(Dates::StoredDateTime(v.toDateTime()))
                                                                            : v);
    if (!q.exec()) fail(q.lastError(), sql);
    return q;
}

sqlite3 *Handle(QSqlDatabase db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

void SetBusyTimeout(int milliseconds, QSqlDatabase db)
{
    if (sqlite3 *h = Handle(db)) WaitForLocks(h, milliseconds);
}

QString InsertStatement(const QString &table, const QStringList &columns)
{
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

int InsertWhere(const QString &table, const ColumnValues &cols, const QString &condition,
                const QVariantList &conditionBinds, QSqlDatabase db)
{
    QStringList names, marks;
    QVariantList binds;
    for (const auto &c : cols) {
        names << c.first;
        marks << QStringLiteral("?");
        binds << c.second;
    }
    QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                  QStringLiteral(") SELECT ") + marks.join(QStringLiteral(", "));
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    return ExecCount(sql, binds + conditionBinds, db);
}

qint64 LastInsertId(QSqlDatabase db)
{
    sqlite3 *h = Handle(db);
    if (!h) throw AppError(ErrorNumber::Database, QStringLiteral("The database connection is not open"));
    return sqlite3_last_insert_rowid(h);
}

bool Flag(const QVariant &v)
{
    if (v.isNull()) return false;
    return v.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

UnitWriteScope::UnitWriteScope(UnitWriter writer) : m_writer(writer)
{
    ++(m_writer == UnitWriter::Place ? t_placeSteps : t_bookIns);
}

UnitWriteScope::~UnitWriteScope() { --(m_writer == UnitWriter::Place ? t_placeSteps : t_bookIns); }

bool InTransaction(QSqlDatabase db) { return g_depth.value(connectionKey(db)) > 0; }

namespace {
// The engine takes a cache size as the pragma is prepared: run anew each time, never kept.
void setCacheSize(QSqlDatabase db, const char *setting)
{
    if (sqlite3 *h = Handle(db)) sqlite3_exec(h, setting, nullptr, nullptr, nullptr);
}

int cacheBytes(QSqlDatabase db)
{
    int used = 0, highest = 0;
    if (sqlite3 *h = Handle(db)) sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

// Once a write transaction has ended. Pages it held (all it changed stay in memory until
// the end) are freed as the cache goes back to its read size; after a long write the
// allocator is told to give them back to the system rather than keep them for the process.
void endWrite(QSqlDatabase db, int heldBytes)
{
    setCacheSize(db, ReadCacheSize);
#ifdef __GLIBC__
    if (heldBytes > ProcessMemory::KeptFreeBytes) malloc_trim(0);
#else
    Q_UNUSED(heldBytes);
#endif
}
} // namespace

bool EngineInTransaction(QSqlDatabase db)
{
    sqlite3 *h = Handle(db);
    return h && sqlite3_get_autocommit(h) == 0;
}

namespace {
// The statements that start, undo and end the savepoint at this depth: made once, since
// every unit of a long step opens and ends one.
struct Savepoint {
    QString start, undo, end;
};
const Savepoint &savepointAt(int depth)
{
    static std::vector<std::unique_ptr<Savepoint>> made;
    while (int(made.size()) <= depth) {
        const QString name = QStringLiteral("sp_%1").arg(made.size());
        made.push_back(std::make_unique<Savepoint>(Savepoint{QStringLiteral("SAVEPOINT ") + name,
                                                             QStringLiteral("ROLLBACK TO ") + name,
                                                             QStringLiteral("RELEASE ") + name}));
    }
    return *made[size_t(depth)];
}
} // namespace

TransactionGuard::TransactionGuard(QSqlDatabase db) : m_db(db)
{
    const QString key = connectionKey(m_db);
    const int depth = g_depth.value(key);
    m_depth = depth;
    if (depth > 0) {
        m_nested = true;
        Run(savepointAt(depth).start, {}, m_db);
    } else {
        Run(QStringLiteral("BEGIN IMMEDIATE"), {}, m_db);
        setCacheSize(m_db, WriteCacheSize);
    }
    g_depth[key] = depth + 1;
}

TransactionGuard::~TransactionGuard()
{
    if (m_done) return;
    const QString key = connectionKey(m_db);
    g_depth[key] = qMax(0, g_depth.value(key) - 1);
    // A destructor reports nothing: a failed rollback leaves the engine to roll back.
    auto quietly = [this](const QString &sql) {
        try {
            Run(sql, {}, m_db);
        } catch (const AppError &) {
        }
    };
    if (m_nested) {
        const Savepoint &sp = savepointAt(m_depth);
        quietly(sp.undo);
        quietly(sp.end);
    } else {
        const int held = cacheBytes(m_db);
        quietly(QStringLiteral("ROLLBACK"));
        endWrite(m_db, held);
    }
}

void TransactionGuard::commit()
{
    if (m_done) return;
    const int held = m_nested ? 0 : cacheBytes(m_db);
    if (m_nested)
        Run(savepointAt(m_depth).end, {}, m_db);
    else
        Run(QStringLiteral("COMMIT"), {}, m_db);
    m_done = true;
    if (!m_nested) endWrite(m_db, held);
    const QString key = connectionKey(m_db);
    g_depth[key] = qMax(0, g_depth.value(key) - 1);
}

} // namespace Db
