#include "invoicing/ui/InvoiceFrm.h"

#include "core/Currency.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Outcome.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "invoicing/Invoicing.h"
#include "core/ui/Openers.h"
#include "sales/CardDetails.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace OstrevanBas;

namespace {

constexpr int MinWidthTwips = 11950;
constexpr int MinHeightTwips = 6400;

using OstrevanBas::px;

QLineEdit *readOnlyBox(QWidget *parent, const char *name, int maxLength = 0)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setReadOnly(true);
    if (maxLength > 0) b->setMaxLength(maxLength);
    return b;
}

QPlainTextEdit *memo(QWidget *parent, const char *name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    return m;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QTableWidget *grid(QWidget *parent, const char *name)
{
    auto *g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->verticalHeader()->hide();
    g->setWordWrap(true);
    return g;
}

QString text(const QVariantMap &row, const char *column) { return Db::Text(row.value(QString::fromLatin1(column))); }
QVariant value(const QVariantMap &row, const char *column) { return row.value(QString::fromLatin1(column)); }

// Money shown with the grid format; Null shows "0.00".
QString money(const QVariantMap &row, const char *column) { return FormatMoney(Currency::fromVariant(value(row, column))); }

// Fills a grid in one pass over a forward-only query; header texts are the column
// names. `moneyColumn` (or -1) is written in the money format as it is read, and
// `dateColumn` (or -1) day first.
UnreadableCells FillGridFrom(QTableWidget *g, QSqlQuery &q, int moneyColumn, int dateColumn)
{
    return FillGridFromQuery(g, q, [&](int c, const QVariant &v) {
        if (c == moneyColumn) return FormatMoney(Currency::fromVariant(v));
        if (c == dateColumn) return Invoicing::ShowStoredDate(v);
        return Db::Text(v);
    });
}

} // namespace

InvoiceFrm::InvoiceFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(FormName);
    // Load: names back-filled first; a failure there must not keep the window shut.
    hide();
    FillCompanyNames();
    {
        HourGlass wait;
        BuildWindow();
        const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry()
                                                           : QRect(0, 0, 1024, 768);
        resize(screen.width() - px(200), screen.height() - px(2850));
        SelectTab(0);
        InvoiceInit();
        if (IsAdmin) {
            cbtUpload->setVisible(true);
            chkUpload->setVisible(true);
        }
        itemSortCol = -1;
        listSortCol = -1;
    }
    Guarded(FormName, QStringLiteral("SetCustCombo"), [&] { SetCustCombo(); });
}

InvoiceFrm::~InvoiceFrm() = default;

