#include "sales/ui/SalesOrderFrm.h"

#include "core/ui/WindowEntries.h"
#include "data/Dates.h"
#include "sales/ui/SalesOrderParts.h"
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
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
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

void OnEnter(QWidget *w, std::function<void()> f) { w->installEventFilter(new EnterFilter(w, std::move(f))); }

// A grid's columns shared out again whenever the grid itself changes size.
class ResizeFilter : public QObject {
public:
    ResizeFilter(QObject *parent, std::function<void()> onResize) : QObject(parent), m_onResize(std::move(onResize)) {}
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
    setMinimumSize(11950 / 15, 6400 / 15);

    auto *outer = new QVBoxLayout(this);
    salesOrderTab = Named<QTabWidget>(this, QStringLiteral("salesOrderTab"));
    outer->addWidget(salesOrderTab);
    const char *captions[] = {"All Orders", "Order Details", "Customer Details"};
    for (int i = 0; i < 3; ++i) {
        SOFrames[i] = Named<QWidget>(salesOrderTab, QStringLiteral("SOFrames(%1)").arg(i));
        salesOrderTab->addTab(SOFrames[i], QString::fromLatin1(captions[i]));
    }
    buildListTab();
    buildDetailsTab();
    buildCustomerTab();
    for (QListWidget *l : custLst) {
        l->setSortingEnabled(true);
        l->hide();
    }

