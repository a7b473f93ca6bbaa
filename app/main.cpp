#include "app/ProgramOpeners.h"
#include "core/Seams.h"
#include "core/ui/QtSeams.h"
#include "core/ui/Startup.h"
#include "data/Database.h"
#include "data/ProcessMemory.h"
#include "reports/PrintFonts.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    // The allocator's policy holds for the whole process, from its start.
    ProcessMemory::SetPolicy();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrevan"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(OSTREVAN_VERSION_MAJOR)
                                            .arg(OSTREVAN_VERSION_MINOR)
                                            .arg(OSTREVAN_VERSION_PATCH));
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"),
                               QStringLiteral("Folder that holds the shared database file."),
                               QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.process(app);
    if (parser.isSet(dataDir)) Db::SetDataFolder(parser.value(dataDir), Db::FolderSource::Named);

    Seams::install(MakeDesktopSeams());
    Reports::LoadPrintFonts();

    // Each part of the program registers the windows and commands the main window opens.
    RegisterProgramOpeners();

    if (!OstrevanBas::Main()) return 1;
    return app.exec();
}