void InvoiceFrm::BuildWindow()
{
    setWindowTitle(QStringLiteral("Invoices"));
    setMinimumSize(px(MinWidthTwips), px(MinHeightTwips));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);

    auto *outer = new QVBoxLayout(this);
    InvoiceTab = new QTabBar(this);
    InvoiceTab->setObjectName(QStringLiteral("InvoiceTab"));
    InvoiceTab->addTab(QStringLiteral("All Invoices"));
    InvoiceTab->addTab(QStringLiteral("Invoice Details"));
    InvoiceTab->addTab(QStringLiteral("Customer Details"));
    InvoiceTab->setExpanding(false);
    outer->addWidget(InvoiceTab);
    for (int i = 0; i < 4; ++i) {
        SOFrames[i] = new QFrame(this);
        SOFrames[i]->setObjectName(QStringLiteral("SOFrames%1").arg(i));
        SOFrames[i]->hide();
        outer->addWidget(SOFrames[i], 1);
    }

    // All Invoices.
    {
        QWidget *page = SOFrames[0];
        auto *v = new QVBoxLayout(page);
        auto *top = new QHBoxLayout;
        cboCustomer = new QComboBox(page);
        cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
        cboCustomer->setMinimumContentsLength(12);
        cbtRefresh = button(page, "cbtRefresh", QStringLiteral("Refresh"));
        top->addWidget(new QLabel(QStringLiteral("Customer:"), page));
        top->addWidget(cboCustomer);
        top->addWidget(cbtRefresh);
        top->addStretch(1);
        v->addLayout(top);
        InvoiceGrd = grid(page, "InvoiceGrd");
        v->addWidget(InvoiceGrd, 1);
        auto *fraOneButtons = new QHBoxLayout;
        cbtClose[1] = button(page, "cbtClose1", QStringLiteral("Close"));
        cbtPrintPending = button(page, "cbtPrintPending", QStringLiteral("Print Pending"));
        cbtPrintPending->hide();
        fraOneButtons->addWidget(cbtClose[1]);
        fraOneButtons->addWidget(cbtPrintPending);
        fraOneButtons->addStretch(1);
        v->addLayout(fraOneButtons);
    }

    // Invoice Details.
    {
        QWidget *page = SOFrames[1];
        auto *v = new QVBoxLayout(page);
        auto *head = new QGridLayout;
        txtSODate = readOnlyBox(page, "txtSODate");
        txtSalesPerson = readOnlyBox(page, "txtSalesPerson");
        txtInvoiceNo = new QLineEdit(page);
        txtInvoiceNo->setObjectName(QStringLiteral("txtInvoiceNo"));
        txtAddress = memo(page, "txtAddress");
        txtAddress->setMaximumHeight(px(1400));
        txtSalesOrderNo = readOnlyBox(page, "txtSalesOrderNo");
        txtCustomerNo1 = readOnlyBox(page, "txtCustomerNo1");
        txtCustomerName = readOnlyBox(page, "txtCustomerName");
        head->addWidget(new QLabel(QStringLiteral("Date:"), page), 0, 0);
        head->addWidget(txtSODate, 0, 1);
        head->addWidget(new QLabel(QStringLiteral("Sales Person:"), page), 1, 0);
        head->addWidget(txtSalesPerson, 1, 1);
        head->addWidget(new QLabel(QStringLiteral("Invoice No:"), page), 2, 0);
        head->addWidget(txtInvoiceNo, 2, 1);
        head->addWidget(new QLabel(QStringLiteral("Address:"), page), 0, 2);
        head->addWidget(txtAddress, 0, 3, 3, 1);
        head->addWidget(new QLabel(QStringLiteral("Sales Order No:"), page), 0, 4);
        head->addWidget(txtSalesOrderNo, 0, 5);
        head->addWidget(new QLabel(QStringLiteral("Customer A/C No:"), page), 1, 4);
        head->addWidget(txtCustomerNo1, 1, 5);
        head->addWidget(new QLabel(QStringLiteral("Customer Name:"), page), 2, 4);
        head->addWidget(txtCustomerName, 2, 5);
        // The date, with its time, and the other boxes share the width with the address.
        head->setColumnStretch(1, 1);
        head->setColumnStretch(3, 2);
        head->setColumnStretch(5, 1);
        v->addLayout(head);
        InvoiceItemsGrd = grid(page, "InvoiceItemsGrd");
        v->addWidget(InvoiceItemsGrd, 1);

        auto *fraButton = new QHBoxLayout;
        auto *left = new QGridLayout;
        txtDelRef = readOnlyBox(page, "txtDelRef");
        CboRetItem = new QComboBox(page);
        CboRetItem->setObjectName(QStringLiteral("CboRetItem"));
        CboRetItem->setEditable(true);
        CmdOpen = button(page, "CmdOpen", QStringLiteral("Open"));
        left->addWidget(new QLabel(QStringLiteral("Delivery Reference:"), page), 0, 0);
        left->addWidget(txtDelRef, 1, 0);
        left->addWidget(new QLabel(QStringLiteral("Return No:"), page), 0, 1);
        left->addWidget(CboRetItem, 1, 1);
        left->addWidget(CmdOpen, 1, 2);
        lblTaxCode = new QLabel(page);
        lblTaxCode->setObjectName(QStringLiteral("lblTaxCode"));
        lblCarrTaxCode = new QLabel(page);
        lblCarrTaxCode->setObjectName(QStringLiteral("lblCarrTaxCode"));
        left->addWidget(lblTaxCode, 2, 0);
        left->addWidget(lblCarrTaxCode, 2, 1);
        auto *buttons = new QHBoxLayout;
        cbtClose[0] = button(page, "cbtClose0", QStringLiteral("Close"));
        cbtPrint = button(page, "cbtPrint", QStringLiteral("Print"));
        cbtEmail = button(page, "cbtEmail", QStringLiteral("Email"));
        chkPaid = new QCheckBox(QStringLiteral("Paid"), page);
        chkPaid->setObjectName(QStringLiteral("chkPaid"));
        QFont bold = chkPaid->font();
        bold.setBold(true);
        chkPaid->setFont(bold);
        cbtUpload = button(page, "cbtUpload", QStringLiteral("Upload"));
        chkUpload = new QCheckBox(QStringLiteral("Upload"), page);
        chkUpload->setObjectName(QStringLiteral("chkUpload"));
        cbtUpload->hide();
        chkUpload->hide();
        for (QWidget *w : {static_cast<QWidget *>(cbtClose[0]), static_cast<QWidget *>(cbtPrint),
                           static_cast<QWidget *>(cbtEmail), static_cast<QWidget *>(chkPaid),
                           static_cast<QWidget *>(cbtUpload), static_cast<QWidget *>(chkUpload)})
            buttons->addWidget(w);
        buttons->addStretch(1);
        left->addLayout(buttons, 3, 0, 1, 3);
        fraButton->addLayout(left, 1);

        auto *moneyGrid = new QGridLayout;
        auto moneyBox = [&](const char *name) {
            QLineEdit *b = readOnlyBox(page, name);
            b->setAlignment(Qt::AlignRight);
            b->setMaximumWidth(px(1400));
            return b;
        };
        txtTotalsNet = moneyBox("txtTotalsNet");
        txtTotalsVAT = moneyBox("txtTotalsVAT");
        txtCarriageNet = moneyBox("txtCarriageNet");
        txtCarriageVAT = moneyBox("txtCarriageVAT");
        txtSurcharge = moneyBox("txtSurcharge");
        txtSurVat = moneyBox("txtSurVat");
        txtGross = moneyBox("txtGross");
        txtTotalTax = moneyBox("txtTotalTax");
        const QList<std::tuple<QString, QLineEdit *, QLineEdit *>> rows = {
            {QStringLiteral("Totals"), txtTotalsNet, txtTotalsVAT},
            {QStringLiteral("Carriage"), txtCarriageNet, txtCarriageVAT},
            {QStringLiteral("Surcharge"), txtSurcharge, txtSurVat},
            {QStringLiteral("Gross"), txtGross, txtTotalTax}};
        for (int r = 0; r < rows.size(); ++r) {
            moneyGrid->addWidget(new QLabel(std::get<0>(rows[r]), page), r, 0);
            moneyGrid->addWidget(std::get<1>(rows[r]), r, 1);
            moneyGrid->addWidget(std::get<2>(rows[r]), r, 2);
        }
        fraButton->addLayout(moneyGrid);
        v->addLayout(fraButton);
    }

    // Customer Details.
    {
        QWidget *page = SOFrames[2];
        auto *g = new QGridLayout(page);
        txtAddress2 = memo(page, "txtAddress2");
        txtNotes = memo(page, "txtNotes");
        txtSalesOrderNo2 = readOnlyBox(page, "txtSalesOrderNo2");
        txtCustPhoneNo = readOnlyBox(page, "txtCustPhoneNo");
        txtContactName = readOnlyBox(page, "txtContactName");
        txtInvoiceStatus = readOnlyBox(page, "txtInvoiceStatus");
        txtDespatchStatus = readOnlyBox(page, "txtDespatchStatus");
        lblPaymentType = new QLabel(page);
        lblPaymentType->setObjectName(QStringLiteral("lblPaymentType"));
        lblPaymentType->setFrameShape(QFrame::Box);
        txtDueDate = readOnlyBox(page, "txtDueDate");
        txtDueDate->hide();
        lblDueDate = new QLabel(QStringLiteral("Due Date:"), page);
        lblDueDate->hide();
        g->addWidget(new QLabel(QStringLiteral("Deliver To:"), page), 0, 0);
        g->addWidget(txtAddress2, 1, 0, 4, 1);
        g->addWidget(new QLabel(QStringLiteral("Notes"), page), 5, 0);
        g->addWidget(txtNotes, 6, 0, 4, 1);
        auto *side = new QFormLayout;
        side->addRow(QStringLiteral("Order No:"), txtSalesOrderNo2);
        side->addRow(QStringLiteral("Phone No:"), txtCustPhoneNo);
        side->addRow(QStringLiteral("Contact:"), txtContactName);
        side->addRow(QStringLiteral("Invoice Status:"), txtInvoiceStatus);
        side->addRow(QStringLiteral("Despatch No:"), txtDespatchStatus);
        side->addRow(QStringLiteral("Payment type:"), lblPaymentType);
        side->addRow(lblDueDate, txtDueDate);
        g->addLayout(side, 0, 1, 5, 1);

        fraCard = new QGroupBox(QStringLiteral("Card Details"), page);
        fraCard->setObjectName(QStringLiteral("fraCard"));
        auto *card = new QFormLayout(fraCard);
        cboCardType = new QComboBox(fraCard);
        cboCardType->setObjectName(QStringLiteral("cboCardType"));
        cboCardType->setEditable(true);
        cboCardType->lineEdit()->setReadOnly(true);
        card->addRow(QStringLiteral("Card Type:"), cboCardType);
        auto *numbers = new QHBoxLayout;
        for (int i = 0; i < 5; ++i) {
            txtCardNo[i] = readOnlyBox(fraCard, "txtCardNo", 4);
            txtCardNo[i]->setObjectName(QStringLiteral("txtCardNo%1").arg(i));
            txtCardNo[i]->setMaximumWidth(px(700));
            numbers->addWidget(txtCardNo[i]);
        }
        card->addRow(QStringLiteral("Card Number:"), numbers);
        txtCardHolder = readOnlyBox(fraCard, "txtCardHolder");
        txtSwitch = readOnlyBox(fraCard, "txtSwitch", 2);
        txtSecurityCode = readOnlyBox(fraCard, "txtSecurityCode", 4);
        txtValid = readOnlyBox(fraCard, "txtValid", 5);
        txtExpires = readOnlyBox(fraCard, "txtExpires", 5);
        txtIssuingBank = readOnlyBox(fraCard, "txtIssuingBank", 50);
        card->addRow(QStringLiteral("Card Holder:"), txtCardHolder);
        card->addRow(QStringLiteral("Issue No (Debit):"), txtSwitch);
        card->addRow(QStringLiteral("Security Code:"), txtSecurityCode);
        card->addRow(QStringLiteral("Valid From:"), txtValid);
        card->addRow(QStringLiteral("Expires:"), txtExpires);
        card->addRow(QStringLiteral("Issuing Bank:"), txtIssuingBank);
        g->addWidget(fraCard, 5, 1, 5, 1);
    }

    printTimer = new QTimer(this);
    printTimer->setObjectName(QStringLiteral("printTimer"));
    printSelTimer = new QTimer(this);
    printSelTimer->setObjectName(QStringLiteral("printSelTimer"));

    ResetView();
    EmptyGrid(InvoiceItemsGrd);
    EmptyGrid(InvoiceGrd);

    connect(InvoiceTab, &QTabBar::currentChanged, this, &InvoiceFrm::InvoiceTab_Click);
    connect(InvoiceGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { InvoiceGrd_DblClick(row); });
    connect(InvoiceGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, &InvoiceFrm::InvoiceGrd_HeaderClick);
    connect(InvoiceItemsGrd->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &InvoiceFrm::InvoiceItemsGrd_HeaderClick);
    connect(InvoiceGrd, &QTableWidget::cellPressed, this, [this](int row, int) { m_pressRow = row; });
    InvoiceGrd->viewport()->installEventFilter(this);
    connect(cboCustomer, qOverload<int>(&QComboBox::activated), this, &InvoiceFrm::cboCustomer_Click);
    connect(cbtUpload, &QPushButton::clicked, this, &InvoiceFrm::cbtUpload_Click);
    connect(chkUpload, &QCheckBox::clicked, this, &InvoiceFrm::chkUpload_Click);
    connect(chkPaid, &QCheckBox::clicked, this, &InvoiceFrm::chkPaid_Click);
    connect(cbtClose[0], &QPushButton::clicked, this, [this] { cbtClose_Click(0); });
    connect(cbtClose[1], &QPushButton::clicked, this, [this] { cbtClose_Click(1); });
    connect(cbtRefresh, &QPushButton::clicked, this, &InvoiceFrm::cbtRefresh_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &InvoiceFrm::cbtPrint_Click);
    connect(cbtPrintPending, &QPushButton::clicked, this, &InvoiceFrm::cbtPrintPending_Click);
    connect(printTimer, &QTimer::timeout, this, &InvoiceFrm::printTimer_Timer);
    connect(printSelTimer, &QTimer::timeout, this, &InvoiceFrm::printSelTimer_Timer);
    connect(cbtEmail, &QPushButton::clicked, this, &InvoiceFrm::cbtEmail_Click);
    connect(CmdOpen, &QPushButton::clicked, this, &InvoiceFrm::CmdOpen_Click);
    txtSODate->installEventFilter(this);
    // Esc on the details page is its Close.
    cbtClose[0]->setShortcut(QKeySequence(Qt::Key_Escape));
}

