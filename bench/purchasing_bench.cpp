// Booking in, the purchase order list and the printed order, on the stock
// benchmark's shape of data: units spread over the lines of purchase order 1.
//   Finish's database work for one unit against 1,000,000 units in 20,000 lines and
//   against 10,000 units, both in lines of the same size (200 lines) and in the same
//   20,000 lines, with raw sqlite3 twins of the same statements (at the engine's
//   defaults and at the program's settings) taking turns with it on the same file.
//   Finish recounts the unit's line, so only lines of one size show how it grows with
//   the file;
//   the list of 10,000 pending orders (query alone and the window's refresh);
//   a 200-line order laid out and written as PDF, reads included;
//   a multiple add of 20,000 units onto the stock benchmark's 1,000,000 units and onto a
//   new file, with its raw twins taking turns with it, each on a fresh copy of one file,
//   while a second workstation reads all along: the add's time, how long that workstation's longest read was held (at most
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
#include "BookInEntry.h"
#include "RawTwin.h"
#include "Reader.h"
#include "StockBenchData.h"

#include "Tally.h"
#include "data/ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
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

void bindTexts(sqlite3_stmt *s, int from, std::initializer_list<std::string> texts)
{
    for (const std::string &t : texts) RawTwin::Raw::text(s, from++, t);
}

// A unit's texts and its line, made before the timing.
struct Booking {
    int line = 0;
    std::string model, serial;
};

// The same statements through the sqlite3 C interface, kept prepared as the program keeps
// its own. The unit's barcode is made from the row the insert is to take, read before the
// timing.
void rawBook(RawTwin::Raw &raw, const Booking &b, const std::string &barcode, sqlite3_int64 expectedId)
{
    using RawTwin::Raw;
    raw.begin();
    sqlite3_stmt *s = raw.stmt("SELECT 1 FROM stock_items WHERE Manufacturer = ? AND Model_Name = ? AND Serial_No = ? LIMIT 1");
    bindTexts(s, 1, {"ACME", b.model, b.serial});
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("SELECT id, Batch_Code FROM stock_batch WHERE Model_Specification = ? AND Manufacturer = ? AND "
                 "Model_Name = ? AND Batch_Code IS NOT NULL AND IFNULL(Status, '') <> 'Deleted' AND PO_No = ? ORDER BY id "
                 "LIMIT 1");
    bindTexts(s, 1, {"SPEC", "ACME", b.model});
    sqlite3_bind_int64(s, 4, 1);
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("INSERT INTO stock_items (Category, Manufacturer, Model_Name, Serial_No, Status, Batch_Code, PO_No) "
                 "SELECT 'CAT', 'ACME', ?, ?, 'In Stock', ?, 1 WHERE NOT EXISTS (SELECT 1 FROM stock_items WHERE "
                 "Manufacturer = 'ACME' AND Model_Name = ? AND Serial_No = ?)");
    bindTexts(s, 1, {b.model, b.serial});
    sqlite3_bind_int64(s, 3, b.line);
    bindTexts(s, 4, {b.model, b.serial});
    raw.step(s);
    sqlite3_reset(s);
    if (sqlite3_last_insert_rowid(raw.handle()) != expectedId) throw std::runtime_error("the unit took another row");
    s = raw.stmt("UPDATE stock_items SET Barcode_No = ? WHERE id = ? AND NOT EXISTS (SELECT 1 FROM stock_items WHERE "
                 "Barcode_No = ?) AND NOT EXISTS (SELECT 1 FROM released_items WHERE Barcode_No = ?)");
    bindTexts(s, 1, {barcode});
    sqlite3_bind_int64(s, 2, expectedId);
    bindTexts(s, 3, {barcode, barcode});
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("INSERT INTO barcode (Barcode) VALUES (?)");
    bindTexts(s, 1, {barcode});
    raw.step(s);
    sqlite3_reset(s);
    RawTwin::rawRecount(raw, b.line);
    raw.commit();
}

sqlite3_int64 nextUnitId()
{
    return Db::Scalar(QStringLiteral("SELECT coalesce(max(id), 0) + 1 FROM stock_items")).toLongLong();
}

struct FinishFigures {
    RawTwin::Trio trio; // milliseconds
};

