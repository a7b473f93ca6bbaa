/*
 * Shows one despatch, a sale or a return, with its lines, and starts the actions on it: scan,
 * print, complete, override, cancel and set the delivery reference. OpenDespatch is the way in: it
 * gives up the despatch shown before, asks for the new one and lets fill load the boxes and the
 * grid. The boxes are also the window's state, since the status text and returnTrue choose the
 * grid's layout, and View packs what is shown for the actions. Their result goes to afterAction,
 * which refreshes or unloads the window. Unloading gives a pending despatch up.
 */
#include "despatch/ui/DespatchItemsFrm.h"

#include "data/Dates.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "despatch/Completion.h"
#include "despatch/ui/DespatchFrm.h"
#include "despatch/ui/frmDespatchItems.h"
#include "core/ui/ItemCheck.h"
#include "core/ui/Openers.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;

namespace {

// Read-only is the default, as most of these boxes are filled from the record by fill and not by
// the user.
QLineEdit *box(QWidget *parent, const char *name, bool readOnly = true)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QPlainTextEdit *textArea(QWidget *parent, const char *name, bool readOnly)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    e->setMaximumHeight(60);
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

DespatchItemsFrm::DespatchItemsFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Despatch Items"));
    auto *head = new QGridLayout;
    int r = 0;
    // Puts a label and its box side by side in the current row. r is captured by reference, so
    // each ++r below moves the following calls down a row.
    auto add = [&](const QString &label, QWidget *w, int col) {
        auto *l = new QLabel(label, this);
        head->addWidget(l, r, col);
        head->addWidget(w, r, col + 1);
        return l;
    };
    txtDespatchNo = box(this, "txtDespatchNo");
    txtInvoiceNo = box(this, "txtInvoiceNo");
    txtCustomerNo = box(this, "txtCustomerNo");
    txtStatus = box(this, "txtStatus");
    txtDespatcher = box(this, "txtDespatcher");
    txtDespatchDate = box(this, "txtDespatchDate");
    txtSalesOrderNo = box(this, "txtSalesOrderNo");
    txtRetNum = box(this, "txtRetNum", false);
    txtSalesPerson = box(this, "txtSalesPerson", false);
    txtDelRef = box(this, "txtDelRef", false);
    add(QStringLiteral("Despatch No:"), txtDespatchNo, 0);
    add(QStringLiteral("Invoice No:"), txtInvoiceNo, 2);
    ++r;
    add(QStringLiteral("Customer No:"), txtCustomerNo, 0);
    add(QStringLiteral("Status:"), txtStatus, 2);
    ++r;
    add(QStringLiteral("Despatcher:"), txtDespatcher, 0);
    add(QStringLiteral("Despatch Date:"), txtDespatchDate, 2);
    ++r;
    // The label is kept because fill changes its caption for a return.
    lblFieldLabel6 = add(QStringLiteral("Sales Order No:"), txtSalesOrderNo, 0);
    lblFieldLabel6->setObjectName(QStringLiteral("lblFieldLabel(6)"));
    // Shares the grid cell of txtSalesOrderNo. ResetFields and fill see to it that only one of the
    // two is visible.
    head->addWidget(txtRetNum, r, 1);
    add(QStringLiteral("Sales Person:"), txtSalesPerson, 2);
    ++r;
    txtDeliveryAddress = textArea(this, "txtDeliveryAddress", false);
    txtNotes = textArea(this, "txtNotes", false);
    add(QStringLiteral("Delivery Address:"), txtDeliveryAddress, 0);
    add(QStringLiteral("Notes:"), txtNotes, 2);
    ++r;
    lblDelRef = add(QStringLiteral("Del Ref:"), txtDelRef, 0);
    lblDelRef->setObjectName(QStringLiteral("lblDelRef"));
    cbtSetDelRef = button(this, "cbtSetDelRef", QStringLiteral("Set"));
    head->addWidget(cbtSetDelRef, r, 2);
    // The window's fixed size keeps the delivery reference's row, which a completed
    // despatch shows: without it the grid would be drawn over the notes below.
    for (QWidget *w : {static_cast<QWidget *>(lblDelRef), static_cast<QWidget *>(txtDelRef),
                       static_cast<QWidget *>(cbtSetDelRef)}) {
        QSizePolicy keep = w->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
    }

