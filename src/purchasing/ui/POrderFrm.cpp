/*
 * Runs the editing of one purchase order, from filling the boxes to saving, completing, printing
 * or deleting it. Open() finds the window or loads a fresh one, whose load() either creates an
 * order at once or leaves the boxes waiting for POView() and a number. Each fill from a row ends
 * in keepAsFilled(), whose snapshot save() hands to SaveOrder together with the boxes as they then
 * stand. Complete and Print go through Save first and stop when it fails. The panels own the
 * controls and do the supplier, line and totals steps; poNo, POStatus, ready and NewPurchaseOrder
 * tie those steps together.
 */
#include "purchasing/ui/POrderFrm.h"

#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "purchasing/OrderForm.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POMainFrm.h"
#include "purchasing/ui/POrderHeaderPanel.h"
#include "purchasing/ui/POrderLinesPanel.h"
#include "purchasing/ui/POrderTotalsPanel.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "purchasing/ui/PurchasingUi.h"
#include "core/ui/StockUiHelpers.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::CellText;

namespace {

// Open() finds and loads the window under this key, so both calls must use the same text.
const QString FormName = QStringLiteral("POrderFrm");
const QString InvalidEntry = QStringLiteral("Invalid Entry");

QString moneyBox(const QVariant &v) { return FormatMoney(Currency::fromVariant(v)); }

} // namespace

// Builds the widgets and wires the foot buttons; the order itself comes later, from load() or
// POView().
POrderFrm::POrderFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Purchase Order"));
    StockUi::UseWindowFont(this);

    auto *outer = new QVBoxLayout(this);
    m_header = new POrderHeaderPanel(this);
    m_lines = new POrderLinesPanel(this);
    m_totals = new POrderTotalsPanel(this);
    outer->addWidget(m_header);
    outer->addWidget(m_lines, 1);
    outer->addWidget(m_totals);

    // The panels own these controls and the window holds copies of the pointers, so the panels
    // must be built first. The class gives the pointers no starting value, and a control added to
    // a panel can be reached by the window's name only once it is copied here too.
    txtPODate = m_header->txtPODate;
    txtPONo = m_header->txtPONo;
    txtSalesOrder = m_header->txtSalesOrder;
    supplierTxt = m_header->supplierTxt;
    txtDeliveryDate = m_header->txtDeliveryDate;
    txtBuyer = m_header->txtBuyer;
    cbtSupplier = m_header->cbtSupplier;
    cbtDelDate = m_header->cbtDelDate;
    lstSupplier = m_header->lstSupplier;
    delCal = m_header->delCal;
    POItemsGrd = m_lines->POItemsGrd;
    addItemCbt = m_lines->addItemCbt;
    txtNotes = m_totals->txtNotes;
    cboPaymentType = m_totals->cboPaymentType;
    cboPaymentTerm = m_totals->cboPaymentTerm;
    cboSalesTax = m_totals->cboSalesTax;
    cboCarrTax = m_totals->cboCarrTax;
    cboCurrency = m_totals->cboCurrency;
    chkSurcharge = m_totals->chkSurcharge;
    txtSurcharge = m_totals->txtSurcharge;
    txtNet = m_totals->txtNet;
    txtTax = m_totals->txtTax;
    txtCarriageNet = m_totals->txtCarriageNet;
    txtCarriageTax = m_totals->txtCarriageTax;
    txtSurchargeAmount = m_totals->txtSurchargeAmount;
    txtGross = m_totals->txtGross;
    cbtCalc = m_totals->cbtCalc;

    auto *buttons = new QHBoxLayout();
    auto button = [&](const char *name, const QString &caption) {
        return PurchasingUi::AddButton(this, buttons, name, caption);
    };
    cbtCancel = button("cbtCancel", QStringLiteral("Close"));
    cbtDelete = button("cbtDelete", QStringLiteral("Delete"));
    cbtPrint = button("cbtPrint", QStringLiteral("Print"));
    cmdEmail = button("cmdEmail", QStringLiteral("Email"));
    buttons->addStretch();
    cbtComplete = button("cbtComplete", QStringLiteral("Complete"));
    finishCbt = button("finishCbt", QStringLiteral("Save"));
    QFont bold = finishCbt->font();
    bold.setBold(true);
    finishCbt->setFont(bold);
    outer->addLayout(buttons);

    connect(cbtCancel, &QPushButton::clicked, this, &POrderFrm::cbtCancel_Click);
    connect(cbtDelete, &QPushButton::clicked, this, &POrderFrm::cbtDelete_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &POrderFrm::cbtPrint_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &POrderFrm::cmdEmail_Click);
    // The signal drops the bool that finishCbt_Click returns; Complete and Print call the slot
    // directly to read it.
    connect(finishCbt, &QPushButton::clicked, this, &POrderFrm::finishCbt_Click);
    connect(cbtComplete, &QPushButton::clicked, this, &POrderFrm::cbtComplete_Click);
}

