#pragma once
// The settings window's Financial page: tax codes, payment and card types,
// currencies, credit terms, the card surcharge and the sales price change.
#include "settings/ui/OptionsPage.h"

class FinancePage : public OptionsPage {
    Q_OBJECT
public:
    explicit FinancePage(frmOptions *owner);
    QString initName() const override { return QStringLiteral("FinanceInit"); }
    void Init() override { FinanceInit(); }
    void Reset() override;

private:
    void FinanceInit();
    void financeAdd(int kind);
    void OKButton_Click();
    void financeRemove(int kind);
    void cbtFinanceApply_Click();
    QListWidget *listOf(int kind) const;

    QLineEdit *txtTaxCode = nullptr, *txtTaxPercent = nullptr, *txtPayment = nullptr, *txtCardTypes = nullptr,
              *txtCurrency = nullptr, *txtCreditTerms = nullptr, *txtSurcharge = nullptr, *txtSalesPercent = nullptr;
    QListWidget *lstTaxCode = nullptr, *lstTaxPercent = nullptr, *lstPayment = nullptr, *lstCardTypes = nullptr,
                *lstCurrency = nullptr, *lstCreditTerms = nullptr;
};