    DesBatchItemsGrd = new QTableWidget(this);
    DesBatchItemsGrd->setObjectName(QStringLiteral("DesBatchItemsGrd"));
    DesBatchItemsGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DesBatchItemsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    DesBatchItemsGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    DesBatchItemsGrd->setMinimumSize(760, 220);
    txtItemNotes = textArea(this, "txtItemNotes", true);

    cbtClose = button(this, "cbtClose", QStringLiteral("Close"));
    cbtScanItems = button(this, "cbtScanItems", QStringLiteral("Scan Items"));
    cbtPrint = button(this, "cbtPrint", QStringLiteral("Printout"));
    cbtComplete = button(this, "cbtComplete", QStringLiteral("Complete"));
    QFont bold = cbtComplete->font();
    bold.setBold(true);
    cbtComplete->setFont(bold);
    cbtCancel = button(this, "cbtCancel", QStringLiteral("Cancel Order"));
    cbtOverride = button(this, "cbtOverride", QStringLiteral("Override"));
    cbtRefresh = button(this, "cbtRefresh", QStringLiteral("Refresh List"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {cbtRefresh, cbtScanItems, cbtPrint, cbtCancel, cbtOverride, cbtComplete, cbtClose})
        buttons->addWidget(b);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addWidget(DesBatchItemsGrd, 1);
    lay->addWidget(new QLabel(QStringLiteral("Individual item Notes:"), this));
    lay->addWidget(txtItemNotes);
    lay->addLayout(buttons);

    connect(cbtClose, &QPushButton::clicked, this, &DespatchItemsFrm::cbtClose_Click);
    connect(cbtScanItems, &QPushButton::clicked, this, &DespatchItemsFrm::cbtScanItems_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &DespatchItemsFrm::cbtPrint_Click);
    connect(cbtComplete, &QPushButton::clicked, this, &DespatchItemsFrm::cbtComplete_Click);
    connect(cbtOverride, &QPushButton::clicked, this, &DespatchItemsFrm::cbtOverride_Click);
    connect(cbtCancel, &QPushButton::clicked, this, &DespatchItemsFrm::cbtCancel_Click);
    connect(cbtRefresh, &QPushButton::clicked, this, &DespatchItemsFrm::cbtRefresh_Click);
    connect(cbtSetDelRef, &QPushButton::clicked, this, &DespatchItemsFrm::cbtSetDelRef_Click);
    connect(txtDelRef, &QLineEdit::returnPressed, this, &DespatchItemsFrm::txtDelRef_Enter);
    connect(DesBatchItemsGrd, &QTableWidget::cellClicked, this, [this](int row, int) { DesBatchItemsGrd_Click(row); });
    connect(DesBatchItemsGrd, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { DesBatchItemsGrd_DblClick(row); });

    // Comes before the size is fixed, so that the hint is worked out with the boxes and buttons in
    // their starting visibility.
    ResetFields();
    setFixedSize(sizeHint());
}

DespatchItemsFrm *DespatchItemsFrm::Instance() { return Forms::Find<DespatchItemsFrm>(FormName); }

void DespatchItemsFrm::ResetFields()
{
    // Brings the window back to an empty pending sale. fill changes only what differs from that,
    // so whatever it hides, disables or renames has to be put back here, or it would carry over to
    // the next despatch.
    m_despatchNo = 0;
    m_loadedDelRef = QVariant();
    returnTrue = false;
    for (QLineEdit *e : {txtDespatchNo, txtInvoiceNo, txtCustomerNo, txtStatus, txtDespatcher, txtDespatchDate,
                         txtSalesOrderNo, txtRetNum, txtSalesPerson, txtDelRef})
        e->clear();
    for (QPlainTextEdit *e : {txtDeliveryAddress, txtNotes, txtItemNotes}) e->clear();
    lblFieldLabel6->setText(QStringLiteral("Sales Order No:"));
    txtSalesOrderNo->setVisible(true);
    txtRetNum->setVisible(false);
    for (QPushButton *b : {cbtClose, cbtScanItems, cbtPrint, cbtComplete, cbtCancel, cbtRefresh}) {
        b->setVisible(true);
        b->setEnabled(true);
    }
    // Stays hidden until fill knows both the status and the user's rights.
    cbtOverride->setVisible(false);
    for (QWidget *w : {static_cast<QWidget *>(lblDelRef), static_cast<QWidget *>(txtDelRef),
                       static_cast<QWidget *>(cbtSetDelRef)})
        w->setVisible(false);
    EmptyGrid(DesBatchItemsGrd);
}

bool DespatchItemsFrm::OpenDespatch(qint64 despatchNo, bool fromPendingList)
{
    // Null when the window is not loaded yet; then there is no earlier despatch to give up.
    DespatchItemsFrm *w = Instance();
    if (w) {
        // The despatch shown before is given up, whatever becomes of this opening.
        w->releaseHold();
        // Must follow the release, which reads the status box and m_despatchNo. With both emptied,
        // unloading this window after a refusal has nothing more to release.
        w->ResetFields();
        w->hide();
    }
    const Despatch::Opening o = Despatch::OpenDespatch(despatchNo, fromPendingList, Despatch::SignedIn());
    if (!o.ok()) {
        // The window is already blank and hidden, so it is removed before the message is shown.
        if (w) Forms::Unload(w);
        Seams::MsgBox(o.message);
        return false;
    }
    w = Forms::Load<DespatchItemsFrm>(FormName);
    w->fill(o.row, fromPendingList);
    ShowFixedChild(w, true);
    return true;
}

void DespatchItemsFrm::fill(const QVariantMap &row, bool fromPendingList)
{
    auto text = [&](const char *col) { return Db::Text(row.value(QString::fromLatin1(col))); };
    m_despatchNo = row.value(QStringLiteral("Despatch_No")).toLongLong();
    // A completed despatch has nothing left to scan, complete or cancel; its delivery reference
    // can be set instead. The row of the reference stays hidden for a pending one, even though the
    // text is loaded below.
    if (!fromPendingList) {
        for (QPushButton *b : {cbtCancel, cbtComplete, cbtScanItems}) b->setVisible(false);
        for (QWidget *w : {static_cast<QWidget *>(lblDelRef), static_cast<QWidget *>(txtDelRef),
                           static_cast<QWidget *>(cbtSetDelRef)})
            w->setVisible(true);
    }
    // From here on this flag decides which number identifies the lines, for the list, the printout
    // and the actions alike.
    returnTrue = text("Return") == QLatin1String("TRUE");
    if (returnTrue) {
        lblFieldLabel6->setText(QStringLiteral("Return No:"));
        txtSalesOrderNo->setVisible(false);
        txtRetNum->setVisible(true);
        txtRetNum->setText(text("Return_No"));
        // A return carries no sales order that could be cancelled.
        cbtCancel->setEnabled(false);
    } else {
        txtSalesOrderNo->setText(text("Sales_Order_No"));
    }
    txtCustomerNo->setText(text("Customer_No"));
    txtDespatchDate->setText(Dates::ShowDateTime(row.value(QStringLiteral("Despatch_Date"))));
    txtDespatchNo->setText(text("Despatch_No"));
    txtInvoiceNo->setText(text("Invoice_No"));
    txtStatus->setText(text("Status").trimmed());
    txtDespatcher->setText(text("Despatcher").trimmed());
    txtSalesPerson->setText(text("Sales_Person").trimmed());

    // A return looks for order 0, which stands for no order, so the address and notes keep the
    // empty text from ResetFields.
    const qint64 orderNo = returnTrue ? 0 : row.value(QStringLiteral("Sales_Order_No")).toLongLong();
    // The address and notes come from the sales order and not from the despatch row.
    if (const auto order = Db::FirstRow(
            QStringLiteral("SELECT Delivery_Address, Notes FROM sales_order WHERE Sales_Order_No = ?"), {orderNo})) {
        txtDeliveryAddress->setPlainText(Db::Text(order->value(QStringLiteral("Delivery_Address"))).trimmed());
        txtNotes->setPlainText(Db::Text(order->value(QStringLiteral("Notes"))).trimmed());
    }
    const qint64 invoiceNo = row.value(QStringLiteral("Invoice_No")).toLongLong();
    // A NULL invoice number converts to 0, and then no reference is read.
    if (invoiceNo > 0) {
        // Kept as it was read, beside the text in the box, because SetDeliveryReference is given
        // both the starting value and the new one.
        m_loadedDelRef = Despatch::DeliveryReference(invoiceNo);
        txtDelRef->setText(Db::Text(m_loadedDelRef));
    }
    // Has to come after the status and the number boxes are filled: the layout and the key of the
    // list are read from them.
    RefreshList();
    // Goes by the status in the record, not by the list the despatch was opened from.
    cbtOverride->setVisible(txtStatus->text() == QLatin1String("Pending") && IsAdmin);
}

// Empty text or text that is not a whole number gives 0: " 123 " is 123, "12a" is 0.
qint64 DespatchItemsFrm::number(QLineEdit *box) const { return box->text().trimmed().toLongLong(); }

// Worked out anew at each call from the status box, so changing that text also changes which
// columns the other methods read.
Despatch::Layout DespatchItemsFrm::CurrentLayout() const { return Despatch::ItemLayout(txtStatus->text(), returnTrue); }

void DespatchItemsFrm::RefreshList()
{
    Guarded(FormName, QStringLiteral("RefreshList"), [&] {
        // Both are empty when no despatch is loaded, and then the grid is left alone.
        if (txtSalesOrderNo->text().isEmpty() && txtRetNum->text().isEmpty()) return;
        EmptyGrid(DesBatchItemsGrd);
        const Despatch::Layout layout = CurrentLayout();
        // The key differs by layout: a pending sale with despatch 15 and order 900 is listed by
        // 15, the same sale once completed by 900, and a return by its return number.
        const qint64 key = layout == Despatch::Layout::PendingSale     ? m_despatchNo
                           : layout == Despatch::Layout::CompletedSale ? number(txtSalesOrderNo)
                                                                       : number(txtRetNum);
        QSqlQuery q = Despatch::ItemListQuery(layout, key);
        FillGridFromQuery(DesBatchItemsGrd, q);
        // Colours and widths are applied only when there are lines.
        if (DesBatchItemsGrd->rowCount() == 0) return;
        switch (layout) {
        case Despatch::Layout::PendingSale:
            colourMarks(Despatch::StatusColumn(layout));
            break;
        case Despatch::Layout::CompletedSale:
            SetColWidths(DesBatchItemsGrd, 4, 0.5f, 7, 0.05f, 0);
            break;
        case Despatch::Layout::Return:
            colourMarks(Despatch::StatusColumn(layout));
            SetColWidths(DesBatchItemsGrd, 4, 0.5f, 7, 0.1f, 0);
            break;
        }
    });
}

// Marks the first cell of each line not yet picked in red. Called after a fill, because the
// colours belong to the cells and new cells come without them.
void DespatchItemsFrm::colourMarks(int statusColumn)
{
    for (int r = 0; r < DesBatchItemsGrd->rowCount(); ++r) {
        QTableWidgetItem *first = DesBatchItemsGrd->item(r, 0);
        const QTableWidgetItem *status = DesBatchItemsGrd->item(r, statusColumn);
        if (!first) continue;
        // A missing status cell counts as not picked. "Picked " with a trailing space passes, but
        // "picked" does not, as the comparison is case-sensitive.
        const bool picked = status && status->text().trimmed() == QLatin1String("Picked");
        first->setBackground(picked ? palette().base() : QBrush(QColor(255, 0, 0)));
        first->setForeground(picked ? palette().text() : palette().highlightedText());
    }
}

// Goes by the status box and not by the database, which lets afterAction prevent a release by
// changing that text. It can run twice on the way out, once from the Close button and once from
// closeEvent.
void DespatchItemsFrm::releaseHold()
{
    // Only a pending despatch is given up; a completed one keeps its despatcher.
    if (txtStatus->text() == QLatin1String("Pending")) Despatch::ReleaseHold(m_despatchNo, Despatch::SignedIn());
}

void DespatchItemsFrm::closeEvent(QCloseEvent *event)
{
    Guarded(FormName, QStringLiteral("Form_Unload"), [&] { releaseHold(); });
    // Outside the guarded step, because closing does not depend on the release having succeeded.
    event->accept();
}

void DespatchItemsFrm::cbtClose_Click()
{
    Guarded(FormName, QStringLiteral("cbtClose"), [&] {
        // If this throws, the unload below is not reached and the window stays open with its
        // despatch.
        releaseHold();
        Forms::Unload(this);
    });
}

void DespatchItemsFrm::cbtRefresh_Click() { RefreshList(); }

void DespatchItemsFrm::cbtScanItems_Click()
{
    Guarded(FormName, QStringLiteral("cbtScanItems"), [&] {
        // With no lines there is nothing to pick.
        if (DesBatchItemsGrd->rowCount() == 0) return;
        // The batch code's column depends on the layout, so it is asked for each time and not
        // fixed.
        const int batchColumn = Despatch::BatchCodeColumn(CurrentLayout());
        auto *dlg = new frmDespatchItems(this);
        for (int r = 0; r < DesBatchItemsGrd->rowCount(); ++r) {
            const QTableWidgetItem *barcode = DesBatchItemsGrd->item(r, 0);
            const QTableWidgetItem *batch = DesBatchItemsGrd->item(r, batchColumn);
            // A missing cell gives empty text but the line is still added, so the dialog gets one
            // line for each row of the grid, in the same order.
            dlg->lines << Despatch::PickLine{barcode ? barcode->text().trimmed() : QString(),
                                             batch ? batch->text() : QString()};
        }
        // The lines and this flag are set before the dialog is shown, since the call below does
        // not come back until it is closed.
        dlg->returnD = returnTrue;
        frmDespatchItems::ShowModal(dlg);
        delete dlg;
    });
}

void DespatchItemsFrm::cbtPrint_Click()
{
    Guarded(FormName, QStringLiteral("cbtPrint"), [&] {
        // Both numbers are passed as shown, and isReturn tells which one counts: for a return the
        // sales order number is empty, for a sale the return number is.
        Openers::Open(QStringLiteral("Despatch Printout"),
                      QVariantMap{{QStringLiteral("isReturn"), returnTrue},
                                  {QStringLiteral("returnNo"), txtRetNum->text()},
                                  {QStringLiteral("salesOrderNo"), txtSalesOrderNo->text()},
                                  {QStringLiteral("status"), txtStatus->text().trimmed()},
                                  {QStringLiteral("despatchNo"), m_despatchNo}});
    });
}

// Copies what the window shows into plain values, so that the actions need no widgets. The sales
// person and return number boxes can be edited, so changes made there go along.
Despatch::DespatchView DespatchItemsFrm::View() const
{
    Despatch::DespatchView v;
    v.despatchNo = m_despatchNo;
    v.isReturn = returnTrue;
    v.returnNo = number(txtRetNum);
    // A return is given 0, so that an action cannot take it for a sale.
    v.salesOrderNo = returnTrue ? 0 : number(txtSalesOrderNo);
    v.customerNo = txtCustomerNo->text().trimmed();
    v.salesPerson = txtSalesPerson->text().trimmed();
    v.despatcher = txtDespatcher->text().trimmed();
    const int statusColumn = Despatch::StatusColumn(CurrentLayout());
    for (int r = 0; r < DesBatchItemsGrd->rowCount(); ++r) {
        const QTableWidgetItem *barcode = DesBatchItemsGrd->item(r, 0);
        // A layout can be without a status column, shown by a negative index; its lines then get
        // blank statuses.
        const QTableWidgetItem *status = statusColumn >= 0 ? DesBatchItemsGrd->item(r, statusColumn) : nullptr;
        // Each row adds one entry to both lists, blank where a cell is missing, so that entry 2 of
        // the statuses belongs to entry 2 of the barcodes.
        v.barcodes << (barcode ? barcode->text().trimmed() : QString());
        v.statuses << (status ? status->text().trimmed() : QString());
    }
    return v;
}

// Runs an action with the window disabled, so no second action starts meanwhile.
template <class F>
Despatch::ActionResult DespatchItemsFrm::busy(F &&action)
{
    // The destructor enables the window again even when the action throws, which a plain call
    // after the action would not do.
    struct Disabled {
        QWidget *w;
        explicit Disabled(QWidget *w) : w(w) { w->setEnabled(false); }
        ~Disabled() { w->setEnabled(true); }
    } disabled(this);
    // The result is made before the window is enabled again, and the window must still exist at
    // that point. Unloading is therefore left to afterAction, which runs once busy has returned.
    return action();
}

void DespatchItemsFrm::afterAction(const Despatch::ActionResult &r)
{
    // Nothing and Refresh keep the window open and return; the other two show the list first and
    // then leave the switch to unload this window.
    switch (r.next) {
    case Despatch::Next::Nothing:
        return;
    case Despatch::Next::Refresh:
        RefreshList();
        return;
    case Despatch::Next::ShowComplete:
        // Completed: the window's unload must not give the despatch up.
        txtStatus->setText(QStringLiteral("Complete"));
        // Tab 1 is the completed list, where the despatch now belongs.
        DespatchFrm::ShowTab(1);
        break;
    case Despatch::Next::ShowPending:
        // The status box is left as it is, so a despatch still shown as Pending is given up by the
        // unload below.
        DespatchFrm::ShowTab(0);
        break;
    }
    // Kept last, as the window is not to be used once it is unloaded.
    Forms::Unload(this);
}

void DespatchItemsFrm::cbtComplete_Click()
{
    Guarded(FormName, QStringLiteral("cbtComplete"), [&] {
        // View is called inside the action, when the window is already disabled, so the boxes
        // cannot be edited between reading them and acting on them.
        afterAction(busy([&] { return Despatch::Complete(View()); }));
    });
}

void DespatchItemsFrm::cbtOverride_Click()
{
    // Tested here as well, although fill shows the button only to an administrator.
    if (!IsAdmin) return;
    Guarded(FormName, QStringLiteral("cbtOverride"), [&] {
        afterAction(busy([&] { return Despatch::Override(View()); }));
    });
}

void DespatchItemsFrm::cbtCancel_Click()
{
    Guarded(FormName, QStringLiteral("cbtCancel"), [&] {
        // fill disables this button for a return, so the view handed over here is that of a sale.
        afterAction(busy([&] { return Despatch::CancelOrder(View()); }));
    });
}

void DespatchItemsFrm::cbtSetDelRef_Click()
{
    Guarded(FormName, QStringLiteral("cbtSetDelRef"), [&] {
        // The reference is stored by invoice number, so without an invoice there is nothing to
        // set.
        if (txtInvoiceNo->text().trimmed().isEmpty()) return;
        const qint64 invoiceNo = number(txtInvoiceNo);
        // If the box was filled with "A1" and now reads "B2", both go along. After a success the
        // stored value is read back, so a second Set starts from "B2" and not from "A1".
        const Outcome out = Despatch::SetDeliveryReference(m_despatchNo, invoiceNo, m_loadedDelRef, txtDelRef->text());
        // Written: what is stored now is what the box was filled with.
        if (out.ok()) m_loadedDelRef = Despatch::DeliveryReference(invoiceNo);
        // Only a failure that has a text is shown; every other outcome passes without a message.
        if (out.kind == Outcome::Kind::Failed && !out.text.isEmpty())
            Seams::MsgBox(out.text, out.icon, Seams::Buttons::OK, out.title);
    });
}

void DespatchItemsFrm::txtDelRef_Enter()
{
    // Enter in an empty box does nothing. To store an empty reference the user has to press Set,
    // which makes no such test.
    if (txtDelRef->text().isEmpty()) return;
    cbtSetDelRef_Click();
}

void DespatchItemsFrm::DesBatchItemsGrd_Click(int row)
{
    Guarded(FormName, QStringLiteral("DesBatchItemsGrd_Click"), [&] {
        // Column 0 holds the barcode, by which the notes are looked up. A negative row or a
        // missing cell ends the click without a lookup.
        const QTableWidgetItem *barcode = row >= 0 ? DesBatchItemsGrd->item(row, 0) : nullptr;
        if (!barcode) return;
        if (const auto notes = Despatch::ItemNotes(barcode->text().trimmed())) txtItemNotes->setPlainText(*notes);
    });
}

void DespatchItemsFrm::DesBatchItemsGrd_DblClick(int row)
{
    Guarded(FormName, QStringLiteral("DesBatchItemsGrd_DblClick"), [&] {
        // The first click of a double click has already run DesBatchItemsGrd_Click, so the notes
        // are looked up before the item check opens.
        const QTableWidgetItem *barcode = row >= 0 ? DesBatchItemsGrd->item(row, 0) : nullptr;
        if (barcode) ItemCheck(barcode->text());
    });
}
