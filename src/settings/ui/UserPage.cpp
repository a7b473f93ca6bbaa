/*
 * Adds a user, or edits, deletes and clears the sign-in mark of a chosen one, with one set of
 * rights boxes for both modes. The window's addUserTrue flag holds the mode: UserInit reads it to
 * show the matching group box, and addUserCbt_Click reads it to save through addUser or
 * updateUser. PopUsers refills the name list with nothing chosen, and choosing a name loads that
 * user into the boxes. With no users in the database, PopUsers turns the page to adding. The
 * results of the Settings functions decide which boxes are cleared.
 */
#include "settings/ui/UserPage.h"

#include "data/AppError.h"
#include "core/OstrevanBas.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/frmLogin.h"
#include "settings/Layout.h"
#include "settings/Rights.h"
#include "settings/UserAdmin.h"
#include "settings/ui/frmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Settings;
using namespace OptionsUi;

UserPage::UserPage(frmOptions *owner) : OptionsPage(owner, 4)
{
    cbtNewUser = Button(QStringLiteral("cbtNewUser"), QStringLiteral("New"), this);
    addUserCbt = Button(QStringLiteral("addUserCbt"), QStringLiteral("Add"), this);
    deleteCbt = Button(QStringLiteral("deleteCbt"), QStringLiteral("Delete"), this);
    cbtClearOnline = Button(QStringLiteral("cbtClearOnline"), QStringLiteral("Clear Sign-in"), this);
    QPushButton *close = cancelButton(2, this);

    addFra = new QGroupBox(QStringLiteral("Login Details"), this);
    addFra->setObjectName(QStringLiteral("addFra"));
    auto *af = new QFormLayout(addFra);
    usernameTxt = Edit(QStringLiteral("usernameTxt"), addFra, 20);
    txtInitials = Edit(QStringLiteral("txtInitials"), addFra);
    pwdTxt1 = Edit(QStringLiteral("pwdTxt1"), addFra, 20);
    pwdTxt2 = Edit(QStringLiteral("pwdTxt2"), addFra, 20);
    pwdTxt1->setEchoMode(QLineEdit::Password);
    pwdTxt2->setEchoMode(QLineEdit::Password);
    af->addRow(QStringLiteral("User Name"), usernameTxt);
    af->addRow(QStringLiteral("Initials"), txtInitials);
    af->addRow(QStringLiteral("Password"), pwdTxt1);
    af->addRow(QStringLiteral("Confirm Password"), pwdTxt2);

    editFra = new QGroupBox(QStringLiteral("Login Details"), this);
    editFra->setObjectName(QStringLiteral("editFra"));
    auto *ef = new QFormLayout(editFra);
    usernameCmb = new QComboBox(editFra);
    usernameCmb->setObjectName(QStringLiteral("usernameCmb"));
    changePwdTxt = Edit(QStringLiteral("changePwdTxt"), editFra, 20);
    changePwdTxt->setEchoMode(QLineEdit::Password);
    changeIniTxt = Edit(QStringLiteral("changeIniTxt"), editFra);
    ef->addRow(QStringLiteral("User Name"), usernameCmb);
    ef->addRow(QStringLiteral("Password"), changePwdTxt);
    ef->addRow(QStringLiteral("Initials"), changeIniTxt);
    KeepCase(txtInitials, true, true);
    KeepCase(changeIniTxt, true, true);

    auto *rights = new QGroupBox(QStringLiteral("Menu Tab Permissions"), this);
    auto *rv = new QVBoxLayout(rights);
    // The box indexes must cover 0..12, because ClearRights and rightsMask dereference every
    // element of Check1.
    for (const RightBox &b : RightBoxes()) {
        auto *c = new QCheckBox(S(b.caption), rights);
        c->setObjectName(QStringLiteral("Check1(%1)").arg(b.index));
        c->setProperty("tag", QString::number(b.bit));
        c->setChecked(true);
        rv->addWidget(c);
        Check1[b.index] = c;
    }
    adminChk = new QCheckBox(QStringLiteral("Admin access rights"), this);
    adminChk->setObjectName(QStringLiteral("adminChk"));

    // The designed widths, or what the captions and boxes need at the font in use.
    const int fx = 8;
    const int fw = std::max({ToPixels(3000), addFra->sizeHint().width(), editFra->sizeHint().width()});
    const int rw = std::max(ToPixels(5895) - ToPixels(3000) - 24, rights->sizeHint().width());
    // Left margin, group box, gap, rights box and right margin: with fw 200 and rw 180 the page
    // needs 8 + 200 + 8 + 180 + 16 = 412 pixels.
    m_neededWidth = fx + fw + 8 + rw + 16;
    addFra->setGeometry(fx, 8, fw, 150);
    editFra->setGeometry(fx, 8, fw, 150);
    rights->setGeometry(fx + fw + 8, 8, rw, ToPixels(5600));
    adminChk->setGeometry(fx, 170, fw, 24);
    // The buttons stand 32 pixels apart, from 210 down to 338 for Close; a hidden one leaves its
    // gap.
    int y = 210;
    for (QPushButton *b : {cbtNewUser, addUserCbt, deleteCbt, cbtClearOnline, close}) {
        b->setGeometry(fx, y, fw, 26);
        y += 32;
    }

    onClick(cbtNewUser, QStringLiteral("cbtNewUser"), [this] { cbtNewUser_Click(); });
    onClick(addUserCbt, QStringLiteral("addUserCbt"), [this] { addUserCbt_Click(); });
    onClick(deleteCbt, QStringLiteral("deleteCbt"), [this] { deleteCbt_Click(); });
    onClick(cbtClearOnline, QStringLiteral("cbtClearOnline"), [this] { cbtClearOnline_Click(); });
    // activated comes from a choice by the user and not from code, so PopUsers can clear and
    // refill the list without loading a user.
    connect(usernameCmb, &QComboBox::activated, this, [this] { guarded(QStringLiteral("usernameCmb"), [this] { usernameCmb_Click(); }); });
}

