#pragma once
// The pieces both of the writer's ways share: the calls in use, the steps a write can
// fail at, the texts that say so, and the temporaries' names and their cleanup.
#include "core/WholeFile.h"

#include <QByteArray>
#include <QString>

namespace WholeFile::Steps {

// The calls in use (the system's, or a test's).
const Calls &InUse();

template <typename F>
auto Retrying(F call)
{
    decltype(call()) rc;
    do rc = call();
    while (rc < 0 && errno == EINTR);
    return rc;
}

QByteArray Local(const QString &path);
QByteArray FolderPart(const QByteArray &path);
QByteArray Joined(const QByteArray &folder, const QByteArray &name);

// All the bytes written to fd: 0, or the errno (a disk that takes nothing is full).
int WriteAll(int fd, const QByteArray &bytes);
// The descriptor let go: 0, or the errno. An interrupted close has let it go too, and
// after a flush the bytes are on the disk already, so it counts as done.
int Close(int fd);
// 0 once the folder's entries are on its disk, or where its file system keeps none to
// flush (it stores the names with the files); otherwise the error.
int FlushFolder(const QByteArray &folder, const Calls &calls);
// The answer of a folder's flush that means the folder has none to flush.
bool NothingToFlush(int error);

// Removes the temporaries in the folder whose writers are gone; returns how many went.
int RemoveLeftovers(const QByteArray &folder);
// A new temporary in the folder, locked before it is given to the caller and until the
// last descriptor of it is closed (where the file system gives no lock, unlocked; then
// no cleanup takes it): -1 with errno, or the descriptor (its path in *temp).
int CreateTemporary(const QByteArray &folder, mode_t mode, QByteArray *temp);
bool IsTemporaryName(const QByteArray &name);

// Where a write failed.
enum Step { Resolving, ReadOnlyFile, OthersFile, Creating, Writing, Flushing, Closing, Replacing, StoringName };

// The file as the texts name it: the name and folder the user chose, and where that
// name is a link, the file at the end of its chain, whose folder the disk's faults are in.
struct Named {
    QString name, folder;
    QString linkTo;     // empty unless the chosen name is a link
    QString diskFolder; // the folder the file is written in
};
Named NamedAs(const QString &chosen, const QByteArray &file);

// What the folder holds after a failed write: the caller's file written in place (its
// caller removes it); or the temporary still there (its path), or dead writers'
// temporaries removed.
struct Left {
    bool inPlace = false;
    QByteArray temporary;
    int removed = 0;
};
QString FailureText(const Named &named, int error, int step, const Left &left);
// The sentence that tells where a link leads, added to every text of such a write.
QString LinkText(const Named &named);
QString SystemText(int error);

} // namespace WholeFile::Steps