void InvoiceFrm::InvoiceInit()
{
    paidRecorded = false;
    Guarded(FormName, QStringLiteral("InvoiceInit"), [&] {
        SetInvList();
        listSortCol = -1;
    });
}

void InvoiceFrm::FillCompanyNames()
{
    Guarded(FormName, QStringLiteral("FillCompanyNames"), [] { Invoicing::FillCompanyNames(ContactList); });
}

void InvoiceFrm::SetCustCombo()
{
    const QSignalBlocker block(cboCustomer);
    cboCustomer->clear();
    cboCustomer->addItems(Invoicing::InvoiceAccounts());
    cboCustomer->setCurrentIndex(-1);
}

void InvoiceFrm::cboCustomer_Click(int) { Guarded(FormName, QStringLiteral("Searcher"), [&] { Searcher(); }); }

void InvoiceFrm::Searcher()
{
    QSqlQuery q = Invoicing::CustomerInvoiceList(cboCustomer->currentText());
    FillList(q);
}

void InvoiceFrm::FillList(QSqlQuery &q)
{
    const UnreadableCells unreadable = FillGridFrom(InvoiceGrd, q, 1, 5);
    SetColWidths(InvoiceGrd, 0, 0, 0, 0, 0);
    listSortCol = -1;
    SetListSelection(-1, -1);
    unreadable.Report();
}

