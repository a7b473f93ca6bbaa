#include "core/WholeFile.h"

#include "data/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {

namespace {

// Where a write failed; the texts differ before and after the file took its place.
enum Step { Prepare, Create, WriteBytes, Flush, Close, Replace, StoreName };

QString folderOf(const QString &target) { return QDir::toNativeSeparators(QFileInfo(target).absolutePath()); }
QString nameOf(const QString &target) { return QFileInfo(target).fileName(); }

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString failureText(const QString &target, int error, int step)
{
    const QString folder = folderOf(target);
    const QString name = nameOf(target);
    if (step == StoreName)
        return QStringLiteral("\"%1\" was written in the folder \"%2\", but the disk reported a fault while storing "
                              "it (%3). Check that disk, and the file, before relying on it.")
            .arg(name, folder, systemText(error));
    const QString unchanged = QStringLiteral("\"%1\" was not written, and nothing in the folder has changed.").arg(name);
    switch (error) {
    case ENOSPC:
        return QStringLiteral("The disk that holds the folder \"%1\" is full: %2 Free some space on that disk, or "
                              "choose another folder, and try again.")
            .arg(folder, unchanged);
    case EDQUOT:
        return QStringLiteral("Your share of the disk that holds the folder \"%1\" is used up: %2 Free some space "
                              "there, or choose another folder, and try again.")
            .arg(folder, unchanged);
    case EROFS:
        return QStringLiteral("The folder \"%1\" is on a disk that can only be read: %2 Choose another folder and "
                              "try again.")
            .arg(folder, unchanged);
    case EACCES:
    case EPERM:
        if (step == Prepare)
            return QStringLiteral("The file \"%1\" in the folder \"%2\" is read-only, so it was not replaced and is "
                                  "as it was. Choose another name, or make the file writable, and try again.")
                .arg(name, folder);
        return QStringLiteral("You may not write in the folder \"%1\": %2 Choose another folder, or ask for the right "
                              "to write there, and try again.")
            .arg(folder, unchanged);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("The folder \"%1\" does not exist: %2 Choose a folder that exists and try again.")
            .arg(folder, unchanged);
    case EISDIR:
        return QStringLiteral("\"%1\" in the folder \"%2\" is a folder, not a file, so nothing was written. Choose "
                              "another name and try again.")
            .arg(name, folder);
    case ENAMETOOLONG:
        return QStringLiteral("The name \"%1\" is too long for the folder \"%2\", so nothing was written. Choose a "
                              "shorter name or folder and try again.")
            .arg(name, folder);
    default:
        return QStringLiteral("Writing in the folder \"%1\" failed (%2): %3 Try again, or choose another folder.")
            .arg(folder, systemText(error), unchanged);
    }
}

// The file a path names: a link is followed, so the link stays and its target is replaced.
QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) return QFileInfo(info.symLinkTarget()).absoluteFilePath();
    return info.absoluteFilePath();
}

QByteArray local(const QString &path) { return QFile::encodeName(path); }

// A new, empty file in the folder under a short name of its own, so it fits wherever
// the target's name does and never meets another writer's.
int createTemporary(const QString &folder, QByteArray *temp)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = "~ostrevan-";
        for (int i = 0; i < 8; ++i) name.append(letters[QRandomGenerator::global()->bounded(36)]);
        name.append(".tmp");
        const QByteArray path = local(folder) + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *temp = path;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Folders a workstation may open only to write in (or file systems that keep no
// folder on a disk of their own) cannot be flushed; the file itself already is.
bool flushFolder(const QString &folder, int *error)
{
    const int fd = ::open(local(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;
    int rc;
    do rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    const int saved = errno;
    ::close(fd);
    if (rc == 0 || saved == EINVAL || saved == ENOTSUP || saved == EROFS) return true;
    *error = saved;
    return false;
}

} // namespace

Writer::Writer(const QString &path) : m_target(targetOf(path))
{
    const QFileInfo existing(m_target);
    if (existing.isDir()) {
        fail(EISDIR, Prepare);
        return;
    }
    struct stat old{};
    const bool replacing = ::stat(local(m_target).constData(), &old) == 0;
    if (replacing && ::access(local(m_target).constData(), W_OK) != 0) {
        fail(errno, Prepare);
        return;
    }
    m_fd = createTemporary(existing.absolutePath(), &m_temp);
    if (m_fd < 0) {
        fail(errno, Create);
        return;
    }
    // The new file keeps the old one's permissions; where the file system cannot set
    // them, it has the folder's usual ones.
    if (replacing) {
        [[maybe_unused]] const int kept = ::fchmod(m_fd, old.st_mode & 07777);
    }
}

Writer::~Writer()
{
    if (!m_committed) discard();
}

void Writer::fail(int error, int step)
{
    if (m_error) return;
    m_error = error ? error : EIO;
    m_step = step;
    discard();
}

void Writer::discard()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
}

bool Writer::append(const QByteArray &bytes)
{
    if (m_error || m_committed) return false;
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, at, size_t(std::min<qint64>(left, qint64(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing would never end; the disk has no room for it.
        if (n <= 0) {
            fail(n == 0 ? ENOSPC : errno, WriteBytes);
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

Outcome Writer::commit()
{
    if (!m_error && !m_committed) {
        int rc;
        do rc = ::fsync(m_fd);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            fail(errno, Flush);
        } else {
            const int fd = m_fd;
            m_fd = -1;
            if (::close(fd) != 0) {
                fail(errno, Close);
            } else if (::rename(m_temp.constData(), local(m_target).constData()) != 0) {
                fail(errno, Replace);
            } else {
                m_temp.clear();
                m_committed = true;
                int error = 0;
                if (!flushFolder(QFileInfo(m_target).absolutePath(), &error)) {
                    m_error = error;
                    m_step = StoreName;
                }
            }
        }
    }
    if (m_error)
        return Outcome::Failed(ErrorNumber::PathFileAccess, failureText(m_target, m_error, m_step),
                               Seams::Icon::Exclamation);
    return Outcome::Done();
}

Outcome Write(const QString &path, const QByteArray &bytes)
{
    Writer writer(path);
    writer.append(bytes);
    return writer.commit();
}

} // namespace WholeFile
