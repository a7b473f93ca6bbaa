// Start-up timings: the start procedure up to the sign-in window, and the lookup
// loaders over a database with 10,000 contacts.
#include "core/StartupLoading.h"
#include "core/ui/Forms.h"
#include "core/ui/Startup.h"
#include "data/Database.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "mainwindow/ui/MainWindowOpeners.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "Bounds.h"
#include "data/ProcessMemory.h"

namespace {

// Clears what one start-up left, so the next begins without windows. The main window is passed
// over in the loop because it is deleted after it.
void discardWindows()
{
    MainMenuFrm *main = MainMenuFrm::instance();
    for (QWidget *w : Forms::Loaded())
        if (w != main) delete w;
    delete main;
    // No event loop runs between passes, so objects waiting on deleteLater are deleted here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void seedContacts(int count)
{
    // One transaction for all the rows saves a commit for each insert.
    Db::TransactionGuard tx;
    for (int i = 0; i < count; ++i) {
        // Pads the number to six digits: 42 gives ACC000042, and the IDREF ACC000042CUSTOMER.
        const QString account = QStringLiteral("ACC%1").arg(i, 6, 10, QLatin1Char('0'));
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status) VALUES (?, ?, ?, ?)"),
                 {account + QStringLiteral("CUSTOMER"), account, QStringLiteral("Customer %1").arg(i),
                  QStringLiteral("Customer")});
    }
    tx.commit();
}

void BM_StartupToSignIn(benchmark::State &state)
{
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES (?)"), {QStringLiteral("bench")});
    // Main is timed from a state without open connections, here and after each pass.
    Db::CloseConnections();
    // Keeps a start-up that gives up from ending the benchmark process; the check after Main
    // reports it instead.
    OstrevanBas::EndProgram = [](int) {};
    for (auto _ : state) {
        const bool running = OstrevanBas::Main(); // includes the splash timer's 100 ms
        benchmark::DoNotOptimize(running);
        if (!running || !Forms::Find(QStringLiteral("frmLogin"))) {
            state.SkipWithError("the sign-in window did not open");
            break;
        }
        state.PauseTiming();
        discardWindows();
        Db::CloseConnections();
        state.ResumeTiming();
    }
    // The temporary folder is removed when this function returns, so the data folder must not go
    // on pointing to it.
    Db::SetDataFolder(QString());
}
// A fixed count keeps the library from choosing its own number of passes.
BENCHMARK(BM_StartupToSignIn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LookupLoaders10kContacts(benchmark::State &state)
{
    QTemporaryDir dir;
    Db::SetDataFolder(dir.path());
    Db::SetDBConnection();
    seedContacts(10000);
    QList<OstrevanBas::LoadStep> loaders = OstrevanBas::StartupLoadingSteps();
    // Relies on the connection being the first of the steps; if their order changes, this drops
    // the wrong one.
    loaders.removeFirst(); // the connection is set once, outside the timing
    for (auto _ : state) {
        const auto outcome = OstrevanBas::RunStartupLoading(loaders);
        if (outcome != OstrevanBas::LoadOutcome::Done) state.SkipWithError("a loader failed");
    }
    Db::CloseConnections();
    Db::SetDataFolder(QString());
}
BENCHMARK(BM_LookupLoaders10kContacts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    // A platform already set in the environment is kept, so the start can also be timed on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The start-up makes the main window through the factory its part installs.
    MainWindow::RegisterMainWindowOpeners();
    using namespace BenchBounds;
    // The start-up holds the splash window's 100 ms timer.
    return RunBounded(argc, argv, {Millis("BM_StartupToSignIn", 1000), Millis("BM_LookupLoaders10kContacts", 2000)});
}
