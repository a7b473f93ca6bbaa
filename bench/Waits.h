#pragma once
// The waits for another workstation's lock that the lock benchmarks set side by side:
//   the program's (Db::WaitForLocks);
//   the wait before the tries were spaced out: a try every 2 ms for the first 125 ms, then
//   pauses of an eighth of the wait so far, 25 ms at most, to the limit by the clock;
//   the one before that: a try every 2 ms, given up after half the limit's milliseconds in
//   tries (it counted tries, so the sleeps' overshoot made it longer than the limit);
//   the engine's own (sqlite3_busy_timeout).
#include "data/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace Waits {

enum Wait { Programs, BackOffTo25, Every2ms, Engines };
constexpr int kWaits = 4;
inline const char *const kNames[kWaits] = {"the program's wait", "2 ms, then to 25 ms", "2 ms throughout",
                                           "the engine's own wait"};

namespace detail {
inline double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
thread_local double t_began = 0;

inline int backOffTo25(void *limitMs, int tries)
{
    const double now = nowSeconds();
    if (tries == 0) t_began = now;
    const double waited = now - t_began, left = double(reinterpret_cast<intptr_t>(limitMs)) / 1000 - waited;
    if (left <= 0) return 0;
    const double pause = waited < 0.125 ? 0.002 : std::min(0.025, std::max(0.002, waited / 8));
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(pause, left)));
    return 1;
}

inline int every2ms(void *limitMs, int tries)
{
    if (tries >= reinterpret_cast<intptr_t>(limitMs) / 2) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 1;
}
} // namespace detail

// Puts the wait on a connection, with the program's limit.
inline void use(Wait wait, sqlite3 *h)
{
    void *limit = reinterpret_cast<void *>(intptr_t(Db::DefaultBusyTimeoutMs));
    switch (wait) {
    case Programs: Db::WaitForLocks(h, Db::DefaultBusyTimeoutMs); break;
    case BackOffTo25: sqlite3_busy_handler(h, detail::backOffTo25, limit); break;
    case Every2ms: sqlite3_busy_handler(h, detail::every2ms, limit); break;
    case Engines: sqlite3_busy_timeout(h, Db::DefaultBusyTimeoutMs); break;
    }
}

} // namespace Waits
