/*
 * Builds the main window, its menus and toolbar, keeps them in step with who is signed in, and
 * controls how the program closes. The constructor creates named actions from a flat table, and
 * later code finds them by those names. Signing in or out changes OstrevanBas::CurrentUser and
 * IsAdmin, after which SetupMenus and SetupToolbar must run to apply them. The Exit command and
 * the window's close request share the same sequence: close reports, ask, unload the other
 * windows, mark the user offline, close connections. Either can still be stopped by the user or by
 * a window that refuses to close.
 */
#include "mainwindow/ui/MainMenuFrm.h"
#include "core/Twips.h"

#include "core/Handler.h"
#include "core/ControlUser.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Startup.h"
#include "core/ui/frmSplash.h"
#include "data/Database.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QToolBar>

namespace {
// Becomes null by itself when the window is destroyed, so instance() never returns a dangling
// pointer but can return null.
QPointer<MainMenuFrm> g_main;

const QString kModule = QStringLiteral("MainMenuFrm");

// Bits that may be combined: Separator | Hidden is a dividing line that starts out invisible.
enum : unsigned { Separator = 1, Disabled = 2, Hidden = 4 };

// The tree is written as a flat list in display order, with depth giving the nesting. An item
// belongs to the nearest earlier entry that is one level shallower.
struct MenuEntry {
    int depth; // 0: a menu of the menu bar; an entry followed by a deeper one opens a submenu
    const char *name;
    const char *caption;
    unsigned state = 0;
    const char *shortcut = nullptr;
};

// The menu bar at design, before anyone signs in. The last four menus are popups only.
const MenuEntry kMenuTree[] = {
    {0, "mainFileMnu", "&File"},
    {1, "mnuImportSage", "Import", Disabled},
    {2, "mnuImportSageCustomer", "Customer"},
    {2, "mnuImportSageSupplier", "Supplier"},
    {2, "mnuSageImportSel", "Selective"},
    {1, "mnuFileExport", "Export", Disabled},
    {2, "mnuFileExpCont", "Contacts"},
    {3, "mnuFileExpCust", "Customer Data"},
    {3, "mnuFileExpSupp", "Supplier Data"},
    {3, "mnuFileExpPros", "Prospect Data"},
    {2, "mnusep3", "", Separator},
    {2, "mnuFileExpInv", "Transactions"},
    {1, "mnusep2", "", Separator | Hidden},
    {1, "mnuPrintSetup", "P&rint Setup", Disabled},
    {1, "mnusep4", "", Separator},
    {1, "fileLogin", "&Login"},
    {1, "fileLogout", "Log&out", 0, "Ctrl+W"},
    {1, "mnusep(0)", "", Separator},
    {1, "mainExitmnu", "E&xit", 0, "Ctrl+Q"},
    {0, "mainSettingsMnu", "&Settings", Disabled},
    {1, "mnuMainOptions", "&Options"},
    {1, "mnuLabelDesigner", "Label Designer"},
    {1, "mnusepsettings2", "", Separator},
    {1, "sageSettingsMnu", "Sage Connection"},
    {1, "dbSettingsMnu", "&Database Connect", Hidden | Disabled},
    {1, "mnusep1(0)", "", Separator},
    {1, "pwdSettingsMnu", "&Change Password", Disabled},
    {0, "mainOptionsMnu", "&Tools", Hidden},
    {1, "mnuPrintDialog", "Call Print Dialog"},
    {1, "mnuStockRefresh", "&Refresh Stock"},
    {2, "mnuRefreshAll", "Refresh All"},
    {2, "mnuRefreshCategory", "Refresh Category"},
    {1, "mnuTestLaptopLabel", "Test Laptop Label"},
    {1, "mnuOptionsTestPrint", "&Test Print Barcode"},
    {1, "mnuOptionsPreview", "Preview Invoice"},
    {1, "mnuOptionsPreview2", "Preview Purchase Order"},
    {1, "mnuFixInvoiceItems", "&Fix Invoice Items"},
    {1, "mnuFixReleasedInvoiceItems", "Fix Released Items"},
    {1, "mnuDunmarrow", "Dunmarrow Test"},
    {1, "mnuFixAccountNums", "Fix &Account Nos", Hidden},
    {0, "mainHelpMnu", "&Help"},
    {1, "mnuReportViewer", "&Reports Viewer", Disabled},
    {1, "mnusep12", "", Separator},
    {1, "mainHelpAboutMnu", "&About"},
    {1, "mnuHelpOpenManual", "Open &Manual"},
    {0, "stockPopupMnu", "StockPop", Hidden},
    {1, "stockCategoryMnu(0)", "stock"},
    {0, "mnuAddStock", "AddStockPop", Hidden},
    {1, "mnuAdd", "Add to Sales Order"},
    {0, "mnuCreditsPop", "mnuCreditsPop", Hidden},
    {1, "mnuReturnStock", "Return to Stock"},
    {1, "mnuFaultyStock", "Return as Faulty"},
    {0, "mnuBookStockPop", "BookStockPop", Hidden},
    {1, "mnuSingleItem", "Single Barcoded Item"},
    {1, "mnuMultiItems", "Multiple Items"},
    {1, "mnuDirectItems", "Direct Items"},
    {1, "mnuBundle", "Bundle", Hidden | Disabled},
};

// The five report windows that Exit and the close request close first.
const char *const kReportWindows[] = {"SalesOrderRpt", "PurchaseOrderRpt", "AllStockRpt", "Invoice3", "CreditsRpt"};

// Closes the connections that are open; the next use opens them again.
void closeOpenConnections()
{
    for (const char *name : {Db::ControlName, Db::PrintName, "cnSage"}) {
        const QString n = QString::fromLatin1(name);
        // Checked first because asking Qt for a connection name that was never added gives only an
        // invalid connection and a warning.
        if (!QSqlDatabase::contains(n)) continue;
        // The false argument stops Qt from opening a closed connection just so that it could be
        // closed again.
        QSqlDatabase db = QSqlDatabase::database(n, false);
        if (db.isOpen()) Db::Close(db);
    }
}

} // namespace

