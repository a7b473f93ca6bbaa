// Quantity stock lines and the specification builder on the stock benchmarks'
// database: a line of 10,000 saved, an adjustment, a keystroke of the category
// without an order, and the builder for 200 attributes of 50 values among 100,000
// known values.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/QtSeams.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "stock/QuantityLine.h"
#include "stock/SpecBuilder.h"
#include "stock/ui/AddStockFrm.h"
#include "stock/ui/specFrm.h"
#include "StockBenchData.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "Bounds.h"
#include "data/ProcessMemory.h"

namespace {

// These three sizes are tied together: 200 attributes times 50 values give the 10,000 rows of
// category BUILD, and the other 90,000 of the 100,000 go to other categories. kKnownValues must
// stay at or above that product, or BUILD loses values.
constexpr int kAttributes = 200;
constexpr int kValues = 50;
constexpr int kKnownValues = 100000;

// The value rows come from one counter i, from 0 to 99,999, by integer division. Rows 0 to 49 are
// attr1 with VALUE 0 to VALUE 49, and row 50 starts attr2. At row 10,000 the attributes wrap to
// attr1 and the category becomes OTHER10, as 10,000 % 37 is 10. The bound numbers must keep the
// order of the question marks.
void populateAttributes()
{
    Db::TransactionGuard tx;
    Db::Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                            "INSERT INTO Stock_Attributes (category, attribute) SELECT 'BUILD', 'attr' || i FROM n"),
             {kAttributes});
    // The category's own values, then other categories' values up to the total.
    Db::Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                            "INSERT INTO category_attributes (category, attribute, value) "
                            "SELECT CASE WHEN i < ? THEN 'BUILD' ELSE 'OTHER' || (i % 37) END, "
                            "'attr' || (1 + (i / ?) % ?), 'VALUE ' || (i % ?) FROM n"),
             {kKnownValues, kAttributes * kValues, kValues, kAttributes, kValues});
    tx.commit();
    OstrevanBas::GetStockAttributes();
}

// Every call gives the same texts, so repeated saves hand in an identical line each time.
QuantityLine::NewLine bigLine()
{
    QuantityLine::NewLine l;
    l.modelName = QStringLiteral("CABLE");
    l.manufacturer = QStringLiteral("ACME");
    l.specification = QStringLiteral("2M");
    l.category = QStringLiteral("CAT1");
    l.quantity = 10000;
    l.poNo = QStringLiteral("1");
    l.location = QStringLiteral("BAY");
    l.costPrice = QStringLiteral("1.25");
    return l;
}

void BM_SaveQuantityLine10000(benchmark::State &state)
{
    for (auto _ : state) benchmark::DoNotOptimize(QuantityLine::SaveNewLine(bigLine()));
}

// The line is saved before the loop, so only the adjustments are timed.
void BM_AdjustQuantityLine(benchmark::State &state)
{
    const qint64 batch = QuantityLine::SaveNewLine(bigLine());
    int sign = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(QuantityLine::AdjustAvailable(batch, 3 * sign));
        // Alternating +3 and -3 keeps the quantity near its start, however many passes the library
        // chooses.
        sign = -sign;
    }
}

void BM_CategoryKeystrokeWithoutOrder(benchmark::State &state)
{
    AddStockFrm *w = AddStockFrm::OpenMultipleItems();
    // Two texts take turns because setting an edit field to the text it already holds signals no
    // change, and the handling would not run.
    const QString texts[] = {QStringLiteral("CAT1"), QStringLiteral("CAT2")};
    int i = 0;
    for (auto _ : state) {
        w->cboCategory->setEditText(texts[i++ % 2]); // runs the category handling as a keystroke does
        benchmark::DoNotOptimize(w->cboManufacturer->count());
    }
    Forms::Unload(w);
    // No event loop runs here, so objects waiting on deleteLater are deleted only by this explicit
    // flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_BuilderGenerateControlsShown(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto *w = Forms::Load<specFrm>(QStringLiteral("specFrm"));
        w->fraCategory->setTitle(QStringLiteral("BUILD"));
        // Showing the empty window and handling its events comes before the clock starts, so the
        // time covers the controls and the events they cause.
        w->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w->GenerateControls();
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (w->rowCount() != kAttributes) state.SkipWithError("wrong row count");
        specFrm::UnloadBuilder();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The clock must be running again when a pass ends, since the next pass begins by pausing
        // it.
        state.ResumeTiming();
    }
}

// Only the Done click is timed; loading the window and filling its 200 rows are not. Rows 0 to 99
// get texts holding the round number, so a later pass does not repeat an earlier one's values.
// Rows 100 to 199 get values BUILD already has: row 149 takes VALUE 49 and row 150 VALUE 0.
void BM_BuilderDoneWith100NewValues(benchmark::State &state)
{
    QWidget owner;
    auto *spec = new QLineEdit(&owner);
    spec->setObjectName(QStringLiteral("specTxt"));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *w = Forms::Load<specFrm>(QStringLiteral("specFrm"));
        w->ownerFrm = &owner;
        w->fraCategory->setTitle(QStringLiteral("BUILD"));
        w->GenerateControls();
        for (int i = 0; i < w->rowCount(); ++i)
            w->cboValue.at(i)->setEditText(i < 100 ? QStringLiteral("NEW %1 %2").arg(round).arg(i)
                                                   : QStringLiteral("VALUE %1").arg(i % kValues));
        ++round;
        state.ResumeTiming();
        w->cbtDone_Click();
        state.PauseTiming();
        specFrm::UnloadBuilder();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SaveQuantityLine10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdjustQuantityLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CategoryKeystrokeWithoutOrder)->Unit(benchmark::kMillisecond);
// A fixed count replaces the library's own search for one, which would rebuild the 200 rows many
// more times.
BENCHMARK(BM_BuilderGenerateControlsShown)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuilderDoneWith100NewValues)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    // Qt picks its platform when QApplication is constructed, so this must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Seams::install(MakeDesktopSeams());
    QTemporaryDir dir;
    // The folder is set before the connection is opened, so the database lands in the temporary
    // folder.
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    StockBench::populate();
    populateAttributes();
    OstrevanBas::CurrentUser = QStringLiteral("bench");
    OstrevanBas::IsAdmin = true;
    OstrevanBas::CanBookIn = true;
    MainMenuFrm *main = MainMenuFrm::instance();
    using namespace BenchBounds;
    const int code = RunBounded(argc, argv,
                                {Millis("BM_SaveQuantityLine10000", 250), Millis("BM_AdjustQuantityLine", 100),
                                 Millis("BM_CategoryKeystrokeWithoutOrder", 100),
                                 Millis("BM_BuilderGenerateControlsShown", 5000),
                                 Millis("BM_BuilderDoneWith100NewValues", 300)});
    // Windows go before the application object, and the connections close before the temporary
    // folder is removed on return. The exit code is kept aside meanwhile.
    Forms::UnloadAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete main;
    Db::CloseConnections();
    return code;
}
