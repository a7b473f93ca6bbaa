/*
 * Shows a progress bar for a stock job through the three callbacks the job is given: start opens
 * the form, step moves the bar and finish unloads it. The ProgressWindow is a local of the
 * function that runs the job, so its destructor also unloads the form when the job throws.
 */
#include "stock/ui/StockProgress.h"

#include "core/ui/Forms.h"
#include "core/ui/WindowEntries.h"
#include "core/ui/frmProgress.h"

#include <QMdiSubWindow>
#include <QProgressBar>

namespace StockUi {

ProgressWindow::~ProgressWindow() { close(); }

void ProgressWindow::close()
{
    if (m_form) Forms::Unload(m_form);
    m_form = nullptr;
}

Stock::Progress ProgressWindow::callbacks(std::function<void(const QString &)> onNote)
{
    // The lambdas hold this object's address, so the callbacks must not outlive the
    // ProgressWindow.
    Stock::Progress p;
    p.start = [this](int maximum) {
        m_form = frmProgress::Open();
        m_form->progBar->setValue(0);
        // At least 1, because step divides by the bar's maximum.
        m_form->progBar->setMaximum(std::max(1, maximum));
        m_paintedPercent = 0;
        // Painted at once, without passing through the event loop.
        QWidget *frame = qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
        (frame ? frame : static_cast<QWidget *>(m_form))->repaint();
    };
    p.step = [this, onNote](int value, const QString &note) {
        // The note goes out before the window check, so it arrives even when the form is gone.
        if (onNote && !note.isEmpty()) onNote(note);
        if (!m_form) return;
        QProgressBar *bar = m_form->progBar;
        bar->setValue(std::min(value, bar->maximum()));
        // At most a hundred paints, however long the run.
        const int percent = int(qint64(bar->value()) * 100 / bar->maximum());
        // With a maximum of 400, value 4 gives 1 and value 7 still gives 1, so values 5 to 7 paint
        // nothing.
        if (percent == m_paintedPercent) return;
        m_paintedPercent = percent;
        bar->repaint();
    };
    p.finish = [this] { close(); };
    return p;
}

void RunShowingProgress(const std::function<void(const Stock::Progress &)> &job,
                        const std::function<void(const QString &note)> &onNote)
{
    ProgressWindow window;
    job(window.callbacks(onNote));
}

bool RefreshQtyShowingProgress(const QString &category)
{
    ProgressWindow window;
    return Stock::RefreshQty(category, window.callbacks());
}

} // namespace StockUi
