// The accounts link on a database holding 1,000,000 units in 20,000 lines: the
// transactions export of 40,000 invoices (goods and carriage lines, two released units
// each) and 20,000 credits, marks included (100,000 lines), through the program and
// through raw sqlite3 twins of its statements (at the engine's defaults and at the
// program's settings) that write the same bytes as the core's whole-file writer does,
// the three taking turns, each run on a fresh copy of one file; and the customer import
// of 10,000 ledger accounts through a SQLite ODBC data source, all new and then all
// overwritten, with its reading phase apart. Prints each run and the bounds.
#include "QuietDesktop.h"
#include "RawTwin.h"
#include "StockBenchData.h"
#include "accountslink/Exports.h"
#include "accountslink/ImportFiles.h"
#include "accountslink/Ledger.h"
#include "accountslink/SageImport.h"
#include "data/AppError.h"
#include "data/Database.h"
#include "data/ProcessMemory.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Each invoice brings one sales order and two released units, so 40,000 here means 80,000 goods
// lines; with the 20,000 credits that makes the 100,000 lines named in the printed labels. Those
// labels are plain text and don't follow these constants.
constexpr int kInvoices = 40000;
constexpr int kCredits = 20000;
constexpr int kAccounts = 10000;
// Odd, so that the median is a run that took place: the second of three once sorted.
constexpr int kRuns = 3;
constexpr int kExportRounds = 15; // per side: the median of 5 swung by up to 0.6 of the ratio from run to run
constexpr double kExportRatioBound = 1.25; // to the better twin, wall and CPU

// Answers the save dialog with the name it proposes, a new file each run (an export
// never replaces an earlier one's file); says every message on stderr.
class BenchDesktop : public QuietDesktop {
public:
    // The path last proposed; main reads it after an export to open the file and count its lines.
    QString file;
    // One message is enough to turn the exit code to 1, even with every bound met.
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
    // The clock stands still, so main can work out the twin's file name with
    // TransactionsFileName(now()) and give it the same moment the program sees.
    QDateTime now() override { return QDateTime(QDate(2006, 1, 9), QTime(14, 5)); }
};

// Fills the four document tables in bulk, one recursive count per table, all in one transaction.
// Everything the export selects on is left at 'Complete', so each row seeded here is due for
// export.
void seedDocuments()
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    Db::TransactionGuard tx;
    // The amounts agree with each other: 200 + 35 + 10 + 1.75 = 246.75. Customers repeat every
    // 1,000 orders, which gives each of them 40.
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
    // Whole-number division pairs the units: 1 and 2 go to order 1, 3 and 4 to order 2, and 79,999
    // and 80,000 to order 40,000. Odd units are laptops and even ones monitors, so an order holds
    // one of each.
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
    // Run after the commit so that the statistics cover the rows just added. They are stored in
    // the database file, so each copy made of it carries them too.
    Db::Run(QStringLiteral("ANALYZE"));
}

// ---- the export's raw twin ---------------------------------------------------

using RawTwin::Raw;

// What the twin binds and writes, made before its timing: the bytes the program wrote
// on an earlier copy, their hash, and this copy's paths.
struct TwinInput {
    QByteArray bytes;
    // Paths as the file system's own bytes. They change with every copy, while the bytes and the
    // hash are set once.
    std::string hash, folder, finalPath, workingPath;
};

// The third parameter switches the upper limit: 0 looks at rows of any id, and another value only
// at rows with a lower id than that.
const std::string kRowHolding = "SELECT Computer FROM export_in_flight WHERE Final_File = ? AND id <> ? AND (? = 0 OR id < ?) "
                                "ORDER BY id LIMIT 1";

