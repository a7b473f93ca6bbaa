// Workstations as processes of their own on one file, each with a connection opened as the
// program opens one: a writer killed inside its commit while others wait, and a client
// that waits by the engine's own tries beside eight of them.
#include "data/Database.h"
#include "data/LockWait.h"
#include "support/LockWait.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A connection with the program's settings and its wait for others' locks.
sqlite3 *openAsTheProgram(const std::string &path)
{
    sqlite3 *h = nullptr;
    if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return nullptr;
    }
    Db::WaitForLocks(h, Db::DefaultBusyTimeoutMs);
    for (const char *setting : Db::ConnectionSettings) sqlite3_exec(h, setting, nullptr, nullptr, nullptr);
    return h;
}

int run(sqlite3 *h, const char *sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }

// The first column of the first row; nothing when the statement fails.
std::optional<std::string> firstCell(sqlite3 *h, const char *sql)
{
    std::string value;
    const auto first = [](void *to, int, char **cells, char **) {
        *static_cast<std::string *>(to) = cells[0] ? cells[0] : "";
        return 0;
    };
    if (sqlite3_exec(h, sql, first, &value, nullptr) != SQLITE_OK) return std::nullopt;
    return value;
}

// The first column of the first row as a number; -1 when the statement fails.
long long number(sqlite3 *h, const char *sql)
{
    const auto cell = firstCell(h, sql);
    return cell ? std::atoll(cell->c_str()) : -1;
}

struct Pipe {
    int read = -1, write = -1;
    Pipe()
    {
        int fds[2];
        if (pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    void closeRead()
    {
        if (read >= 0) close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0) close(write);
        write = -1;
    }
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
};

void say(int fd, char what)
{
    while (::write(fd, &what, 1) < 0 && errno == EINTR) {
    }
}

// Says that the workstation failed; its process ends with 1.
int failed(int fd)
{
    say(fd, 'x');
    return 1;
}

// The next byte, or 0 once every writer has closed its end.
char hear(int fd)
{
    char what = 0;
    ssize_t got;
    while ((got = ::read(fd, &what, 1)) < 0 && errno == EINTR) {
    }
    return got == 1 ? what : 0;
}

// The system's own clock, saying `what` once on `fd` as the connection's wait for a lock
// makes its try number `tellAt` (the first is 1): from its first the workstation is waiting.
class TellingClock final : public ScopedLockWaitClock {
public:
    TellingClock(int fd, char what, int tellAt = 1) : m_fd(fd), m_what(what), m_tellAt(tellAt) {}
    qint64 nowMicroseconds() override
    {
        if (++m_tries == m_tellAt) say(m_fd, m_what);
        waited = true;
        return m_system.nowMicroseconds();
    }
    void sleepMicroseconds(qint64 microseconds) override { m_system.sleepMicroseconds(microseconds); }
    bool waited = false;

private:
    int m_fd;
    char m_what;
    int m_tellAt, m_tries = 0;
    Db::LockWaitClock &m_system = Db::SystemLockWaitClock();
};

// Runs `work` in a process of its own, which ends with the code it returns and nothing
// of the test's own (no exit handlers, no test framework).
template <class Work> pid_t forked(Work &&work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) _exit(work());
    return pid;
}