    // Events.
    connect(salesOrderTab, &QTabWidget::tabBarClicked, this, &SalesOrderFrm::salesOrderTab_Click);
    connect(cboSalesPerson, &QComboBox::currentTextChanged, this, [this] { SetSOList(); });
    connect(CmdSearch, &QPushButton::clicked, this, &SalesOrderFrm::CmdSearch_Click);
    connect(CmdShowAll, &QPushButton::clicked, this, &SalesOrderFrm::cbtRefresh_Click);
    connect(cbtRefresh, &QPushButton::clicked, this, &SalesOrderFrm::cbtRefresh_Click);
    connect(cbtCloseWindow, &QPushButton::clicked, this, &SalesOrderFrm::cbtCloseWindow_Click);
    connect(cbtNewSO, &QPushButton::clicked, this, &SalesOrderFrm::cbtNewSO_Click);
    connect(cbtDelete, &QPushButton::clicked, this, &SalesOrderFrm::cbtDelete_Click);
    connect(SalesOrderGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { SalesOrderGrd_DblClick(row); });
    connect(SalesOrderGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        SalesOrderGrd->clearSelection();
        SalesOrderGrd->setCurrentItem(nullptr);
        WindowLock freeze(this);
        SortGrid(SalesOrderGrd, col, m_listSortCol, m_listAscending);
    });
    for (int i = 0; i < 2; ++i) {
        connect(findCustCbt[i], &QPushButton::clicked, this, [this, i] { findCustCbt_Click(i); });
        connect(custLst[i], &QListWidget::itemDoubleClicked, this, [this, i] { custLst_DblClick(i); });
        OnEnter(custLst[i], [this, i] { custLst_DblClick(i); });
    }
    connect(cbtNewCust, &QPushButton::clicked, this, &SalesOrderFrm::cbtNewCust_Click);
    connect(cboPaymentType, &QComboBox::activated, this, &SalesOrderFrm::cboPaymentType_Click);
    connect(cboSalesTax, &QComboBox::activated, this, &SalesOrderFrm::cboSalesTax_Click);
    connect(cboCarrTax, &QComboBox::activated, this, &SalesOrderFrm::cboCarrTax_Click);
    connect(cboCurrency, &QComboBox::currentTextChanged, this, [this](const QString &t) { m_orderCurrency = t; });
    connect(cbtSave, &QPushButton::clicked, this, &SalesOrderFrm::cbtSave_Click);
    connect(cbtSave2, &QPushButton::clicked, this, &SalesOrderFrm::cbtSave_Click);
    connect(cbtCancelSO, &QPushButton::clicked, this, &SalesOrderFrm::cbtCancelSO_Click);
    connect(cbtCloseOrder, &QPushButton::clicked, this, &SalesOrderFrm::cbtCloseOrder_Click);
    connect(addItemCbt, &QPushButton::clicked, this, &SalesOrderFrm::addItemCbt_Click);
    connect(cbtScan, &QPushButton::clicked, this, &SalesOrderFrm::cbtScan_Click);
    connect(cbtNewItem, &QPushButton::clicked, this, &SalesOrderFrm::cbtNewItem_Click);
    connect(cbtDelItem, &QPushButton::clicked, this, &SalesOrderFrm::cbtDelItem_Click);
    connect(cbtRecalc, &QPushButton::clicked, this, &SalesOrderFrm::cbtRecalc_Click);
    connect(cbtUpdateNotes, &QPushButton::clicked, this, &SalesOrderFrm::cbtUpdateNotes_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &SalesOrderFrm::cbtPrint_Click);
    connect(cbtDespatch, &QPushButton::clicked, this, &SalesOrderFrm::cbtDespatch_Click);
    connect(txtSurchargePercent, &QLineEdit::textChanged, this, &SalesOrderFrm::txtSurchargePercent_Change);
    SalesOrderGrd->viewport()->installEventFilter(
        new ResizeFilter(SalesOrderGrd, [this] { ShareColumns(SalesOrderGrd, 0, 0, 0, 0); }));
    salesItemsGrd->viewport()->installEventFilter(
        new ResizeFilter(salesItemsGrd, [this] { ShareColumns(salesItemsGrd, 5, 0.45f, 1, 0.01f); }));
    OnEnter(txtSurchargePercent, [this] { cbtRecalc_Click(); });
    OnEnter(txtCarriageNet, [this] { AddItemValues(); });
    OnEnter(txtCell, [this] { txtCell_Enter(); });
    OnEnter(txtSpecCell, [this] { txtSpecCell_Enter(); });
    connect(salesItemsGrd, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (col != SupplierColumn)
            salesItemsGrd_Click(row, QGuiApplication::keyboardModifiers() == Qt::ControlModifier);
    });
    connect(salesItemsGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col != SupplierColumn) salesItemsGrd_DblClick(row);
    });
    connect(salesItemsGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        txtCell->hide();
        txtSpecCell->hide();
        WindowLock freeze(this);
        SortGrid(salesItemsGrd, col, m_itemsSortCol, m_itemsAscending);
    });

    // Clears the status line once, five seconds after the window opened.
    auto *tmrSOList = Named<QTimer>(this, QStringLiteral("tmrSOList"));
    tmrSOList->setSingleShot(true);
    tmrSOList->setInterval(5000);
    connect(tmrSOList, &QTimer::timeout, this, [] { SetStatusText(QString()); });
    tmrSOList->start();

    Guarded(Module, QStringLiteral("Load"), [&] {
        m_orderSaved = false;
        BookForSalesOrder = false;
        if (QMdiArea *area = Forms::MdiArea()) resize(area->viewport()->size().expandedTo(minimumSize()));
        HourGlass wait;
        salesOrderTab->setCurrentIndex(0);
        SetCombos();
        SetSOList();
        cbtPrint->setVisible(true);
        txtSurchargePercent->setReadOnly(false);
        ClearFields();
    });
}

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

void SalesOrderFrm::closeEvent(QCloseEvent *event)
{
    BookForSalesOrder = false;
    currentSONum = 0;
    newSalesItem = false;
    QWidget::closeEvent(event);
}

