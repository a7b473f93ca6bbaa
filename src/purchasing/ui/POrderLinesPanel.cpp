/*
 * Shows the lines of the window's order in a grid, where the user ticks receipts, sorts, opens a
 * line or adds one. RefreshList() rebuilds the grid from the database for the window's poNo; a
 * tick is written first and the grid rebuilt after it, so the cells only mirror what is stored.
 * Opening and adding a line go to POItemFrm, which is given the editor's POStatus beforehand.
 */
#include "purchasing/ui/POrderLinesPanel.h"
#include "core/Twips.h"

#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POItemFrm.h"
#include "purchasing/ui/POrderFrm.h"
#include "core/ui/StockUiHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::CellText;
using StockUi::Named;

namespace {

const QString FormName = QStringLiteral("POrderFrm");

// Positions within Purchasing::GridLineColumns. If that order changes, these must follow, and so
// must the bare 0 and 5 in RefreshList().
constexpr int ReceivedCol = 6;
constexpr int IdCol = 7;

} // namespace

// Runs while the window is still being built, before its control pointers are set, so the owner
// may be stored here but its controls not yet used.
POrderLinesPanel::POrderLinesPanel(POrderFrm *owner) : QWidget(owner), m_owner(owner)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    POItemsGrd = Named<QTableWidget>(this, "POItemsGrd");
    POItemsGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    POItemsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    POItemsGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    POItemsGrd->verticalHeader()->hide();
    POItemsGrd->setMinimumSize(OstrevanBas::px(9000), OstrevanBas::px(2400));
    outer->addWidget(POItemsGrd, 1);

    addItemCbt = Named<QPushButton>(this, "addItemCbt");
    addItemCbt->setText(QStringLiteral("Add New Item"));
    // Stays disabled until the window enables it for a new or Pending order.
    addItemCbt->setEnabled(false);
    auto *mid = new QHBoxLayout();
    mid->addWidget(addItemCbt);
    mid->addStretch();
    outer->addLayout(mid);

    connect(POItemsGrd, &QTableWidget::cellClicked, this, &POrderLinesPanel::POItemsGrd_Click);
    connect(POItemsGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, &POrderLinesPanel::POItemsGrd_HeaderClick);
    connect(POItemsGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { POItemsGrd_DblClick(row); });
    connect(addItemCbt, &QPushButton::clicked, this, &POrderLinesPanel::addItemCbt_Click);
}

// Rebuilds the grid from nothing, so no old text, colour or icon survives. An order without lines
// leaves it with no rows and no headings, which is why the handlers test the row count first.
void POrderLinesPanel::RefreshList()
{
    Guarded(FormName, QStringLiteral("RefreshList"), [&] {
        WindowLock freeze(m_owner);
        POItemsGrd->clear();
        POItemsGrd->setRowCount(0);
        POItemsGrd->setColumnCount(0);
        const auto rows = Purchasing::GridLines(m_owner->poNo);
        if (rows.isEmpty()) return;
        const QStringList &columns = Purchasing::GridLineColumns;
        POItemsGrd->setColumnCount(columns.size());
        POItemsGrd->setHorizontalHeaderLabels(columns);
        POItemsGrd->setRowCount(rows.size());
        const QPalette pal = m_owner->palette();
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < columns.size(); ++c)
                POItemsGrd->setItem(r, c, new QTableWidgetItem(CellText(rows[r].value(columns[c]), false)));
            QTableWidgetItem *received = POItemsGrd->item(r, ReceivedCol);
            QTableWidgetItem *category = POItemsGrd->item(r, 0);
            // The text FALSE marks a line as outstanding: it gets OFF, the cancel icon and a red
            // first cell. Other text, a blank included, gives ON, the apply icon and a white first
            // cell.
            const bool outstanding = received->text().trimmed() == QLatin1String("FALSE");
            // White on white hides the text behind the icon. The text has to stay, because the
            // click handler passes it to TickReceived.
            received->setForeground(Qt::white);
            received->setBackground(Qt::white);
            received->setData(Qt::UserRole, outstanding ? QStringLiteral("OFF") : QStringLiteral("ON"));
            received->setIcon(style()->standardIcon(outstanding ? QStyle::SP_DialogCancelButton : QStyle::SP_DialogApplyButton));
            category->setBackground(outstanding ? QColor(255, 0, 0) : QColor(Qt::white));
            category->setForeground(outstanding ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText));
        }
        FormatMoneyColumn(POItemsGrd, 5);
        SetColWidths(POItemsGrd, 7, 0.07f, 0, 0, 8);
    });
}

void POrderLinesPanel::POItemsGrd_HeaderClick(int column)
{
    Guarded(FormName, QStringLiteral("POItemsGrd"), [&] {
        if (POItemsGrd->rowCount() == 0) return;
        m_owner->lstSupplier->hide();
        WindowLock freeze(m_owner);
        // The sort state lives on the window, and load() sets its column back to -1.
        SortGrid(POItemsGrd, column, m_owner->sortedCol, m_owner->sortAscending);
        POItemsGrd->selectRow(0);
    });
}

// A click selects the row, and in the Received column it also changes the tick. The supplier list
// is closed first wherever the click lands.
void POrderLinesPanel::POItemsGrd_Click(int row, int column)
{
    Guarded(FormName, QStringLiteral("POItemsGrd"), [&] {
        if (POItemsGrd->rowCount() == 0 || row < 0) return;
        m_owner->lstSupplier->hide();
        POItemsGrd->selectRow(row);
        if (column != ReceivedCol) return;
        HourGlass wait;
        // The id is read from the cell now, because RefreshList() below destroys the grid's items.
        const qint64 id = POItemsGrd->item(row, IdCol)->text().toLongLong();
        // A miss (another workstation ticked it first) only shows the line as it now stands.
        Purchasing::TickReceived(id, m_owner->poNo, POItemsGrd->item(row, ReceivedCol)->text());
        RefreshList();
        // The rebuilt grid may have fewer rows than before, so the position is checked before it
        // is selected again.
        if (row < POItemsGrd->rowCount()) POItemsGrd->selectRow(row);
    });
}

void POrderLinesPanel::POItemsGrd_DblClick(int row)
{
    Guarded(FormName, QStringLiteral("POItemsGrd_DblClick"), [&] {
        // The row is checked at both ends because the window's slot of the same name passes its
        // argument straight through.
        if (POItemsGrd->rowCount() == 0 || row < 0 || row >= POItemsGrd->rowCount()) return;
        const qint64 id = POItemsGrd->item(row, IdCol)->text().toLongLong();
        // From here the order no longer counts as new, so Close will not ask whether to delete it.
        NewPurchaseOrder = false;
        POItemFrm::POStatus = POrderFrm::POStatus;
        POItemFrm *item = POItemFrm::Load();
        // The item window is filled before it is shown; if the line cannot be filled in, it is
        // unloaded without having been shown here. The second argument is true for a Complete
        // order.
        if (!item->FillFromLine(id, POrderFrm::POStatus == QLatin1String("Complete"))) {
            Forms::Unload(item);
            return;
        }
        ShowFixedChild(item, false);
    });
}

void POrderLinesPanel::addItemCbt_Click()
{
    Guarded(FormName, QStringLiteral("addItemCbt"), [&] {
        POItemFrm::POStatus = POrderFrm::POStatus;
        POItemFrm *item = POItemFrm::Load();
        // The new line learns its order from this text, which POrderInit() and POView() set
        // together with poNo.
        item->lblPONo->setText(m_owner->txtPONo->text());
        ShowFixedChild(item, false);
    });
}
