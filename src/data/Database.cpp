#include "data/Database.h"

#include "core/AppError.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlRecord>

namespace Db {

namespace {
QString g_dataFolder;
QHash<QString, int> g_depth; // open guards per connection

QString connectionKey(const QSqlDatabase &db) { return db.connectionName(); }

[[noreturn]] void fail(const QSqlError &err, const QString &sql)
{
    QString text = err.databaseText();
    if (text.isEmpty()) text = err.text();
    if (text.isEmpty()) text = QStringLiteral("Database error");
    Q_UNUSED(sql);
    throw AppError(ErrorNumber::Database, text);
}

void applyPragmas(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // Rollback journal: WAL needs shared memory, which a file on a network share cannot give.
    q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}
} // namespace

QString DataFolder()
{
    if (!g_dataFolder.isEmpty()) return g_dataFolder;
    const QByteArray env = qgetenv("OSTREVAN_DATA_DIR");
    if (!env.isEmpty()) return QDir(QString::fromLocal8Bit(env)).absolutePath();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void SetDataFolder(const QString &folder)
{
    g_dataFolder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString DatabasePath() { return QDir(DataFolder()).filePath(QString::fromLatin1(FileName)); }

QSqlDatabase OpenConnection(const QString &connectionName, const QString &path)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase old = QSqlDatabase::database(connectionName, false);
        old.close();
        old = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    g_depth.remove(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // A second workstation waits for the first one's write instead of failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) fail(db.lastError(), QString());
    applyPragmas(db);
    return db;
}

void SetDBConnection()
{
    const QString path = DatabasePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSqlDatabase control = OpenConnection(QString::fromLatin1(ControlName), path);
    EnsureSchema(control);
    OpenConnection(QString::fromLatin1(PrintName), path);
}

void CloseConnections()
{
    for (const char *name : {ControlName, PrintName}) {
        const QString n = QString::fromLatin1(name);
        if (QSqlDatabase::contains(n)) {
            {
                QSqlDatabase db = QSqlDatabase::database(n, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(n);
        }
        g_depth.remove(n);
    }
}

QSqlDatabase ControlCN()
{
    QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(ControlName), false);
    if (!db.isValid()) throw AppError(ErrorNumber::Database, QStringLiteral("The database connection is not set"));
    if (!db.isOpen() && !db.open()) fail(db.lastError(), QString());
    return db;
}

QSqlDatabase PrintCN()
{
    QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(PrintName), false);
    if (!db.isValid()) throw AppError(ErrorNumber::Database, QStringLiteral("The database connection is not set"));
    if (!db.isOpen() && !db.open()) fail(db.lastError(), QString());
    return db;
}

QSqlQuery Exec(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) fail(q.lastError(), sql);
    for (const QVariant &v : binds) q.addBindValue(v);
    if (!q.exec()) fail(q.lastError(), sql);
    return q;
}

int ExecCount(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QSqlQuery q = Exec(sql, binds, db);
    return q.numRowsAffected();
}

QVariant Scalar(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QSqlQuery q = Exec(sql, binds, db);
    if (!q.next()) return QVariant();
    return q.value(0);
}

std::optional<QVariantMap> FirstRow(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QSqlQuery q = Exec(sql, binds, db);
    if (!q.next()) return std::nullopt;
    QVariantMap row;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i), q.value(i));
    return row;
}

QList<QVariantMap> Rows(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    QSqlQuery q = Exec(sql, binds, db);
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i), q.value(i));
        rows.append(row);
    }
    return rows;
}

QString InsertStatement(const QString &table, const QStringList &columns)
{
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

qint64 LastInsertId(QSqlDatabase db)
{
    return Scalar(QStringLiteral("SELECT last_insert_rowid()"), {}, db).toLongLong();
}

bool Flag(const QVariant &v)
{
    if (v.isNull()) return false;
    return v.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

bool InTransaction(QSqlDatabase db) { return g_depth.value(connectionKey(db)) > 0; }

TransactionGuard::TransactionGuard(QSqlDatabase db) : m_db(db)
{
    const QString key = connectionKey(m_db);
    const int depth = g_depth.value(key);
    if (depth > 0) {
        m_nested = true;
        m_savepoint = QStringLiteral("sp_%1").arg(depth);
        Exec(QStringLiteral("SAVEPOINT ") + m_savepoint, {}, m_db);
    } else {
        Exec(QStringLiteral("BEGIN IMMEDIATE"), {}, m_db);
    }
    g_depth[key] = depth + 1;
}

TransactionGuard::~TransactionGuard()
{
    if (m_done) return;
    const QString key = connectionKey(m_db);
    g_depth[key] = qMax(0, g_depth.value(key) - 1);
    QSqlQuery q(m_db);
    if (m_nested) {
        q.exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        q.exec(QStringLiteral("RELEASE ") + m_savepoint);
    } else {
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

void TransactionGuard::commit()
{
    if (m_done) return;
    if (m_nested)
        Exec(QStringLiteral("RELEASE ") + m_savepoint, {}, m_db);
    else
        Exec(QStringLiteral("COMMIT"), {}, m_db);
    m_done = true;
    const QString key = connectionKey(m_db);
    g_depth[key] = qMax(0, g_depth.value(key) - 1);
}

} // namespace Db
