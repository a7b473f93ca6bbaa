#pragma once
// Closes every window the test left loaded and drops the main window, so the next
// test starts with an empty window collection.
#include "core/ui/Forms.h"
#include "core/ui/Shell.h"
#include "core/ui/frmLogin.h"
#include "support/ScopedHook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>

inline void DiscardAllWindows()
{
    QWidget *main = Shell::Current() ? Shell::Current()->Window() : nullptr;
    for (QWidget *w : Forms::Loaded()) {
        if (w == main) continue;
        delete w;
    }
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window's menus, toolbar and status bar by name, for tests outside the main window's own.
// The child windows' own parts of the same name do not count.
template <class T>
T *MainWindowPart(const char *name)
{
    Shell *shell = Shell::Current();
    if (!shell) return nullptr;
    for (T *part : shell->Window()->findChildren<T *>(QString::fromLatin1(name)))
        if (!shell->ChildArea()->isAncestorOf(part)) return part;
    return nullptr;
}

// Closing the sign-in window before anyone signed in ends the program; tests count it instead.
class SignInEndsProgramHook {
public:
    SignInEndsProgramHook() : m_hook(frmLogin::EndProgram, [this] { ++ended; }) {}
    int ended = 0;

private:
    ScopedHook<std::function<void()>> m_hook;
};
