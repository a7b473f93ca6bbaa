// Eight workstations, each a process of its own with a connection opened as the program
// opens one, all doing short user actions on one file for a fixed time a round: the item
// check, the unit window's save of a new condition and location, and booking a unit in.
// The waits for another workstation's lock of Waits.h take turns, round by round.
// Prints the actions a second (median [lowest-highest] of the rounds), CPU per action,
// the lock timeouts and the longest action, for each wait; first, the hand-off after one
// other workstation's lock and the CPU of a long wait (LockWaits.h), for each wait too.
//   Bound: the program's actions a second at least each earlier wait's: the median, over
//   the blocks of rounds, of its round's against the other's in the same block.
// A round's length in seconds: the first argument, else OSTREVAN_SOAK_SECONDS, else 5.
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "data/AppError.h"
#include "data/Database.h"
#include "stock/ItemLookup.h"
#include "stock/StockItemEdit.h"

#include "BookInEntry.h"
#include "LockWaits.h"
#include "QuietDesktop.h"
#include "RawTwin.h"
#include "StockBenchData.h"
#include "data/ProcessMemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kWorkstations = 8;
constexpr int kRoundsPerWait = 10;
constexpr int kUnits = 100000; // in the stock benchmarks' 20,000 lines

using Waits::kWaits;
using Waits::Wait;

// One workstation's round, sent to the bench in one write (it is far below PIPE_BUF).
struct Report {
    bool ok = false;
    long actions = 0, timeouts = 0, refused = 0, errors = 0;
    double seconds = 0, cpuSeconds = 0, longestMs = 0;
};

double processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

QString unitBarcode(std::mt19937 &rng)
{
    // Units of the lines of a few units each, not of the line of 5,000.
    std::uniform_int_distribution<int> unit(StockBench::kBigLineUnits + 1, kUnits);
    return QStringLiteral("BC%1").arg(unit(rng));
}

// The unit window opened on the unit, saved with another condition and location.
bool saveConditionAndLocation(const QString &barcode, int n)
{
    const auto unit = StockItemEdit::StockUnit(barcode);
    if (!unit) return false;
    const auto text = [&](const char *column) { return unit->value(QString::fromLatin1(column)).toString(); };
    StockItemEdit::UnitEdits e;
    e.manufacturer = text("Manufacturer");
    e.modelName = text("Model_Name");
    e.faultReport = text("Fault_Report");
    e.grade = text("Grade");
    e.serialNo = text("Serial_No");
    e.specification = text("Specification");
    e.stockCode = text("Stock_Code");
    e.unitPrice = Currency::fromVariant(unit->value(QStringLiteral("Unit_Price")));
    e.salesPrice = Currency::fromVariant(unit->value(QStringLiteral("Sales_Price")));
    e.condition = text("Condition");
    e.location = text("Location");
    const Loaded<StockItemEdit::UnitEdits> filled{*unit, e};
    e.condition = n % 2 ? QStringLiteral("USED") : QStringLiteral("NEW");
    e.location = QStringLiteral("SHELF%1").arg(n % 10);
    qint64 batch = 0;
    return StockItemEdit::SaveUnitEdits(barcode, filled, e, batch).ok();
}

// The booking-in window's Finish of one unit onto a line of purchase order 1.
bool bookIn(int line, int serial)
{
    return Purchasing::BookUnit(BenchBookIn::entry(line, serial), QString()).outcome == Purchasing::BookOutcome::Booked;
}

// A serial no other workstation's booking in of any round gives.
int serialOf(int round, int station, int n) { return (round * kWorkstations + station) * 10'000'000 + n; }

