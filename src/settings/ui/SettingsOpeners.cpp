#include "settings/ui/SettingsOpeners.h"

#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/Startup.h"
#include "core/ui/Openers.h"
#include "settings/ui/frmOptions.h"

namespace Settings {

void RegisterSettingsOpeners()
{
    // The argument, when given, is the toolbar button to click (2: the company details).
    Openers::Register(QStringLiteral("Options"), [](const QVariant &page) {
        auto *options = Forms::Load<frmOptions>(QStringLiteral("frmOptions"));
        ShowFixedChild(options, true);
        if (page.isValid()) options->ClickToolbar(page.toInt());
    });
    // The start-up's first-user step opens the settings window.
    OstrevanBas::OpenFirstUserSettings = [] { frmOptions::OpenForFirstUser(); };
}

} // namespace Settings