void InvoiceFrm::SetInvList()
{
    Guarded(FormName, QStringLiteral("SetInvList"), [&] {
        QSqlQuery q = Invoicing::InvoiceList();
        FillList(q);
    });
}

void InvoiceFrm::SetSOItems()
{
    Guarded(FormName, QStringLiteral("SetSOItems"), [&] {
        if (txtInvoiceNo->text().isEmpty()) currentInvSONum = -1000;
        QSqlQuery q = Invoicing::InvoiceLines(currentInvSONum);
        const UnreadableCells unreadable = FillGridFrom(InvoiceItemsGrd, q, 4, -1);
        SetRowHeights(InvoiceItemsGrd, 700);
        itemSortCol = -1;
        if (InvoiceItemsGrd->columnCount() > 0) SetColWidths(InvoiceItemsGrd, 4, 0.4f, 0, 0, 0);
        unreadable.Report();
    });
}

void InvoiceFrm::CustDetailsInit()
{
    if (txtCustomerNo1->text().isEmpty()) return;
    const auto c = Invoicing::FindCustomer(ContactList, txtCustomerNo1->text());
    if (c) {
        txtCustomerName->setText(c->name);
        txtAddress->setPlainText(c->address);
        txtContactName->setText(c->contact);
        txtCustPhoneNo->setText(c->phone);
    } else {
        txtAddress->clear();
        txtContactName->clear();
        txtCustPhoneNo->clear();
    }
}