// An editor that is already loaded is only brought forward: load() does not run again, and its
// order and boxes stay until the caller runs POView(). A fresh window is shown before load() fills
// it.
POrderFrm *POrderFrm::Open()
{
    POrderFrm *existing = Forms::Find<POrderFrm>(FormName);
    if (existing) {
        ShowFixedChild(existing, true);
        return existing;
    }
    POrderFrm *w = Forms::Load<POrderFrm>(FormName);
    ShowFixedChild(w, true);
    w->load();
    return w;
}

// Runs once for a fresh window. NewPurchaseOrder picks the path: set, an order is created and
// shown here; clear, only the combos get their entries and the caller follows with POView().
void POrderFrm::load()
{
    Guarded(FormName, QStringLiteral("Form_Load"), [&] {
        HourGlass wait;
        WindowLock freeze(this);
        delCal->setSelectedDate(Seams::Today());
        sortedCol = -1;
        GetPONums();
        // The flag is static, so it may still be true from an earlier window. POView() and
        // ReloadAfterLineChange() set it again once the order is in place.
        ready = false;
        if (POStatus == QLatin1String("Complete")) addItemCbt->setEnabled(false);
        if (NewPurchaseOrder) {
            POrderInit();
            m_header->PopSuppliers();
            m_totals->populateCombos();
            addItemCbt->setEnabled(true);
        } else {
            m_totals->populateCombos();
        }
    });
}

// Stores the new order before anything is typed, so that lines have a number to belong to. This is
// why Close asks about deletion while NewPurchaseOrder is set: the row already exists.
void POrderFrm::POrderInit()
{
    GuardedTwice(FormName, QStringLiteral("POrderInit"), QString(), [&] {
        HourGlass wait;
        poNo = Purchasing::CreateOrder(CurrentUser);
        // The row is read back because the order date comes from it and keepAsFilled() needs it
        // for the snapshot.
        const auto row = Purchasing::OrderRow(poNo);
        txtBuyer->setText(CurrentUser);
        txtPONo->setText(QString::number(poNo));
        if (row) txtPODate->setText(Dates::ShowDateTime(row->value(QStringLiteral("PO_Date"))));
        RefreshList();
        keepAsFilled(row);
    });
}

// Blanks what the previous order left behind. POView() writes an amount only when its column is
// not null, so without this an old figure would stay in the box. txtPONo is left out because
// POView() overwrites it straight afterwards.
void POrderFrm::ClearHeader()
{
    for (QLineEdit *e : {txtPODate, txtSalesOrder, supplierTxt, txtDeliveryDate, txtBuyer, txtNet, txtTax, txtCarriageNet,
                         txtCarriageTax, txtGross, txtSurcharge})
        e->clear();
    txtSurchargeAmount->setText(QStringLiteral("0.00"));
    txtNotes->clear();
    cboPaymentType->setEditText(QString());
    cboPaymentTerm->setEditText(QString());
    {
        // Unticking must not set off the handlers that answer a user's click on the box.
        const QSignalBlocker block(chkSurcharge);
        chkSurcharge->setChecked(false);
    }
    isDirectOrder = false;
}

