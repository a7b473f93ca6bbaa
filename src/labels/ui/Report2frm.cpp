#include "labels/ui/Report2frm.h"

#include "data/AppError.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/MoreLessLabels.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "labels/QueryReport.h"
#include "labels/ReportViewer.h"
#include "core/ui/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>

using namespace OstrevanBas;

namespace {

const QString FormName = QStringLiteral("Report2frm");
constexpr int WindowWidth = 9150; // twips

using OstrevanBas::px;
void place(QWidget *w, int left, int top, int width, int height) { w->setGeometry(px(left), px(top), px(width), px(height)); }

void colour(QLabel *label, QPalette::ColorRole role)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, label->palette().color(role));
    label->setPalette(p);
}

// A frame's controls sit in a part of it that scrolls once they are taller than the frame,
// which stays within the main window's area: a table's fields, or many conditions, need
// not fit on the screen. The part starts just above the first control's design top.
constexpr int ScrollTop = 210, ScrollEdge = 15; // twips

QWidget *scrollingPart(QGroupBox *frame)
{
    auto *scroll = new QScrollArea(frame);
    scroll->setObjectName(frame->objectName() + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *contents = new QWidget;
    contents->setAutoFillBackground(false);
    scroll->setWidget(contents);
    return contents;
}

// Places a control of a frame's scrolling part at its design position in the frame.
void placeInFrame(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(px(left) - px(ScrollEdge), px(top) - px(ScrollTop), px(width), px(height));
}

// The frame, heightPx high, shows the part of its controls that fits; its controls
// take the height the frame would have to show them all (ownHeight, twips).
void fitFrame(QGroupBox *frame, QWidget *contents, int left, int width, int heightPx, int ownHeight)
{
    frame->setGeometry(px(left), px(720), px(width), heightPx);
    QWidget *scroll = contents->parentWidget()->parentWidget();
    scroll->setGeometry(px(ScrollEdge), px(ScrollTop), px(width) - 2 * px(ScrollEdge),
                        std::max(0, heightPx - px(ScrollTop) - px(ScrollEdge)));
    contents->setMinimumHeight(px(ownHeight) - px(ScrollTop) - px(ScrollEdge));
}

QStringList sorted(QStringList names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

} // namespace

Report2frm::Report2frm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Reports - Direct Database Query"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    auto *caption = new QLabel(QStringLiteral("Search Table:"), this);
    place(caption, 120, 120, 2775, 240);
    cboTables = new QComboBox(this);
    cboTables->setObjectName(QStringLiteral("cboTables"));
    place(cboTables, 120, 360, 2775, 315);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    place(cmdClose, 6480, 120, 1215, 375);
    cbtGenerate = new QPushButton(QStringLiteral("Run"), this);
    cbtGenerate->setObjectName(QStringLiteral("cbtGenerate"));
    place(cbtGenerate, 7800, 120, 1215, 375);
    fraFields = new QGroupBox(QStringLiteral("Fields"), this);
    fraFields->setObjectName(QStringLiteral("fraFields"));
    fraCondition = new QGroupBox(QStringLiteral("Search Conditions"), this);
    fraCondition->setObjectName(QStringLiteral("fraCondition"));
    m_fieldBoxes = scrollingPart(fraFields);
    m_conditionRows = scrollingPart(fraCondition);
    std::tie(lblMore, lblLess) = MakeMoreLessLabels(fraCondition, this);
    for (QLabel *l : {lblMore, lblLess}) {
        l->setParent(m_conditionRows);
        placeInFrame(l, l == lblMore ? 240 : 5040, 720, 855, 255);
        l->hide();
    }
    tmrRemove.setInterval(250);
    tmrRemove.setSingleShot(true);
    tmrClick.setInterval(500);
    tmrClick.setSingleShot(true);
    connect(&tmrRemove, &QTimer::timeout, this, &Report2frm::tmrRemove_Timer);
    connect(&tmrClick, &QTimer::timeout, this, &Report2frm::tmrClick_Timer);
    connect(cboTables, &QComboBox::activated, this, [this](int) { cboTables_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &Report2frm::cmdClose_Click);
    connect(cbtGenerate, &QPushButton::clicked, this, &Report2frm::cbtGenerate_Click);

    // Load.
    m_rowCount = 1;
    PopTables();
    frames(735, true);
}

void Report2frm::PopTables()
{
    cboTables->clear();
    cboTables->addItems(QueryReport::Tables());
    cboTables->setCurrentIndex(-1);
}

// The height the main window's area leaves this window below its title; 0 while it is
// no child window.
int Report2frm::roomInArea() const
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub || !sub->mdiArea()) return 0;
    return sub->mdiArea()->viewport()->height() - (sub->height() - sub->contentsRect().height());
}

