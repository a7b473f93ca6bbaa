/*
 * Hands the core a factory that makes a MainMenuFrm as the Shell, and openers for two command
 * words, which both ignore the argument passed to them.
 */
#include "mainwindow/ui/MainWindowOpeners.h"

#include "core/ui/changePwdFrm.h"
#include "core/ui/ItemCheck.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "core/ui/Openers.h"

namespace MainWindow {

void RegisterMainWindowOpeners()
{
    Shell::SetFactory([]() -> Shell * { return new MainMenuFrm(); });
    Openers::Register(QStringLiteral("Item Check"), [](const QVariant &) { OpenItemCheck(); });
    Openers::Register(QStringLiteral("Change Password"), [](const QVariant &) { changePwdFrm::Show(); });
}

} // namespace MainWindow
