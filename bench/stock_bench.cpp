// Stock procedures on a database of 1,000,000 units in 20,000 lines, each run through
// the program's own code and through raw sqlite3 twins that run the same statements on
// the same file, one at the engine's own settings and one at the program's, the three
// taking turns to go first. Prints the figures, wall and CPU, the ratio to the better
// twin and the bound.
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "data/Database.h"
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
#include "data/ProcessMemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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
using RawTwin::kSides;
using RawTwin::ProgramSide;
using RawTwin::Time;
using RawTwin::Trio;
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
            const long sum = RawTwin::readRow(s);
            sqlite3_reset(s);
            return sum;
        }
    }
    return 0;
}

// ---- timing -----------------------------------------------------------------

struct Row {
    const char *operation;
    Trio trio; // seconds per operation
    const char *unit;
    double scale;
    double bound; // highest ratio to the better twin allowed, wall and CPU; 0: none
};

// Runs the program and each twin in turn, `rounds` times each, `per` operations a round.
Row compare(const char *name, int rounds, int per, const std::function<void(int)> &program,
            const std::function<void(Raw &, int)> &twin, Raw *twins[kSides], double bound, const char *unit = "us",
            double scale = 1e6)
{
    Row row{name, {}, unit, scale, bound};
    for (int round = 0; round < rounds; ++round)
        for (int place = 0; place < kSides; ++place) {
            const int side = RawTwin::sideAt(round, place);
            Time t = RawTwin::timed([&] {
                for (int i = 0; i < per; ++i) {
                    if (side == ProgramSide)
                        program(round * per + i);
                    else
                        twin(*twins[side], round * per + i);
                }
            });
            row.trio.add(side, {t.wall / per, t.cpu / per});
        }
    return row;
}

using RawTwin::medianOf;

// Remove All as the program does it: the line's units deleted in one conditional
// statement (the program's own text, read from its connection before the timing), the
// line recounted, one transaction.
void rawRemoveAll(Raw &raw, const std::string &remove, sqlite3_int64 line)
{
    raw.begin();
    sqlite3_stmt *s = raw.stmt(remove);
    sqlite3_bind_int64(s, 1, line);
    sqlite3_bind_int64(s, 2, line);
    raw.step(s);
    sqlite3_reset(s);
    if (sqlite3_changes(raw.handle()) == 0) throw std::runtime_error("a held unit");
    RawTwin::rawRecount(raw, line);
    raw.commit();
}