// Both frames take the larger height; the window follows the fields frame as far as the
// main window's area lets it, and the frames scroll beyond.
void Report2frm::frames(int fieldsHeight, bool windowToo)
{
    m_fieldsHeight = fieldsHeight;
    const int conditions = m_rows.isEmpty() ? 735 : conditionFrameHeight(m_rowCount);
    const int both = std::max(m_fieldsHeight, conditions);
    if (windowToo) {
        int windowHeight = px(both + 1180);
        if (const int room = roomInArea(); room > 0) windowHeight = std::min(windowHeight, std::max(room, px(1740)));
        setFixedSize(px(WindowWidth), windowHeight);
    }
    const int framesHeight = std::min(px(both), height() - (px(both + 1180) - px(both)));
    fitFrame(fraFields, m_fieldBoxes, 120, 2775, framesHeight, m_fieldsHeight);
    fitFrame(fraCondition, m_conditionRows, 3000, 6015, framesHeight, conditions);
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!sub) return;
    sub->adjustSize();
    if (QMdiArea *area = sub->mdiArea()) {
        const int past = sub->geometry().bottom() + 1 - area->viewport()->height();
        if (past > 0) sub->move(sub->x(), std::max(0, sub->y() - past));
    }
}

void Report2frm::labels()
{
    const int top = rowTop(m_rowCount) + 480;
    placeInFrame(lblMore, 240, top, 855, 255);
    placeInFrame(lblLess, 5040, top, 855, 255);
    lblMore->show();
    lblLess->setVisible(m_rowCount > 1);
}

QStringList Report2frm::columnNames()
{
    m_currentTable = cboTables->currentText().trimmed();
    return QueryReport::Columns(m_currentTable, Db::ControlCN());
}

void Report2frm::cboTables_Click()
{
    const QString choice = cboTables->currentText();
    if (choice.isEmpty()) return;
    HourGlass wait;
    const bool changed = choice.trimmed() != m_currentTable;
    WindowLock freeze(this);
    if (m_rowCount > 1 && changed) tmrRemove.start();
    else if (m_rows.isEmpty()) AddControls();
    else RefreshControls();
    if (changed) tmrClick.start();
}

void Report2frm::AddControls()
{
    const bool ok = Guarded(FormName, QStringLiteral("AddControls"), [&] {
        const int n = m_rowCount;
        const int top = rowTop(n);
        Row row{new QComboBox(m_conditionRows), new QComboBox(m_conditionRows), new QLineEdit(m_conditionRows)};
        placeInFrame(row.field, 120, top, 2535, RowHeight);
        row.field->addItems(sorted(columnNames()));
        row.field->setCurrentIndex(-1);
        placeInFrame(row.value, 4200, top, 1695, RowHeight);
        placeInFrame(row.op, 2760, top, 1335, RowHeight);
        row.op->addItems(SearchTerms::Operators());
        row.op->setCurrentIndex(-1);
        connect(row.value, &QLineEdit::returnPressed, this, &Report2frm::cbtGenerate_Click);
        row.field->show();
        row.value->show();
        row.op->show();
        m_rows << row;
        frames(m_fieldsHeight, true);
        labels();
    });
    if (!ok) Forms::Unload(this);
}

void Report2frm::RefreshControls()
{
    // Reported once; the rows keep what they had.
    Guarded(FormName, QStringLiteral("RefreshControls"), [&] {
        const QStringList names = sorted(columnNames());
        for (const Row &r : m_rows) {
            const QSignalBlocker block(r.field);
            r.field->clear();
            r.field->addItems(names);
            r.field->setCurrentIndex(-1);
        }
        frames(m_fieldsHeight, false);
        placeInFrame(lblMore, 240, rowTop(m_rowCount) + 480, 855, 255);
        placeInFrame(lblLess, 5040, rowTop(m_rowCount) + 480, 855, 255);
        lblMore->show();
    });
}

void Report2frm::FillFields()
{
    const bool ok = Guarded(FormName, QStringLiteral("FillFields"), [&] {
        while (!m_fields.isEmpty()) delete m_fields.takeLast();
        const QStringList names = columnNames();
        for (int i = 1; i <= names.size(); ++i) {
            auto *box = new QCheckBox(names.at(i - 1), m_fieldBoxes);
            box->setObjectName(QStringLiteral("chkField%1").arg(i));
            placeInFrame(box, 120, (i - 1) * BoxHeight + 240, 2535, BoxHeight);
            box->show();
            m_fields << box;
        }
        frames((int(names.size()) + 1) * BoxHeight + 20, true);
    });
    if (!ok) Forms::Unload(this);
}

