/*
 * Makes the start-up's first-user step open the settings window through a stored callback.
 */
#include "settings/ui/SettingsHooks.h"

#include "core/ui/Startup.h"
#include "settings/ui/frmOptions.h"

namespace Settings {

void InstallSettingsHooks()
{
    OstrevanBas::OpenFirstUserSettings = [] { frmOptions::OpenForFirstUser(); };
}

} // namespace Settings
