#include "data/AppError.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

using KeptStatements = DatabaseTest;

namespace {
// Runs a statement as a fresh Qt query binds and runs it.
bool runByFreshQuery(const QString &sql, const QVariantList &binds, QSqlDatabase db = Db::ControlCN())
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) return false;
    for (const QVariant &v : binds) q.addBindValue(v);
    return q.exec();
}
} // namespace

// The kept statements read every kind of cell exactly as a fresh Qt query does.
TEST_F(KeptStatements, ReadCellsAsAFreshQueryDoes)
{
    Db::Run(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)"));
    Db::Run(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
            {qint64(1) << 40, 2.5, QStringLiteral("zwölf"), QByteArray("\x01\x02", 2), QString()});
    Db::Run(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"), {7, true, QStringLiteral(""), QVariant(), 3u});
    const QString sql = QStringLiteral("SELECT i, r, s, b, n FROM t ORDER BY rowid");
    const QList<QVariantMap> kept = Db::Rows(sql);
    const QList<QVariantList> byPosition = Db::RowValues(sql);
    QSqlQuery q(Db::ControlCN());
    ASSERT_TRUE(q.exec(sql));
    int row = 0;
    while (q.next()) {
        ASSERT_LT(row, kept.size());
        for (int c = 0; c < q.record().count(); ++c) {
            const QString name = q.record().fieldName(c);
            const QVariant mine = kept.at(row).value(name);
            EXPECT_EQ(mine.typeId(), q.value(c).typeId()) << row << " " << name.toStdString();
            EXPECT_EQ(mine.isNull(), q.value(c).isNull()) << row << " " << name.toStdString();
            EXPECT_EQ(mine, q.value(c)) << row << " " << name.toStdString();
            ASSERT_EQ(byPosition.at(row).size(), q.record().count());
            EXPECT_EQ(byPosition.at(row).at(c).typeId(), q.value(c).typeId()) << row << " " << c;
            EXPECT_EQ(byPosition.at(row).at(c), q.value(c)) << row << " " << c;
        }
        ++row;
    }
    EXPECT_EQ(row, kept.size());
    EXPECT_EQ(kept.size(), 2);
    EXPECT_EQ(byPosition.size(), 2);
}

TEST_F(KeptStatements, AreReusedKeptPerConnectionAndDroppedWhenItCloses)
{
    const QString sql = QStringLiteral("SELECT count(*) FROM users WHERE User_Name = ?");
    const int before = Db::KeptStatementCount();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Db::Scalar(sql, {QString::number(i)}).toInt(), 0);
    EXPECT_EQ(Db::KeptStatementCount(), before + 1);
    QSqlDatabase second = secondWorkstation();
    EXPECT_EQ(Db::KeptStatementCount(second), 0);
    Db::Scalar(sql, {QStringLiteral("x")}, second);
    EXPECT_EQ(Db::KeptStatementCount(second), 1);

    // A connection closed and opened again prepares afresh and still works.
    Db::Close(Db::ControlCN());
    EXPECT_EQ(Db::Scalar(sql, {QStringLiteral("x")}).toInt(), 0);
    EXPECT_EQ(Db::KeptStatementCount(), 1);
    second = QSqlDatabase();
    Db::CloseConnection(QStringLiteral("Workstation2"));
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("Workstation2")));
}

