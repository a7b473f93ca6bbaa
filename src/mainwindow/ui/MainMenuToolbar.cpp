// The toolbar by rights and the popups.
#include "mainwindow/ui/MainMenuFrm.h"

#include <QToolBar>

void MainMenuFrm::SetupToolbar()
{
    // No buttons yet: the band stays hidden.
    Toolbar1->clear();
    CoolBar1->setVisible(false);
}

void MainMenuFrm::PopStockMenu() {}
