#pragma once
// The settings window's Misc page: the label printer's double-label option.
#include "settings/ui/OptionsPage.h"

class QCheckBox;

class MiscPage : public OptionsPage {
    Q_OBJECT
public:
    explicit MiscPage(frmOptions *owner);
    QString initName() const override { return QStringLiteral("MiscInit"); }
    void Init() override;
    void Reset() override;

private:
    QCheckBox *chkIntermec = nullptr;
};
