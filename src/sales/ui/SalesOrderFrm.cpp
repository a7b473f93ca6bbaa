/*
 * Builds the sales order window from three pages, wires their controls to handlers and carries an
 * order between its stored row and the boxes on screen. currentSONum ties the handlers together:
 * it names the order being worked on, and 0 means none. Opening an order sets that number first,
 * then clears the boxes, looks up the customer and lays the stored row over the result. m_loaded
 * keeps the row and the box values as they stood when the order was loaded, and saving or
 * despatching passes it on together with the present edits. ClearFields empties m_loaded, so it
 * has to be set again before either of them will write.
 */
#include "sales/ui/SalesOrderFrm.h"
#include "core/Twips.h"

#include "core/ui/WindowEntries.h"
#include "data/Dates.h"
#include "sales/ui/SalesOrderParts.h"
#include "sales/ui/SalesOrderTabs.h"
#include "sales/OrderEntry.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/ItemCheck.h"
#include "core/ui/Openers.h"
#include "sales/CardDetails.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace OstrevanBas;
using namespace SalesOrderUi;

namespace {

// Enter in a box runs its handler.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject *parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}
    // Returning true swallows the key press, so the box itself does not act on Enter as well.
    // Other keys and events go on to the base class untouched.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Qt reports the main Enter key as Key_Return and the one on the numeric keypad as
            // Key_Enter, so both are tested.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

// The filter is made a child of the widget it watches, so Qt deletes it with that widget and the
// caller has nothing to keep or free.
void OnEnter(QWidget *w, std::function<void()> f) { w->installEventFilter(new EnterFilter(w, std::move(f))); }

// A grid's columns shared out again whenever the grid itself changes size.
class ResizeFilter : public QObject {
public:
    ResizeFilter(QObject *parent, std::function<void()> onResize) : QObject(parent), m_onResize(std::move(onResize)) {}
    // The resize is watched, not consumed: the callback runs and the event still travels on, so
    // the grid gets its own layout work done.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

} // namespace

// ---- Load and layout ------------------------------------------------------------------

SalesOrderFrm::SalesOrderFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Sales Order"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    setMinimumSize(OstrevanBas::px(11950), OstrevanBas::px(6400));

    auto *outer = new QVBoxLayout(this);
    salesOrderTab = Named<QTabWidget>(this, QStringLiteral("salesOrderTab"));
    outer->addWidget(salesOrderTab);
    m_list = new SalesOrderListTab(salesOrderTab);
    m_details = new SalesOrderDetailsTab(this, salesOrderTab);
    m_customer = new SalesOrderCustomerTab(salesOrderTab);
    // The order of this table fixes the tab numbers used as plain literals elsewhere: 0 is the
    // list, 1 the order details, 2 the customer. Moving an entry means changing those calls to
    // setCurrentIndex too.
    const std::pair<QWidget *, const char *> pages[] = {
        {m_list, "All Orders"}, {m_details, "Order Details"}, {m_customer, "Customer Details"}};
    for (int i = 0; i < 3; ++i) {
        pages[i].first->setObjectName(QStringLiteral("SOFrames(%1)").arg(i));
        salesOrderTab->addTab(pages[i].first, QString::fromLatin1(pages[i].second));
    }
    // These members point at the same widgets the pages own; they are not copies. Index 0 is the
    // box on the details page and 1 its twin on the customer page, and the handlers that take an
    // index rely on that pairing.
    txtCustomerNo1[0] = m_details->txtCustomerNo1;
    txtCustomerNo1[1] = m_customer->txtCustomerNo1;
    findCustCbt[0] = m_details->findCustCbt;
    findCustCbt[1] = m_customer->findCustCbt;
    custLst[0] = m_details->custLst;
    custLst[1] = m_customer->custLst;
    txtSalesPerson = m_details->txtSalesPerson;
    cboPaymentType = m_customer->cboPaymentType;
    txtSecurityCode = m_customer->txtSecurityCode;
    for (QListWidget *l : custLst) {
        l->setSortingEnabled(true);
        l->hide();
    }

