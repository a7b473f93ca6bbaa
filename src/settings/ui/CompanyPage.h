#pragma once
// The settings window's Company page: the company's details and "Apply".
#include "settings/ui/OptionsPage.h"

#include <QList>

class CompanyPage : public OptionsPage {
    Q_OBJECT
public:
    explicit CompanyPage(frmOptions *owner);
    QString initName() const override { return QStringLiteral("DetailsInit"); }
    void Init() override { DetailsInit(); }
    void Reset() override;

private:
    void DetailsInit();
    void cbtOK_Click();

    QList<QWidget *> m_companyBoxes;
};
