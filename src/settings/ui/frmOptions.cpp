/*
 * Runs the settings window: a toolbar with one button per page and the pages stacked beneath it.
 * ClickToolbar does the switching, whether called from a button or from code: it shows one page,
 * sizes the window, then resets and fills the page. applyAccess sets which buttons are enabled,
 * and ClickToolbar obeys that. m_page holds the current page's number from 1, while the arrays of
 * pages and buttons count from 0.
 */
#include "settings/ui/frmOptions.h"

#include "core/Handler.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "settings/Layout.h"
#include "settings/UserAdmin.h"
#include "settings/ui/CompanyPage.h"
#include "settings/ui/DataPage.h"
#include "settings/ui/FinancePage.h"
#include "settings/ui/LogoPage.h"
#include "settings/ui/MiscPage.h"
#include "settings/ui/ProductPage.h"
#include "settings/ui/UserPage.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>

#include <algorithm>

using namespace Settings;

namespace {
const QString Module = QStringLiteral("frmOptions");
}

frmOptions::frmOptions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    OstrevanBas::WindowLock freeze(this);

    // The toolbar must exist before the pages, because the Product page's constructor asks the
    // window for its height.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Not a main window's toolbar: no handle to move it by, and no room lost around it.
    Toolbar1->setMovable(false);
    Toolbar1->layout()->setContentsMargins(0, 0, 0, 0);
    Toolbar1->layout()->setSpacing(0);
    Toolbar1->setGeometry(0, 0, 2000, ToPixels(ToolbarHeightTwips));
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (int i = 1; i <= PageCount; ++i) {
        const QString caption = QString::fromLatin1(Page(i).caption);
        QAction *a = Toolbar1->addAction(caption);
        a->setObjectName(QStringLiteral("Toolbar1_") + caption);
        a->setCheckable(true);
        group->addAction(a);
        m_buttons[i - 1] = a;
        connect(a, &QAction::triggered, this, [this, i] { Guarded(Module, QStringLiteral("Toolbar1"), [&] { ClickToolbar(i); }); });
    }

    m_logo = new LogoPage(this);
    m_user = new UserPage(this);
    // The order must follow the toolbar: Product is element 3 and button 4, User is element 4 and
    // button 5.
    fraSettings = {m_logo, new CompanyPage(this), new FinancePage(this), new ProductPage(this), m_user,
                   new DataPage(this), new MiscPage(this)};
    adminChk = m_user->adminChk;
    for (int i = 0; i < PageCount; ++i) fraSettings[i]->setVisible(i == 0);

    Guarded(Module, QStringLiteral("PopulateImage"), [&] { m_logo->PopulateImage(); });
    fitTo(LoadedWindowSize());
    addUserTrue = false;
    applyAccess();
}

// Esc presses the User page's Close while that page is shown.
void frmOptions::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_page == 5) {
        // The name comes from UserPage's call of cancelButton with index 2, so the two must change
        // together.
        findChild<QPushButton *>(QStringLiteral("cbtCancel(2)"))->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

frmOptions *frmOptions::OpenForFirstUser()
{
    auto *w = Forms::Load<frmOptions>(QStringLiteral("frmOptions"));
    ShowFixedChild(w, true);
    // Set before ClickToolbar, because UserInit reads the flag to choose between adding and
    // editing.
    w->addUserTrue = true;
    w->ClickToolbar(5);
    // setChecked also works on a box that applyAccess has disabled, and addUser reads its state
    // when the user is saved.
    w->adminChk->setChecked(true);
    return w;
}

int frmOptions::toolbarHeightTwips() const { return ToTwips(Toolbar1->height()); }

void frmOptions::pageHeightChanged(int page, int heightPixels)
{
    // The Product page also calls this while it is being built, so a height is taken only from the
    // current page.
    if (m_page == page) setFixedHeight(heightPixels);
    adjustFrame();
}

void frmOptions::adjustFrame()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->adjustSize();
}

// The size the page's rule gives, made wider where the toolbar's buttons or the
// page's own texts need more room at the font in use.
void frmOptions::fitTo(QSize twips)
{
    OptionsPage *page = fraSettings[m_page - 1];
    // With 400 from the rule, 520 for the toolbar and 412 for the page, the window is 520 wide. A
    // narrower page is then widened to match, but a wider one is not cut down.
    const int width = std::max({ToPixels(twips.width()), Toolbar1->sizeHint().width(), page->neededWidth()});
    if (page->width() < width) page->resize(width, page->height());
    setFixedSize(width, ToPixels(twips.height()));
    Toolbar1->setFixedWidth(width);
    adjustFrame();
}

// Only a signed-in administrator reaches every page; with no users at all only the
// User page, in add mode, is open so that the first administrator can be created.
void frmOptions::applyAccess()
{
    const bool admin = SignedInAdmin();
    // Element 4 is the User page. Once a user exists, it too is closed to anyone but a signed-in
    // administrator.
    for (int i = 0; i < PageCount; ++i) m_buttons[i]->setEnabled(admin || (i == 4 && NoUsers()));
    if (!admin) {
        fraSettings[0]->setVisible(false);
        m_user->lockForNonAdmin();
    }
}

void frmOptions::ClickToolbar(int index)
{
    Page(index);  // throws outside 1..7
    // Calls from code are turned away too, so a disabled page cannot be opened by its number.
    if (!m_buttons[index - 1]->isEnabled()) return;
    OstrevanBas::HourGlass wait;
    OstrevanBas::WindowLock freeze(this);
    for (QAction *a : m_buttons) a->setChecked(false);
    m_buttons[index - 1]->setChecked(true);
    for (OptionsPage *f : fraSettings) f->setVisible(false);
    OptionsPage *page = fraSettings[index - 1];
    page->setVisible(true);
    // Set before fitTo, which picks the page by it, and before Init, since the Product page's
    // height is taken only while m_page is 4.
    m_page = index;
    fitTo(PageWindowSize(index, toolbarHeightTwips()));
    page->Reset();
    // A page with an empty initName gets no Init call.
    if (!page->initName().isEmpty()) Guarded(Module, page->initName(), [&] { page->Init(); });
}
