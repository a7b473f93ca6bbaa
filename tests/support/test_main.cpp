#include "core/ui/Startup.h"
#include "core/ui/frmLogin.h"
#include "data/ProcessMemory.h"
#include "reports/PrintFonts.h"
#include "support/ProgramEntries.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ProcessMemory::SetPolicy();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The printouts use the program's own fonts, as the program loads them at start.
    Reports::LoadPrintFonts();
    ::testing::InitGoogleTest(&argc, argv);
    // Ending the program inside a test would stop the run and report it as passed:
    // a test that expects the end replaces these hooks for its own scope.
    OstrevanBas::EndProgram = [](int code) { ADD_FAILURE() << "the program ended with code " << code; };
    frmLogin::EndProgram = [] { ADD_FAILURE() << "the sign-in window ended the program"; };
    const int entryCode = ProgramEntries::RunIfNamed(argc, argv);
    if (entryCode >= 0) return entryCode;
    return RUN_ALL_TESTS();
}
