// Booking in, the purchase order list and the printed order, on the stock
// benchmark's shape of data: units spread over the lines of purchase order 1.
//   Finish's database work for one unit against 1,000,000 units in 20,000 lines and
//   against 10,000 units, both in lines of the same size (200 lines) and in the same
//   20,000 lines, with a raw sqlite3 twin of the same statements run alternately on
//   the same file. Finish recounts the unit's line, so only lines of one size show
//   how it grows with the file;
//   the list of 10,000 pending orders (query alone and the window's refresh);
//   a 200-line order laid out and written as PDF, reads included;
//   a multiple add of 20,000 units onto the stock benchmark's 1,000,000 units and onto a
//   new file, with its raw twin run alternately, while a second workstation reads all
//   along: the add's time, how long that workstation's longest read was held (at most
//   the add's commit) and the pages the add holds in memory until it commits.
#include "core/Currency.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "data/Dates.h"
#include "purchasing/BookIn.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POMainFrm.h"
#include "purchasing/ui/PurchaseOrderRpt.h"
#include "reports/ProgramPrinter.h"
#include "stock/StockValues.h"
#include "RawTwin.h"
#include "Reader.h"
#include "StockBenchData.h"

#include "Tally.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 20000;

void populate(int units, int lines)
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                 "INSERT INTO stock_batch (Batch_Code, Status, Category, Manufacturer, Model_Name, Model_Specification, "
                 "PO_No, Multi_Item, Direct, Quantity_available, Allocated, Faulty) "
                 "SELECT i, 'Complete', 'CAT' || (i % 10), 'ACME', 'M' || i, 'SPEC', 1, 'FALSE', 'FALSE', 0, 0, 0 FROM n"),
             {lines});
    Db::Exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                 "INSERT INTO stock_items (Barcode_No, Serial_No, Batch_Code, Category, Manufacturer, Model_Name, "
                 "Specification, Status, Location, PO_No, Allocated, Quantity, Multi_Item, Condition, Entry_Date) "
                 "SELECT 'BC' || i, 'SN' || i, 1 + (i % ?), 'CAT', 'ACME', 'M' || (1 + (i % ?)), 'SPEC', 'In Stock', "
                 "'SHELF', 1, 'FALSE', 1, 'FALSE', 'NEW', '2026-01-01' FROM n"),
             {units, lines, lines});
    tx.commit();
    Db::Exec(QStringLiteral("ANALYZE"));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

Purchasing::BookInEntry entry(int line, int serial)
{
    Purchasing::BookInEntry e;
    e.poNo = QStringLiteral("1");
    e.supplier = QStringLiteral("SUPP");
    e.user = QStringLiteral("bench");
    e.category = QStringLiteral("CAT");
    e.manufacturer = QStringLiteral("ACME");
    e.model = QStringLiteral("M%1").arg(line);
    e.specification = QStringLiteral("SPEC");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    e.serial = QStringLiteral("NEW%1").arg(serial);
    e.location = QStringLiteral("A1");
    e.cost = QStringLiteral("12.5");
    return e;
}