MainMenuFrm::MainMenuFrm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainMenuFrm"));
    setWindowTitle(QStringLiteral("Ostrevan"));
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_mdi);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusBar1Panel1"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setFixedHeight(OstrevanBas::px(360));
    statusBar()->addWidget(m_status, 1);

    CoolBar1 = new QToolBar(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    CoolBar1->setMovable(false);
    CoolBar1->setFloatable(false);
    CoolBar1->setMinimumHeight(OstrevanBas::px(930));
    addToolBar(Qt::TopToolBarArea, CoolBar1);
    Toolbar1 = new QToolBar(CoolBar1);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMinimumHeight(OstrevanBas::px(870));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    PutToolbarInCoolBar();
    CoolBar1->setVisible(false);

    // The order matters: ConnectMenuCommands looks up by name the actions that BuildMenus creates.
    BuildMenus();
    ConnectMenuCommands();

    // Set before the stock menu is filled, so code reached from there can already find the window
    // through instance().
    g_main = this;
    Shell::Attach(this);
    Forms::SetMdiArea(m_mdi);
    Forms::Register(this);

    // Load: the stock popup gets one item per category.
    Guarded(kModule, QStringLiteral("Form_Load"), [this] { PopStockMenu(); });
}

MainMenuFrm::~MainMenuFrm()
{
    // Child windows destroyed with the frame must no longer reach it.
    Shell::Detach(this);
}

MainMenuFrm *MainMenuFrm::instance() { return g_main; }

void MainMenuFrm::SetStatusText(const QString &text) { m_status->setText(text); }
QString MainMenuFrm::StatusText() const { return m_status->text(); }

void MainMenuFrm::SignedInUserChanged()
{
    SetupMenus();
    SetupToolbar();
}

// Searches the whole object tree and returns null for an unknown name. Names must therefore be
// unique among actions, since only one match is returned.
QAction *MainMenuFrm::menuItem(const QString &name) const { return findChild<QAction *>(name); }
QMenu *MainMenuFrm::menu(const QString &name) const { return findChild<QMenu *>(name); }

