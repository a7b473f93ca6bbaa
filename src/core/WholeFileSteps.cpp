/*
 * Turns paths into the bytes the system calls take, and carries out the write, the close and the
 * folder flush of a save. Failures come back as errno values, with EIO in place of an errno of 0,
 * so that a failure is not read as success.
 */
#include "core/WholeFileSteps.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace WholeFile::Steps {

QByteArray Local(const QString &path) { return QFile::encodeName(path); }

QByteArray FolderPart(const QByteArray &path)
{
    // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", the current folder.
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray Joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

int WriteAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        // One call asks for at most 1 GiB. A short write moves the position on by what was taken,
        // and the loop asks for the rest.
        const ssize_t n = InUse().write(fd, at, size_t(std::min<qint64>(left, qint64(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing would never end; the disk has no room for it.
        if (n <= 0) return n == 0 ? ENOSPC : errno ? errno : EIO;
        at += n;
        left -= n;
    }
    return 0;
}

int Close(int fd)
{
    if (InUse().close(fd) == 0 || errno == EINTR) return 0;
    return errno ? errno : EIO;
}

bool NothingToFlush(int error) { return error == EINVAL || error == ENOTSUP; }

int FlushFolder(const QByteArray &folder, const Calls &calls)
{
    const int fd = Retrying([&] { return calls.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (fd < 0) return errno ? errno : EIO;
    const int rc = Retrying([&] { return calls.fsync(fd); });
    // Worked out before the close, which may change errno.
    const int error = rc == 0 || NothingToFlush(errno) ? 0 : errno ? errno : EIO;
    calls.close(fd);
    return error;
}

} // namespace WholeFile::Steps
