#include "core/StartupLoading.h"

#include "data/AppError.h"
#include "core/CompanyDetails.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "data/Database.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace OstrevanBas {

QList<LoadStep> StartupLoadingSteps()
{
    return {
        {QStringLiteral("SetDBConnection"), [] { Db::SetDBConnection(); }},
        {QStringLiteral("GetManuModel"), [] { GetManuModel(); }},
        {QStringLiteral("GetStock"), [] { GetStock(); }},
        {QStringLiteral("GetGrades"), [] { GetGrades(); }},
        {QStringLiteral("GetConditions"), [] { GetConditions(); }},
        {QStringLiteral("GetContacts"), [] { GetContacts(QString()); }},
        {QStringLiteral("GetPONums"), [] { GetPONums(); }},
        {QStringLiteral("GetTaxCodes"), [] { GetTaxCodes(); }},
        {QStringLiteral("GetPaymentTypes"), [] { GetPaymentTypes(); }},
        {QStringLiteral("GetCardTypes"), [] { GetCardTypes(); }},
        {QStringLiteral("GetCurrencies"), [] { GetCurrencies(); }},
        {QStringLiteral("GetCreditTerms"), [] { GetCreditTerms(); }},
        {QStringLiteral("GetStockAttributes"), [] { GetStockAttributes(); }},
        {QStringLiteral("GetCategoryAttributes"), [] { GetCategoryAttributes(); }},
        {QStringLiteral("GetSubCategories"), [] { GetSubCategories(); }},
        {QStringLiteral("LoadCompanyName"), [] { LoadCompanyName(); }},
    };
}

namespace {
const QString CrLf = QStringLiteral("\r\n");

LoadOutcome failed(int number, const QString &description, QString *detail)
{
    if (detail) *detail = DatabaseFileDetail(description);
    if (number == ErrorNumber::NetworkUser) return LoadOutcome::RepeatSilently;
    if (number == ErrorNumber::UnknownServer) {
        Seams::MsgBox(QStringLiteral("Unknown Server: Exiting program") + CrLf + CrLf + DatabaseFileDetail(description),
                      Seams::Icon::None, Seams::Buttons::OK);
        return LoadOutcome::EndProgram;
    }
    Seams::MsgBox(description, Seams::Icon::None, Seams::Buttons::OK);
    return LoadOutcome::Done;
}
} // namespace

QString DatabaseFileDetail(const QString &description)
{
    const QString file = QDir::toNativeSeparators(Db::DatabasePath());
    return description.isEmpty() ? file : file + CrLf + description;
}

LoadOutcome RunLoadingStep(const LoadStep &step, QString *detail)
{
    try {
        step.run();
        return LoadOutcome::Done;
    } catch (const AppError &e) {
        return failed(Db::StartupErrorNumber(e), e.description(), detail);
    } catch (const std::exception &e) {
        return failed(ErrorNumber::Generic, QString::fromUtf8(e.what()), detail);
    }
}

LoadOutcome RunStartupLoading(const QList<LoadStep> &steps, QString *detail)
{
    for (const LoadStep &step : steps) {
        const LoadOutcome outcome = RunLoadingStep(step, detail);
        if (outcome != LoadOutcome::Done) return outcome;
    }
    return LoadOutcome::Done;
}

bool CheckDataFolder()
{
    if (!Db::DataFolderNamed()) return true;
    const QString folder = QDir::toNativeSeparators(Db::DataFolder());
    if (!QFileInfo(Db::DataFolder()).isDir()) {
        Seams::MsgBox(QStringLiteral("The data folder %1 cannot be found.").arg(folder) + CrLf +
                          QStringLiteral("Check that the folder, or the network drive that holds it, is there.") +
                          CrLf + QStringLiteral("The application will now exit"),
                      Seams::Icon::Stop, Seams::Buttons::OK);
        return false;
    }
    // A file of no bytes holds no system (a copy or a share that failed): as none at all.
    const QFileInfo file(Db::DatabasePath());
    if (file.exists() && (file.isDir() || file.size() > 0)) return true;
    const QString found = file.exists() ? QStringLiteral("The database file in the data folder %1 is empty.")
                                        : QStringLiteral("There is no database in the data folder %1.");
    if (Seams::MsgBox(found.arg(folder) + CrLf + CrLf + QStringLiteral("Create a new, empty database there?"),
                      Seams::Icon::Question, Seams::Buttons::YesNo) != Seams::Answer::Yes)
        return false;
    Db::AllowNewDatabase();
    return true;
}

void ShowInvalidNetworkUser(const QString &detail)
{
    const QString &crlf = CrLf;
    Seams::MsgBox(QStringLiteral("There is a connection error!") + crlf + crlf +
                      QStringLiteral("The user logged into the computer is not recognised by the Windows Server.") +
                      crlf +
                      QStringLiteral("Contact the network administrator to add a new username and password to the "
                                     "network or database server") +
                      crlf + QStringLiteral("The application will now exit") +
                      (detail.isEmpty() ? QString() : crlf + crlf + detail),
                  Seams::Icon::Stop, Seams::Buttons::OK, QStringLiteral("Invalid Network User"));
}

} // namespace OstrevanBas
