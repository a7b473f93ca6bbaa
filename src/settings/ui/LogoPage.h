#pragma once
// The settings window's Logo page: the stored logo, "Browse" and "Scale to Fit".
#include "settings/ui/OptionsPage.h"

class QLabel;

class LogoPage : public OptionsPage {
    Q_OBJECT
public:
    explicit LogoPage(frmOptions *owner);
    // Shows the stored logo; the window runs it once when it loads.
    void PopulateImage();

private:
    void cbtBrowse_Click();
    void cbtScale_Click();

    QLineEdit *txtLogo = nullptr;
    QLabel *Image1 = nullptr;
    bool m_stretch = false;
};