void SalesOrderFrm::SetCombos()
{
    WindowLock freeze(this);
    const QSignalBlocker b1(cboSalesPerson), b2(cboCurrency);
    for (QComboBox *c : {cboPaymentType, cboSalesTax, cboCarrTax, cboCurrency, cboCardType}) c->clear();
    for (int i = 0; i < TaxCodeList.rowCount(); ++i) {
        cboCarrTax->addItem(TaxCodeList.text(0, i));
        cboSalesTax->addItem(TaxCodeList.text(0, i));
    }
    m_salesTaxPercent = m_carrTaxPercent = Currency::fromRaw(175000);
    m_salesTaxCode = m_carrTaxCode = QStringLiteral("T1");
    for (QComboBox *c : {cboSalesTax, cboCarrTax}) c->setCurrentIndex(c->findText(QStringLiteral("T1")));
    for (int i = 0; i < CurrencyList.rowCount(); ++i) cboCurrency->addItem(CurrencyList.text(0, i));
    cboCurrency->setCurrentIndex(-1);
    m_orderCurrency = cboCurrency->currentText();
    for (int i = 0; i < PaymentTypeList.rowCount(); ++i) cboPaymentType->addItem(PaymentTypeList.text(0, i));
    for (int i = 0; i < CardTypeList.rowCount(); ++i) cboCardType->addItem(CardTypeList.text(0, i));
    cboPaymentType->setCurrentIndex(-1);
    cboCardType->setCurrentIndex(-1);
    const QString person = cboSalesPerson->currentText();
    cboSalesPerson->clear();
    cboSalesPerson->addItems(Sales::SalesPersonChoices());
    cboSalesPerson->setCurrentIndex(cboSalesPerson->findText(person));
    CboFieldName->clear();
    CboFieldName->addItems({QStringLiteral("Customer No"), QStringLiteral("Email")});
    CboOperator->clear();
    CboOperator->addItems({QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")});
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

void SalesOrderFrm::ClearFields()
{
    for (QLineEdit *e : {txtCarriageNet, txtCarriageVAT, txtGross, txtTotalsNet, txtTotalsVAT, txtTotalTax, txtTotalGross,
                         txtSurcharge, txtSurVat, txtSurchargePercent}) {
        const QSignalBlocker block(e);
        e->setText(QStringLiteral("0.00"));
    }
    for (QLineEdit *e : {txtCustomerNo1[0], txtCustomerNo1[1], txtSalesOrderNo, txtSalesPerson, txtSODate,
                         txtContactName, txtCustPhoneNo, txtSalesOrderNo2, txtCustomer, txtFaxNo, txtEmail, txtMobile,
                         txtCardHolder, txtSwitch, txtSecurityCode, txtValid, txtExpires, txtIssuingBank})
        e->clear();
    for (QLineEdit *e : txtCardNo) e->clear();
    for (QPlainTextEdit *e : {txtAddress, txtAddress2, txtNotes, txtItemNotes, txtCustNotes}) e->clear();
    m_cardTyped = false;
}

void SalesOrderFrm::showAfter(const QString &message, const QString &title)
{
    if (!message.isEmpty()) Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, title);
}

void SalesOrderFrm::showAfter(const Outcome &out)
{
    if (!out.text.isEmpty()) Seams::MsgBox(out.text, out.icon);
}

void SalesOrderFrm::cbtNewSO_Click()
{
    Guarded(Module, QStringLiteral("cbtNewSO"), [&] {
        HourGlass wait;
        WindowLock freeze(this);
        m_orderSaved = false;
        ClearFields();
        custName.clear();
        custNo.clear();
        currentSONum = 0;
        newSalesItem = false;
        txtSalesPerson->setText(CurrentUser);
        if (IsAdmin) txtSalesPerson->setReadOnly(false);
        const Sales::NewOrder n = Sales::NewSalesOrder();
        currentSONum = n.number;
        txtSODate->setText(Dates::ShowDateTime(n.orderDate));
        txtSalesOrderNo->setText(QString::number(currentSONum));
        txtSalesOrderNo2->setText(QString::number(currentSONum));
        fraCard->setEnabled(false);
        SetCombos();
        SetSOList();
        SetSOItems();
        PopCustList();
        salesOrderTab->setCurrentIndex(1);
    });
}

void SalesOrderFrm::cbtSave_Click()
{
    Guarded(Module, QStringLiteral("cbtSave"), [&] {
        if (txtCustomerNo1[0]->text().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Customer No has not been filled!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                          QStringLiteral("Invalid Entry"));
            m_orderSaved = false;
            return;
        }
        if (cboPaymentType->currentText().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Payment Type has not been entered"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
            return;
        }
        if (cardFrameEnabled()) {
            for (QLineEdit *box : txtCardNo) {
                if (box->text().isEmpty()) continue;
                const Sales::CardGroup group = Sales::CheckCardGroup(box->text());
                box->setText(group.text);
                if (!group.valid) {
                    salesOrderTab->setCurrentIndex(2);
                    Seams::MsgBox(QStringLiteral("Invalid Card Number!"));
                    box->setFocus();
                    box->selectAll();
                    return;
                }
            }
        }
        if (!IsAdmin && CurrentUser != txtSalesPerson->text().trimmed()) return;
        HourGlass wait;
        m_orderSaved = false;
        const Sales::OrderHeader h = Header();
        txtSecurityCode->clear();
        Outcome out;
        {
            WindowLock freeze(this);
            out = Sales::SaveOrder(currentSONum, h, Charges());
        }
        if (!out.ok()) {
            showAfter(out.text, out.title);
            return;
        }
        if (h.card && h.card->typedNumber) showCardNumber(Sales::MaskCardNumber(*h.card->typedNumber));
        m_cardTyped = false;
        BookForSalesOrder = false;
        AddItemValues();
        SetSOList();
        m_orderSaved = true;
        Seams::MsgBox(QStringLiteral("Sales Order saved"), Seams::Icon::Information, Seams::Buttons::OK,
                      QStringLiteral("Save Entry"));
    });
}

void SalesOrderFrm::cbtCancelSO_Click()
{
    Guarded(Module, QStringLiteral("cbtCancelSO"), [&] {
        if (!IsAdmin && CurrentUser.toUpper() != txtSalesPerson->text().trimmed().toUpper()) return;
        if (!Sales::OrderAccess(currentSONum).allowed() &&
            Sales::OrderAccess(currentSONum).refusal != Sales::Refusal::NotPending)
            return;
        if (Seams::MsgBox(QStringLiteral("This order will be permanently deleted\r\nAre you sure?"), Seams::Icon::Question,
                          Seams::Buttons::YesNo, QStringLiteral("Confirm Delete")) != Seams::Answer::Yes)
            return;
        const Outcome out = Sales::DeleteOrder(currentSONum);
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
        SetSOList();
    });
}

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
        if (!DespatchHandOver) {
            SetStatusText(QStringLiteral("Despatch is not available yet."));
            return;
        }
        Sales::HandOverResult r;
        {
            HourGlass wait;
            WindowLock freeze(this);
            r = DespatchHandOver(currentSONum, Header(), Charges());
        }
        if (!r.ownOrder) return;
        if (txtSalesPerson->text().trimmed().isEmpty()) txtSalesPerson->setText(r.salesPerson);
        txtSecurityCode->clear();
        // The transaction is over: the message comes after.
        if (!r.ok) {
            if (!r.message.isEmpty()) Seams::MsgBox(r.message, r.icon, Seams::Buttons::OK, r.title);
            return;
        }
        despatchNo = r.despatchNo;
        if (!r.directPOs.isEmpty()) {
            MultiplePOsForOrder = r.directPOs.size() > 1;
            Purchasing::ShowPurchaseOrder(int(r.directPOs.first()));
        }
        salesOrderTab->setCurrentIndex(0);
        currentSONum = 0;
        SetSOList();
        Seams::MsgBox(r.message, r.icon);
    });
}

bool SalesOrderFrm::DirectInvoice()
{
    return Sales::DirectInvoice(currentSONum, txtCustomerNo1[0]->text(), despatchNo) == Sales::InvoiceMade::Made;
}
