// Stock procedures on a database of 1,000,000 units in 20,000 lines: the item check's
// look-ups, a recount of a 5,000-unit line, a category refresh of about 200,000
// units, and a release with its return.
#include "data/Database.h"
#include "stock/ItemLookup.h"
#include "stock/StockCount.h"
#include "stock/StockMoves.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr int kUnits = 1000000;
constexpr int kLines = 20000;
constexpr int kBigLine = 1;         // holds the first 5,000 units
constexpr int kBigLineUnits = 5000;
constexpr int kCategoryLast = 4021; // lines 2..4021 form the category "BIG" (about 200,000 units)

void populate()
{
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_batch (Batch_Code, Status, Category, Manufacturer, Model_Name, Model_Specification, PO_No, "
        "Multi_Item, Quantity_available, Allocated, Faulty) "
        "SELECT i, 'Complete', CASE WHEN i BETWEEN 2 AND ? THEN 'BIG' ELSE 'CAT' || (i % 10) END, 'ACME', 'M' || i, "
        "'SPEC', 1, 'FALSE', 0, 0, 0 FROM n"),
             {kLines, kCategoryLast});
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_items (Barcode_No, Serial_No, Batch_Code, Category, Manufacturer, Model_Name, Specification, "
        "Status, Location, Engineer, Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Unit_Price, Grade, "
        "Condition, Allocated, Quantity, Multi_Item, Stock_Code, Entry_Date) "
        "SELECT 'BC' || i, 'SN' || i, CASE WHEN i <= ? THEN ? ELSE 2 + ((i - ? - 1) % (? - 1)) END, 'LAPTOP', 'ACME', "
        "'QX9', 'SPEC', 'In Stock', 'SHELF', 'eng', 'FALSE', 'ok', 1, 'SUPP', '10', '4', 'A', "
        "CASE WHEN i % 17 = 0 THEN 'FAULTY' ELSE 'NEW' END, CASE WHEN i % 23 = 0 THEN 'TRUE' ELSE 'FALSE' END, 1, "
        "'FALSE', 'SC' || i, '2026-01-01T00:00:00' FROM n"),
             {kUnits, kBigLineUnits, kBigLine, kBigLineUnits, kLines});
    tx.commit();
    Db::Exec(QStringLiteral("ANALYZE"));
}

QString pick(const char *prefix, std::mt19937 &rng)
{
    std::uniform_int_distribution<int> d(1, kUnits);
    return QString::fromLatin1(prefix) + QString::number(d(rng));
}

void BM_ItemCheckByBarcode(benchmark::State &state)
{
    std::mt19937 rng(1);
    for (auto _ : state) benchmark::DoNotOptimize(Stock::FindItem(pick("BC", rng)).kind);
}
void BM_ItemCheckBySerial(benchmark::State &state)
{
    std::mt19937 rng(2);
    for (auto _ : state) benchmark::DoNotOptimize(Stock::FindItem(pick("SN", rng)).kind);
}
void BM_ItemCheckByStockCode(benchmark::State &state)
{
    std::mt19937 rng(3);
    for (auto _ : state) benchmark::DoNotOptimize(Stock::FindItem(pick("SC", rng)).kind);
}
void BM_CheckItemQty5000Units(benchmark::State &state)
{
    for (auto _ : state) benchmark::DoNotOptimize(Stock::CheckItemQty(kBigLine));
}
void BM_RefreshQtyCategory200k(benchmark::State &state)
{
    for (auto _ : state) benchmark::DoNotOptimize(Stock::RefreshQty(QStringLiteral("BIG")));
}
void BM_ReleaseThenReturn(benchmark::State &state)
{
    std::mt19937 rng(4);
    for (auto _ : state) {
        const QString barcode = pick("BC", rng);
        benchmark::DoNotOptimize(Stock::ReleaseStockItem(barcode, true));
        benchmark::DoNotOptimize(Stock::ReturnItem(barcode));
    }
}

BENCHMARK(BM_ItemCheckByBarcode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemCheckBySerial)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemCheckByStockCode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckItemQty5000Units)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshQtyCategory200k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReleaseThenReturn)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    populate();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Db::CloseConnections();
    return 0;
}
