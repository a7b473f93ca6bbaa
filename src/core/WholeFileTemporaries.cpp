// The writer's temporaries: their names, their making and the removal of those whose
// writers are gone. A temporary is locked from the moment it has a name until its
// writer is done with it, so another write can tell a live one from a leftover.
#include "core/WholeFileSteps.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile::Steps {

namespace {

// Short, so that they fit wherever the target's name does. The last letters are a check
// on the ones before: a name a user gave a file of their own does not pass it.
constexpr char Prefix[] = "~ostrevan-", Suffix[] = ".tmp";
constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr qsizetype RandomLetters = 8, CheckLetters = 6;

QByteArray checkOf(const QByteArray &random)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray("ostrevan temporary ") + random, QCryptographicHash::Sha256);
    QByteArray check;
    for (qsizetype i = 0; i < CheckLetters; ++i) check.append(Letters[uchar(hash.at(i)) % 36]);
    return check;
}

// Drawn from the system each time: a process started by fork draws no names its parent drew.
QByteArray newName()
{
    QByteArray random;
    for (qsizetype i = 0; i < RandomLetters; ++i) random.append(Letters[QRandomGenerator::system()->bounded(36)]);
    return Prefix + random + checkOf(random) + Suffix;
}

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True while the path names the file open on fd.
bool stillNamed(const QByteArray &path, int fd)
{
    struct stat opened{}, named{};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(opened, named);
}

// The answers of a lock another holds (a share may answer EACCES).
bool heldElsewhere(int error) { return error == EWOULDBLOCK || error == EAGAIN || error == EACCES; }

} // namespace

bool IsTemporaryName(const QByteArray &name)
{
    const qsizetype prefix = qsizetype(sizeof Prefix - 1), suffix = qsizetype(sizeof Suffix - 1);
    if (name.size() != prefix + RandomLetters + CheckLetters + suffix || !name.startsWith(Prefix) || !name.endsWith(Suffix))
        return false;
    const QByteArray random = name.mid(prefix, RandomLetters);
    for (const char c : random)
        if (c == '\0' || !std::strchr(Letters, c)) return false;
    return name.mid(prefix + RandomLetters, CheckLetters) == checkOf(random);
}

int RemoveLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (!IsTemporaryName(QByteArray(entry->d_name))) continue;
        const QByteArray path = Joined(folder, entry->d_name);
        // Only a plain file is opened: a device or a pipe may act on being opened.
        struct stat named{};
        if (::lstat(path.constData(), &named) != 0 || !S_ISREG(named.st_mode)) continue;
        // Opened for writing, as a share's lock needs; one that cannot be opened so
        // cannot be told from a live one, and stays (its owner's next write takes it).
        const int fd = Retrying([&] { return InUse().open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0); });
        if (fd < 0) continue;
        // Its writer is known to be gone only once its lock is had: any other answer
        // (held, or no lock to be had on this file system) leaves it. The name may
        // meanwhile be another writer's: only the file locked goes.
        if (Retrying([&] { return InUse().flock(fd, LOCK_EX | LOCK_NB); }) == 0 && stillNamed(path, fd)) {
            Retrying([&] { return InUse().unlink(path.constData()); });
            // Counted by what the folder holds: a removal that says it failed may have happened.
            struct stat after{};
            if (::lstat(path.constData(), &after) != 0 && errno == ENOENT) ++removed;
        }
        InUse().close(fd);
    }
    ::closedir(dir);
    return removed;
}

int CreateTemporary(const QByteArray &folder, mode_t mode, QByteArray *temp)
{
    // A lock refused on this many new files in a row is refused by the file system, not
    // by another write.
    constexpr int RefusalsOfTheShare = 3;
    int refused = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = Joined(folder, newName());
        const int fd = Retrying([&] { return InUse().open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode); });
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // Until it is locked another write may take it for a leftover: one that holds its
        // lock, or has removed it already, has it, and this write starts again under a new
        // name. Where the file system has no locks to give, or refuses every one, no other
        // write can take one either, and it stays, unlocked.
        const int locked = Retrying([&] { return InUse().flock(fd, LOCK_EX | LOCK_NB); }) == 0 ? 0 : errno;
        const bool named = stillNamed(path, fd);
        if (named && (!heldElsewhere(locked) || ++refused >= RefusalsOfTheShare)) {
            *temp = path;
            return fd;
        }
        // Made by this write and never given out: its own to remove, whoever holds the lock.
        if (named) Retrying([&] { return InUse().unlink(path.constData()); });
        InUse().close(fd);
    }
    errno = EEXIST;
    return -1;
}

} // namespace WholeFile::Steps