// A statement read only to its first row holds no lock afterwards, and the same text
// used again inside a walk over its own rows gives a statement of its own.
TEST_F(KeptStatements, HoldNoLockAfterUseAndNestSafely)
{
    for (const char *name : {"a", "b", "c"})
        Db::Run(QStringLiteral("INSERT INTO users (User_Name) VALUES (?)"), {QString::fromLatin1(name)});
    const QString sql = QStringLiteral("SELECT User_Name FROM users ORDER BY User_Name");
    EXPECT_EQ(Db::FirstRow(sql)->value(QStringLiteral("User_Name")).toString(), QStringLiteral("a"));

    QSqlDatabase second = secondWorkstation();
    Db::SetBusyTimeout(200, second);
    EXPECT_EQ(Db::ExecCount(QStringLiteral("UPDATE users SET Online = 'TRUE'"), {}, second), 3);

    QStringList seen;
    {
        Db::TransactionGuard tx;
        for (const QVariantMap &r : Db::Rows(sql)) {
            seen << r.value(QStringLiteral("User_Name")).toString();
            EXPECT_EQ(Db::Rows(sql).size(), 3);
        }
        tx.commit();
    }
    EXPECT_EQ(seen, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(Db::LastInsertId(), 3);

    // Walked row by row, with the same text run to its end at every row (a walk that
    // starts over is stopped).
    QStringList walked;
    EXPECT_NO_THROW(Db::EachRow(sql, {}, Db::ControlCN(), [&](const Db::Cells &row) {
        walked << row.value(0).toString();
        EXPECT_EQ(Db::Rows(sql).size(), 3);
        if (walked.size() > 3) throw std::runtime_error("the walk started over");
    }));
    EXPECT_EQ(walked, seen);
}

TEST_F(KeptStatements, RefuseWrongBindCountsAndBadTextWithTheEngineMessage)
{
    try {
        Db::Scalar(QStringLiteral("SELECT ?"), {});
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::Database);
        EXPECT_EQ(e.detail(), QStringLiteral("SELECT ?"));
    }
    try {
        Db::Run(QStringLiteral("SELECT * FROM no_such_table"));
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("no such table: no_such_table"));
        EXPECT_EQ(e.detail(), QStringLiteral("SELECT * FROM no_such_table")); // kept for the developer, not the box
    }
    // Through a fresh query as well.
    try {
        Db::Exec(QStringLiteral("UPDATE no_such_table SET a = ?"), {1});
        ADD_FAILURE() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.detail(), QStringLiteral("UPDATE no_such_table SET a = ?"));
        EXPECT_FALSE(e.description().contains(QStringLiteral("UPDATE")));
    }
    // A unique index refusal comes from the step, and the statement is usable again after.
    Db::Run(QStringLiteral("CREATE TABLE u (k TEXT UNIQUE)"));
    const QString insert = QStringLiteral("INSERT INTO u VALUES (?)");
    Db::Run(insert, {QStringLiteral("k")});
    EXPECT_THROW(Db::Run(insert, {QStringLiteral("k")}), AppError);
    EXPECT_EQ(Db::ExecCount(insert, {QStringLiteral("m")}), 1);
}

// A statement held for a loop is one kept statement, run again and again with new values;
// after every run, one read to its first row and one refused too, it holds no lock and
// runs again; the same text used meanwhile gives a statement of its own.
TEST_F(KeptStatements, HeldForALoopRunAgainAndHoldNoLockBetweenRuns)
{
    Db::Run(QStringLiteral("CREATE TABLE u (k TEXT UNIQUE)"));
    QSqlDatabase second = secondWorkstation();
    Db::SetBusyTimeout(0, second);
    const auto otherWrites = [&] {
        try {
            return Db::ExecCount(QStringLiteral("UPDATE u SET k = k"), {}, second) >= 0;
        } catch (const AppError &) {
            return false;
        }
    };
    const int before = Db::KeptStatementCount();
    const QString count = QStringLiteral("SELECT count(*) FROM u WHERE k <> ?");
    Db::Repeated insert(QStringLiteral("INSERT INTO u VALUES (?)"));
    Db::Repeated rows(count);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(insert.execCount({QString::number(i)}), 1);
        EXPECT_EQ(rows.scalar({QStringLiteral("none")}).toInt(), i + 1);
        EXPECT_TRUE(otherWrites()) << i;
        EXPECT_EQ(Db::Scalar(count, {QStringLiteral("0")}).toInt(), i);
    }
    EXPECT_THROW(insert.run({QStringLiteral("0")}), AppError);
    EXPECT_TRUE(otherWrites());
    insert.run({QStringLiteral("3")});
    EXPECT_EQ(rows.scalar({QStringLiteral("3")}).toInt(), 3);
    EXPECT_EQ(Db::KeptStatementCount(), before + 2);
}

