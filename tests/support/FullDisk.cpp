/*
 * Mounts a small tmpfs in a temporary folder and fills it, so that a test's write really runs out
 * of space. The constructor stops at the first step that fails and keeps the reason; m_mounted is
 * set only after the mount succeeded, and leaveFree and the destructor depend on it. The filler
 * file that takes up the space is left out of what files() returns.
 */
#include "support/FullDisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString FillerName = QStringLiteral(".filler");

} // namespace

FullDisk::FullDisk(qint64 bytes)
{
    if (geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting one needs root");
        return;
    }
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder: ") + m_dir.errorString();
        return;
    }
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("disk"));
    if (!QDir().mkpath(m_path)) {
        m_whyNot = QStringLiteral("cannot make ") + m_path;
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_whyNot = QStringLiteral("mount -t tmpfs failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

FullDisk::~FullDisk()
{
    // A lazy unmount succeeds even while a file on the disk is still open. It has to come before
    // m_dir is destroyed, which removes the folder holding the mount point.
    if (m_mounted) ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

QString FullDisk::path() const { return m_path; }

QString FullDisk::filePath(const QString &name) const { return QDir(m_path).filePath(name); }

qint64 FullDisk::blockSize() const
{
    struct statvfs s{};
    return ::statvfs(QFile::encodeName(m_path).constData(), &s) == 0 ? qint64(s.f_frsize) : 0;
}

qint64 FullDisk::freeBlocks() const
{
    struct statvfs s{};
    // Failure is -1 here, because 0 is a real answer: a full disk.
    return ::statvfs(QFile::encodeName(m_path).constData(), &s) == 0 ? qint64(s.f_bavail) : -1;
}

bool FullDisk::leaveFree(qint64 blocks)
{
    if (!m_mounted) return false;
    const qint64 block = blockSize();
    // Appending lets a later call go on from the filler's present end.
    const int fd = ::open(QFile::encodeName(filePath(FillerName)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const QByteArray zeros(int(block), '\0');
    for (;;) {
        const ssize_t n = ::write(fd, zeros.constData(), size_t(zeros.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < zeros.size()) break; // the disk is full
    }
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0;
    // Rounded up to whole blocks: 10000 bytes in blocks of 4096 count as 3.
    const qint64 used = (qint64(st.st_size) + block - 1) / block;
    // Cutting the filler gives blocks back: with 16 used and 2 wanted free, 14 remain.
    ok = ok && used >= blocks && ::ftruncate(fd, (used - blocks) * block) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok && freeBlocks() == blocks;
}

QMap<QString, QByteArray> FullDisk::files() const
{
    QMap<QString, QByteArray> found;
    QDirIterator it(m_path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = QDir(m_path).relativeFilePath(file);
        if (name == FillerName) continue;
        QFile f(file);
        found.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)"));
    }
    return found;
}
