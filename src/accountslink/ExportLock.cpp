#include "accountslink/ExportLock.h"

#include "data/Database.h"
#include "data/LockBytes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace AccountsLink::Pending {

namespace {

LockCalls g_calls = SystemLockCalls();

// Opened for reading: every user who may read the data folder tests and holds the
// lock, whoever made the file.
int openLockFile()
{
    const QByteArray path = QFile::encodeName(LockFilePath());
    const int fd = g_calls.open(path.constData());
    if (fd >= 0 || errno != ENOENT) return fd;
    // Made by another workstation meanwhile: then it is there to open.
    if (g_calls.create(path.constData()) != 0 && errno != EEXIST) return -1;
    return g_calls.open(path.constData());
}

} // namespace

LockCalls SystemLockCalls()
{
    return {[](const char *path) {
                QFile f(QFile::decodeName(path));
                if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return 0;
                const int error = errno;
                errno = QFile::exists(f.fileName()) ? EEXIST : (error ? error : EACCES);
                return -1;
            },
            [](const char *path) { return ::open(path, O_RDONLY | O_CLOEXEC); },
            [](int fd, int command, struct flock *lock) { return ::fcntl(fd, command, lock); },
            [](int fd) { return ::close(fd); }};
}

LockCalls SetLockCalls(LockCalls calls) { return std::exchange(g_calls, std::move(calls)); }

QString LockFilePath() { return QDir(Db::DataFolder()).filePath(QStringLiteral("ostrevan-exports.lock")); }

int ExportLock::take(qint64 id)
{
    release();
    const int fd = openLockFile();
    if (fd < 0) return errno ? errno : EIO;
    // A write lock could be had only where no one holds the read lock.
    struct flock probe = Db::LockBytes(F_WRLCK, id, 1);
    int error = 0;
    if (g_calls.fcntl(fd, F_OFD_GETLK, &probe) != 0) error = errno ? errno : EIO;
    else if (probe.l_type != F_UNLCK) error = EAGAIN;
    struct flock held = Db::LockBytes(F_RDLCK, id, 1);
    // Refused with either answer when another took it meanwhile.
    if (!error && g_calls.fcntl(fd, F_OFD_SETLK, &held) != 0) error = errno == EACCES ? EAGAIN : errno ? errno : EIO;
    if (error) {
        g_calls.close(fd);
        return error;
    }
    m_fd = fd;
    return 0;
}

void ExportLock::release()
{
    // The lock goes with the file's last descriptor; a failed close lets it go all the same.
    if (m_fd >= 0) g_calls.close(std::exchange(m_fd, -1));
}

} // namespace AccountsLink::Pending
