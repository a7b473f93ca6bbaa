// Completing a picked despatch of 500 units from 25 lines on the stock benchmark's
// database (1,000,000 units in 20,000 lines), through the program and through raw
// sqlite3 twins of the same statements on the same file (at the engine's defaults and
// at the program's settings), the three taking turns, each round on a fresh despatch.
// Prints the figures, wall and CPU, the ratios to the better twin and the bounds.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "despatch/Completion.h"

#include "QuietDesktop.h"
#include "RawTwin.h"
#include "StockBenchData.h"
#include "data/ProcessMemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using RawTwin::Raw;

// The three sides give 30 × 3 = 90 despatches, and with 25 new lines each they use up 2,250 stock
// lines. Raising either figure needs that many more lines with free units.
constexpr int kLinesPerDespatch = 25;
constexpr int kUnitsPerLine = 20;
constexpr int kRounds = 30; // per side: the median of 12 swung by up to 0.4 of the ratio from run to run
constexpr double kBoundMs = 250;
constexpr double kRatioBound = 1.1; // to the better twin, wall and CPU
const QString kCustomer = QStringLiteral("C1");

// One despatch ready for either side. The program is given only the view, while a twin works from
// the numbers and from lines, whose entries are the Batch_Code values to recount.
struct Prepared {
    qint64 order = 0;
    qint64 despatch = 0;
    std::vector<qint64> lines;
    Despatch::DespatchView view;
};

// A fresh order 'In Despatch' whose despatch, held by the bench user, holds 20 picked
// units of each of 25 lines not used before.
Prepared prepare(int round)
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    Prepared p;
    // The whole fixture has to be committed before the timed part starts: the twins open the file
    // on connections of their own and would not see uncommitted rows.
    Db::TransactionGuard tx;
    Db::Run(QStringLiteral("INSERT INTO sales_order (Customer_No, Status, Sales_Person, Gross) "
                           "VALUES (?, 'In Despatch', 'bench', '11750.00')"),
            {kCustomer});
    p.order = Db::LastInsertId();
    Db::Run(QStringLiteral("INSERT INTO despatch (Sales_Order_No, Customer_No, Status, Sales_Person, Time, Despatcher) "
                           "VALUES (?, ?, 'Pending', 'bench', '14:05', 'bench')"),
            {p.order, kCustomer});
    p.despatch = Db::LastInsertId();
    for (int l = 0; l < kLinesPerDespatch; ++l) {
        const qint64 line = 100 + round * kLinesPerDespatch + l;
        p.lines.push_back(line);
        // Each line needs at least 20 unallocated units, since LIMIT only caps the number and a
        // shorter result would make the despatch smaller than 500 units.
        const auto units = Db::Rows(QStringLiteral("SELECT id, Barcode_No FROM stock_items WHERE Batch_Code = ? "
                                                   "AND Allocated = 'FALSE' ORDER BY id LIMIT ?"),
                                    {line, kUnitsPerLine});
        for (const QVariantMap &u : units) {
            Db::Run(QStringLiteral("UPDATE stock_items SET Sales_Order_No = ?, Despatch_No = ?, Status = 'Picked', "
                                   "Allocated = 'TRUE' WHERE id = ?"),
                    {p.order, p.despatch, u.value(QStringLiteral("id"))});
            // barcodes and statuses run in parallel: the entries at one index describe the same
            // unit.
            p.view.barcodes << u.value(QStringLiteral("Barcode_No")).toString();
            p.view.statuses << QStringLiteral("Picked");
        }
    }
    tx.commit();
    // The view is filled by hand to agree with the rows just inserted. The user and the despatcher
    // are both 'bench', so a user who is not an administrator still holds this despatch.
    p.view.despatchNo = p.despatch;
    p.view.salesOrderNo = p.order;
    p.view.customerNo = kCustomer;
    p.view.salesPerson = QStringLiteral("bench");
    p.view.despatcher = QStringLiteral("bench");
    p.view.user = QStringLiteral("bench");
    p.view.admin = false;
    return p;
}

// Takes three parameters. If the second is 1 the name test is skipped; otherwise the trimmed
// Despatcher must equal the third and not be blank. The wording matters as well as the meaning,
// because main compares the statement texts with the program's.
const char *kHeld = "Despatch_No = ? AND Status = 'Pending' AND (? = 1 OR (TRIM(Despatcher) = ? AND TRIM(Despatcher) <> ''))";