// 0 when the process ended with 0; else its code, or 100 + the signal that ended it.
int ended(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A write to the database file stopped, once the commit has written `pages` of the
// file's pages: the process says so on `fd` and waits to be killed.
struct StoppedCommit {
    static inline const sqlite3_io_methods *real = nullptr;
    static inline sqlite3_io_methods stopping{};
    static inline int pages = 0, fd = -1;
    static int write(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
    {
        if (pages-- == 0) {
            say(fd, 's');
            for (;;) pause();
        }
        return real->xWrite(file, data, amount, offset);
    }
    static bool install(sqlite3 *h, int afterPages, int tell)
    {
        sqlite3_file *file = nullptr;
        if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
            return false;
        real = file->pMethods;
        stopping = *real;
        stopping.xWrite = &StoppedCommit::write;
        file->pMethods = &stopping;
        pages = afterPages;
        fd = tell;
        return true;
    }
};

// The rows of a fresh file, on some 20 pages: the dying writer's transaction marks each
// of them, changing every page in place, so that any part of its commit can be read.
constexpr int kRows = 400;
// The tries each waiting writer has made before the commit begins: its wait is well on.
constexpr int kWriterTries = 8;

// A fresh file of kRows rows, none marked.
std::string freshFile(const QTemporaryDir &dir, int n)
{
    const std::string path = dir.filePath(QStringLiteral("shared-%1.db").arg(n)).toStdString();
    sqlite3 *h = nullptr;
    sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    for (const char *setting : Db::ConnectionSettings) run(h, setting);
    const std::string rows =
        "CREATE TABLE t (id INTEGER PRIMARY KEY, who TEXT NOT NULL, dead INTEGER NOT NULL DEFAULT 0, pad BLOB);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kRows) + ") INSERT INTO t (who, pad) SELECT 'before', randomblob(200) FROM n";
    run(h, rows.c_str());
    sqlite3_close(h);
    return path;
}

struct Tally {
    int reads = 0, readsSawDead = 0, readsFailed = 0, filesKeptDead = 0, filesDamaged = 0, writesLost = 0,
        workstationsFailed = 0;
};

// One trial: the dying writer holds its transaction marking every row; `writers` others
// begin to wait for its lock; `readers` others read on until a read of theirs waits for
// its commit; the commit stops after `pages` of the file's pages are written, and the
// writer is killed. Then every workstation goes on, and the file is looked at afresh.
void trial(const std::string &path, int writers, int readers, int pages, Tally &tally)
{
    Pipe told, commit, writersGo, readersGo;
    std::vector<pid_t> waiting;
    // Each workstation keeps only the ends it uses.
    const auto own = [&](Pipe *keepRead) {
        told.closeRead();
        commit.closeWrite();
        writersGo.closeWrite();
        readersGo.closeWrite();
        for (Pipe *p : {&commit, &writersGo, &readersGo})
            if (p != keepRead) p->closeRead();
    };
    const pid_t dying = forked([&] {
        own(&commit);
        sqlite3 *h = openAsTheProgram(path);
        if (!h || run(h, "BEGIN IMMEDIATE; UPDATE t SET dead = 1") != SQLITE_OK) return failed(told.write);
        if (!StoppedCommit::install(h, pages, told.write)) return failed(told.write);
        say(told.write, 'h');
        hear(commit.read);
        run(h, "COMMIT");
        // The commit ended without its stop: it wrote fewer pages.
        return failed(told.write);
    });
    for (int i = 0; i < writers; ++i)
        waiting.push_back(forked([&, i] {
            own(&writersGo);
            sqlite3 *h = openAsTheProgram(path);
            if (!h) return failed(told.write);
            TellingClock clock(told.write, 'w', kWriterTries);
            say(told.write, 'o');
            hear(writersGo.read);
            const std::string insert =
                "INSERT INTO t (who, pad) VALUES ('writer " + std::to_string(i) + "', randomblob(200))";
            int rc = SQLITE_BUSY;
            for (int tries = 0; tries < 100 && rc == SQLITE_BUSY; ++tries) rc = run(h, insert.c_str());
            if (!clock.waited) return 3;
            return rc == SQLITE_OK ? 0 : 2;
        }));
    for (int i = 0; i < readers; ++i)
        waiting.push_back(forked([&] {
            own(&readersGo);
            sqlite3 *h = openAsTheProgram(path);
            if (!h) return failed(told.write);
            TellingClock clock(told.write, 'r');
            say(told.write, 'o');
            hear(readersGo.read);
            // Reads until one of them has waited for the commit: that one ends after it.
            long long dead = 0;
            for (int n = 0; n < 1'000'000 && !clock.waited; ++n)
                dead = number(h, "SELECT count(*) FROM t WHERE dead = 1");
            if (!clock.waited) return 3;
            return dead == 0 ? 0 : dead < 0 ? 11 : 10;
        }));
    told.closeWrite();
    commit.closeRead();
    writersGo.closeRead();
    readersGo.closeRead();

    // Hears until `what` has been said `count` times in all; false when a workstation
    // failed or every one has ended.
    int heard[128] = {};
    const auto hearFrom = [&](char what, int count) {
        while (heard[int(what)] < count) {
            const char c = hear(told.read);
            if (c == 0 || c == 'x') {
                ADD_FAILURE() << "a workstation failed before the kill";
                return false;
            }
            ++heard[c & 0x7F];
        }
        return true;
    };
    // Every workstation has opened the file, and the dying one holds its transaction.
    bool inOrder = hearFrom('o', writers + readers) && hearFrom('h', 1);
    writersGo.closeWrite();
    inOrder = inOrder && hearFrom('w', writers);
    readersGo.closeWrite();
    say(commit.write, 'c');
    // The commit stopped, and every reader waits behind it.
    inOrder = inOrder && hearFrom('s', 1) && hearFrom('r', readers);
    kill(dying, SIGKILL);
    EXPECT_EQ(ended(dying), 100 + SIGKILL);
    for (size_t i = 0; i < waiting.size(); ++i) {
        const int code = ended(waiting[i]);
        const bool reads = int(i) >= writers;
        if (reads) ++tally.reads;
        if (code == 10) ++tally.readsSawDead;
        else if (code == 11) ++tally.readsFailed;
        else if (code == 2) ++tally.writesLost;
        else if (code != 0) ++tally.workstationsFailed;
    }
    if (!inOrder) return;

    sqlite3 *h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    if (number(h, "SELECT count(*) FROM t WHERE dead = 1") != 0) ++tally.filesKeptDead;
    const bool whole = firstCell(h, "PRAGMA integrity_check") == "ok" &&
                       number(h, "SELECT count(*) FROM t WHERE who = 'before'") == kRows;
    if (!whole) ++tally.filesDamaged;
    if (number(h, "SELECT count(*) FROM t WHERE who LIKE 'writer %'") != writers) ++tally.writesLost;
    sqlite3_close(h);
}

} // namespace