// Replaces whatever the window shows with the given order, without asking about typed changes. If
// the row does not exist it stops early: the number is shown over a cleared header, m_loaded is
// empty and ready stays as the caller left it.
void POrderFrm::POView(int number)
{
    Guarded(FormName, QStringLiteral("POView"), [&] {
        HourGlass wait;
        // Set before RefreshList(), since the lines panel takes the order number from the window.
        poNo = number;
        m_loaded = {};
        ClearHeader();
        txtPONo->setText(QString::number(number));
        const auto row = Purchasing::OrderRow(number);
        if (!row) return;
        auto text = [&](const char *col) { return CellText(row->value(QString::fromLatin1(col)), true); };
        auto isSet = [&](const char *col) { return !row->value(QString::fromLatin1(col)).isNull(); };
        txtPODate->setText(Dates::ShowDateTime(row->value(QStringLiteral("PO_Date"))));
        txtDeliveryDate->setText(Dates::ShowDate(row->value(QStringLiteral("Delivery_Date"))));
        supplierTxt->setText(text("Supplier_No"));
        const QList<QPair<const char *, QLineEdit *>> money = {{"Net", txtNet},
                                                               {"Tax", txtTax},
                                                               {"Carriage_Net", txtCarriageNet},
                                                               {"Carriage_Tax", txtCarriageTax},
                                                               {"Gross", txtGross}};
        // A null amount leaves its box blank; save() later turns such a blank into 0.00.
        for (const auto &m : money)
            if (isSet(m.first)) m.second->setText(moneyBox(row->value(QString::fromLatin1(m.first))));
        m_totals->SetCombos(text("Tax_Code"), QString(), QString());
        m_totals->SetCombos(QString(), text("CarrTax_Code"), QString());
        m_totals->SetCombos(QString(), QString(), text("Currency"));
        cboPaymentType->setEditText(text("Payment_Type"));
        // Runs before the terms are written, so that the stored terms have the last word over
        // anything this step does to that combo.
        cboPaymentType_Change();
        cboPaymentTerm->setEditText(text("Payment_Terms"));
        txtNotes->setPlainText(text("Notes"));
        txtSalesOrder->setText(text("Sales_Order_No"));
        isDirectOrder = Db::Flag(row->value(QStringLiteral("Direct")));
        // An order without a buyer shows the current user. keepAsFilled() reads the box
        // afterwards, so the form behind the snapshot carries that name and not the null.
        txtBuyer->setText(isSet("Ordered_By") ? text("Ordered_By") : CurrentUser);
        if (Db::Flag(row->value(QStringLiteral("Surcharge")))) {
            // The percentage and amount are shown as stored, so the tick must not set off the
            // handlers first.
            const QSignalBlocker block(chkSurcharge);
            chkSurcharge->setChecked(true);
            txtSurcharge->setText(text("Surcharge_Percent"));
            txtSurchargeAmount->setText(isSet("Surcharge_Amount") ? text("Surcharge_Amount") : QStringLiteral("0.00"));
        }
        RefreshList();
        ready = true;
        // Only Pending enables the button; under another status it keeps the state it had.
        if (POStatus == QLatin1String("Pending")) addItemCbt->setEnabled(true);
        txtPODate->setReadOnly(true);
        // Has to come after the last box is filled, because the snapshot is read from the boxes.
        keepAsFilled(row);
    });
}

// Pairs the row with the header as the boxes give it right after the fill. save() reads the boxes
// through the same form(), so both headers have passed through the same text formatting. Without a
// row the snapshot is left empty.
void POrderFrm::keepAsFilled(const std::optional<QVariantMap> &row)
{
    m_loaded = {};
    if (row) m_loaded = {*row, Purchasing::HeaderFromForm(form(), true)};
}