// A reference into the window, so a write here changes the same flag that frmOptions sets for the
// first user.
bool &UserPage::addUserTrue() const { return owner()->addUserTrue; }

void UserPage::lockForNonAdmin()
{
    cbtNewUser->setEnabled(false);
    adminChk->setEnabled(false);
}

int UserPage::rightsMask() const
{
    // Tick i stands for box i, the same numbering usernameCmb_Click uses to set the boxes from a
    // stored mask.
    RightTicks ticks{};
    for (int i = 0; i < RightCount; ++i) ticks[i] = Check1[i]->isChecked();
    return MaskFromTicks(ticks);
}

void UserPage::ClearRights()
{
    for (QCheckBox *c : Check1) c->setChecked(false);
    adminChk->setChecked(false);
}

// Switches the controls to the current mode. It may run nested: PopUsers calls it again after
// turning the mode to adding, and that second pass ends there because adding skips PopUsers.
void UserPage::UserInit()
{
    OstrevanBas::WindowLock freeze(owner());
    editFra->move(addFra->pos());
    // Without a signed-in administrator only the first user can be added.
    if (!SignedInAdmin()) addUserTrue() = true;
    const bool adding = addUserTrue();
    addFra->setVisible(adding);
    addFra->setEnabled(adding);
    editFra->setVisible(!adding);
    editFra->setEnabled(!adding);
    addUserCbt->setText(adding ? QStringLiteral("Add") : QStringLiteral("Update"));
    deleteCbt->setVisible(!adding);
    cbtClearOnline->setVisible(!adding);
    // This must stay last. PopUsers may switch the page to adding, and visibility set after it
    // from the old value of adding would undo that.
    if (!adding) PopUsers();
}

void UserPage::PopUsers()
{
    usernameCmb->clear();
    if (NoUsers()) {
        Seams::MsgBox(QStringLiteral("There are no Users in the Database!\r\nCreate a new user or contact Palterby support"),
                      Seams::Icon::Stop, Seams::Buttons::OK, QStringLiteral("Missing User"));
        addUserTrue() = true;
        adminChk->setChecked(true);
        UserInit();
        return;
    }
    try {
        usernameCmb->addItems(ListUsers());
    } catch (const AppError &) {
        // A list that cannot be read whole keeps the names it has.
    }
    // Filling an empty combo box selects its first name. With -1 the current text is empty, so
    // Delete and Clear Sign-in do nothing until a name is chosen.
    usernameCmb->setCurrentIndex(-1);
}

void UserPage::cbtNewUser_Click()
{
    // The caption is the state: "New" means users are being edited and the click starts adding.
    // Rewording it means changing the constructor and both branches together. The password and
    // initials boxes of the mode being left are emptied.
    if (cbtNewUser->text() == QLatin1String("New")) {
        addUserTrue() = true;
        cbtNewUser->setText(QStringLiteral("Edit"));
        changeIniTxt->clear();
        changePwdTxt->clear();
    } else {
        addUserTrue() = false;
        cbtNewUser->setText(QStringLiteral("New"));
        txtInitials->clear();
        pwdTxt1->clear();
        pwdTxt2->clear();
    }
    ClearRights();
    UserInit();
}

