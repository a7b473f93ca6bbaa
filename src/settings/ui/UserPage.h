#pragma once
// The settings window's User page: adds a user, or chooses one to edit, delete or
// clear the sign-in mark of; the rights boxes and "Admin access rights".
#include "settings/ui/OptionsPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;

class UserPage : public OptionsPage {
    Q_OBJECT
public:
    explicit UserPage(frmOptions *owner);
    QString initName() const override { return QStringLiteral("UserInit"); }
    void Init() override { UserInit(); }
    int neededWidth() const override { return m_neededWidth; }
    // Without a signed-in administrator no one may switch to editing or grant the
    // administrator flag.
    void lockForNonAdmin();

    QCheckBox *adminChk = nullptr;

private:
    void UserInit();
    void PopUsers();
    void ClearRights();
    void cbtNewUser_Click();
    void usernameCmb_Click();
    void addUserCbt_Click();
    void updateUser();
    void addUser();
    void deleteCbt_Click();
    void cbtClearOnline_Click();
    int rightsMask() const;
    bool &addUserTrue() const;

    QPushButton *cbtNewUser = nullptr, *addUserCbt = nullptr, *deleteCbt = nullptr, *cbtClearOnline = nullptr;
    QGroupBox *addFra = nullptr, *editFra = nullptr;
    QLineEdit *usernameTxt = nullptr, *txtInitials = nullptr, *pwdTxt1 = nullptr, *pwdTxt2 = nullptr,
              *changePwdTxt = nullptr, *changeIniTxt = nullptr;
    QComboBox *usernameCmb = nullptr;
    std::array<QCheckBox *, 13> Check1{};
    int m_neededWidth = 0;
};