// With order 120 shown, a changed line of 120 reloads the grid only: typed notes stay, and
// m_loaded still describes the original fill, so the next Save starts from there. A changed line
// of 121 goes through POView() and replaces header and snapshot alike.
void POrderFrm::ReloadAfterLineChange(int number)
{
    if (number != poNo) {
        ready = false;
        POView(number);
        return;
    }
    RefreshList();
    ready = true;
    if (POStatus == QLatin1String("Pending")) addItemCbt->setEnabled(true);
}

// ---- the panels' steps, under the window's names

void POrderFrm::AddItemValues() { m_totals->AddItemValues(); }
void POrderFrm::RefreshList() { m_lines->RefreshList(); }
void POrderFrm::cbtCalc_Click() { m_totals->cbtCalc_Click(); }
void POrderFrm::cboPaymentType_Change() { m_totals->cboPaymentType_Change(); }
void POrderFrm::addItemCbt_Click() { m_lines->addItemCbt_Click(); }
void POrderFrm::POItemsGrd_Click(int row, int column) { m_lines->POItemsGrd_Click(row, column); }
void POrderFrm::POItemsGrd_DblClick(int row) { m_lines->POItemsGrd_DblClick(row); }
void POrderFrm::cbtSupplier_Click() { m_header->cbtSupplier_Click(); }
void POrderFrm::lstSupplier_DblClick() { m_header->lstSupplier_DblClick(); }
void POrderFrm::delCal_Click(const QDate &day) { m_header->delCal_Click(day); }

// Loads the list if it is not there, so that one is open when the editor goes away. A list already
// loaded is refreshed without going through Open().
void POrderFrm::refreshOrderList(bool withColumns)
{
    POMainFrm *list = POMainFrm::Loaded();
    if (!list) list = POMainFrm::Open();
    list->RefreshList();
    if (withColumns) list->SetColumns();
}

// Hands over the boxes as plain text; CheckBeforeSave and HeaderFromForm do the interpreting. It
// reads the screen, not the database, so a caller that changes a box must call it again.
Purchasing::OrderForm POrderFrm::form() const
{
    Purchasing::OrderForm f;
    f.poDate = txtPODate->text();
    f.deliveryDate = txtDeliveryDate->text();
    f.supplierNo = supplierTxt->text();
    f.paymentType = cboPaymentType->currentText();
    f.paymentTerms = cboPaymentTerm->currentText();
    f.currency = cboCurrency->currentText();
    f.orderedBy = txtBuyer->text();
    f.notes = txtNotes->toPlainText();
    f.net = txtNet->text();
    f.tax = txtTax->text();
    f.carriageNet = txtCarriageNet->text();
    f.carriageTax = txtCarriageTax->text();
    f.gross = txtGross->text();
    f.surcharge = chkSurcharge->isChecked();
    f.surchargePercent = txtSurcharge->text();
    f.surchargeAmount = txtSurchargeAmount->text();
    // The code is found by the entry's position, so the combo's order must agree with TaxCodeAt.
    // An empty combo leaves the code at its default.
    if (!cboSalesTax->currentText().isEmpty()) f.taxCode = Purchasing::TaxCodeAt(cboSalesTax->currentIndex());
    if (!cboCarrTax->currentText().isEmpty()) f.carrTaxCode = Purchasing::TaxCodeAt(cboCarrTax->currentIndex());
    // Counts the lines the grid showed at its last refresh.
    f.lineCount = POItemsGrd->rowCount();
    return f;
}

