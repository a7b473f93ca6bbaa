#include "accountslink/Ledger.h"

#include "accountslink/AccountsLink.h"
#include "settings/DataMisc.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

namespace AccountsLink {

namespace {

constexpr const char *LedgerConnection = "SageCN";

QString g_dataSource;
QString g_openedWith;
LedgerReader g_reader;

// QODBC reports an unknown data source without its state: ask the driver manager
// itself what a connect on the same string says.
QString ConnectState(const QString &connectString)
{
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    QString state;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return state;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        QByteArray text = QByteArrayLiteral("DSN=") + connectString.toUtf8();
        SQLCHAR out[1024];
        SQLSMALLINT outLen = 0;
        const SQLRETURN r = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(text.data()),
                                             static_cast<SQLSMALLINT>(text.size()), out, sizeof out, &outLen,
                                             SQL_DRIVER_NOPROMPT);
        if (SQL_SUCCEEDED(r)) {
            SQLDisconnect(dbc);
        } else {
            SQLCHAR sqlState[6] = {0};
            SQLINTEGER native = 0;
            SQLCHAR message[512];
            SQLSMALLINT len = 0;
            if (SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, dbc, 1, sqlState, &native, message, sizeof message, &len)))
                state = QString::fromLatin1(reinterpret_cast<const char *>(sqlState), 5);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return state;
}

QSqlDatabase OpenLedgerConnection(const QString &dataSource)
{
    const QString connectString = OdbcConnectString(dataSource);
    if (QSqlDatabase::contains(QLatin1String(LedgerConnection))) {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(LedgerConnection), false);
        if (db.isOpen() && g_openedWith == connectString) return db;
        db.close();
    } else {
        QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QLatin1String(LedgerConnection));
        qAddPostRoutine(&CloseLedgerConnection);
    }
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(LedgerConnection), false);
    db.setDatabaseName(connectString);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
    if (!db.open()) {
        const QString description = db.lastError().text();
        const QString state = ConnectState(connectString);
        if (state == QLatin1String("IM002"))
            throw LedgerError(LedgerFailure::WrongName, WrongNameError, description);
        if (state == QLatin1String("28000"))
            throw LedgerError(LedgerFailure::LoginRefused, LoginRefusedError, description);
        throw LedgerError(LedgerFailure::Other, ErrorNumber::Database, description);
    }
    g_openedWith = connectString;
    return db;
}

QList<QVariantMap> OdbcRead(Ledger ledger, const QString &dataSource)
{
    QSqlDatabase db = OpenLedgerConnection(dataSource);
    const QString table = ledger == Ledger::Customers ? QStringLiteral("SALES_LEDGER") : QStringLiteral("PURCHASE_LEDGER");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1.* FROM %1").arg(table)))
        throw LedgerError(LedgerFailure::Other, ErrorNumber::Database, q.lastError().text());
    QList<QVariantMap> rows;
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i).toUpper();
    while (q.next()) {
        QVariantMap row;
        for (int i = 0; i < names.size(); ++i) row.insert(names.at(i), q.value(i));
        rows << row;
    }
    if (q.lastError().isValid())
        throw LedgerError(LedgerFailure::Other, ErrorNumber::Database, q.lastError().text());
    return rows;
}

} // namespace

QString LedgerType(Ledger ledger) { return ledger == Ledger::Customers ? QStringLiteral("Customer") : QStringLiteral("Supplier"); }

void SageConnect() { g_dataSource = GetSageODBC(); }

QString ConnectedName() { return g_dataSource; }

QString OdbcConnectString(const QString &dataSource) { return Settings::DataSourceConnectString(dataSource); }

QList<QVariantMap> ReadLedger(Ledger ledger)
{
    if (g_reader) return g_reader(ledger, g_dataSource);
    return OdbcRead(ledger, g_dataSource);
}

LedgerReader SetLedgerReader(LedgerReader reader)
{
    LedgerReader previous = std::move(g_reader);
    g_reader = std::move(reader);
    return previous;
}

void CloseLedgerConnection()
{
    if (!QSqlDatabase::contains(QLatin1String(LedgerConnection))) return;
    {
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(LedgerConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(LedgerConnection));
    g_openedWith.clear();
}

} // namespace AccountsLink