// first is the index of the condition's first parameter, counted from 1 as SQLite does. It is 1 in
// the SELECT, but 2 in the UPDATE, where SET Despatcher = ? comes before it.
void bindHeld(sqlite3_stmt *s, int first, qint64 despatch)
{
    sqlite3_bind_int64(s, first, despatch);
    sqlite3_bind_int(s, first + 1, 0);
    Raw::text(s, first + 2, "bench");
}

// The completion's statements, in its order, through the engine's own interface.
void rawComplete(Raw &raw, const Prepared &p)
{
    // This check runs before the transaction begins and its answer is not looked at; the twin runs
    // it for its cost alone.
    sqlite3_stmt *s = raw.stmt(std::string("SELECT 1 FROM despatch WHERE ") + kHeld);
    bindHeld(s, 1, p.despatch);
    raw.step(s);
    // A SELECT that has returned a row stays active, holding its read on the database, until it is
    // reset.
    sqlite3_reset(s);

    raw.begin();
    s = raw.stmt(std::string("UPDATE despatch SET Despatcher = ? WHERE ") + kHeld);
    Raw::text(s, 1, "bench");
    bindHeld(s, 2, p.despatch);
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("SELECT \"Return\", Return_No, Sales_Order_No, Customer_No FROM despatch WHERE Despatch_No = ?");
    sqlite3_bind_int64(s, 1, p.despatch);
    raw.step(s);
    sqlite3_reset(s);

    // The barcodes are copied into strings because the pointer from sqlite3_column_text is valid
    // only until the next step or reset.
    std::vector<std::string> barcodes;
    s = raw.stmt("SELECT Barcode_No, Batch_Code, Multi_Item, Direct, Quantity FROM stock_items WHERE Despatch_No = ? "
                 "ORDER BY id");
    sqlite3_bind_int64(s, 1, p.despatch);
    while (raw.step(s) == SQLITE_ROW) barcodes.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_reset(s);
    // One statement marks all 500 units, which works because Despatch_No stays unchanged on the
    // rows.
    s = raw.stmt("UPDATE stock_items SET Status = 'Sold', Despatch_Status = 'TRUE' WHERE Despatch_No = ?");
    sqlite3_bind_int64(s, 1, p.despatch);
    raw.step(s);
    sqlite3_reset(s);
    // The moves go unit by unit, 500 calls, and the recounts line by line, 25 calls, after the
    // units' new status has been written.
    for (const std::string &b : barcodes) RawTwin::rawMove(raw, b, true, true, p.despatch);
    for (qint64 line : p.lines) {
        // The savepoint nests inside the open transaction, so releasing it commits nothing to
        // disk. Its name is free again after each release.
        raw.run("SAVEPOINT sp_1");
        RawTwin::rawRecount(raw, line);
        raw.run("RELEASE sp_1");
    }

    // Inserts nothing when the order already has an invoice, hence the order number is bound
    // twice, as parameters 1 and 6. The invoice number is later read back by order, not taken from
    // the last insert, so it is found in both cases.
    s = raw.stmt("INSERT INTO invoice (Sales_Order_No, Status, Invoice_Date, Customer_No, Despatch_No, Delivery_Reference) "
                 "SELECT ?, 'Complete', ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM invoice WHERE Sales_Order_No = ?)");
    sqlite3_bind_int64(s, 1, p.order);
    Raw::text(s, 2, "2026-12-15 10:00:00");
    Raw::text(s, 3, "C1");
    sqlite3_bind_int64(s, 4, p.despatch);
    sqlite3_bind_null(s, 5);
    sqlite3_bind_int64(s, 6, p.order);
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?");
    sqlite3_bind_int64(s, 1, p.order);
    raw.step(s);
    sqlite3_reset(s);
    raw.run("SAVEPOINT sp_1");
    s = raw.stmt("SELECT Balance FROM Contacts WHERE IDREF = ?");
    // This has to be the same key that main stores through ContactIdRef, or the read and the
    // update below would touch no row.
    Raw::text(s, 1, "C1CUSTOMER");
    raw.step(s);
    sqlite3_reset(s);
    s = raw.stmt("UPDATE Contacts SET Balance = ? WHERE IDREF = ?");
    Raw::text(s, 1, "0");
    Raw::text(s, 2, "C1CUSTOMER");
    raw.step(s);
    sqlite3_reset(s);
    raw.run("RELEASE sp_1");
    s = raw.stmt("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ? ORDER BY Invoice_No LIMIT 1");
    sqlite3_bind_int64(s, 1, p.order);
    raw.step(s);
    // The column has to be read before the reset, which discards the current row.
    const qint64 invoice = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
    // Once the status is 'Complete' the condition in kHeld no longer matches, so this despatch
    // cannot be completed a second time by these statements.
    s = raw.stmt("UPDATE despatch SET Status = 'Complete', Invoice_No = ? WHERE Despatch_No = ?");
    sqlite3_bind_int64(s, 1, invoice);
    sqlite3_bind_int64(s, 2, p.despatch);
    raw.step(s);
    sqlite3_reset(s);
    raw.commit();
}

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    std::fprintf(stderr, "populating %d units in %d lines...\n", StockBench::kUnits, StockBench::kLines);
    StockBench::populate();
    Db::Run(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Balance) "
                           "VALUES (?, ?, 'Bench Ltd', 'Customer', '0')"),
            {OstrevanBas::ContactIdRef(kCustomer, QStringLiteral("Customer")), kCustomer});
    Raw engineTwin(Db::DatabasePath().toStdString(), RawTwin::Settings::Engine);
    Raw programTwin(Db::DatabasePath().toStdString(), RawTwin::Settings::Program);
    // The program's side has no raw connection, so its place is null and the timed code tests for
    // ProgramSide before using the array. The order must follow RawTwin's numbering of the sides.
    Raw *twins[RawTwin::kSides] = {nullptr, &engineTwin, &programTwin};
    Seams::install(std::make_unique<QuietDesktop>());
    OstrevanBas::CurrentUser = QStringLiteral("bench");

    RawTwin::Trio trio;
    int completed = 0;
    for (int block = 0; block < kRounds; ++block)
        for (int place = 0; place < RawTwin::kSides; ++place) {
            // Preparing stays outside the timed call, so inserting and picking the units is not
            // counted for any side.
            const Prepared p = prepare(block * RawTwin::kSides + place);
            const int side = RawTwin::sideAt(block, place);
            trio.add(side, RawTwin::timed([&] {
                if (side == RawTwin::ProgramSide)
                    completed += Despatch::Complete(p.view).next == Despatch::Next::ShowComplete;
                else
                    rawComplete(*twins[side], p);
            }));
        }
    if (completed != kRounds) std::fprintf(stderr, "only %d of %d completions completed\n", completed, kRounds);
    // The twins run the program's own statements, word for word. (The balance is written
    // through a Qt query, which keeps no statement to compare.)
    std::vector<std::string> unlike;
    // Both twins run the same texts, so a differing statement is listed once. Even one entry here
    // makes the run fail, since the times would then compare different work.
    for (const Raw *raw : {&engineTwin, &programTwin})
        for (const std::string &text : RawTwin::notTheProgramsOwn(*raw, Db::Handle(Db::ControlCN()),
                                                                  {"UPDATE Contacts SET Balance = ? WHERE IDREF = ?"}))
            if (std::find(unlike.begin(), unlike.end(), text) == unlike.end()) unlike.push_back(text);
    for (const std::string &text : unlike) std::printf("the twin's statement is not the program's: %s\n", text.c_str());
    std::printf("\n");
    RawTwin::printTrio("complete a 500-unit despatch of 25 lines", trio, "ms", 1e3);
    const double programMs = trio.at(RawTwin::ProgramSide).wall * 1e3;
    // All three conditions are needed for exit code 0. A median of 240 ms with a worst ratio of
    // 1.15 still fails.
    const bool met = programMs < kBoundMs && trio.worstRatio() <= kRatioBound && unlike.empty();
    std::printf("%-44s %7.1f ms (bound %.0f ms); to the better twin %.2fx wall, %.2fx CPU (bound %.1fx)  %s\n",
                "complete a 500-unit despatch, median", programMs, kBoundMs, trio.wallRatio(), trio.cpuRatio(), kRatioBound,
                met ? "yes" : "NO");
    Db::CloseConnections();
    return met ? 0 : 1;
}
