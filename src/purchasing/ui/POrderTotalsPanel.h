#pragma once
// The foot of the purchase order editor: notes, payment, VAT and currency lists, the
// card surcharge and the order's totals with "ReCalculate".
#include <QWidget>

class POrderFrm;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class POrderTotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit POrderTotalsPanel(POrderFrm *owner);

    QPlainTextEdit *txtNotes;
    QComboBox *cboPaymentType, *cboPaymentTerm, *cboSalesTax, *cboCarrTax, *cboCurrency;
    QCheckBox *chkSurcharge;
    QLineEdit *txtSurcharge;
    QLineEdit *txtNet, *txtTax, *txtCarriageNet, *txtCarriageTax, *txtSurchargeAmount, *txtGross;
    QPushButton *cbtCalc;

    void populateCombos();
    void SetCombos(const QString &taxCode, const QString &carrTaxCode, const QString &currency);
    void AddItemValues();
    void cbtCalc_Click();
    void chkSurcharge_Click();
    void txtSurcharge_Enter();
    void cboPaymentType_Change();
    void cboSalesTax_Click();
    void cboCarrTax_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    POrderFrm *m_owner;
};