// Binds the one limit twice, as parameters 3 and 4 are separate question marks. Called with 0 and
// 0 it looks for any export holding the path; called with an id twice it looks only for earlier
// ones.
void rowHolding(Raw &raw, const std::string &path, sqlite3_int64 except, sqlite3_int64 before)
{
    sqlite3_stmt *s = raw.stmt(kRowHolding);
    Raw::text(s, 1, path);
    sqlite3_bind_int64(s, 2, except);
    sqlite3_bind_int64(s, 3, before);
    sqlite3_bind_int64(s, 4, before);
    raw.once(s);
}

// A write whose affected-row count the program checks.
void runOne(Raw &raw, sqlite3_stmt *s)
{
    raw.step(s);
    // The count belongs to the latest completed write on the connection, so it has to be read
    // before another write runs. It is 0 when the WHERE clause matched nothing, and the exception
    // then carries the statement's text.
    if (sqlite3_changes(raw.handle()) != 1) throw std::runtime_error(sqlite3_sql(s));
    sqlite3_reset(s);
}

// The core's whole-file writer's steps: a new file beside the target, the bytes, the
// file synced, closed and renamed, the folder synced.
void writeWhole(const std::string &folder, const std::string &target, const QByteArray &bytes)
{
    // Made in the target's own folder, since a rename replaces a name in one step only within one
    // file system.
    const std::string temp = folder + "/~twin.tmp";
    // O_EXCL refuses a file that is already there, so a leftover under this name stops the run
    // instead of being written over.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("the twin's file could not be made");
    const char *at = bytes.constData();
    size_t left = size_t(bytes.size());
    // A write may take fewer bytes than it was given, so the loop moves on by what was stored and
    // asks again for the rest.
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n <= 0) throw std::runtime_error("the twin's file could not be written");
        at += n;
        left -= size_t(n);
    }
    // The order matters: the bytes are on disk before the final name points at them. The chain
    // stops at the first step that fails, so an unsynced file is never renamed.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
        throw std::runtime_error("the twin's file could not be stored");
    // The rename is an entry in the folder, and syncing the folder is what makes that entry last.
    // This step is best effort: a folder that can't be opened is passed over.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// The export's statements in the program's order, and its file written once.