// A row read by name has one entry for each name, the later column where a name is given
// twice (as a join's SELECT * gives it), read whole or from a column on.
TEST_F(KeptStatements, ARepeatedNameTakesTheLaterColumn)
{
    const QString sql = QStringLiteral("SELECT 1 AS b, 'two' AS a, 3 AS b, NULL AS c, 'x' AS b2");
    const QVariantMap expected = {{QStringLiteral("a"), QStringLiteral("two")}, {QStringLiteral("b"), qint64(3)},
                                  {QStringLiteral("c"), QVariant(QMetaType::fromType<QString>())},
                                  {QStringLiteral("b2"), QStringLiteral("x")}};
    for (int pass = 0; pass < 2; ++pass) { // prepared, then kept
        EXPECT_EQ(Db::FirstRow(sql), expected) << pass;
        EXPECT_EQ(Db::Rows(sql), QList<QVariantMap>({expected})) << pass;
    }
    const Db::RowNames names({QStringLiteral("y"), QStringLiteral("x"), QStringLiteral("y")});
    QVariantMap fromThird;
    EXPECT_TRUE(Db::ReadFirstRow(sql, {}, [&](const Db::Cells &cells) { fromThird = cells.map(names, 2); }));
    EXPECT_EQ(fromThird, QVariantMap({{QStringLiteral("x"), QVariant(QMetaType::fromType<QString>())},
                                      {QStringLiteral("y"), QStringLiteral("x")}}));
    EXPECT_FALSE(Db::ReadFirstRow(QStringLiteral("SELECT 1 WHERE 0"), {}, [](const Db::Cells &) { ADD_FAILURE(); }));
}

// Texts the caller keeps, many more than a connection keeps statements for: each still runs
// its own statement after older ones were dropped, and the same characters in a string
// made anew find the statement kept for them.
TEST_F(KeptStatements, EachTextRunsItsOwnStatementWhileOlderOnesAreDropped)
{
    std::vector<QString> texts;
    for (int i = 0; i < 900; ++i) texts.push_back(QStringLiteral("SELECT %1").arg(1000 + i));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < int(texts.size()); ++i) ASSERT_EQ(Db::Scalar(texts[i]).toInt(), 1000 + i) << round << " " << i;
    const int kept = Db::KeptStatementCount();
    EXPECT_LE(kept, 400);
    const QString again = QStringLiteral("SELECT %1").arg(1899);
    EXPECT_EQ(Db::Scalar(again).toInt(), 1899);
    EXPECT_EQ(Db::KeptStatementCount(), kept);
}

// Texts bound by the kept statements are stored byte for byte as a fresh Qt query stores
// them: the engine's own reading of a leading byte order mark and of an unpaired surrogate
// too, empty text as text and not NULL; a text bound again unchanged by a held statement,
// and a changed one, as well.
TEST_F(KeptStatements, StoreTextsAsAFreshQueryDoes)
{
    Db::Run(QStringLiteral("CREATE TABLE t (k INTEGER, v)"));
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral(""),
        QStringLiteral("zwölf € 😀"),
        QString(QChar(0xFEFF)) + QStringLiteral("marked"),
        QString(QChar(0xFFFE)) + QStringLiteral("swapped"),
        QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" high"),
        QStringLiteral("ends ") + QChar(0xDC00),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("inside"),
    };
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?)");
    const auto stored = [](int k) {
        return Db::FirstValues(QStringLiteral("SELECT typeof(v), hex(v) FROM t WHERE k = ?"), {k})
            .value_or(QVariantList());
    };
    int k = 0;
    for (const QString &text : texts) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(runByFreshQuery(insert, {++k, text}));
        const QVariantList byQt = stored(k);
        Db::Run(insert, {++k, text});
        EXPECT_EQ(stored(k), byQt);
        {
            Db::Repeated held(insert);
            for (int run = 0; run < 3; ++run) {
                held.run({++k, text});
                EXPECT_EQ(stored(k), byQt) << run;
            }
            held.run({++k, QStringLiteral("changed")});
            EXPECT_EQ(stored(k).value(1).toString(), QStringLiteral("6368616E676564"));
            held.run({++k, text});
            EXPECT_EQ(stored(k), byQt);
        }
        EXPECT_EQ(byQt.value(0).toString(), QStringLiteral("text"));
    }
}

