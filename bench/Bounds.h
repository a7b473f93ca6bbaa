#pragma once
// Runs a program's Google benchmarks and holds each to its bound: milliseconds per
// iteration, or a ratio to its raw twin run in the same program. Prints the library's
// table, then the tally of the bounds. The exit code is 1 when a bound is missed or a
// benchmark ran that has no bound and is no one's twin.
#include "Tally.h"

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace BenchBounds {

struct Bound {
    std::string name;  // the benchmark with its arguments, e.g. "BM_LoadParts/1"
    double ms = 0;     // the most milliseconds an iteration may take; 0: a ratio bound
    std::string twin;  // for a ratio bound: the raw twin
    double ratio = 0;  // for a ratio bound: the most times the twin's time
};

inline Bound Millis(const std::string &name, double ms) { return {name, ms, {}, 0}; }
inline Bound Ratio(const std::string &name, const std::string &twin, double ratio) { return {name, 0, twin, ratio}; }

// Keeps the time of each run beside the usual console table.
class Recorder : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::set<std::string> failed;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            if (r.error_occurred || r.iterations <= 0)
                failed.insert(name);
            else
                ms[name] = r.real_accumulated_time * 1000.0 / double(r.iterations);
        }
    }
};

// Initialises the library with the program's arguments, runs the benchmarks (all, or
// those --benchmark_filter names) and returns the exit code.
inline int RunBounded(int argc, char **argv, const std::vector<Bound> &bounds)
{
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    Tally tally;
    std::set<std::string> known;
    for (const Bound &b : bounds) {
        known.insert(b.name);
        if (!b.twin.empty()) known.insert(b.twin);
        if (recorder.failed.count(b.name)) {
            tally.Missed(b.name.c_str(), 0, "failed");
            continue;
        }
        const auto it = recorder.ms.find(b.name);
        if (it == recorder.ms.end()) continue; // filtered out
        if (b.twin.empty()) {
            tally.Millis(b.name.c_str(), it->second, b.ms);
            continue;
        }
        const auto twin = recorder.ms.find(b.twin);
        if (twin == recorder.ms.end())
            tally.Missed(b.name.c_str(), it->second, "its twin did not run");
        else
            tally.Ratio(b.name.c_str(), it->second, twin->second, b.ratio);
    }
    for (const auto &[name, ms] : recorder.ms)
        if (!known.count(name)) tally.Missed(name.c_str(), ms, "no bound");
    return tally.ExitCode();
}

} // namespace BenchBounds
