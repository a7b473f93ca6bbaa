/*
 * These tests take QueryReport from a table's column list and a condition through to the bytes of
 * the CSV file. The fixture builds an Export from box numbers and condition rows, writes it into
 * the test's data folder and reads the file back. The last test runs a large export while a second
 * SQLite connection writes from inside the export's own file writes, and a trace callback counts
 * the steps of each statement. That second connection and its counters are static, so one
 * WritesAtEveryFileWrite may live at a time.
 */
#include "core/WholeFile.h"
#include "data/AppError.h"
#include "labels/QueryReport.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sqlite3.h>

using namespace QueryReport;

namespace {

class QueryReportTest : public DatabaseTest {
protected:
    // The path is the same on each call, so a later export in one test replaces the earlier file.
    // The row count is handed out through rows when the caller passes a pointer.
    QByteArray written(const Export &e, qint64 *rows = nullptr)
    {
        const QString path = QDir(dataFolder()).filePath("out.csv");
        Step step;
        const qint64 n = WriteCsv(e, path, step);
        if (rows) *rows = n;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Boxes are numbered from 1 while the column list counts from 0, so {2, 3, 13} ticks indexes
    // 1, 2 and 12. A number outside the list ticks nothing, including the 0 that a failed indexOf
    // plus 1 gives.
    Export exportOf(const QString &table, const QList<int> &tickedBoxes, const QList<Row> &rows = {})
    {
        Export e;
        e.table = table;
        e.columns = Columns(table);
        for (int i = 1; i <= e.columns.size(); ++i) e.ticked << tickedBoxes.contains(i);
        e.condition = Condition(table, rows);
        // EXPECT records a refused condition with its text but does not stop, so the Export is
        // returned even then.
        EXPECT_FALSE(e.condition.refused()) << e.condition.refusal.toStdString();
        return e;
    }
};

} // namespace

TEST(QueryReportNames, TheProposedFileNameAndTheTables)
{
    // 12 May 2004 at 14:35:59 gives 120504_14_35: day, month and two-digit year, then hour and
    // minute. The 59 seconds are dropped, not rounded up.
    EXPECT_EQ(ProposedFileName(QStringLiteral("sales_order"), QDateTime(QDate(2004, 5, 12), QTime(14, 35, 59))),
              QStringLiteral("Report_sales_order_120504_14_35.csv"));
    EXPECT_EQ(Tables().size(), 11);
    EXPECT_EQ(QueryReport::StarsToPercent(QStringLiteral("A*B*")), QStringLiteral("A%B%"));
}

TEST_F(QueryReportTest, ColumnsComeFromTheTableWithoutTheCardColumns)
{
    const QStringList cols = Columns(QStringLiteral("sales_order"));
    EXPECT_TRUE(cols.contains("Order_Date"));
    // The names are compared without regard to case, so a different spelling in the schema cannot
    // hide a card column from this check.
    for (const char *card : {"Card_Holder", "Card_Details", "Issue_No", "Security_Code", "Valid_Date", "Expire_Date",
                             "Issuing_Bank"})
        EXPECT_FALSE(cols.contains(QString::fromLatin1(card), Qt::CaseInsensitive)) << card;
    EXPECT_EQ(Columns(QStringLiteral("stock_items")).first(), QStringLiteral("id"));
    // A table the report does not offer throws; it does not come back as an empty column list.
    EXPECT_THROW(Columns(QStringLiteral("users")), AppError);
    // Leaving a card column out of the list is not enough: a condition that names it is refused
    // too.
    const auto c = Condition(QStringLiteral("sales_order"), {{"Card_Details", "LIKE", "%"}});
    EXPECT_TRUE(c.refused());
}

TEST_F(QueryReportTest, ConditionsBindTheirValuesAndCompareDaysAndAmounts)
{
    // The two dates are stored in different forms, one with a T and one with a blank before the
    // time, so the day comparisons below have to cope with both.
    StockRows::AddUnit("stock_items", 1, "B1", "S1", {{"Entry_Date", "2004-05-12T09:30:00"}, {"Notes", "O'Neil"}});
    StockRows::AddUnit("stock_items", 1, "B2", "S2", {{"Entry_Date", "2004-05-13 08:00:00"}, {"Unit_Price", "150"}});
    // Runs a condition as a real query and returns the barcodes it finds, so the cases below check
    // matching rows and not SQL text.
    auto barcodes = [](const QList<Row> &rows) {
        const auto c = Condition(QStringLiteral("stock_items"), rows);
        EXPECT_FALSE(c.refused()) << c.refusal.toStdString();
        QStringList out;
        for (const auto &r : Db::Rows(Statement("stock_items", c.sql, {"Barcode_No"}), c.binds))
            out << r.value("Barcode_No").toString();
        return out;
    };
    // The time of day does not count: B1 at 09:30 equals its day here, and in the next check it is
    // not later than that same day. The day may be typed as 12/05/2004 or as 2004-05-12.
    EXPECT_EQ(barcodes({{"Entry_Date", "=", "12/05/2004"}}), QStringList{"B1"});
    EXPECT_EQ(barcodes({{"Entry_Date", ">", "2004-05-12"}}), QStringList{"B2"});
    // LIKE on a date column matches a pattern against the date, where = and > compare days.
    EXPECT_EQ(barcodes({{"Entry_Date", "LIKE", "2004-05-13%"}}), QStringList{"B2"});
    EXPECT_EQ(barcodes({{"Notes", "=", "O'Neil"}}), QStringList{"B1"});
    // Rows are joined with AND: B2 also has a serial starting with S, but its price of 150 keeps
    // it out.
    EXPECT_EQ(barcodes({{"Unit_Price", "<", "100"}, {"Serial_No", "LIKE", "S%"}}), QStringList{"B1"});

    // Each of the two decoys fails one term: B4 has the right serial but grade B, and B5 has grade
    // A but a serial that does not start with A.
    StockRows::AddUnit("stock_items", 1, "B3", "A1B2", {{"Grade", "A"}});
    StockRows::AddUnit("stock_items", 1, "B4", "A1B2", {{"Grade", "B"}});
    StockRows::AddUnit("stock_items", 1, "B5", "B1A2", {{"Grade", "A"}});
    const auto c = Condition(QStringLiteral("stock_items"), {{"Serial_No", "LIKE", "A%B%"}, {"Grade", "=", "A"}});
    // The binds follow the order of the rows, and the % signs reach the query unescaped as
    // wildcards.
    EXPECT_EQ(c.binds, (QVariantList{"A%B%", "A"}));
    EXPECT_EQ(barcodes({{"Serial_No", "LIKE", "A%B%"}, {"Grade", "=", "A"}}), QStringList{"B3"});

    struct Refused {
        const char *name;
        QList<Row> rows;
    };
    // In the first case a good row comes before the bad one, so one faulty row must refuse the
    // whole condition. 13/13/2004 is no day whichever 13 is read as the month.
    const Refused refused[] = {
        {"a row without column", {{"Grade", "=", "A"}, {"", "=", "x"}}},
        {"a row without operator", {{"Grade", "", "A"}}},
        {"an empty value", {{"Grade", "=", ""}}},
        {"not a day", {{"Entry_Date", "=", "13/13/2004"}}},
        {"an empty day", {{"Entry_Date", "<", ""}}},
        {"not an amount", {{"Unit_Price", ">", "cheap"}}},
    };
    for (const Refused &r : refused) EXPECT_TRUE(Condition(QStringLiteral("stock_items"), r.rows).refused()) << r.name;
    EXPECT_EQ(Condition(QStringLiteral("stock_items"), {{"Grade", "=", ""}}).refusal, SearchTerms::EmptyConditionWarning);
}

TEST_F(QueryReportTest, TheFileHoldsTheTickedColumnsQuotedInWindows1252WithCrLf)
{
    // The serial covers two changes at once: the outer blanks are trimmed and the slash is
    // removed, which leaves the two blanks that stood around it. The null location is written as
    // (empty).
    StockRows::AddUnit("stock_items", 1, "B1", " Bay 3 / 4 ",
                       {{"Location", QVariant()}, {"Notes", QString::fromUtf8("caf\xC3\xA9 \"x\" it's")}});
    const Export e = exportOf("stock_items", {2, 3, 13});
    EXPECT_EQ(e.columns.at(1), QStringLiteral("Barcode_No"));
    EXPECT_EQ(e.columns.at(12), QStringLiteral("Location"));
    qint64 rows = 0;
    EXPECT_EQ(written(e, &rows), QByteArray("\"Barcode_No\",\"Serial_No\",\"Location\"\r\n"
                                            "\"B1\",\"Bay 3  4\",\"(empty)\"\r\n"));
    EXPECT_EQ(rows, 1);

    const int notes = int(e.columns.indexOf("Notes")) + 1;
    // Quotes and apostrophes inside a value are dropped, not doubled, and the accented letter
    // becomes the single byte E9.
    EXPECT_EQ(written(exportOf("stock_items", {notes})), QByteArray("\"Notes\"\r\n\"caf\xE9 x its\"\r\n"));
    // With nothing ticked, the heading and the one row are still written, each as a single empty
    // quoted field.
    EXPECT_EQ(written(exportOf("stock_items", {})), QByteArray("\"\"\r\n\"\"\r\n"));
}

TEST_F(QueryReportTest, AnyMatchAndAFailedWriteLeavesTheOldFile)
{
    StockRows::AddUnit("stock_items", 1, "B1", "S1");
    EXPECT_TRUE(AnyMatch("stock_items", Condition("stock_items", {{"Serial_No", "=", "S1"}})));
    EXPECT_FALSE(AnyMatch("stock_items", Condition("stock_items", {{"Serial_No", "=", "S2"}})));

    Export e = exportOf("stock_items", {2});
    // The condition is spoiled after exportOf has accepted it, so the failure comes from running
    // the statement inside WriteCsv and not from an earlier refusal.
    e.condition.sql = QStringLiteral("(no_such_column = 1)");
    const QString path = QDir(dataFolder()).filePath("keep.csv");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    Step step;
    EXPECT_THROW(WriteCsv(e, path, step), AppError);
    // The Step passed in outlives the exception, so the caller can still say how far the export
    // had got.
    EXPECT_EQ(step.text(e.columns), QStringLiteral("post Field No"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));

    Step s;
    // The field number counts from 1 when it picks a name: 4 gives Batch_Code, the fourth entry.
    s.value(4, 2);
    EXPECT_EQ(s.text({"a", "b", "c", "Batch_Code"}), QStringLiteral("3 chkfield 4 : 2 : Batch_Code"));
    // This step's text names no column, so an empty list is enough for it.
    s.at(Step::Null, 3);
    EXPECT_EQ(s.text({}), QStringLiteral("2 chkfield 3 if null"));
}

namespace {

// The other workstation of the test below, for the life of the object: it writes each
// time the export writes to its file, with no time given to wait for the file, so that
// a write is refused while any read of the export holds the file.
class WritesAtEveryFileWrite {
public:
    explicit WritesAtEveryFileWrite(const QByteArray &database)
    {
        EXPECT_EQ(sqlite3_open_v2(database.constData(), &s_other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Its commits skip the disk flush: only whether the file is free counts here.
        sqlite3_exec(s_other, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        // The counters are static and outlive the object, so they start from zero here.
        s_commits = s_refusals = 0;
        WholeFile::Calls calls = Real;
        // Only the write call is swapped; the other calls in the table remain the system's.
        calls.write = write;
        WholeFile::SetCalls(calls);
    }
    ~WritesAtEveryFileWrite()
    {
        // The system calls go back first, since a write arriving after the close would use a
        // closed connection.
        WholeFile::SetCalls(Real);
        sqlite3_close(s_other);
        s_other = nullptr;
    }
    WritesAtEveryFileWrite(const WritesAtEveryFileWrite &) = delete;
    WritesAtEveryFileWrite &operator=(const WritesAtEveryFileWrite &) = delete;
    int commits() const { return s_commits; }
    int refusals() const { return s_refusals; }

private:
    // A plain function pointer carries no object, which is why the connection and counters are
    // static. The INSERT is its own transaction, so it commits or fails before the real write goes
    // ahead, and a result other than SQLITE_OK counts as a refusal.
    static ssize_t write(int fd, const void *bytes, size_t size)
    {
        if (sqlite3_exec(s_other, "INSERT INTO barcode (Time) VALUES ('other')", nullptr, nullptr, nullptr) == SQLITE_OK)
            ++s_commits;
        else
            ++s_refusals;
        return Real.write(fd, bytes, size);
    }
    static inline const WholeFile::Calls Real = WholeFile::SystemCalls();
    static inline sqlite3 *s_other = nullptr;
    static inline int s_commits = 0, s_refusals = 0;
};

// The engine's own count of the steps each statement of a connection takes, the largest
// and all together, for the life of the object.
class StatementWork {
public:
    explicit StatementWork(sqlite3 *connection) : m_connection(connection)
    {
        sqlite3_trace_v2(m_connection, SQLITE_TRACE_PROFILE, &StatementWork::profiled, this);
    }
    // The callback holds a pointer to this object, so it has to be removed before the object goes;
    // the connection must still be open at that point.
    ~StatementWork() { sqlite3_trace_v2(m_connection, 0, nullptr, nullptr); }
    StatementWork(const StatementWork &) = delete;
    StatementWork &operator=(const StatementWork &) = delete;
    qint64 largest = 0, total = 0;

private:
    static int profiled(unsigned, void *self, void *statement, void *)
    {
        auto *w = static_cast<StatementWork *>(self);
        // The last argument resets the counter, so a prepared statement that is run again reports
        // the steps of that run alone.
        const qint64 steps = sqlite3_stmt_status(static_cast<sqlite3_stmt *>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
        w->largest = std::max(w->largest, steps);
        w->total += steps;
        return 0;
    }
    sqlite3 *m_connection;
};

} // namespace

// Under the rollback journal a read holds off every other workstation's commit for as
// long as its statement runs: a large export reads in short statements, each a small
// part of the work, and holds nothing between them, so the other's writes commit
// while it runs.
TEST_F(QueryReportTest, AnotherWorkstationWritesWhileALargeExportRuns)
{
    // Rows whose number divides by 100 get OTHER and the rest ACME, so 5,000 of the 500,000 are
    // filtered out. Row 500,000 is one of them, which makes 499,999 the last row exported.
    constexpr int kRows = 500000;
    Db::Run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO purchase_order_items (PO_No, Category, SubCategory, Stock_Code, Manufacturer, "
                           "Model_No, Specification, Quantity, Unit_Price, Total_Price, Received, Batch_Code) "
                           "SELECT i / 50, 'LAPTOPS', '15 inch', 'SC' || (i % 400), "
                           "CASE WHEN i % 100 THEN 'ACME' ELSE 'OTHER' END, 'Model ' || i, '8GB RAM, 256GB SSD', "
                           "1 + i % 7, '199.99', '1399.93', 'FALSE', i FROM n")
                .arg(kRows));
    const QStringList columns = Columns(QStringLiteral("purchase_order_items"));
    QList<int> boxes;
    for (const char *c : {"Stock_Code", "Manufacturer", "Model_No", "Specification", "Unit_Price", "Total_Price"})
        boxes << int(columns.indexOf(QString::fromLatin1(c))) + 1;
    const Export e = exportOf("purchase_order_items", boxes, {{"Manufacturer", "=", "ACME"}});

    qint64 rows = 0;
    QByteArray file;
    int commits = 0, refusals = 0;
    // Tracing starts after the bulk INSERT; otherwise that one huge statement would count as the
    // largest.
    StatementWork work(Db::Handle(Db::ControlCN()));
    {
        // The inner block puts the system's write call back before the checks, so the counts are
        // copied out while the object lives.
        WritesAtEveryFileWrite other(Db::DatabasePath().toUtf8());
        file = written(e, &rows);
        commits = other.commits();
        refusals = other.refusals();
    }

    // Every row but one in a hundred, to the last.
    EXPECT_EQ(rows, kRows / 100 * 99);
    // The extra line is the heading; no exported value holds a line break.
    EXPECT_EQ(file.count('\n'), rows + 1);
    EXPECT_TRUE(file.endsWith("\"ACME\",\"Model " + QByteArray::number(kRows - 1) +
                              "\",\"8GB RAM, 256GB SSD\",\"199.99\",\"1399.93\"\r\n"));
    // Every write of the other committed at once, some of them between two of the export's reads.
    EXPECT_EQ(refusals, 0);
    // Zero refusals would also hold if the other side had never tried, so a number of commits is
    // required as well.
    EXPECT_GT(commits, 2);
    // No read is more than a small part of the export.
    EXPECT_LE(work.largest * 100, work.total) << work.largest << " of " << work.total << " steps in one statement";
}