// A held statement binds again only what changed since its last run: whatever each
// parameter held on the run before (another kind, the same value in another kind, the same
// string, a string another parameter holds too), each row is stored as a fresh Qt query
// stores it.
TEST_F(KeptStatements, AHeldStatementStoresEachRunAsAFreshQueryDoes)
{
    Db::Run(QStringLiteral("CREATE TABLE t (k INTEGER, a, b)"));
    const QString text = QStringLiteral("zwölf"), marked = QString(QChar(0xFEFF)) + QStringLiteral("m");
    const QVariant runs[][2] = {
        {QVariant(), QVariant()}, {QVariant(), QVariant()}, {5, 5}, {5, qint64(5)}, {true, 1u},
        {QStringLiteral("5"), 5}, {text, text}, {text, text}, {text, QStringLiteral("zwölf")},
        {QString(), QStringLiteral("")}, {QStringLiteral(""), QString()}, {7.5, 7.5}, {7.5, 7},
        {QByteArray("ab"), QByteArray("ab")}, {QByteArray("ab"), QString::fromLatin1("ab")},
        {marked, marked}, {marked, text}, {text, marked}, {QVariant(), text},
    };
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?, ?)");
    const auto stored = [](int k) {
        return Db::FirstValues(QStringLiteral("SELECT typeof(a), hex(a), typeof(b), hex(b) FROM t WHERE k = ?"), {k})
            .value_or(QVariantList());
    };
    Db::Repeated held(insert);
    int k = 0;
    for (const auto &run : runs) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(runByFreshQuery(insert, {++k, run[0], run[1]}));
        held.run({++k, run[0], run[1]});
        EXPECT_EQ(stored(k), stored(k - 1));
    }
}

namespace {
// A held statement on `db` given one value at a time keeps the others as last bound, and
// stores each run as a fresh Qt query stores the whole row.
void storesEachRunGivenOneValueAtATime(QSqlDatabase db)
{
    Db::Run(QStringLiteral("CREATE TABLE t (k INTEGER, a, b)"), {}, db);
    Db::Run(QStringLiteral("CREATE TABLE u (a)"), {}, db);
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?, ?)");
    const auto stored = [db](int k) {
        return Db::FirstValues(QStringLiteral("SELECT typeof(a), hex(a), typeof(b), hex(b) FROM t WHERE k = ?"), {k}, db)
            .value_or(QVariantList());
    };
    const auto fresh = [](const char *utf8) { return QString::fromUtf8(utf8); };
    Db::Repeated held(insert, db), other(QStringLiteral("INSERT INTO u VALUES (?)"), db);
    QVariantList row = {0, fresh("zwölf"), qint64(5)};
    held.bind(row);
    int k = 0;
    const auto check = [&](const char *step) {
        SCOPED_TRACE(step);
        row[0] = ++k;
        ASSERT_TRUE(runByFreshQuery(insert, row, db));
        held.bind(1, qint64(++k));
        held.run();
        EXPECT_EQ(stored(k), stored(k - 1));
    };
    check("all bound at once");
    const QString shared = fresh("geteilt");
    held.bind(2, shared);
    row[1] = shared;
    other.bind(1, shared);
    other.bind(1, fresh("andere"));
    other.run();
    check("a text bound to another statement in between");
    QString changed = fresh("abc");
    held.bind(3, changed);
    row[2] = fresh("abc");
    changed[0] = QLatin1Char('X');
    check("a string changed once bound");
    // Each value below is bound from a temporary, gone at once; a string or bytes of its
    // size made straight after take the place it had (but where the allocator keeps freed
    // memory away, as the address sanitizer does, which then sees any read of it).
    for (const QString &text : {QString(QChar(0xFEFF)) + fresh("marked"), fresh("lone ") + QChar(0xD800)}) {
        held.bind(3, QString(text.constData(), text.size())); // characters of its own
        const QString overwrite(text.size(), QLatin1Char('Z'));
        row[2] = text;
        check("a text bound as UTF-16 from a string gone before the run");
        // The caller's string changed where it lies, unless the slot shares its characters.
        QString changing(text.constData(), text.size());
        held.bind(3, changing);
        changing.fill(QLatin1Char('Z'));
        check("a text bound as UTF-16 from a string changed before the run");
    }
    held.bind(3, QVariant(QByteArray(40, 'b')));
    const QByteArray overwriteBytes(40, 'Y');
    row[2] = QByteArray(40, 'b');
    check("a blob from bytes gone before the run");
    held.bind(2, QString());
    row[1] = QString();
    check("a null string");
    held.bind(2, qint64(7));
    row[1] = qint64(7);
    check("a number where a text was");
    held.bind(2, fresh("7"));
    row[1] = fresh("7");
    check("the number's digits as text");
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT a FROM u"), {}, db).toString(), QStringLiteral("andere"));
}
} // namespace

