#include "stock/ui/StockProgress.h"

#include "core/ui/Forms.h"
#include "core/ui/frmProgress.h"

#include <QCoreApplication>
#include <QProgressBar>

namespace StockUi {

ProgressWindow::ProgressWindow(bool eventsEachStep) : m_eventsEachStep(eventsEachStep) {}

ProgressWindow::~ProgressWindow() { close(); }

void ProgressWindow::close()
{
    if (m_form) Forms::Unload(m_form);
    m_form = nullptr;
}

Stock::Progress ProgressWindow::callbacks(std::function<void(const QString &)> onNote)
{
    Stock::Progress p;
    p.start = [this](int maximum) {
        m_form = frmProgress::Open();
        m_form->progBar->setValue(0);
        m_form->progBar->setMaximum(std::max(1, maximum));
        QCoreApplication::processEvents();
    };
    p.step = [this, onNote](int value, const QString &note) {
        if (m_form) m_form->progBar->setValue(std::min(value, m_form->progBar->maximum()));
        if (onNote && !note.isEmpty()) onNote(note);
        if (m_eventsEachStep) QCoreApplication::processEvents();
    };
    p.finish = [this] { close(); };
    return p;
}

bool RefreshQtyShowingProgress(const QString &category)
{
    ProgressWindow window(false);
    return Stock::RefreshQty(category, window.callbacks());
}

} // namespace StockUi
