#pragma once
// A workstation's write waiting for another's lock, under each of the waits Waits.h sets
// side by side, taking turns: how long after the other's commit the write goes on, for
// locks held from 10 ms to 1 s, and the processor time the waiting thread spends over a
// wait of 3 s.
//   Bounds: the program's hand-off (median of the rounds) at most 5 ms for a lock held up
//   to 100 ms, and beyond that at most 1.2 times the engine's own; the CPU of its 3 s wait
//   at most 3 times the engine's own.
#include "RawTwin.h"
#include "Waits.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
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
inline Wait waitOnce(const std::string &path, Waits::Wait wait, double heldMs)
{
    sqlite3 *holder = nullptr, *waiter = nullptr;
    if (sqlite3_open_v2(path.c_str(), &holder, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(path.c_str(), &waiter, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw std::runtime_error("open");
    Waits::use(wait, waiter);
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
    std::array<std::vector<double>, Waits::kWaits> figures; // each round's, ms
    double bound; // the program's median at most this; for a ratio, this times the engine's
    bool ratio;
    double median(Waits::Wait w) const { return RawTwin::medianOf(figures[w]); }
    bool met() const
    {
        return ratio ? median(Waits::Programs) <= bound * median(Waits::Engines) : median(Waits::Programs) <= bound;
    }
};

// Each wait once a round, each going first in turn.
template <class F> void inTurn(int round, F &&f)
{
    for (int k = 0; k < Waits::kWaits; ++k) f(Waits::Wait((round + k) % Waits::kWaits));
}

// Prints the figures; true when every bound is met.
inline bool run(const std::string &path)
{
    std::vector<Row> rows;
    constexpr int kRounds = 15;
    for (const double held : {10.0, 50.0, 100.0, 300.0, 500.0, 1000.0}) {
        const bool shortLock = held <= 100;
        Row row{"hand-off after a lock held " + std::to_string(int(held)) + " ms", {}, shortLock ? 5.0 : 1.2, !shortLock};
        for (int round = 0; round < kRounds; ++round)
            inTurn(round, [&](Waits::Wait wait) {
                // Held a little shorter each round, so that the commits fall evenly over any
                // wait's pauses there: the engine's, the longest, are up to 25 ms in a short
                // wait and 100 ms in a long one.
                const double spread = held <= 100 ? std::min(held / 2, 25.0) : 100.0;
                row.figures[wait].push_back(waitOnce(path, wait, held - (round + 0.5) * spread / kRounds).handOffMs);
            });
        rows.push_back(row);
    }
    Row cpu{"CPU over a wait of 3 s", {}, 3.0, true};
    for (int round = 0; round < kRounds; ++round)
        inTurn(round, [&](Waits::Wait wait) { cpu.figures[wait].push_back(waitOnce(path, wait, 3000).cpuMs); });
    rows.push_back(cpu);

    std::printf("\nA write waiting for another workstation's lock, under each wait\n"
                "(median [lowest-highest] of %d rounds, ms; the bound is the program's)\n%-36s",
                kRounds, "");
    for (const char *name : Waits::kNames) std::printf(" %-22s", name);
    std::printf(" %7s  %s\n", "bound", "met");
    bool allMet = true;
    for (Row &row : rows) {
        std::printf("%-36s", row.what.c_str());
        for (auto &f : row.figures) {
            std::sort(f.begin(), f.end());
            char text[64];
            std::snprintf(text, sizeof text, "%.2f [%.2f-%.2f]", RawTwin::medianOf(f), f.front(), f.back());
            std::printf(" %-22s", text);
        }
        char b[32];
        std::snprintf(b, sizeof b, row.ratio ? "%.1fx" : "%.0f ms", row.bound);
        std::printf(" %7s  %s", b, row.met() ? "yes" : "NO");
        if (row.ratio) std::printf(" (%.2fx)", row.median(Waits::Programs) / row.median(Waits::Engines));
        std::printf("\n");
        allMet = allMet && row.met();
    }
    return allMet;
}

} // namespace LockWaits
