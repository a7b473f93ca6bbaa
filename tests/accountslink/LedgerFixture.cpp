#include "accountslink/LedgerFixture.h"

#include "data/Database.h"

#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>
#include <dlfcn.h>

QString LedgerTest::s_dir;

namespace {

QString sqliteOdbcDriver()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        const QString p = QDir(QLatin1String(dir)).filePath(QStringLiteral("libsqlite3odbc.so"));
        if (QFile::exists(p)) return p;
    }
    return QStringLiteral("libsqlite3odbc.so");
}

const char *LedgerColumns =
    "ACCOUNT_REF TEXT, NAME TEXT, VAT_REG_NUMBER TEXT, ADDRESS_1 TEXT, ADDRESS_2 TEXT, ADDRESS_3 TEXT, ADDRESS_4 TEXT, "
    "ADDRESS_5 TEXT, CONTACT_NAME TEXT, TRADE_CONTACT TEXT, TELEPHONE TEXT, TELEPHONE_2 TEXT, FAX TEXT, E_MAIL TEXT, "
    "WEB_ADDRESS TEXT, LAST_PAYMENT_DATE TEXT, BALANCE DOUBLE, CREDIT_LIMIT DOUBLE, TERMS TEXT, DEF_TAX_CODE TEXT";

void write(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

} // namespace

QString LedgerTest::ledgerFile() { return QDir(s_dir).filePath(QStringLiteral("ledger.db")); }
QString LedgerTest::secondLedger() { return QDir(s_dir).filePath(QStringLiteral("ledger2.db")); }

void LedgerTest::SetUpTestSuite()
{
    static QTemporaryDir dir;
    s_dir = dir.path();
    // The driver manager reads these once; every test of the program shares them.
    write(QDir(s_dir).filePath(QStringLiteral("odbcinst.ini")),
          QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n").arg(sqliteOdbcDriver()));
    // The driver opens the settings library at each connection and closes it again; held
    // open for good here, what the leak check finds inside it is named, not "unknown".
    [[maybe_unused]] static void *const settingsLibrary = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    write(QDir(s_dir).filePath(QStringLiteral("odbc.ini")),
          QStringLiteral("[Acc Ledger]\nDriver=SQLite3\nDatabase=%1\n\n[Acc Ledger 2]\nDriver=SQLite3\nDatabase=%2\n")
              .arg(ledgerFile(), secondLedger()));
    qputenv("ODBCSYSINI", s_dir.toUtf8());
    qputenv("ODBCINI", QDir(s_dir).filePath(QStringLiteral("odbc.ini")).toUtf8());
}

void LedgerTest::SetUp()
{
    DatabaseTest::SetUp();
    AccountsLink::CloseLedgerConnection();
    for (const QString &file : {ledgerFile(), secondLedger()}) {
        QFile::remove(file);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ledgerfixture"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE SALES_LEDGER (%1)").arg(QLatin1String(LedgerColumns))));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE PURCHASE_LEDGER (%1)").arg(QLatin1String(LedgerColumns))));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("ledgerfixture"));
    }
}

void LedgerTest::TearDown()
{
    AccountsLink::CloseLedgerConnection();
    DatabaseTest::TearDown();
}

namespace {

// Runs one statement on a ledger file.
void onLedger(const QString &file, const QString &sql, const QVariantList &binds = {})
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ledgerfixture"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : binds) q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("ledgerfixture"));
}

} // namespace

void LedgerTest::addLedgerRow(const QString &table, const QVariantMap &values, const QString &file)
{
    QStringList marks(values.size(), QStringLiteral("?"));
    onLedger(file.isEmpty() ? ledgerFile() : file,
             QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, values.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
             values.values());
}

void LedgerTest::execOnLedger(const QString &sql) { onLedger(ledgerFile(), sql); }

void LedgerTest::setDataSource(const QString &name)
{
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = 'SageODBC'"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name) VALUES ('SageODBC', ?)"), {name});
    AccountsLink::SageConnect();
}

QVariantMap LedgerTest::contact(const QString &idRef)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM contacts WHERE IDREF = ?"), {idRef}).value_or(QVariantMap());
}

int LedgerTest::contactCount() { return Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM contacts")).toInt(); }

QString LedgerTest::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    return QString::fromLatin1(f.readAll());
}