    // Events.
    connect(salesOrderTab, &QTabWidget::tabBarClicked, this, &SalesOrderFrm::salesOrderTab_Click);
    // currentTextChanged also fires when code changes the combo, so refilling it would reload the
    // list. SetCombos blocks the signal for that reason.
    connect(m_list->cboSalesPerson, &QComboBox::currentTextChanged, this, [this] { SetSOList(); });
    connect(m_list->CmdSearch, &QPushButton::clicked, this, &SalesOrderFrm::CmdSearch_Click);
    connect(m_list->CmdShowAll, &QPushButton::clicked, this, &SalesOrderFrm::cbtRefresh_Click);
    connect(m_list->cbtRefresh, &QPushButton::clicked, this, &SalesOrderFrm::cbtRefresh_Click);
    connect(m_list->cbtCloseWindow, &QPushButton::clicked, this, &SalesOrderFrm::cbtCloseWindow_Click);
    connect(m_list->cbtNewSO, &QPushButton::clicked, this, &SalesOrderFrm::cbtNewSO_Click);
    connect(m_list->cbtDelete, &QPushButton::clicked, this, &SalesOrderFrm::cbtDelete_Click);
    connect(m_list->SalesOrderGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { SalesOrderGrd_DblClick(row); });
    // The selection and the current cell are dropped before the rows are reordered, and the window
    // lock is held while the sort runs.
    connect(m_list->SalesOrderGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        m_list->SalesOrderGrd->clearSelection();
        m_list->SalesOrderGrd->setCurrentItem(nullptr);
        WindowLock freeze(this);
        SortGrid(m_list->SalesOrderGrd, col, m_listSortCol, m_listAscending);
    });
    // i is captured by value, so each handler keeps its own page number after the loop ends.
    // Double-click and Enter in a customer list both end in custLst_DblClick.
    for (int i = 0; i < 2; ++i) {
        connect(findCustCbt[i], &QPushButton::clicked, this, [this, i] { findCustCbt_Click(i); });
        connect(custLst[i], &QListWidget::itemDoubleClicked, this, [this, i] { custLst_DblClick(i); });
        OnEnter(custLst[i], [this, i] { custLst_DblClick(i); });
    }
    connect(m_details->cbtNewCust, &QPushButton::clicked, this, &SalesOrderFrm::cbtNewCust_Click);
    // textEdited fires for typing by the user but not for setText or clear. Card boxes filled or
    // emptied by code therefore leave m_cardTyped alone, and ClearFields resets it by hand.
    for (QLineEdit *box : m_customer->txtCardNo) connect(box, &QLineEdit::textEdited, this, [this] { m_cardTyped = true; });
    // activated fires when the user picks an entry, not when code sets the index. These handlers
    // do not run while SetCombos fills the combos, which is why it sets the matching members
    // itself.
    connect(m_customer->cboPaymentType, &QComboBox::activated, this, &SalesOrderFrm::cboPaymentType_Click);
    connect(m_details->cboSalesTax, &QComboBox::activated, this, &SalesOrderFrm::cboSalesTax_Click);
    connect(m_details->cboCarrTax, &QComboBox::activated, this, &SalesOrderFrm::cboCarrTax_Click);
    // Unlike activated, this signal follows changes made by code too, so m_orderCurrency tracks
    // the combo except while SetCombos has its signals blocked.
    connect(m_details->cboCurrency, &QComboBox::currentTextChanged, this, [this](const QString &t) { m_orderCurrency = t; });
    connect(m_details->cbtSave, &QPushButton::clicked, this, &SalesOrderFrm::cbtSave_Click);
    connect(m_customer->cbtSave2, &QPushButton::clicked, this, &SalesOrderFrm::cbtSave_Click);
    connect(m_details->cbtCancelSO, &QPushButton::clicked, this, &SalesOrderFrm::cbtCancelSO_Click);
    connect(m_details->cbtCloseOrder, &QPushButton::clicked, this, &SalesOrderFrm::cbtCloseOrder_Click);
    connect(m_details->addItemCbt, &QPushButton::clicked, this, &SalesOrderFrm::addItemCbt_Click);
    connect(m_details->cbtScan, &QPushButton::clicked, this, &SalesOrderFrm::cbtScan_Click);
    connect(m_details->cbtNewItem, &QPushButton::clicked, this, &SalesOrderFrm::cbtNewItem_Click);
    connect(m_details->cbtDelItem, &QPushButton::clicked, this, &SalesOrderFrm::cbtDelItem_Click);
    connect(m_details->cbtRecalc, &QPushButton::clicked, this, &SalesOrderFrm::cbtRecalc_Click);
    connect(m_details->cbtUpdateNotes, &QPushButton::clicked, this, &SalesOrderFrm::cbtUpdateNotes_Click);
    connect(m_details->cbtPrint, &QPushButton::clicked, this, &SalesOrderFrm::cbtPrint_Click);
    connect(m_details->cbtDespatch, &QPushButton::clicked, this, &SalesOrderFrm::cbtDespatch_Click);
    // textChanged fires for setText as well as typing. Code that fills this box without wanting
    // the handler has to block its signals, as ClearFields does.
    connect(m_details->txtSurchargePercent, &QLineEdit::textChanged, this, &SalesOrderFrm::txtSurchargePercent_Change);
    // The filter sits on the viewport, the area the columns have to fill. It also changes size
    // when a scroll bar comes or goes, even though the grid's outer size stays the same.
    m_list->SalesOrderGrd->viewport()->installEventFilter(
        new ResizeFilter(m_list->SalesOrderGrd, [this] { ShareColumns(m_list->SalesOrderGrd, 0, 0, 0, 0); }));
    m_details->salesItemsGrd->viewport()->installEventFilter(
        new ResizeFilter(m_details->salesItemsGrd, [this] { ShareColumns(m_details->salesItemsGrd, 5, 0.45f, 1, 0.01f); }));
    OnEnter(m_details->txtSurchargePercent, [this] { cbtRecalc_Click(); });
    OnEnter(m_details->txtCarriageNet, [this] { AddItemValues(); });
    OnEnter(m_details->txtCell, [this] { txtCell_Enter(); });
    OnEnter(m_details->txtSpecCell, [this] { txtSpecCell_Enter(); });
    // Clicks in the supplier column are left out here and in the double-click handler below. The
    // modifier test is an exact match: Ctrl alone passes true, while Ctrl with Shift passes false.
    connect(m_details->salesItemsGrd, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col != SupplierColumn)
            salesItemsGrd_Click(row, QGuiApplication::keyboardModifiers() == Qt::ControlModifier);
    });
    connect(m_details->salesItemsGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col != SupplierColumn) salesItemsGrd_DblClick(row);
    });
    // Both cell boxes are hidden before the sort, so neither is left showing over a row that has
    // moved.
    connect(m_details->salesItemsGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        m_details->txtCell->hide();
        m_details->txtSpecCell->hide();
        WindowLock freeze(this);
        SortGrid(m_details->salesItemsGrd, col, m_itemsSortCol, m_itemsAscending);
    });

    // Clears the status line once, five seconds after the window opened.
    auto *tmrSOList = Named<QTimer>(this, QStringLiteral("tmrSOList"));
    tmrSOList->setSingleShot(true);
    tmrSOList->setInterval(5000);
    connect(tmrSOList, &QTimer::timeout, this, [] { SetStatusText(QString()); });
    tmrSOList->start();

    // The combos are filled before the order list is read, and the fields are cleared last, so the
    // window starts on tab 0 with no order loaded.
    Guarded(Module, QStringLiteral("Load"), [&] {
        m_orderSaved = false;
        BookForSalesOrder = false;
        // expandedTo takes the larger value in each direction. A viewport of 800 by 600 with a
        // minimum of 1000 by 500 gives 1000 by 600. Without an MDI area the size is left as it is.
        if (QMdiArea *area = Forms::MdiArea()) resize(area->viewport()->size().expandedTo(minimumSize()));
        HourGlass wait;
        salesOrderTab->setCurrentIndex(0);
        SetCombos();
        SetSOList();
        m_details->cbtPrint->setVisible(true);
        m_details->txtSurchargePercent->setReadOnly(false);
        ClearFields();
    });
}

