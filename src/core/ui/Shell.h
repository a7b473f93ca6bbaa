#pragma once
// What the program's windows need of the main window, without knowing it: the
// child-window area, the status line, the wait pointer, the Stock popup and the
// menus that follow the signed-in user. The main window implements it; start-up
// makes it through the factory its part of the program installs.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QMdiArea;

class Shell {
public:
    virtual ~Shell() = default;

    // The main window itself.
    virtual QWidget *Window() = 0;
    // The area that holds the child windows.
    virtual QMdiArea *ChildArea() const = 0;
    // The first panel of the status bar.
    virtual void SetStatusText(const QString &text) = 0;
    virtual QString StatusText() const = 0;
    // Rebuilds the Stock popup from the category list (after the categories changed).
    virtual void RefreshStockMenu() = 0;
    // Menus, toolbar and caption follow the signed-in user (after a sign-in).
    virtual void SignedInUserChanged() = 0;

    // The main window while one exists, else nullptr.
    static Shell *Current();
    // The main window, made by the installed factory when there is none yet.
    static Shell *Open();
    // How Open makes the main window; installed by the main window's part of the program.
    static void SetFactory(std::function<Shell *()> factory);

protected:
    // The main window registers itself once built and leaves before it is destroyed.
    static void Attach(Shell *shell);
    static void Detach(Shell *shell);
};

// Sets the status line; does nothing while there is no main window.
void SetStatusText(const QString &text);

// The hourglass over a window for a scope; the pointer is back to normal however
// the scope is left. Without a window (no main window yet) it does nothing.
class WaitPointer {
public:
    explicit WaitPointer(QWidget *window) : m_window(window)
    {
        if (window) window->setCursor(Qt::WaitCursor);
    }
    // The hourglass over the main window.
    WaitPointer() : WaitPointer(Shell::Current() ? Shell::Current()->Window() : nullptr) {}
    ~WaitPointer()
    {
        if (m_window) m_window->unsetCursor();
    }
    WaitPointer(const WaitPointer &) = delete;
    WaitPointer &operator=(const WaitPointer &) = delete;

private:
    QPointer<QWidget> m_window;
};
