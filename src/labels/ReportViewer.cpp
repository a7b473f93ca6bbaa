#include "labels/ReportViewer.h"

#include "core/Handler.h"
#include "core/HtmlMail.h"
#include "core/Seams.h"
#include "core/WholeFile.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OstrevanBas {

namespace {

constexpr int kInputPastEndOfFile = 62;

// The spreadsheet program, which the open dialog starts from.
#ifdef Q_OS_WIN
const QString PresetViewer = QStringLiteral("c:\\Program Files\\Microsoft Office\\Office\\EXCEL.EXE");
const QString ProgramFilter = QStringLiteral("Executables (*.exe)");
#else
const QString PresetViewer = QStringLiteral("/usr/bin/localc");
const QString ProgramFilter = QStringLiteral("Programs (*)");
#endif

// The file's first line, in the ANSI code page. A file without one, or whose first line
// is blank, names no program and fails.
QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(ErrorNumber::Generic, QStringLiteral("Cannot read ") + path);
    const QByteArray line = f.readLine();
    if (line.isEmpty()) throw AppError(kInputPastEndOfFile, QStringLiteral("Input past end of file"));
    const QString viewer = HtmlMail::FromWindows1252(line).trimmed();
    if (viewer.isEmpty()) throw AppError(ErrorNumber::Generic, QStringLiteral("Reports.ini names no program"));
    return viewer;
}

// The one line, in the ANSI code page and ended by CR LF; a path the code page cannot
// hold is refused rather than stored as another path.
void storeViewer(const QString &viewer)
{
    const QByteArray ansi = HtmlMail::ToWindows1252(viewer, HtmlMail::Outside::QuestionMark);
    if (HtmlMail::FromWindows1252(ansi) != viewer)
        throw AppError(ErrorNumber::Generic, QStringLiteral("The path cannot be written in the ANSI code page: ") + viewer);
    const Outcome saved = WholeFile::Write(ReportsIniPath(), ansi + "\r\n");
    if (!saved) throw AppError(saved.number, saved.text);
    if (!saved.text.isEmpty()) Seams::MsgBox(saved.text, saved.icon);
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
    choice.filter = ProgramFilter;
    choice.fileName = PresetViewer;
    choice.programsOnly = true;
    const QString chosen = Seams::current().openFile(choice);
    if (chosen.isEmpty()) return; // cancelled: the stored choice stays
    storeViewer(chosen);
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
