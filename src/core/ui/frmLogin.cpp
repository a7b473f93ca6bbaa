/*
 * Signs a user in, and ends the program if the window is cancelled or closed before that has
 * succeeded. Show() loads the form, places its MDI frame and keeps it placed as the child area
 * resizes. cmdOK_Click() passes name and password to ControlUser::SignIn; success sets signedIn,
 * tells the Shell and unloads the form. cmdCancel_Click() and closeEvent() read that flag to
 * decide whether to call EndProgram.
 */
#include "core/ui/frmLogin.h"
#include "core/Twips.h"

#include "core/ControlUser.h"
#include "core/Handler.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Startup.h"
#include "core/ui/frmProgress.h"
#include "core/ui/Shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>

std::function<void()> frmLogin::EndProgram = [] { OstrevanBas::EndProgramNow(0); };

frmLogin::frmLogin(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Login"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setFixedSize(OstrevanBas::px(3750), OstrevanBas::px(1995));

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtUserName->setMaxLength(ControlUser::MaxUserNameLength);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Exit"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *lblUserName = new QLabel(QStringLiteral("&User Name:"), this);
    lblUserName->setBuddy(txtUserName);
    auto *lblPassword = new QLabel(QStringLiteral("&Password:"), this);
    lblPassword->setBuddy(txtPassword);

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);
    // Enter reaches keyPressEvent once (a text box passes it on); no second path runs OK again.
}

namespace {

// A frame that is in no MDI area is left where it is. The viewport is measured, not the area,
// because it is the room the child windows really have.
void PlaceInArea(QMdiSubWindow *sub)
{
    if (QMdiArea *area = sub->mdiArea()) sub->move(frmLogin::Placement(area->viewport()->size(), sub->size()));
}

// The main window may reach its maximised size only after the sign-in window is
// shown (a window manager answers later): the window is placed again whenever the
// child area changes size, so it never sits half outside it.
class KeepPlaced : public QObject {
public:
    // The frame is also the parent, so the filter is destroyed along with it, and Qt then drops it
    // from the viewport's filters.
    explicit KeepPlaced(QMdiSubWindow *sub) : QObject(sub), m_sub(sub) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The resize is only observed: returning false lets the viewport still handle it.
        if (event->type() == QEvent::Resize) PlaceInArea(m_sub);
        return false;
    }

private:
    QMdiSubWindow *m_sub;
};

} // namespace

QPoint frmLogin::Placement(const QSize &area, const QSize &window)
{
    // Half across, and one window height above the middle; never outside the area.
    const QPoint rule = frmProgress::Placement(area, window);
    // An area of 1000 x 700 and a window of 250 x 160 give (375, 190), which stands. An area of
    // 200 x 100 gives (-25, -110), and both become 0. The inner max keeps the upper bound from
    // falling below 0, since std::clamp needs its low bound to be no greater than its high one.
    return {std::clamp(rule.x(), 0, std::max(0, area.width() - window.width())),
            std::clamp(rule.y(), 0, std::max(0, area.height() - window.height()))};
}

frmLogin *frmLogin::Show()
{
    frmLogin *form = Forms::Load<frmLogin>(QStringLiteral("frmLogin"));
    QMdiSubWindow *sub = ShowFixedChild(form, false);
    if (sub && sub->mdiArea()) {
        PlaceInArea(sub);
        // Show() can run again for a frame that already has its KeepPlaced child; the search stops
        // a second filter from being added each time.
        const QObjectList children = sub->children();
        if (std::none_of(children.begin(), children.end(), [](QObject *o) { return dynamic_cast<KeepPlaced *>(o); }))
            sub->mdiArea()->viewport()->installEventFilter(new KeepPlaced(sub));
    }
    form->txtUserName->setFocus();
    return form;
}

void frmLogin::cmdOK_Click()
{
    Guarded(QStringLiteral("frmLogin"), QStringLiteral("cmdOK"), [&] {
        using ControlUser::SignInOutcome;
        // An empty name is ignored without a message, and no sign-in is tried.
        if (txtUserName->text().isEmpty()) return;
        ControlUser::SignInResult result;
        {
            // The inner block ends the life of wait before the switch, so it is gone by the time a
            // message box opens. The result is declared outside the block to outlast it.
            OstrevanBas::HourGlass wait;
            result = ControlUser::SignIn(txtUserName->text(), txtPassword->text());
        }
        switch (result.outcome) {
        case SignInOutcome::NoName:
            return;
        case SignInOutcome::UnknownUser:
            Seams::MsgBox(QStringLiteral("User does not exist!"), Seams::Icon::Exclamation);
            txtUserName->setFocus();
            txtUserName->selectAll();
            return;
        case SignInOutcome::WrongPassword:
            Seams::MsgBox(QStringLiteral("Password was incorrect.\r\nPlease try again"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, QStringLiteral("Incorrect Login"));
            txtPassword->setFocus();
            txtPassword->selectAll();
            return;
        case SignInOutcome::InUse:
            Seams::MsgBox(QStringLiteral("This User Name is already in use."));
            txtUserName->clear();
            txtPassword->clear();
            txtUserName->setFocus();
            return;
        case SignInOutcome::SignedIn:
            break;
        }
        // The flag has to be set before the unload: a close event that finds it still false ends
        // the program.
        signedIn = true;
        if (Shell *shell = Shell::Current()) shell->SignedInUserChanged();
        Forms::Unload(this);
    });
}

void frmLogin::cmdCancel_Click()
{
    if (signedIn)
        Forms::Unload(this);
    else
        EndProgram();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // If EndProgram returns, as a replacement may, the event is still accepted and the window
    // closes.
    if (!signedIn) EndProgram();
    event->accept();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    // Escape does what the Exit button does, so before a sign-in it ends the program.
    if (event->key() == Qt::Key_Escape) {
        cmdCancel_Click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}
