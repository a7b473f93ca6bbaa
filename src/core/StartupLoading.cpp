#include "core/StartupLoading.h"

#include "core/AppError.h"
#include "core/CompanyDetails.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "data/Database.h"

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
LoadOutcome failed(int number, const QString &description)
{
    if (number == ErrorNumber::NetworkUser) return LoadOutcome::RepeatSilently;
    if (number == ErrorNumber::UnknownServer) {
        Seams::MsgBox(QStringLiteral("Unknown Server: Exiting program"), Seams::Icon::None, Seams::Buttons::OK);
        return LoadOutcome::EndProgram;
    }
    Seams::MsgBox(description, Seams::Icon::None, Seams::Buttons::OK);
    return LoadOutcome::Done;
}
} // namespace

LoadOutcome RunLoadingStep(const LoadStep &step)
{
    try {
        step.run();
        return LoadOutcome::Done;
    } catch (const AppError &e) {
        return failed(e.number(), e.description());
    } catch (const std::exception &e) {
        return failed(ErrorNumber::Generic, QString::fromUtf8(e.what()));
    }
}

LoadOutcome RunStartupLoading(const QList<LoadStep> &steps)
{
    for (const LoadStep &step : steps) {
        const LoadOutcome outcome = RunLoadingStep(step);
        if (outcome != LoadOutcome::Done) return outcome;
    }
    return LoadOutcome::Done;
}

void ShowInvalidNetworkUser()
{
    const QString crlf = QStringLiteral("\r\n");
    Seams::MsgBox(QStringLiteral("There is a connection error!") + crlf + crlf +
                      QStringLiteral("The user logged into the computer is not recognised by the Windows Server.") +
                      crlf +
                      QStringLiteral("Contact the network administrator to add a new username and password to the "
                                     "network or database server") +
                      crlf + QStringLiteral("The application will now exit"),
                  Seams::Icon::Stop, Seams::Buttons::OK, QStringLiteral("Invalid Network User"));
}

} // namespace OstrevanBas
