#pragma once
// A workstation's write waiting for another's lock, with the program's wait
// (Db::WaitForLocks) and with the engine's own (sqlite3_busy_timeout), taking turns: how
// long after the other's commit the write goes on, for locks held from 10 ms to 1 s, and
// the processor time the waiting thread spends over a wait of 3 s.
//   Bounds: the hand-off (median of the rounds) at most 5 ms for a lock held up to 100 ms
//   and 30 ms beyond; the CPU of the 3 s wait at most twice the engine's own wait's.
#include "data/Database.h"
#include "RawTwin.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace LockWaits {

struct Wait {
    double handOffMs = 0, cpuMs = 0;
};

// The other workstation holds the file's exclusive lock for `heldMs`; the waiting
// connection's BEGIN IMMEDIATE goes on once it commits.
inline Wait waitOnce(const std::string &path, bool programs, double heldMs)
{
    sqlite3 *holder = nullptr, *waiter = nullptr;
    if (sqlite3_open_v2(path.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(path.c_str(), &waiter, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("open");
    if (programs)
        Db::WaitForLocks(waiter, Db::DefaultBusyTimeoutMs);
    else
        sqlite3_busy_timeout(waiter, Db::DefaultBusyTimeoutMs);
    if (sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error("the lock");
    double committed = 0;
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(heldMs));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        committed = RawTwin::wallNow();
    });
    const double c0 = RawTwin::cpuNow();
    const int rc = sqlite3_exec(waiter, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const double went = RawTwin::wallNow(), c1 = RawTwin::cpuNow();
    other.join();
    if (rc != SQLITE_OK) throw std::runtime_error("the wait gave up");
    sqlite3_exec(waiter, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(waiter);
    sqlite3_close(holder);
    // The holder's clock is read just after its commit returns: a hand-off within that
    // moment reads as 0.
    return {std::max(0.0, (went - committed) * 1000), (c1 - c0) * 1000};
}

struct Row {
    std::string what;
    std::vector<double> program, engine; // each round's figure, ms
    double bound;                        // the program's median at most this; for CPU, this times the engine's
    bool ratio;
    bool met() const
    {
        const double p = RawTwin::medianOf(program), e = RawTwin::medianOf(engine);
        return ratio ? p <= bound * e : p <= bound;
    }
};

// Prints the figures; true when every bound is met.
inline bool run(const std::string &path)
{
    std::vector<Row> rows;
    constexpr int kRounds = 15;
    for (const double held : {10.0, 50.0, 100.0, 300.0, 1000.0}) {
        Row row{"hand-off after a lock held " + std::to_string(int(held)) + " ms", {}, {}, held <= 100 ? 5.0 : 30.0, false};
        for (int round = 0; round < kRounds; ++round)
            for (const bool programs : {round % 2 == 0, round % 2 != 0}) {
                // Held a little longer each round, so that the commits fall evenly over the
                // waiting side's pauses there (8 ms in a short wait, up to 55 ms in a long one).
                const double spread = held <= 100 ? 8.0 : 55.0;
                const Wait w = waitOnce(path, programs, held + (round + 0.5) * spread / kRounds);
                (programs ? row.program : row.engine).push_back(w.handOffMs);
            }
        rows.push_back(row);
    }
    Row cpu{"CPU over a wait of 3 s", {}, {}, 2.0, true};
    for (int round = 0; round < 15; ++round)
        for (const bool programs : {round % 2 == 0, round % 2 != 0})
            (programs ? cpu.program : cpu.engine).push_back(waitOnce(path, programs, 3000).cpuMs);
    rows.push_back(cpu);

    std::printf("\nA write waiting for another workstation's lock: the program's wait against the engine's own\n"
                "(median [lowest-highest] of the rounds, ms)\n");
    std::printf("%-38s %-24s %-24s %9s  %s\n", "", "program", "engine's own wait", "bound", "met");
    bool allMet = true;
    for (Row &row : rows) {
        std::sort(row.program.begin(), row.program.end());
        std::sort(row.engine.begin(), row.engine.end());
        char p[64], e[64], b[32];
        std::snprintf(p, sizeof p, "%.2f [%.2f-%.2f]", RawTwin::medianOf(row.program), row.program.front(),
                      row.program.back());
        std::snprintf(e, sizeof e, "%.2f [%.2f-%.2f]", RawTwin::medianOf(row.engine), row.engine.front(),
                      row.engine.back());
        std::snprintf(b, sizeof b, row.ratio ? "%.1fx" : "%.0f ms", row.bound);
        std::printf("%-38s %-24s %-24s %9s  %s\n", row.what.c_str(), p, e, b, row.met() ? "yes" : "NO");
        allMet = allMet && row.met();
    }
    return allMet;
}

} // namespace LockWaits
