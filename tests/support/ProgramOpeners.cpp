#include "support/ProgramOpeners.h"

#include "contacts/ui/ContactsOpeners.h"
#include "mainwindow/ui/MainWindowOpeners.h"
#include "settings/ui/SettingsOpeners.h"
#include "stock/ui/StockOpeners.h"

#include <utility>

namespace {
using Registration = std::pair<const char *, void (*)()>;
#define OSTREVAN_REGISTRATION(fn) Registration{#fn, &fn}
// Keep in step with app/main.cpp.
const Registration kRegistrations[] = {
    OSTREVAN_REGISTRATION(RegisterMainWindowOpeners),
    OSTREVAN_REGISTRATION(RegisterContactsOpeners),
    OSTREVAN_REGISTRATION(RegisterSettingsOpeners),
    OSTREVAN_REGISTRATION(RegisterStockOpeners),
};
#undef OSTREVAN_REGISTRATION
} // namespace

void RegisterProgramOpeners()
{
    for (const auto &r : kRegistrations) r.second();
}

QStringList ProgramOpenerRegistrations()
{
    QStringList names;
    for (const auto &r : kRegistrations) names << QString::fromLatin1(r.first);
    return names;
}