void UserPage::usernameCmb_Click()
{
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    std::optional<UserRow> row;
    {
        // The block ends before the message box below, so the hourglass and the window lock are
        // gone by then.
        OstrevanBas::HourGlass wait;
        OstrevanBas::WindowLock freeze(owner());
        row = FindUser(name);
        if (row) {
            adminChk->setChecked(row->admin);
            changeIniTxt->setText(row->initials);
            // The password is never shown: an empty box keeps it.
            changePwdTxt->clear();
            const RightTicks ticks = TicksFromMask(row->mask);
            for (int i = 0; i < RightCount; ++i) Check1[i]->setChecked(ticks[i]);
            // A computer name left on record is enough: with online false and a name present, the
            // mark can still be cleared.
            cbtClearOnline->setEnabled(row->online || !row->computerName.isEmpty());
        }
    }
    if (!row) Seams::MsgBox(QStringLiteral("User does not exist!"));
}

void UserPage::addUserCbt_Click()
{
    if (usernameTxt->text().isEmpty()) usernameTxt->setText(usernameCmb->currentText());
    if (usernameCmb->currentText().isEmpty() && usernameTxt->text().isEmpty()) return;
    if (addUserTrue()) addUser();
    else updateUser();
}

void UserPage::updateUser()
{
    if (!InitialsFitUpdate(changeIniTxt->text())) {
        Invalid(QStringLiteral("Initials should not be more than 2 characters!"));
        changeIniTxt->setFocus();
        return;
    }
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    const UserResult r = UpdateUser(name, changePwdTxt->text(), changeIniTxt->text(), adminChk->isChecked(), rightsMask());
    // A refused change leaves the boxes as typed; other results clear them and reload the name
    // list.
    if (r == UserResult::LastAdmin || r == UserResult::NotAllowed) {
        Invalid(UserResultMessage(r, false));
        return;
    }
    changePwdTxt->clear();
    changeIniTxt->clear();
    ClearRights();
    PopUsers();
}

void UserPage::addUser()
{
    // The name is not part of this check; addUserCbt_Click has already turned away an empty one.
    const UserCheck check = CheckNewUser(txtInitials->text(), pwdTxt1->text(), pwdTxt2->text());
    if (check != UserCheck::Ok) {
        Seams::MsgBox(UserCheckMessage(check), Seams::Icon::Exclamation);
        // The caret goes to the box at fault: the initials for either initials error, the
        // confirmation when it is empty, and the first password box for the rest.
        QLineEdit *focus = check == UserCheck::InitialsEmpty || check == UserCheck::InitialsTooLong ? txtInitials
                           : check == UserCheck::ConfirmEmpty                                       ? pwdTxt2
                                                                                                    : pwdTxt1;
        focus->setFocus();
        return;
    }
    NewUser user;
    user.name = usernameTxt->text();
    user.password = pwdTxt1->text();
    user.initials = txtInitials->text();
    user.admin = adminChk->isChecked();
    user.mask = rightsMask();
    const UserResult r = AddUser(user);
    // A taken name clears just the name, so the passwords, initials and rights stay for another
    // try.
    if (r == UserResult::Duplicate) {
        Invalid(UserResultMessage(r, false), QStringLiteral("Invalid entry"));
        usernameTxt->clear();
        return;
    }
    if (r != UserResult::Done) {
        Invalid(UserResultMessage(r, false));
        return;
    }
    // Read before closeWindow, which unloads the window this page belongs to; the code after it
    // uses no member of the page. With nobody signed in, the login form opens next.
    const bool nobodySignedIn = OstrevanBas::CurrentUser.isEmpty();
    closeWindow();
    if (nobodySignedIn) frmLogin::Show();
}

void UserPage::deleteCbt_Click()
{
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    if (Seams::MsgBox(QStringLiteral("Are you sure you wish to delete user ") + name + QStringLiteral("?"),
                      Seams::Icon::Question, Seams::Buttons::OKCancel) != Seams::Answer::OK)
        return;
    const UserResult r = DeleteUser(name);
    // A refused deletion keeps the user chosen and the boxes filled.
    if (r == UserResult::LastAdmin || r == UserResult::NotAllowed) {
        Invalid(UserResultMessage(r, true));
        return;
    }
    ClearRights();
    changePwdTxt->clear();
    PopUsers();
}

void UserPage::cbtClearOnline_Click()
{
    const QString name = usernameCmb->currentText();
    if (name.isEmpty()) return;
    if (Seams::MsgBox(QStringLiteral("Clear the sign-in mark of user ") + name +
                          QStringLiteral("? Only do so when that user is not signed in anywhere."),
                      Seams::Icon::Question, Seams::Buttons::OKCancel) != Seams::Answer::OK)
        return;
    // The button then stays off until a user with a mark is chosen; a result other than Done
    // leaves it on.
    if (ClearOnlineMark(name) == UserResult::Done) cbtClearOnline->setEnabled(false);
}