// One workstation: opens its connection, says it is ready, waits for the start, then
// works for `seconds` and reports.
[[noreturn]] void workstation(int station, int round, Wait wait, double seconds, int ready, int go, int results)
{
    Report r;
    try {
        Db::SetDBConnection();
        // Put on the connections the program has opened, so everything else is the program's.
        for (QSqlDatabase db : {Db::ControlCN(), Db::PrintCN()}) Waits::use(wait, Db::Handle(db));
        std::mt19937 rng(unsigned(round * 100 + station));
        std::uniform_int_distribution<int> line(StockBench::kBigLine + 1, StockBench::kLines);
        char byte = 0;
        if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 0) throw std::runtime_error("the start");
        const double t0 = RawTwin::wallNow(), c0 = processCpu();
        bool told = false;
        for (int n = 0; RawTwin::wallNow() - t0 < seconds; ++n) {
            const double a0 = RawTwin::wallNow();
            try {
                bool done = false;
                switch (n % 3) {
                case 0: done = Stock::FindItem(unitBarcode(rng)).kind == Stock::ItemKind::StockUnit; break;
                case 1: done = saveConditionAndLocation(unitBarcode(rng), n); break;
                default: done = bookIn(line(rng), serialOf(round, station, n)); break;
                }
                ++(done ? r.actions : r.refused);
            } catch (const AppError &e) {
                if ((e.engineCode() & 0xFF) == SQLITE_BUSY) {
                    ++r.timeouts;
                } else {
                    ++r.errors;
                    if (!told) std::fprintf(stderr, "workstation %d: %s\n", station, e.what());
                    told = true;
                }
            }
            r.longestMs = std::max(r.longestMs, (RawTwin::wallNow() - a0) * 1000);
        }
        r.seconds = RawTwin::wallNow() - t0;
        r.cpuSeconds = processCpu() - c0;
        Db::CloseConnections();
        r.ok = true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "workstation %d failed: %s\n", station, e.what());
    }
    const bool sent = write(results, &r, sizeof r) == ssize_t(sizeof r);
    // No exit handlers: the bench's temporary folder belongs to the bench.
    _exit(r.ok && sent ? 0 : 1);
}

struct Round {
    double actionsPerSecond = 0, cpuMsPerAction = 0, longestMs = 0;
    long timeouts = 0, refused = 0, errors = 0;
    bool whole = false; // every workstation worked and reported
};

Round runRound(Wait wait, int round, double seconds)
{
    int ready[2], go[2], results[2];
    if (pipe(ready) || pipe(go) || pipe(results)) throw std::runtime_error("pipe");
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<pid_t> children;
    for (int station = 0; station < kWorkstations; ++station) {
        const pid_t pid = fork();
        if (pid < 0) throw std::runtime_error("fork");
        if (pid == 0) {
            close(ready[0]);
            close(go[1]);
            close(results[0]);
            workstation(station, round, wait, seconds, ready[1], go[0], results[1]);
        }
        children.push_back(pid);
    }
    close(ready[1]);
    close(go[0]);
    close(results[1]);
    char byte = 0;
    for (int station = 0; station < kWorkstations && read(ready[0], &byte, 1) == 1; ++station) {
    }
    close(go[1]); // every workstation starts as its read of `go` ends
    std::vector<Report> reports;
    for (Report r; read(results[0], &r, sizeof r) == ssize_t(sizeof r);) reports.push_back(r);
    bool exited = true;
    for (const pid_t pid : children) {
        int status = 0;
        exited = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && exited;
    }
    close(ready[0]);
    close(results[0]);

    Round out;
    out.whole = exited && int(reports.size()) == kWorkstations;
    long actions = 0;
    double span = 0, cpu = 0;
    for (const Report &r : reports) {
        out.whole = out.whole && r.ok;
        actions += r.actions;
        out.timeouts += r.timeouts;
        out.refused += r.refused;
        out.errors += r.errors;
        span = std::max(span, r.seconds);
        cpu += r.cpuSeconds;
        out.longestMs = std::max(out.longestMs, r.longestMs);
    }
    out.actionsPerSecond = span > 0 ? double(actions) / span : 0;
    out.cpuMsPerAction = actions > 0 ? cpu * 1000 / double(actions) : 0;
    return out;
}

