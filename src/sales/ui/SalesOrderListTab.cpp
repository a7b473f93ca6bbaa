/*
 * Builds the page with the order list and holds the window's handlers that fill, search, open and
 * delete from it. Refresh and search both hand a query to fillOrderList, which rebuilds the grid
 * from nothing. Column 0 carries the order number as text, and opening, deleting and highlighting
 * read it back from there. The shared state is currentSONum: opening sets it before the details
 * are filled, and deleting puts it back to 0 before the list is read again.
 */
#include "sales/ui/SalesOrderFrm.h"

#include "sales/ui/SalesOrderParts.h"
#include "sales/ui/SalesOrderTabs.h"
#include "sales/OrderEntry.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;
using namespace SalesOrderUi;

// The "All Orders" tab: the pending orders, their search and the buttons below them.
SalesOrderListTab::SalesOrderListTab(QWidget *parent) : QWidget(parent)
{
    QWidget *p = this;
    auto *v = new QVBoxLayout(p);
    auto *top = new QHBoxLayout();
    cboSalesPerson = Named<QComboBox>(p, QStringLiteral("cboSalesPerson"));
    cboSalesPerson->setEditable(true);
    top->addWidget(new QLabel(QStringLiteral("Sales Person:"), p));
    top->addWidget(cboSalesPerson);
    auto *search = Named<QGroupBox>(p, QStringLiteral("fraSearch"));
    search->setTitle(QStringLiteral("Search Condition"));
    auto *sh = new QHBoxLayout(search);
    CboFieldName = Named<QComboBox>(search, QStringLiteral("CboFieldName"));
    CboOperator = Named<QComboBox>(search, QStringLiteral("CboOperator"));
    txtCondition = line(search, QStringLiteral("txtCondition"));
    CmdSearch = button(search, QStringLiteral("CmdSearch"), QStringLiteral("Search"));
    CmdShowAll = button(search, QStringLiteral("CmdShowAll"), QStringLiteral("Show All"));
    for (QWidget *w : std::initializer_list<QWidget *>{CboFieldName, CboOperator, txtCondition, CmdSearch, CmdShowAll})
        sh->addWidget(w);
    top->addWidget(search, 1);
    v->addLayout(top);
    SalesOrderGrd = Named<QTableWidget>(p, QStringLiteral("SalesOrderGrd"));
    // The handlers read the order number back from the cell's text, so a cell edited in place
    // would make them act on another order.
    SalesOrderGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SalesOrderGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Delete takes the row of the first selected cell, which is the picked row only while one row
    // at a time can be selected.
    SalesOrderGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    SalesOrderGrd->verticalHeader()->hide();
    v->addWidget(SalesOrderGrd, 1);
    auto *bottom = new QHBoxLayout();
    // The object name differs from the member's name, so a lookup by object name needs this exact
    // text.
    cbtCloseWindow = button(p, QStringLiteral("cbtClose(1)"), QStringLiteral("Close"));
    cbtNewSO = button(p, QStringLiteral("cbtNewSO"), QStringLiteral("New Order"));
    cbtRefresh = button(p, QStringLiteral("cbtRefresh"), QStringLiteral("Refresh"));
    cbtDelete = button(p, QStringLiteral("cbtDelete"), QStringLiteral("Delete"));
    for (QPushButton *b : {cbtCloseWindow, cbtNewSO, cbtRefresh, cbtDelete}) bottom->addWidget(b);
    bottom->addStretch();
    v->addLayout(bottom);
}

