// The stock browser and the query window on the stock benchmark's shape: 1,000,000
// units in 20,000 lines, the category "BIG" of 5,000 lines, line 1 holding 5,000 units.
// Windows are shown offscreen; each figure is one fill, filled and shown.
#include "browser/BrowserSearch.h"
#include "browser/ui/stockMainFrm.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "labels/QueryReport.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "Bounds.h"
#include "data/ProcessMemory.h"

namespace {

constexpr int kUnits = 1000000;
constexpr int kLines = 20000;
constexpr int kBigLines = 5000;
constexpr int kBigLineUnits = 5000;

void populate()
{
    const Db::UnitWriteScope fixture; // bench rows put units anywhere
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_batch (Batch_Code, Status, Category, Sub_Category, Manufacturer, Model_Name, "
        "Model_Specification, PO_No, Multi_Item, Quantity_available, Allocated, Faulty, Cost_Price, Sales_Price, "
        "Location, Reorder, Reorder_Level, Stock_Code) "
        "SELECT i, 'Complete', CASE WHEN i <= ? THEN 'BIG' ELSE 'CAT' || (i % 10) END, 'SUB' || (i % 7), "
        "'MAKER' || (i % 40), 'M' || i, 'SPEC ' || (i % 4) || ' GB', 1, 'FALSE', 1 + i % 50, i % 3, i % 5, "
        "(i % 900) || '.50', '999', 'SHELF', CASE WHEN i % 11 = 0 THEN 'TRUE' ELSE 'FALSE' END, 20, 'SC' || i FROM n"),
             {kLines, kBigLines});
    Db::Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO stock_items (Barcode_No, Serial_No, Batch_Code, Category, Manufacturer, Model_Name, Specification, "
        "Status, Location, Engineer, Cosmetic_Damage, Fault_Report, PO_No, Supplier_No, Sales_Price, Unit_Price, Grade, "
        "Condition, Allocated, Quantity, Multi_Item, Stock_Code, Entry_Date) "
        "SELECT 'BC' || i, 'SN' || i, CASE WHEN i <= ? THEN 1 ELSE 2 + ((i - ? - 1) % (? - 1)) END, 'LAPTOP', 'ACME', "
        "'QX9', 'SPEC', 'In Stock', 'SHELF', 'eng', 'FALSE', 'ok', 1, 'SUPP', '10', '4', 'A', "
        "CASE WHEN i % 17 = 0 THEN 'FAULTY' ELSE 'NEW' END, CASE WHEN i % 23 = 0 THEN 'TRUE' ELSE 'FALSE' END, 1, "
        "'FALSE', 'SC' || i, '2026-01-01 00:00:00' FROM n"),
             {kUnits, kBigLineUnits, kBigLineUnits, kLines});
    tx.commit();
    Db::Exec(QStringLiteral("ANALYZE"));
}

// One window shared by all the benchmarks, made in main before they run and deleted after. What
// one leaves set, the next one finds.
stockMainFrm *g_browser = nullptr;

// Lets the events still waiting, repaints among them, run inside the timed loop, so a figure
// covers the showing as well as the fill.
void settle() { QCoreApplication::processEvents(); }

// Selecting the tab refills the list (and the manufacturer list) as a user's click does.
void BM_RefreshListCategory5000(benchmark::State &state)
{
    g_browser->SelectTab(0);
    for (auto _ : state) {
        g_browser->RefreshList();
        settle();
    }
    // Reported beside the time, so that a fill which came out short shows up and isn't taken for a
    // fast one.
    state.counters["rows"] = g_browser->batchGrid->rowCount();
}

void BM_RefreshListShowAll20000(benchmark::State &state)
{
    g_browser->chkShowAll->setChecked(true);
    for (auto _ : state) {
        g_browser->chkShowAll_Click();
        settle();
    }
    state.counters["rows"] = g_browser->batchGrid->rowCount();
    // Puts the box and the list back, untimed, for the benchmarks that share the window.
    g_browser->chkShowAll->setChecked(false);
    g_browser->chkShowAll_Click();
}

void BM_FilterManufacturer(benchmark::State &state)
{
    g_browser->SelectTab(0);
    for (auto _ : state) {
        g_browser->cboManu_Click(0);
        settle();
    }
    state.counters["rows"] = g_browser->grdSearch->rowCount();
}

// The field and the text are entered once, outside the timing; each pass then repeats only the
// search and its display.
void quick(benchmark::State &state, const char *field, const QString &value)
{
    g_browser->cboSearch->setEditText(QString::fromLatin1(field));
    g_browser->txtSearch->setText(value);
    for (auto _ : state) {
        g_browser->cbtSearch_Click();
        settle();
    }
    state.counters["rows"] = g_browser->grdSearch->rowCount();
}
// The seed writes 'SPEC 0 GB' to 'SPEC 3 GB' in turn, so "2 GB" occurs in a quarter of the lines,
// 5,000 of 20,000.
void BM_QuickContainsSpecification(benchmark::State &state) { quick(state, "Model Specification", "2 GB"); }
void BM_QuickEqualsBatchCode(benchmark::State &state) { quick(state, "Batch Code", "4321"); }

