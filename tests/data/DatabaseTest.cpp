#include "data/AppError.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "support/LockWait.h"
#include "support/ProgramEntries.h"
#include "support/ScriptedSeams.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

using DbFixture = DatabaseTest;

TEST_F(DbFixture, CreatesTheFileAtTheCurrentVersion)
{
    EXPECT_TRUE(QFileInfo::exists(dataFolder() + QStringLiteral("/ostrevang.db")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("PRAGMA user_version")).toInt(), Db::SchemaVersion());
    EXPECT_EQ(Db::Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
}

TEST_F(DbFixture, GuardRollsBackUnlessCommittedAndNestsAsSavepoint)
{
    {
        Db::TransactionGuard outer;
        Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES (?)"), {QStringLiteral("a")});
        {
            Db::TransactionGuard inner;
            EXPECT_TRUE(inner.nested());
            Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES (?)"), {QStringLiteral("b")});
        } // inner rolled back
        outer.commit();
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(User_Name) FROM users")).toString(), QStringLiteral("a"));
    {
        Db::TransactionGuard tx;
        Db::Exec(QStringLiteral("DELETE FROM users"));
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM users")).toInt(), 1);
    EXPECT_FALSE(Db::InTransaction());
}

TEST_F(DbFixture, RefusedStatementThrowsAndFlagsIgnoreCase)
{
    EXPECT_THROW(Db::Exec(QStringLiteral("SELECT * FROM no_such_table")), AppError);
    EXPECT_TRUE(Db::Flag(QStringLiteral("True")));
    EXPECT_TRUE(Db::Flag(QStringLiteral("TRUE")));
    EXPECT_FALSE(Db::Flag(QStringLiteral("FALSE")));
    EXPECT_FALSE(Db::Flag(QVariant()));
}

TEST_F(DbFixture, SecondWorkstationSeesCommittedWrites)
{
    QSqlDatabase other = secondWorkstation();
    {
        Db::TransactionGuard tx;
        Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES (?)"), {QStringLiteral("x")});
        tx.commit();
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM users"), {}, other).toInt(), 1);
}

namespace {
// A pragma's value now (a kept statement would give the value it was prepared with).
QString pragma(const char *name, QSqlDatabase db = Db::ControlCN())
{
    QSqlQuery q = Db::Exec(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)), {}, db);
    return q.next() ? q.value(0).toString() : QString();
}
} // namespace

// Every connection on the file has the same settings, also one opened again after a
// close: a long transaction keeps its changes in memory until it commits (so other
// workstations read on).
TEST_F(DbFixture, EveryConnectionHasTheSameSettings)
{
    const std::pair<const char *, const char *> settings[] = {
        {"journal_mode", "delete"}, {"synchronous", "2"}, {"foreign_keys", "0"},
        {"cache_spill", "0"},       {"cache_size", "-2000"}, {"temp_store", "2"}};
    const auto check = [&](QSqlDatabase db, const char *which) {
        for (const auto &[name, value] : settings) EXPECT_EQ(pragma(name, db), QString::fromLatin1(value)) << which << ": " << name;
    };
    check(Db::ControlCN(), "control");
    check(Db::PrintCN(), "print");
    check(secondWorkstation(), "second workstation");
    Db::Close(Db::ControlCN());
    check(Db::ControlCN(), "control opened again");
}

// Look-ups run in the engine's own small cache; a write transaction holds the pages it
// reads in a large one until it ends, however it ends, and only then.
TEST_F(DbFixture, OnlyAWriteTransactionHasTheLargeCache)
{
    const QString small = QStringLiteral("-2000"), large = QStringLiteral("-65536");
    {
        Db::TransactionGuard tx;
        EXPECT_EQ(pragma("cache_size"), large);
        {
            Db::TransactionGuard inner;
            inner.commit();
        }
        EXPECT_EQ(pragma("cache_size"), large) << "after a savepoint";
        tx.commit();
    }
    EXPECT_EQ(pragma("cache_size"), small) << "after the commit";
    {
        Db::TransactionGuard tx;
        {
            Db::TransactionGuard inner;
        }
        EXPECT_EQ(pragma("cache_size"), large) << "after a savepoint rolled back";
    }
    EXPECT_EQ(pragma("cache_size"), small) << "after the rollback";
    EXPECT_EQ(pragma("cache_size", Db::PrintCN()), small) << "another connection";
}

// A read on a workstation waits for another's write to end and then goes on; a wait
// with a limit gives up once the limit is passed, and one of none gives up at once.
// Timed by the test's clock: the other commits in the wait's 30th pause.
TEST_F(DbFixture, AWaitForALockEndsWithTheWriteOrAtItsLimit)
{
    Db::Run(QStringLiteral("INSERT INTO users (User_Name) VALUES ('a')"));
    const QString read = QStringLiteral("SELECT count(*) FROM users");
    QSqlDatabase second = secondWorkstation();
    sqlite3 *other = Db::Handle(second);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    Db::SetBusyTimeout(0);
    EXPECT_THROW(Db::Scalar(read), AppError) << "no wait";
    SimulatedLockWait clock;
    Db::SetBusyTimeout(100);
    EXPECT_THROW(Db::Scalar(read), AppError) << "a wait of 100 ms";
    qint64 waited = 0;
    for (const auto &p : clock.pauses) waited += p.microseconds;
    EXPECT_EQ(waited, 100'000);

    Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs);
    clock.pauses.clear();
    clock.meanwhile = [&] {
        if (clock.pauses.size() == 30) sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    };
    EXPECT_EQ(Db::Scalar(read).toInt(), 1) << "the program's own limit";
    EXPECT_EQ(clock.pauses.size(), 30u) << "the read went on before the other's commit, or not at once after it";
}

// The program's own wait applies from a connection's opening: a write held up for 6 s
// (on the test's clock) by another workstation's transaction goes on once that commits
// (the driver's own limit, 5 s on the system's clock, would refuse it).
TEST_F(DbFixture, AWriteAtTheProgramsDefaultsWaitsOutASixSecondLock)
{
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(Db::DatabasePath().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO users (User_Name) VALUES ('held')", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    SimulatedLockWait clock;
    qint64 waited = 0;
    bool committed = false;
    clock.meanwhile = [&] {
        waited += clock.pauses.back().microseconds;
        if (waited < 6'000'000 || committed) return;
        committed = true;
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    };
    EXPECT_NO_THROW(Db::Run(QStringLiteral("INSERT INTO users (User_Name) VALUES ('waited')")));
    EXPECT_TRUE(committed) << "the write went on before the other transaction ended";
    sqlite3_close(other);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(User_Name) FROM users")).toString(), QStringLiteral("held,waited"));
}

namespace {
// The pause a wait takes `held` microseconds into one lock: 2 ms, growing by a quarter of
// the time held to 5 ms; from 100 ms on, an eighth of the time held, 50 ms at most.
qint64 scheduled(qint64 held)
{
    return held < 100'000 ? qMin<qint64>(2'000 + held / 4, 5'000) : qMin<qint64>(held / 8, 50'000);
}
// The pause `held` into holding the write lock while waiting for others' reads to end.
qint64 committingScheduled(qint64 held) { return qMin<qint64>(100 + held / 4, 2'000); }
} // namespace

// A wait ends when its clock passes the limit, whatever the tries: its pauses add up to
// the limit and never pass it. A short wait tries every 2 ms at first and every 5 ms by
// 12 ms; a long one backs off to pauses of 50 ms, so three seconds take 86 tries and ten
// seconds 226, not thousands. Each wait is timed from its own beginning (one clock runs
// on through all the cases).
TEST_F(DbFixture, AWaitForALockEndsAtItsLimitByTheClockAndBacksOff)
{
    QSqlDatabase second = secondWorkstation();
    ASSERT_EQ(sqlite3_exec(Db::Handle(second), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    SimulatedLockWait clock;
    struct Case {
        int limitMs, mostTries;
    } const cases[] = {{0, 0}, {1, 1}, {60, 14}, {100, 22}, {3000, 86}, {Db::DefaultBusyTimeoutMs, 226}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limitMs);
        Db::SetBusyTimeout(c.limitMs);
        clock.pauses.clear();
        EXPECT_THROW(Db::Run(QStringLiteral("INSERT INTO users (User_Name) VALUES ('w')")), AppError);
        const qint64 began = clock.pauses.empty() ? 0 : clock.pauses.front().at;
        qint64 waited = 0;
        for (const auto &p : clock.pauses) {
            EXPECT_EQ(p.microseconds, qMin(scheduled(p.at - began), qint64(c.limitMs) * 1000 - (p.at - began)))
                << "a pause " << p.at - began << " us in";
            waited += p.microseconds;
        }
        EXPECT_EQ(waited, qint64(c.limitMs) * 1000);
        EXPECT_LE(int(clock.pauses.size()), c.mostTries);
    }
    Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs);
    sqlite3_exec(Db::Handle(second), "ROLLBACK", nullptr, nullptr, nullptr);
}

// A wait behind other workstations committing in turn, each taking the lock again at
// once, keeps to the short pauses (5 ms at most) while it sees the file change, and backs
// off only while one lock is held on; it still ends at its limit. So does a wait the others' commits keep from
// reading the file at all (each holds the exclusive lock), a read's as well as a write's.
TEST_F(DbFixture, AWaitBehindAStreamOfCommitsTriesOftenWhileTheFileChanges)
{
    struct Case {
        const char *lock, *waiting;
    } const cases[] = {{"BEGIN IMMEDIATE", "INSERT INTO users (User_Name) VALUES ('w')"},
                       {"BEGIN EXCLUSIVE", "INSERT INTO users (User_Name) VALUES ('w')"},
                       {"BEGIN EXCLUSIVE", "SELECT count(*) FROM users"}};
    QSqlDatabase second = secondWorkstation();
    sqlite3 *other = Db::Handle(second);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lock) + ", " + c.waiting);
        ASSERT_EQ(sqlite3_exec(other, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
        SimulatedLockWait clock;
        // The other workstation commits and locks again in each of the first 100 pauses,
        // then holds its lock.
        const std::string again =
            std::string("INSERT INTO users (User_Name) SELECT 'o' || count(*) FROM users; COMMIT; ") + c.lock;
        clock.meanwhile = [&] {
            if (clock.pauses.size() > 100) return;
            ASSERT_EQ(sqlite3_exec(other, again.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        };
        Db::SetBusyTimeout(3000);
        EXPECT_THROW(Db::Run(QString::fromLatin1(c.waiting)), AppError);
        ASSERT_GT(clock.pauses.size(), 102u);
        qint64 waited = 0;
        for (size_t i = 0; i < clock.pauses.size(); ++i) {
            const auto &p = clock.pauses[i];
            waited += p.microseconds;
            // The stream began with the wait: its pauses space out as a short wait's, to 5 ms.
            if (i <= 100) {
                EXPECT_EQ(p.microseconds, scheduled(qMin<qint64>(p.at - clock.pauses.front().at, 12'000)))
                    << "pause " << i << ", in the stream";
            }
        }
        EXPECT_EQ(clock.pauses[100].microseconds, 5'000) << "the stream's 400 ms are waited for as a short lock";
        // Once the stream stops, the one lock held on is waited for as a new lock, from its
        // longest short pause on, then backing off. The try after pause 99 saw the last
        // commit: the lock held on is timed from it.
        const qint64 streamEnded = clock.pauses[100].at - 12'000;
        for (size_t i = 101; i < clock.pauses.size(); ++i) {
            const auto &p = clock.pauses[i];
            EXPECT_EQ(p.microseconds, qMin(scheduled(p.at - streamEnded), 3'000'000 - (p.at - clock.pauses.front().at)))
                << "pause " << i;
        }
        qint64 longest = 0;
        for (const auto &p : clock.pauses) longest = qMax(longest, p.microseconds);
        EXPECT_EQ(longest, 50'000) << "the lock held on is waited for as a long one";
        EXPECT_EQ(waited, 3'000'000);
        Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// A connection holding the write lock that waits for another workstation's reader to
// finish, so that it can commit, keeps every other workstation out meanwhile: it tries
// every 0.1 ms at first, spacing out to 2 ms however long it waits, and still ends at its
// limit.
TEST_F(DbFixture, AWriteWaitingToCommitTriesOftenToTheEnd)
{
    QSqlDatabase reader = secondWorkstation();
    sqlite3 *r = Db::Handle(reader), *w = Db::Handle(Db::ControlCN());
    ASSERT_EQ(sqlite3_exec(r, "BEGIN; SELECT count(*) FROM users", nullptr, nullptr, nullptr), SQLITE_OK);
    SimulatedLockWait clock;
    Db::SetBusyTimeout(1000);
    ASSERT_EQ(sqlite3_exec(w, "BEGIN IMMEDIATE; INSERT INTO users (User_Name) VALUES ('w')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(w, "COMMIT", nullptr, nullptr, nullptr), SQLITE_BUSY);
    ASSERT_FALSE(clock.pauses.empty());
    qint64 waited = 0;
    const qint64 began = clock.pauses.front().at;
    for (const auto &p : clock.pauses) {
        EXPECT_EQ(p.microseconds, qMin(committingScheduled(p.at - began), 1'000'000 - (p.at - began)))
            << "a pause " << p.at - began << " us in";
        waited += p.microseconds;
    }
    EXPECT_EQ(clock.pauses.front().microseconds, 100);
    EXPECT_EQ(waited, 1'000'000);
    sqlite3_exec(w, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_exec(r, "COMMIT", nullptr, nullptr, nullptr);
    Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs);
}

// One statement, in one wait, first waits for the other's write lock and then, holding
// it, for the other's read to end: from then on it tries as one waiting to commit, its
// pauses counted from when it took the lock.
TEST_F(DbFixture, AStatementThatTakesTheWriteLockInItsWaitTriesOftenFromThen)
{
    QSqlDatabase second = secondWorkstation();
    sqlite3 *other = Db::Handle(second);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    SimulatedLockWait clock;
    // After 3 pauses the other gives up its write lock, writing nothing, and reads; after
    // 20 it ends its read.
    clock.meanwhile = [&] {
        if (clock.pauses.size() == 3) {
            ASSERT_EQ(sqlite3_exec(other, "COMMIT; BEGIN; SELECT count(*) FROM users", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        if (clock.pauses.size() == 20) {
            ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        }
    };
    Db::SetBusyTimeout(3000);
    Db::Run(QStringLiteral("INSERT INTO users (User_Name) VALUES ('w')"));
    ASSERT_EQ(clock.pauses.size(), 20u);
    for (size_t i = 0; i < clock.pauses.size(); ++i)
        EXPECT_EQ(clock.pauses[i].microseconds, i < 3 ? scheduled(clock.pauses[i].at - clock.pauses[0].at)
                                                      : committingScheduled(clock.pauses[i].at - clock.pauses[3].at))
            << "pause " << i;
    Db::SetBusyTimeout(Db::DefaultBusyTimeoutMs);
}

#ifdef __GLIBC__
// A process whose allocator maps every block of 1 MiB afresh opens its first connections.
PROGRAM_ENTRY(OpensConnectionsWithTheAllocatorAsSet)
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ScopedSeams seams;
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    const size_t mappedBefore = mallinfo2().hblks;
    void *volatile block = malloc(1 << 20);
    const size_t mappedWith = mallinfo2().hblks;
    free(block);
    Db::CloseConnections();
    EXPECT_EQ(mappedWith, mappedBefore + 1) << "opening a connection changed the allocator's settings";
}
#endif

// The allocator's policy is the process's, set where the process starts: opening a
// connection leaves the allocator as the process has set it.
TEST(ProcessMemory, OpeningAConnectionLeavesTheAllocatorAsSet)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the allocator's settings are glibc's";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator takes the place of glibc's, whose settings this reads";
#else
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), ProgramEntries::Arguments("OpensConnectionsWithTheAllocatorAsSet"));
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << QString::fromLocal8Bit(p.readAll()).toStdString();
#endif
}
