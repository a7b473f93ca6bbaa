#pragma once
// The start-up loading: points the connections at the database file, fills the
// lookup lists and reads the company name. Runs without a window so that it can
// be tested and timed on its own; the splash window's timer drives it.
#include <QList>
#include <QString>
#include <functional>

namespace OstrevanBas {

struct LoadStep {
    QString name;
    std::function<void()> run;
};

enum class LoadOutcome {
    Done,          // every step ran (failures other than the two below were shown and passed)
    RepeatSilently, // a network-user failure: the whole loading runs again at the next tick
    EndProgram,     // an unknown-server failure: its message was shown, the program must end
};

// Steps 1 to 16 of the loading, in their order.
QList<LoadStep> StartupLoadingSteps();

// Runs each step on its own guard. A network-user failure stops at once without a
// message; an unknown-server failure shows "Unknown Server: Exiting program" naming
// the database file; any other failure shows its description and the next step runs.
// A database file out of reach or damaged counts as an unknown server, access to it
// refused as a network user. `detail` receives the file and the failure's description.
LoadOutcome RunStartupLoading(const QList<LoadStep> &steps, QString *detail = nullptr);
LoadOutcome RunLoadingStep(const LoadStep &step, QString *detail = nullptr);

// The stop message shown before the program ends for a user the server refuses;
// `detail` (the file and what was refused) follows the fixed text.
void ShowInvalidNetworkUser(const QString &detail = QString());
// The database file and, on the next line, a failure's description.
QString DatabaseFileDetail(const QString &description);

// Before anything opens the file: a folder named by --data-dir or OSTREVAN_DATA_DIR must
// exist (else one message), and a new empty database goes into it only when the user
// agrees. False when the program must end. The program's own folder passes as it is.
bool CheckDataFolder();

} // namespace OstrevanBas
