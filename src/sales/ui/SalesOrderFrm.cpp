#include "sales/ui/SalesOrderFrm.h"

#include "core/ui/WindowEntries.h"
#include "data/Dates.h"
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
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// The main window's status line.
void SetStatusText(const QString &text);

using namespace OstrevanBas;

namespace {

const QString Module = QStringLiteral("SalesOrderFrm");
constexpr int SupplierColumn = 8;

template <class T>
T *Named(QWidget *parent, const QString &name)
{
    T *w = new T(parent);
    w->setObjectName(name);
    return w;
}

QString Cell(QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

QString Text(const QVariant &v) { return Db::Text(v); }

// A multi-line box's text with the CR LF line breaks the stored texts use.
QString BoxText(const QPlainTextEdit *box)
{
    QString t = box->toPlainText();
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// A stored date and time shown day first; the usual ISO form is rearranged directly.
QString ShownDateTime(const QVariant &v)
{
    const QString s = Db::Text(v);
    if (s.size() == 19 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-') &&
        (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')))
        return s.mid(8, 2) + QLatin1Char('/') + s.mid(5, 2) + QLatin1Char('/') + s.left(4) + QLatin1Char(' ') + s.mid(11);
    return Dates::ShowDateTime(v);
}

QString MoneyOrZero(const QVariant &v)
{
    return Text(v).trimmed().isEmpty() ? QStringLiteral("0.00") : FormatMoney(Currency::fromVariant(v));
}

// The supplier box of a line: a list of the suppliers' names that stores a choice only
// when one is made (never a partly typed text).
class SupplierDelegate : public QStyledItemDelegate {
public:
    explicit SupplierDelegate(SalesOrderFrm *form) : QStyledItemDelegate(form), m_form(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CombSupplier"));
        SetComboDropWidth(box, 200);
        for (int r = 0; r < ContactList.rowCount(); ++r)
            if (ContactList.text(0, r) == QLatin1String("Supplier")) box->addItem(ContactList.text(1, r), ContactList.text(2, r));
        const int row = index.row();
        QObject::connect(box, &QComboBox::activated, box, [this, box, row](int i) {
            const QString name = box->itemText(i);
            QMetaObject::invokeMethod(m_form, [form = m_form, row, name] { form->CombSupplier_Chosen(row, name); },
                                      Qt::QueuedConnection);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString supplier = index.data().toString().trimmed();
        box->setCurrentIndex(supplier.isEmpty() ? -1 : box->findData(supplier));
    }
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    SalesOrderFrm *m_form;
};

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

// The grid's columns shared out, none narrower than its heading.
void ShareColumns(QTableWidget *grid, int a, float shareA, int b, float shareB)
{
    SetColWidths(grid, a, shareA, b, shareB, 0);
    QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem *heading = grid->horizontalHeaderItem(c);
        const int needed = heading ? header->fontMetrics().horizontalAdvance(heading->text()) + 16 : 0;
        if (header->sectionSize(c) < needed) header->resizeSection(c, needed);
    }
    // The wide column gives back what the headings took, so the grid still fits.
    if (a > 0 && a <= grid->columnCount()) {
        int total = 0;
        for (int c = 0; c < grid->columnCount(); ++c) total += header->sectionSize(c);
        const int excess = total - grid->viewport()->width();
        if (excess > 0) header->resizeSection(a - 1, std::max(80, header->sectionSize(a - 1) - excess));
    }
}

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

QString GetSurcharge()
{
    const auto row = FindGlobalConstant(QStringLiteral("SURCHARGE"));
    if (!row) return QStringLiteral("0");
    const auto n = Currency::parse(row->value.toString());
    return n ? n->toDbText() : QStringLiteral("0");
}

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
    auto button = [](QWidget *parent, const QString &name, const QString &caption) {
        auto *b = Named<QPushButton>(parent, name);
        b->setText(caption);
        return b;
    };
    auto line = [](QWidget *parent, const QString &name, bool locked = false) {
        auto *e = Named<QLineEdit>(parent, name);
        e->setReadOnly(locked);
        return e;
    };

    // All Orders.
    {
        QWidget *p = SOFrames[0];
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
        SalesOrderGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
        SalesOrderGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
        SalesOrderGrd->setSelectionMode(QAbstractItemView::SingleSelection);
        SalesOrderGrd->verticalHeader()->hide();
        v->addWidget(SalesOrderGrd, 1);
        auto *bottom = new QHBoxLayout();
        cbtCloseWindow = button(p, QStringLiteral("cbtClose(1)"), QStringLiteral("Close"));
        cbtNewSO = button(p, QStringLiteral("cbtNewSO"), QStringLiteral("New Order"));
        cbtRefresh = button(p, QStringLiteral("cbtRefresh"), QStringLiteral("Refresh"));
        cbtDelete = button(p, QStringLiteral("cbtDelete"), QStringLiteral("Delete"));
        for (QPushButton *b : {cbtCloseWindow, cbtNewSO, cbtRefresh, cbtDelete}) bottom->addWidget(b);
        bottom->addStretch();
        v->addLayout(bottom);
    }

    // Order Details.
    {
        QWidget *p = SOFrames[1];
        auto *v = new QVBoxLayout(p);
        auto *head = new QGridLayout();
        txtSODate = line(p, QStringLiteral("txtSODate"), true);
        txtSalesPerson = line(p, QStringLiteral("txtSalesPerson"), true);
        txtSalesOrderNo = line(p, QStringLiteral("txtSalesOrderNo"), true);
        txtCustomer = line(p, QStringLiteral("txtCustomer"), true);
        head->addWidget(new QLabel(QStringLiteral("Date:"), p), 0, 0);
        head->addWidget(txtSODate, 0, 1);
        head->addWidget(new QLabel(QStringLiteral("Sales Person:"), p), 0, 2);
        head->addWidget(txtSalesPerson, 0, 3);
        head->addWidget(new QLabel(QStringLiteral("Sales Order No:"), p), 0, 4);
        head->addWidget(txtSalesOrderNo, 0, 5);
        head->addWidget(new QLabel(QStringLiteral("Customer A/C No:"), p), 1, 0);
        v->addLayout(head);
        salesItemsGrd = Named<QTableWidget>(p, QStringLiteral("salesItemsGrd"));
        salesItemsGrd->setColumnCount(Sales::OrderItemColumns().size());
        salesItemsGrd->setHorizontalHeaderLabels(Sales::OrderItemColumns());
        salesItemsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
        salesItemsGrd->setSelectionMode(QAbstractItemView::ContiguousSelection);
        salesItemsGrd->verticalHeader()->hide();
        salesItemsGrd->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::CurrentChanged);
        salesItemsGrd->setItemDelegateForColumn(SupplierColumn, new SupplierDelegate(this));
        v->addWidget(salesItemsGrd, 1);
        txtCell = line(salesItemsGrd->viewport(), QStringLiteral("txtCell"));
        txtCell->setAlignment(Qt::AlignRight);
        txtSpecCell = line(salesItemsGrd->viewport(), QStringLiteral("txtSpecCell"));
        for (QLineEdit *e : {txtCell, txtSpecCell}) {
            e->setFrame(false);
            e->setProperty("row", -1);
            e->hide();
        }
        auto *items = new QHBoxLayout();
        lblItems = Named<QLabel>(p, QStringLiteral("lblItems"));
        addItemCbt = button(p, QStringLiteral("addItemCbt"), QStringLiteral("Add Item"));
        cbtScan = button(p, QStringLiteral("cbtScan"), QStringLiteral("Scan Item"));
        cbtNewItem = button(p, QStringLiteral("cbtNewItem"), QStringLiteral("New Item"));
        cbtDelItem = button(p, QStringLiteral("cbtDelItem"), QStringLiteral("Delete Item"));
        items->addWidget(lblItems);
        for (QPushButton *b : {addItemCbt, cbtScan, cbtNewItem, cbtDelItem}) items->addWidget(b);
        items->addStretch();
        v->addLayout(items);
        auto *notes = new QHBoxLayout();
        txtItemNotes = Named<QPlainTextEdit>(p, QStringLiteral("txtItemNotes"));
        txtItemNotes->setMaximumHeight(50);
        cbtUpdateNotes = button(p, QStringLiteral("cbtUpdateNotes"), QStringLiteral("Update"));
        notes->addWidget(new QLabel(QStringLiteral("Individual Item Notes:"), p));
        notes->addWidget(txtItemNotes, 1);
        notes->addWidget(cbtUpdateNotes);
        v->addLayout(notes);

        auto *totals = new QGridLayout();
        txtTotalsNet = line(p, QStringLiteral("txtTotalsNet"), true);
        txtTotalsVAT = line(p, QStringLiteral("txtTotalsVAT"), true);
        txtCarriageNet = line(p, QStringLiteral("txtCarriageNet"));
        txtCarriageVAT = line(p, QStringLiteral("txtCarriageVAT"), true);
        txtSurcharge = line(p, QStringLiteral("txtSurcharge"), true);
        txtSurVat = line(p, QStringLiteral("txtSurVat"), true);
        txtTotalTax = line(p, QStringLiteral("txtTotalTax"), true);
        txtTotalGross = line(p, QStringLiteral("txtTotalGross"), true);
        txtGross = line(p, QStringLiteral("txtGross"), true);
        txtGross->hide();
        txtSurchargePercent = line(p, QStringLiteral("txtSurchargePercent"));
        cboSalesTax = Named<QComboBox>(p, QStringLiteral("cboSalesTax"));
        cboCarrTax = Named<QComboBox>(p, QStringLiteral("cboCarrTax"));
        cboCurrency = Named<QComboBox>(p, QStringLiteral("cboCurrency"));
        cboCurrency->setEditable(true);
        int r = 0;
        auto row = [&](const QString &label, QLineEdit *net, QLineEdit *tax) {
            totals->addWidget(new QLabel(label, p), r, 0);
            totals->addWidget(net, r, 1);
            if (tax) totals->addWidget(tax, r, 2);
            ++r;
        };
        row(QStringLiteral("Totals"), txtTotalsNet, txtTotalsVAT);
        row(QStringLiteral("Carriage"), txtCarriageNet, txtCarriageVAT);
        row(QStringLiteral("Surcharge"), txtSurcharge, txtSurVat);
        row(QStringLiteral("Gross"), txtTotalGross, txtTotalTax);
        totals->addWidget(new QLabel(QStringLiteral("Sales VAT:"), p), 0, 3);
        totals->addWidget(cboSalesTax, 0, 4);
        totals->addWidget(new QLabel(QStringLiteral("Carriage VAT:"), p), 1, 3);
        totals->addWidget(cboCarrTax, 1, 4);
        totals->addWidget(new QLabel(QStringLiteral("Currency:"), p), 2, 3);
        totals->addWidget(cboCurrency, 2, 4);
        totals->addWidget(new QLabel(QStringLiteral("Surcharge:"), p), 3, 3);
        totals->addWidget(txtSurchargePercent, 3, 4);
        v->addLayout(totals);
        auto *buttons = new QHBoxLayout();
        cbtCloseOrder = button(p, QStringLiteral("cbtClose(0)"), QStringLiteral("Close"));
        cbtCancelSO = button(p, QStringLiteral("cbtCancelSO"), QStringLiteral("Cancel Order"));
        cbtNewCust = button(p, QStringLiteral("cbtNewCust"), QStringLiteral("New Customer"));
        cbtPrint = button(p, QStringLiteral("cbtPrint"), QStringLiteral("Pro Forma"));
        cbtSave = button(p, QStringLiteral("cbtSave"), QStringLiteral("Save"));
        cbtDespatch = button(p, QStringLiteral("cbtDespatch"), QStringLiteral("Despatch"));
        cbtRecalc = button(p, QStringLiteral("cbtRecalc"), QStringLiteral("Recalculate"));
        for (QPushButton *b : {cbtCloseOrder, cbtCancelSO, cbtNewCust, cbtPrint, cbtSave, cbtDespatch, cbtRecalc})
            buttons->addWidget(b);
        v->addLayout(buttons);
        txtCustomerNo1[0] = line(p, QStringLiteral("txtCustomerNo1(0)"), true);
        findCustCbt[0] = button(p, QStringLiteral("findCustCbt(0)"), QStringLiteral("..."));
        custLst[0] = Named<QListWidget>(p, QStringLiteral("custLst(0)"));
        head->addWidget(txtCustomerNo1[0], 1, 1);
        head->addWidget(findCustCbt[0], 1, 2);
        head->addWidget(txtCustomer, 1, 3, 1, 3);
        head->addWidget(custLst[0], 2, 1, 1, 3);
    }

    // Customer Details.
    {
        QWidget *p = SOFrames[2];
        auto *g = new QGridLayout(p);
        txtCustomerNo1[1] = line(p, QStringLiteral("txtCustomerNo1(1)"), true);
        findCustCbt[1] = button(p, QStringLiteral("findCustCbt(1)"), QStringLiteral("..."));
        custLst[1] = Named<QListWidget>(p, QStringLiteral("custLst(1)"));
        txtContactName = line(p, QStringLiteral("txtContactName"), true);
        txtCustPhoneNo = line(p, QStringLiteral("txtCustPhoneNo"), true);
        txtFaxNo = line(p, QStringLiteral("txtFaxNo"), true);
        txtEmail = line(p, QStringLiteral("txtEmail"));
        txtMobile = line(p, QStringLiteral("txtMobile"));
        txtSalesOrderNo2 = line(p, QStringLiteral("txtSalesOrderNo2"));
        txtSalesOrderNo2->setMaxLength(30);
        txtAddress = Named<QPlainTextEdit>(p, QStringLiteral("txtAddress"));
        txtAddress2 = Named<QPlainTextEdit>(p, QStringLiteral("txtAddress2"));
        txtCustNotes = Named<QPlainTextEdit>(p, QStringLiteral("txtCustNotes"));
        txtNotes = Named<QPlainTextEdit>(p, QStringLiteral("txtNotes"));
        cboPaymentType = Named<QComboBox>(p, QStringLiteral("cboPaymentType"));
        cboPaymentType->setEditable(true);
        int r = 0;
        auto add = [&](const QString &label, QWidget *w, int col = 0) {
            g->addWidget(new QLabel(label, p), r, col);
            g->addWidget(w, r, col + 1);
        };
        add(QStringLiteral("Customer A/C No:"), txtCustomerNo1[1]);
        g->addWidget(findCustCbt[1], r, 2);
        ++r;
        g->addWidget(custLst[1], r++, 1, 1, 2);
        add(QStringLiteral("Contact:"), txtContactName);
        add(QStringLiteral("Phone No:"), txtCustPhoneNo, 3);
        ++r;
        add(QStringLiteral("Email:"), txtEmail);
        add(QStringLiteral("Mobile:"), txtMobile, 3);
        ++r;
        add(QStringLiteral("Fax Number:"), txtFaxNo);
        add(QStringLiteral("Ref No:"), txtSalesOrderNo2, 3);
        ++r;
        add(QStringLiteral("Invoice Address:"), txtAddress);
        add(QStringLiteral("Delivery Address:"), txtAddress2, 3);
        ++r;
        add(QStringLiteral("Payment Type:"), cboPaymentType);
        ++r;
        fraCard = Named<QGroupBox>(p, QStringLiteral("fraCard"));
        fraCard->setTitle(QStringLiteral("Card Details"));
        auto *cg = new QGridLayout(fraCard);
        cboCardType = Named<QComboBox>(fraCard, QStringLiteral("cboCardType"));
        cboCardType->setEditable(true);
        cg->addWidget(new QLabel(QStringLiteral("Card Type:"), fraCard), 0, 0);
        cg->addWidget(cboCardType, 0, 1, 1, 2);
        cg->addWidget(new QLabel(QStringLiteral("Card Number:"), fraCard), 1, 0);
        for (int i = 0; i < 5; ++i) {
            txtCardNo[i] = line(fraCard, QStringLiteral("txtCardNo(%1)").arg(i));
            cg->addWidget(txtCardNo[i], 1, 1 + i);
            connect(txtCardNo[i], &QLineEdit::textEdited, this, [this] { m_cardTyped = true; });
        }
        txtCardHolder = line(fraCard, QStringLiteral("txtCardHolder"));
        txtSwitch = line(fraCard, QStringLiteral("txtSwitch"));
        txtSwitch->setMaxLength(2);
        txtSecurityCode = line(fraCard, QStringLiteral("txtSecurityCode"));
        txtSecurityCode->setMaxLength(4);
        txtValid = line(fraCard, QStringLiteral("txtValid"));
        txtValid->setMaxLength(5);
        txtExpires = line(fraCard, QStringLiteral("txtExpires"));
        txtExpires->setMaxLength(5);
        txtIssuingBank = line(fraCard, QStringLiteral("txtIssuingBank"));
        txtIssuingBank->setMaxLength(50);
        const std::pair<const char *, QLineEdit *> cardBoxes[] = {
            {"Card Holder:", txtCardHolder}, {"Issue No (Debit):", txtSwitch}, {"Security Code:", txtSecurityCode},
            {"Valid From:", txtValid},       {"Expires:", txtExpires},         {"Issuing Bank:", txtIssuingBank}};
        int cr = 2;
        for (const auto &[label, box] : cardBoxes) {
            cg->addWidget(new QLabel(QString::fromLatin1(label), fraCard), cr, 0);
            cg->addWidget(box, cr++, 1, 1, 3);
        }
        fraCard->setEnabled(false);
        g->addWidget(fraCard, r++, 0, 1, 5);
        add(QStringLiteral("Customer Notes:"), txtCustNotes);
        add(QStringLiteral("Invoice Notes:"), txtNotes, 3);
        ++r;
        cbtSave2 = button(p, QStringLiteral("cbtSave2"), QStringLiteral("Save"));
        QFont bold = cbtSave2->font();
        bold.setBold(true);
        cbtSave2->setFont(bold);
        g->addWidget(cbtSave2, r, 4);
    }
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

void SalesOrderFrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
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

// ---- Tabs, list, search, opening ------------------------------------------------------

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

int SalesOrderFrm::fillOrderList(QSqlQuery *rows)
{
    const QStringList cols = Sales::OrderListColumns(IsAdmin);
    const int grossCol = int(cols.indexOf(QStringLiteral("Gross")));
    const int dateCol = int(cols.indexOf(QStringLiteral("Order_Date")));
    SalesOrderGrd->setUpdatesEnabled(false);
    SalesOrderGrd->setSortingEnabled(false);
    SalesOrderGrd->clear();
    SalesOrderGrd->setRowCount(0);
    SalesOrderGrd->setColumnCount(cols.size());
    SalesOrderGrd->setHorizontalHeaderLabels(cols);
    // Copied from the forward-only query in blocks, so the grid grows a few times only.
    int n = 0;
    while (rows && rows->next()) {
        if (n >= SalesOrderGrd->rowCount()) SalesOrderGrd->setRowCount(n + 1024);
        for (int c = 0; c < cols.size(); ++c) {
            const QVariant v = rows->value(c);
            QString text = Text(v);
            if (c == grossCol) text = FormatMoneyText(text);
            else if (c == dateCol) text = ShownDateTime(v);
            SalesOrderGrd->setItem(n, c, new QTableWidgetItem(text));
        }
        ++n;
    }
    SalesOrderGrd->setRowCount(n);
    m_listSortCol = m_itemsSortCol = -1;
    m_listAscending = m_itemsAscending = true;
    ShareColumns(SalesOrderGrd, 0, 0, 0, 0);
    MarkOpenOrder();
    SalesOrderGrd->setUpdatesEnabled(true);
    return n;
}

void SalesOrderFrm::SetSOList()
{
    Guarded(Module, QStringLiteral("SetSOList"), [&] {
        QSqlQuery rows = Sales::PendingOrders(IsAdmin, cboSalesPerson->currentText());
        fillOrderList(&rows);
    });
}

void SalesOrderFrm::cbtRefresh_Click() { SetSOList(); }

void SalesOrderFrm::MarkOpenOrder()
{
    const QPalette pal = palette();
    for (int r = 0; r < SalesOrderGrd->rowCount(); ++r) {
        QTableWidgetItem *cell = SalesOrderGrd->item(r, 0);
        if (!cell) continue;
        const bool open = cell->text().toLongLong() == currentSONum && currentSONum > 0;
        cell->setBackground(open ? pal.highlight() : pal.base());
        cell->setForeground(open ? pal.highlightedText() : pal.text());
    }
}

void SalesOrderFrm::CmdSearch_Click()
{
    Guarded(Module, QStringLiteral("CmdSearch_Click"), [&] {
        auto rows =
            Sales::SearchOrders(IsAdmin, CboFieldName->currentText(), CboOperator->currentText(), txtCondition->text());
        if (!rows) return;
        if (fillOrderList(&*rows) == 0)
            Seams::MsgBox(QStringLiteral("Sorry, no results found! Please try another searching condition!"),
                          Seams::Icon::None, Seams::Buttons::OK, QStringLiteral("Info"));
    });
}

void SalesOrderFrm::SalesOrderGrd_DblClick(int row)
{
    Guarded(Module, QStringLiteral("SalesOrderGrd_DblClick"), [&] {
        if (row < 0 || row >= SalesOrderGrd->rowCount() || !SalesOrderGrd->item(row, 0)) return;
        const qint64 orderNo = Cell(SalesOrderGrd, row, 0).toLongLong();
        const int personCol = IsAdmin ? 4 : 3;
        const QString owner = Cell(SalesOrderGrd, row, personCol).trimmed();
        const Sales::Access access = Sales::OrderAccess(orderNo, false);
        if (access.refusal == Sales::Refusal::Missing) {
            Seams::MsgBox(QStringLiteral("This record does not exist!"));
            SetSOList();
            return;
        }
        if (!access.allowed()) {
            Seams::MsgBox(QStringLiteral("You do not have access to this order\r\nOnly user ") + owner.toUpper() +
                              QStringLiteral(" or an Admin user can open this Order"),
                          Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Request"));
            return;
        }
        if (IsAdmin && access.status.compare(QLatin1String("Pending"), Qt::CaseInsensitive) == 0 &&
            access.salesPerson.toUpper() != CurrentUser.toUpper() &&
            Seams::MsgBox(QStringLiteral("This order is still in progress. Do you wish to continue?"),
                          Seams::Icon::Question, Seams::Buttons::YesNo, QStringLiteral("Confirm")) != Seams::Answer::Yes)
            return;
        WindowLock freeze(this);
        HourGlass wait;
        currentSONum = orderNo;
        custNo = Cell(SalesOrderGrd, row, 1).trimmed();
        custName.clear();
        salesOrderTab->setCurrentIndex(1);
        SetCombos();
        ClearFields();
        CustDetailsInit();
        SalesOrderView();
        MarkOpenOrder();
        custNo = txtCustomerNo1[0]->text();
    });
}

void SalesOrderFrm::CallSOView()
{
    ClearFields();
    SalesOrderView();
}

// ---- The order view -------------------------------------------------------------------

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

void SalesOrderFrm::showCardNumber(const QString &stored)
{
    const Sales::CardBoxes shown = Sales::CardGroups(stored);
    for (int i = 0; i < 5; ++i) txtCardNo[i]->setText(shown.boxes[size_t(i)]);
    txtCardNo[4]->setVisible(shown.fifthVisible);
}

void SalesOrderFrm::selectTaxCode(QComboBox *combo, const QString &code, bool sales)
{
    for (int i = 0; i < TaxCodeList.rowCount(); ++i) {
        if (TaxCodeList.text(0, i).trimmed() != code) continue;
        combo->setCurrentIndex(i);
        const Currency rate = Currency::parse(TaxCodeList.text(1, i)).value_or(Currency());
        (sales ? m_salesTaxCode : m_carrTaxCode) = TaxCodeList.text(0, i);
        (sales ? m_salesTaxPercent : m_carrTaxPercent) = rate;
        return;
    }
}

void SalesOrderFrm::SalesOrderView()
{
    Guarded(Module, QStringLiteral("SalesOrderView"), [&] {
        HourGlass wait;
        m_orderSaved = true;
        m_orderCurrency.clear();
        const auto found = Sales::OrderRow(currentSONum);
        if (!found) {
            Seams::MsgBox(QStringLiteral("This record does not exist!"));
            SetSOList();
            return;
        }
        const QVariantMap &row = *found;
        auto v = [&](const char *c) { return row.value(QString::fromLatin1(c)); };
        auto has = [&](const char *c) { return !v(c).isNull(); };
        if (has("Order_Date")) txtSODate->setText(Dates::ShowDateTime(v("Order_Date")));
        if (has("Surcharge")) {
            txtSurcharge->setText(Text(v("Surcharge")));
            if (has("Surcharge_Percent")) txtSurchargePercent->setText(Text(v("Surcharge_Percent")));
        }
        txtCarriageNet->setText(MoneyOrZero(v("Carriage_Net")));
        txtCarriageVAT->setText(MoneyOrZero(v("Carriage_Tax")));
        const QString customer = Text(v("Customer_No")).trimmed();
        for (QLineEdit *e : txtCustomerNo1) e->setText(customer);
        txtGross->setText(Text(v("Gross")).isEmpty() ? QStringLiteral("0.00") : Text(v("Gross")));
        const QString payment = Text(v("Payment_Type")).trimmed().toUpper();
        QString card;
        if (payment.contains(QLatin1String("CARD"))) {
            if (has("Card_Type")) cboCardType->setEditText(Text(v("Card_Type")));
            card = Text(v("Card_Details")).trimmed();
            if (has("Card_Holder")) txtCardHolder->setText(Text(v("Card_Holder")).trimmed());
            if (has("Issue_No")) txtSwitch->setText(Text(v("Issue_No")));
            txtSecurityCode->clear();
            if (has("Valid_Date")) txtValid->setText(Text(v("Valid_Date")));
            if (has("Expire_Date")) txtExpires->setText(Text(v("Expire_Date")));
            if (has("Issuing_Bank")) txtIssuingBank->setText(Text(v("Issuing_Bank")));
        }
        txtSalesOrderNo->setText(Text(v("Sales_Order_No")));
        if (has("Ref_No")) txtSalesOrderNo2->setText(Text(v("Ref_No")));
        if (!Text(v("Delivery_Address")).trimmed().isEmpty()) txtAddress2->setPlainText(Text(v("Delivery_Address")).trimmed());
        if (!Text(v("Sales_Person")).isEmpty()) txtSalesPerson->setText(Text(v("Sales_Person")).trimmed());
        if (!Text(v("Notes")).trimmed().isEmpty()) txtNotes->setPlainText(Text(v("Notes")).trimmed());
        if (has("Currency")) m_orderCurrency = Text(v("Currency"));
        txtTotalsNet->setText(Text(v("Net")).isEmpty() ? QStringLiteral("0.00") : Text(v("Net")));
        txtTotalTax->setText(Text(v("Tax")).isEmpty() ? QStringLiteral("0.00") : Text(v("Tax")));
        // A missing code shows as "T1"; it reaches the row only with the totals.
        m_salesTaxCode = has("Tax_Code") ? Text(v("Tax_Code")).trimmed() : QStringLiteral("T1");
        m_carrTaxCode = has("CarrTax_Code") ? Text(v("CarrTax_Code")).trimmed() : QStringLiteral("T1");

        const int match = cboPaymentType->findText(payment, Qt::MatchExactly | Qt::MatchCaseSensitive);
        cboPaymentType->setCurrentIndex(match);
        if (cboPaymentType->currentText().isEmpty()) cboPaymentType->setEditText(payment);
        if (payment.contains(QLatin1String("CARD"))) {
            fraCard->setEnabled(true);
            if (!card.isEmpty()) showCardNumber(card);
            if (payment.contains(QLatin1String("CREDIT")) &&
                Currency::parse(txtSurchargePercent->text()).value_or(Currency()).isZero()) {
                if (FindGlobalConstant(QStringLiteral("SURCHARGE"))) txtSurchargePercent->setText(GetSurcharge());
            }
        } else {
            fraCard->setEnabled(false);
            for (QLineEdit *e : txtCardNo) e->clear();
        }
        if (!m_orderCurrency.isEmpty()) {
            const int c = cboCurrency->findText(m_orderCurrency, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (c >= 0) cboCurrency->setCurrentIndex(c);
        }
        const QString salesCode = m_salesTaxCode, carrCode = m_carrTaxCode;
        selectTaxCode(cboSalesTax, salesCode, true);
        selectTaxCode(cboCarrTax, carrCode, false);
        m_cardTyped = false;
        SetSOItems();
        AddItemValues();
    });
}

// ---- Lines ----------------------------------------------------------------------------

void SalesOrderFrm::SetSOItems()
{
    Guarded(Module, QStringLiteral("SetSOItems"), [&] {
        HourGlass wait;
        txtCell->hide();
        txtSpecCell->hide();
        if (txtSalesOrderNo->text().isEmpty()) currentSONum = -1000;
        const QList<QVariantMap> rows = Sales::OrderItems(currentSONum);
        const QStringList &cols = Sales::OrderItemColumns();
        const bool complete =
            !rows.isEmpty() && OrderStatus().compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0;
        salesItemsGrd->setSortingEnabled(false);
        salesItemsGrd->clearContents();
        salesItemsGrd->setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < cols.size(); ++c) {
                QString text = Text(rows[r].value(cols[c]));
                if (c == 5 || c == 6) text = FormatMoneyText(text);
                auto *item = new QTableWidgetItem(text);
                if (c != SupplierColumn || complete) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                salesItemsGrd->setItem(r, c, item);
            }
        }
        lblItems->setText(rows.isEmpty() ? QString() : QStringLiteral("Items: %1").arg(rows.size()));
        ShareColumns(salesItemsGrd, 5, 0.45f, 1, 0.01f);
        if (!rows.isEmpty()) SetRowHeights(salesItemsGrd, 315);
    });
}

QString SalesOrderFrm::OrderStatus() const
{
    if (currentSONum < 1) return QString();
    return Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM sales_order WHERE Sales_Order_No = ?"), {currentSONum}))
        .trimmed();
}

Sales::OrderCharges SalesOrderFrm::Charges() const
{
    Sales::OrderCharges c;
    c.salesTaxCode = m_salesTaxCode;
    c.salesTaxPercent = m_salesTaxPercent;
    c.carrTaxCode = m_carrTaxCode;
    c.carrTaxPercent = m_carrTaxPercent;
    c.carriageText = txtCarriageNet->text();
    c.paymentType = cboPaymentType->currentText();
    c.surchargePercentText = txtSurchargePercent->text();
    return c;
}

void SalesOrderFrm::showTotals(const Sales::Totals &t)
{
    const QSignalBlocker block(txtSurchargePercent);
    txtTotalsNet->setText(t.net.toString(2));
    txtTotalsVAT->setText(t.vat.toString(2));
    txtCarriageNet->setText(t.carriageNet.toString(2));
    txtCarriageVAT->setText(t.carriageVat.toString(2));
    txtSurcharge->setText((t.surchargeWithVat - t.surchargeVat).toString(2));
    txtSurVat->setText(t.surchargeVat.toString(2));
    txtTotalTax->setText(t.totalTax.toString(2));
    txtTotalGross->setText(t.gross.toString(2));
}

void SalesOrderFrm::AddItemValues()
{
    Guarded(Module, QStringLiteral("AddItemValues"), [&] {
        if (currentSONum < 1) return;
        HourGlass wait;
        showTotals(Sales::RecomputeTotals(currentSONum, Charges()));
        if (txtSODate->text().isEmpty()) txtSODate->setText(Dates::ShowDate(Dates::StoredDate(Seams::Today())));
    });
}

void SalesOrderFrm::cbtRecalc_Click()
{
    if (!IsAdmin && CurrentUser != txtSalesPerson->text().trimmed()) return;
    AddItemValues();
}

void SalesOrderFrm::txtSurchargePercent_Change()
{
    const QString t = txtSurchargePercent->text();
    if (t.isEmpty() || IsNumericText(t)) return;
    Seams::MsgBox(QStringLiteral("Please enter a numerical value as a percentage.\r\nDo not enter the % symbol, only use numbers"),
                  Seams::Icon::None, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
    txtSurchargePercent->setText(QStringLiteral("0"));
}

QStringList SalesOrderFrm::selectedBarcodes() const
{
    QList<int> rows;
    for (const QModelIndex &i : salesItemsGrd->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row())) rows << i.row();
    if (rows.isEmpty() && salesItemsGrd->currentRow() >= 0) rows << salesItemsGrd->currentRow();
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (int r : rows)
        if (!Cell(salesItemsGrd, r, 0).isEmpty()) out << Cell(salesItemsGrd, r, 1).trimmed();
    return out;
}

void SalesOrderFrm::showAfter(const QString &message, const QString &title)
{
    if (!message.isEmpty()) Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, title);
}

void SalesOrderFrm::showAfter(const Sales::Outcome &out)
{
    if (!out.message.isEmpty()) Seams::MsgBox(out.message, out.icon);
}

void SalesOrderFrm::cbtDelItem_Click()
{
    Guarded(Module, QStringLiteral("cbtDelItem"), [&] {
        HourGlass wait;
        const QStringList barcodes = selectedBarcodes();
        Sales::Outcome out;
        if (!barcodes.isEmpty()) out = Sales::DeleteItems(currentSONum, barcodes, Charges());
        SetSOItems();
        AddItemValues();
        showAfter(out);
    });
}

void SalesOrderFrm::addItemCbt_Click()
{
    if (currentSONum == 0) return;
    BookForSalesOrder = true;
    int tab = 0;
    for (int i = 0; i < CategoryList.rowCount(); ++i)
        if (CategoryList.text(0, i) == QLatin1String("LAPTOPS")) tab = i;
    Openers::Open(QStringLiteral("Stock"), tab);
}

void SalesOrderFrm::cbtScan_Click()
{
    Guarded(Module, QStringLiteral("cbtScan"), [&] {
        const auto answer = Seams::InputBox(QStringLiteral("Scan or Type in Barcode, Serial No or Stockcode:"),
                                            QStringLiteral("Scan Item"), QStringLiteral("0"));
        if (!answer || answer->isEmpty() || *answer == QLatin1String("0")) return;
        ItemCheck(*answer);
        SetSOItems();
        AddItemValues();
    });
}

void SalesOrderFrm::cbtNewItem_Click()
{
    newSalesItem = true;
    BookForSalesOrder = true;
    QWidget *main = Forms::MdiArea() ? Forms::MdiArea()->window() : nullptr;
    if (QMenu *menu = main ? main->findChild<QMenu *>(QStringLiteral("mnuBookStockPop")) : nullptr)
        Openers::PopupMenu(menu, QCursor::pos());
}

void SalesOrderFrm::salesItemsGrd_Click(int row, bool ctrl)
{
    Guarded(Module, QStringLiteral("salesItemsGrd_MouseDown"), [&] {
        if (row < 0) return;
        txtCell->hide();
        txtSpecCell->hide();
        if (ctrl) {
            movetextbox(txtSpecCell, row, 4);
            return;
        }
        const QString b = Cell(salesItemsGrd, row, 1).trimmed();
        if (b.isEmpty()) return;
        const auto notes = Db::FirstRow(QStringLiteral("SELECT Notes FROM stock_items WHERE Barcode_No = ?"), {b});
        if (notes) txtItemNotes->setPlainText(Text(notes->value(QStringLiteral("Notes"))));
        cbtUpdateNotes->setProperty("tag", b);
    });
}

void SalesOrderFrm::salesItemsGrd_DblClick(int row)
{
    Guarded(Module, QStringLiteral("SalesItemsGrd_DblClick"), [&] {
        if (row < 0) return;
        movetextbox(txtCell, row, 6);
    });
}

void SalesOrderFrm::movetextbox(QLineEdit *box, int row, int column)
{
    QTableWidgetItem *item = salesItemsGrd->item(row, column);
    if (!item) return;
    salesItemsGrd->setCurrentCell(row, column);
    const QRect rect = salesItemsGrd->visualItemRect(item);
    box->setGeometry(rect.adjusted(0, 0, -1, -1));
    const int tagRow = box->property("row").toInt();
    if (tagRow >= 0 && tagRow < salesItemsGrd->rowCount() && tagRow != row) {
        if (box->text() != Cell(salesItemsGrd, tagRow, column)) storeCellEdit(box);
        QTableWidgetItem *now = salesItemsGrd->item(row, column);
        box->setText(now ? now->text() : QString());
        box->setProperty("row", row);
        box->show();
        box->raise();
        box->setFocus();
    } else if (box->isVisible()) {
        box->hide();
        if (box->text() != item->text()) storeCellEdit(box);
        return;
    } else {
        box->setText(item->text());
        box->setProperty("row", row);
        box->show();
        box->raise();
        box->setFocus();
    }
    box->selectAll();
}

void SalesOrderFrm::storeCellEdit(QLineEdit *box)
{
    if (box == txtCell) UpdateItemPrice();
    else UpdateItemSpec();
}

void SalesOrderFrm::UpdateItemPrice()
{
    Guarded(Module, QStringLiteral("UpdateItemPrice"), [&] {
        const int row = txtCell->property("row").toInt();
        if (row < 0 || row >= salesItemsGrd->rowCount()) return;
        const QString typed = txtCell->text();
        if (Cell(salesItemsGrd, row, 6) == typed || !IsNumericText(typed)) return;
        const Sales::PriceOutcome out = Sales::UpdateItemPrice(currentSONum, Cell(salesItemsGrd, row, 1), typed);
        txtCell->clear();
        txtCell->hide();
        txtCell->setProperty("row", -1);
        SetSOItems();
        showAfter(out.message);
    });
}

void SalesOrderFrm::UpdateItemSpec()
{
    Guarded(Module, QStringLiteral("UpdateItemSpec"), [&] {
        const int row = txtSpecCell->property("row").toInt();
        if (row < 0 || row >= salesItemsGrd->rowCount()) return;
        if (Cell(salesItemsGrd, row, 4) == txtSpecCell->text()) return;
        const Sales::Outcome out = Sales::UpdateItemSpec(currentSONum, Cell(salesItemsGrd, row, 1), txtSpecCell->text());
        txtSpecCell->clear();
        txtSpecCell->hide();
        txtSpecCell->setProperty("row", -1);
        SetSOItems();
        showAfter(out.message);
    });
}

void SalesOrderFrm::txtCell_Enter()
{
    UpdateItemPrice();
    AddItemValues();
}

void SalesOrderFrm::txtSpecCell_Enter() { UpdateItemSpec(); }

void SalesOrderFrm::cbtUpdateNotes_Click()
{
    Guarded(Module, QStringLiteral("cbtUpdateNotes"), [&] {
        const QString b = cbtUpdateNotes->property("tag").toString();
        if (b.isEmpty()) return;
        showAfter(Sales::UpdateItemNotes(currentSONum, b, BoxText(txtItemNotes)).message);
    });
}

void SalesOrderFrm::CombSupplier_Chosen(int row, const QString &supplierName)
{
    Guarded(Module, QStringLiteral("CombSupplier_Click"), [&] {
        if (row < 0 || row >= salesItemsGrd->rowCount()) return;
        QString account;
        for (int r = 0; r < ContactList.rowCount(); ++r)
            if (ContactList.text(0, r) == QLatin1String("Supplier") && !supplierName.isEmpty() &&
                ContactList.text(1, r) == supplierName)
                account = ContactList.text(2, r);
        const Sales::Outcome out = Sales::UpdateItemSupplier(currentSONum, Cell(salesItemsGrd, row, 1), account);
        if (out.ok) {
            if (QTableWidgetItem *cell = salesItemsGrd->item(row, SupplierColumn)) cell->setText(account);
        }
        showAfter(out.message);
    });
}

// ---- Header, customer, Save, Cancel, Delete -------------------------------------------

bool SalesOrderFrm::customerMayChange() const
{
    return IsAdmin || CurrentUser == txtSalesPerson->text().trimmed();
}

bool SalesOrderFrm::cardFrameEnabled() const { return fraCard->isEnabled(); }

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

void SalesOrderFrm::PopCustList()
{
    HourGlass wait;
    for (QListWidget *l : custLst) {
        l->clear();
        for (int r = 0; r < ContactList.rowCount(); ++r)
            if (ContactList.text(0, r) == QLatin1String("Customer")) l->addItem(ContactList.text(1, r));
    }
}

void SalesOrderFrm::findCustCbt_Click(int i)
{
    if (!customerMayChange()) return;
    HourGlass wait;
    if (!custLst[i]->isVisible()) {
        PopCustList();
        findCustCbt[i]->setDown(true);
        custLst[i]->show();
        custLst[i]->setFocus();
    } else {
        findCustCbt[i]->setDown(false);
        custLst[i]->hide();
    }
}

void SalesOrderFrm::custLst_DblClick(int i)
{
    Guarded(Module, QStringLiteral("custLst_DblClick"), [&] {
        if (!customerMayChange() || !custLst[i]->currentItem()) return;
        HourGlass wait;
        custLst[i]->hide();
        findCustCbt[i]->setDown(false);
        custName = custLst[i]->currentItem()->text().trimmed();
        CustDetailsInit();
        if (BoxText(txtNotes).isEmpty()) txtNotes->setPlainText(QStringLiteral(" "));
        showAfter(Sales::SetOrderCustomer(currentSONum, txtCustomerNo1[i]->text(), BoxText(txtAddress2),
                                          BoxText(txtNotes))
                      .message);
    });
}

void SalesOrderFrm::CustDetailsInit()
{
    Guarded(Module, QStringLiteral("CustDetailsInit"), [&] {
        HourGlass wait;
        for (QPlainTextEdit *e : {txtAddress, txtAddress2, txtCustNotes}) e->clear();
        for (QLineEdit *e : {txtContactName, txtCustomer, txtCustomerNo1[0], txtCustomerNo1[1], txtCustPhoneNo, txtFaxNo,
                             txtEmail, txtMobile})
            e->clear();
        int found = -1;
        for (int r = 0; r < ContactList.rowCount() && found < 0; ++r) {
            if (ContactList.text(0, r).trimmed() != QLatin1String("Customer")) continue;
            if (!custName.isEmpty() ? ContactList.text(1, r).trimmed() == custName.trimmed()
                                    : ContactList.text(2, r).trimmed() == custNo.trimmed())
                found = r;
        }
        QString block, contact, phone;
        if (found >= 0) {
            if (!custName.isEmpty()) {
                for (QLineEdit *e : txtCustomerNo1) e->setText(ContactList.text(2, found));
            } else {
                custName = ContactList.text(1, found);
            }
            QStringList parts;
            for (int c = 3; c <= 8; ++c)
                if (!ContactList.text(c, found).isEmpty()) parts << ContactList.text(c, found);
            for (int k = 0; k < parts.size(); ++k) {
                block += parts[k];
                const bool postCode = k == parts.size() - 1 && !ContactList.text(8, found).isEmpty();
                if (!postCode) block += QStringLiteral("\r\n");
            }
            txtFaxNo->setText(ContactList.text(11, found));
            txtMobile->setText(ContactList.text(13, found));
            txtEmail->setText(ContactList.text(14, found));
            contact = ContactList.text(10, found);
            phone = ContactList.text(9, found);
            const QString tax = ContactList.text(12, found).trimmed();
            const QString code = tax.isEmpty() ? QStringLiteral("T1") : tax;
            if (!tax.isEmpty()) m_salesTaxCode = m_carrTaxCode = tax;
            selectTaxCode(cboSalesTax, code, true);
            selectTaxCode(cboCarrTax, code, false);
        }
        txtCustomer->setText(custName);
        if (!block.isEmpty()) {
            txtAddress->setPlainText(block);
            txtAddress2->setPlainText(custName + QStringLiteral("\r\n") + block);
        }
        txtContactName->setText(contact);
        txtCustPhoneNo->setText(phone);
    });
}

void SalesOrderFrm::cbtNewCust_Click()
{
    HourGlass wait;
    Contacts::OpenNewCustomerForSales();
}

void SalesOrderFrm::cboPaymentType_Click()
{
    SetStatusText(QString());
    const bool card = cboPaymentType->currentText().toUpper().contains(QLatin1String("CARD"));
    fraCard->setEnabled(card);
    if (card) txtSurchargePercent->setText(GetSurcharge());
    AddItemValues();
}

void SalesOrderFrm::cboSalesTax_Click()
{
    if (cboSalesTax->currentText().isEmpty()) return;
    selectTaxCode(cboSalesTax, TaxCodeList.text(0, cboSalesTax->currentIndex()).trimmed(), true);
}

void SalesOrderFrm::cboCarrTax_Click()
{
    if (cboCarrTax->currentText().isEmpty()) return;
    selectTaxCode(cboCarrTax, TaxCodeList.text(0, cboCarrTax->currentIndex()).trimmed(), false);
}

Sales::OrderHeader SalesOrderFrm::Header() const
{
    Sales::OrderHeader h;
    h.deliveryAddress = BoxText(txtAddress2);
    h.notes = BoxText(txtNotes);
    h.currency = cboCurrency->currentText();
    h.salesPerson = txtSalesPerson->text();
    h.customerNo = txtCustomerNo1[0]->text();
    h.paymentType = cboPaymentType->currentText();
    h.refNo = txtSalesOrderNo2->text();
    h.customerNotes = BoxText(txtCustNotes);
    if (cardFrameEnabled()) {
        Sales::CardEntry c;
        c.cardType = cboCardType->currentText();
        c.holder = txtCardHolder->text();
        c.issueNo = txtSwitch->text();
        c.validFrom = txtValid->text();
        c.expires = txtExpires->text();
        c.bank = txtIssuingBank->text();
        if (m_cardTyped) {
            QString typed;
            for (QLineEdit *box : txtCardNo) typed += box->text().trimmed();
            c.typedNumber = typed;
        }
        h.card = c;
    }
    return h;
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
                QString t = box->text();
                t.remove(QLatin1Char('.'));
                box->setText(t);
                const bool digits = std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
                if (!IsNumericText(t) || t.startsWith(QLatin1Char('-')) || t.size() != 4 || !digits) {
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
        Sales::Outcome out;
        {
            WindowLock freeze(this);
            out = Sales::SaveOrder(currentSONum, h, Charges());
        }
        if (!out.ok) {
            if (!out.message.isEmpty())
                Seams::MsgBox(out.message, Seams::Icon::Exclamation, Seams::Buttons::OK,
                              out.message.contains(QLatin1String("does not exist")) ? QStringLiteral("Invalid Number")
                                                                                    : QString());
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
        const Sales::Outcome out = Sales::DeleteOrder(currentSONum);
        if (!out.ok) {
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

void SalesOrderFrm::cbtDelete_Click()
{
    Guarded(Module, QStringLiteral("cbtDelete"), [&] {
        if (Seams::MsgBox(QStringLiteral("Are you sure you want to delete this sales order?"), Seams::Icon::None,
                          Seams::Buttons::YesNo, QStringLiteral("Info")) != Seams::Answer::Yes)
            return;
        const QList<QTableWidgetItem *> picked = SalesOrderGrd->selectedItems();
        if (!picked.isEmpty()) {
            currentSONum = Cell(SalesOrderGrd, picked.first()->row(), 0).toLongLong();
            const Sales::Outcome out = Sales::DeleteOrder(currentSONum);
            if (out.ok)
                Seams::MsgBox(QStringLiteral("Deletion has been finished successfully!"), Seams::Icon::None,
                              Seams::Buttons::OK, QStringLiteral("Info"));
            else
                showAfter(out);
        }
        currentSONum = 0;
        BookForSalesOrder = false;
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
        if (DespatchHandOver) DespatchHandOver(this);
        else SetStatusText(QStringLiteral("Despatch is not available yet."));
    });
}

bool SalesOrderFrm::DirectInvoice()
{
    return Sales::DirectInvoice(currentSONum, txtCustomerNo1[0]->text(), despatchNo) == Sales::InvoiceMade::Made;
}