// Deleting a widget sends it no close event, so the flag is reset here as well as in closeEvent.
SalesOrderFrm::~SalesOrderFrm()
{
    BookForSalesOrder = false;
}

SalesOrderFrm *SalesOrderFrm::Instance() { return Forms::Find<SalesOrderFrm>(FormName); }

SalesOrderFrm *SalesOrderFrm::Open()
{
    SalesOrderFrm *w = Forms::Load<SalesOrderFrm>(FormName);
    Forms::ShowChild(w, true);
    return w;
}

// A close from the title bar arrives here without passing through cbtCloseWindow_Click, so the
// same three values are reset in both places.
void SalesOrderFrm::closeEvent(QCloseEvent *event)
{
    BookForSalesOrder = false;
    currentSONum = 0;
    newSalesItem = false;
    QWidget::closeEvent(event);
}

// Refills the combos and puts their defaults back. It runs when the window loads and again for
// each new order, so choices made in them before are lost, apart from the sales person filter.
void SalesOrderFrm::SetCombos()
{
    WindowLock freeze(this);
    // Clearing and filling these two would otherwise fire currentTextChanged at each step,
    // reloading the order list and rewriting m_orderCurrency midway. The blockers last until the
    // method returns.
    const QSignalBlocker b1(m_list->cboSalesPerson), b2(m_details->cboCurrency);
    for (QComboBox *c : {m_customer->cboPaymentType, m_details->cboSalesTax, m_details->cboCarrTax, m_details->cboCurrency, m_customer->cboCardType}) c->clear();
    for (int i = 0; i < TaxCodeList.rowCount(); ++i) {
        m_details->cboCarrTax->addItem(TaxCodeList.text(0, i));
        m_details->cboSalesTax->addItem(TaxCodeList.text(0, i));
    }
    // Percentage and code are set here directly because setCurrentIndex does not fire activated,
    // so the tax handlers will not set them. They must agree with the T1 entry chosen in the
    // combos on the next line.
    m_salesTaxPercent = m_carrTaxPercent = Currency::fromRaw(175000);
    m_salesTaxCode = m_carrTaxCode = QStringLiteral("T1");
    for (QComboBox *c : {m_details->cboSalesTax, m_details->cboCarrTax}) c->setCurrentIndex(c->findText(QStringLiteral("T1")));
    for (int i = 0; i < CurrencyList.rowCount(); ++i) m_details->cboCurrency->addItem(CurrencyList.text(0, i));
    // Adding to an empty combo makes its first entry current, so -1 is set afterwards to leave it
    // blank. With its signal blocked, m_orderCurrency has to be read back by hand.
    m_details->cboCurrency->setCurrentIndex(-1);
    m_orderCurrency = m_details->cboCurrency->currentText();
    for (int i = 0; i < PaymentTypeList.rowCount(); ++i) m_customer->cboPaymentType->addItem(PaymentTypeList.text(0, i));
    for (int i = 0; i < CardTypeList.rowCount(); ++i) m_customer->cboCardType->addItem(CardTypeList.text(0, i));
    m_customer->cboPaymentType->setCurrentIndex(-1);
    m_customer->cboCardType->setCurrentIndex(-1);
    // The chosen person is remembered by name, because positions can shift when the list is
    // refilled. If the name is no longer there, findText returns -1 and the combo is left without
    // a choice.
    const QString person = m_list->cboSalesPerson->currentText();
    m_list->cboSalesPerson->clear();
    m_list->cboSalesPerson->addItems(Sales::SalesPersonChoices());
    m_list->cboSalesPerson->setCurrentIndex(m_list->cboSalesPerson->findText(person));
    // The first entry added to an emptied combo becomes current, so a search starts again from
    // Customer No with LIKE.
    m_list->CboFieldName->clear();
    m_list->CboFieldName->addItems({QStringLiteral("Customer No"), QStringLiteral("Email")});
    m_list->CboOperator->clear();
    m_list->CboOperator->addItems({QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
}

void SalesOrderFrm::salesOrderTab_Click(int index)
{
    Guarded(Module, QStringLiteral("salesOrderTab_Click"), [&] {
        if (index == 0 || currentSONum != 0) {
            HourGlass wait;
            salesOrderTab->setCurrentIndex(index);
        } else {
            salesOrderTab->setCurrentIndex(0);
        }
    });
}

void SalesOrderFrm::CallSOView()
{
    ClearFields();
    SalesOrderView();
}

// The number has to be set before fillOrder, which reads the stored row by currentSONum.
void SalesOrderFrm::ShowOrder(qint64 orderNo)
{
    WindowLock freeze(this);
    salesOrderTab->setCurrentIndex(1);
    currentSONum = orderNo;
    fillOrder();
}

// ClearFields leaves custNo alone, so the number read from the row is still there for
// CustDetailsInit. The row is shown after the customer, and custNo is finally taken from the box
// so that it matches what is on screen. A row that cannot be found counts as an empty one.
void SalesOrderFrm::fillOrder()
{
    // The customer is looked up by the number stored now (another workstation may have
    // changed it), and the row then fills the boxes over what the customer put there.
    custNo = Text(Sales::OrderRow(currentSONum).value_or(QVariantMap()).value(QStringLiteral("Customer_No"))).trimmed();
    custName.clear();
    ClearFields();
    CustDetailsInit();
    SalesOrderView();
    custNo = txtCustomerNo1[0]->text();
}

// Empties the boxes and forgets what was loaded. currentSONum, custNo, the combos and the grids
// are not touched, so callers reset those themselves where needed. Amounts go to 0.00 rather than
// blank.
void SalesOrderFrm::ClearFields()
{
    for (QLineEdit *e : {m_details->txtCarriageNet, m_details->txtCarriageVAT, m_details->txtGross, m_details->txtTotalsNet, m_details->txtTotalsVAT, m_details->txtTotalTax, m_details->txtTotalGross,
                         m_details->txtSurcharge, m_details->txtSurVat, m_details->txtSurchargePercent}) {
        // Setting the surcharge percentage would otherwise run txtSurchargePercent_Change while
        // the other boxes are only partly cleared.
        const QSignalBlocker block(e);
        e->setText(QStringLiteral("0.00"));
    }
    for (QLineEdit *e : {txtCustomerNo1[0], txtCustomerNo1[1], m_details->txtSalesOrderNo, m_details->txtSalesPerson, m_details->txtSODate,
                         m_customer->txtContactName, m_customer->txtCustPhoneNo, m_customer->txtSalesOrderNo2, m_details->txtCustomer, m_customer->txtFaxNo, m_customer->txtEmail, m_customer->txtMobile,
                         m_customer->txtCardHolder, m_customer->txtSwitch, m_customer->txtSecurityCode, m_customer->txtValid, m_customer->txtExpires, m_customer->txtIssuingBank})
        e->clear();
    for (QLineEdit *e : m_customer->txtCardNo) e->clear();
    for (QPlainTextEdit *e : {m_customer->txtAddress, m_customer->txtAddress2, m_customer->txtNotes, m_details->txtItemNotes, m_customer->txtCustNotes}) e->clear();
    m_cardTyped = false;
    m_loaded = {};
    m_loadedLines.clear();
    m_notesBarcode.clear();
    m_loadedNotes = QVariant();
}

// Call it once the boxes show the row: Edits() is taken at this moment and becomes the baseline
// that later edits are handed over with.
void SalesOrderFrm::markLoaded(const QVariantMap &row) { m_loaded = {row, Edits()}; }

// Tells whether m_loaded belongs to the order now open. If order 1042 was loaded but currentSONum
// is 1043, the result is false, 1043 is shown afresh and the caller must stop without writing. The
// isEmpty test matters because a missing Sales_Order_No reads as 0, which would match a
// currentSONum of 0.
bool SalesOrderFrm::loadedForWriting()
{
    const bool known = !m_loaded.isEmpty() &&
                       m_loaded.row.value(QStringLiteral("Sales_Order_No")).toLongLong() == currentSONum;
    // Shown again as stored; the user makes the change again on what it shows.
    if (!known && currentSONum > 0) CallSOView();
    return known;
}

// Reloads the order and then returns to the tab the user was on, whatever tab the reload may have
// left in front.
void SalesOrderFrm::refill()
{
    const int tab = salesOrderTab->currentIndex();
    fillOrder();
    salesOrderTab->setCurrentIndex(tab);
}

// An empty message means there is nothing to tell, so no box appears.
void SalesOrderFrm::showAfter(const QString &message, const QString &title)
{
    if (!message.isEmpty()) Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, title);
}

void SalesOrderFrm::showAfter(const Outcome &out)
{
    if (!out.text.isEmpty()) Seams::MsgBox(out.text, out.icon);
}

// Creates the order in storage straight away and then shows it, so the number on screen already
// belongs to a row. SetCombos has to run before Charges() is read, since it restores the default
// tax codes that go into the first totals.
void SalesOrderFrm::cbtNewSO_Click()
{
    Guarded(Module, QStringLiteral("cbtNewSO"), [&] {
        HourGlass wait;
        WindowLock freeze(this);
        // Until cbtSave_Click succeeds, cbtPrint_Click will refuse this order.
        m_orderSaved = false;
        ClearFields();
        custName.clear();
        custNo.clear();
        currentSONum = 0;
        newSalesItem = false;
        m_details->txtSalesPerson->setText(CurrentUser);
        if (IsAdmin) m_details->txtSalesPerson->setReadOnly(false);
        const Sales::NewOrder n = Sales::NewSalesOrder();
        currentSONum = n.number;
        m_details->txtSODate->setText(Dates::ShowDateTime(n.orderDate));
        m_details->txtSalesOrderNo->setText(QString::number(currentSONum));
        m_customer->txtSalesOrderNo2->setText(QString::number(currentSONum));
        m_customer->fraCard->setEnabled(false);
        SetCombos();
        SetSOList();
        SetSOItems();
        PopCustList();
        // Its totals and tax codes stored now, as every later step stores them, so that
        // the row the window holds is what those steps leave.
        Sales::RecomputeTotals(currentSONum, Charges());
        markLoaded(Sales::OrderRow(currentSONum).value_or(QVariantMap()));
        salesOrderTab->setCurrentIndex(1);
    });
}

// The checks run from the cheapest to the stored row: customer, payment type, card groups,
// ownership, then whether the loaded row is still the open order. Nothing is sent to SaveOrder
// until all have passed.
void SalesOrderFrm::cbtSave_Click()
{
    Guarded(Module, QStringLiteral("cbtSave"), [&] {
        if (txtCustomerNo1[0]->text().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Customer No has not been filled!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                          QStringLiteral("Invalid Entry"));
            m_orderSaved = false;
            return;
        }
        if (m_customer->cboPaymentType->currentText().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Payment Type has not been entered"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
            return;
        }
        if (m_customer->cardFrameEnabled()) {
            // Blank groups are skipped. The text handed back by CheckCardGroup is put in the box
            // before the validity test, so a refused group is shown in that form too.
            for (QLineEdit *box : m_customer->txtCardNo) {
                if (box->text().isEmpty()) continue;
                const Sales::CardGroup group = Sales::CheckCardGroup(box->text());
                box->setText(group.text);
                if (!group.valid) {
                    // The card boxes are on the customer page, so it is brought forward before one
                    // of them takes the focus.
                    salesOrderTab->setCurrentIndex(2);
                    Seams::MsgBox(QStringLiteral("Invalid Card Number!"));
                    box->setFocus();
                    box->selectAll();
                    return;
                }
            }
        }
        // A user who is neither an administrator nor the order's sales person gets no message; the
        // click simply does nothing.
        if (!IsAdmin && CurrentUser != m_details->txtSalesPerson->text().trimmed()) return;
        HourGlass wait;
        m_orderSaved = false;
        if (!loadedForWriting()) return;
        // The boxes are read before the security code is wiped, so the wipe cannot alter the edits
        // being saved. The code leaves the screen whether or not the save succeeds.
        const Sales::OrderEdits now = Edits();
        m_customer->txtSecurityCode->clear();
        Outcome out;
        {
            // The inner block ends the window lock before a message box can open.
            WindowLock freeze(this);
            out = Sales::SaveOrder(currentSONum, m_loaded, now);
        }
        // Refused: the boxes stay as typed, for the user to open the order again.
        if (!out.ok()) {
            showAfter(out.text, out.title);
            return;
        }
        BookForSalesOrder = false;
        // Reads the order back from storage, so the boxes and the loaded baseline no longer rest
        // on what was typed before the save.
        refill();
        SetSOList();
        // Set after the refill and the list, once the order is stored and shown again.
        // cbtPrint_Click depends on it.
        m_orderSaved = true;
        Seams::MsgBox(QStringLiteral("Sales Order saved"), Seams::Icon::Information, Seams::Buttons::OK,
                      QStringLiteral("Save Entry"));
    });
}

