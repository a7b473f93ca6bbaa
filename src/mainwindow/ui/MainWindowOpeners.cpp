#include "mainwindow/ui/MainWindowOpeners.h"

#include "core/ui/changePwdFrm.h"
#include "mainwindow/ui/ItemCheck.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "mainwindow/ui/Openers.h"

namespace MainWindow {

void RegisterMainWindowOpeners()
{
    Shell::SetFactory([]() -> Shell * { return new MainMenuFrm(); });
    Openers::Register(QStringLiteral("Item Check"), [](const QVariant &) { OpenItemCheck(); });
    Openers::Register(QStringLiteral("Change Password"), [](const QVariant &) { changePwdFrm::Show(); });
}

} // namespace MainWindow
