#pragma once
// Closes every window the test left loaded and drops the main window, so the next
// test starts with an empty window collection.
#include "core/ui/Forms.h"
#include "core/ui/frmLogin.h"
#include "mainwindow/ui/MainMenuFrm.h"

#include <QCoreApplication>
#include <QEvent>

inline void DiscardAllWindows()
{
    MainMenuFrm *main = MainMenuFrm::instance();
    for (QWidget *w : Forms::Loaded()) {
        if (w == main) continue;
        delete w;
    }
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closing the sign-in window before anyone signed in ends the program; tests count it instead.
class SignInEndsProgramHook {
public:
    SignInEndsProgramHook() : m_previous(frmLogin::EndProgram) { frmLogin::EndProgram = [this] { ++ended; }; }
    ~SignInEndsProgramHook() { frmLogin::EndProgram = m_previous; }
    int ended = 0;

private:
    std::function<void()> m_previous;
};