FinishFigures finishOn(int units, int lines)
{
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    populate(units, lines);
    RawTwin::Raw engineTwin(Db::DatabasePath().toStdString(), RawTwin::Settings::Engine);
    RawTwin::Raw programTwin(Db::DatabasePath().toStdString(), RawTwin::Settings::Program);
    RawTwin::Raw *twins[RawTwin::kSides] = {nullptr, &engineTwin, &programTwin};
    FinishFigures f;
    for (int i = 0; i < 201; ++i) {
        const int line = 1 + (i * 97) % lines;
        for (int place = 0; place < RawTwin::kSides; ++place) {
            const int side = RawTwin::sideAt(i, place);
            const int serial = i * RawTwin::kSides + side;
            const Purchasing::BookInEntry e = BenchBookIn::entry(line, serial);
            const Booking b{line, "M" + std::to_string(line), "RAW" + std::to_string(serial)};
            const sqlite3_int64 id = nextUnitId();
            const std::string barcode = Stock::GeneratedBarcode(line, id).toStdString();
            const RawTwin::Time t = RawTwin::timed([&] {
                if (side == RawTwin::ProgramSide)
                    Purchasing::BookUnit(e, QString());
                else
                    rawBook(*twins[side], b, barcode, id);
            });
            f.trio.add(side, {t.wall * 1e3, t.cpu * 1e3});
        }
    }
    Db::CloseConnections();
    return f;
}

constexpr int kAddUnits = 20000;
constexpr int kAddRounds = 15; // per side: the median of 5 swung by up to 0.6 of the ratio from run to run
constexpr qint64 kAddCategoryId = 3;

struct AddRound {
    double ms = 0;        // the whole add
    double cpuMs = 0;     // the CPU the adding thread took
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
    Purchasing::BookInEntry e = BenchBookIn::entry(0, 0);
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
    const double cpu0 = RawTwin::cpuNow();
    t.start();
    const Purchasing::MultiResult r = Purchasing::BookSeveralUnits(e, kAddUnits, progress);
    a.ms = t.nsecsElapsed() / 1e6;
    a.cpuMs = (RawTwin::cpuNow() - cpu0) * 1000;
    a.readMs = reader.stop();
    a.refused = reader.refused();
    a.commitMs = a.ms - lastUnit;
    if (r.outcome != Purchasing::MultiOutcome::Booked || lastUnit == 0) std::printf("the add failed\n");
    return a;
}

sqlite3_int64 nextId(RawTwin::Raw &raw, const char *table)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(raw.handle(), (std::string("SELECT coalesce(max(id), 0) + 1 FROM ") + table).c_str(), -1, &s, nullptr);
    sqlite3_step(s);
    const sqlite3_int64 id = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return id;
}

