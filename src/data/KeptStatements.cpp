// The statements each connection keeps prepared, and the calls that run them.
#include "data/KeptStatements.h"

#include "data/AppError.h"
#include "data/Binding.h"
#include "data/Database.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace Db {

namespace {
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
    unsigned needs = 0; // what it was let write under a scope: handed out only under one again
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
// A connection running statements built from varying texts does not grow without end.
constexpr int kMaxKept = 400;

} // namespace

void ForgetKept(sqlite3 *h)
{
    const auto it = g_kept.find(h);
    if (it == g_kept.end()) return;
    for (auto &k : it->second.byText) sqlite3_finalize(k.second.stmt);
    g_kept.erase(it);
}

namespace {
// One statement for the length of one call: taken from the kept ones (or prepared
// and kept), reset when the call ends, so that it holds no lock after. A kept one keeps
// its values bound (but those bound from the caller's bytes), so the next call binds only
// what differs; a parameter the next call gives no value runs as NULL.
class Lease {
public:
    Lease(QSqlDatabase db, const QString &sql) : m_h(Handle(db)), m_sql(sql)
    {
        if (!m_h) {
            if (db.isValid() && !db.isOpen()) OpenAgain(db, sql);
            m_h = Handle(db);
            if (!m_h) throw AppError(ErrorNumber::Database, QStringLiteral("The database connection is not open"));
        }
        auto &kept = g_kept[m_h];
        auto it = kept.find(sql);
        // The engine judges a statement's writes once, as it is prepared: one kept from
        // a scope is prepared anew (and judged again) outside it.
        if (it != kept.byText.end() && !it->second.inUse && UnitWritesGranted(it->second.needs)) {
            m_kept = &it->second;
        } else {
            unsigned needs = 0;
            sqlite3_stmt *stmt = PrepareJudged(m_h, sql, it == kept.byText.end(), needs);
            if (it == kept.byText.end()) {
                if (kept.byText.size() >= kMaxKept) dropIdle(kept);
                m_kept = &kept.add(sql, Kept{stmt, false, {}, needs, {}, {}})->second;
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
        for (int i = 0; i < binds.size(); ++i)
            if (bound().bind(s, i + 1, binds.at(i)) != SQLITE_OK) FailEngine(m_h, m_sql);
    }
    // One value, the others left as they are bound.
    template <class Value> void bind(int i, const Value &value)
    {
        if (bound().bind(get(), i, value) != SQLITE_OK) FailEngine(m_h, m_sql);
    }
    // True for a row, false at the end; throws when the database refuses the statement.
    bool step()
    {
        sqlite3_stmt *s = get();
        // The first step since a reset starts a run.
        if (!sqlite3_stmt_busy(s) && bound().clearUnbound(s) != SQLITE_OK) FailEngine(m_h, m_sql);
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        FailEngine(m_h, m_sql);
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
    BoundValues &bound() { return m_kept ? m_kept->bound : m_ownBound; }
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
int KeptStatementCount(QSqlDatabase db)
{
    const auto it = g_kept.find(Handle(db));
    return it == g_kept.end() ? 0 : int(it->second.byText.size());
}
} // namespace Db