void InvoiceFrm::SelectTab(int index)
{
    if (InvoiceTab->currentIndex() == index) InvoiceTab_Click(index);
    else InvoiceTab->setCurrentIndex(index); // raises the click
}

void InvoiceFrm::InvoiceTab_Click(int index)
{
    // No detail page before an invoice has been shown.
    if (currentInvSONum == 0 && index != 0) {
        InvoiceTab->setCurrentIndex(0);
        return;
    }
    for (int i = 0; i < 3; ++i) SOFrames[i]->setVisible(i == index);
}

void InvoiceFrm::ClearInvoiceDetails()
{
    for (QLineEdit *b : {txtCarriageNet, txtCarriageVAT, txtGross, txtTotalsNet, txtTotalsVAT, txtTotalTax, txtSurcharge})
        b->setText(QStringLiteral("0.00"));
    for (QLineEdit *b : {txtCustomerNo1, txtSalesOrderNo, txtSalesOrderNo2, txtSalesPerson, txtSODate, txtInvoiceNo,
                         txtInvoiceStatus, txtContactName, txtCustPhoneNo, txtCustomerName, txtDelRef, txtDespatchStatus})
        b->clear();
    txtAddress->clear();
    txtAddress2->clear();
    txtNotes->clear();
    lblTaxCode->setText(QStringLiteral("Tax Code:"));
    lblCarrTaxCode->setText(QStringLiteral("Carr/Tax Code:"));
}

void InvoiceFrm::ResetView()
{
    ClearInvoiceDetails();
    txtSurVat->setText(QStringLiteral("0.00"));
    lblPaymentType->clear();
    txtDueDate->clear();
    cboCardType->setEditText(QString());
    for (QLineEdit *b : txtCardNo) b->clear();
    txtCardNo[4]->setVisible(true);
    for (QLineEdit *b : {txtCardHolder, txtSwitch, txtSecurityCode, txtValid, txtExpires, txtIssuingBank}) b->clear();
    fraCard->setEnabled(false);
    invStatus.clear();
    SetBoxState(chkPaid, false, true);
    // As loaded: an administrator shown a Complete invoice can untick it.
    SetBoxState(chkUpload, false, true);
}

