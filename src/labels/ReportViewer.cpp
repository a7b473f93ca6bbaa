#include "labels/ReportViewer.h"

#include "core/Handler.h"
#include "core/Seams.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace OstrevanBas {

namespace {

QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(ErrorNumber::Generic, QStringLiteral("Cannot read ") + path);
    return QString::fromUtf8(f.readLine()).trimmed();
}

void askAndStore()
{
    if (!SignedInAdmin()) {
        Seams::MsgBox(QStringLiteral("Only an administrator can choose the Reports Viewer.\r\n"
                                     "Please use an Admin account to alter global settings"),
                      Seams::Icon::Exclamation);
        return;
    }
    Seams::MsgBox(QStringLiteral("Please Locate your preferred Reports Viewing program.\r\n"
                                 "Any program which can open a Comma Separated Values (CSV) file is suitable."));
    Seams::FileChoice choice;
    choice.filter = QStringLiteral("Executables (*.exe);;All files (*)");
    const QString chosen = Seams::current().openFile(choice);
    if (chosen.isEmpty()) return; // cancelled: the stored choice stays
    QSaveFile f(ReportsIniPath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text) || f.write(chosen.toUtf8() + "\n") < 0 || !f.commit())
        throw AppError(ErrorNumber::Generic, QStringLiteral("Cannot write ") + ReportsIniPath());
    ReportViewer = chosen;
}

} // namespace

QString ReportsIniPath() { return QDir(Db::DataFolder()).filePath(QStringLiteral("Reports.ini")); }

void GetReportViewer(bool readStored)
{
    Guarded(QStringLiteral("OstrevanBas"), QStringLiteral("GetReportViewer"), [readStored] {
        if (readStored && QFileInfo(ReportsIniPath()).isFile())
            ReportViewer = readFirstLine(ReportsIniPath());
        else
            askAndStore();
    });
}

bool OpenInReportViewer(const QString &file)
{
    if (ReportViewer.isEmpty()) return false;
    return Seams::current().startProgram(ReportViewer, {file}, QFileInfo(file).absolutePath());
}

} // namespace OstrevanBas
