#pragma once
// Closes every window the test left loaded and drops the main window, so the next
// test starts with an empty window collection.
#include "core/ui/Forms.h"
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