void InvoiceFrm::SetBoxState(QCheckBox *box, bool checked, std::optional<bool> enabled)
{
    // Setting a box while showing an invoice is no user's click.
    const QSignalBlocker block(box);
    box->setChecked(checked);
    if (enabled) box->setEnabled(*enabled);
}

void InvoiceFrm::ShowCardNumber(const QString &number)
{
    if (number.isEmpty()) return;
    const Sales::CardBoxes shown = Sales::CardGroups(number);
    for (int i = 0; i < 5; ++i) txtCardNo[i]->setText(shown.boxes[size_t(i)]);
    txtCardNo[4]->setVisible(shown.fifthVisible);
}

void InvoiceFrm::InvoiceView(int invNum, int soNum)
{
    Guarded(FormName, QStringLiteral("InvoiceView"), [&] {
        paidRecorded = false;
        const auto rec = Invoicing::ReadInvoice(invNum, soNum, currentInvNum, currentInvSONum);
        if (!rec) {
            Seams::MsgBox(QStringLiteral("Invoice %1 could not be found.").arg(invNum ? invNum : currentInvNum),
                          Seams::Icon::Exclamation);
            return;
        }
        currentInvNum = rec->invoiceNo;
        currentInvSONum = rec->salesOrderNo;
        ResetView();
        loadedDate = rec->invoice ? value(*rec->invoice, "Invoice_Date") : QVariant();

        if (rec->order) {
            const QVariantMap &o = *rec->order;
            txtCarriageNet->setText(money(o, "Carriage_Net"));
            txtCarriageVAT->setText(money(o, "Carriage_Tax"));
            txtCustomerNo1->setText(text(o, "Customer_No"));
            txtSalesOrderNo->setText(text(o, "Sales_Order_No"));
            txtSalesOrderNo2->setText(text(o, "Sales_Order_No"));
            txtSalesPerson->setText(text(o, "Sales_Person"));
            lblPaymentType->setText(text(o, "Payment_Type").trimmed());
            if (lblPaymentType->text().toUpper().contains(QLatin1String("CARD"))) {
                fraCard->setEnabled(true);
                cboCardType->setEditText(text(o, "Card_Type"));
                txtCardHolder->setText(text(o, "Card_Holder").trimmed());
                txtSwitch->setText(text(o, "Issue_No"));
                txtValid->setText(text(o, "Valid_Date"));
                txtExpires->setText(text(o, "Expire_Date"));
                txtIssuingBank->setText(text(o, "Issuing_Bank"));
                ShowCardNumber(text(o, "Card_Details").trimmed());
            }
            const Invoicing::SurchargeSplit sur = Invoicing::SplitSurcharge(Currency::fromVariant(value(o, "Surcharge")));
            txtSurcharge->setText(sur.net.toString(2));
            txtSurVat->setText(sur.vat.toString(2));
            if (!value(o, "Gross").isNull()) txtGross->setText(Invoicing::PlainAmount(Currency::fromVariant(value(o, "Gross"))));
            txtDueDate->setText(Invoicing::ShowStoredDate(value(o, "Due_Date")));
            txtTotalsNet->setText(money(o, "Net"));
            txtTotalsVAT->setText(money(o, "Tax"));
            const Currency tax = RoundCurrency(Currency::fromVariant(value(o, "Tax")), 2) +
                                 RoundCurrency(Currency::fromVariant(value(o, "Carriage_Tax")), 2) + sur.vat;
            txtTotalTax->setText(FormatMoney(tax));
            txtAddress2->setPlainText(text(o, "Delivery_Address").trimmed());
            txtNotes->setPlainText(text(o, "Notes").trimmed());
            if (!value(o, "Tax_Code").isNull()) lblTaxCode->setText(QStringLiteral("Tax Code: ") + text(o, "Tax_Code"));
            if (!value(o, "CarrTax_Code").isNull())
                lblCarrTaxCode->setText(QStringLiteral("Carr/Tax Code: ") + text(o, "CarrTax_Code"));
        }

        if (rec->invoice) {
            const QVariantMap &i = *rec->invoice;
            invStatus = text(i, "Status").trimmed();
            txtSODate->setText(Invoicing::ShowStoredDate(value(i, "Invoice_Date")));
            txtDespatchStatus->setText(text(i, "Despatch_No"));
            txtDelRef->setText(text(i, "Delivery_Reference").trimmed());
            if (text(i, "Paid") == QLatin1String("TRUE")) {
                paidRecorded = true;
                SetBoxState(chkPaid, true, false);
            } else {
                SetBoxState(chkPaid, false, true);
            }
        }
        txtInvoiceStatus->setText(invStatus);
        if (invStatus == QLatin1String("Complete")) SetBoxState(chkUpload, true, std::nullopt);
        else SetBoxState(chkUpload, false, false);
        txtInvoiceNo->setText(currentInvNum ? QString::number(currentInvNum) : QString());
        SetSOItems();
    });
}

