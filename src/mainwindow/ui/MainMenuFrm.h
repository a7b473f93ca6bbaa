#pragma once
#include <QMainWindow>

class QMdiArea;
class QLabel;

// The frame of every business window.
class MainMenuFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MainMenuFrm(QWidget *parent = nullptr);
    static MainMenuFrm *instance();

    QMdiArea *mdiArea() const { return m_mdi; }
    void SetStatusText(const QString &text);
    QString statusText() const;

    // Enables the menus for the signed-in user's role (nobody signed in: the signed-out state).
    void SetupMenus();
    // Builds the toolbar from the signed-in user's rights mask; hidden when nobody is signed in.
    void SetupToolbar();

private:
    QMdiArea *m_mdi = nullptr;
    QLabel *m_status = nullptr;
};

// Sets the first panel of the main window's status bar.
void SetStatusText(const QString &text);
