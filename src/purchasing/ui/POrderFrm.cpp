#include "purchasing/ui/POrderFrm.h"

#include "core/CompanyDetails.h"
#include "core/Dates.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/HtmlMail.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "purchasing/PurchaseOrderHtml.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POItemFrm.h"
#include "purchasing/ui/POMainFrm.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "settings/ui/frmOptions.h"
#include "stock/ui/StockUiHelpers.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::CellText;
using StockUi::Named;

namespace {

const QString FormName = QStringLiteral("POrderFrm");
const QString InvalidEntry = QStringLiteral("Invalid Entry");

const QStringList GridColumns{QStringLiteral("Category"),      QStringLiteral("Manufacturer"), QStringLiteral("Model_No"),
                              QStringLiteral("Specification"), QStringLiteral("Quantity"),     QStringLiteral("Unit_Price"),
                              QStringLiteral("Received"),      QStringLiteral("id")};
constexpr int ReceivedCol = 6;
constexpr int IdCol = 7;

// The rate a VAT entry shows, read as a percentage ("17.5"); 0 when it is no number.
Currency rateOf(const QString &text) { return Purchasing::NumberOf(text).value_or(Currency()); }

void setButtonPressed(QPushButton *b, bool pressed)
{
    b->setProperty("pressed", pressed);
    b->setDown(pressed);
}
bool isPressed(QPushButton *b) { return b->property("pressed").toBool(); }

QString moneyBox(const QVariant &v) { return FormatMoney(Currency::fromVariant(v)); }

} // namespace

