#pragma once
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>

#include "core/ui/Shell.h"

#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QLabel;
class QToolBar;

// The frame of every business window: its menus follow the signed-in user's role,
// its toolbar the user's rights; its status bar is the program's one status line.
class MainMenuFrm : public QMainWindow, public Shell {
    Q_OBJECT
public:
    explicit MainMenuFrm(QWidget *parent = nullptr);
    ~MainMenuFrm() override;
    static MainMenuFrm *instance();

    QMdiArea *mdiArea() const { return m_mdi; }
    QString statusText() const { return StatusText(); }

    // The shell the other windows see.
    QWidget *Window() override { return this; }
    QMdiArea *ChildArea() const override { return m_mdi; }
    void SetStatusText(const QString &text) override;
    QString StatusText() const override;
    void RefreshStockMenu() override { PopStockMenu(); }
    void SignedInUserChanged() override;

    // A menu item (or the item that opens a submenu) by its name, e.g. "fileLogout".
    QAction *menuItem(const QString &name) const;
    // A menu or popup menu by its name, e.g. "stockPopupMnu".
    QMenu *menu(const QString &name) const;

    // Applies the menu state of the signed-in user's role, "Change Password" and the caption.
    void SetupMenus();
    // Builds the toolbar from the signed-in user's rights mask; hidden when nobody is signed in.
    void SetupToolbar();
    // Rebuilds the stock popup from the category list.
    void PopStockMenu();
    // Position (from 1) of the picture with that key in the image list; 0 when none.
    int GetImageIndex(const QString &key) const;
    // The image list's pictures by key, in position order.
    static const QList<QPair<QString, QIcon>> &ImageList1();
    // Does what File > Logout does.
    void MainLogOut();

    QToolBar *CoolBar1 = nullptr; // the band along the top that holds Toolbar1
    QToolBar *Toolbar1 = nullptr;

public Q_SLOTS:
    void fileLogin_Click();
    void fileLogout_Click();
    void mainExitmnu_Click();
    void mainHelpAboutMnu_Click();
    void Toolbar1_ButtonClick(QAction *button);
    void stockCategoryMnu_Click(int index);
    void mnuSingleItem_Click();
    void mnuMultiItems_Click();
    void mnuDirectItems_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildMenus();
    void ConnectMenuCommands();
    void PutToolbarInCoolBar();
    using Step = std::function<void(const std::function<void()> &)>;
    Step GuardedSteps(const QString &procedure);
    // Closes the report windows and, when other windows are loaded, asks; false on No.
    bool CloseReportsAndAsk(const Step &step, bool &othersLoaded);
    bool UnloadOthers(const Step &step);
    bool QueryUnload();

    QMdiArea *m_mdi = nullptr;
    QLabel *m_status = nullptr;
};
