// Returns and credits on the stock benchmark's database (1,000,000 units in 20,000
// lines), through the program's own procedures: a scan's database work, the credit
// of a 200-item return, and completing a pending credit whose return holds 200
// released units. Prints the median of each against its bound.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "returns/Credits.h"
#include "returns/Returns.h"
#include "stock/StockMoves.h"
#include "StockBenchData.h"
#include "data/ProcessMemory.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kScans = 300;
constexpr int kBigReturns = 5;
constexpr int kItemsPerReturn = 200;
constexpr qint64 kOrder = 1234;

// Sells units (one in every 37 from the 10,000th, across many lines) on one order:
// moved whole to released_items as a despatch leaves them.
void sell(int count)
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    const QString cols = Stock::MoveColumns().join(QStringLiteral(", "));
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < ?) "
                            "INSERT INTO released_items (%1) SELECT %1 FROM stock_items WHERE Barcode_No IN "
                            "(SELECT 'BC' || (10000 + k * 37) FROM n)").arg(cols),
             {count - 1});
    Db::Exec(QStringLiteral("DELETE FROM stock_items WHERE Barcode_No IN (SELECT Barcode_No FROM released_items)"));
    Db::Exec(QStringLiteral("UPDATE released_items SET Sales_Order_No = ?, Despatch_No = 7, Status = 'Sold', Quantity = 1, "
                            "Multi_Item = 'FALSE'"), {kOrder});
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Tax_Code, Sales_Person) VALUES (?, 'ACC001', 'T1', 'ann')"),
             {kOrder});
    Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No, Status) VALUES (517, ?, 'Complete')"), {kOrder});
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Status, Balance) VALUES ('ACC001CUSTOMER', 'ACC001', 'Customer', '0')"));
    tx.commit();
    Db::Exec(QStringLiteral("ANALYZE"));
}

QString soldBarcode(int k) { return QStringLiteral("BC%1").arg(10000 + k * 37); }

double ms(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::exit(1);
    }
}

// A pending return holding `count` scanned units from the k-th sold unit on.
qint64 returnOf(int first, int count)
{
    const qint64 no = Returns::NewReturn(QStringLiteral("bench"), std::nullopt, QDateTime::currentDateTime());
    for (int k = first; k < first + count; ++k)
        check(Returns::RecordScan(no, soldBarcode(k), 0, 1, QStringLiteral("No display")).outcome.ok(), "scan");
    return no;
}

bool allMet = true;

void row(const char *name, double value, double bound)
{
    std::printf("%-58s median %8.2f ms   bound %6.0f ms   %s\n", name, value, bound, value < bound ? "ok" : "OVER");
    allMet = allMet && value < bound;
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
    const int sold = kScans + 2 * kBigReturns * kItemsPerReturn;
    sell(sold);
    OstrevanBas::TaxCodeList = LookupList(2);
    OstrevanBas::TaxCodeList.appendRow({QStringLiteral("T1"), QStringLiteral("17.5")});

    // A scan: the checks before the questions, then the three writes, each unit on a return of its own.
    std::vector<double> scans, checks, commits;
    for (int k = 0; k < kScans; ++k) {
        const qint64 no = Returns::NewReturn(QStringLiteral("bench"), std::nullopt, QDateTime::currentDateTime());
        scans.push_back(ms([&] {
            checks.push_back(ms([&] { check(Returns::CheckScan(no, soldBarcode(k), 0).refusal.ok(), "check scan"); }));
            check(Returns::RecordScan(no, soldBarcode(k), 0, 1, QStringLiteral("No display")).outcome.ok(), "record scan");
        }));
        // What the shared file's durable commit alone costs here (rollback journal, full sync).
        commits.push_back(ms([&] {
            Db::TransactionGuard tx;
            Db::Exec(QStringLiteral("UPDATE return_s SET Notes = 'x' WHERE Return_No = ?"), {no});
            tx.commit();
        }));
    }
    row("scan of a returned unit (checks and writes)", median(scans), 10);
    row("  of which the checks before the questions", median(checks), 10);
    row("  reference: one-row transaction on the same file", median(commits), 10);

    // The credit of a 200-item return: the row, its lines, the balance and the margin.
    std::vector<double> credits;
    int next = kScans;
    for (int i = 0; i < kBigReturns; ++i, next += kItemsPerReturn) {
        const qint64 no = returnOf(next, kItemsPerReturn);
        credits.push_back(ms([&] { check(Returns::CreditReturn(no, no, std::nullopt, QDate::currentDate()).outcome.ok(), "credit"); }));
    }
    row("credit of a 200-item return", median(credits), 100);

    // Completing a pending credit whose return holds 200 released units: moves and recounts.
    std::vector<double> completions;
    for (int i = 0; i < kBigReturns; ++i, next += kItemsPerReturn) {
        const qint64 no = returnOf(next, kItemsPerReturn);
        const qint64 credit = Returns::NewMiscCredit(QDate::currentDate());
        Db::Exec(QStringLiteral("UPDATE credits SET Return_No = ?, Customer_No = 'ACC001', Gross = '117.50' WHERE Credit_No = ?"), {no, credit});
        completions.push_back(ms([&] { check(Returns::CompleteCredit(credit).ok(), "complete"); }));
        check(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM released_items WHERE Return_No = ?"), {no}).toInt() == 0, "units moved");
    }
    row("completing a pending credit of 200 released units", median(completions), 500);
    Db::CloseConnections();
    return allMet ? 0 : 1;
}