long rawExport(Raw &raw, const TwinInput &in)
{
    // Adds up what the rows yield and is returned to main, which prints it, so the compiler can't
    // drop the reads as unused.
    long sum = 0;
    // Nothing half done to finish first; the name proposed, then the name chosen, free.
    sqlite3_stmt *s = raw.stmt("SELECT id FROM export_in_flight ORDER BY id");
    while (raw.step(s) == SQLITE_ROW) sum += RawTwin::readRow(s);
    sqlite3_reset(s);
    rowHolding(raw, in.finalPath, 0, 0);
    rowHolding(raw, in.finalPath, 0, 0);

    // A transaction of its own: the row announcing the export is committed before anything is
    // marked or any file is made.
    raw.begin();
    s = raw.stmt("INSERT INTO export_in_flight (Computer, Final_File, State) VALUES (?, ?, ?)");
    Raw::text(s, 1, "BENCH");
    Raw::text(s, 2, in.finalPath);
    Raw::text(s, 3, "Writing");
    raw.once(s);
    // Read at once, because the inserts into export_documents further down change the connection's
    // last row id.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(raw.handle());
    // A second statement, as in the program; the row is found again by the id just read.
    s = raw.stmt("UPDATE export_in_flight SET Working_File = ? WHERE id = ?");
    Raw::text(s, 1, in.workingPath);
    sqlite3_bind_int64(s, 2, id);
    raw.once(s);
    raw.commit();

    // The long transaction: the reads, the file, every mark and every document record fall between
    // this and the next commit, so the marks take effect together or not at all.
    raw.begin();
    // The old state is part of the condition, so a row no longer at 'Writing' gives a count of 0
    // and runOne throws.
    s = raw.stmt("UPDATE export_in_flight SET State = ? WHERE id = ? AND State = ?");
    Raw::text(s, 1, "Marked");
    sqlite3_bind_int64(s, 2, id);
    Raw::text(s, 3, "Writing");
    runOne(raw, s);
    // Passing the new id as both arguments leaves out this export's own row and everything after
    // it. On a fresh copy nothing is left to find.
    rowHolding(raw, in.finalPath, id, id);
    // Holds what marking needs once the SELECT is over, the order's former status included.
    struct Invoice {
        sqlite3_int64 no, order;
        std::string orderStatus;
    };
    // The rows are gathered first and marked later: the marking changes Status, the very column
    // these SELECTs filter on.
    std::vector<Invoice> invoices;
    std::vector<sqlite3_int64> credits;
    s = raw.stmt("SELECT i.Invoice_No, i.Sales_Order_No, i.Invoice_Date, s.Customer_No, s.Net, s.Tax, s.Carriage_Net, "
                 "s.Carriage_Tax, s.Surcharge, s.Tax_Code, s.Status FROM invoice i JOIN sales_order s ON s.Sales_Order_No = "
                 "i.Sales_Order_No WHERE i.Status = 'Complete' ORDER BY i.rowid");
    while (raw.step(s) == SQLITE_ROW) {
        sum += RawTwin::readRow(s);
        // Column 10 is the order's Status, counting from 0. SQLite's text pointer lasts only until
        // the next step, hence the copy into a string. The status must not be NULL; the seed sets
        // it on every order.
        invoices.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1),
                            reinterpret_cast<const char *>(sqlite3_column_text(s, 10))});
    }
    sqlite3_reset(s);
    // Read in one pass for all orders instead of once per invoice; on the seeded data it returns
    // 80,000 rows.
    s = raw.stmt("SELECT r.Sales_Order_No, r.Manufacturer, r.Category, r.Quantity FROM released_items r WHERE "
                 "r.Sales_Order_No IN (SELECT i.Sales_Order_No FROM invoice i WHERE i.Status = 'Complete') ORDER BY r.rowid");
    while (raw.step(s) == SQLITE_ROW) sum += RawTwin::readRow(s);
    sqlite3_reset(s);
    s = raw.stmt("SELECT Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, Tax_Code FROM credits "
                 "WHERE Status = 'Complete' ORDER BY rowid");
    while (raw.step(s) == SQLITE_ROW) {
        sum += RawTwin::readRow(s);
        credits.push_back(sqlite3_column_int64(s, 0));
    }
    sqlite3_reset(s);

    // Written after the reads and before the marks, with the transaction still open, so the
    // documents are committed as 'Uploaded' only once the file is synced and in place.
    writeWhole(in.folder, in.finalPath, in.bytes);

    // Notes a marked document with the status it had before, under this export's id. SQLITE_STATIC
    // holds for the name because the callers pass string literals, which outlive the statement.
    auto record = [&](const char *document, sqlite3_int64 no, const std::string &previous) {
        sqlite3_stmt *r = raw.stmt("INSERT INTO export_documents (Export_Id, Document, Document_No, Previous_Status) VALUES "
                                   "(?, ?, ?, ?)");
        sqlite3_bind_int64(r, 1, id);
        sqlite3_bind_text(r, 2, document, -1, SQLITE_STATIC);
        sqlite3_bind_int64(r, 3, no);
        Raw::text(r, 4, previous);
        raw.once(r);
    };
    // Each mark must change exactly one row; a document that is missing or no longer 'Complete'
    // ends the run through runOne.
    auto mark = [&](const std::string &sql, sqlite3_int64 no) {
        sqlite3_stmt *m = raw.stmt(sql);
        sqlite3_bind_int64(m, 1, no);
        runOne(raw, m);
    };
    // Unlike the two below, this asks for no former status: an order may stand at any, here 'In
    // Despatch', and that status is saved by record.
    static const std::string markOrder = "UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ?";
    static const std::string markInvoice = "UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete'";
    static const std::string markCredit = "UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = ? AND Status = 'Complete'";
    static const std::string complete = "Complete";
    // Lets an order be marked once however many invoices name it, as insert().second is true only
    // the first time. In the seeded data each order has one invoice, so the marks come to 40,000
    // orders, 40,000 invoices and 20,000 credits.
    std::unordered_set<sqlite3_int64> orders;
    for (const Invoice &inv : invoices) {
        if (orders.insert(inv.order).second) {
            mark(markOrder, inv.order);
            record("sales_order", inv.order, inv.orderStatus);
        }
        mark(markInvoice, inv.no);
        record("invoice", inv.no, complete);
    }
    for (const sqlite3_int64 no : credits) {
        mark(markCredit, no);
        record("credits", no, complete);
    }
    // Size and hash join the same commit as the marks. The hash was worked out before the timing,
    // so the twin spends no time on hashing.
    s = raw.stmt("UPDATE export_in_flight SET File_Size = ?, File_Hash = ? WHERE id = ?");
    sqlite3_bind_int64(s, 1, in.bytes.size());
    Raw::text(s, 2, in.hash);
    sqlite3_bind_int64(s, 3, id);
    raw.once(s);
    raw.commit();

    // The file in place: the export's row and its documents go.
    raw.begin();
    // The documents go before the row they refer to, all in a third transaction; for the seeded
    // data that is 100,000 records.
    s = raw.stmt("DELETE FROM export_documents WHERE Export_Id = ?");
    sqlite3_bind_int64(s, 1, id);
    raw.once(s);
    s = raw.stmt("DELETE FROM export_in_flight WHERE id = ?");
    sqlite3_bind_int64(s, 1, id);
    raw.once(s);
    raw.commit();
    return sum + long(invoices.size() + credits.size());
}

