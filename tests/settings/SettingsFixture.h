/*
 * Lays a visible main window over the test database before a test runs, and takes the windows down
 * again while that database is still there.
 */
#pragma once
// A database and a shown main window for the settings window's tests.
#include "core/Cipher.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/Shell.h"
#include "app/ProgramOpeners.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QEvent>

class SettingsFixture : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        modEncryption::UseMinimumPasswordHashLimits();
        RegisterProgramOpeners();
        main = Shell::Open()->Window();
        main->show();
    }
    void TearDown() override
    {
        Forms::UnloadAllForms();
        delete main;
        // Runs the deletions queued by deleteLater now, while the database can still be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        OstrevanBas::ClearSignedInUser();
        DatabaseTest::TearDown();
    }
    QWidget *main = nullptr; // the main window
};
