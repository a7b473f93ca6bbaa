#pragma once
// The settings window: seven pages chosen from its toolbar, one class each.
#include <QWidget>
#include <array>

class QAction;
class QCheckBox;
class QKeyEvent;
class QToolBar;
class LogoPage;
class OptionsPage;
class UserPage;

class frmOptions : public QWidget {
    Q_OBJECT
public:
    explicit frmOptions(QWidget *parent = nullptr);

    // True: the User page adds a new user; false: it edits an existing one.
    bool addUserTrue = false;

    // Chooses page 1..7 (1 Logo, 2 Company, 3 Financial, 4 Product, 5 User, 6 Data,
    // 7 Misc) as a click on its toolbar button does. Other indexes throw AppError.
    void ClickToolbar(int index);
    // The page shown, 1..7.
    int currentPage() const { return m_page; }

    QCheckBox *adminChk = nullptr;

    // Opens the window for the first user of an empty database: the User page in
    // add mode with "Admin access rights" ticked.
    static frmOptions *OpenForFirstUser();

    // For the pages: the toolbar's height, and a page asking for another window
    // height while it is shown.
    int toolbarHeightTwips() const;
    void pageHeightChanged(int page, int heightPixels);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyAccess();
    void fitTo(QSize twips);
    void adjustFrame();

    int m_page = 1;
    QToolBar *Toolbar1 = nullptr;
    std::array<QAction *, 7> m_buttons{};
    std::array<OptionsPage *, 7> fraSettings{};
    LogoPage *m_logo = nullptr;
    UserPage *m_user = nullptr;
};
