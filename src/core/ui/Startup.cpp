#include "core/ui/Startup.h"

#include "data/AppError.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/StartupLoading.h"
#include "core/ui/Forms.h"
#include "core/ui/frmLogin.h"
#include "core/ui/frmSplash.h"
#include "data/Database.h"
#include "core/ui/Shell.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace OstrevanBas {

std::function<void(int)> EndProgram = [](int code) {
    Db::CloseConnections();
    std::fflush(nullptr);
    std::_Exit(code);
};

namespace {
bool g_ended = false;

// Runs one step of Main; a failing step is reported and run again, a bounded number of times.
bool runStep(const std::function<void()> &step)
{
    for (int attempt = 1;; ++attempt) {
        int number = 0;
        QString description;
        try {
            step();
            return true;
        } catch (const AppError &e) {
            number = Db::StartupErrorNumber(e);
            description = e.description();
        } catch (const std::exception &e) {
            number = ErrorNumber::Generic;
            description = QString::fromUtf8(e.what());
        }
        ReportError(QStringLiteral("OstrevanBas"), QStringLiteral("Main"), number, description);
        if (number == ErrorNumber::NetworkUser) {
            ShowInvalidNetworkUser(DatabaseFileDetail(description));
            EndProgramNow(1);
            return false;
        }
        if (attempt >= MaxStartStepAttempts) {
            EndProgramNow(1);
            return false;
        }
    }
}
} // namespace

void EndProgramNow(int code)
{
    g_ended = true;
    if (EndProgram) EndProgram(code);
}

void ShowLoginWindow()
{
    frmLogin::Show();
}

void DBConnect() { Db::SetDBConnection(); }

bool Main()
{
    g_ended = false;
    BookForSalesOrder = false;
    if (!CheckDataFolder()) {
        EndProgramNow(1);
        return false;
    }

    if (!runStep([] {
            frmSplash *splash = Forms::Load<frmSplash>(QStringLiteral("frmSplash"));
            splash->setCursor(Qt::WaitCursor);
            splash->Timer1->start();
            splash->ShowModal(); // the first tick does the loading and unloads the splash
        }))
        return false;
    if (g_ended) return false;

    QWidget *main = nullptr;
    if (!runStep([&main] {
            Shell *shell = Shell::Open();
            if (!shell) throw AppError(ErrorNumber::ObjectNotSet, QStringLiteral("Object not set"));
            main = shell->Window();
            main->setCursor(Qt::WaitCursor);
        }))
        return false;

    bool hasUsers = false;
    if (!runStep([&hasUsers] { hasUsers = Db::FirstRow(QStringLiteral("SELECT 1 FROM users LIMIT 1")).has_value(); }))
        return false;
    main->unsetCursor();
    // The main window is maximised before a window is placed inside it.
    if (!runStep([main] { main->showMaximized(); })) return false;

    if (!hasUsers) {
        if (!runStep([] {
                Seams::MsgBox(QStringLiteral("There are no users for this system!\r\n Add new users to start using "
                                             "this system"),
                              Seams::Icon::Stop, Seams::Buttons::OK);
            }))
            return false;
        if (!runStep([] { if (OpenFirstUserSettings) OpenFirstUserSettings(); })) return false;
    } else if (!runStep([] { ShowLoginWindow(); })) {
        return false;
    }

    return true;
}

} // namespace OstrevanBas