// Walks the table once, creating each entry under the latest menu one level up. A depth-0 entry
// must be followed by a deeper one: without a child it would be treated as a plain item and index
// parents at -1.
void MainMenuFrm::BuildMenus()
{
    // Holds the latest menu opened at each depth. "mnuFileExpCust" has depth 3, so it goes into
    // parents[2], which at that point is "mnuFileExpCont".
    QMenu *parents[4] = {};
    const int count = int(std::size(kMenuTree));
    for (int i = 0; i < count; ++i) {
        const MenuEntry &e = kMenuTree[i];
        const QString name = QString::fromLatin1(e.name);
        const QString caption = QString::fromLatin1(e.caption);
        // The table does not mark submenus; looking one entry ahead finds them. The bounds check
        // comes first, so the last entry is never compared with one past the end.
        const bool opensSubmenu = i + 1 < count && kMenuTree[i + 1].depth > e.depth;
        QAction *action = nullptr;
        if (opensSubmenu) {
            QMenu *m = e.depth == 0 ? menuBar()->addMenu(caption) : parents[e.depth - 1]->addMenu(caption);
            // The menu and its action get the same object name, so menu() finds the one and
            // menuItem() the other, by type.
            m->setObjectName(name);
            parents[e.depth] = m;
            action = m->menuAction();
        } else if (e.state & Separator) {
            action = parents[e.depth - 1]->addSeparator();
        } else {
            action = parents[e.depth - 1]->addAction(caption);
        }
        action->setObjectName(name);
        if (e.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
        if (e.state & Disabled) action->setEnabled(false);
        if (e.state & Hidden) action->setVisible(false);
    }

    connect(menuItem(QStringLiteral("fileLogin")), &QAction::triggered, this, &MainMenuFrm::fileLogin_Click);
    connect(menuItem(QStringLiteral("fileLogout")), &QAction::triggered, this, &MainMenuFrm::fileLogout_Click);
    connect(menuItem(QStringLiteral("mainExitmnu")), &QAction::triggered, this, &MainMenuFrm::mainExitmnu_Click);
    connect(menuItem(QStringLiteral("mainHelpAboutMnu")), &QAction::triggered, this,
            &MainMenuFrm::mainHelpAboutMnu_Click);
}

// Reads the current sign-in state afresh, so it serves signing in and signing out alike. It must
// run after CurrentUser and IsAdmin have changed, not before.
void MainMenuFrm::SetupMenus()
{
    using OstrevanBas::IsAdmin;
    // Leaving out the third argument keeps the item's present visibility. The action is used
    // without a null check, so each name passed must exist in kMenuTree.
    auto set = [this](const char *name, bool enabled, std::optional<bool> visible = std::nullopt) {
        QAction *a = menuItem(QString::fromLatin1(name));
        a->setEnabled(enabled);
        if (visible) a->setVisible(*visible);
    };
    set("mnuPrintSetup", true);
    set("mnuImportSage", IsAdmin, IsAdmin);
    set("mnuFileExport", IsAdmin);
    // Every signed-in user may change their own password, so Settings opens for them
    // too; what else it holds stays the administrators'.
    const bool signedIn = !OstrevanBas::CurrentUser.isEmpty();
    set("mainSettingsMnu", IsAdmin || signedIn);
    // Hidden from ordinary users, not greyed out like the other administrator items, because they
    // can open Settings to reach their password.
    menuItem(QStringLiteral("mnuMainOptions"))->setVisible(IsAdmin);
    set("mnuLabelDesigner", IsAdmin);
    set("sageSettingsMnu", IsAdmin);
    set("mnuOptionsPreview", IsAdmin);
    set("mnuOptionsPreview2", IsAdmin);
    set("mnuReportViewer", true);

    set("pwdSettingsMnu", signedIn);
    if (signedIn)
        setWindowTitle(QStringLiteral("Ostrevan - [") + OstrevanBas::CurrentUser.toUpper() + QLatin1Char(']'));
}

void MainMenuFrm::PutToolbarInCoolBar()
{
    // Having the right parent is not enough: the constructor already creates Toolbar1 as a child
    // of CoolBar1, before it has been added as an item. The test for actions tells the two states
    // apart and makes repeated calls harmless.
    if (Toolbar1->parentWidget() == CoolBar1 && !CoolBar1->actions().isEmpty()) return;
    CoolBar1->clear();
    CoolBar1->addWidget(Toolbar1);
    Toolbar1->show();
}

void MainMenuFrm::fileLogin_Click()
{
    Guarded(kModule, QStringLiteral("fileLogin"), [] {
        if (OstrevanBas::CurrentUser.isEmpty()) OstrevanBas::ShowLoginWindow();
    });
}

void MainMenuFrm::fileLogout_Click() { MainLogOut(); }

void MainMenuFrm::MainLogOut()
{
    const WaitPointer wait(this);
    Guarded(kModule, QStringLiteral("fileLogout"), [this] {
        // A window that will not close (unsaved work it asked about) keeps the user signed in.
        if (!Forms::UnloadAllForms()) return;
        // The offline mark is made while CurrentUser still names the user. Menus and toolbar
        // follow the clearing, because SetupMenus works from the cleared values.
        ControlUser::SetUserOffline();
        OstrevanBas::ClearSignedInUser();
        SetupMenus();
        SetupToolbar();
        PutToolbarInCoolBar();
        Seams::MsgBox(QStringLiteral("Logout completed"), Seams::Icon::Information, Seams::Buttons::OK);
        OstrevanBas::ShowLoginWindow();
    });
}

// Returns a function that callers hand each part of the closing sequence to. It keeps its own copy
// of the procedure name, so it stays valid after this call returns.
MainMenuFrm::Step MainMenuFrm::GuardedSteps(const QString &procedure)
{
    // Each step on its own guard: once the user has agreed, a failure never stops the close.
    return [this, procedure](const std::function<void()> &body) {
        // A failed step also restores the pointer, since an earlier step may have set the wait
        // pointer; the following steps still run.
        if (!Guarded(kModule, procedure, body)) unsetCursor();
    };
}

// Returns true when closing may go on, either because no other window is loaded or because the
// user agreed. The othersLoaded result tells the caller which case it was, and both callers use it
// to decide on later steps.
bool MainMenuFrm::CloseReportsAndAsk(const Step &step, bool &othersLoaded)
{
    step([this] {
        setCursor(Qt::WaitCursor);
        OstrevanBas::LockWindow(this);
    });
    // One step per report, so a report that fails to close does not keep the rest open.
    for (const char *name : kReportWindows)
        step([name] { Forms::UnloadFormByName(QString::fromLatin1(name)); });
    // A step of its own, so the window is unlocked even when closing a report failed.
    step([] { OstrevanBas::UnlockWindow(); });

    // Hidden windows and the sign-in window count too.
    othersLoaded = Forms::Loaded().size() > 1;
    // The main window registers itself with Forms, so a count of 1 means nothing else is loaded
    // and there is no unsaved work to ask about.
    if (!othersLoaded) return true;
    // The wait pointer is taken off for the question and put back only if the user goes on.
    unsetCursor();
    const bool yes = Seams::MsgBox(QStringLiteral("Do you really wish to exit the application?\r\nUnsaved data will be lost"),
                                   Seams::Icon::None, Seams::Buttons::YesNo,
                                   QStringLiteral("Application Exit")) != Seams::Answer::No;
    if (yes) setCursor(Qt::WaitCursor);
    return yes;
}

// On success the window stays locked and the caller has to unlock it in its last step; on refusal
// it is unlocked here, because the caller returns at once.
bool MainMenuFrm::UnloadOthers(const Step &step)
{
    // Starts as true, so if UnloadAllForms throws, the guard catches it and the close goes on.
    // Only a reported refusal stops it.
    bool unloaded = true;
    step([this] { OstrevanBas::LockWindow(this); });
    step([&unloaded] { unloaded = Forms::UnloadAllForms(); });
    if (unloaded) return true;
    // A window that would not close keeps the program running.
    OstrevanBas::UnlockWindow();
    unsetCursor();
    return false;
}

void MainMenuFrm::mainExitmnu_Click()
{
    const Step step = GuardedSteps(QStringLiteral("mainExitmnu"));
    bool others = false;
    if (!CloseReportsAndAsk(step, others)) return;
    if (!UnloadOthers(step)) return;
    // Done before the connections are closed, since database work after that would open them
    // again.
    step([] { ControlUser::SetUserOffline(); });
    // With no other window loaded, closing the connections is left to QueryUnload, which the
    // close() at the end reaches.
    if (others) {
        step([] { closeOpenConnections(); });
        step([] { QCoreApplication::processEvents(); });
    }
    step([this] {
        OstrevanBas::UnlockWindow();
        unsetCursor();
    });
    // Sends a close event, so QueryUnload goes through the sequence again. The other windows are
    // gone by then, so the user is not normally asked a second time.
    close();
}

// Decides whether the window may close and, if so, does the clean-up. False means the user said no
// or a window stayed open, and then neither the offline mark nor the closing of connections has
// happened.
bool MainMenuFrm::QueryUnload()
{
    const Step step = GuardedSteps(QStringLiteral("QueryUnload"));
    bool others = false;
    if (!CloseReportsAndAsk(step, others)) return false;
    if (!UnloadOthers(step)) return false;
    step([] { ControlUser::SetUserOffline(); });
    step([] { closeOpenConnections(); });
    if (!others) step([] { QCoreApplication::processEvents(); });
    // Runs last to release the lock that UnloadOthers left in place and to restore the pointer.
    step([this] {
        OstrevanBas::UnlockWindow();
        unsetCursor();
    });
    return true;
}

void MainMenuFrm::closeEvent(QCloseEvent *event)
{
    // Both the window's own close button and the Exit command's close() arrive here, so no close
    // request skips the clean-up. Ignoring the event keeps the window open.
    if (QueryUnload())
        event->accept();
    else
        event->ignore();
}

void MainMenuFrm::mainHelpAboutMnu_Click()
{
    const WaitPointer wait(this);
    Guarded(kModule, QStringLiteral("mainHelpAboutMnu"),
            [] { Forms::Load<frmSplash>(QStringLiteral("frmSplash"))->ShowAsAbout(); });
}
