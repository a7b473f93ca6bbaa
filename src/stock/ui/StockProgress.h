#pragma once
// The shared progress window behind a long stock job: opened when the job starts,
// its bar moved at each step, and unloaded when the job ends, however it ends.
// The job runs inside a transaction, so the window only paints itself: no event is
// processed meanwhile (no input, no timer, no posted call), so nothing else can
// write, ask or close a window while the write lock is held.
#include "stock/StockCount.h"

#include <QPointer>

class frmProgress;

namespace StockUi {

class ProgressWindow {
public:
    ProgressWindow() = default;
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // The callbacks to hand to the job; onNote receives each step's note.
    Stock::Progress callbacks(std::function<void(const QString &note)> onNote = {});

private:
    void close();
    QPointer<frmProgress> m_form;
    int m_paintedPercent = -1;
};

// "Refresh All" and "Refresh Category": RefreshQty behind the progress window.
bool RefreshQtyShowingProgress(const QString &category);

} // namespace StockUi
