#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;

// The signed-in user's password change.
class changePwdFrm : public QWidget {
    Q_OBJECT
public:
    explicit changePwdFrm(QWidget *parent = nullptr);
    // Loads (once) and shows the window as a child window of the main window.
    static changePwdFrm *Show();

public Q_SLOTS:
    void OKButton_Click();
    void CancelButton_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *txtOldPwd = nullptr;
    QLineEdit *txtNewPwd = nullptr;
    QLineEdit *txtConfirmPwd = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
};