// The text of a statement the program's connection keeps, found by how it starts.
std::string programStatement(const char *start)
{
    sqlite3 *h = Db::Handle(Db::ControlCN());
    for (sqlite3_stmt *s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s))
        if (std::strncmp(sqlite3_sql(s), start, std::strlen(start)) == 0) return sqlite3_sql(s);
    throw std::runtime_error(std::string("the program ran no statement starting ") + start);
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
    ProcessMemory::SetPolicy();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    std::fprintf(stderr, "populating %d units in %d lines...\n", kUnits, kLines);
    populate();
    Raw engineTwin(Db::DatabasePath().toStdString(), RawTwin::Settings::Engine);
    Raw programTwin(Db::DatabasePath().toStdString(), RawTwin::Settings::Program);
    Raw *twins[kSides] = {nullptr, &engineTwin, &programTwin};
    // Units taken out are put back on a connection of their own, so that each side then
    // starts from another workstation's change, as the others do.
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
    } heldRead[kSides];
    // Every side looks up the same keys.
    auto lookups = [&](const char *name, const char *prefix) {
        std::vector<std::string> keys;
        for (int i = 0; i < 4500; ++i) keys.push_back(pick(prefix, i).toStdString());
        std::vector<QString> programKeys; // the program's own form, made before the timing
        for (const std::string &k : keys) programKeys.push_back(QString::fromStdString(k));
        rows.push_back(compare(
            name, 9, 500, [&](int i) { sink += long(Stock::FindItem(programKeys[i % keys.size()]).kind); },
            [&](Raw &raw, int i) { sink += rawFind(raw, keys[i % keys.size()]); }, twins, 1.1));
    };
    // Warm every side's page cache the same way.
    for (int i = 0; i < 2000; ++i) {
        const QString key = pick("BC", i);
        Stock::FindItem(key);
        for (Raw *raw : {&engineTwin, &programTwin}) rawFind(*raw, key.toStdString());
    }
    lookups("item check by barcode", "BC");
    lookups("item check by serial", "SN");
    lookups("item check by stock code", "SC");

    // The recounts write each time, so their wall time is mostly the commit.
    rows.push_back(compare(
        "CheckItemQty, 5,000-unit line", 6, 20, [&](int) { sink += Stock::CheckItemQty(kBigLine); },
        [&](Raw &raw, int) { RawTwin::rawRecount(raw, kBigLine); }, twins, 2.0, "ms", 1e3));

    // Every serialised line recounted: the codes read first, then the lines in chunks of
    // 200, each chunk one transaction, as the program does.
    rows.push_back(compare(
        "RefreshQty, all 20,000 lines", 3, 1, [&](int) { sink += Stock::RefreshQty(QString()); },
        [&](Raw &raw, int) {
            std::vector<sqlite3_int64> codes;
            sqlite3_stmt *sel = raw.stmt("SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'FALSE' COLLATE NOCASE");
            while (raw.step(sel) == SQLITE_ROW)
                if (sqlite3_column_type(sel, 0) != SQLITE_NULL) codes.push_back(sqlite3_column_int64(sel, 0));
            sqlite3_reset(sel);
            for (size_t from = 0; from < codes.size(); from += 200) {
                raw.begin();
                for (size_t j = from; j < std::min(codes.size(), from + 200); ++j) {
                    sqlite3_stmt *s = raw.stmt(kRefresh);
                    sqlite3_bind_int64(s, 1, codes[j]);
                    sqlite3_bind_int64(s, 2, codes[j]);
                    raw.step(s);
                    sqlite3_reset(s);
                }
                raw.commit();
            }
        },
        twins, 0, "ms", 1e3));

    // 500 releases in one transaction, committed; the units are put back (untimed)
    // before the next side runs.
    {
        constexpr int kRounds = 6;
        std::vector<std::string> keys;
        // Distinct: a unit drawn twice would be gone from stock the second time.
        std::set<std::string> drawn;
        for (int i = 0; int(keys.size()) < 500 * kRounds; ++i)
            if (std::string k = pick("BC", i).toStdString(); drawn.insert(k).second) keys.push_back(k);
        std::vector<QString> programKeys;
        for (const std::string &k : keys) programKeys.push_back(QString::fromStdString(k));
        auto restore = [&](int from) {
            Db::TransactionGuard tx(restorer);
            for (int i = from; i < from + 500; ++i) Stock::Quiet::ReturnItem(programKeys[i], restorer);
            tx.commit();
        };
        // A second workstation reads beside each side; the program's reads wait for its
        // commit only.
        Row row{"500 releases in one transaction", {}, "ms", 1e3, 1.1};
        for (int round = 0; round < kRounds; ++round) {
            const int from = round * 500;
            for (int place = 0; place < kSides; ++place) {
                const int side = RawTwin::sideAt(round, place);
                Reader reader(Db::DatabasePath().toStdString());
                double committing = 0, end = 0;
                const Time t = RawTwin::timed([&] {
                    if (side == ProgramSide) {
                        Db::TransactionGuard tx;
                        for (int i = from; i < from + 500; ++i)
                            sink += Stock::Quiet::ReleaseStockItem(programKeys[i], true).ok();
                        committing = wallNow();
                        tx.commit();
                    } else {
                        Raw &raw = *twins[side];
                        raw.begin();
                        for (int i = from; i < from + 500; ++i) rawMove(raw, keys[i], true, true);
                        committing = wallNow();
                        raw.commit();
                    }
                    end = wallNow();
                });
                row.trio.add(side, t);
                const double readMs = reader.stop(), commitMs = (end - committing) * 1000;
                HeldRead &held = heldRead[side];
                if (readMs - commitMs > held.readMs - held.commitMs) held = {readMs, commitMs, held.refused};
                held.refused += reader.refused();
                restore(from);
            }
        }
        rows.push_back(row);
    }

    // Remove All on a line of 50 units and on the line of 5,000, committed; the units are
    // put back (untimed) before the next side runs.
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
        // One removal run untimed, to read the program's statement for the twins.
        const auto putBack = [&](sqlite3_int64 line) {
            const Db::UnitWriteScope fixture;
            Db::Run(QStringLiteral("INSERT INTO stock_items SELECT * FROM kept_units WHERE Batch_Code = ?"), {line},
                    restorer);
        };
        if (!StockItemEdit::RemoveAllUnits(int(kSmallLine)).ok()) throw std::runtime_error("Remove All refused");
        putBack(kSmallLine);
        const std::string remove = programStatement("DELETE FROM stock_items WHERE Batch_Code = ? AND NOT ");
        for (const sqlite3_int64 line : {kSmallLine, sqlite3_int64(kBigLine)}) {
            // Medians, and more rounds for the small line: a removal of 50 units is mostly its
            // commit, which another program's writes on the machine can hold up once in a while.
            Row row{line == kSmallLine ? "Remove All, 50-unit line" : "Remove All, 5,000-unit line", {}, "ms", 1e3, 1.1};
            for (int round = 0; round < (line == kSmallLine ? 30 : 9); ++round) {
                for (int place = 0; place < kSides; ++place) {
                    const int side = RawTwin::sideAt(round, place);
                    row.trio.add(side, RawTwin::timed([&] {
                        if (side == ProgramSide)
                            sink += StockItemEdit::RemoveAllUnits(int(line)).ok();
                        else
                            rawRemoveAll(*twins[side], remove, line);
                    }));
                    putBack(line); // the removed units put back, untimed
                }
            }
            rows.push_back(row);
        }
        Db::Run(QStringLiteral("DROP TABLE kept_units"), {}, restorer);
    }

    {
        std::vector<std::string> keys;
        for (int i = 0; i < 400; ++i) keys.push_back(pick("BC", i).toStdString());
        std::vector<QString> programKeys;
        for (const std::string &k : keys) programKeys.push_back(QString::fromStdString(k));
        rows.push_back(compare(
            "release + return", 9, 25,
            [&](int i) {
                const QString &b = programKeys[i % keys.size()];
                sink += Stock::ReleaseStockItem(b, true) + Stock::ReturnItem(b);
            },
            [&](Raw &raw, int i) {
                rawMove(raw, keys[i % keys.size()], true, false);
                rawMove(raw, keys[i % keys.size()], false, false);
            },
            twins, 1.5, "ms", 1e3));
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

    restorer = QSqlDatabase();
    Db::CloseConnection(QStringLiteral("bench_restore"));

    // The twins run the program's own statements, word for word.
    // (RefreshQty reads its lines through a Qt query, which keeps no statement to compare.)
    std::vector<std::string> unlike;
    for (const Raw *raw : {&engineTwin, &programTwin})
        for (const std::string &text : RawTwin::notTheProgramsOwn(
                 *raw, Db::Handle(Db::ControlCN()),
                 {"SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'FALSE' COLLATE NOCASE"}))
            unlike.push_back(text);
    for (const std::string &text : unlike) std::printf("the twin's statement is not the program's: %s\n", text.c_str());

    std::printf("\nThe program against its raw twins, at the engine's defaults and at the program's settings;\n"
                "each ratio is to the better twin\n");
    for (const Row &row : rows) RawTwin::printTrio(row.operation, row.trio, row.unit, row.scale);
    const HeldRead &read = heldRead[ProgramSide];
    const bool readMet = read.readMs <= read.commitMs + 50 && read.refused == 0;
    bool allMet = addSeconds < 3.0 && unlike.empty() && readMet;
    std::printf("\n%-34s %7s %7s %7s  %s\n", "operation", "wall", "CPU", "bound", "met");
    for (const Row &row : rows) {
        if (row.bound <= 0) {
            std::printf("%-34s %6.2fx %6.2fx %7s  %s\n", row.operation, row.trio.wallRatio(), row.trio.cpuRatio(), "-", "-");
            continue;
        }
        const bool met = row.trio.worstRatio() <= row.bound;
        std::printf("%-34s %6.2fx %6.2fx %6.1fx  %s\n", row.operation, row.trio.wallRatio(), row.trio.cpuRatio(), row.bound,
                    met ? "yes" : "NO");
        allMet = allMet && met;
    }
    std::printf("%-34s %9.2f s  %12s %6.1f s  %s\n", "several-units add, 20,000 units", addSeconds, "", 3.0,
                addSeconds < 3.0 ? "yes" : "NO");
    std::printf("%-34s %9.1f ms beside a commit of %.1f ms (twins %.1f beside %.1f, %.1f beside %.1f), %d failed "
                "(twins %d, %d): bound the commit + 50 ms  %s\n",
                "a read beside the 500 releases", read.readMs, read.commitMs, heldRead[RawTwin::EngineTwin].readMs,
                heldRead[RawTwin::EngineTwin].commitMs, heldRead[RawTwin::ProgramTwin].readMs,
                heldRead[RawTwin::ProgramTwin].commitMs, read.refused, heldRead[RawTwin::EngineTwin].refused,
                heldRead[RawTwin::ProgramTwin].refused, readMet ? "yes" : "NO");
    std::fprintf(stderr, "(%ld)\n", sink);
    Db::CloseConnections();
    return allMet ? 0 : 1;
}