// The add's statements through the engine's own interface: a new line and its code,
// then for each unit the serial check, the unit, its barcode and its barcode row; the
// recount; one transaction. The texts are made before the timing, from the rows the
// line and the units are to take.
AddRound rawAdd(RawTwin::Raw &raw, const std::string &path, int round)
{
    using RawTwin::Raw;
    const std::string model = "MA" + std::to_string(round);
    const sqlite3_int64 expectedLine = nextId(raw, "stock_batch"), firstUnit = nextId(raw, "stock_items");
    const sqlite3_int64 batch = std::stoll(std::to_string(kAddCategoryId) + std::to_string(expectedLine));
    const std::string batchText = std::to_string(batch);
    std::vector<std::string> serials, barcodes;
    for (int piece = 1; piece <= kAddUnits; ++piece) {
        serials.push_back(model + batchText + std::to_string(piece));
        barcodes.push_back(Stock::GeneratedBarcode(batch, firstUnit + piece - 1).toStdString());
    }
    const std::string entered = Dates::StoredDateTime(QDateTime::currentDateTime()).toStdString();
    AddRound a;
    Reader reader(path);
    const double t0 = RawTwin::wallNow(), cpu0 = RawTwin::cpuNow();
    raw.begin();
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
    if (lineId != expectedLine || prefix != kAddCategoryId) throw std::runtime_error("the line took another row");
    // The line's code as the program gives it: the one wanted while free, then read back.
    s = raw.stmt("UPDATE stock_batch SET Batch_Code = CASE "
                 "WHEN ? IS NOT NULL AND NOT EXISTS (SELECT 1 FROM stock_batch o WHERE o.Batch_Code = ? AND o.id <> ?) THEN ? "
                 "WHEN NOT EXISTS (SELECT 1 FROM stock_batch o WHERE o.Batch_Code = ? AND o.id <> ?) THEN ? "
                 "ELSE max(coalesce((SELECT max(o.id) FROM stock_batch o), 0), "
                 "coalesce((SELECT max(o.Batch_Code) FROM stock_batch o WHERE o.id <> ?), 0), "
                 "coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'stock_batch'), 0)) + 1 END "
                 "WHERE id = ?");
    for (int i : {1, 2, 4}) sqlite3_bind_int64(s, i, batch);
    for (int i : {3, 5, 6, 7, 8, 9}) sqlite3_bind_int64(s, i, lineId);
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("SELECT Batch_Code FROM stock_batch WHERE id = ?");
    sqlite3_bind_int64(s, 1, lineId);
    if (raw.step(s) != SQLITE_ROW || sqlite3_column_int64(s, 0) != batch) throw std::runtime_error("the line took another code");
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
    // What is the same for every unit is bound once; each unit binds its serial, its
    // barcode and its row, from texts that stay put until the add ends.
    for (int i : {2, 4}) sqlite3_bind_int64(check, i, batch);
    bindTexts(unit, 1, {"MEMORY", "ACME", model});
    bindTexts(unit, 5, {"SPEC", "In Stock"});
    sqlite3_bind_int64(unit, 7, 1);
    bindTexts(unit, 8, {"FALSE", "FALSE", "FALSE", "A1", "bench", "FALSE"});
    sqlite3_bind_int64(unit, 14, 1);
    bindTexts(unit, 15, {"SUPP", "A", "NEW", "FALSE"});
    sqlite3_bind_int64(unit, 19, batch);
    bindTexts(unit, 20, {entered});
    const auto bindKept = [](sqlite3_stmt *s, int i, const std::string &t) {
        sqlite3_bind_text(s, i, t.c_str(), int(t.size()), SQLITE_STATIC);
    };
    for (int piece = 1; piece <= kAddUnits; ++piece) {
        const std::string &serial = serials[piece - 1], &barcode = barcodes[piece - 1];
        for (int i : {1, 3}) bindKept(check, i, serial);
        raw.step(check);
        sqlite3_reset(check);
        bindKept(unit, 4, serial);
        raw.step(unit);
        sqlite3_reset(unit);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(raw.handle());
        if (id != firstUnit + piece - 1) throw std::runtime_error("a unit took another row");
        for (int i : {1, 3, 4}) bindKept(code, i, barcode);
        sqlite3_bind_int64(code, 2, id);
        raw.step(code);
        sqlite3_reset(code);
        bindKept(row, 1, barcode);
        raw.step(row);
        sqlite3_reset(row);
    }
    const double lastUnit = RawTwin::wallNow();
    a.cacheBytes = cacheUsed(raw.handle());
    RawTwin::rawRecount(raw, batch);
    raw.commit();
    const double end = RawTwin::wallNow();
    a.ms = (end - t0) * 1000;
    a.cpuMs = (RawTwin::cpuNow() - cpu0) * 1000;
    a.commitMs = (end - lastUnit) * 1000;
    a.readMs = reader.stop();
    a.refused = reader.refused();
    return a;
}

struct AddFigures {
    RawTwin::Trio trio;              // milliseconds
    AddRound held[RawTwin::kSides];  // each side's round whose read was held longest past its commit
    int refused[RawTwin::kSides] = {}; // reads that failed, over all rounds
    std::vector<std::string> unlike; // the twin's statements that are not the program's
    qint64 cacheBytes[RawTwin::kSides] = {}, cacheAfterBytes = 0;
    qint64 populatePeakBytes = 0; // the engine's memory at its highest while the 1,000,000 units went in
};

// Onto the stock benchmark's units, or onto a new file (which, as the program's files,
// has no statistics for the planner). Every side's every round starts from a fresh copy
// of one file.
AddFigures multipleAdd(bool onStock)
{
    QTemporaryDir masterDir;
    Db::SetDataFolder(masterDir.path());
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
    const QString master = Db::DatabasePath();
    Db::CloseConnections();
    std::vector<std::string> twinTexts;
    for (int round = 0; round < kAddRounds; ++round) {
        for (int place = 0; place < RawTwin::kSides; ++place) {
            const int side = RawTwin::sideAt(round, place);
            QTemporaryDir copyDir;
            Db::SetDataFolder(copyDir.path());
            StockBench::copyOnDisk(master, Db::DatabasePath());
            AddRound a;
            if (side == RawTwin::ProgramSide) {
                Db::SetDBConnection();
                a = programAdd(round);
                f.cacheAfterBytes = std::max(f.cacheAfterBytes, cacheUsed(Db::Handle(Db::ControlCN())));
                for (const std::string &text : RawTwin::notTheProgramsOwn(twinTexts, Db::Handle(Db::ControlCN())))
                    if (std::find(f.unlike.begin(), f.unlike.end(), text) == f.unlike.end()) f.unlike.push_back(text);
                Db::CloseConnections();
            } else {
                RawTwin::Raw raw(Db::DatabasePath().toStdString(), RawTwin::twinSettings(side));
                a = rawAdd(raw, Db::DatabasePath().toStdString(), round);
                twinTexts = raw.texts();
            }
            f.trio.add(side, {a.ms, a.cpuMs});
            AddRound &held = f.held[side];
            if (f.trio.runs[side].size() == 1 || a.readMs - a.commitMs > held.readMs - held.commitMs) held = a;
            f.cacheBytes[side] = std::max(f.cacheBytes[side], a.cacheBytes);
            f.refused[side] += a.refused;
        }
    }
    return f;
}