// Takes the query's values by position, so the query must return its columns in the order of
// OrderListColumns for the same IsAdmin. The grid keeps only the text; numbers and dates are
// already formatted for display.
int SalesOrderFrm::fillOrderList(QSqlQuery *rows)
{
    const QStringList cols = Sales::OrderListColumns(IsAdmin);
    // A heading that is not in the list gives -1, which no column index equals, so that formatting
    // is then simply not applied.
    const int grossCol = int(cols.indexOf(QStringLiteral("Gross")));
    const int dateCol = int(cols.indexOf(QStringLiteral("Order_Date")));
    m_list->SalesOrderGrd->setUpdatesEnabled(false);
    // With sorting on, a row could move as soon as its sort column was written, and the rest of
    // its cells would land in another row.
    m_list->SalesOrderGrd->setSortingEnabled(false);
    // This drops the headings as well as the cells but keeps the grid's dimensions, hence the row
    // count, column count and labels set after it.
    m_list->SalesOrderGrd->clear();
    m_list->SalesOrderGrd->setRowCount(0);
    m_list->SalesOrderGrd->setColumnCount(cols.size());
    m_list->SalesOrderGrd->setHorizontalHeaderLabels(cols);
    // Copied from the forward-only query in blocks, so the grid grows a few times only.
    int n = 0;
    while (rows && rows->next()) {
        // At n = 0 the grid has no rows and grows to 1024; the row with n = 1024 finds it full and
        // takes it to 2048.
        if (n >= m_list->SalesOrderGrd->rowCount()) m_list->SalesOrderGrd->setRowCount(n + 1024);
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = rows->value(c);
            QString text = Text(v);
            if (c == grossCol) text = FormatMoneyText(text);
            else if (c == dateCol) text = Sales::ListedDateTime(v);
            m_list->SalesOrderGrd->setItem(n, c, new QTableWidgetItem(text));
        }
        ++n;
    }
    // Cuts off the spare rows of the last block: 1500 orders leave 2048 rows, of which 548 would
    // show as blank lines.
    m_list->SalesOrderGrd->setRowCount(n);
    m_listSortCol = m_itemsSortCol = -1;
    m_listAscending = m_itemsAscending = true;
    // With 0 as the wide column, columns are widened to fit their headings but none is narrowed to
    // make up for it.
    ShareColumns(m_list->SalesOrderGrd, 0, 0, 0, 0);
    // The cells are new and carry no colours, so the open order has to be marked again after each
    // fill.
    m_list->MarkOpenOrder(currentSONum);
    m_list->SalesOrderGrd->setUpdatesEnabled(true);
    return n;
}

// Filters by the text in the sales person box, which is editable and so need not match a listed
// entry. The open order stays open and is marked again if it is among the new rows.
void SalesOrderFrm::SetSOList()
{
    Guarded(Module, QStringLiteral("SetSOList"), [&] {
        QSqlQuery rows = Sales::PendingOrders(IsAdmin, m_list->cboSalesPerson->currentText());
        fillOrderList(&rows);
    });
}

void SalesOrderFrm::cbtRefresh_Click() { SetSOList(); }

// Paints both cases, not just the match, so the same pass also clears the highlight of the order
// that was open before. Only column 0 is coloured.
void SalesOrderListTab::MarkOpenOrder(qint64 currentSONum)
{
    const QPalette pal = palette();
    for (int r = 0; r < SalesOrderGrd->rowCount(); ++r) {
        QTableWidgetItem *cell = SalesOrderGrd->item(r, 0);
        if (!cell) continue;
        // Text that is no number reads as 0, which would equal currentSONum when no order is open;
        // the second test keeps such a row unmarked.
        const bool open = cell->text().toLongLong() == currentSONum && currentSONum > 0;
        cell->setBackground(open ? pal.highlight() : pal.base());
        cell->setForeground(open ? pal.highlightedText() : pal.text());
    }
}

void SalesOrderFrm::CmdSearch_Click()
{
    Guarded(Module, QStringLiteral("CmdSearch_Click"), [&] {
        auto rows =
            Sales::SearchOrders(IsAdmin, m_list->CboFieldName->currentText(), m_list->CboOperator->currentText(), m_list->txtCondition->text());
        // Without a query the list stays as it was. A query that finds nothing does empty the
        // grid, and the message follows.
        if (!rows) return;
        if (fillOrderList(&*rows) == 0)
            Seams::MsgBox(QStringLiteral("Sorry, no results found! Please try another searching condition!"),
                          Seams::Icon::None, Seams::Buttons::OK, QStringLiteral("Info"));
    });
}

