/*
 * Registers the two Tahoma files with Qt's font database one after the other, passing over a file
 * that is absent or refused; files that share a family name it once in the result.
 */
#include "reports/PrintFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace Reports {

QStringList LoadPrintFonts(const QString &folder)
{
    QStringList families;
    for (const char *file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(file));
        if (!QFileInfo::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0) families << QFontDatabase::applicationFontFamilies(id);
    }
    families.removeDuplicates();
    return families;
}

} // namespace Reports
