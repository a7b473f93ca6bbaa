#include "settings/ui/SettingsHooks.h"

#include "core/ui/Startup.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "settings/ProductAdmin.h"
#include "settings/ui/frmOptions.h"

namespace Settings {

void InstallSettingsHooks()
{
    OstrevanBas::OpenFirstUserSettings = [] { frmOptions::OpenForFirstUser(); };
    RebuildStockMenu = [] {
        if (MainMenuFrm *main = MainMenuFrm::instance()) main->PopStockMenu();
    };
}

} // namespace Settings
