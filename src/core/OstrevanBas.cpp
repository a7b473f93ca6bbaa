#include "core/OstrevanBas.h"

#include "core/Seams.h"

namespace OstrevanBas {

QString ErrorText(const QString &module, const QString &procedure, int number, const QString &description)
{
    return QStringLiteral("Error in ") + module + QLatin1Char('.') + procedure + QStringLiteral(" : ") +
           QString::number(number) + QStringLiteral(" : ") + description;
}

void ReportError(const QString &module, const QString &procedure, int number, const QString &description)
{
    Seams::MsgBox(ErrorText(module, procedure, number, description), Seams::Icon::None, Seams::Buttons::OK);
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
