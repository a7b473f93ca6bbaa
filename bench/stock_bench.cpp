// Stock procedures on a database of 1,000,000 units in 20,000 lines, each run through
// the program's own code and through a raw sqlite3 twin that runs the same statements
// on the same file at the engine's own settings, the two alternating.
// Prints both figures, their ratio and the bound.
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "settings/FinanceAdmin.h"
#include "stock/ItemLookup.h"
#include "stock/StockCount.h"
#include "stock/StockItemEdit.h"
#include "stock/StockMoves.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/UnitAdd.h"
#include "StockBenchData.h"

#include "QuietDesktop.h"
#include "RawTwin.h"
#include "Reader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RawTwin::Raw;
using RawTwin::rawMove;
using RawTwin::kRefresh;
using RawTwin::wallNow;

using StockBench::kBigLine;
using StockBench::kBigLineUnits;
using StockBench::kLines;
using StockBench::kUnits;

// The stock benchmarks' units, and the purchase order they were bought on.
void populate()
{
    StockBench::populate();
    Db::Run(QStringLiteral("INSERT INTO purchase_order (PO_No, Delivery_Date, Supplier_No) VALUES (1, '2026-01-01', "
                           "'SUPP')"));
}

// Reads every column of the current row, as a caller that uses them would.
long readRow(sqlite3_stmt *s)
{
    long sum = 0;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER: sum += long(sqlite3_column_int64(s, i)); break;
        case SQLITE_NULL: break;
        default: sum += sqlite3_column_bytes(s, i); sum += long(sqlite3_column_text(s, i)[0]);
        }
    }
    return sum;
}

const char *kUnitCols = "u.id, u.Barcode_No, u.Serial_No, u.Batch_Code, u.Category, u.Sub_Category, u.Manufacturer, "
                        "u.Model_Name, u.Part_Number, u.Interface, u.Stock_Code, u.Specification, u.Location, u.Grade, "
                        "u.Condition, u.Fault_Report, u.Engineer, u.Status, u.Despatch_No, u.PO_No, u.Supplier_No, "
                        "u.Unit_Price, u.Sales_Price, u.Extra1, u.Extra2, u.Extra3, u.Extra4, u.Extra5, p.PO_No, "
                        "p.Delivery_Date, p.Supplier_No";

std::string unitLookup(const char *column)
{
    return std::string("SELECT ") + kUnitCols +
           " FROM stock_items AS u LEFT JOIN purchase_order AS p ON p.PO_No = u.PO_No WHERE u." + column +
           " = ? LIMIT 1";
}

// The item check's probes in its order, up to the first hit.
long rawFind(Raw &raw, const std::string &text)
{
    static const std::string probes[] = {unitLookup("Barcode_No"), unitLookup("Serial_No"), unitLookup("Stock_Code")};
    for (const std::string &sql : probes) {
        sqlite3_stmt *s = raw.stmt(sql);
        Raw::text(s, 1, text);
        if (raw.step(s) == SQLITE_ROW) {
            const long sum = readRow(s);
            sqlite3_reset(s);
            return sum;
        }
    }
    return 0;
}

// ---- timing -----------------------------------------------------------------

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Row {
    const char *operation;
    double program = 0, raw = 0; // seconds per operation
    const char *unit;
    double scale;
    double bound; // highest ratio allowed; 0: none
};

// Runs program and twin in turn, `rounds` times each, `per` operations a round.
Row compare(const char *name, int rounds, int per, const std::function<void(int)> &program,
            const std::function<void(int)> &twin, double bound, bool cpu = false, const char *unit = "us",
            double scale = 1e6)
{
    auto clock = cpu ? cpuNow : wallNow;
    double p = 0, r = 0;
    for (int round = 0; round < rounds; ++round) {
        const bool programFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            const bool isProgram = (side == 0) == programFirst;
            const double t0 = clock();
            for (int i = 0; i < per; ++i) (isProgram ? program : twin)(round * per + i);
            (isProgram ? p : r) += clock() - t0;
        }
    }
    const double n = double(rounds) * per;
    return {name, p / n, r / n, unit, scale, bound};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The process's peak memory from now on: the high-water mark is set back to what it holds.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// "VmHWM" (the peak) or "VmRSS" (now), in MB.