// A held statement given one value at a time keeps the others as last bound, and stores
// each run as a fresh Qt query stores the whole row: a text bound to another statement in
// between, a string changed or gone once bound, a text bound as UTF-16, a blob whose
// bytes are gone before the run, a null string, a number where a text was. The same in a
// file another tool made with its texts in UTF-16, where the engine keeps a UTF-16 text
// bound as the caller's own characters rather than a copy of its own.
TEST_F(KeptStatements, AHeldStatementGivenOneValueAtATimeStoresEachRunAsAFreshQueryDoes)
{
    storesEachRunGivenOneValueAtATime(Db::ControlCN());
    const QString path = dataFolder() + QStringLiteral("/utf16.db");
    sqlite3 *made = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &made), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(made, "PRAGMA encoding = 'UTF-16le'; CREATE TABLE made (a)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(made);
    const QString name = QStringLiteral("utf16");
    QSqlDatabase utf16 = Db::OpenConnection(name, path);
    ASSERT_EQ(Db::Scalar(QStringLiteral("PRAGMA encoding"), {}, utf16).toString(), QStringLiteral("UTF-16le"));
    {
        SCOPED_TRACE("a file in UTF-16");
        storesEachRunGivenOneValueAtATime(utf16);
    }
    utf16 = QSqlDatabase();
    Db::CloseConnection(name);
}

// A row read by name holds each column, and of two columns with one name the later one,
// whatever the order of the names.
TEST_F(KeptStatements, RowsByNameHoldEachColumnAndTheLaterOfTwoNames)
{
    const QString sql = QStringLiteral("SELECT 1 AS zeta, 2 AS Alpha, 3 AS mid, 4 AS Alpha, 'x' AS alpha, 6 AS \"\"");
    for (int pass = 0; pass < 2; ++pass) {
        const auto row = Db::FirstRow(sql);
        ASSERT_TRUE(row);
        const QVariantMap expected = {{QStringLiteral("zeta"), qint64(1)}, {QStringLiteral("Alpha"), qint64(4)},
                                      {QStringLiteral("mid"), qint64(3)}, {QStringLiteral("alpha"), QStringLiteral("x")},
                                      {QString(), qint64(6)}};
        EXPECT_EQ(*row, expected) << pass;
        EXPECT_EQ(Db::Rows(sql).value(0), expected) << pass;
    }
}