void BM_AdvancedThreeTerms(benchmark::State &state)
{
    // Only the price narrows the result: every maker's name contains MAKER and every quantity is
    // at least 1. Compared as numbers, the prices from 0.50 to 799.50 leave 17,800 of the 20,000
    // lines, so this times a large result.
    const auto terms = Browser::AdvancedSearchTerms(
                           {{"Manufacturer", "LIKE", "MAKER"}, {"Cost_Price", "<", "800"}, {"Quantity_available", ">", "0"}})
                           .terms;
    for (auto _ : state) {
        g_browser->AdvancedSearch(terms);
        settle();
    }
    state.counters["rows"] = g_browser->grdSearch->rowCount();
}

void BM_OpenLine5000Units(benchmark::State &state)
{
    g_browser->SelectTab(0);
    QTableWidget *g = g_browser->batchGrid;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == QLatin1String("1")) g->setCurrentCell(r, 0);
    for (auto _ : state) {
        g_browser->DoubleClicker(g_browser->batchGrid);
        settle();
    }
}

// The process's peak resident memory in kB, from Linux's status file. In "VmHWM:   51200 kB",
// mid(6) drops the label and the first word left is 51200. It gives 0 when the file or the line is
// missing.
long vmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

void BM_ExportAllUnitsEveryColumn(benchmark::State &state)
{
    QTemporaryDir dir;
    QueryReport::Export e;
    e.table = QStringLiteral("stock_items");
    e.columns = QueryReport::Columns(e.table);
    // One tick for each column, so the two lists match in length and every column is exported.
    for (int i = 0; i < e.columns.size(); ++i) e.ticked << true;
    // A peak never goes down, so the growth shows only what the export needs beyond the highest
    // point reached earlier, and can be 0.
    const long before = vmHwmKb();
    qint64 rows = 0;
    double seconds = 0;
    for (auto _ : state) {
        QueryReport::Step step;
        QElapsedTimer t;
        t.start();
        rows = QueryReport::WriteCsv(e, dir.filePath(QStringLiteral("all.csv")), step);
        // Overwritten on each pass, as is the row count, so the rate below is that of the last
        // pass; the benchmark is registered for one.
        seconds = t.elapsed() / 1000.0;
    }
    state.counters["rows"] = double(rows);
    state.counters["rows_per_s"] = rows / seconds;
    state.counters["VmHWM_growth_MB"] = (vmHwmKb() - before) / 1024.0;
}

// The pass counts are fixed, so the library doesn't repeat these slow fills until it has time
// enough for its own estimate.
BENCHMARK(BM_RefreshListCategory5000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RefreshListShowAll20000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterManufacturer)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QuickContainsSpecification)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QuickEqualsBatchCode)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AdvancedThreeTerms)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenLine5000Units)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ExportAllUnitsEveryColumn)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    // Set before QApplication is made, which picks its platform then. A value already in the
    // environment wins, so the windows can be shown on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    populate();
    OstrevanBas::CurrentUser = QStringLiteral("bench");
    OstrevanBas::IsAdmin = true;
    // Filled before the window is made. BIG comes first, and the benchmarks that select tab 0
    // count on it being the category of 5,000 lines.
    OstrevanBas::CategoryList.clear(1);
    for (const char *c : {"BIG", "CAT0", "CAT1"}) OstrevanBas::CategoryList.appendRow({QString::fromLatin1(c)});
    g_browser = new stockMainFrm();
    g_browser->setObjectName(QStringLiteral("stockMainFrm"));
    g_browser->show();
    using namespace BenchBounds;
    // The names are plain strings and must be kept the same as the functions registered above. The
    // limits are milliseconds, so the full export has 240 seconds.
    const int code = RunBounded(
        argc, argv,
        {Millis("BM_RefreshListCategory5000", 2000), Millis("BM_RefreshListShowAll20000", 8000),
         Millis("BM_FilterManufacturer", 1500), Millis("BM_QuickContainsSpecification", 1000),
         Millis("BM_QuickEqualsBatchCode", 1000), Millis("BM_AdvancedThreeTerms", 3000),
         Millis("BM_OpenLine5000Units", 2000), Millis("BM_ExportAllUnitsEveryColumn", 240000)});
    // Deleted while the application object and the database connections still exist, as the window
    // may use both while closing.
    delete g_browser;
    Db::CloseConnections();
    return code;
}
