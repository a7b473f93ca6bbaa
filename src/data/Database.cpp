#include "data/Database.h"

#include "data/AppError.h"
#include "data/Binding.h"
#include "data/Dates.h"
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
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <time.h>
#include <unordered_map>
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

// The last row a kept statement gave by place. Read again, a text whose bytes did not
// change (a loop reading unit after unit of one line) is handed out as the same string:
// nothing is converted or made for it, and bound again it is known at once.
struct LastRow {
    QVariantList values;
    std::vector<std::string> texts; // each text cell's bytes
    std::vector<bool> isText;
};
// Statements kept per connection handle, keyed by their text. One in use (a caller
// walking its rows calls back into the same text) is not handed out twice: the
// second caller gets a statement of its own, finalized after use.
struct Kept {
    sqlite3_stmt *stmt = nullptr;
    bool inUse = false;
    RowNames names; // column names, read once
    unsigned needs = NeedsNothing; // what it was let write under a scope: handed out only under one again
    BoundValues bound;
    LastRow last;
};
struct TextHash {
    size_t operator()(const QString &s) const noexcept { return qHash(s); }
};
// Node-based maps: a statement in use keeps its place while others are added.
using KeptMap = std::unordered_map<QString, Kept, TextHash>;
struct KeptStatements {
    KeptMap byText;
    // The same statements by where their kept text's characters lie. A caller handing in
    // a text that shares them (a literal, or a string it keeps) holds the very same
    // characters, so its statement is found without the text being hashed and compared.
    std::unordered_map<const QChar *, KeptMap::iterator> byData;

    KeptMap::iterator find(const QString &sql)
    {
        const auto d = byData.find(sql.constData());
        if (d != byData.end() && d->second->first.size() == sql.size()) return d->second;
        return byText.find(sql);
    }
    KeptMap::iterator add(const QString &sql, const Kept &kept)
    {
        const auto it = byText.emplace(sql, kept).first;
        byData.emplace(it->first.constData(), it);
        return it;
    }
    KeptMap::iterator erase(KeptMap::iterator it)
    {
        const auto d = byData.find(it->first.constData());
        if (d != byData.end() && d->second == it) byData.erase(d);
        return byText.erase(it);
    }
};
std::unordered_map<sqlite3 *, KeptStatements> g_kept;
// Each connection's limit, read by its busy handler, whose one argument is the connection.
std::mutex g_lockLimitsMutex;
std::unordered_map<sqlite3 *, int> g_lockLimits;

// A connection running statements built from varying texts does not grow without end.
constexpr int kMaxKept = 400;

[[noreturn]] void failEngine(sqlite3 *h, const QString &sql)
{
    QString text = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
    if (text.isEmpty()) text = QStringLiteral("Database error");
    const int code = h ? sqlite3_extended_errcode(h) : 0;
    throw AppError(ErrorNumber::Database, refusedText(text, code), code, sql);
}

void forget(sqlite3 *h)
{
    {
        const std::lock_guard<std::mutex> guard(g_lockLimitsMutex);
        g_lockLimits.erase(h);
    }
    const auto it = g_kept.find(h);
    if (it == g_kept.end()) return;
    for (auto &k : it->second.byText) sqlite3_finalize(k.second.stmt);
    g_kept.erase(it);
}

