// The steps that touch every unit of the file, on the stock benchmark's shape of data at
// 3,000,000 units (or the count given as the first argument): repricing every unit by a
// percentage from the settings, and every line recounted. Each runs on a fresh copy of
// one file while a second workstation reads all along. For each: the pages the step
// changes (the engine keeps them in memory until the commit: its journal holds one copy
// of each), the process's memory at its highest and after the step, and the longest
// read beside it against the commit.
//   Bounds: what the step takes at its highest (over what the process held before it) at
//   most the changed pages + 50 MB; afterwards within 50 MB of where the process stood
//   before; the longest read at most the longest commit + 50 ms, none failed.
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "settings/FinanceAdmin.h"
#include "stock/StockCount.h"
#include "stock/unitplace/UnitPlace.h"

#include "QuietDesktop.h"
#include "Reader.h"
#include "StockBenchData.h"
#include "Tally.h"
#include "data/ProcessMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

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

struct StepFigures {
    double seconds = 0, commitMs = 0, readMs = 0;
    int refused = 0;
    double beforeMB = 0, peakMB = 0, afterMB = 0, trimmedMB = 0, changedMB = 0;
};

// Taken as the engine commits: the journal then holds the original of every changed page.
// And the longest commit, as the engine timed it.
struct CommitWatch {
    std::string journal;
    double changedMB = 0, longestCommitMs = 0;
    static int hook(void *self)
    {
        auto *w = static_cast<CommitWatch *>(self);
        w->changedMB = std::max(w->changedMB, QFileInfo(QString::fromStdString(w->journal)).size() / 1e6);
        return 0;
    }
    static int profile(unsigned, void *self, void *stmt, void *nanoseconds)
    {
        auto *w = static_cast<CommitWatch *>(self);
        if (std::strncmp(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt)), "COMMIT", 6) == 0)
            w->longestCommitMs = std::max(w->longestCommitMs, *static_cast<sqlite3_int64 *>(nanoseconds) / 1e6);
        return 0;
    }
};

StepFigures runStep(const QString &master, const std::function<void()> &step)
{
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    StockBench::copyOnDisk(master, Db::DatabasePath());
    Db::SetDBConnection();
    CommitWatch watch{Db::DatabasePath().toStdString() + "-journal"};
    sqlite3_commit_hook(Db::Handle(Db::ControlCN()), &CommitWatch::hook, &watch);
    sqlite3_trace_v2(Db::Handle(Db::ControlCN()), SQLITE_TRACE_PROFILE, &CommitWatch::profile, &watch);
    StepFigures f;
    f.beforeMB = memoryMB("VmRSS");
    resetPeakMemory();
    Reader reader(Db::DatabasePath().toStdString());
    const double t0 = RawTwin::wallNow();
    step();
    const double end = RawTwin::wallNow();
    f.readMs = reader.stop();
    f.refused = reader.refused();
    f.peakMB = memoryMB("VmHWM");
    f.afterMB = memoryMB("VmRSS");
    malloc_trim(0);
    f.trimmedMB = memoryMB("VmRSS");
    f.seconds = end - t0;
    f.commitMs = watch.longestCommitMs;
    f.changedMB = watch.changedMB;
    sqlite3_commit_hook(Db::Handle(Db::ControlCN()), nullptr, nullptr);
    sqlite3_trace_v2(Db::Handle(Db::ControlCN()), 0, nullptr, nullptr);
    Db::CloseConnections();
    return f;
}

void report(BenchBounds::Tally &tally, const std::string &what, const StepFigures &f)
{
    std::printf("%s: %.1f s; pages changed %.0f MB; memory %.0f MB before, %.0f MB at the most, %.0f MB after "
                "(%.0f MB once the allocator gives back what it can); longest read %.1f ms beside a longest commit of %.1f ms, "
                "%d failed\n",
                what.c_str(), f.seconds, f.changedMB, f.beforeMB, f.peakMB, f.afterMB, f.trimmedMB, f.readMs, f.commitMs,
                f.refused);
    // What the step takes at its highest, over what the process held before it.
    tally.Millis((what + ": MB taken at the most, to changed pages + 50").c_str(), f.peakMB - f.beforeMB, f.changedMB + 50);
    tally.Millis((what + ": MB after, to before + 50").c_str(), f.afterMB, f.beforeMB + 50);
    tally.Millis((what + ": longest read ms, to the commit + 50").c_str(), f.readMs, f.commitMs + 50);
    if (f.refused > 0) tally.Missed((what + ": reads beside it").c_str(), f.refused, "some failed");
}

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    QCoreApplication app(argc, argv);
    const int units = argc > 1 ? std::atoi(argv[1]) : 3000000;
    auto *desk = new QuietDesktop;
    Seams::install(std::unique_ptr<Seams::Provider>(desk));
    OstrevanBas::CurrentUser = QStringLiteral("bench");
    OstrevanBas::IsAdmin = true;

    QTemporaryDir masterDir;
    Db::SetDataFolder(masterDir.path());
    Db::SetDBConnection();
    std::fprintf(stderr, "populating %d units in %d lines...\n", units, StockBench::kLines);
    StockBench::populate(units);
    const QString master = Db::DatabasePath();
    Db::CloseConnections();

    BenchBounds::Tally tally;
    const std::string count = std::to_string(units);
    report(tally, "reprice " + count + " units by 10 %", runStep(master, [] {
               Settings::ApplyFinance(QStringLiteral("2.5"), QStringLiteral("10"),
                                      [](Currency p) { return Stock::RepriceByPercent(p); });
           }));
    report(tally, "recount every line of " + count + " units", runStep(master, [] { Stock::RefreshQty(QString()); }));
    return tally.ExitCode();
}
