#pragma once
// The shared progress window behind a long stock job: opened when the job starts,
// its bar moved at each step, and unloaded when the job ends, however it ends.
#include "stock/StockCount.h"

#include <QPointer>

class frmProgress;

namespace StockUi {

class ProgressWindow {
public:
    // eventsEachStep: let the user interface repaint at every step (a run of unit
    // writes); otherwise once, when the window opens (a recount).
    explicit ProgressWindow(bool eventsEachStep);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // The callbacks to hand to the job; onNote receives each step's note.
    Stock::Progress callbacks(std::function<void(const QString &note)> onNote = {});

private:
    void close();
    QPointer<frmProgress> m_form;
    bool m_eventsEachStep;
};

// "Refresh All" and "Refresh Category": RefreshQty behind the progress window.
bool RefreshQtyShowingProgress(const QString &category);

} // namespace StockUi
