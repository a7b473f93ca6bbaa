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
// message; an unknown-server failure shows "Unknown Server: Exiting program"; any
// other failure shows its description and the next step runs.
LoadOutcome RunStartupLoading(const QList<LoadStep> &steps);
LoadOutcome RunLoadingStep(const LoadStep &step);

// The stop message shown before the program ends for a user the server refuses.
void ShowInvalidNetworkUser();

} // namespace OstrevanBas
