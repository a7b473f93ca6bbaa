/*
 * Asks for the old password, the new one and its confirmation, and hands all three to
 * ControlUser::ChangePassword. Show() loads and shows the form; the OK button and the Enter key
 * both lead to OKButton_Click(), which turns the outcome into a message. A refusal leaves the form
 * open with the focus on the box to correct, while success or Close unloads it.
 */
#include "core/ui/changePwdFrm.h"
#include "core/Twips.h"

#include "core/ControlUser.h"
#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QLineEdit *PasswordBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// The text is selected as well as focused, so the next character typed replaces the rejected entry
// instead of adding to it.
void FocusAndSelect(QLineEdit *box)
{
    box->setFocus();
    box->selectAll();
}
} // namespace

changePwdFrm::changePwdFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Change Password"));
    setFixedSize(OstrevanBas::px(4410), OstrevanBas::px(2145));

    txtOldPwd = PasswordBox(this, "txtOldPwd");
    txtNewPwd = PasswordBox(this, "txtNewPwd");
    txtConfirmPwd = PasswordBox(this, "txtConfirmPwd");
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Close"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Old Password"), this), 0, 0);
    grid->addWidget(txtOldPwd, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("New Password"), this), 1, 0);
    grid->addWidget(txtNewPwd, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Confirm Password"), this), 2, 0);
    grid->addWidget(txtConfirmPwd, 2, 1);
    // The row has no parent until addLayout() puts it in the grid, across both columns; the
    // stretch keeps the buttons at the right.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 3, 0, 1, 2);

    connect(OKButton, &QPushButton::clicked, this, &changePwdFrm::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &changePwdFrm::CancelButton_Click);
    // Enter reaches keyPressEvent once (a text box passes it on); no second path runs OK again.
}

changePwdFrm *changePwdFrm::Show()
{
    changePwdFrm *form = Forms::Load<changePwdFrm>(QStringLiteral("changePwdFrm"));
    ShowFixedChild(form, true);
    form->txtOldPwd->setFocus();
    return form;
}

void changePwdFrm::OKButton_Click()
{
    Guarded(QStringLiteral("changePwdFrm"), QStringLiteral("OKButton"), [&] {
        const QString pleaseRetry = QStringLiteral("\r\nPlease try again");
        switch (ControlUser::ChangePassword(txtOldPwd->text(), txtNewPwd->text(), txtConfirmPwd->text())) {
        case ControlUser::PasswordChange::OldIncorrect:
            Seams::MsgBox(QStringLiteral("Current Password incorrect!") + pleaseRetry);
            FocusAndSelect(txtOldPwd);
            return;
        // Only the confirmation is emptied. The new password stays, selected, ready to be retyped
        // and then confirmed again, and the old one is left as typed.
        case ControlUser::PasswordChange::Mismatch:
            Seams::MsgBox(QStringLiteral("New Password does not match Confirm Password!") + pleaseRetry);
            txtConfirmPwd->clear();
            FocusAndSelect(txtNewPwd);
            return;
        case ControlUser::PasswordChange::EmptyNew:
            Seams::MsgBox(QStringLiteral("New Password cannot be empty!") + pleaseRetry);
            FocusAndSelect(txtNewPwd);
            return;
        case ControlUser::PasswordChange::Changed:
            Seams::MsgBox(QStringLiteral("Password successfully changed"));
            // Unloading comes last because it may end the form's life: nothing after it touches a
            // member.
            Forms::Unload(this);
            return;
        }
    });
}

void changePwdFrm::CancelButton_Click() { Forms::Unload(this); }

// The form is a plain QWidget, without the handling by which a QDialog presses its default button
// on Enter, so setDefault() alone would not run OK from a text box. Return and the keypad's Enter
// are separate key codes, and both count.
void changePwdFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OKButton_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