// Counts line endings, so a last line without one is not counted. A file that can't be opened
// gives -1, which can't be mistaken for an empty one.
int lineCount(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(f.readAll().count("\r\n"));
}

// Takes the first folder that has the driver. Failing that it gives the bare file name, leaving
// the search to the system's library loader.
QString driverPath()
{
    for (const char *dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
        const QString p = QDir(QLatin1String(dir)).filePath(QStringLiteral("libsqlite3odbc.so"));
        if (QFile::exists(p)) return p;
    }
    return QStringLiteral("libsqlite3odbc.so");
}

// Replaces what the file held. False means that it couldn't be opened or written, and setUpLedger
// then gives up.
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
    // The driver manager takes the folder of odbcinst.ini from ODBCSYSINI and the data source file
    // from ODBCINI, so both have to be set before the first ODBC connection is made.
    qputenv("ODBCSYSINI", folder.toUtf8());
    qputenv("ODBCINI", QDir(folder).filePath(QStringLiteral("odbc.ini")).toUtf8());
    bool ok = true;
    {
        // Kept in an inner block so that the connection object and its query are gone before
        // removeDatabase; Qt warns of a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchledger"));
        db.setDatabaseName(ledger);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral(
                       "CREATE TABLE SALES_LEDGER (ACCOUNT_REF TEXT, NAME TEXT, VAT_REG_NUMBER TEXT, ADDRESS_1 TEXT, "
                       "ADDRESS_2 TEXT, ADDRESS_3 TEXT, ADDRESS_4 TEXT, ADDRESS_5 TEXT, CONTACT_NAME TEXT, TRADE_CONTACT TEXT, "
                       "TELEPHONE TEXT, TELEPHONE_2 TEXT, FAX TEXT, E_MAIL TEXT, WEB_ADDRESS TEXT, LAST_PAYMENT_DATE TEXT, "
                       "BALANCE DOUBLE, CREDIT_LIMIT DOUBLE, TERMS TEXT, DEF_TAX_CODE TEXT)"));
        // arg() fills the lowest-numbered marker, so %1 takes the count and the %05d meant for
        // SQL's printf stays: account 7 becomes ACC00007. The day 1 + i % 9 runs from 1 to 9,
        // which keeps the date at two digits after the fixed 0.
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