double mib(qint64 bytes) { return bytes / (1024.0 * 1024.0); }

void printAdd(const char *onto, const AddFigures &add)
{
    using RawTwin::EngineTwin;
    using RawTwin::ProgramSide;
    using RawTwin::ProgramTwin;
    RawTwin::printTrio((std::string("Multiple add, ") + std::to_string(kAddUnits) + " units onto " + onto).c_str(),
                       add.trio, "ms", 1);
    std::printf("  a second workstation's longest read: %.2f ms beside a recount and commit of %.2f ms (twins %.2f "
                "beside %.2f, %.2f beside %.2f); %d reads failed (twins %d, %d)\n",
                add.held[ProgramSide].readMs, add.held[ProgramSide].commitMs, add.held[EngineTwin].readMs,
                add.held[EngineTwin].commitMs, add.held[ProgramTwin].readMs, add.held[ProgramTwin].commitMs,
                add.refused[ProgramSide], add.refused[EngineTwin], add.refused[ProgramTwin]);
    for (const std::string &text : add.unlike) std::printf("  the twin's statement is not the program's: %s\n", text.c_str());
    std::printf("  page cache at the last unit: %.1f MiB (twins %.1f, %.1f MiB), after the commit %.1f MiB\n",
                mib(add.cacheBytes[ProgramSide]), mib(add.cacheBytes[EngineTwin]), mib(add.cacheBytes[ProgramTwin]),
                mib(add.cacheAfterBytes));
}

void tallyAdd(BenchBounds::Tally &tally, const char *onto, const AddFigures &add)
{
    const std::string what = std::string("Multiple add onto ") + onto;
    const RawTwin::Trio &t = add.trio;
    tally.Ratio((what + ", wall, to the better twin").c_str(), t.at(RawTwin::ProgramSide).wall,
                t.at(RawTwin::ProgramSide).wall / t.wallRatio(), 1.1);
    tally.Ratio((what + ", CPU, to the better twin").c_str(), t.at(RawTwin::ProgramSide).cpu,
                t.at(RawTwin::ProgramSide).cpu / t.cpuRatio(), 1.1);
    if (!add.unlike.empty()) tally.Missed((what + ": the twin's statements").c_str(), double(add.unlike.size()), "not the program's");
    // Readers wait for the add's commit only, never for the add itself.
    const AddRound &held = add.held[RawTwin::ProgramSide];
    tally.Millis((what + ": longest read beside it").c_str(), held.readMs, held.commitMs + 50);
    if (add.refused[RawTwin::ProgramSide] > 0)
        tally.Missed((what + ": reads beside it").c_str(), add.refused[RawTwin::ProgramSide], "some failed");
}

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Seams::install(nullptr);

    const FinishFigures sameLines = finishOn(10000, 10000 / (1000000 / kLines));
    const FinishFigures thinLines = finishOn(10000, kLines);
    const FinishFigures big = finishOn(1000000, kLines);
    using RawTwin::ProgramSide;
    RawTwin::printTrio("Finish, one unit, 1,000,000 units in 20,000 lines", big.trio, "ms", 1);
    RawTwin::printTrio("Finish, 10,000 units in lines of the same size", sameLines.trio, "ms", 1);
    RawTwin::printTrio("Finish, 10,000 units in 20,000 lines", thinLines.trio, "ms", 1);
    const double bigMs = big.trio.at(ProgramSide).wall;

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
    tally.Ratio("Finish, 1,000,000 units, wall, to the better twin", bigMs, bigMs / big.trio.wallRatio(), 3.0);
    // Finish recounts one line: against lines of one size it must not grow with the file.
    tally.Ratio("Finish, 1,000,000 units, to 10,000 in lines of one size", bigMs, sameLines.trio.at(ProgramSide).wall, 3.0);
    tally.Millis("pending list, window refresh", median(w), 15000);
    tally.Millis("200-line order to PDF", median(pdf), 4000);
    tallyAdd(tally, "1,000,000 units", stockAdd);
    tallyAdd(tally, "a new file", newAdd);
    return tally.ExitCode();
}