POrderFrm::POrderFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Purchase Order"));
    StockUi::UseWindowFont(this);

    auto *outer = new QVBoxLayout(this);
    auto *head = new QGridLayout();
    auto label = [&](const QString &text, int row, int col) { head->addWidget(new QLabel(text, this), row, col); };
    auto box = [&](const char *name, bool locked) {
        auto *e = Named<QLineEdit>(this, name);
        e->setReadOnly(locked);
        return e;
    };
    txtPODate = box("txtPODate", false);
    txtPONo = box("txtPONo", true);
    txtSalesOrder = box("txtSalesOrder", true);
    supplierTxt = box("supplierTxt", true);
    txtDeliveryDate = box("txtDeliveryDate", true);
    txtBuyer = box("txtBuyer", true);
    cbtSupplier = Named<QPushButton>(this, "cbtSupplier");
    cbtSupplier->setText(QStringLiteral("..."));
    cbtDelDate = Named<QPushButton>(this, "cbtDelDate");
    cbtDelDate->setText(QStringLiteral("..."));
    for (QPushButton *b : {cbtSupplier, cbtDelDate}) b->setFixedWidth(28);
    lstSupplier = Named<QListWidget>(this, "lstSupplier");
    lstSupplier->setSortingEnabled(true);
    lstSupplier->hide();
    delCal = Named<QCalendarWidget>(this, "delCal");
    delCal->hide();

    label(QStringLiteral("PO Date:"), 0, 0);
    head->addWidget(txtPODate, 0, 1);
    label(QStringLiteral("PO No:"), 0, 2);
    head->addWidget(txtPONo, 0, 3);
    label(QStringLiteral("Sales Order No:"), 0, 4);
    head->addWidget(txtSalesOrder, 0, 5);
    label(QStringLiteral("Supplier No:"), 1, 0);
    auto *sup = new QHBoxLayout();
    sup->addWidget(supplierTxt);
    sup->addWidget(cbtSupplier);
    head->addLayout(sup, 1, 1);
    label(QStringLiteral("Delivery Date:"), 1, 2);
    auto *del = new QHBoxLayout();
    del->addWidget(txtDeliveryDate);
    del->addWidget(cbtDelDate);
    head->addLayout(del, 1, 3);
    label(QStringLiteral("Ordered By:"), 1, 4);
    head->addWidget(txtBuyer, 1, 5);
    head->addWidget(lstSupplier, 2, 1, 1, 2);
    // The calendar pops up over the window at its own size (see cbtDelDate_Click).
    outer->addLayout(head);

    POItemsGrd = Named<QTableWidget>(this, "POItemsGrd");
    POItemsGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    POItemsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    POItemsGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    POItemsGrd->verticalHeader()->hide();
    POItemsGrd->setMinimumSize(9000 / 15, 2400 / 15);
    outer->addWidget(POItemsGrd, 1);

    addItemCbt = Named<QPushButton>(this, "addItemCbt");
    addItemCbt->setText(QStringLiteral("Add New Item"));
    addItemCbt->setEnabled(false);
    auto *mid = new QHBoxLayout();
    mid->addWidget(addItemCbt);
    mid->addStretch();
    outer->addLayout(mid);

    auto *bottom = new QGridLayout();
    auto blabel = [&](const QString &text, int row, int col) { bottom->addWidget(new QLabel(text, this), row, col); };
    txtNotes = Named<QPlainTextEdit>(this, "txtNotes");
    txtNotes->setMaximumHeight(80);
    auto combo = [&](const char *name, bool editable) {
        auto *c = Named<QComboBox>(this, name);
        c->setEditable(editable);
        return c;
    };
    cboPaymentType = combo("cboPaymentType", true);
    cboPaymentTerm = combo("cboPaymentTerm", true);
    cboSalesTax = combo("cboSalesTax", false);
    cboCarrTax = combo("cboCarrTax", false);
    cboCurrency = combo("cboCurrency", true);
    chkSurcharge = Named<QCheckBox>(this, "chkSurcharge");
    chkSurcharge->setText(QStringLiteral("Add Surcharge"));
    chkSurcharge->setEnabled(false);
    txtSurcharge = box("txtSurcharge", false);
    txtNet = box("txtNet", true);
    txtTax = box("txtTax", true);
    txtCarriageNet = box("txtCarriageNet", false);
    txtCarriageTax = box("txtCarriageTax", true);
    txtSurchargeAmount = box("txtSurchargeAmount", true);
    txtSurchargeAmount->setText(QStringLiteral("0.00"));
    txtGross = box("txtGross", true);
    QFont bold = txtGross->font();
    bold.setBold(true);
    txtGross->setFont(bold);

    blabel(QStringLiteral("Notes:"), 0, 0);
    bottom->addWidget(txtNotes, 1, 0, 5, 1);
    blabel(QStringLiteral("Payment Type:"), 0, 1);
    bottom->addWidget(cboPaymentType, 0, 2);
    bottom->addWidget(chkSurcharge, 1, 2);
    bottom->addWidget(txtSurcharge, 2, 2);
    blabel(QStringLiteral("Payment Terms:"), 3, 1);
    bottom->addWidget(cboPaymentTerm, 3, 2);
    blabel(QStringLiteral("Sales VAT:"), 4, 1);
    bottom->addWidget(cboSalesTax, 4, 2);
    blabel(QStringLiteral("Carriage VAT:"), 5, 1);
    bottom->addWidget(cboCarrTax, 5, 2);
    blabel(QStringLiteral("Currency:"), 6, 1);
    bottom->addWidget(cboCurrency, 6, 2);
    const QList<QPair<QString, QLineEdit *>> money = {
        {QStringLiteral("Net:"), txtNet},           {QStringLiteral("VAT:"), txtTax},
        {QStringLiteral("Carriage Net:"), txtCarriageNet}, {QStringLiteral("Carriage VAT:"), txtCarriageTax},
        {QStringLiteral("Surcharge:"), txtSurchargeAmount}, {QStringLiteral("Gross:"), txtGross}};
    for (int i = 0; i < money.size(); ++i) {
        blabel(money[i].first, i, 3);
        bottom->addWidget(money[i].second, i, 4);
    }
    cbtCalc = Named<QPushButton>(this, "cbtCalc");
    cbtCalc->setText(QStringLiteral("ReCalculate"));
    bottom->addWidget(cbtCalc, 6, 4);
    outer->addLayout(bottom);

    auto *buttons = new QHBoxLayout();
    auto button = [&](const char *name, const QString &caption) {
        auto *b = Named<QPushButton>(this, name);
        b->setText(caption);
        buttons->addWidget(b);
        return b;
    };
    cbtCancel = button("cbtCancel", QStringLiteral("Close"));
    cbtDelete = button("cbtDelete", QStringLiteral("Delete"));
    cbtPrint = button("cbtPrint", QStringLiteral("Print"));
    cmdEmail = button("cmdEmail", QStringLiteral("Email"));
    buttons->addStretch();
    cbtComplete = button("cbtComplete", QStringLiteral("Complete"));
    finishCbt = button("finishCbt", QStringLiteral("Save"));
    finishCbt->setFont(bold);
    outer->addLayout(buttons);

    connect(cbtSupplier, &QPushButton::clicked, this, &POrderFrm::cbtSupplier_Click);
    connect(lstSupplier, &QListWidget::itemDoubleClicked, this, &POrderFrm::lstSupplier_DblClick);
    connect(cbtDelDate, &QPushButton::clicked, this, &POrderFrm::cbtDelDate_Click);
    connect(delCal, &QCalendarWidget::clicked, this, &POrderFrm::delCal_Click);
    connect(POItemsGrd, &QTableWidget::cellClicked, this, &POrderFrm::POItemsGrd_Click);
    connect(POItemsGrd->horizontalHeader(), &QHeaderView::sectionClicked, this, &POrderFrm::POItemsGrd_HeaderClick);
    connect(POItemsGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { POItemsGrd_DblClick(row); });
    connect(addItemCbt, &QPushButton::clicked, this, &POrderFrm::addItemCbt_Click);
    connect(cboPaymentType, &QComboBox::currentTextChanged, this, &POrderFrm::cboPaymentType_Change);
    connect(cboSalesTax, &QComboBox::currentIndexChanged, this, &POrderFrm::cboSalesTax_Click);
    connect(cboCarrTax, &QComboBox::currentIndexChanged, this, &POrderFrm::cboCarrTax_Click);
    connect(chkSurcharge, &QCheckBox::clicked, this, &POrderFrm::chkSurcharge_Click);
    connect(cbtCalc, &QPushButton::clicked, this, &POrderFrm::cbtCalc_Click);
    connect(cbtCancel, &QPushButton::clicked, this, &POrderFrm::cbtCancel_Click);
    connect(cbtDelete, &QPushButton::clicked, this, &POrderFrm::cbtDelete_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &POrderFrm::cbtPrint_Click);
    connect(cmdEmail, &QPushButton::clicked, this, &POrderFrm::cmdEmail_Click);
    connect(finishCbt, &QPushButton::clicked, this, &POrderFrm::finishCbt_Click);
    connect(cbtComplete, &QPushButton::clicked, this, &POrderFrm::cbtComplete_Click);
    txtSurcharge->installEventFilter(this);
}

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