// Both times run from the same start, so the reading is a part of the total and not an addition to
// it.
struct ImportRun {
    double readMs = 0, totalMs = 0;
};

ImportRun importCustomers()
{
    ImportRun r;
    QElapsedTimer t;
    // The callback below holds references to this function's locals, so progress must not be used
    // after it returns.
    AccountsLink::ImportProgress progress;
    // Called once the whole ledger has been read, before anything is mapped or written.
    progress.setMaximum = [&](int) { r.readMs = t.nsecsElapsed() / 1e6; };
    t.start();
    AccountsLink::ImportLedger(AccountsLink::Ledger::Customers, progress);
    r.totalMs = t.nsecsElapsed() / 1e6;
    return r;
}

// Sorts its own copy, leaving the caller's order alone. The list must not be empty; with an even
// count it gives the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The installed provider is owned by the unique_ptr; this plain pointer is kept to read the
    // file name and the message count.
    auto *desktop = new BenchDesktop;
    Seams::install(std::unique_ptr<Seams::Provider>(desktop));
    bool boundsMet = true;
    try {
        QTemporaryDir masterDir;
        Db::SetDataFolder(masterDir.path());
        Db::SetDBConnection();
        QElapsedTimer seed;
        seed.start();
        StockBench::populate();
        seedDocuments();
        std::printf("seeded %d units, %d invoices, %d released units, %d credits in %.1f s\n", StockBench::kUnits, kInvoices,
                    2 * kInvoices, kCredits, seed.elapsed() / 1000.0);
        // Kept now, because DatabasePath() follows the data folder and will point at a copy as
        // soon as freshCopy has run.
        const QString master = Db::DatabasePath();
        // Closed before the first copy is taken, so that no connection still has changes waiting
        // outside the file.
        Db::CloseConnections();

        // Every run, the program's and each twin's, on a fresh copy of the one file.
        auto freshCopy = [&](const QTemporaryDir &copyDir) {
            // Moves the program's data folder to the copy, which is why DatabasePath() on the next
            // line is already the destination.
            Db::SetDataFolder(copyDir.path());
            StockBench::copyOnDisk(master, Db::DatabasePath());
        };
        // After a full export this is 60,000: 40,000 invoices and 20,000 credits. The orders are
        // marked too but not counted.
        auto marked = [] {
            return Db::Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM invoice WHERE Status = 'Uploaded') + "
                                             "(SELECT COUNT(*) FROM credits WHERE Status = 'Uploaded')"))
                .toInt();
        };
        // The program's file, written once beforehand, is what each twin writes.
        TwinInput input;
        {
            QTemporaryDir copyDir;
            freshCopy(copyDir);
            Db::SetDBConnection();
            AccountsLink::SageExport();
            QFile written(desktop->file);
            if (!written.open(QIODevice::ReadOnly)) throw std::runtime_error("the export wrote no file");
            input.bytes = written.readAll();
            input.hash = QCryptographicHash::hash(input.bytes, QCryptographicHash::Sha256).toHex().toStdString();
            std::printf("export, beforehand: %d lines, %d documents marked, %lld bytes\n", lineCount(desktop->file),
                        marked(), qint64(input.bytes.size()));
            Db::CloseConnections();
        }
        RawTwin::Trio trio;
        // twinTexts holds the statements of the latest twin run; unlike gathers, without repeats,
        // those found not to be the program's.
        std::vector<std::string> twinTexts, unlike;
        long sink = 0;
        for (int round = 0; round < kExportRounds; ++round)
            for (int place = 0; place < RawTwin::kSides; ++place) {
                // The side depends on the round as well as the place, so the sides don't keep one
                // fixed order.
                const int side = RawTwin::sideAt(round, place);
                QTemporaryDir copyDir;
                freshCopy(copyDir);
                if (side == RawTwin::ProgramSide) {
                    // Opened before the timing starts, so the figure covers the export alone; the
                    // twin's connection below is likewise made outside it.
                    Db::SetDBConnection();
                    trio.add(side, RawTwin::timed([] { AccountsLink::SageExport(); }));
                    std::printf("export round %d, program: %d lines, %d documents marked\n", round + 1,
                                lineCount(desktop->file), marked());
                    // Has to run while the program's connection is open, as it looks at that
                    // handle. Until a twin has run there are no texts to compare.
                    for (const std::string &text : RawTwin::notTheProgramsOwn(twinTexts, Db::Handle(Db::ControlCN())))
                        if (std::find(unlike.begin(), unlike.end(), text) == unlike.end()) unlike.push_back(text);
                    Db::CloseConnections();
                } else {
                    input.folder = QFile::encodeName(copyDir.path()).toStdString();
                    input.finalPath = input.folder + "/" + AccountsLink::TransactionsFileName(desktop->now()).toStdString();
                    input.workingPath = input.folder + "/~twin.BENCH.1.exporting";
                    Raw raw(QFile::encodeName(Db::DatabasePath()).toStdString(), RawTwin::twinSettings(side));
                    trio.add(side, RawTwin::timed([&] { sink += rawExport(raw, input); }));
                    // Checked after the clock has stopped. A missing file has size 0 and fails
                    // here too.
                    if (QFileInfo(QString::fromStdString(input.finalPath)).size() != input.bytes.size())
                        throw std::runtime_error("the twin's file is not the program's");
                    twinTexts = raw.texts();
                }
            }
        for (const std::string &text : unlike) std::printf("the twin's statement is not the program's: %s\n", text.c_str());
        std::printf("\n");
        RawTwin::printTrio("transactions export, 100,000 lines", trio, "ms", 1e3);
        const double exportMs = trio.at(RawTwin::ProgramSide).wall * 1e3;
        // Three conditions at once: a median under 3000 ms, a ratio of at most 1.25 and no unlike
        // statement. A ratio of 1.3 fails even when the export takes 900 ms.
        const bool exportMet = exportMs < 3000 && trio.worstRatio() <= kExportRatioBound && unlike.empty();
        std::printf("%-44s %7.0f ms (bound 3000 ms); to the better twin %.2fx wall, %.2fx CPU (bound %.2fx)  %s\n\n",
                    "transactions export, median", exportMs, trio.wallRatio(), trio.cpuRatio(), kExportRatioBound,
                    exportMet ? "yes" : "NO");
        std::fprintf(stderr, "(%ld)\n", sink);
        boundsMet = exportMet;

        // The import on the master file.
        Db::SetDataFolder(masterDir.path());
        Db::SetDBConnection();
        if (!setUpLedger(dir.path())) return 1;
        // The name has to match the section written to odbc.ini, and the row is in place before
        // SageConnect is called.
        Db::Run(QStringLiteral("INSERT INTO Global_Constants (Type, Name) VALUES ('SageODBC', 'Bench Ledger')"));
        AccountsLink::SageConnect();
        std::vector<double> fresh, overwritten;
        for (int run = 0; run < kRuns; ++run) {
            // Emptying the table makes the first import insert all 10,000 accounts; the second
            // then meets the same accounts and overwrites them.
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
        // Joined with the export's result, so a good import can't hide an export that missed its
        // bound.
        boundsMet = boundsMet && median(fresh) < 2000 && median(overwritten) < 2000;
    } catch (const AppError &e) {
        std::fprintf(stderr, "failed: %d %s\n", e.number(), qPrintable(e.description()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    AccountsLink::CloseLedgerConnection();
    Db::CloseConnections();
    if (!boundsMet) std::printf("a bound was missed\n");
    // Reads as (no messages and bounds met) ? 0 : 1. A message fails the run without the line
    // above being printed, but its text is already on stderr.
    return desktop->messages == 0 && boundsMet ? 0 : 1;
}