// One statement for the length of one call: taken from the kept ones (or prepared
// and kept), reset when the call ends, so that it holds no lock after. A kept one keeps
// its values bound (but those bound from the caller's bytes), so the next call binds only
// what differs.
class Lease {
public:
    Lease(QSqlDatabase db, const QString &sql) : m_h(Handle(db)), m_sql(sql)
    {
        if (!m_h) {
            if (db.isValid() && !db.isOpen()) openConnection(db, sql);
            m_h = Handle(db);
            if (!m_h) throw AppError(ErrorNumber::Database, QStringLiteral("The database connection is not open"));
        }
        auto &kept = g_kept[m_h];
        auto it = kept.find(sql);
        // The engine judges a statement's writes once, as it is prepared: one kept from
        // a scope is prepared anew (and judged again) outside it.
        if (it != kept.byText.end() && !it->second.inUse && granted(it->second.needs)) {
            m_kept = &it->second;
        } else {
            t_granted = NeedsNothing;
            sqlite3_stmt *stmt = prepare(sql, it == kept.byText.end());
            if (it == kept.byText.end()) {
                if (kept.byText.size() >= kMaxKept) dropIdle(kept);
                m_kept = &kept.add(sql, Kept{stmt, false, {}, t_granted, {}, {}})->second;
            } else {
                m_own = stmt;
            }
        }
        if (m_kept) m_kept->inUse = true;
    }
    ~Lease()
    {
        if (m_own) {
            sqlite3_finalize(m_own);
            return;
        }
        sqlite3_reset(m_kept->stmt);
        m_kept->bound.endCall(m_kept->stmt);
        m_kept->inUse = false;
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;

    sqlite3_stmt *get() const { return m_own ? m_own : m_kept->stmt; }
    sqlite3 *handle() const { return m_h; }

    void bind(const QVariantList &binds)
    {
        sqlite3_stmt *s = get();
        if (sqlite3_bind_parameter_count(s) != binds.size())
            throw AppError(ErrorNumber::Database, QStringLiteral("Parameter count mismatch"), 0, m_sql);
        BoundValues &bound = m_kept ? m_kept->bound : m_ownBound;
        for (int i = 0; i < binds.size(); ++i)
            if (bound.bind(s, i + 1, binds.at(i)) != SQLITE_OK) failEngine(m_h, m_sql);
    }
    // One value, the others left as they are bound.
    template <class Value> void bind(int i, const Value &value)
    {
        BoundValues &bound = m_kept ? m_kept->bound : m_ownBound;
        if (bound.bind(get(), i, value) != SQLITE_OK) failEngine(m_h, m_sql);
    }
    // True for a row, false at the end; throws when the database refuses the statement.
    bool step()
    {
        const int rc = sqlite3_step(get());
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        failEngine(m_h, m_sql);
    }
    // The row's cells in column order.
    QVariantList values()
    {
        const Cells cells(get());
        if (!m_kept) return cells.values();
        LastRow &last = m_kept->last;
        const int n = cells.count();
        if (last.values.size() != n) {
            last.values = QVariantList(n);
            last.texts.assign(size_t(n), std::string());
            last.isText.assign(size_t(n), false);
        }
        sqlite3_stmt *s = get();
        for (int i = 0; i < n; ++i) {
            const bool text = sqlite3_column_type(s, i) == SQLITE_TEXT;
            if (text) {
                const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(s, i));
                const size_t size = size_t(sqlite3_column_bytes(s, i));
                std::string &held = last.texts[size_t(i)];
                if (last.isText[size_t(i)] && held.size() == size && std::memcmp(held.data(), bytes, size) == 0) continue;
                held.assign(bytes, size);
            }
            last.isText[size_t(i)] = text;
            last.values[i] = cells.value(i);
        }
        return last.values;
    }
    // The row filled in the order of its names, each added at the end without a search;
    // of two columns of one name the later one stands, as it would added in column order.
    QVariantMap rowMap()
    {
        const Cells cells(get());
        const int n = cells.count();
        RowNames local;
        RowNames &names = m_kept ? m_kept->names : local;
        if (names.size() != n) names = RowNames(cells.names());
        return cells.map(names);
    }

private:
    sqlite3_stmt *prepare(const QString &sql, bool persistent)
    {
        sqlite3_stmt *stmt = nullptr;
        const int rc = sqlite3_prepare16_v3(m_h, sql.utf16(), int(sql.size() * sizeof(QChar)),
                                            persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            failEngine(m_h, m_sql);
        }
        if (!stmt) throw AppError(ErrorNumber::Database, QStringLiteral("Empty statement"), 0, m_sql);
        return stmt;
    }
    static void dropIdle(KeptStatements &kept)
    {
        for (auto it = kept.byText.begin(); it != kept.byText.end();) {
            if (it->second.inUse) {
                ++it;
            } else {
                sqlite3_finalize(it->second.stmt);
                it = kept.erase(it);
            }
        }
    }

