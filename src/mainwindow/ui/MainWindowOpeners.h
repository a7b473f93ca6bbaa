#pragma once
// The main window's own part: the shell that start-up makes, and the File menu's
// and toolbar's commands that live with it (the item check, Change Password).
namespace MainWindow {

void RegisterMainWindowOpeners();

} // namespace MainWindow