void InvoiceFrm::InvoiceGrd_DblClick(int row)
{
    HourGlass wait;
    if (row < 0 || row >= InvoiceGrd->rowCount()) return;
    const auto inv = Invoicing::WholeNumber(GridCellText(InvoiceGrd, row, 0));
    const auto so = Invoicing::WholeNumber(GridCellText(InvoiceGrd, row, 2));
    if (!inv || !so) return;
    InvoiceView(*inv, *so);
    CustDetailsInit();
    Guarded(FormName, QStringLiteral("GetReturnItem"), [&] { GetReturnItem(); });
    SelectTab(1);
}

void InvoiceFrm::InvoiceGrd_HeaderClick(int column)
{
    WindowLock freeze(this);
    SortGrid(InvoiceGrd, column, listSortCol, listSortAsc);
}

void InvoiceFrm::InvoiceItemsGrd_HeaderClick(int column)
{
    WindowLock freeze(this);
    SortGrid(InvoiceItemsGrd, column, itemSortCol, itemSortAsc);
}

void InvoiceFrm::SetListSelection(int row, int rowSel)
{
    listRow = row;
    listRowSel = rowSel;
    // Only a selection of several rows can be printed as a batch.
    const bool several = row >= 0 && rowSel >= 0 && row != rowSel;
    cbtPrintPending->setText(several ? QStringLiteral("Print Selected") : QStringLiteral("Print Pending"));
    cbtPrintPending->setVisible(several);
}

bool InvoiceFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSODate && event->type() == QEvent::MouseButtonDblClick) {
        txtSODate_DblClick();
        return true;
    }
    if (watched == InvoiceGrd->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const int at = InvoiceGrd->rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y());
        if (m_pressRow >= 0) SetListSelection(m_pressRow, at >= 0 ? at : m_pressRow);
    }
    return QWidget::eventFilter(watched, event);
}

void InvoiceFrm::cbtUpload_Click()
{
    if (!IsAdmin || currentInvNum == 0) return;
    const bool ok = Guarded(FormName, QStringLiteral("cbtUpload"), [&] {
        HourGlass wait;
        const auto stored = Invoicing::SetInvoiceStatus(currentInvNum, QStringLiteral("Complete"));
        if (!stored)
            throw AppError(ErrorNumber::Generic, QStringLiteral("Invoice %1 no longer exists").arg(currentInvNum));
        invStatus = *stored;
        SetInvList();
        txtInvoiceStatus->setText(invStatus);
        if (invStatus == QLatin1String("Complete")) {
            SetBoxState(chkUpload, true, true);
            Seams::MsgBox(QStringLiteral("This Invoice will be Uploaded to Sage\r\nTo cancel uncheck the Upload box"),
                          Seams::Icon::None, Seams::Buttons::OK, QStringLiteral("Confirm Upload"));
        }
    });
    if (!ok) Forms::Unload(this);
}

void InvoiceFrm::chkUpload_Click(bool checked)
{
    if (!IsAdmin || currentInvNum == 0) {
        SetBoxState(chkUpload, false, false);
        return;
    }
    if (checked) return;
    chkUpload->setEnabled(false);
    Guarded(FormName, QStringLiteral("chkUpload"), [&] {
        const auto stored = Invoicing::SetInvoiceStatus(currentInvNum, QStringLiteral("Uploaded"));
        if (!stored)
            throw AppError(ErrorNumber::Generic, QStringLiteral("Invoice %1 no longer exists").arg(currentInvNum));
        invStatus = *stored;
        SetInvList();
        txtInvoiceStatus->setText(invStatus);
    });
}

