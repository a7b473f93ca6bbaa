/*
 * Lists the returns whose status matches the chosen tab and lets the user open, start or delete
 * one. RefreshList is the centre: a tab change, a failed open, a delete and the "Refresh Returns
 * List" opener all come back to it, and it refills the grid, forgets the sort and colours the
 * priority rows. The grid's column positions follow the SELECT there, and the date display, the
 * priority test and the row actions rely on them. RegisterReturnsOpeners puts this window and the
 * return actions under text names, so they can be started by name.
 */
#include "returns/ui/returnsFrm.h"
#include "core/Twips.h"

#include "data/Dates.h"
#include "data/Database.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Openers.h"
#include "returns/ui/RetDetailsRpt.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "returns/ui/creditsFrm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;

namespace {
const QString FormName = QStringLiteral("returnsFrm");
}

returnsFrm::returnsFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Returns"));
    returnsTab = new QTabBar(this);
    returnsTab->addTab(QStringLiteral("Pending"));
    returnsTab->addTab(QStringLiteral("Complete"));
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtNewReturn = new QPushButton(QStringLiteral("New Return"), this);
    cbtDelete = new QPushButton(QStringLiteral("Delete"), this);
    // Decided once, when the window is built; cbtDelete_Click tests the right again before it
    // deletes.
    cbtDelete->setVisible(IsAdmin);
    returnsListGrd = new QTableWidget(this);
    returnsListGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    returnsListGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    returnsListGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cbtDelete);
    buttons->addWidget(cbtNewReturn);
    buttons->addWidget(cbtClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(returnsTab);
    lay->addWidget(returnsListGrd, 1);
    lay->addLayout(buttons);
    resize(OstrevanBas::px(11835), OstrevanBas::px(6090));

    // Connected after both tabs exist: adding the first tab already emits currentChanged, which
    // would otherwise run the query during construction. The first fill is left to Show.
    connect(returnsTab, &QTabBar::currentChanged, this, [this] { Guarded(FormName, QStringLiteral("RefreshList"), [this] { RefreshList(); }); });
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    connect(cbtNewReturn, &QPushButton::clicked, this,
            [] { Guarded(FormName, QStringLiteral("cbtNewReturn"), [] { ReturnDetailsFrm::NewReturn(); }); });
    connect(cbtDelete, &QPushButton::clicked, this, [this] { Guarded(FormName, QStringLiteral("cbtDelete"), [this] { cbtDelete_Click(); }); });
    connect(returnsListGrd->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        WindowLock lock(this);
        SortGrid(returnsListGrd, col, m_sortedCol, m_ascending);
    });
    connect(returnsListGrd, &QTableWidget::cellDoubleClicked, this,
            [this] { Guarded(FormName, QStringLiteral("returnsListGrd"), [this] { OpenSelected(); }); });
}

returnsFrm *returnsFrm::Show()
{
    // Must be asked before Load, because afterwards the window is found whether it was open or
    // not.
    const bool fresh = Forms::Find(FormName) == nullptr;
    auto *w = Forms::Load<returnsFrm>(FormName);
    // A window that was already open keeps its rows, sort and selection; only a new one is filled
    // here.
    if (fresh) Guarded(FormName, FormName, [w] { w->RefreshList(); });
    Forms::ShowChild(w);
    return w;
}

void returnsFrm::RefreshList()
{
    // The rows come back in Return_No order, so no header counts as the sorted one (-1) and the
    // sort state starts afresh.
    m_sortedCol = -1;
    m_ascending = true;
    QSqlQuery q(Db::ControlCN());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Return_No, RMA_No, Engineer, Customer_No, Return_Date, Status, Despatch_No, Invoice_No, Priority "
                             "FROM return_s WHERE Status = ? ORDER BY Return_No"));
    // The tab's caption is the value searched for in Status, so rewording a caption changes which
    // returns are found.
    q.addBindValue(returnsTab->tabText(returnsTab->currentIndex()));
    if (!q.exec()) throw AppError(ErrorNumber::Database, q.lastError().text());
    // Column 4 is Return_Date in the SELECT above; moving a column there means changing this
    // number and the 8 in GetPriority.
    FillGridFromQuery(returnsListGrd, q, [](int col, const QVariant &v) {
        return col == 4 ? Dates::ShowDateTime(v) : Db::Text(v);
    });
    if (returnsListGrd->rowCount() > 0) SetColWidths(returnsListGrd, 0, 0, 0, 0, 0);
    GetPriority();
}

void returnsFrm::GetPriority()
{
    for (int r = 0; r < returnsListGrd->rowCount(); ++r) {
        // Column 8 is Priority. Only the text TRUE in capitals, blanks around it ignored, colours
        // the row.
        const QTableWidgetItem *p = returnsListGrd->item(r, 8);
        if (!p || p->text().trimmed() != QLatin1String("TRUE")) continue;
        for (int c = 0; c < returnsListGrd->columnCount(); ++c) {
            returnsListGrd->item(r, c)->setBackground(QColor(255, 0, 0));
            returnsListGrd->item(r, c)->setForeground(palette().highlightedText());
        }
    }
}

void returnsFrm::OpenSelected()
{
    const int row = returnsListGrd->currentRow();
    // The current row is -1 when nothing is selected, as after filling an empty list.
    if (row < 0) return;
    const qint64 no = returnsListGrd->item(row, 0)->text().toLongLong();
    HourGlass wait;
    // A return that would not open suggests the list is out of date, so it is read again.
    if (!ReturnDetailsFrm::OpenReturn(no)) RefreshList();
}

void returnsFrm::cbtDelete_Click()
{
    if (!IsAdmin) return;
    const int row = returnsListGrd->currentRow();
    if (row < 0) return;
    // Taken before the question is asked, so the number in the message is the number deleted.
    const qint64 no = returnsListGrd->item(row, 0)->text().toLongLong();
    if (Seams::MsgBox(QStringLiteral("Do you wish to delete Return No %1?\r\nThis action cannot be undone").arg(no), Seams::Icon::None,
                      Seams::Buttons::YesNo, QStringLiteral("Confirm Delete")) != Seams::Answer::Yes)
        return;
    Db::Exec(QStringLiteral("DELETE FROM return_s WHERE Return_No = ?"), {no});
    RefreshList();
}

namespace ReturnsUi {

void RegisterReturnsOpeners()
{
    RegisterCreditsOpeners();
    Openers::Register(QStringLiteral("Returns"), [](const QVariant &) { returnsFrm::Show(); });
    Openers::Register(QStringLiteral("Open Return"), [](const QVariant &no) { ReturnDetailsFrm::OpenReturn(no.toLongLong()); });
    Openers::Register(QStringLiteral("Print Return"), [](const QVariant &no) {
        Guarded(QStringLiteral("ReturnDetailsFrm"), QStringLiteral("cmdPrint"), [&] { PrintReturnDetails(no.toLongLong()); });
    });
    // An open list is refreshed where it stands, neither brought to the front nor
    // maximised by the window in front; a closed one opens.
    Openers::Register(QStringLiteral("Refresh Returns List"), [](const QVariant &) {
        Guarded(FormName, QStringLiteral("RefreshList"), [] {
            if (auto *list = Forms::Find<returnsFrm>(FormName)) list->RefreshList();
            else returnsFrm::Show();
        });
    });
}

} // namespace ReturnsUi