// Asks for the order's access at the moment of opening, since the list may be older than the
// stored order. Until the checks and the question are passed, currentSONum and the details stay as
// they were.
void SalesOrderFrm::SalesOrderGrd_DblClick(int row)
{
    Guarded(Module, QStringLiteral("SalesOrderGrd_DblClick"), [&] {
        if (row < 0 || row >= m_list->SalesOrderGrd->rowCount() || !m_list->SalesOrderGrd->item(row, 0)) return;
        const qint64 orderNo = Cell(m_list->SalesOrderGrd, row, 0).toLongLong();
        // The admin's list has its own set of columns, so the owner's name sits elsewhere in it;
        // both numbers must follow OrderListColumns. The name serves only the refusal message
        // below.
        const int personCol = IsAdmin ? 4 : 3;
        const QString owner = Cell(m_list->SalesOrderGrd, row, personCol).trimmed();
        const Sales::Access access = Sales::OrderAccess(orderNo, false);
        if (access.refusal == Sales::Refusal::Missing) {
            Seams::MsgBox(QStringLiteral("This record does not exist!"));
            // The row clicked stands for an order that is gone, so the list is read again to drop
            // it.
            SetSOList();
            return;
        }
        if (!access.allowed()) {
            Seams::MsgBox(QStringLiteral("You do not have access to this order\r\nOnly user ") + owner.toUpper() +
                              QStringLiteral(" or an Admin user can open this Order"),
                          Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Request"));
            return;
        }
        // The question comes last in the condition, so it appears only when an admin opens another
        // person's pending order. An admin opening their own is not asked.
        if (IsAdmin && access.status.compare(QLatin1String("Pending"), Qt::CaseInsensitive) == 0 &&
            access.salesPerson.toUpper() != CurrentUser.toUpper() &&
            Seams::MsgBox(QStringLiteral("This order is still in progress. Do you wish to continue?"),
                          Seams::Icon::Question, Seams::Buttons::YesNo, QStringLiteral("Confirm")) != Seams::Answer::Yes)
            return;
        WindowLock freeze(this);
        HourGlass wait;
        // fillOrder is given no number and works on the open order, so the number has to be set
        // before it runs.
        currentSONum = orderNo;
        salesOrderTab->setCurrentIndex(1);
        SetCombos();
        fillOrder();
        m_list->MarkOpenOrder(currentSONum);
    });
}

// Asks before it looks at the selection, so a Yes with no row picked deletes nothing but still
// closes the open order and refreshes the list.
void SalesOrderFrm::cbtDelete_Click()
{
    Guarded(Module, QStringLiteral("cbtDelete"), [&] {
        if (Seams::MsgBox(QStringLiteral("Are you sure you want to delete this sales order?"), Seams::Icon::None,
                          Seams::Buttons::YesNo, QStringLiteral("Info")) != Seams::Answer::Yes)
            return;
        const QList<QTableWidgetItem *> picked = m_list->SalesOrderGrd->selectedItems();
        if (!picked.isEmpty()) {
            currentSONum = Cell(m_list->SalesOrderGrd, picked.first()->row(), 0).toLongLong();
            const Outcome out = Sales::DeleteOrder(currentSONum);
            if (out.ok())
                Seams::MsgBox(QStringLiteral("Deletion has been finished successfully!"), Seams::Icon::None,
                              Seams::Buttons::OK, QStringLiteral("Info"));
            else
                showAfter(out);
        }
        // Reset before the list is filled, so that no row is marked as open, whatever the outcome
        // of the deletion.
        currentSONum = 0;
        BookForSalesOrder = false;
        SetSOList();
    });
}