// A row read whole into its buffer gives every cell as the map by name gives it, still
// after the statement has moved on, and so does one read from a later column on.
TEST_F(KeptStatements, ARowReadWholeGivesEachCellAsTheMapDoes)
{
    Db::Run(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)"));
    const QVariantList rows[] = {
        {qint64(1) << 40, 2.5, QStringLiteral("zwölf € 😀"), QByteArray("\x01\x00\x02", 3), QString()},
        {-7, 0.0, QStringLiteral(""), QByteArray(""), QStringLiteral("last")},
        {QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
    };
    for (const QVariantList &r : rows) Db::Run(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"), r);
    // Two names twice, in another case and in the same: the later column stands.
    const QString sql = QStringLiteral("SELECT i, r, s, b, n, s AS i, n AS I FROM t ORDER BY rowid");
    for (const int first : {0, 2}) {
        std::vector<Db::Row> read;
        QList<QVariantMap> maps;
        Db::EachRow(sql, {}, Db::ControlCN(), [&](const Db::Cells &cells) {
            const auto names = std::make_shared<const Db::RowNames>(cells.names().mid(first));
            read.emplace_back(cells, names, first);
            maps.append(cells.map(*names, first));
        });
        ASSERT_EQ(read.size(), std::size(rows));
        for (int k = 0; k < int(read.size()); ++k) {
            SCOPED_TRACE(testing::Message() << "first " << first << ", row " << k);
            const Db::Row copy = read[k]; // a copy reads the same shared bytes
            EXPECT_EQ(copy.keys(), maps[k].keys());
            EXPECT_EQ(copy.size(), maps[k].size());
            EXPECT_EQ(copy.toMap(), maps[k]);
            for (auto it = maps[k].cbegin(); it != maps[k].cend(); ++it) {
                const QVariant got = copy.value(it.key());
                EXPECT_TRUE(copy.contains(it.key())) << qPrintable(it.key());
                EXPECT_EQ(got.typeId(), it.value().typeId()) << qPrintable(it.key());
                EXPECT_EQ(got.isNull(), it.value().isNull()) << qPrintable(it.key());
                EXPECT_EQ(got, it.value()) << qPrintable(it.key());
            }
            EXPECT_FALSE(copy.value(QStringLiteral("missing")).isValid());
            EXPECT_FALSE(copy.contains(QStringLiteral("missing")));
        }
    }
    EXPECT_EQ(Db::Row().size(), 0);
    EXPECT_FALSE(Db::Row().value(QStringLiteral("i")).isValid());
    EXPECT_TRUE(Db::Row().toMap().isEmpty());
}

namespace {
// What the connection's kept statement of this text has bound now, as the engine shows it.
QString boundNow(const QString &sql)
{
    sqlite3 *h = Db::Handle(Db::ControlCN());
    for (sqlite3_stmt *s = sqlite3_next_stmt(h, nullptr); s; s = sqlite3_next_stmt(h, s)) {
        if (QString::fromUtf8(sqlite3_sql(s)) != sql) continue;
        char *expanded = sqlite3_expanded_sql(s);
        const QString text = QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        return text;
    }
    return QStringLiteral("(not kept)");
}
} // namespace

// A kept statement keeps what it bound from one call to the next, so that a loop of calls
// (one move after another) binds only the values that differ: the same characters in
// another string, a number, a null. Each row is stored as a fresh Qt query stores it; a
// value bound from the caller's own bytes (a blob, a text the engine reads as UTF-16) is
// let go as the call ends.
TEST_F(KeptStatements, ACallBindsOnlyWhatDiffersFromTheLastCallAndKeepsNoCallersBytes)
{
    Db::Run(QStringLiteral("CREATE TABLE t (k INTEGER, a, b)"));
    const QString marked = QString(QChar(0xFEFF)) + QStringLiteral("m");
    // Texts made afresh for each call, as a row read again makes them.
    const auto fresh = [](const char *utf8) { return QVariant(QString::fromUtf8(utf8)); };
    const QVariant calls[][2] = {
        {fresh("zwölf"), fresh("zwölf")}, {fresh("zwölf"), fresh("zwölf")}, {fresh("zwölf"), fresh("zwölX")},
        {fresh("5"), 5}, {5, qint64(5)}, {QString(), fresh("")}, {fresh(""), QString()}, {QVariant(), QVariant()},
        {QByteArray("ab"), fresh("ab")}, {fresh("ab"), QByteArray("ab")}, {marked, fresh("m")}, {fresh("m"), marked},
        {7.5, 7}, {fresh("zwölf"), fresh("zwölf")},
    };
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?, ?)");
    const auto stored = [](int k) {
        return Db::FirstValues(QStringLiteral("SELECT typeof(a), hex(a), typeof(b), hex(b) FROM t WHERE k = ?"), {k})
            .value_or(QVariantList());
    };
    int k = 0;
    for (const auto &call : calls) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(runByFreshQuery(insert, {++k, call[0], call[1]}));
        Db::Run(insert, {++k, call[0], call[1]});
        EXPECT_EQ(stored(k), stored(k - 1));
    }
    EXPECT_EQ(boundNow(insert), QStringLiteral("INSERT INTO t VALUES (%1, 'zwölf', 'zwölf')").arg(k));
    Db::Run(insert, {++k, QByteArray("ab"), marked});
    EXPECT_EQ(boundNow(insert), QStringLiteral("INSERT INTO t VALUES (%1, NULL, NULL)").arg(k));
}