    sqlite3 *m_h = nullptr;
    QString m_sql;
    Kept *m_kept = nullptr;
    sqlite3_stmt *m_own = nullptr; // finalized before its texts go
    BoundValues m_ownBound;
};

} // namespace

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
    if (sqlite3 *h = Handle(db)) forget(h);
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

void Run(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    Lease s(db, sql);
    s.bind(binds);
    s.step();
}

int ExecCount(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    Lease s(db, sql);
    s.bind(binds);
    s.step();
    return sqlite3_changes(s.handle());
}

QVariant Scalar(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    Lease s(db, sql);
    s.bind(binds);
    if (!s.step() || sqlite3_column_count(s.get()) < 1) return QVariant();
    return Cells(s.get()).value(0);
}

std::optional<QVariantMap> FirstRow(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    Lease s(db, sql);
    s.bind(binds);
    if (!s.step()) return std::nullopt;
    return s.rowMap();
}

QList<QVariantMap> Rows(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    Lease s(db, sql);
    s.bind(binds);
    QList<QVariantMap> rows;
    while (s.step()) rows.append(s.rowMap());
    return rows;
}

void EachRow(const QString &sql, const QVariantList &binds, QSqlDatabase db, const std::function<void(const Cells &)> &each)
{
    Lease s(db, sql);
    s.bind(binds);
    const Cells row(s.get());
    while (s.step()) each(row);
}

bool ReadFirstRow(const QString &sql, const QVariantList &binds, const std::function<void(const Cells &)> &read,
                  QSqlDatabase db)
{
    Lease s(db, sql);
    s.bind(binds);
    if (!s.step()) return false;
    read(Cells(s.get()));
    return true;
}

std::optional<QVariantList> FirstValues(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    Lease s(db, sql);
    s.bind(binds);
    if (!s.step()) return std::nullopt;
    return s.values();
}

QList<QVariantList> RowValues(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QList<QVariantList> rows;
    EachRow(sql, binds, db, [&](const Cells &row) { rows.append(row.values()); });
    return rows;
}

struct Repeated::Held {
    Lease lease;
    Held(QSqlDatabase db, const QString &sql) : lease(db, sql) {}
    // Each run is reset when `done` goes, also after a refusal, so the next run starts
    // afresh; what is bound stays bound for it.
    struct Done {
        sqlite3_stmt *s;
        ~Done() { sqlite3_reset(s); }
    };
};

Repeated::Repeated(const QString &sql, QSqlDatabase db) : m_held(std::make_unique<Held>(db, sql)) {}
Repeated::~Repeated() = default;

void Repeated::bind(const QVariantList &binds) { m_held->lease.bind(binds); }
void Repeated::bind(int i, const QVariant &value) { m_held->lease.bind(i, value); }
void Repeated::bind(int i, const QString &text) { m_held->lease.bind(i, text); }
void Repeated::bind(int i, qint64 number) { m_held->lease.bind(i, number); }

void Repeated::run()
{
    const Held::Done done{m_held->lease.get()};
    m_held->lease.step();
}

int Repeated::execCount()
{
    run();
    return sqlite3_changes(m_held->lease.handle());
}

QVariant Repeated::scalar()
{
    const Held::Done done{m_held->lease.get()};
    if (!m_held->lease.step() || sqlite3_column_count(m_held->lease.get()) < 1) return QVariant();
    return Cells(m_held->lease.get()).value(0);
}

void Repeated::run(const QVariantList &binds)
{
    bind(binds);
    run();
}

int Repeated::execCount(const QVariantList &binds)
{
    bind(binds);
    return execCount();
}

QVariant Repeated::scalar(const QVariantList &binds)
{
    bind(binds);
    return scalar();
}

qint64 Repeated::lastInsertId() const { return sqlite3_last_insert_rowid(m_held->lease.handle()); }

