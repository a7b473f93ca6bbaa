// What the writer tells the user when a write fails.
#include "core/WholeFileSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace WholeFile::Steps {

// strerror answers in the locale's own encoding, hence the local 8-bit conversion.
QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Takes the path the user chose and the path really written, in the file system's encoding. Both
// folders are stored with native separators, ready to be put into a text.
Named NamedAs(const QString &chosen, const QByteArray &file)
{
    const QFileInfo info(chosen);
    Named named{info.fileName(), QDir::toNativeSeparators(info.absolutePath()), QString(), QString()};
    const QString real = QFile::decodeName(file);
    // Being a link is not enough: the written path must also differ from the chosen one. Where it
    // is only the chosen path made absolute, as WriteNew passes it, the two agree and linkTo stays
    // empty.
    if (info.isSymLink() && real != info.absoluteFilePath()) {
        named.linkTo = QDir::toNativeSeparators(real);
        named.diskFolder = QDir::toNativeSeparators(QFileInfo(real).absolutePath());
    } else {
        named.diskFolder = named.folder;
    }
    return named;
}

// An empty linkTo gives an empty text, which FailureText takes as nothing to add.
QString LinkText(const Named &named)
{
    if (named.linkTo.isEmpty()) return QString();
    return QStringLiteral("\"%1\" in the folder \"%2\" is a link to \"%3\".").arg(named.name, named.folder, named.linkTo);
}

namespace {

// Gives a whole sentence that reasonText sets into its own. The order of the tests matters: a
// temporary still in the folder is told before removed leftovers, so when both apply the removals
// go unmentioned.
QString unchangedText(const Named &named, const Left &left)
{
    const QString &name = named.name;
    // A file written in place is its caller's to remove, which the caller does before it tells the user.
    if (left.inPlace) return QStringLiteral("\"%1\" was not written.").arg(name);
    // Only the name after the last slash is shown: in "/data/t.tmp" the slash is at 5, so the name
    // starts at 6. Without a slash, -1 + 1 is 0 and the whole text is the name.
    if (!left.temporary.isEmpty())
        return QStringLiteral("\"%1\" was not written; an unfinished copy of it, \"%2\", is still in the folder and "
                              "may be deleted.")
            .arg(name, QFile::decodeName(left.temporary.mid(left.temporary.lastIndexOf('/') + 1)));
    if (left.removed > 0)
        return QStringLiteral("\"%1\" was not written; only unfinished copies that stopped writes had left in the "
                              "folder were removed from it.")
            .arg(name);
    return QStringLiteral("\"%1\" was not written, and nothing in the folder has changed.").arg(name);
}

// The errno picks the text, and the step splits those errors that mean different things at
// different points of the write.
QString reasonText(const Named &named, int error, int step, const Left &left)
{
    // Faults of the disk or of the right to write name diskFolder, where the bytes go. Faults of
    // the chosen name or file name the folder the user picked. The two differ only for a link.
    const QString &name = named.name, &folder = named.folder, &disk = named.diskFolder;
    const QString unchanged = unchangedText(named, left);
    switch (error) {
    case ENOSPC:
        return QStringLiteral("The disk that holds the folder \"%1\" is full: %2 Free some space on that disk, or "
                              "choose another folder, and try again.")
            .arg(disk, unchanged);
    case EDQUOT:
        return QStringLiteral("Your share of the disk that holds the folder \"%1\" is used up: %2 Free some space "
                              "there, or choose another folder, and try again.")
            .arg(disk, unchanged);
    case EROFS:
        return QStringLiteral("The folder \"%1\" is on a disk that can only be read: %2 Choose another folder and "
                              "try again.")
            .arg(disk, unchanged);
    case EACCES:
    case EPERM:
        // The two steps about an existing file come before the general text, which would blame the
        // folder for what is the file's doing.
        if (step == ReadOnlyFile)
            return QStringLiteral("The file \"%1\" in the folder \"%2\" is read-only, so it was not replaced and is "
                                  "as it was. Choose another name, or make the file writable, and try again.")
                .arg(name, folder);
        if (step == OthersFile)
            return QStringLiteral("The file \"%1\" in the folder \"%2\" belongs to another user, and in that folder "
                                  "only a file's owner may replace it: %3 Choose another name, or ask that user to "
                                  "replace it, and try again.")
                .arg(name, folder, unchanged);
        return QStringLiteral("You may not write in the folder \"%1\": %2 Choose another folder, or ask for the right "
                              "to write there, and try again.")
            .arg(disk, unchanged);
    case ENOENT:
    case ENOTDIR:
        // Only while the path is resolved or the file created does this error mean a missing
        // folder. At a later step, such as Writing, it falls through to the general text with the
        // system's own words.
        if (step == Resolving || step == Creating)
            return QStringLiteral("The folder \"%1\" does not exist: %2 Choose a folder that exists and try again.")
                .arg(disk, unchanged);
        break;
    case EISDIR:
        return QStringLiteral("\"%1\" in the folder \"%2\" is a folder, not a file, so nothing was written. Choose "
                              "another name and try again.")
            .arg(name, folder);
    case ENAMETOOLONG:
        return QStringLiteral("The name \"%1\" is too long for the folder \"%2\", so nothing was written. Choose a "
                              "shorter name or folder and try again.")
            .arg(name, folder);
    default: break;
    }
    // One arg call fills every place in a single pass, so a "%2" inside a folder's name is kept as
    // it is and not filled in.
    return QStringLiteral("Writing in the folder \"%1\" failed (%2): %3 Try again, or choose another folder.")
        .arg(disk, SystemText(error), unchanged);
}

} // namespace

QString FailureText(const Named &named, int error, int step, const Left &left)
{
    const QString text = reasonText(named, error, step, left);
    const QString link = LinkText(named);
    return link.isEmpty() ? text : text + QLatin1Char(' ') + link;
}

} // namespace WholeFile::Steps
