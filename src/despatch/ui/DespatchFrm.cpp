/*
 * Shows the despatches of one status in a grid and opens the selected one in the record window.
 * The tab's caption is the status asked for, and both LoadList and Searcher fill the same grid,
 * the latter for one customer. Each fill resets the sort state that the header clicks use. Double
 * click and Enter both end in OpenSelected, which reads the list again when the despatch could not
 * be opened.
 */
#include "despatch/ui/DespatchFrm.h"

#include "data/Dates.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "despatch/DespatchRecords.h"
#include "despatch/ui/DespatchItemsFrm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;

DespatchFrm::DespatchFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Despatches"));
    DespatchTab = new QTabBar(this);
    DespatchTab->setObjectName(QStringLiteral("DespatchTab"));
    DespatchTab->addTab(QStringLiteral("Pending"));
    DespatchTab->addTab(QStringLiteral("Complete"));
    DespatchListGrd = new QTableWidget(this);
    DespatchListGrd->setObjectName(QStringLiteral("DespatchListGrd"));
    DespatchListGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DespatchListGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    DespatchListGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    DespatchListGrd->setMinimumSize(720, 320);
    cboCustomer = new QComboBox(this);
    cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
    cboCustomer->setMinimumContentsLength(12);
    cbtRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    cbtRefresh->setObjectName(QStringLiteral("cbtRefresh"));
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtClose->setObjectName(QStringLiteral("cbtClose"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Customer:"), this));
    bottom->addWidget(cboCustomer);
    bottom->addStretch();
    bottom->addWidget(cbtRefresh);
    bottom->addWidget(cbtClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(DespatchTab);
    lay->addWidget(DespatchListGrd, 1);
    lay->addLayout(bottom);

    // Connected after the tabs are added: the first addTab already emits currentChanged, which
    // would load the list during construction.
    connect(DespatchTab, &QTabBar::currentChanged, this, [this] { LoadList(); });
    connect(cbtRefresh, &QPushButton::clicked, this, [this] { LoadList(); });
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    // The activated signal comes only from the user's choice, so clearing and refilling the box in
    // code starts no search.
    connect(cboCustomer, &QComboBox::activated, this, [this] { Searcher(); });
    connect(DespatchListGrd->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        WindowLock freeze(this);
        SortGrid(DespatchListGrd, col, m_sortedCol, m_ascending);
    });
    connect(DespatchListGrd, &QTableWidget::cellDoubleClicked, this, [this] { OpenSelected(); });
    // The grid receives the keys while it has the focus, so the window has to watch it to see
    // Enter.
    DespatchListGrd->installEventFilter(this);

    // Taken while the grid is still empty, so the size does not depend on the number of
    // despatches.
    setFixedSize(sizeHint());
    LoadList();
    // Guarded separately from the list, which LoadList has already filled by now.
    Guarded(FormName, QStringLiteral("LoadDespatchCustomers"), [this] { LoadDespatchCustomers(); });
}

DespatchFrm *DespatchFrm::Instance() { return Forms::Find<DespatchFrm>(FormName); }

DespatchFrm *DespatchFrm::Open()
{
    DespatchFrm *w = Forms::Load<DespatchFrm>(FormName);
    ShowFixedChild(w, true);
    return w;
}

void DespatchFrm::ShowTab(int index)
{
    DespatchFrm *w = Open();
    // Setting the tab that is already current emits no signal, so the list is loaded directly. On
    // a change the signal does the loading: ShowTab(1) from "Pending" therefore loads once, not
    // twice.
    if (w->DespatchTab->currentIndex() == index) w->LoadList();
    else w->DespatchTab->setCurrentIndex(index);
}

bool DespatchFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DespatchListGrd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenSelected();
            // Returning true stops the key here, so the table does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {
QString listCell(int column, const QVariant &v)
{
    // Column 5 of the list query is shown as a date and time, so a change in the order of its
    // columns must be followed here.
    return column == 5 ? Dates::ShowDateTime(v) : Db::Text(v);
}
} // namespace

void DespatchFrm::LoadList()
{
    Guarded(FormName, QStringLiteral("DespatchTab"), [&] {
        // New rows arrive in the query's order, so an earlier header click no longer describes
        // them.
        m_sortedCol = -1;
        m_ascending = true;
        EmptyGrid(DespatchListGrd);
        // The caption goes to the query as the status: renaming a tab would change what is
        // searched for.
        QSqlQuery q = Despatch::ListQuery(DespatchTab->tabText(DespatchTab->currentIndex()));
        FillGridFromQuery(DespatchListGrd, q, listCell);
        shareColumns();
    });
}

void DespatchFrm::Searcher()
{
    Guarded(FormName, QStringLiteral("Searcher"), [&] {
        m_sortedCol = -1;
        m_ascending = true;
        const QString customer = cboCustomer->currentText().trimmed();
        // Passing the pointer is what narrows the list to a customer; LoadList leaves it out.
        QSqlQuery q = Despatch::ListQuery(DespatchTab->tabText(DespatchTab->currentIndex()), &customer);
        FillGridFromQuery(DespatchListGrd, q, listCell);
        shareColumns();
    });
}

void DespatchFrm::shareColumns()
{
    if (DespatchListGrd->columnCount() > 0) SetColWidths(DespatchListGrd, 0, 0, 0, 0, 0);
}

void DespatchFrm::LoadDespatchCustomers()
{
    cboCustomer->clear();
    cboCustomer->addItems(Despatch::DespatchCustomers());
    // Nothing is preselected, because the list starts with all customers.
    cboCustomer->setCurrentIndex(-1);
}

void DespatchFrm::OpenSelected()
{
    const int row = DespatchListGrd->currentRow();
    if (DespatchListGrd->rowCount() == 0 || row < 0) return;
    const bool pending = DespatchTab->currentIndex() == 0;
    // Column 1 holds the despatch number. A missing cell gives 0.
    const QTableWidgetItem *cell = DespatchListGrd->item(row, 1);
    const qint64 despatchNo = cell ? cell->text().toLongLong() : 0;
    bool opened = false;
    // opened is false both after a refusal and after an error; ran tells them apart, so that only
    // a refusal reloads the list.
    const bool ran = Guarded(FormName, QStringLiteral("DespatchListGrd"), [&] {
        HourGlass wait;
        opened = DespatchItemsFrm::OpenDespatch(despatchNo, pending);
    });
    // A despatch that has moved on since the list was read: the list is read again.
    if (ran && !opened) LoadList();
}
