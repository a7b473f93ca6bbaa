#pragma once
// The fonts the printouts are laid out in. Tahoma is no system font here: its free
// files (Debian's fonts-wine) sit outside fontconfig's folders, so the program adds
// them itself at start. Arial, Times New Roman and Courier New resolve through
// fontconfig to their metric twins (fonts-liberation2). Without the files the
// printouts still print, in the nearest font.
#include <QString>
#include <QStringList>

namespace Reports {

// Where the Tahoma files are looked for.
inline const QString TahomaFolder = QStringLiteral("/usr/share/wine/fonts");

// Adds the Tahoma files found in the folder to the program's fonts, once at start;
// gives the families added. Needs the application object.
QStringList LoadPrintFonts(const QString &folder = TahomaFolder);

} // namespace Reports