void SalesOrderFrm::cbtCancelSO_Click()
{
    Guarded(Module, QStringLiteral("cbtCancelSO"), [&] {
        // Both names are compared in upper case, so clerk1 and CLERK1 count as the same user.
        if (!IsAdmin && CurrentUser.toUpper() != m_details->txtSalesPerson->text().trimmed().toUpper()) return;
        // NotPending is the one refusal let through here; such an order still reaches the
        // question, and DeleteOrder has the final word. Other refusals end the click silently.
        if (!Sales::OrderAccess(currentSONum).allowed() &&
            Sales::OrderAccess(currentSONum).refusal != Sales::Refusal::NotPending)
            return;
        if (Seams::MsgBox(QStringLiteral("This order will be permanently deleted\r\nAre you sure?"), Seams::Icon::Question,
                          Seams::Buttons::YesNo, QStringLiteral("Confirm Delete")) != Seams::Answer::Yes)
            return;
        const Outcome out = Sales::DeleteOrder(currentSONum);
        // On failure the order stays open with its fields and number unchanged.
        if (!out.ok()) {
            showAfter(out);
            return;
        }
        ClearFields();
        currentSONum = 0;
        BookForSalesOrder = false;
        newSalesItem = false;
        SetSOItems();
        currentSONum = 0;
        salesOrderTab->setCurrentIndex(0);
        // The list is read again last, when the order is already gone from storage.
        SetSOList();
    });
}

