// Stock procedures on a database of 1,000,000 units in 20,000 lines: the item check's
// look-ups, a recount of a 5,000-unit line, a category refresh of about 200,000
// units, and a release with its return.
#include "data/Database.h"
#include "stock/ItemLookup.h"
#include "stock/StockCount.h"
#include "stock/StockMoves.h"
#include "StockBenchData.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace StockBench;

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