// A workstation killed inside its commit, at any of its first twelve page writes, while
// 1, 3 and 6 others wait to write and 2 others to read, 60 times each: no read after it
// sees a row of the transaction it never committed, no file keeps one, and every file is
// whole, with every waiting write in it.
TEST(SharedFileTest, AWorkstationKilledInItsCommitLeavesNothingOfItForAnother)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr int kTrials = 60, kReaders = 2;
    int n = 0;
    for (const int writers : {1, 3, 6}) {
        Tally tally;
        for (int t = 0; t < kTrials; ++t) {
            const std::string path = freshFile(dir, n++);
            trial(path, writers, kReaders, 1 + t % 12, tally);
            for (const char *end : {"", "-journal"}) std::remove((path + end).c_str());
        }
        SCOPED_TRACE(std::to_string(writers) + " waiting to write");
        EXPECT_EQ(tally.reads, kTrials * kReaders);
        EXPECT_EQ(tally.readsSawDead, 0) << "of " << tally.reads << " reads";
        EXPECT_EQ(tally.readsFailed, 0) << "of " << tally.reads << " reads";
        EXPECT_EQ(tally.filesKeptDead, 0) << "of " << kTrials << " files";
        EXPECT_EQ(tally.filesDamaged, 0) << "of " << kTrials << " files";
        EXPECT_EQ(tally.writesLost, 0);
        EXPECT_EQ(tally.workstationsFailed, 0);
    }
}

// Beside eight workstations doing one action after another, half of them writes, a
// client that waits for a lock by the engine's own tries (at most 30 s) gets the file for
// each of its 10 writes: the program's waits leave the file free between their tries.
TEST(SharedFileTest, AClientThatWaitsByTryingGetsTheFileBesideEightWorkstations)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = freshFile(dir, 0);
    constexpr int kWorkstations = 8, kClientWrites = 10;
    Pipe told, stop;
    std::vector<pid_t> workstations;
    for (int i = 0; i < kWorkstations; ++i)
        workstations.push_back(forked([&, i] {
            told.closeRead();
            stop.closeWrite();
            sqlite3 *h = openAsTheProgram(path);
            if (!h) return failed(told.write);
            const std::string write = "BEGIN IMMEDIATE; UPDATE t SET pad = randomblob(200) WHERE id = " +
                                      std::to_string(1 + i * 5) + "; INSERT INTO t (who, pad) VALUES ('workstation " +
                                      std::to_string(i) + "', randomblob(100)); COMMIT";
            pollfd stopped{stop.read, POLLIN, 0};
            for (int n = 0; poll(&stopped, 1, 0) == 0; ++n) {
                const int rc = run(h, n % 2 ? write.c_str() : "SELECT count(*) FROM t");
                if (rc != SQLITE_OK) {
                    run(h, "ROLLBACK");
                    // Given up after the program's limit: not this test's to judge.
                    if (rc != SQLITE_BUSY) return failed(told.write);
                }
                if (n == 1) say(told.write, 'a');
            }
            return 0;
        }));
    told.closeWrite();
    stop.closeRead();
    int working = 0;
    for (char c; working < kWorkstations && (c = hear(told.read)) == 'a';) ++working;
    ASSERT_EQ(working, kWorkstations);

    sqlite3 *client = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &client, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(client, 30'000);
    int written = 0;
    for (int i = 0; i < kClientWrites; ++i) {
        if (run(client, "BEGIN IMMEDIATE; INSERT INTO t (who) VALUES ('client'); COMMIT") == SQLITE_OK) ++written;
        else run(client, "ROLLBACK");
    }
    stop.closeWrite();
    for (const pid_t pid : workstations) EXPECT_EQ(ended(pid), 0);
    EXPECT_EQ(written, kClientWrites);
    EXPECT_EQ(number(client, "SELECT count(*) FROM t WHERE who = 'client'"), written);
    sqlite3_close(client);
}