// Checks, recalculates, writes and reloads, in that order. It returns true only after the order is
// stored and shown again; on false the caller must not go on to complete or print.
bool POrderFrm::save()
{
    const Purchasing::FormRefusal refusal = Purchasing::CheckBeforeSave(form());
    if (refusal.field != Purchasing::FormField::None) {
        QWidget *focus = nullptr;
        switch (refusal.field) {
        case Purchasing::FormField::Supplier: focus = supplierTxt; break;
        case Purchasing::FormField::DeliveryDate: focus = txtDeliveryDate; break;
        case Purchasing::FormField::PaymentType: focus = cboPaymentType; break;
        case Purchasing::FormField::Lines: focus = addItemCbt; break;
        // None cannot arrive here, since the test above excludes it; it shares this case so that
        // the switch names it as well.
        case Purchasing::FormField::Currency:
        case Purchasing::FormField::None: focus = cboCurrency; break;
        }
        Seams::MsgBox(refusal.message, Seams::Icon::Information, Seams::Buttons::OK, InvalidEntry);
        focus->setFocus();
        return false;
    }

    AddItemValues();
    // A blank carriage passes and becomes 0.00 below. Text that NumberOf cannot read ends the save
    // before anything is written.
    if (!txtCarriageNet->text().isEmpty() && !Purchasing::NumberOf(txtCarriageNet->text())) return false;
    for (QLineEdit *e : {txtNet, txtTax, txtGross, txtCarriageNet, txtCarriageTax})
        if (e->text().isEmpty()) e->setText(QStringLiteral("0.00"));
    NewPurchaseOrder = false;
    // Held in an optional so that it can be ended early, before Report shows its message; on the
    // other paths it lasts until the return.
    std::optional<HourGlass> wait(std::in_place);

    // The form is read a second time because AddItemValues() and the 0.00 filling may have changed
    // boxes since the check.
    const Purchasing::OrderHeader h = Purchasing::HeaderFromForm(form());
    // The snapshot goes along with the new header so that boxes changed here can be told from
    // boxes left alone, which another workstation may have changed in the meantime.
    const Outcome saved = Purchasing::SaveOrder(poNo, m_loaded, h);
    if (saved.kind == Outcome::Kind::NotFound) {
        Seams::MsgBox(QStringLiteral("Very strange! This PO Number cannot be found!"), Seams::Icon::Stop,
                      Seams::Buttons::OK, QStringLiteral("System Error!"));
        return false;
    }
    if (!saved.ok()) {
        wait.reset();
        Report(saved); // the boxes stay as typed
        return false;
    }
    GetPONums();
    refreshOrderList(true);
    // The editor now shows what is stored, the other workstation's changes with this one's.
    ready = false;
    // This also renews m_loaded, so a second Save starts from the row just stored.
    POView(poNo);
    Seams::MsgBox(QStringLiteral("Purchase Order Saved"), Seams::Icon::Information, Seams::Buttons::OK,
                  QStringLiteral("Save Confirm"));
    return true;
}

// saved starts as false and is set only when save() returns, so a guarded body that ends early
// counts as not saved.
bool POrderFrm::finishCbt_Click()
{
    bool saved = false;
    Guarded(FormName, QStringLiteral("finishCbt"), [&] { saved = save(); });
    return saved;
}

void POrderFrm::cbtComplete_Click()
{
    if (!finishCbt_Click()) return;
    Guarded(FormName, QStringLiteral("cbtComplete"), [&] {
        // The save has just refilled this box through POView(), so the test sees the supplier as
        // stored.
        if (supplierTxt->text().isEmpty()) {
            Seams::MsgBox(QStringLiteral("No Supplier has been entered"));
            return;
        }
        HourGlass wait;
        if (!Purchasing::CompleteOrder(poNo)) {
            Seams::MsgBox(QStringLiteral("Some items have not been received.\n"
                                         "Please check Received tickboxes before completing"),
                          Seams::Icon::Information);
            // Shows the receipt ticks as they are stored now, next to the message about them.
            RefreshList();
            return;
        }
        refreshOrderList(false);
        closeEditor();
    });
}

// Unloads this window, so it comes last among the steps that use it. After it the callers touch no
// member; cbtDelete_Click goes on only with the static POMainFrm::Open().
void POrderFrm::closeEditor() { Forms::Unload(this); }