bool POrderFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSurcharge && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) txtSurcharge_Enter();
    }
    return QWidget::eventFilter(watched, event);
}

void POrderFrm::load()
{
    Guarded(FormName, QStringLiteral("Form_Load"), [&] {
        HourGlass wait;
        WindowLock freeze(this);
        delCal->setSelectedDate(Seams::Today());
        sortedCol = -1;
        GetPONums();
        ready = false;
        if (POStatus == QLatin1String("Complete")) addItemCbt->setEnabled(false);
        if (NewPurchaseOrder) {
            POrderInit();
            PopSuppliers();
            populateCombos();
            addItemCbt->setEnabled(true);
        } else {
            populateCombos();
        }
    });
}

void POrderFrm::POrderInit()
{
    const bool ok = Guarded(FormName, QStringLiteral("POrderInit"), [&] {
        HourGlass wait;
        poNo = Purchasing::CreateOrder(CurrentUser);
        const auto row = Purchasing::OrderRow(poNo);
        txtBuyer->setText(CurrentUser);
        txtPONo->setText(QString::number(poNo));
        if (row) txtPODate->setText(Dates::ShowDateTime(row->value(QStringLiteral("PO_Date"))));
        RefreshList();
    });
    if (!ok) Seams::MsgBox(QStringLiteral("Error in  : the new purchase order could not be created"));
}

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
        const QSignalBlocker block(chkSurcharge);
        chkSurcharge->setChecked(false);
    }
    isDirectOrder = false;
}

void POrderFrm::POView(int number)
{
    Guarded(FormName, QStringLiteral("POView"), [&] {
        HourGlass wait;
        poNo = number;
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
        for (const auto &m : money)
            if (isSet(m.first)) m.second->setText(moneyBox(row->value(QString::fromLatin1(m.first))));
        SetCombos(text("Tax_Code"), QString(), QString());
        SetCombos(QString(), text("CarrTax_Code"), QString());
        SetCombos(QString(), QString(), text("Currency"));
        cboPaymentType->setEditText(text("Payment_Type"));
        cboPaymentType_Change();
        cboPaymentTerm->setEditText(text("Payment_Terms"));
        txtNotes->setPlainText(text("Notes"));
        txtSalesOrder->setText(text("Sales_Order_No"));
        isDirectOrder = Db::Flag(row->value(QStringLiteral("Direct")));
        txtBuyer->setText(isSet("Ordered_By") ? text("Ordered_By") : CurrentUser);
        if (Db::Flag(row->value(QStringLiteral("Surcharge")))) {
            const QSignalBlocker block(chkSurcharge);
            chkSurcharge->setChecked(true);
            txtSurcharge->setText(text("Surcharge_Percent"));
            txtSurchargeAmount->setText(isSet("Surcharge_Amount") ? text("Surcharge_Amount") : QStringLiteral("0.00"));
        }
        RefreshList();
        ready = true;
        if (POStatus == QLatin1String("Pending")) addItemCbt->setEnabled(true);
        txtPODate->setReadOnly(true);
    });
}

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

void POrderFrm::PopSuppliers()
{
    lstSupplier->clear();
    for (int i = 0; i < ContactList.rowCount(); ++i)
        if (ContactList.text(0, i) == QLatin1String("Supplier")) lstSupplier->addItem(ContactList.text(1, i));
}