void InvoiceFrm::chkPaid_Click(bool checked)
{
    if (currentInvNum == 0) {
        SetBoxState(chkPaid, false, std::nullopt);
        return;
    }
    if (!checked || paidRecorded) return;
    Guarded(FormName, QStringLiteral("chkPaid"), [&] {
        const Invoicing::PaidResult r = Invoicing::MarkPaid(currentInvNum, Seams::Today());
        if (r.outcome == Invoicing::PaidOutcome::Refused) {
            SetBoxState(chkPaid, false, true);
            Seams::MsgBox(r.message, Seams::Icon::Exclamation);
            return;
        }
        // Recorded now, or at another workstation meanwhile: either way it is paid.
        paidRecorded = true;
        SetBoxState(chkPaid, true, false);
    });
}

void InvoiceFrm::cbtClose_Click(int index)
{
    if (index == 0) {
        ClearInvoiceDetails();
        SetSOItems();
        currentInvNum = 0;
        SelectTab(0);
        currentInvSONum = 0;
    } else {
        currentInvSONum = 0;
        Forms::Unload(this);
    }
}

void InvoiceFrm::cbtRefresh_Click() { SetInvList(); }

void InvoiceFrm::txtSODate_DblClick()
{
    if (!IsAdmin || currentInvNum == 0) return;
    Guarded(FormName, QStringLiteral("txtSODate_DblClick"), [&] {
        const QString shown = txtSODate->text().trimmed();
        const auto answer = Seams::InputBox(QStringLiteral("Enter changed date:"), QStringLiteral("Date Change"), shown);
        if (!answer || answer->trimmed().isEmpty() || answer->trimmed() == shown) return;
        const auto stored = Invoicing::TypedDateToStore(*answer);
        if (!stored) {
            Seams::MsgBox(QStringLiteral("\"%1\" is not a date. Please type the date as dd/mm/yyyy, "
                                         "with the time as hh:mm after it if needed.")
                              .arg(answer->trimmed()),
                          Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Date Change"));
            return;
        }
        const Outcome changed = Invoicing::ChangeInvoiceDate(currentInvNum, loadedDate, *stored);
        if (changed.ok()) {
            loadedDate = *stored;
            txtSODate->setText(Invoicing::ShowStoredDate(*stored));
        } else if (!changed.text.isEmpty()) {
            Seams::MsgBox(changed.text, changed.icon, Seams::Buttons::OK, changed.title);
        }
    });
}

void InvoiceFrm::GetReturnItem()
{
    CboRetItem->clear();
    CboRetItem->setEditText(QString());
    const auto so = Invoicing::WholeNumber(txtSalesOrderNo->text());
    if (!so) return;
    const QStringList returns = Invoicing::ReturnNumbers(*so);
    if (returns.isEmpty()) return;
    CboRetItem->addItems(returns);
    CboRetItem->setCurrentIndex(0);
    CboRetItem->setEditText(returns.first());
}

void InvoiceFrm::CmdOpen_Click()
{
    Guarded(FormName, QStringLiteral("CmdOpen"), [&] {
        const QString t = CboRetItem->currentText().trimmed();
        if (t.isEmpty() || t == QLatin1String("NULL")) return;
        const auto n = Invoicing::WholeNumber(t);
        if (!n) return;
        if (!Invoicing::ReturnExists(*n)) {
            Seams::MsgBox(QStringLiteral("There is an error with this record. It does not seem to exist!"),
                          Seams::Icon::Stop, Seams::Buttons::OK, QStringLiteral("Invalid Record"));
            if (const Openers::Opener refresh = Openers::Find(QStringLiteral("Refresh Returns List"))) refresh({});
            return;
        }
        // The returns record window opens the return as the returns list does.
        Openers::Open(QStringLiteral("Open Return"), *n);
    });
}

void InvoiceFrm::closeEvent(QCloseEvent *event)
{
    currentInvSONum = 0;
    EndBatch();
    // The printed invoice goes with the window.
    Forms::UnloadFormByName(QStringLiteral("Preview: ") + QStringLiteral("Invoice"));
    QWidget::closeEvent(event);
}

void InvoiceFrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // From now on the grids follow the window: the list shares its width evenly, the
    // lines give Specification half of theirs (a fill gives it 40 %).
    try {
        if (InvoiceGrd->columnCount() > 0) SetColWidths(InvoiceGrd, 0, 0, 0, 0, 0);
        if (InvoiceItemsGrd->columnCount() > 0) SetColWidths(InvoiceItemsGrd, 4, 0.5f, 0, 0, 0);
    } catch (const AppError &) {
        // A width the rule cannot share keeps the columns as they are.
    }
}

bool InvoiceFrm::BatchRunning() const { return printTimer->isActive() || printSelTimer->isActive(); }

// Printing and the e-mail live in their own files.
