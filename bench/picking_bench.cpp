// Scan picking on 1,000,000 units in 20,000 lines: one scan matched among the 500 lines
// of a despatch, marked by the picking dialog's Complete and committed; beside it the
// record window's reload of its 500-line grid.
#include "StockBenchData.h"

#include "core/OstrevanBas.h"
#include "despatch/DespatchRecords.h"
#include "despatch/ui/DespatchItemsFrm.h"
#include "despatch/ui/frmDespatchItems.h"

#include "Tally.h"
#include "data/ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFirstUnit = 10001; // units BC10001..BC10500 are the despatch's lines
constexpr int kDespatchLines = 500;

// Prints the figures of one case and returns its median.
double report(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-44s median %7.3f ms  mean %7.3f ms  max %7.3f ms  (%zu runs)\n", what, ms[ms.size() / 2],
                sum / double(ms.size()), ms.back(), ms.size());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    StockBench::populate();
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status, Customer_No, Sales_Person) "
                            "VALUES (1, 'In Despatch', 'C1', 'bench')"));
    Db::Exec(QStringLiteral("INSERT INTO despatch (Despatch_No, Sales_Order_No, Customer_No, Status, Sales_Person, Time) "
                            "VALUES (1, 1, 'C1', 'Pending', 'bench', '09:00')"));
    {
        const Db::UnitWriteScope fixture;
        Db::Exec(QStringLiteral("UPDATE stock_items SET Sales_Order_No = 1, Despatch_No = 1, Allocated = 'TRUE', Direct = 'FALSE' "
                                "WHERE id BETWEEN ? AND ?"),
                 {kFirstUnit, kFirstUnit + kDespatchLines - 1});
    }
    OstrevanBas::CurrentUser = QStringLiteral("bench");
    OstrevanBas::IsAdmin = false;

    if (!DespatchItemsFrm::OpenDespatch(1, true)) return 1;
    DespatchItemsFrm *w = DespatchItemsFrm::Instance();
    std::printf("despatch lines in the grid: %d\n", w->DesBatchItemsGrd->rowCount());

    // One scan per run, of a different line each time (the last lines of the grid first).
    std::vector<double> pick;
    QElapsedTimer t;
    int run = 0;
    frmDespatchItems::ShowModal = [&](frmDespatchItems *d) {
        const QString code = QStringLiteral("BC%1").arg(kFirstUnit + kDespatchLines - 1 - (run % kDespatchLines));
        t.start();
        d->Scan(code);
        // Complete without the grid's reload: that is timed on its own below.
        const qint64 despatchNo = w->CurrentDespatchNo();
        const QStringList accepted{code};
        Despatch::QuantityChecks(despatchNo, accepted);
        const Outcome out = Despatch::MarkPicked(despatchNo, false, 0, accepted, Despatch::SignedIn());
        pick.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!out) std::printf("refused: %s\n", qPrintable(out.text));
    };
    for (run = 0; run < 300; ++run) w->cbtScanItems_Click();
    const double scan = report("scan matched, marked and committed", pick);

    // The dialog's whole Complete, reload of the grid included.
    std::vector<double> complete;
    frmDespatchItems::ShowModal = [&](frmDespatchItems *d) {
        const QString code = QStringLiteral("BC%1").arg(kFirstUnit + (run % kDespatchLines));
        t.start();
        d->Scan(code);
        d->cbtComplete_Click();
        complete.push_back(double(t.nsecsElapsed()) / 1e6);
    };
    for (run = 0; run < 50; ++run) w->cbtScanItems_Click();
    const double whole = report("scan + dialog Complete with the grid reload", complete);

    // The floor: the same write committed alone, with nothing of the program around it.
    std::vector<double> floor;
    {
        const Db::UnitWriteScope floorWrites; // the place's own statement, run bare
        for (int i = 0; i < 300; ++i) {
            const QString code = QStringLiteral("BC%1").arg(kFirstUnit + (i % kDespatchLines));
            t.start();
            Db::Run(QStringLiteral("BEGIN IMMEDIATE"));
            Db::Run(QStringLiteral("UPDATE stock_items SET Status = 'Picked', Item_Picker = ? WHERE Barcode_No = ? AND "
                                   "Despatch_No = ?"),
                    {QStringLiteral("bench"), code, 1});
            Db::Run(QStringLiteral("COMMIT"));
            floor.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    const double raw = report("floor: the one UPDATE in its own commit", floor);

    std::vector<double> reload;
    for (int i = 0; i < 50; ++i) {
        t.start();
        w->RefreshList();
        reload.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double grid = report("grid reload of 500 lines", reload);
    w->close();
    delete w;
    Db::CloseConnections();
    BenchBounds::Tally tally;
    tally.Ratio("scan matched, marked and committed, to the floor", scan, raw, 10.0);
    tally.Millis("scan + dialog Complete with the grid reload", whole, 250);
    tally.Millis("grid reload of 500 lines", grid, 200);
    return tally.ExitCode();
}