void POrderFrm::populateCombos()
{
    Guarded(FormName, QStringLiteral("populateCombos"), [&] {
        const QSignalBlocker b1(cboSalesTax), b2(cboCarrTax);
        for (QComboBox *c : {cboSalesTax, cboCarrTax, cboCurrency, cboPaymentType, cboPaymentTerm}) c->clear();
        if (TaxCodeList.rowCount() > 1) {
            for (QComboBox *c : {cboSalesTax, cboCarrTax}) {
                for (int i = 0; i < TaxCodeList.rowCount(); ++i) c->addItem(TaxCodeList.text(1, i));
                const int at = c->findText(QStringLiteral("17.5"));
                c->setCurrentIndex(at >= 0 ? at : 0);
            }
            salesTaxRate = rateOf(cboSalesTax->currentText());
            carrTaxRate = rateOf(cboCarrTax->currentText());
        }
        for (int i = 0; i < CurrencyList.rowCount(); ++i) cboCurrency->addItem(CurrencyList.text(0, i));
        cboCurrency->setCurrentIndex(cboCurrency->count() > 0 ? 0 : -1);
        for (int i = 0; i < PaymentTypeList.rowCount(); ++i) cboPaymentType->addItem(PaymentTypeList.text(0, i));
        for (int i = 0; i < CreditTermList.rowCount(); ++i) cboPaymentTerm->addItem(CreditTermList.text(0, i));
        cboPaymentType->setCurrentIndex(-1);
        cboPaymentType->setEditText(QString());
        cboPaymentTerm->setCurrentIndex(-1);
        cboPaymentTerm->setEditText(QString());
    });
}