double memoryMB(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) * 1024 / 1e6;
    return 0;
}

// Held by an order or a despatch at all, as the stock procedures word it for a unit row.
const std::string kHeld =
    "(COALESCE(stock_items.Allocated, '') = 'TRUE' COLLATE NOCASE OR (stock_items.Sales_Order_No IS NOT NULL AND "
    "EXISTS (SELECT 1 FROM sales_order po WHERE po.Sales_Order_No = stock_items.Sales_Order_No AND po.Status = "
    "'Pending')) OR (stock_items.Despatch_No IS NOT NULL AND EXISTS (SELECT 1 FROM despatch pd WHERE pd.Despatch_No = "
    "stock_items.Despatch_No AND pd.Status = 'Pending')))";

// Remove All as the program does it: the first held unit looked for, the rest deleted,
// the line recounted, one transaction.
void rawRemoveAll(Raw &raw, sqlite3_int64 line)
{
    raw.run("BEGIN IMMEDIATE");
    sqlite3_stmt *s = raw.stmt("SELECT Barcode_No FROM stock_items WHERE Batch_Code = ? AND " + kHeld + " ORDER BY id LIMIT 1");
    sqlite3_bind_int64(s, 1, line);
    if (raw.step(s) == SQLITE_ROW) throw std::runtime_error("a held unit");
    sqlite3_reset(s);
    s = raw.stmt("DELETE FROM stock_items WHERE Batch_Code = ?");
    sqlite3_bind_int64(s, 1, line);
    raw.step(s);
    sqlite3_reset(s);
    RawTwin::rawRecount(raw, line);
    raw.run("COMMIT");
}