// The same statements through the sqlite3 C interface, prepared each time as the program does.
struct Raw {
    sqlite3 *db = nullptr;
    explicit Raw(const QString &path) { sqlite3_open(path.toUtf8().constData(), &db); sqlite3_busy_timeout(db, 5000); }
    ~Raw() { sqlite3_close(db); }
    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    // Runs one statement with text/int binds; returns whether it gave a row.
    bool run(const char *sql, std::initializer_list<QVariant> binds)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        int i = 1;
        for (const QVariant &b : binds) {
            if (b.typeId() == QMetaType::Int || b.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i++, b.toLongLong());
            else {
                const QByteArray t = b.toString().toUtf8();
                sqlite3_bind_text(st, i++, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        const bool row = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        return row;
    }
    void book(int line, int serial)
    {
        const QString model = QStringLiteral("M%1").arg(line), sn = QStringLiteral("RAW%1").arg(serial);
        exec("BEGIN IMMEDIATE");
        run("SELECT 1 FROM stock_items WHERE Manufacturer = ? AND Model_Name = ? AND Serial_No = ? LIMIT 1",
            {QStringLiteral("ACME"), model, sn});
        run("SELECT id, Batch_Code FROM stock_batch WHERE Model_Specification = ? AND Manufacturer = ? AND Model_Name = ? "
            "AND Batch_Code IS NOT NULL AND IFNULL(Status, '') <> 'Deleted' AND PO_No = ? ORDER BY id LIMIT 1",
            {QStringLiteral("SPEC"), QStringLiteral("ACME"), model, 1});
        run("INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Status, Batch_Code, PO_No) "
            "SELECT 'CAT', 'ACME', ?, ?, 'In Stock', ?, 1 WHERE NOT EXISTS (SELECT 1 FROM stock_items WHERE "
            "Manufacturer = 'ACME' AND Model_Name = ? AND Serial_No = ?)",
            {model, sn, line, model, sn});
        const qint64 id = sqlite3_last_insert_rowid(db);
        const QString barcode = QStringLiteral("%1-%2").arg(line).arg(QString::number(id, 16).toUpper());
        run("UPDATE stock_items SET Barcode_No = ? WHERE id = ? AND NOT EXISTS (SELECT 1 FROM stock_items WHERE "
            "Barcode_No = ?) AND NOT EXISTS (SELECT 1 FROM released_items WHERE Barcode_No = ?)",
            {barcode, id, barcode, barcode});
        run("INSERT INTO barcode (Barcode) VALUES (?)", {barcode});
        run(RawTwin::kRecount.c_str(), {line, line});
        exec("COMMIT");
    }
};

struct FinishFigures {
    double program = 0, raw = 0;
};

FinishFigures finishOn(int units, int lines)
{
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    populate(units, lines);
    Raw raw(Db::DatabasePath());
    std::vector<double> p, r;
    for (int i = 0; i < 200; ++i) {
        const int line = 1 + (i * 97) % lines;
        QElapsedTimer t;
        t.start();
        Purchasing::BookUnit(entry(line, i), QString());
        p.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        raw.book(line, i);
        r.push_back(t.nsecsElapsed() / 1e6);
    }
    Db::CloseConnections();
    return {median(p), median(r)};
}

constexpr int kAddUnits = 20000;
constexpr int kAddRounds = 5; // per side
constexpr qint64 kAddCategoryId = 3;

struct AddRound {
    double ms = 0;        // the whole add
    double commitMs = 0;  // from its last unit on: the recount and the commit
    double readMs = 0;    // the reading workstation's longest read meanwhile
    int refused = 0;      // its reads that failed
    qint64 cacheBytes = 0; // the connection's page cache at the last unit, before the commit
};

qint64 cacheUsed(sqlite3 *h)
{
    int used = 0, highest = 0;
    sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

AddRound programAdd(int round)
{
    Purchasing::BookInEntry e = entry(0, 0);
    e.category = QStringLiteral("MEMORY");
    e.model = QStringLiteral("MA%1").arg(round);
    e.serial.clear();
    AddRound a;
    double lastUnit = 0;
    Stock::Progress progress;
    QElapsedTimer t;
    progress.step = [&](int piece, const QString &) {
        if (piece != kAddUnits) return;
        lastUnit = t.nsecsElapsed() / 1e6;
        a.cacheBytes = cacheUsed(Db::Handle(Db::ControlCN()));
    };
    Reader reader(Db::DatabasePath().toStdString());
    t.start();
    const Purchasing::MultiResult r = Purchasing::BookSeveralUnits(e, kAddUnits, progress);
    a.ms = t.nsecsElapsed() / 1e6;
    a.readMs = reader.stop();
    a.refused = reader.refused();
    a.commitMs = a.ms - lastUnit;
    if (r.outcome != Purchasing::MultiOutcome::Booked || r.serials.size() != kAddUnits) std::printf("the add failed\n");
    return a;
}

void bindTexts(sqlite3_stmt *s, int from, std::initializer_list<std::string> texts)
{
    for (const std::string &t : texts) RawTwin::Raw::text(s, from++, t);
}

// The add's statements through the engine's own interface: a new line and its code,
// then for each unit the serial check, the unit, its barcode and its barcode row; the
// recount; one transaction.
AddRound rawAdd(RawTwin::Raw &raw, int round)
{
    using RawTwin::Raw;
    const std::string model = "RA" + std::to_string(round);
    AddRound a;
    Reader reader(Db::DatabasePath().toStdString());
    const double t0 = RawTwin::wallNow();
    raw.run("BEGIN IMMEDIATE");
    sqlite3_stmt *s = raw.stmt("SELECT id, Batch_Code, Quantity_available, Faulty, Cost_Price, Sales_Price FROM "
                               "stock_batch WHERE Model_Specification = ? AND Manufacturer = ? AND Model_Name = ? AND "
                               "Batch_Code IS NOT NULL AND IFNULL(Status, '') <> 'Deleted' ORDER BY id LIMIT 1");
    bindTexts(s, 1, {"SPEC", "ACME", model});
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("INSERT INTO stock_batch (Model_Name, Manufacturer, Model_Specification, Category, PO_No, Status, "
                 "Multi_Item, Direct) SELECT ?, ?, ?, ?, ?, ?, ?, ?");
    bindTexts(s, 1, {model, "ACME", "SPEC", "MEMORY"});
    sqlite3_bind_int64(s, 5, 1);
    bindTexts(s, 6, {"Complete", "FALSE", "FALSE"});
    raw.step(s);
    sqlite3_reset(s);
    const sqlite3_int64 lineId = sqlite3_last_insert_rowid(raw.handle());
    s = raw.stmt("SELECT id FROM categories WHERE Category = ?");
    bindTexts(s, 1, {"MEMORY"});
    const qint64 prefix = raw.step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_reset(s);
    const sqlite3_int64 batch = std::stoll(std::to_string(prefix) + std::to_string(lineId));
    s = raw.stmt("UPDATE stock_batch SET Batch_Code = ? WHERE id = ? AND NOT EXISTS (SELECT 1 FROM stock_batch WHERE "
                 "Batch_Code = ? AND id <> ?)");
    for (int i : {1, 3}) sqlite3_bind_int64(s, i, batch);
    for (int i : {2, 4}) sqlite3_bind_int64(s, i, lineId);
    raw.step(s);
    sqlite3_reset(s);
    sqlite3_stmt *check = raw.stmt("SELECT 1 WHERE EXISTS (SELECT 1 FROM stock_items WHERE Serial_No = ? AND "
                                   "+Batch_Code = ?) OR EXISTS (SELECT 1 FROM released_items WHERE Serial_No = ? "
                                   "AND +Batch_Code = ?)");
    sqlite3_stmt *unit = raw.stmt(
        "INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Specification, Status, Quantity, "
        "Multi_Item, Direct, Despatch_Status, Location, Engineer, Cosmetic_Damage, PO_No, Supplier_No, Grade, "
        "Condition, Allocated, Batch_Code, Entry_Date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)");
    sqlite3_stmt *code = raw.stmt("UPDATE stock_items SET Barcode_No = ? WHERE id = ? AND NOT EXISTS (SELECT 1 FROM "
                                  "stock_items WHERE Barcode_No = ?) AND NOT EXISTS (SELECT 1 FROM released_items "
                                  "WHERE Barcode_No = ?)");
    sqlite3_stmt *row = raw.stmt("INSERT INTO barcode (Barcode) VALUES (?)");
    const std::string batchText = std::to_string(batch);
    for (int piece = 1; piece <= kAddUnits; ++piece) {
        const std::string serial = model + batchText + std::to_string(piece);
        bindTexts(check, 1, {serial});
        sqlite3_bind_int64(check, 2, batch);
        bindTexts(check, 3, {serial});
        sqlite3_bind_int64(check, 4, batch);
        raw.step(check);
        sqlite3_reset(check);
        bindTexts(unit, 1, {"MEMORY", "ACME", model, serial, "SPEC", "In Stock"});
        sqlite3_bind_int64(unit, 7, 1);
        bindTexts(unit, 8, {"FALSE", "FALSE", "FALSE", "A1", "bench", "FALSE"});
        sqlite3_bind_int64(unit, 14, 1);
        bindTexts(unit, 15, {"SUPP", "A", "NEW", "FALSE"});
        sqlite3_bind_int64(unit, 19, batch);
        bindTexts(unit, 20, {Dates::StoredDateTime(QDateTime::currentDateTime()).toStdString()});
        raw.step(unit);
        sqlite3_reset(unit);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(raw.handle());
        const std::string barcode = Stock::GeneratedBarcode(batch, id).toStdString();
        bindTexts(code, 1, {barcode});
        sqlite3_bind_int64(code, 2, id);
        bindTexts(code, 3, {barcode, barcode});
        raw.step(code);
        sqlite3_reset(code);
        bindTexts(row, 1, {barcode});
        raw.step(row);
        sqlite3_reset(row);
    }
    const double lastUnit = RawTwin::wallNow();
    a.cacheBytes = cacheUsed(raw.handle());
    RawTwin::rawRecount(raw, batch);
    raw.run("COMMIT");
    const double end = RawTwin::wallNow();
    a.ms = (end - t0) * 1000;
    a.commitMs = (end - lastUnit) * 1000;
    a.readMs = reader.stop();
    a.refused = reader.refused();
    return a;
}

struct AddFigures {
    double ms = 0, rawMs = 0;  // medians
    AddRound held, rawHeld;    // the round whose read was held longest past its commit
    int refused = 0, rawRefused = 0; // reads that failed, over all rounds
    std::vector<std::string> unlike; // the twin's statements that are not the program's
    qint64 cacheBytes = 0, cacheAfterBytes = 0, rawCacheBytes = 0;
    qint64 populatePeakBytes = 0; // the engine's memory at its highest while the 1,000,000 units went in
};

// Onto the stock benchmark's units, or onto a new file (which, as the program's files,
// has no statistics for the planner).
AddFigures multipleAdd(bool onStock)
{
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    AddFigures f;
    if (onStock) {
        sqlite3_int64 now = 0, peak = 0;
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 1);
        StockBench::populate();
        sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &peak, 0);
        f.populatePeakBytes = peak;
    }
    Db::Run(QStringLiteral("INSERT INTO categories (id, Category) VALUES (?, 'MEMORY')"), {kAddCategoryId});
    RawTwin::Raw raw(Db::DatabasePath().toStdString());
    std::vector<double> p, r;
    for (int round = 0; round < kAddRounds; ++round) {
        const AddRound a = programAdd(round);
        p.push_back(a.ms);
        const auto longer = [round](const AddRound &x, const AddRound &held) {
            return round == 0 || x.readMs - x.commitMs > held.readMs - held.commitMs;
        };
        if (longer(a, f.held)) f.held = a;
        f.cacheBytes = std::max(f.cacheBytes, a.cacheBytes);
        f.cacheAfterBytes = std::max(f.cacheAfterBytes, cacheUsed(Db::Handle(Db::ControlCN())));
        const AddRound b = rawAdd(raw, round);
        r.push_back(b.ms);
        if (longer(b, f.rawHeld)) f.rawHeld = b;
        f.rawCacheBytes = std::max(f.rawCacheBytes, b.cacheBytes);
        f.refused += a.refused;
        f.rawRefused += b.refused;
    }
    f.unlike = RawTwin::notTheProgramsOwn(raw, Db::Handle(Db::ControlCN()));
    Db::CloseConnections();
    f.ms = median(p);
    f.rawMs = median(r);
    return f;
}

double mib(qint64 bytes) { return bytes / (1024.0 * 1024.0); }

void printAdd(const char *onto, const AddFigures &add)
{
    std::printf("Multiple add, %d units onto %s, median: %.2f ms (raw %.2f ms)\n", kAddUnits, onto, add.ms, add.rawMs);
    std::printf("  a second workstation's longest read: %.2f ms beside a recount and commit of %.2f ms (raw %.2f ms "
                "beside %.2f ms); %d reads failed (raw %d)\n",
                add.held.readMs, add.held.commitMs, add.rawHeld.readMs, add.rawHeld.commitMs, add.refused, add.rawRefused);
    for (const std::string &text : add.unlike) std::printf("  the twin's statement is not the program's: %s\n", text.c_str());
    std::printf("  page cache at the last unit: %.1f MiB (raw %.1f MiB), after the commit %.1f MiB\n", mib(add.cacheBytes),
                mib(add.rawCacheBytes), mib(add.cacheAfterBytes));
}

void tallyAdd(BenchBounds::Tally &tally, const char *onto, const AddFigures &add)
{
    const std::string what = std::string("Multiple add onto ") + onto;
    tally.Ratio((what + ", to its raw twin").c_str(), add.ms, add.rawMs, 1.1);
    if (!add.unlike.empty()) tally.Missed((what + ": the twin's statements").c_str(), double(add.unlike.size()), "not the program's");
    // Readers wait for the add's commit only, never for the add itself.
    tally.Millis((what + ": longest read beside it").c_str(), add.held.readMs, add.held.commitMs + 50);
    if (add.refused > 0) tally.Missed((what + ": reads beside it").c_str(), add.refused, "some failed");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Seams::install(nullptr);

    const FinishFigures sameLines = finishOn(10000, 10000 / (1000000 / kLines));
    const FinishFigures thinLines = finishOn(10000, kLines);
    const FinishFigures big = finishOn(1000000, kLines);
    std::printf("Finish, one unit, median: 1,000,000 units in %d lines %.2f ms (raw %.2f ms)\n", kLines, big.program,
                big.raw);
    std::printf("  10,000 units in lines of the same size: %.2f ms (raw %.2f ms); ratio %.2f (raw %.2f)\n",
                sameLines.program, sameLines.raw, big.program / sameLines.program, big.raw / sameLines.raw);
    std::printf("  10,000 units in %d lines: %.2f ms (raw %.2f ms); ratio %.2f (raw %.2f)\n", kLines,
                thinLines.program, thinLines.raw, big.program / thinLines.program, big.raw / thinLines.raw);

    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    {
        Db::TransactionGuard tx;
        Db::Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                                "INSERT INTO purchase_order (PO_Date, Supplier_No, Status, Net, Tax, Gross, Currency, "
                                "Delivery_Date) SELECT '2026-12-01 10:00:00', 'SUP' || (i % 50), CASE WHEN i % 6 = 0 "
                                "THEN 'Complete' ELSE 'Pending' END, '100', '17.5', '117.5', 'GBP', '2026-12-20' FROM n"));
        Db::Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                                "INSERT INTO purchase_order_items (PO_No, Category, Manufacturer, Model_No, Specification, "
                                "Quantity, Unit_Price, Total_Price, Stock_Code) SELECT 1, 'LAPTOP', 'ACME', 'X' || i, "
                                "'A description of the line that wraps once or twice in its box', 2, '12.5', '25', "
                                "'SC' || i FROM n"));
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Status = 'Pending' WHERE PO_No = 1"));
        tx.commit();
    }
    const int pending = Db::Scalar(QStringLiteral("SELECT count(*) FROM purchase_order WHERE Status = 'Pending'")).toInt();
    std::vector<double> q, w, pdf;
    POMainFrm list;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer t;
        t.start();
        const auto rows = Purchasing::ListOrders(QStringLiteral("Pending"));
        q.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        list.RefreshList();
        w.push_back(t.nsecsElapsed() / 1e6);
    }
    const QString pdfPath = dir.filePath(QStringLiteral("po.pdf"));
    Reports::PrinterSetup setup;
    setup.pdfFile = pdfPath;
    Reports::ProgramPrinterScope printer(setup);
    int pages = 0;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        const Reports::Document doc = Reports::Layout(*Purchasing::PurchaseOrderReport(1));
        Reports::WritePdf(doc, pdfPath);
        pdf.push_back(t.nsecsElapsed() / 1e6);
        pages = int(doc.pages.size());
    }
    std::printf("List of %d pending orders: query %.2f ms, window refresh %.2f ms (medians)\n", pending, median(q),
                median(w));
    std::printf("200-line order (%d pages) to PDF, reads included: %.2f ms (median)\n", pages, median(pdf));
    Db::CloseConnections();

    const AddFigures stockAdd = multipleAdd(true);
    const AddFigures newAdd = multipleAdd(false);
    printAdd("1,000,000 units", stockAdd);
    std::printf("  the 1,000,000 units going in, in one transaction: %.1f MiB at the most\n",
                mib(stockAdd.populatePeakBytes));
    printAdd("a new file", newAdd);

    BenchBounds::Tally tally;
    tally.Ratio("Finish, 1,000,000 units, to its raw twin", big.program, big.raw, 3.0);
    // Finish recounts one line: against lines of one size it must not grow with the file.
    tally.Ratio("Finish, 1,000,000 units, to 10,000 in lines of one size", big.program, sameLines.program, 3.0);
    tally.Millis("pending list, window refresh", median(w), 15000);
    tally.Millis("200-line order to PDF", median(pdf), 4000);
    tallyAdd(tally, "1,000,000 units", stockAdd);
    tallyAdd(tally, "a new file", newAdd);
    return tally.ExitCode();
}