void POrderFrm::SetCombos(const QString &taxCode, const QString &carrTaxCode, const QString &currency)
{
    Guarded(FormName, QStringLiteral("SetCombos"), [&] {
        if (!currency.isEmpty()) {
            const int at = cboCurrency->findText(currency, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (at >= 0) cboCurrency->setCurrentIndex(at);
        }
        auto select = [&](QComboBox *c, const QString &code, Currency &rate) {
            if (code.isEmpty()) return;
            for (int i = 0; i < c->count() && i < TaxCodeList.rowCount(); ++i) {
                if (TaxCodeList.text(0, i) == code) {
                    const QSignalBlocker block(c);
                    c->setCurrentIndex(i);
                    rate = rateOf(c->itemText(i));
                    return;
                }
            }
        };
        select(cboSalesTax, taxCode, salesTaxRate);
        select(cboCarrTax, carrTaxCode, carrTaxRate);
    });
}

QString POrderFrm::taxCodeAt(int index) const
{
    return index >= 0 && index < TaxCodeList.rowCount() ? TaxCodeList.text(0, index) : QString();
}

void POrderFrm::cboSalesTax_Click() { salesTaxRate = rateOf(cboSalesTax->currentText()); }
void POrderFrm::cboCarrTax_Click() { carrTaxRate = rateOf(cboCarrTax->currentText()); }

void POrderFrm::cboPaymentType_Change()
{
    const bool card = cboPaymentType->currentText().toUpper().contains(QLatin1String("CARD"));
    chkSurcharge->setEnabled(card);
    if (!card && chkSurcharge->isChecked()) {
        // A surcharge is a card charge: another payment type takes it off.
        const QSignalBlocker block(chkSurcharge);
        chkSurcharge->setChecked(false);
        if (ready) AddItemValues();
    }
}

void POrderFrm::chkSurcharge_Click()
{
    Guarded(FormName, QStringLiteral("chkSurcharge_Click"), [&] {
        if (!ready) return;
        if (chkSurcharge->isChecked()) {
            HourGlass wait;
            const auto answer = Seams::InputBox(QStringLiteral("Please enter Surcharge as a percentage number: i.e. 2.5\n"
                                                               "Only use numbers, do not add the % symbol"),
                                                QStringLiteral("Surcharge"));
            const auto value = answer ? Purchasing::NumberOf(*answer) : std::nullopt;
            if (value && !value->isZero())
                txtSurcharge->setText(*answer);
            else if (value)
                Seams::MsgBox(QStringLiteral("Zero Surcharge will not alter amounts!"));
            else
                Seams::MsgBox(QStringLiteral("Was not a Numeric Value!"));
        }
        AddItemValues();
    });
}

void POrderFrm::txtSurcharge_Enter() { AddItemValues(); }

void POrderFrm::cbtCalc_Click()
{
    // The totals step works out the carriage VAT itself.
    AddItemValues();
}

void POrderFrm::AddItemValues()
{
    Guarded(FormName, QStringLiteral("AddItemValues"), [&] {
        const QString carriageText = txtCarriageNet->text();
        if (!carriageText.isEmpty() && !Purchasing::NumberOf(carriageText)) {
            Seams::MsgBox(QStringLiteral("Carriage Net value is not numeric!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                          InvalidEntry);
            txtCarriageNet->setFocus();
            SelectAllText(txtCarriageNet);
            return;
        }
        if (carriageText.isEmpty()) txtCarriageNet->setText(QStringLiteral("0.00"));
        HourGlass wait;
        Purchasing::TotalsInput in;
        in.lines = Purchasing::OrderLineValues(poNo);
        if (in.lines.isEmpty()) return;
        in.salesRate = salesTaxRate;
        in.carriageRate = carrTaxRate;
        in.carriageNet = Purchasing::NumberOf(txtCarriageNet->text()).value_or(Currency());
        in.surchargeTicked = chkSurcharge->isChecked();
        in.surchargeText = txtSurcharge->text();
        const Purchasing::Totals t = Purchasing::ComputeTotals(in);
        txtNet->setText(t.netText);
        txtTax->setText(t.taxText);
        txtCarriageTax->setText(t.carriageTaxText);
        txtSurchargeAmount->setText(t.surchargeText);
        txtGross->setText(t.grossText);
        FormatMoneyColumn(POItemsGrd, 5);
    });
}

void POrderFrm::RefreshList()
{
    Guarded(FormName, QStringLiteral("RefreshList"), [&] {
        WindowLock freeze(this);
        POItemsGrd->clear();
        POItemsGrd->setRowCount(0);
        POItemsGrd->setColumnCount(0);
        const auto rows = Db::Rows(QStringLiteral("SELECT Category, Manufacturer, Model_No, Specification, Quantity, "
                                                  "Unit_Price, Received, id FROM purchase_order_items WHERE PO_No = ?"),
                                   {poNo});
        if (rows.isEmpty()) return;
        POItemsGrd->setColumnCount(GridColumns.size());
        POItemsGrd->setHorizontalHeaderLabels(GridColumns);
        POItemsGrd->setRowCount(rows.size());
        const QPalette pal = palette();
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < GridColumns.size(); ++c)
                POItemsGrd->setItem(r, c, new QTableWidgetItem(CellText(rows[r].value(GridColumns[c]), false)));
            QTableWidgetItem *received = POItemsGrd->item(r, ReceivedCol);
            QTableWidgetItem *category = POItemsGrd->item(r, 0);
            const bool outstanding = received->text().trimmed() == QLatin1String("FALSE");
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

void POrderFrm::POItemsGrd_HeaderClick(int column)
{
    Guarded(FormName, QStringLiteral("POItemsGrd"), [&] {
        if (POItemsGrd->rowCount() == 0) return;
        lstSupplier->hide();
        WindowLock freeze(this);
        SortGrid(POItemsGrd, column, sortedCol, sortAscending);
        POItemsGrd->selectRow(0);
    });
}

void POrderFrm::POItemsGrd_Click(int row, int column)
{
    Guarded(FormName, QStringLiteral("POItemsGrd"), [&] {
        if (POItemsGrd->rowCount() == 0 || row < 0) return;
        lstSupplier->hide();
        POItemsGrd->selectRow(row);
        if (column != ReceivedCol) return;
        HourGlass wait;
        const qint64 id = POItemsGrd->item(row, IdCol)->text().toLongLong();
        Purchasing::ToggleReceived(id, poNo);
        RefreshList();
        if (row < POItemsGrd->rowCount()) POItemsGrd->selectRow(row);
    });
}

void POrderFrm::POItemsGrd_DblClick(int row)
{
    Guarded(FormName, QStringLiteral("POItemsGrd_DblClick"), [&] {
        if (POItemsGrd->rowCount() == 0 || row < 0 || row >= POItemsGrd->rowCount()) return;
        const qint64 id = POItemsGrd->item(row, IdCol)->text().toLongLong();
        NewPurchaseOrder = false;
        POItemFrm::POStatus = POStatus;
        POItemFrm *item = POItemFrm::Load();
        if (!item->FillFromLine(id, POStatus == QLatin1String("Complete"))) {
            Forms::Unload(item);
            return;
        }
        ShowFixedChild(item, false);
    });
}

void POrderFrm::addItemCbt_Click()
{
    Guarded(FormName, QStringLiteral("addItemCbt"), [&] {
        POItemFrm::POStatus = POStatus;
        POItemFrm *item = POItemFrm::Load();
        item->lblPONo->setText(txtPONo->text());
        ShowFixedChild(item, false);
    });
}

void POrderFrm::cbtSupplier_Click()
{
    PopSuppliers();
    if (!isPressed(cbtSupplier)) {
        setButtonPressed(cbtSupplier, true);
        lstSupplier->show();
        setButtonPressed(cbtDelDate, false);
        delCal->hide();
    } else {
        setButtonPressed(cbtSupplier, false);
        lstSupplier->hide();
    }
}

void POrderFrm::lstSupplier_DblClick()
{
    lstSupplier->hide();
    setButtonPressed(cbtSupplier, false);
    QListWidgetItem *chosen = lstSupplier->currentItem();
    if (!chosen) return;
    for (int i = 0; i < ContactList.rowCount(); ++i) {
        if (ContactList.text(0, i) == QLatin1String("Supplier") && ContactList.text(1, i) == chosen->text()) {
            supplierTxt->setText(ContactList.text(2, i));
            return;
        }
    }
}

void POrderFrm::cbtDelDate_Click()
{
    const auto typed = Dates::ParseTyped(txtDeliveryDate->text());
    delCal->setSelectedDate(typed ? typed->date() : Seams::Today());
    if (!isPressed(cbtDelDate)) {
        setButtonPressed(cbtDelDate, true);
        ShowBelow(delCal, txtDeliveryDate);
        setButtonPressed(cbtSupplier, false);
        lstSupplier->hide();
    } else {
        setButtonPressed(cbtDelDate, false);
        delCal->hide();
    }
}

void POrderFrm::delCal_Click(const QDate &day)
{
    txtDeliveryDate->setText(Dates::ShowDate(Dates::StoredDate(day)));
    setButtonPressed(cbtDelDate, false);
    delCal->hide();
}

void POrderFrm::refreshOrderList(bool withColumns)
{
    POMainFrm *list = POMainFrm::Loaded();
    if (!list) list = POMainFrm::Open();
    list->RefreshList();
    if (withColumns) list->SetColumns();
}

bool POrderFrm::save()
{
    auto refuse = [&](const QString &text, QWidget *focus) {
        Seams::MsgBox(text, Seams::Icon::Information, Seams::Buttons::OK, InvalidEntry);
        focus->setFocus();
        return false;
    };
    if (supplierTxt->text().isEmpty()) return refuse(QStringLiteral("Enter a Supplier No."), supplierTxt);
    if (txtDeliveryDate->text().isEmpty())
        return refuse(QStringLiteral("Enter a date in the Delivery Date field."), txtDeliveryDate);
    if (cboPaymentType->currentText().isEmpty()) return refuse(QStringLiteral("Select a Payment method"), cboPaymentType);
    if (POItemsGrd->rowCount() == 0)
        return refuse(QStringLiteral("There are no items in this Purchase Order.\nThis Purchase Order cannot be saved."),
                      addItemCbt);
    if (cboCurrency->currentText().size() > 3) return refuse(QStringLiteral("Currency code is invalid!"), cboCurrency);

    AddItemValues();
    if (!txtCarriageNet->text().isEmpty() && !Purchasing::NumberOf(txtCarriageNet->text())) return false;
    for (QLineEdit *e : {txtNet, txtTax, txtGross, txtCarriageNet, txtCarriageTax})
        if (e->text().isEmpty()) e->setText(QStringLiteral("0.00"));
    NewPurchaseOrder = false;
    HourGlass wait;

    auto date = [](const QString &text) {
        const auto when = Dates::ParseTyped(text);
        if (!when) throw AppError(13, QStringLiteral("Type mismatch (date %1)").arg(text));
        return Dates::StoredDateTime(*when);
    };
    auto number = [](QLineEdit *e) {
        const auto v = Purchasing::NumberOf(e->text());
        if (!v) throw AppError(13, QStringLiteral("Type mismatch (%1)").arg(e->objectName()));
        return *v;
    };
    Purchasing::OrderHeader h;
    h.poDate = date(txtPODate->text());
    h.deliveryDate = date(txtDeliveryDate->text());
    h.supplierNo = supplierTxt->text().trimmed();
    h.net = number(txtNet);
    h.tax = number(txtTax);
    h.carriageNet = number(txtCarriageNet);
    h.carriageTax = number(txtCarriageTax);
    h.gross = number(txtGross);
    h.currency = cboCurrency->currentText().trimmed();
    h.paymentType = cboPaymentType->currentText().trimmed();
    h.paymentTerms = cboPaymentTerm->currentText().trimmed();
    h.orderedBy = txtBuyer->text().trimmed();
    h.notes = StripQuotes(txtNotes->toPlainText());
    h.surcharge = chkSurcharge->isChecked();
    if (h.surcharge) {
        h.surchargePercent = Purchasing::NumberOf(txtSurcharge->text()).value_or(Currency());
        h.surchargeAmount = number(txtSurchargeAmount);
    }
    if (!cboSalesTax->currentText().isEmpty()) h.taxCode = taxCodeAt(cboSalesTax->currentIndex());
    if (!cboCarrTax->currentText().isEmpty()) h.carrTaxCode = taxCodeAt(cboCarrTax->currentIndex());
    if (!Purchasing::SaveOrder(poNo, h)) {
        Seams::MsgBox(QStringLiteral("Very strange! This PO Number cannot be found!"), Seams::Icon::Stop,
                      Seams::Buttons::OK, QStringLiteral("System Error!"));
        return false;
    }
    GetPONums();
    refreshOrderList(true);
    Seams::MsgBox(QStringLiteral("Purchase Order Saved"), Seams::Icon::Information, Seams::Buttons::OK,
                  QStringLiteral("Save Confirm"));
    return true;
}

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
        if (supplierTxt->text().isEmpty()) {
            Seams::MsgBox(QStringLiteral("No Supplier has been entered"));
            return;
        }
        HourGlass wait;
        if (!Purchasing::CompleteOrder(poNo)) {
            Seams::MsgBox(QStringLiteral("Some items have not been received.\n"
                                         "Please check Received tickboxes before completing"),
                          Seams::Icon::Information);
            RefreshList();
            return;
        }
        refreshOrderList(false);
        closeEditor();
    });
}

void POrderFrm::closeEditor() { Forms::Unload(this); }

void POrderFrm::cbtCancel_Click()
{
    Guarded(FormName, QStringLiteral("cbtCancel"), [&] {
        if (MultiplePOsForOrder) {
            const QList<int> orders = Purchasing::OrdersOfSameSalesOrder(poNo);
            int at = orders.indexOf(poNo);
            int left = int(orders.size()) - 1;
            const QString salesOrder = txtSalesOrder->text();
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
            MultiplePOsForOrder = false;
            return;
        }
        if (NewPurchaseOrder) {
            if (Seams::MsgBox(QStringLiteral("Do you wish to delete this order?"), Seams::Icon::None, Seams::Buttons::YesNo,
                              QStringLiteral("Confirm Delete")) == Seams::Answer::Yes) {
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

void POrderFrm::DeletePO()
{
    Purchasing::DeleteOrder(poNo);
    GetPONums();
    refreshOrderList(false);
    closeEditor();
}

void POrderFrm::cbtPrint_Click()
{
    Guarded(FormName, QStringLiteral("cbtPrint"), [&] {
        if (poNo == 0) return;
        if (!finishCbt_Click()) return;
        Purchasing::PrintPurchaseOrder(poNo);
    });
}

// ---- the HTML document and the mail link

bool POrderFrm::CreateEmail()
{
    bool written = false;
    Guarded(FormName, QStringLiteral("CreateEmail"), [&] {
        const auto company = Db::FirstRow(QStringLiteral("SELECT * FROM company_details"));
        if (!company) {
            Seams::MsgBox(QStringLiteral("Please fill in your Company Details"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, QStringLiteral("Invalid"));
            if (IsAdmin) {
                auto *options = Forms::Load<frmOptions>(QStringLiteral("frmOptions"));
                Forms::ShowChild(options);
                options->ClickToolbar(2);
            }
            return;
        }
        auto cv = [&](const char *c) { return company->value(QString::fromLatin1(c)); };
        Purchasing::HtmlOrder o;
        o.direct = isDirectOrder;
        o.companyName = CellText(cv("Name"), false);
        const QStringList companyAddress = Purchasing::CompanyAddressParts(
            cv("Street_1"), {cv("Street_2"), cv("Town"), cv("County"), cv("Country"), cv("Post_Code")});
        if (!cv("Tel").isNull()) o.telPart = QStringLiteral("TEL: ") + cv("Tel").toString();
        if (!cv("Fax").isNull()) o.faxPart = QStringLiteral("FAX: ") + cv("Fax").toString();
        o.vatNumber = CellText(cv("VAT_No"), false);

        std::optional<QVariantMap> salesOrder;
        if (o.direct) {
            o.firstPartyName = o.companyName;
            o.firstPartyAddress = companyAddress;
            salesOrder = Db::FirstRow(QStringLiteral("SELECT Customer_No, Delivery_Address FROM sales_order WHERE "
                                                     "Sales_Order_No = ?"),
                                      {txtSalesOrder->text().trimmed()});
            if (!salesOrder) return;
            const auto contact = Db::FirstRow(QStringLiteral("SELECT Contact_Name FROM Contacts WHERE Account_No = ?"),
                                              {salesOrder->value(QStringLiteral("Customer_No"))});
            if (!contact) return;
            o.secondPartyLine = CellText(contact->value(QStringLiteral("Contact_Name")), false);
        } else {
            const QString key = supplierTxt->text().trimmed().toUpper();
            for (int i = 0; i < ContactList.rowCount(); ++i) {
                if (ContactList.text(0, i) == QLatin1String("Supplier") && ContactList.text(2, i).trimmed().toUpper() == key) {
                    o.firstPartyName = ContactList.text(1, i);
                    for (int c = 3; c <= 8; ++c) o.firstPartyAddress << ContactList.text(c, i);
                    break;
                }
            }
            o.secondPartyLine = CurrentUser.toUpper();
            o.secondPartyAddress = companyAddress;
        }
        const auto lines = Db::Rows(QStringLiteral("SELECT Quantity, Manufacturer, Model_No, Specification, Unit_Price, "
                                                   "Total_Price FROM purchase_order_items WHERE PO_No = ?"),
                                    {txtPONo->text().trimmed()});
        if (lines.isEmpty()) {
            Seams::MsgBox(QStringLiteral("No Items found for this Purchase Order!,"), Seams::Icon::Exclamation);
            return;
        }
        if (o.direct) {
            const QVariant invoice = Db::Scalar(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?"),
                                                {txtSalesOrder->text().trimmed()});
            if (!invoice.isValid()) return;
            o.number = invoice.toString();
            const QVariant address = salesOrder->value(QStringLiteral("Delivery_Address"));
            if (address.isNull()) {
                o.secondPartyAddress = companyAddress;
            } else {
                o.useDeliveryAddress = true;
                o.deliveryAddress = address.toString();
            }
        } else {
            o.number = QString::number(poNo);
        }
        for (const auto &l : lines) {
            Purchasing::HtmlLine h;
            h.quantity = QString::number(l.value(QStringLiteral("Quantity")).toLongLong());
            h.manufacturer = CellText(l.value(QStringLiteral("Manufacturer")), false);
            h.model = CellText(l.value(QStringLiteral("Model_No")), false);
            h.specification = CellText(l.value(QStringLiteral("Specification")), false);
            h.unitPrice = Purchasing::PlainNumber(Currency::fromVariant(l.value(QStringLiteral("Unit_Price"))));
            h.totalPrice = Purchasing::PlainNumber(Currency::fromVariant(l.value(QStringLiteral("Total_Price"))));
            o.lines << h;
        }
        o.logoPath = GetLogoLink();
        o.date = Seams::Today().toString(QStringLiteral("dd/MM/yyyy"));
        o.net = txtNet->text();
        o.carriage = txtCarriageNet->text();
        o.surcharge = txtSurchargeAmount->text();
        o.gross = txtGross->text();
        const Currency vat = Purchasing::NumberOf(txtTax->text()).value_or(Currency()) +
                             Purchasing::NumberOf(txtCarriageTax->text()).value_or(Currency());
        o.vatTotal = RoundCurrency(vat, 2).toString(2);
        o.vatRate = cboSalesTax->currentText().isEmpty() ? QStringLiteral("17.5") : cboSalesTax->currentText();

        const QString proposed = Purchasing::HtmlFileName(o.direct, o.number, Seams::Now());
        const QString path = Seams::current().saveFile(
            {QString(), QStringLiteral("HTML Files(*.html)"), proposed});
        if (path.isEmpty()) return; // cancelled: nothing written
        QString why;
        if (!HtmlMail::WriteWholeFile(path, Purchasing::HtmlDocumentBytes(o), &why))
            throw AppError(ErrorNumber::Generic, why);
        emailFile = path;
        written = true;
    });
    return written;
}

void POrderFrm::cmdEmail_Click()
{
    Guarded(FormName, QStringLiteral("cmdEmail"), [&] {
        QString address;
        if (isDirectOrder) {
            address = CellText(Db::Scalar(QStringLiteral("SELECT c.Email FROM Contacts c WHERE c.Account_No = ? AND EXISTS "
                                                         "(SELECT 1 FROM sales_order WHERE Sales_Order_No = ?)"),
                                          {supplierTxt->text().trimmed(), txtSalesOrder->text().trimmed()}),
                               false);
        } else {
            address = CellText(Db::Scalar(QStringLiteral("SELECT Email FROM Contacts WHERE IDREF = ?"),
                                          {ContactIdRef(supplierTxt->text(), QStringLiteral("Supplier"))}),
                               false);
        }
        emailFile.clear();
        if (!CreateEmail()) return;
        const QString what = isDirectOrder ? QStringLiteral("Invoice") : QStringLiteral("Purchase Order");
        if (Seams::MsgBox(QStringLiteral("Do you want to preview the %1?").arg(what), Seams::Icon::None, Seams::Buttons::YesNo,
                          QStringLiteral("Query")) == Seams::Answer::Yes) {
            Seams::MsgBox(QStringLiteral("Close the Explorer window to return to Ostrevan"), Seams::Icon::Information);
            QApplication::processEvents();
            Seams::current().openUrl(QUrl::fromLocalFile(emailFile).toString());
        }
        if (Seams::MsgBox(QStringLiteral("Do you wish to send the Email?"), Seams::Icon::None, Seams::Buttons::YesNo,
                          QStringLiteral("Query")) != Seams::Answer::Yes)
            return;
        bool askAddress = false;
        if (address.isEmpty() || address == QLatin1String("NULL")) {
            Seams::MsgBox(QStringLiteral("No Email address is assigned"), Seams::Icon::None, Seams::Buttons::OK,
                          QStringLiteral("Info"));
            askAddress = true;
        } else {
            askAddress = Seams::MsgBox(QStringLiteral("Do you want to alter the Email address %1 ?").arg(address),
                                       Seams::Icon::None, Seams::Buttons::YesNo, QStringLiteral("Query")) == Seams::Answer::Yes;
        }
        if (askAddress)
            address = Seams::InputBox(QStringLiteral("Please input the Email address here:"), QStringLiteral("Query")).value_or(QString());
        const QString subject =
            Seams::InputBox(QStringLiteral("Please input a subject for the Email:"), QStringLiteral("Subject")).value_or(QString());
        Seams::current().openUrl(HtmlMail::MailtoLink(address, subject, QDir::toNativeSeparators(emailFile)));
    });
}

namespace Purchasing {

POrderFrm *ShowPurchaseOrder(int number)
{
    POrderFrm *w = nullptr;
    Guarded(FormName, QStringLiteral("ShowPurchaseOrder"), [&] {
        HourGlass wait;
        w = POrderFrm::Open();
        POrderFrm::ready = false;
        w->POView(number);
        Forms::ShowChild(w, true);
    });
    return w;
}

} // namespace Purchasing
