/*
 * Lists purchase orders in a grid, one tab per status, and opens the order editor for a
 * double-clicked row or a new order. The caption of the current tab is the status given to
 * ListOrders, and RefreshList rebuilds the whole grid from the result. The editor takes its mode
 * from shared state, NewPurchaseOrder and POrderFrm::POStatus, so both are set before it is
 * opened.
 */
#include "purchasing/ui/POMainFrm.h"
#include "core/Twips.h"

#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POrderFrm.h"
#include "core/ui/StockUiHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::Named;

namespace {

const QString FormName = QStringLiteral("POMainFrm");
// Position matters: RefreshList pairs these headings with the fields of a ListOrders row by index
// and formats columns 1, 3 to 5 and 8 specially, while POGrd_DblClick expects the order number in
// column 0.
const QStringList Columns{QStringLiteral("PO_No"),    QStringLiteral("PO_Date"),  QStringLiteral("Supplier_No"),
                          QStringLiteral("Net"),      QStringLiteral("Tax"),      QStringLiteral("Gross"),
                          QStringLiteral("Currency"), QStringLiteral("Checked"), QStringLiteral("Delivery_Date")};

} // namespace

POMainFrm::POMainFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Purchase Orders"));
    StockUi::UseWindowFont(this);
    auto *outer = new QVBoxLayout(this);
    TabStrip1 = Named<QTabBar>(this, "TabStrip1");
    TabStrip1->addTab(QStringLiteral("Pending"));
    TabStrip1->addTab(QStringLiteral("Complete"));
    outer->addWidget(TabStrip1);
    POGrd = Named<QTableWidget>(this, "POGrd");
    POGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    POGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    POGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    POGrd->verticalHeader()->hide();
    POGrd->setMinimumSize(OstrevanBas::px(10500), OstrevanBas::px(5000));
    outer->addWidget(POGrd, 1);
    auto *buttons = new QHBoxLayout();
    cbtClose = Named<QPushButton>(this, "cbtClose");
    cbtClose->setText(QStringLiteral("Close"));
    cbtNew = Named<QPushButton>(this, "cbtNew");
    cbtNew->setText(QStringLiteral("New"));
    buttons->addWidget(cbtClose);
    buttons->addStretch();
    buttons->addWidget(cbtNew);
    outer->addLayout(buttons);

    // Unlike currentChanged, tabBarClicked also fires for the tab already selected, so clicking it
    // again refreshes the list. Selecting a tab in code, as Open does, does not fire it.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, &POMainFrm::TabStrip1_Click);
    connect(POGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, &POMainFrm::POGrd_HeaderClick);
    connect(POGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { POGrd_DblClick(row); });
    connect(cbtNew, &QPushButton::clicked, this, &POMainFrm::cbtNew_Click);
    connect(cbtClose, &QPushButton::clicked, this, &POMainFrm::cbtClose_Click);
}

POMainFrm *POMainFrm::Loaded() { return Forms::Find<POMainFrm>(FormName); }

POMainFrm *POMainFrm::Open()
{
    // A window that is already open keeps its tab, rows and sort order; it is shown again without
    // a refresh.
    if (POMainFrm *w = Loaded()) {
        ShowFixedChild(w, true);
        return w;
    }
    auto *w = Forms::Load<POMainFrm>(FormName);
    ShowFixedChild(w, true);
    w->sortedCol = -1;
    w->TabStrip1->setCurrentIndex(0);
    w->RefreshList();
    // Follows RefreshList because it formats rows that must already be there.
    w->SetColumns();
    return w;
}

// The caption doubles as the status value for the query and the editor, so renaming a tab changes
// which orders are asked for.
QString POMainFrm::selectedStatus() const { return TabStrip1->tabText(TabStrip1->currentIndex()); }

