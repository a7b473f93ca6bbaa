#include "core/OstrevanBas.h"

#include "core/Seams.h"

namespace OstrevanBas {

void ReportError(const QString &module, const QString &procedure, int number, const QString &description)
{
    const QString text = QStringLiteral("Error in ") + module + QLatin1Char('.') + procedure + QStringLiteral(" : ") +
                         QString::number(number) + QStringLiteral(" : ") + description;
    Seams::MsgBox(text, Seams::Icon::None, Seams::Buttons::OK);
}

void ClearSignedInUser()
{
    CurrentUser.clear();
    IsAdmin = false;
    UserRights = 0;
    CurrentPassword.clear();
    CanBookIn = false;
    CanSell = false;
}

} // namespace OstrevanBas
