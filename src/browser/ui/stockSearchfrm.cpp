/*
 * Lets the user build a stock search from rows of field, operator and value, then runs it in the
 * stock browser window. The list of rows drives everything: adding or removing a row changes the
 * list first and then lays the window out again from the row count. Searching copies the rows to
 * plain text, has them turned into terms, and passes those to the browser. A refusal at either
 * step shows a message and leaves the window open, while a finished or failed search closes it.
 */
#include "browser/ui/stockSearchfrm.h"

#include "browser/BrowserSearch.h"
#include "browser/ui/stockMainFrm.h"
#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/MoreLessLabels.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>

using namespace OstrevanBas;

namespace {

const QString FormName = StockSearch::FormName;
constexpr int WindowWidth = 6375; // twips

using OstrevanBas::px;
void place(QWidget *w, int left, int top, int width, int height) { w->setGeometry(px(left), px(top), px(width), px(height)); }

void colour(QLabel *label, QPalette::ColorRole role)
{
    // QLabel paints its text with the WindowText role, so only that role is overwritten. Highlight
    // and ButtonText keep their own colours in the label's palette, which is why the hover colour
    // can be undone later by asking for ButtonText.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, label->palette().color(role));
    label->setPalette(p);
}

} // namespace

namespace StockSearch {

void Open(const QPoint &at)
{
    auto *w = Forms::Load<stockSearchfrm>(FormName);
    // With a subwindow around the form, the frame has to move; without one, the form itself is
    // moved.
    if (QMdiSubWindow *sub = ShowFixedChild(w, false)) sub->move(at);
    else w->move(at);
}

} // namespace StockSearch

stockSearchfrm::stockSearchfrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Advanced Stock Search"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    cbtGenerate = new QPushButton(QStringLiteral("Search"), this);
    cbtGenerate->setObjectName(QStringLiteral("cbtGenerate"));
    cbtGenerate->setDefault(true);
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtClose->setObjectName(QStringLiteral("cbtClose"));
    place(cbtGenerate, 120, 120, 1215, 375);
    place(cbtClose, 1560, 120, 1215, 375);
    fraCondition = new QGroupBox(QStringLiteral("Search Conditions"), this);
    fraCondition->setObjectName(QStringLiteral("fraCondition"));
    std::tie(lblMore, lblLess) = MakeMoreLessLabels(fraCondition, this);
    connect(cbtGenerate, &QPushButton::clicked, this, &stockSearchfrm::cbtGenerate_Click);
    connect(cbtClose, &QPushButton::clicked, this, &stockSearchfrm::cbtClose_Click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            &stockSearchfrm::cbtClose_Click);
    // This comes last because adding the first row also lays out the frame and both labels, which
    // must exist by then. It also gives the list the one row that the click handlers rely on when
    // they call last().
    AddControls();
}

void stockSearchfrm::applyGeometry()
{
    // The row height of 315 must match the one used in AddControls, or boxes and frame drift
    // apart. One row gives a frame of 1215 and a window of 2295 twips; two rows give 1630 and
    // 2710.
    const StockSearch::Geometry g{int(m_rows.size()), 315};
    place(fraCondition, 120, 600, 6015, g.frameHeight());
    place(lblMore, 240, g.labelsTop(), 855, 255);
    place(lblLess, 5040, g.labelsTop(), 855, 255);
    lblMore->show();
    // The last remaining row cannot be removed, so the label is hidden at one row; lblLess_Click
    // checks the same limit.
    lblLess->setVisible(m_rows.size() > 1);
    setFixedSize(px(WindowWidth), px(g.windowHeight()));
    // sizeHint returns the form's current size, so the fixed size has to be set before the
    // subwindow adjusts to it. Outside a subwindow the cast gives null and this step is skipped.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->adjustSize();
}

