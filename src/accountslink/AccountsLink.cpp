#include "accountslink/AccountsLink.h"

#include "core/Handler.h"
#include "core/Seams.h"
#include "data/Database.h"

#include <QCoreApplication>
#include <QDir>

namespace AccountsLink {

QString GetSageODBC()
{
    QString name;
    Guarded(QStringLiteral("OstrevanBas"), QStringLiteral("GetSageODBC"), [&name] {
        name = Db::Text(Db::Scalar(QStringLiteral("SELECT Name FROM Global_Constants WHERE Type = ? LIMIT 1"),
                                   {QStringLiteral("SageODBC")}));
    });
    return name;
}

QString AccountsLinkProgram() { return QDir(Db::DataFolder()).filePath(QStringLiteral("vexlink.exe")); }

void RunAccountsLink()
{
    const QString program = AccountsLinkProgram();
    if (!Seams::current().startProgram(program, {}, Db::DataFolder()))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("The accounts link program could not be started: ") + program);
    Seams::MsgBox(QStringLiteral("Process Completed"));
    QCoreApplication::processEvents();
}

} // namespace AccountsLink
