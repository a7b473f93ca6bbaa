// The accounts link on a database holding 1,000,000 units in 20,000 lines: the
// transactions export of 40,000 invoices (goods and carriage lines, two released units
// each) and 20,000 credits, marks included (100,000 lines); and the customer import
// of 10,000 ledger accounts through a SQLite ODBC data source, all new and then all
// overwritten, with its reading phase apart. Prints each run and the bounds.
#include "QuietDesktop.h"
#include "StockBenchData.h"
#include "accountslink/Exports.h"
#include "accountslink/Ledger.h"
#include "accountslink/SageImport.h"
#include "data/AppError.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kInvoices = 40000;
constexpr int kCredits = 20000;
constexpr int kAccounts = 10000;
constexpr int kRuns = 3;

// Answers the save dialog with the name it proposes, a new file each run (an export
// never replaces an earlier one's file); says every message on stderr.
class BenchDesktop : public QuietDesktop {
public:
    QString file;
    int messages = 0;
    Seams::Answer message(const QString &text, const QString &, Seams::Icon, Seams::Buttons) override
    {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return Seams::Answer::OK;
    }
    QString saveFile(const Seams::FileChoice &choice) override
    {
        file = choice.fileName;
        return file;
    }
    QDateTime now() override { return QDateTime(QDate(2006, 1, 9), QTime(14, 5)); }
};

void seedDocuments()
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    Db::TransactionGuard tx;
    Db::Run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO sales_order (Sales_Order_No, Customer_No, Net, Tax, Carriage_Net, Carriage_Tax, Surcharge, "
                "Tax_Code, CarrTax_Code, Gross, Status) "
                "SELECT i, 'CUS' || (i % 1000), '200', '35', '10', '1.75', NULL, 'T1', 'T1', '246.75', 'In Despatch' FROM n"),
            {kInvoices});
    Db::Run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO invoice (Invoice_No, Sales_Order_No, Status, Invoice_Date, Customer_No) "
                "SELECT i, i, 'Complete', '2006-01-05 10:00:00', 'CUS' || (i % 1000) FROM n"),
            {kInvoices});
    Db::Run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO released_items (Barcode_No, Sales_Order_No, Manufacturer, Category, Quantity, Status, Batch_Code) "
                "SELECT 'R' || i, (i + 1) / 2, 'ACME', CASE WHEN i % 2 THEN 'LAPTOP' ELSE 'MONITOR' END, 1, 'Sold', 1 FROM n"),
            {2 * kInvoices});
    Db::Run(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO credits (Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, Tax_Code, Status) "
                "SELECT i, 'CUS' || (i % 1000), '2006-01-07', '100.00', '17.50', '5.00', '0.88', 'T1', 'Complete' FROM n"),
            {kCredits});
    tx.commit();
    Db::Run(QStringLiteral("ANALYZE"));
}

void resetDocuments()
{
    Db::TransactionGuard tx;
    Db::Run(QStringLiteral("UPDATE invoice SET Status = 'Complete'"));
    Db::Run(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch'"));
    Db::Run(QStringLiteral("UPDATE credits SET Status = 'Complete'"));
    tx.commit();
}

int lineCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(f.readAll().count("\r\n"));
}

QString driverPath()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        const QString p = QDir(QLatin1String(dir)).filePath(QStringLiteral("libsqlite3odbc.so"));
        if (QFile::exists(p)) return p;
    }
    return QStringLiteral("libsqlite3odbc.so");
}

bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// The ledger file with its accounts, and the ODBC set-up naming it "Bench Ledger".
bool setUpLedger(const QString &folder)
{
    const QString ledger = QDir(folder).filePath(QStringLiteral("ledger.db"));
    if (!writeText(QDir(folder).filePath(QStringLiteral("odbcinst.ini")),
                   QStringLiteral("[SQLite3]\nDriver=%1\n").arg(driverPath())) ||
        !writeText(QDir(folder).filePath(QStringLiteral("odbc.ini")),
                   QStringLiteral("[Bench Ledger]\nDriver=SQLite3\nDatabase=%1\n").arg(ledger)))
        return false;
    qputenv("ODBCSYSINI", folder.toUtf8());
    qputenv("ODBCINI", QDir(folder).filePath(QStringLiteral("odbc.ini")).toUtf8());
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchledger"));
        db.setDatabaseName(ledger);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral(
                       "CREATE TABLE SALES_LEDGER (ACCOUNT_REF TEXT, NAME TEXT, VAT_REG_NUMBER TEXT, ADDRESS_1 TEXT, "
                       "ADDRESS_2 TEXT, ADDRESS_3 TEXT, ADDRESS_4 TEXT, ADDRESS_5 TEXT, CONTACT_NAME TEXT, TRADE_CONTACT TEXT, "
                       "TELEPHONE TEXT, TELEPHONE_2 TEXT, FAX TEXT, E_MAIL TEXT, WEB_ADDRESS TEXT, LAST_PAYMENT_DATE TEXT, "
                       "BALANCE DOUBLE, CREDIT_LIMIT DOUBLE, TERMS TEXT, DEF_TAX_CODE TEXT)"));
        ok = ok && q.exec(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO SALES_LEDGER SELECT printf('ACC%05d', i), 'Customer ' || i || ' Ltd', 'GB' || i, "
                       "i || ' High Street', 'Old Town', 'Leeds', 'West Yorkshire', 'LS' || (i % 30) || ' 1AA', "
                       "'Jo Bloggs', 'Accounts', '0113 ' || i, '', '0113 9' || i, 'acc' || i || '@example.com', "
                       "'www.example.com', '2006-01-0' || (1 + i % 9), (i % 500) * 1.25, 1000.0, '30 Days', 'T1' FROM n")
                                    .arg(kAccounts));
        if (!ok) std::fprintf(stderr, "ledger: %s\n", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchledger"));
    return ok;
}

struct ImportRun {
    double readMs = 0, totalMs = 0;
};

ImportRun importCustomers()
{
    ImportRun r;
    QElapsedTimer t;
    AccountsLink::ImportProgress progress;
    // Called once the whole ledger has been read, before anything is mapped or written.
    progress.setMaximum = [&](int) { r.readMs = t.nsecsElapsed() / 1e6; };
    t.start();
    AccountsLink::ImportLedger(AccountsLink::Ledger::Customers, progress);
    r.totalMs = t.nsecsElapsed() / 1e6;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto *desktop = new BenchDesktop;
    Seams::install(std::unique_ptr<Seams::Provider>(desktop));
    bool boundsMet = true;
    try {
        Db::SetDataFolder(dir.path());
        Db::SetDBConnection();
        QElapsedTimer seed;
        seed.start();
        StockBench::populate();
        seedDocuments();
        std::printf("seeded %d units, %d invoices, %d released units, %d credits in %.1f s\n", StockBench::kUnits, kInvoices,
                    2 * kInvoices, kCredits, seed.elapsed() / 1000.0);

        std::vector<double> exportMs;
        for (int run = 0; run < kRuns; ++run) {
            resetDocuments();
            QElapsedTimer t;
            t.start();
            AccountsLink::SageExport();
            exportMs.push_back(t.nsecsElapsed() / 1e6);
            const int uploaded = Db::Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM invoice WHERE Status = 'Uploaded') + "
                                                           "(SELECT COUNT(*) FROM credits WHERE Status = 'Uploaded')"))
                                     .toInt();
            std::printf("export run %d: %.0f ms wall, %d lines, %d documents marked\n", run + 1, exportMs.back(),
                        lineCount(desktop->file), uploaded);
        }
        std::printf("export median %.0f ms (bound 3000 ms)\n\n", median(exportMs));
        boundsMet = median(exportMs) < 3000;

        if (!setUpLedger(dir.path())) return 1;
        Db::Run(QStringLiteral("INSERT INTO Global_Constants (Type, Name) VALUES ('SageODBC', 'Bench Ledger')"));
        AccountsLink::SageConnect();
        std::vector<double> fresh, overwritten;
        for (int run = 0; run < kRuns; ++run) {
            Db::Run(QStringLiteral("DELETE FROM Contacts"));
            const ImportRun a = importCustomers();
            const ImportRun b = importCustomers();
            fresh.push_back(a.totalMs);
            overwritten.push_back(b.totalMs);
            std::printf("import run %d: all new %.0f ms (reading %.0f ms), all overwritten %.0f ms (reading %.0f ms), %d contacts\n",
                        run + 1, a.totalMs, a.readMs, b.totalMs, b.readMs,
                        Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM Contacts")).toInt());
        }
        std::printf("import median: all new %.0f ms, all overwritten %.0f ms (bound 2000 ms each)\n", median(fresh),
                    median(overwritten));
        boundsMet = boundsMet && median(fresh) < 2000 && median(overwritten) < 2000;
    } catch (const AppError &e) {
        std::fprintf(stderr, "failed: %d %s\n", e.number(), qPrintable(e.description()));
        return 1;
    }
    AccountsLink::CloseLedgerConnection();
    Db::CloseConnections();
    if (!boundsMet) std::printf("a bound was missed\n");
    return desktop->messages == 0 && boundsMet ? 0 : 1;
}
