// The commands of the menu items that are not sign-in, sign-out, exit or About.
#include "mainwindow/ui/MainMenuFrm.h"

void MainMenuFrm::ConnectMenuCommands() {}