QString pick(const char *prefix, int i)
{
    static std::mt19937 rng(7);
    std::uniform_int_distribution<int> d(kBigLineUnits + 1, kUnits);
    Q_UNUSED(i);
    return QString::fromLatin1(prefix) + QString::number(d(rng));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    std::fprintf(stderr, "populating %d units in %d lines...\n", kUnits, kLines);
    populate();
    Raw raw(Db::DatabasePath().toStdString());
    // Units taken out are put back on a connection of their own, so that each side then
    // starts from another workstation's change, as the other side does.
    QSqlDatabase restorer = Db::OpenConnection(QStringLiteral("bench_restore"), Db::DatabasePath());
    auto *desk = new QuietDesktop;
    Seams::install(std::unique_ptr<Seams::Provider>(desk));
    OstrevanBas::CurrentUser = QStringLiteral("bench");
    OstrevanBas::IsAdmin = true;

    std::vector<Row> rows;
    long sink = 0;
    // The read held longest past the commit beside it, and the reads that failed.
    struct HeldRead {
        double readMs = -1e9, commitMs = 0;
        int refused = 0;
    } releaseRead, rawReleaseRead;
    // Both sides look up the same keys: each draws from its own copy of the sequence.
    auto lookups = [&](const char *name, const char *prefix) {
        std::vector<std::string> keys;
        for (int i = 0; i < 4000; ++i) keys.push_back(pick(prefix, i).toStdString());
        rows.push_back(compare(
            name, 8, 500,
            [&](int i) { sink += long(Stock::FindItem(QString::fromStdString(keys[i % keys.size()])).kind); },
            [&](int i) { sink += rawFind(raw, keys[i % keys.size()]); }, 2.0));
    };
    // Warm both sides' page cache the same way.
    for (int i = 0; i < 2000; ++i) {
        Stock::FindItem(pick("BC", i));
        rawFind(raw, pick("BC", i).toStdString());
    }
    lookups("item check by barcode", "BC");
    lookups("item check by serial", "SN");
    lookups("item check by stock code", "SC");

    // The recounts write each time, so their wall time is mostly the commit: CPU too.
    for (const bool cpu : {false, true}) {
        rows.push_back(compare(
            cpu ? "CheckItemQty, CPU" : "CheckItemQty, 5,000-unit line", 6, 20, [&](int) { sink += Stock::CheckItemQty(kBigLine); },
            [&](int) { RawTwin::rawRecount(raw, kBigLine); },
            2.0, cpu, "ms", 1e3));

        // Every serialised line recounted: the codes read first, then the lines in chunks of
        // 200, each chunk one transaction, as the program does.
        rows.push_back(compare(
            cpu ? "RefreshQty, CPU" : "RefreshQty, all 20,000 lines", 2, 1, [&](int) { sink += Stock::RefreshQty(QString()); },
            [&](int) {
                std::vector<sqlite3_int64> codes;
                sqlite3_stmt *sel = raw.stmt("SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'FALSE' COLLATE NOCASE");
                while (raw.step(sel) == SQLITE_ROW)
                    if (sqlite3_column_type(sel, 0) != SQLITE_NULL) codes.push_back(sqlite3_column_int64(sel, 0));
                sqlite3_reset(sel);
                for (size_t from = 0; from < codes.size(); from += 200) {
                    raw.run("BEGIN IMMEDIATE");
                    for (size_t j = from; j < std::min(codes.size(), from + 200); ++j) {
                        sqlite3_stmt *s = raw.stmt(kRefresh);
                        sqlite3_bind_int64(s, 1, codes[j]);
                        sqlite3_bind_int64(s, 2, codes[j]);
                        raw.step(s);
                        sqlite3_reset(s);
                    }
                    raw.run("COMMIT");
                }
            },
            0, cpu, "ms", 1e3));
    }

    // 500 releases in one transaction, committed; the units are put back (untimed)
    // before the other side runs.
    {
        std::vector<std::string> keys;
        // Distinct: a unit drawn twice would be gone from stock the second time.
        std::set<std::string> drawn;
        for (int i = 0; int(keys.size()) < 500 * 6; ++i)
            if (std::string k = pick("BC", i).toStdString(); drawn.insert(k).second) keys.push_back(k);
        int batchNo = 0;
        auto restore = [&](int from) {
            Db::TransactionGuard tx(restorer);
            for (int i = from; i < from + 500; ++i) Stock::Quiet::ReturnItem(QString::fromStdString(keys[i]), restorer);
            tx.commit();
        };
        // A second workstation reads beside each side; the program's reads wait for its
        // commit only.
        double p = 0, r = 0;
        for (int round = 0; round < 6; ++round) {
            const int from = (batchNo++) * 500;
            for (int side = 0; side < 2; ++side) {
                const bool isProgram = (side == 0) == (round % 2 == 0);
                Reader reader(Db::DatabasePath().toStdString());
                const double t0 = wallNow();
                double committing = 0;
                if (isProgram) {
                    Db::TransactionGuard tx;
                    for (int i = from; i < from + 500; ++i)
                        sink += Stock::Quiet::ReleaseStockItem(QString::fromStdString(keys[i]), true).ok();
                    committing = wallNow();
                    tx.commit();
                } else {
                    raw.run("BEGIN IMMEDIATE");
                    for (int i = from; i < from + 500; ++i) rawMove(raw, keys[i], true, true);
                    committing = wallNow();
                    raw.run("COMMIT");
                }
                const double end = wallNow();
                (isProgram ? p : r) += end - t0;
                const double readMs = reader.stop(), commitMs = (end - committing) * 1000;
                HeldRead &held = isProgram ? releaseRead : rawReleaseRead;
                if (readMs - commitMs > held.readMs - held.commitMs) held = {readMs, commitMs};
                (isProgram ? releaseRead : rawReleaseRead).refused += reader.refused();
                restore(from);
            }
        }
        rows.push_back({"500 releases in one transaction", p / 6, r / 6, "ms", 1e3, 1.1});
    }

    // Remove All on a line of 50 units and on the line of 5,000, committed; the units are
    // put back (untimed) before the other side runs.
    {
        constexpr sqlite3_int64 kSmallLine = 2;
        {
            // Remove All takes a line no order holds a unit of: the allocated units go free first.
            const Db::UnitWriteScope fixture;
            Db::Run(QStringLiteral("UPDATE stock_items SET Allocated = 'FALSE' WHERE Batch_Code IN (?, ?)"), {kSmallLine, kBigLine},
                    restorer);
        }
        Db::Run(QStringLiteral("CREATE TABLE kept_units AS SELECT * FROM stock_items WHERE Batch_Code IN (?, ?)"),
                {kSmallLine, kBigLine}, restorer);
        for (const sqlite3_int64 line : {kSmallLine, sqlite3_int64(kBigLine)}) {
            // Medians, and more rounds for the small line: a removal of 50 units is mostly its
            // commit, which another program's writes on the machine can hold up once in a while.
            std::vector<double> p, r;
            for (int round = 0; round < (line == kSmallLine ? 30 : 10); ++round) {
                for (int side = 0; side < 2; ++side) {
                    const bool isProgram = (side == 0) == (round % 2 == 0);
                    const double t0 = wallNow();
                    if (isProgram)
                        sink += StockItemEdit::RemoveAllUnits(int(line)).ok();
                    else
                        rawRemoveAll(raw, line);
                    (isProgram ? p : r).push_back(wallNow() - t0);
                    const Db::UnitWriteScope fixture; // the removed units put back, untimed
                    Db::Run(QStringLiteral("INSERT INTO stock_items SELECT * FROM kept_units WHERE Batch_Code = ?"),
                            {line}, restorer);
                }
            }
            rows.push_back({line == kSmallLine ? "Remove All, 50-unit line" : "Remove All, 5,000-unit line", median(p),
                            median(r), "ms", 1e3, 1.1});
        }
        Db::Run(QStringLiteral("DROP TABLE kept_units"), {}, restorer);
    }

    {
        std::vector<std::string> keys;
        for (int i = 0; i < 400; ++i) keys.push_back(pick("BC", i).toStdString());
        rows.push_back(compare(
            "release + return, CPU", 8, 25,
            [&](int i) {
                const QString b = QString::fromStdString(keys[i % keys.size()]);
                sink += Stock::ReleaseStockItem(b, true) + Stock::ReturnItem(b);
            },
            [&](int i) {
                rawMove(raw, keys[i % keys.size()], true, false);
                rawMove(raw, keys[i % keys.size()], false, false);
            },
            1.5, true, "ms", 1e3));
    }

    // The several-units add of 20,000 units onto a new line: a bound in seconds.
    double addSeconds = 0;
    {
        Stock::NewUnitEntry e;
        e.category = QStringLiteral("LAPTOP");
        e.manufacturer = QStringLiteral("ACME");
        e.modelName = QStringLiteral("BULK");
        e.specification = QStringLiteral("SPEC");
        e.poNo = QStringLiteral("1");
        e.location = QStringLiteral("SHELF");
        e.condition = QStringLiteral("NEW");
        e.grade = QStringLiteral("A");
        desk->answer = QStringLiteral("20000");
        const double t0 = wallNow();
        const Stock::AddResult r = Stock::AddSeveralUnits(e);
        addSeconds = wallNow() - t0;
        if (r.unitsAdded != 20000) std::fprintf(stderr, "several-units add wrote %d units\n", r.unitsAdded);
    }

    // The twins run the program's own statements, word for word.
    // (RefreshQty reads its lines through a Qt query, which keeps no statement to compare.)
    const std::vector<std::string> unlike =
        RawTwin::notTheProgramsOwn(raw, Db::Handle(Db::ControlCN()),
                                   {"SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'FALSE' COLLATE NOCASE"});
    for (const std::string &text : unlike) std::printf("the twin's statement is not the program's: %s\n", text.c_str());

    // Every unit repriced from the settings, on 1,100,000 units: the process's memory at its
    // highest meanwhile.
    constexpr int kRepriced = 1100000;
    constexpr double kRepriceBoundMB = 600;
    double repriceMB = 0, repriceSeconds = 0, beforeMB = 0;
    {
        restorer = QSqlDatabase(); // the program has no such connection
        Db::CloseConnection(QStringLiteral("bench_restore"));
        const int have = Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt();
        const Db::UnitWriteScope fixture; // bench rows put units anywhere
        Db::TransactionGuard tx;
        Db::Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO stock_items (Barcode_No, Serial_No, Batch_Code, Category, Manufacturer, "
                               "Model_Name, Specification, Status, Location, Sales_Price, Unit_Price, Allocated, "
                               "Quantity, Multi_Item) SELECT 'XBC' || i, 'XSN' || i, 2 + (i % ?), 'LAPTOP', 'ACME', "
                               "'QX9', 'SPEC', 'In Stock', 'SHELF', '10', '4', 'FALSE', 1, 'FALSE' FROM n"),
                {kRepriced - have, kLines - 1});
        tx.commit();
        resetPeakMemory();
        beforeMB = memoryMB("VmRSS");
        const double t0 = wallNow();
        Settings::ApplyFinance(QStringLiteral("2.5"), QStringLiteral("10"), [](Currency p) { return Stock::RepriceByPercent(p); });
        repriceSeconds = wallNow() - t0;
        repriceMB = memoryMB("VmHWM");
    }

    std::printf("\n%-34s %12s %12s %7s %7s  %s\n", "operation", "program", "raw sqlite3", "ratio", "bound", "met");
    const bool repriceMet = repriceMB > 0 && repriceMB < kRepriceBoundMB;
    const bool readMet = releaseRead.readMs <= releaseRead.commitMs + 50 && releaseRead.refused == 0;
    bool allMet = addSeconds < 3.0 && unlike.empty() && repriceMet && readMet;
    for (const Row &row : rows) {
        const double ratio = row.program / row.raw;
        if (row.bound <= 0) {
            std::printf("%-34s %9.1f %-2s %9.1f %-2s %6.2fx %7s  %s\n", row.operation, row.program * row.scale, row.unit,
                        row.raw * row.scale, row.unit, ratio, "-", "-");
            continue;
        }
        std::printf("%-34s %9.1f %-2s %9.1f %-2s %6.2fx %6.1fx  %s\n", row.operation, row.program * row.scale, row.unit,
                    row.raw * row.scale, row.unit, ratio, row.bound, ratio <= row.bound ? "yes" : "NO");
        allMet = allMet && ratio <= row.bound;
    }
    std::printf("%-34s %9.2f s  %12s %7s %6.1f s  %s\n", "several-units add, 20,000 units", addSeconds, "", "", 3.0,
                addSeconds < 3.0 ? "yes" : "NO");
    std::printf("%-34s %9.1f ms beside a commit of %.1f ms (raw %.1f beside %.1f), %d failed (raw %d): bound "
                "the commit + 50 ms  %s\n",
                "a read beside the 500 releases", releaseRead.readMs, releaseRead.commitMs, rawReleaseRead.readMs,
                rawReleaseRead.commitMs, releaseRead.refused, rawReleaseRead.refused, readMet ? "yes" : "NO");
    std::printf("%-34s %7.0f MB %25s %7.0f MB  %s\n", "repricing 1,100,000 units, peak", repriceMB, "", kRepriceBoundMB,
                repriceMet ? "yes" : "NO");
    std::printf("  (the process held %.0f MB before it; the reprice took %.1f s)\n", beforeMB, repriceSeconds);
    std::fprintf(stderr, "(%ld)\n", sink);
    Db::CloseConnections();
    return allMet ? 0 : 1;
}
