#pragma once
// A second workstation reading every 2 ms while a long transaction runs, with the
// program's wait for a lock: the longest any read took, and the reads that failed.
#include "data/Database.h"
#include "RawTwin.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class Reader {
public:
    explicit Reader(const std::string &path) : m_thread([this, path] { run(path); }) {}
    double stop()
    {
        m_done = true;
        m_thread.join();
        return m_longestMs;
    }
    int refused() const { return m_refused; }

private:
    void run(const std::string &path)
    {
        sqlite3 *h = nullptr;
        sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr);
        Db::WaitForLocks(h, Db::DefaultBusyTimeoutMs);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(h, "SELECT MIN(PO_No) FROM purchase_order", -1, &s, nullptr);
        while (!m_done) {
            const double t0 = RawTwin::wallNow();
            if (sqlite3_step(s) != SQLITE_ROW) ++m_refused;
            sqlite3_reset(s);
            m_longestMs = std::max(m_longestMs, (RawTwin::wallNow() - t0) * 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        sqlite3_finalize(s);
        sqlite3_close(h);
    }
    std::atomic<bool> m_done{false};
    double m_longestMs = 0;
    int m_refused = 0;
    std::thread m_thread; // last: it starts once the others are set
};