sqlite3 *Handle(QSqlDatabase db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

int KeptStatementCount(QSqlDatabase db)
{
    const auto it = g_kept.find(Handle(db));
    return it == g_kept.end() ? 0 : int(it->second.byText.size());
}

void SetBusyTimeout(int milliseconds, QSqlDatabase db)
{
    if (sqlite3 *h = Handle(db)) WaitForLocks(h, milliseconds);
}

namespace {
struct SystemClock final : LockWaitClock {
    qint64 nowMicroseconds() override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // The system's own sleep: a waiting thread's cost is its wakes, so each wakes through
    // as little code as it can.
    void sleepMicroseconds(qint64 microseconds) override
    {
        timespec left{time_t(microseconds / 1'000'000), long(microseconds % 1'000'000) * 1000};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {
        }
    }
};
SystemClock g_systemClock;
std::atomic<LockWaitClock *> g_lockWaitClock{&g_systemClock};
// The wait this thread is in: when it began, its limit, when it last found the file
// changed, and the file's version it last saw. A connection waits only on the thread
// running its statement, and one wait ends before that thread can begin another.
thread_local qint64 t_waitBegan = 0, t_waitLimit = 0, t_sameLockSince = 0;
thread_local unsigned t_waitVersion = 0;

int lockLimitMs(sqlite3 *h)
{
    const std::lock_guard<std::mutex> guard(g_lockLimitsMutex);
    const auto it = g_lockLimits.find(h);
    return it == g_lockLimits.end() ? DefaultBusyTimeoutMs : it->second;
}

// The engine's busy handler: `tries` is 0 as a new wait begins.
int waitForLock(void *connection, int tries)
{
    sqlite3 *h = static_cast<sqlite3 *>(connection);
    LockWaitClock &clock = *g_lockWaitClock.load();
    const qint64 now = clock.nowMicroseconds();
    // The limit is looked up once, at the wait's first try: every call after a sleep runs
    // cold, and a look-up under a lock then costs the waiting thread microseconds.
    if (tries == 0) {
        t_waitBegan = now;
        t_waitLimit = qint64(lockLimitMs(h)) * 1000;
    }
    const qint64 left = t_waitLimit - (now - t_waitBegan);
    if (left <= 0) return 0;
    // The file's version as this connection last read it. A try that found it changed
    // since the one before saw other workstations commit in turn: the wait is behind a
    // stream of short locks, not one long one, and its back-off starts again.
    unsigned version = 0;
    sqlite3_file_control(h, nullptr, SQLITE_FCNTL_DATA_VERSION, &version);
    const bool changed = tries > 0 && version != t_waitVersion;
    t_waitVersion = version;
    if (tries == 0 || changed) t_sameLockSince = now;
    const qint64 held = now - t_sameLockSince;
    // Each try wakes the thread and asks the file's server for a lock, and those wakes are
    // what a wait costs. A lock held up to 100 ms (with room for the other side running a
    // little late) is handed on within 4 ms on the average, 8 at most. Past that the lock
    // is a long one: a pause of 55 ms hands it on within 28 ms on the average and keeps
    // the tries under 20 a second.
    constexpr qint64 kShortLock = 110'000, kFirstPause = 8'000, kLongPause = 55'000;
    // Two waits try every 2 ms throughout. One holding the write lock waits only for
    // readers to finish before it commits, and no other workstation may begin even a read
    // meanwhile. One behind a stream of commits would, at longer pauses, lose its turn to
    // each newcomer for as long as the stream lasts.
    constexpr qint64 kOftenPause = 2'000;
    // Whether it holds the write lock is asked at every try: a statement that waited for
    // the lock may go on, in the same wait, to wait for readers to finish.
    const qint64 pause = changed || sqlite3_txn_state(h, nullptr) == SQLITE_TXN_WRITE ? kOftenPause
                         : held < kShortLock ? kFirstPause
                                             : kLongPause;
    clock.sleepMicroseconds(qMin(pause, left));
    return 1;
}
} // namespace

void WaitForLocks(sqlite3 *h, int milliseconds)
{
    {
        const std::lock_guard<std::mutex> guard(g_lockLimitsMutex);
        g_lockLimits[h] = qMax(0, milliseconds);
    }
    sqlite3_busy_handler(h, waitForLock, h);
}

LockWaitClock *SetLockWaitClock(LockWaitClock *clock)
{
    LockWaitClock *before = g_lockWaitClock.exchange(clock ? clock : &g_systemClock);
    return before == &g_systemClock ? nullptr : before;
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
