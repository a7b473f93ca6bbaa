#pragma once
// The program that opens comma-separated reports, named by the one line of
// "Reports.ini" in the data folder.
#include <QString>

namespace OstrevanBas {

inline QString ReportViewer; // the viewer's path, once read or chosen

QString ReportsIniPath();

// readStored true: reads "Reports.ini" into ReportViewer, asking for the program when
// the file is missing; a file that names no program is reported and ReportViewer kept.
// False: asks for the program and stores it (ANSI, CR LF). The file is shared
// by every workstation, so only a signed-in administrator may write it; anyone else
// is told so and nothing is written. Failures are reported, not thrown.
void GetReportViewer(bool readStored);

// Opens a report file in the viewer, the file passed as an argument (no shell).
// False when no viewer is set or it could not start.
bool OpenInReportViewer(const QString &file);

} // namespace OstrevanBas