// A row read again by place gives each cell as a fresh Qt query reads it, whatever the
// row before held in that column: the same text, a longer or shorter one, another of the
// same length, the same characters as a number or a blob, a null.
TEST_F(KeptStatements, ARowReadAgainByPlaceGivesEachCellAsAFreshQueryDoes)
{
    Db::Run(QStringLiteral("CREATE TABLE t (k INTEGER, a, b)"));
    const QVariant rows[][2] = {
        {QStringLiteral("zwölf"), QStringLiteral("same")}, {QStringLiteral("zwölf"), QStringLiteral("same")},
        {QStringLiteral("zwölfe"), QStringLiteral("sam")}, {QStringLiteral("5"), QStringLiteral("")},
        {5, QString()}, {QStringLiteral("5"), QStringLiteral("")}, {QByteArray("5"), 5.5},
        {QStringLiteral("5"), QStringLiteral("same")}, {QStringLiteral("6"), QStringLiteral("sane")},
    };
    int k = 0;
    for (const auto &row : rows) Db::Run(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"), {++k, row[0], row[1]});
    const QString sql = QStringLiteral("SELECT a, b FROM t WHERE k = ?");
    for (k = 1; k <= int(std::size(rows)); ++k) {
        SCOPED_TRACE(k);
        const QVariantList mine = Db::FirstValues(sql, {k}).value_or(QVariantList());
        QSqlQuery q(Db::ControlCN());
        ASSERT_TRUE(q.prepare(sql));
        q.addBindValue(k);
        ASSERT_TRUE(q.exec() && q.next());
        ASSERT_EQ(mine.size(), 2);
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(mine.at(c).typeId(), q.value(c).typeId()) << c;
            EXPECT_EQ(mine.at(c).isNull(), q.value(c).isNull()) << c;
            EXPECT_EQ(mine.at(c), q.value(c)) << c;
        }
    }
}

// A call runs with what it binds itself: a parameter it gives no value is NULL, whatever
// another call on the kept statement bound there; within one call, a value bound stays
// bound for each run after it.
TEST_F(KeptStatements, AParameterACallLeavesUnboundIsNullNotAnotherCallsValue)
{
    Db::Run(QStringLiteral("CREATE TABLE t (k INTEGER, a, b)"));
    const QString insert = QStringLiteral("INSERT INTO t VALUES (?, ?, ?)");
    Db::Run(insert, {1, QStringLiteral("another call's"), 5});
    {
        Db::Repeated held(insert);
        held.bind(1, qint64(2));
        held.run();
        held.bind(2, QStringLiteral("its own"));
        held.bind(1, qint64(3));
        held.run();
        held.bind(1, qint64(4));
        held.run();
    }
    Db::Repeated next(insert);
    next.bind(1, qint64(5));
    EXPECT_EQ(next.execCount(), 1);
    const QList<QVariantList> expected = {{1, QStringLiteral("another call's"), 5},
                                          {2, QVariant(), QVariant()},
                                          {3, QStringLiteral("its own"), QVariant()},
                                          {4, QStringLiteral("its own"), QVariant()},
                                          {5, QVariant(), QVariant()}};
    const QList<QVariantList> rows = Db::RowValues(QStringLiteral("SELECT k, a, b FROM t ORDER BY k"));
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(rows[r][c].isNull(), expected[r][c].isNull()) << "row " << r + 1 << ", column " << c;
            EXPECT_EQ(rows[r][c].toString(), expected[r][c].toString()) << "row " << r + 1 << ", column " << c;
        }
}