void stockSearchfrm::AddControls()
{
    const bool ok = Guarded(FormName, QStringLiteral("AddControls"), [&] {
        // The new row is not in the list yet, hence the plus one. For the second row n is 2 and
        // its top is 240 + 415 = 655 twips.
        const int n = int(m_rows.size()) + 1;
        const int top = StockSearch::Geometry{n, 315}.rowTop(n);
        Row row{new QComboBox(fraCondition), new QComboBox(fraCondition), new QLineEdit(fraCondition)};
        place(row.field, 120, top, 2535, 315);
        row.field->addItems(SearchTerms::TableColumns(QStringLiteral("stock_batch"), Db::ControlCN()));
        // No selection makes currentText empty, which is how the handlers recognise a row that is
        // still incomplete.
        row.field->setCurrentIndex(-1);
        place(row.value, 4200, top, 1695, 315);
        place(row.op, 2760, top, 1335, 315);
        row.op->addItems(SearchTerms::Operators());
        row.op->setCurrentIndex(-1);
        connect(row.value, &QLineEdit::returnPressed, this, &stockSearchfrm::cbtGenerate_Click);
        // Qt does not show a child added to a parent that is already visible, so rows added later
        // need this.
        for (QWidget *w : {static_cast<QWidget *>(row.field), static_cast<QWidget *>(row.op),
                           static_cast<QWidget *>(row.value)})
            w->show();
        // The row must be in the list before applyGeometry, which sizes the frame from the list's
        // length.
        m_rows << row;
        applyGeometry();
    });
    if (!ok) Forms::Unload(this);
}

void stockSearchfrm::lblMore_Click()
{
    // This reference points into m_rows, and AddControls may reallocate that list, so it must not
    // be read after that call.
    const Row &last = m_rows.last();
    if (last.field->currentText().isEmpty() || last.op->currentText().isEmpty()) return;
    AddControls();
}

void stockSearchfrm::lblLess_Click()
{
    if (m_rows.size() <= 1) return;
    WindowLock freeze(this);
    // The row leaves the list before its widgets are deleted, so no entry points at a deleted box
    // and applyGeometry counts only the rows that remain.
    const Row last = m_rows.takeLast();
    delete last.field;
    delete last.op;
    delete last.value;
    applyGeometry();
}

void stockSearchfrm::cbtClose_Click() { Forms::Unload(this); }

void stockSearchfrm::cbtGenerate_Click()
{
    const Row &last = m_rows.last();
    // An empty value is let through here; only the field and operator of the last row must be
    // chosen.
    if (last.field->currentText().isEmpty() || last.op->currentText().isEmpty()) return;
    QList<Browser::AdvancedRow> rows;
    for (const Row &r : m_rows) rows << Browser::AdvancedRow{r.field->currentText(), r.op->currentText(), r.value->text()};
    const Browser::AdvancedTerms terms = Browser::AdvancedSearchTerms(rows);
    if (!terms.refusal.isEmpty()) {
        Seams::MsgBox(terms.refusal);
        return;
    }
    // Tells a refusal from a failure: after a refusal the guarded block ends normally with
    // searched still false, so the window stays open with its rows for correction.
    bool searched = false;
    const bool ok = Guarded(FormName, QStringLiteral("cbtGenerate"), [&] {
        auto *browser = Forms::Load<stockMainFrm>(QStringLiteral("stockMainFrm"));
        const QString refusal = browser->AdvancedSearch(terms.terms);
        if (!refusal.isEmpty()) {
            Seams::MsgBox(refusal);
            return;
        }
        searched = true;
    });
    if (searched || !ok) Forms::Unload(this);
}

bool stockSearchfrm::eventFilter(QObject *watched, QEvent *event)
{
    // The two labels have no click signal of their own, so their mouse and hover events are caught
    // here. The result of the base class is returned, so the label still gets the event.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblMore) lblMore_Click();
        else if (watched == lblLess) lblLess_Click();
    } else if (event->type() == QEvent::Enter && (watched == lblMore || watched == lblLess)) {
        colour(static_cast<QLabel *>(watched), QPalette::Highlight);
    } else if (event->type() == QEvent::Leave && (watched == lblMore || watched == lblLess)) {
        colour(static_cast<QLabel *>(watched), QPalette::ButtonText);
    }
    return QWidget::eventFilter(watched, event);
}