double roundSeconds(int argc, char **argv)
{
    const QByteArray env = qgetenv("OSTREVAN_SOAK_SECONDS");
    const char *given = argc > 1 ? argv[1] : (env.isEmpty() ? nullptr : env.constData());
    const double seconds = given ? std::atof(given) : 5.0;
    if (seconds <= 0) throw std::runtime_error("a round's length is a number of seconds above 0");
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    QCoreApplication app(argc, argv);
    const double seconds = roundSeconds(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    std::fprintf(stderr, "populating %d units in %d lines...\n", kUnits, StockBench::kLines);
    StockBench::populate(kUnits);
    Db::Run(QStringLiteral("INSERT INTO purchase_order (PO_No, Delivery_Date, Supplier_No) VALUES (1, '2026-01-01', "
                           "'SUPP')"));
    // The workstations open their own connections; none is carried across a fork.
    Db::CloseConnections();
    const bool lockWaitsMet = LockWaits::run(Db::DatabasePath().toStdString());
    Seams::install(std::make_unique<QuietDesktop>());
    OstrevanBas::CurrentUser = QStringLiteral("bench");
    OstrevanBas::IsAdmin = true;

    std::vector<Round> rounds[kWaits];
    for (int block = 0; block < kRoundsPerWait; ++block)
        for (int place = 0; place < kWaits; ++place) {
            // Each wait goes first, second and last in turn, as the file grows.
            const Wait wait = Wait((block + place) % kWaits);
            const Round r = runRound(wait, block * kWaits + place, seconds);
            std::fprintf(stderr, "round %d, %s: %.0f actions/s, %ld timeouts%s\n", block * kWaits + place + 1,
                         Waits::kNames[wait], r.actionsPerSecond, r.timeouts, r.whole ? "" : " (a workstation failed)");
            rounds[wait].push_back(r);
        }

    std::printf("\n%d workstations contending for the write lock, %d rounds of %.0f s for each wait\n"
                "(actions a second: median [lowest-highest] of the rounds; CPU per action: median)\n",
                kWorkstations, kRoundsPerWait, seconds);
    std::printf("%-22s %-24s %13s %9s %18s %8s %7s\n", "", "actions a second", "CPU ms/action", "timeouts",
                "longest action ms", "refused", "errors");
    bool whole = true;
    for (int wait = 0; wait < kWaits; ++wait) {
        std::vector<double> rates, cpu;
        long timeouts = 0, refused = 0, errors = 0;
        double longest = 0;
        for (const Round &r : rounds[wait]) {
            rates.push_back(r.actionsPerSecond);
            cpu.push_back(r.cpuMsPerAction);
            timeouts += r.timeouts;
            refused += r.refused;
            errors += r.errors;
            longest = std::max(longest, r.longestMs);
            whole = whole && r.whole;
        }
        std::sort(rates.begin(), rates.end());
        char spread[64];
        std::snprintf(spread, sizeof spread, "%.0f [%.0f-%.0f]", RawTwin::medianOf(rates), rates.front(), rates.back());
        std::printf("%-22s %-24s %13.3f %9ld %18.1f %8ld %7ld\n", Waits::kNames[wait], spread, RawTwin::medianOf(cpu),
                    timeouts, longest, refused, errors);
        whole = whole && errors == 0;
    }
    bool met = lockWaitsMet;
    std::printf("\n");
    // Each block's rounds ran side by side, as the file grew: each is set against its own.
    for (const Wait before : {Waits::BackOffTo25, Waits::Every2ms}) {
        std::vector<double> ratios;
        for (int block = 0; block < kRoundsPerWait; ++block)
            ratios.push_back(rounds[Waits::Programs][block].actionsPerSecond / rounds[before][block].actionsPerSecond);
        std::sort(ratios.begin(), ratios.end());
        const double ratio = RawTwin::medianOf(ratios);
        const bool atLeast = ratio >= 1;
        std::printf("the program's wait against %-20s %.2fx [%.2f-%.2f] the actions a second, block by block  %s\n",
                    Waits::kNames[before], ratio, ratios.front(), ratios.back(), atLeast ? "yes" : "NO");
        met = met && atLeast;
    }
    if (!whole) std::printf("a workstation failed or met an error: see above\n");
    return met && whole ? 0 : 1;
}
