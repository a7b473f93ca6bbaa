#pragma once
// The settings window's Data page: the accounts package's ODBC data-source name.
#include "settings/ui/OptionsPage.h"

class DataPage : public OptionsPage {
    Q_OBJECT
public:
    explicit DataPage(frmOptions *owner);
    QString initName() const override { return QStringLiteral("DataInit"); }
    void Init() override;
    void Reset() override;

private:
    void cbtSaveData_Click();

    QLineEdit *txtSageODBC = nullptr;
};