void Report2frm::RemoveControls(bool removeAll)
{
    WindowLock freeze(this);
    Guarded(FormName, QStringLiteral("RemoveControls"), [&] {
        do {
            if (m_rows.size() <= 1) break;
            const Row last = m_rows.takeLast();
            delete last.field;
            delete last.op;
            delete last.value;
            m_rowCount = int(m_rows.size());
            frames((int(m_fields.size()) + 2) * BoxHeight, true);
            labels();
        } while (removeAll && m_rows.size() > 1);
    });
}

void Report2frm::lblMore_Click()
{
    if (m_rows.isEmpty()) return;
    const Row &last = m_rows.last();
    if (last.field->currentText().isEmpty() || last.op->currentText().isEmpty()) return;
    ++m_rowCount;
    lblLess->show();
    AddControls();
}

void Report2frm::lblLess_Click()
{
    if (m_rows.size() > 1) RemoveControls(false);
}

void Report2frm::tmrRemove_Timer()
{
    tmrRemove.stop();
    RemoveControls(true);
    RefreshControls();
}

void Report2frm::tmrClick_Timer()
{
    HourGlass wait;
    WindowLock freeze(this);
    FillFields();
    tmrClick.stop();
}

void Report2frm::cmdClose_Click()
{
    m_currentTable.clear();
    Forms::Unload(this);
}

void Report2frm::cbtGenerate_Click()
{
    const QString table = cboTables->currentText().trimmed();
    if (table.isEmpty() || m_rows.isEmpty()) return;
    QList<QueryReport::Row> rows;
    for (const Row &r : m_rows) {
        r.value->setText(QueryReport::StarsToPercent(r.value->text()));
        rows << QueryReport::Row{r.field->currentText(), r.op->currentText(), r.value->text()};
    }
    QueryReport::Export e;
    e.table = table;
    for (QCheckBox *box : m_fields) {
        e.columns << box->text();
        e.ticked << box->isChecked();
    }
    QueryReport::Step step;
    try {
        std::optional<HourGlass> wait(std::in_place);
        e.condition = QueryReport::Condition(table, rows, Db::ControlCN());
        if (e.condition.refused()) {
            wait.reset();
            Seams::MsgBox(e.condition.refusal);
            return;
        }
        const bool any = QueryReport::AnyMatch(table, e.condition, Db::ControlCN());
        wait.reset();
        if (!any) {
            Seams::MsgBox(QStringLiteral("No Records were found matching your Criteria"));
            return;
        }
        step.set(QueryReport::Step::ShowSave);
        Seams::FileChoice choice;
        choice.filter = QStringLiteral("Comma Separated Values (*.csv)");
        choice.fileName = QueryReport::ProposedFileName(cboTables->currentText(), Seams::Now());
        const QString path = Seams::current().saveFile(choice);
        if (path.isEmpty()) return;
        wait.emplace();
        QueryReport::WriteCsv(e, path, step, Db::ControlCN());
        wait.reset();
        if (ReportViewer.isEmpty()) {
            Seams::MsgBox(QStringLiteral("No report viewer is chosen, so the report was not opened.\r\n"
                                         "It was saved as ") +
                          path);
            return;
        }
        if (!OpenInReportViewer(path))
            throw AppError(ErrorNumber::Generic, QStringLiteral("The report viewer could not be started: ") +
                                                     ReportViewer);
    } catch (const AppError &failure) {
        ReportError(FormName, QStringLiteral("cbtGenerate : ") + step.text(e.columns) + QStringLiteral(" : "),
                    failure.number(), failure.description());
    } catch (const std::exception &failure) {
        ReportError(FormName, QStringLiteral("cbtGenerate : ") + step.text(e.columns) + QStringLiteral(" : "),
                    ErrorNumber::Generic, QString::fromUtf8(failure.what()));
    }
}

bool Report2frm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblMore) lblMore_Click();
        else if (watched == lblLess) lblLess_Click();
    } else if (event->type() == QEvent::Enter && (watched == lblMore || watched == lblLess)) {
        colour(static_cast<QLabel *>(watched), QPalette::Highlight);
    } else if (event->type() == QEvent::Leave && (watched == lblMore || watched == lblLess)) {
        colour(static_cast<QLabel *>(watched), QPalette::ButtonText);
        SetStatusText(QString());
    }
    return QWidget::eventFilter(watched, event);
}

namespace QueryWindow {

void Open()
{
    GetReportViewer(true);
    auto *w = Forms::Load<Report2frm>(FormName);
    if (QMdiSubWindow *sub = ShowFixedChild(w, true)) sub->move(0, 0);
}

} // namespace QueryWindow