// Leaves the order without a save or a question, so edits still in the boxes are dropped. The
// window stays open on the list.
void SalesOrderFrm::cbtCloseOrder_Click()
{
    ClearFields();
    BookForSalesOrder = false;
    newSalesItem = false;
    SetSOItems();
    currentSONum = 0;
    salesOrderTab->setCurrentIndex(0);
}

void SalesOrderFrm::cbtCloseWindow_Click()
{
    BookForSalesOrder = false;
    currentSONum = 0;
    newSalesItem = false;
    Forms::Unload(this);
}

// ---- Printing, despatch and the direct invoice ----------------------------------------

void SalesOrderFrm::cbtPrint_Click()
{
    Guarded(Module, QStringLiteral("cbtPrint"), [&] {
        if (currentSONum == 0) return;
        if (!m_orderSaved) {
            Seams::MsgBox(QStringLiteral("Please Save the Sales Order first!"));
            return;
        }
        if (txtCustomerNo1[0]->text().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Please select a Customer first"));
            return;
        }
        HourGlass wait;
        // The items are looked up by order number, not taken from the grid on screen.
        if (Sales::OrderItems(currentSONum).isEmpty()) {
            Seams::MsgBox(QStringLiteral("Cannot find items!"));
            return;
        }
        Openers::Open(QStringLiteral("Pro Forma"), currentSONum);
    });
}