// Close has three paths: step through the other purchase orders of the same sales order, ask
// whether to delete a new order, or simply refresh the list and close. None of them saves what was
// typed.
void POrderFrm::cbtCancel_Click()
{
    Guarded(FormName, QStringLiteral("cbtCancel"), [&] {
        if (MultiplePOsForOrder) {
            const QList<int> orders = Purchasing::OrdersOfSameSalesOrder(poNo);
            int at = orders.indexOf(poNo);
            int left = int(orders.size()) - 1;
            // Copied before the loop, because POView() refills the box on each pass.
            const QString salesOrder = txtSalesOrder->text();
            // With orders 11, 12 and 13 and 11 on screen, at is 0 and left is 2: the message names
            // 12 with 2 left, 12 is loaded, then 13 is named with 1 left and loaded. The window
            // stays open on 13. If the order is not in the list, at is -1 and the loop is skipped.
            for (int i = at + 1; at >= 0 && i < orders.size(); ++i) {
                Seams::MsgBox(QStringLiteral("There are %1 Purchase Order %2 for Sales Order %3 left!")
                                  .arg(left)
                                  .arg(orders[i])
                                  .arg(salesOrder),
                              Seams::Icon::None, Seams::Buttons::OK, QStringLiteral("Info"));
                ready = false;
                POView(orders[i]);
                --left;
            }
            // Cleared so that the next Close takes one of the ordinary paths.
            MultiplePOsForOrder = false;
            return;
        }
        if (NewPurchaseOrder) {
            if (Seams::MsgBox(QStringLiteral("Do you wish to delete this order?"), Seams::Icon::None, Seams::Buttons::YesNo,
                              QStringLiteral("Confirm Delete")) == Seams::Answer::Yes) {
                // Cleared before the editor goes, or the next one loaded would create another
                // order in load().
                NewPurchaseOrder = false;
                DeletePO();
                return;
            }
            NewPurchaseOrder = false;
            refreshOrderList(true);
            GetPONums();
            closeEditor();
            return;
        }
        refreshOrderList(true);
        closeEditor();
    });
}

void POrderFrm::cbtDelete_Click()
{
    Guarded(FormName, QStringLiteral("cbtDelete"), [&] {
        if (Seams::MsgBox(QStringLiteral("Do you wish to delete this order?"), Seams::Icon::None, Seams::Buttons::YesNo,
                          QStringLiteral("Confirm Delete")) != Seams::Answer::Yes)
            return;
        NewPurchaseOrder = false;
        DeletePO();
        POMainFrm::Open();
    });
}

// Deletes without asking; both callers put the question first. The list is refreshed after the
// deletion so that it no longer shows the order, and the window is unloaded last.
void POrderFrm::DeletePO()
{
    Purchasing::DeleteOrder(poNo);
    GetPONums();
    refreshOrderList(false);
    closeEditor();
}

// Saves first, so the printed order is the stored one. A poNo of 0 means no order has been created
// or viewed in this window yet.
void POrderFrm::cbtPrint_Click()
{
    Guarded(FormName, QStringLiteral("cbtPrint"), [&] {
        if (poNo == 0) return;
        if (!finishCbt_Click()) return;
        Purchasing::PrintPurchaseOrder(poNo);
    });
}

namespace Purchasing {

// Opens the editor on a given order for other windows. The result stays null if the guarded steps
// end before Open() returns.
POrderFrm *ShowPurchaseOrder(int number)
{
    POrderFrm *w = nullptr;
    Guarded(FormName, QStringLiteral("ShowPurchaseOrder"), [&] {
        HourGlass wait;
        w = POrderFrm::Open();
        // An editor that was already open may have left this true; it must be false while the
        // boxes change over to the new order.
        POrderFrm::ready = false;
        w->POView(number);
        Forms::ShowChild(w, true);
    });
    return w;
}

} // namespace Purchasing
