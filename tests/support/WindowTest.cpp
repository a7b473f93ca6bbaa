/*
 * Adds the shell's main window and a signed-in administrator to the database set-up, and removes
 * the windows before the connections close.
 */
#include "support/WindowTest.h"

#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/Shell.h"
#include "mainwindow/ui/MainWindowOpeners.h"

#include <QCoreApplication>
#include <QEvent>

void WindowTest::SetUp()
{
    DatabaseTest::SetUp();
    // Only the main window's own: a test that needs another part's openers registers them.
    MainWindow::RegisterMainWindowOpeners();
    main = Shell::Open()->Window();
    OstrevanBas::CurrentUser = QStringLiteral("stores1");
    OstrevanBas::IsAdmin = true;
    OstrevanBas::CanBookIn = true;
}

void WindowTest::TearDown()
{
    Forms::UnloadAllForms();
    // Carries out the deletions the unloading deferred, while the main window still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete main;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DatabaseTest::TearDown();
}