void SalesOrderFrm::cbtDespatch_Click()
{
    Guarded(Module, QStringLiteral("cbtDespatch"), [&] {
        // HandOverToDespatch is a hook that may be unset. Testing it first avoids calling an empty
        // one and gives the user a status line instead.
        if (!Sales::HandOverToDespatch) {
            SetStatusText(QStringLiteral("Despatch is not available yet."));
            return;
        }
        if (!loadedForWriting()) return;
        // The result is declared outside the inner block so that the hourglass and window lock end
        // before any message or purchase order window appears.
        Sales::HandOverResult r;
        {
            HourGlass wait;
            WindowLock freeze(this);
            r = Sales::HandOverToDespatch(currentSONum, m_loaded, Edits());
        }
        if (!r.ownOrder) return;
        // This runs before the result is tested, so a blank sales person is filled in and the
        // security code wiped even when the hand-over is refused.
        if (txtSalesPerson->text().trimmed().isEmpty()) txtSalesPerson->setText(r.salesPerson);
        txtSecurityCode->clear();
        // The transaction is over: the message comes after.
        if (!r.ok) {
            if (!r.message.isEmpty()) Seams::MsgBox(r.message, r.icon, Seams::Buttons::OK, r.title);
            return;
        }
        despatchNo = r.despatchNo;
        // With direct purchase orders 501 and 502 the flag becomes true and 501 is shown; with 501
        // alone it becomes false. With none, the flag keeps its value and no window opens. It is
        // set before ShowPurchaseOrder so that it is already right when that window opens.
        if (!r.directPOs.isEmpty()) {
            MultiplePOsForOrder = r.directPOs.size() > 1;
            Purchasing::ShowPurchaseOrder(int(r.directPOs.first()));
        }
        // After a successful hand-over the window returns to the list with no order open, and the
        // list is refreshed before the message holds things up.
        salesOrderTab->setCurrentIndex(0);
        currentSONum = 0;
        SetSOList();
        Seams::MsgBox(r.message, r.icon);
    });
}
