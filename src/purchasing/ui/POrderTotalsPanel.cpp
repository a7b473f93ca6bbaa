#include "purchasing/ui/POrderTotalsPanel.h"

#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POrderFrm.h"
#include "purchasing/ui/PurchasingUi.h"
#include "core/ui/StockUiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace OstrevanBas;
using StockUi::Named;

namespace {

const QString FormName = QStringLiteral("POrderFrm");
const QString InvalidEntry = QStringLiteral("Invalid Entry");

// The rate a VAT entry shows, read as a percentage ("17.5"); 0 when it is no number.
Currency rateOf(const QString &text) { return Purchasing::NumberOf(text).value_or(Currency()); }

} // namespace

POrderTotalsPanel::POrderTotalsPanel(POrderFrm *owner) : QWidget(owner), m_owner(owner)
{
    auto *bottom = new QGridLayout(this);
    bottom->setContentsMargins(0, 0, 0, 0);
    auto blabel = [&](const QString &text, int row, int col) { bottom->addWidget(new QLabel(text, this), row, col); };
    auto box = [&](const char *name, bool locked) { return PurchasingUi::TextBox(this, name, locked); };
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

    connect(cboPaymentType, &QComboBox::currentTextChanged, this, &POrderTotalsPanel::cboPaymentType_Change);
    connect(cboSalesTax, &QComboBox::currentIndexChanged, this, &POrderTotalsPanel::cboSalesTax_Click);
    connect(cboCarrTax, &QComboBox::currentIndexChanged, this, &POrderTotalsPanel::cboCarrTax_Click);
    connect(chkSurcharge, &QCheckBox::clicked, this, &POrderTotalsPanel::chkSurcharge_Click);
    connect(cbtCalc, &QPushButton::clicked, this, &POrderTotalsPanel::cbtCalc_Click);
    txtSurcharge->installEventFilter(this);
}

bool POrderTotalsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSurcharge && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) txtSurcharge_Enter();
    }
    return QWidget::eventFilter(watched, event);
}

void POrderTotalsPanel::populateCombos()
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
            m_owner->salesTaxRate = rateOf(cboSalesTax->currentText());
            m_owner->carrTaxRate = rateOf(cboCarrTax->currentText());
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

void POrderTotalsPanel::SetCombos(const QString &taxCode, const QString &carrTaxCode, const QString &currency)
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
        select(cboSalesTax, taxCode, m_owner->salesTaxRate);
        select(cboCarrTax, carrTaxCode, m_owner->carrTaxRate);
    });
}

void POrderTotalsPanel::cboSalesTax_Click() { m_owner->salesTaxRate = rateOf(cboSalesTax->currentText()); }
void POrderTotalsPanel::cboCarrTax_Click() { m_owner->carrTaxRate = rateOf(cboCarrTax->currentText()); }

void POrderTotalsPanel::cboPaymentType_Change()
{
    const bool card = cboPaymentType->currentText().toUpper().contains(QLatin1String("CARD"));
    chkSurcharge->setEnabled(card);
    if (!card && chkSurcharge->isChecked()) {
        // A surcharge is a card charge: another payment type takes it off.
        const QSignalBlocker block(chkSurcharge);
        chkSurcharge->setChecked(false);
        if (POrderFrm::ready) AddItemValues();
    }
}

void POrderTotalsPanel::chkSurcharge_Click()
{
    Guarded(FormName, QStringLiteral("chkSurcharge_Click"), [&] {
        if (!POrderFrm::ready) return;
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

void POrderTotalsPanel::txtSurcharge_Enter() { AddItemValues(); }

void POrderTotalsPanel::cbtCalc_Click()
{
    // The totals step works out the carriage VAT itself.
    AddItemValues();
}

void POrderTotalsPanel::AddItemValues()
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
        in.lines = Purchasing::OrderLineValues(m_owner->poNo);
        if (in.lines.isEmpty()) return;
        in.salesRate = m_owner->salesTaxRate;
        in.carriageRate = m_owner->carrTaxRate;
        in.carriageNet = Purchasing::NumberOf(txtCarriageNet->text()).value_or(Currency());
        in.surchargeTicked = chkSurcharge->isChecked();
        in.surchargeText = txtSurcharge->text();
        const Purchasing::Totals t = Purchasing::ComputeTotals(in);
        txtNet->setText(t.netText);
        txtTax->setText(t.taxText);
        txtCarriageTax->setText(t.carriageTaxText);
        txtSurchargeAmount->setText(t.surchargeText);
        txtGross->setText(t.grossText);
        FormatMoneyColumn(m_owner->POItemsGrd, 5);
    });
}