void POMainFrm::RefreshList()
{
    Guarded(FormName, QStringLiteral("RefreshList"), [&] {
        UnreadableCells unreadable;
        // Fetched before the grid is cleared, so if the query throws, the old rows are still on
        // screen.
        const auto rows = Purchasing::ListOrders(selectedStatus());
        WindowLock freeze(this);
        POGrd->clear();
        // With no orders the method stops at zero rows and columns, leaving a blank grid without
        // headings.
        POGrd->setRowCount(0);
        POGrd->setColumnCount(0);
        // A refresh lists by number again, so no header keeps a sort mark.
        sortedCol = -1;
        if (rows.isEmpty()) return;
        POGrd->setColumnCount(Columns.size());
        POGrd->setHorizontalHeaderLabels(Columns);
        POGrd->setRowCount(rows.size());
        // Reads the last clicked tab, not the current one, so TabStrip1_Click has to update
        // m_lastTab before it refreshes.
        const bool marks = m_lastTab != QLatin1String("Complete");
        const QDate today = Seams::Today();
        const QPalette pal = palette();
        for (int r = 0; r < rows.size(); ++r) {
            const QVariantList &row = rows[r];
            for (int c = 0; c < Columns.size(); ++c) {
                const QVariant v = row.value(c);
                QString text;
                // A null amount shows as blank, not as zero. Amounts are converted inside
                // unreadable.Text, and its Report is called once after the grid is full instead of
                // for each cell.
                if (c == 1) text = Dates::ShowDateTime(v);
                else if (c == 8) text = Dates::ShowDate(v);
                else if (c >= 3 && c <= 5)
                    text = v.isNull() ? QString() : unreadable.Text([&] { return FormatMoney(Currency::fromVariant(v)); });
                else text = Db::Text(v);
                POGrd->setItem(r, c, new QTableWidgetItem(text));
            }
            if (!marks) continue;
            QTableWidgetItem *first = POGrd->item(r, 0);
            // Column 8 is the delivery date. Only the order number cell is coloured, and today is
            // read once so that all rows are judged against the same day.
            const bool overdue = Purchasing::IsOverdue(row.value(8), today);
            first->setBackground(overdue ? QColor(255, 0, 0) : pal.color(QPalette::Base));
            first->setForeground(overdue ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        }
        SetColWidths(POGrd, 8, 0.05f, 9, 0.1f, 0);
        unreadable.Report();
    });
}

void POMainFrm::SetColumns()
{
    sortedCol = -1;
    // After an empty refresh the grid has no columns either, so there is nothing to format.
    if (POGrd->rowCount() == 0) return;
    for (int c : {3, 4, 5}) FormatMoneyColumn(POGrd, c);
}

void POMainFrm::TabStrip1_Click(int index)
{
    // A click beside the tabs arrives as -1.
    if (index < 0) return;
    // tabBarClicked can arrive before the bar has switched, and RefreshList asks for the status of
    // the current tab, so the switch is made here first.
    TabStrip1->setCurrentIndex(index);
    m_lastTab = TabStrip1->tabText(index);
    RefreshList();
}

void POMainFrm::POGrd_HeaderClick(int column)
{
    Guarded(FormName, QStringLiteral("POGrd_MouseDown"), [&] {
        WindowLock freeze(this);
        // sortedCol and sortAscending hold the sort state between clicks; RefreshList sets
        // sortedCol back to -1, so sorting starts afresh after a reload.
        SortGrid(POGrd, column, sortedCol, sortAscending);
        if (POGrd->rowCount() > 0) POGrd->selectRow(0);
    });
}

void POMainFrm::POGrd_DblClick(int row)
{
    Guarded(FormName, QStringLiteral("POGrd_DblClick"), [&] {
        if (row < 0 || row >= POGrd->rowCount()) return;
        HourGlass wait;
        bool readable = false;
        const int number = GridCellText(POGrd, row, 0).toInt(&readable);
        // The number is parsed from the cell text: "1042" opens order 1042, while blank or
        // non-numeric text opens nothing.
        if (!readable) return;
        NewPurchaseOrder = false;
        // Has to precede ShowPurchaseOrder so that the editor finds the status of the tab the
        // order was picked from.
        POrderFrm::POStatus = selectedStatus();
        Purchasing::ShowPurchaseOrder(number);
    });
}

void POMainFrm::cbtNew_Click()
{
    Guarded(FormName, QStringLiteral("cbtNew"), [&] {
        HourGlass wait;
        NewPurchaseOrder = true;
        // A new order starts as pending whichever tab is showing.
        POrderFrm::POStatus = QStringLiteral("Pending");
        POrderFrm::Open();
    });
}

void POMainFrm::cbtClose_Click() { Forms::Unload(this); }
