#pragma once
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

// The sign-in window. Closing it before anyone has signed in ends the program.
class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    // Loads (once) and shows the window as a child window of the main window.
    static frmLogin *Show();
    // Where the window sits in a child area of that size.
    static QPoint Placement(const QSize &area, const QSize &window);
    // What "ends the program" does; tests replace it.
    static std::function<void()> EndProgram;

    bool signedInFlag() const { return signedIn; }

public Q_SLOTS:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    bool signedIn = false;
};
