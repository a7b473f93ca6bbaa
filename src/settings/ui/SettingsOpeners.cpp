#include "settings/ui/SettingsOpeners.h"

#include "core/ui/Forms.h"
#include "core/ui/Startup.h"
#include "core/ui/Openers.h"
#include "settings/ui/frmOptions.h"

namespace Settings {

void RegisterSettingsOpeners()
{
    Openers::Register(QStringLiteral("Options"), [](const QVariant &) {
        Forms::ShowChild(Forms::Load<frmOptions>(QStringLiteral("frmOptions")));
    });
    // The start-up's first-user step opens the settings window.
    OstrevanBas::OpenFirstUserSettings = [] { frmOptions::OpenForFirstUser(); };
}

} // namespace Settings
