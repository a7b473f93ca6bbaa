#include "core/WholeFile.h"

#include "data/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace WholeFile {

namespace {

Calls g_calls = SystemCalls();

// Where a write failed.
enum Step { Resolve, ReadOnly, Create, WriteBytes, Flush, Close, Replace, StoreName };

QString folderOf(const QString &target) { return QDir::toNativeSeparators(QFileInfo(target).absolutePath()); }
QString nameOf(const QString &target) { return QFileInfo(target).fileName(); }

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString failureText(const QString &target, int error, int step, bool inPlace, const QByteArray &left)
{
    const QString folder = folderOf(target);
    const QString name = nameOf(target);
    QString unchanged;
    // A file written in place is its caller's to remove, which the caller does before it tells the user.
    if (inPlace)
        unchanged = QStringLiteral("\"%1\" was not written.").arg(name);
    else if (!left.isEmpty())
        unchanged = QStringLiteral("\"%1\" was not written; an unfinished copy of it, \"%2\", is still in the folder "
                                   "and may be deleted.")
                        .arg(name, QFile::decodeName(left.mid(left.lastIndexOf('/') + 1)));
    else
        unchanged = QStringLiteral("\"%1\" was not written, and nothing in the folder has changed.").arg(name);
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
        if (step == ReadOnly)
            return QStringLiteral("The file \"%1\" in the folder \"%2\" is read-only, so it was not replaced and is "
                                  "as it was. Choose another name, or make the file writable, and try again.")
                .arg(name, folder);
        return QStringLiteral("You may not write in the folder \"%1\": %2 Choose another folder, or ask for the right "
                              "to write there, and try again.")
            .arg(folder, unchanged);
    case ENOENT:
    case ENOTDIR:
        if (step == Resolve || step == Create)
            return QStringLiteral("The folder \"%1\" does not exist: %2 Choose a folder that exists and try again.")
                .arg(folder, unchanged);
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
    return QStringLiteral("Writing in the folder \"%1\" failed (%2): %3 Try again, or choose another folder.")
        .arg(folder, systemText(error), unchanged);
}

QByteArray local(const QString &path) { return QFile::encodeName(path); }

QByteArray folderPart(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray joined(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The file an absolute path names, as the system finds it when it opens the path: every
// link of the chain followed, each relative one from the real folder it stands in. A
// file that does not exist yet is named in its folder's real path. 0, or the errno.
int resolve(QByteArray path, QByteArray *file)
{
    for (int hop = 0; hop <= 40; ++hop) {
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        char real[PATH_MAX];
        if (!::realpath(folderPart(path).constData(), real)) return errno;
        if (name.isEmpty() || name == "." || name == "..") return EISDIR;
        const QByteArray full = joined(QByteArray(real), name);
        struct stat st{};
        if (::lstat(full.constData(), &st) != 0) {
            if (errno != ENOENT) return errno;
            *file = full;
            return 0;
        }
        if (!S_ISLNK(st.st_mode)) {
            *file = full;
            return 0;
        }
        char to[PATH_MAX];
        const ssize_t n = ::readlink(full.constData(), to, sizeof to);
        if (n < 0) return errno;
        if (size_t(n) >= sizeof to) return ENAMETOOLONG;
        const QByteArray target(to, n);
        path = target.startsWith('/') ? target : joined(QByteArray(real), target);
    }
    return ELOOP;
}

template <typename F>
auto retrying(F call)
{
    decltype(call()) rc;
    do rc = call();
    while (rc < 0 && errno == EINTR);
    return rc;
}

// 0 once the folder's entries are on its disk, or where its file system keeps none to
// flush (it stores the names with the files); otherwise the error.
int flushFolder(const QByteArray &folder, const Calls &calls)
{
    const int fd = retrying([&] { return calls.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (fd < 0) return errno ? errno : EIO;
    const int rc = retrying([&] { return calls.fsync(fd); });
    const int error = rc == 0 ? 0 : errno;
    calls.close(fd);
    return error == EINVAL || error == ENOTSUP ? 0 : error;
}

// The temporaries' names: short, so that they fit wherever the target's name does, and
// of one form, so that a leftover is known for the writer's own (older ones too).
constexpr char Prefix[] = "~ostrevan-", Suffix[] = ".tmp";
constexpr int RandomLetters = 8;

bool isTemporaryName(const char *name)
{
    const size_t prefix = sizeof Prefix - 1, suffix = sizeof Suffix - 1;
    if (std::strlen(name) != prefix + RandomLetters + suffix) return false;
    if (std::strncmp(name, Prefix, prefix) != 0 || std::strcmp(name + prefix + RandomLetters, Suffix) != 0) return false;
    for (int i = 0; i < RandomLetters; ++i) {
        const char c = name[prefix + size_t(i)];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// Removes the temporaries of writers that are gone: one still locked is being written.
// Where the file system keeps no locks there is no telling, and it goes too; a writer
// whose temporary went then finds it gone at its rename and says it wrote nothing.
void removeLeftovers(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir) return;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name)) continue;
        const QByteArray path = joined(folder, entry->d_name);
        const int fd = retrying([&] { return g_calls.open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0); });
        if (fd < 0) continue;
        struct stat st{}, named{};
        // The name may meanwhile be another writer's: only the file locked goes.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            (g_calls.flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) &&
            ::lstat(path.constData(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
            retrying([&] { return g_calls.unlink(path.constData()); });
        g_calls.close(fd);
    }
    ::closedir(dir);
}

// A new, empty file in the folder under a name of its own, locked while it lives.
int createTemporary(const QByteArray &folder, mode_t mode, QByteArray *temp)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = Prefix;
        for (int i = 0; i < RandomLetters; ++i) name.append(letters[QRandomGenerator::global()->bounded(36)]);
        name.append(Suffix);
        const QByteArray path = joined(folder, name);
        const int fd = retrying([&] { return g_calls.open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode); });
        if (fd >= 0) {
            *temp = path;
            // Without locks on this file system a later writer may take it for a
            // leftover; this one then says it wrote nothing, which is true.
            g_calls.flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

QString userName(uid_t uid)
{
    const passwd *p = ::getpwuid(uid);
    return p ? QString::fromLocal8Bit(p->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid)
{
    const group *g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

} // namespace

Calls SystemCalls()
{
    return {[](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
            ::write,
            ::fsync,
            ::close,
            ::rename,
            ::unlink,
            ::fchmod,
            ::fchown,
            ::flock};
}

Calls SetCalls(const Calls &calls)
{
    const Calls previous = g_calls;
    g_calls = calls;
    return previous;
}

Writer::Writer(const QString &path) : Writer(path, Into::Temporary) {}

Writer::Writer(const QString &path, Into into) : m_into(into), m_target(QFileInfo(path).absoluteFilePath())
{
    if (m_into == Into::Temporary) {
        replacing();
        return;
    }
    const QByteArray file = local(m_target);
    m_fd = retrying([&] { return g_calls.open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666); });
    if (m_fd < 0) fail(errno, Create);
}

void Writer::replacing()
{
    QByteArray file;
    if (const int error = resolve(local(m_target), &file)) {
        fail(error, Resolve);
        return;
    }
    m_target = QFile::decodeName(file);
    struct stat old{};
    const bool exists = ::stat(file.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        fail(EISDIR, Resolve);
        return;
    }
    if (exists && ::access(file.constData(), W_OK) != 0) {
        fail(errno, ReadOnly);
        return;
    }
    const QByteArray folder = folderPart(file);
    // A folder the user may write in but not read cannot be flushed; the file still can.
    m_folderFd = retrying([&] { return g_calls.open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0); });
    if (m_folderFd < 0) m_folderError = errno;
    removeLeftovers(folder);
    m_fd = createTemporary(folder, exists ? old.st_mode & 0777 : 0666, &m_temp);
    if (m_fd < 0) {
        fail(errno, Create);
        return;
    }
    struct stat made{};
    if (::fstat(m_fd, &made) == 0) {
        m_device = made.st_dev;
        m_inode = made.st_ino;
        m_known = true;
    }
    if (exists) keepOwnerAndMode(old);
}

// Owner and group first: the administrator may give the file to anyone, a member of the
// old file's group may give it that group; the permissions after, which a change of
// owner may have cut.
void Writer::keepOwnerAndMode(const struct stat &old)
{
    struct stat now{};
    if (::fstat(m_fd, &now) != 0) now = old;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        int refused = 0;
        if (retrying([&] { return g_calls.fchown(m_fd, old.st_uid, old.st_gid); }) != 0) {
            refused = errno;
            if (now.st_gid != old.st_gid) retrying([&] { return g_calls.fchown(m_fd, uid_t(-1), old.st_gid); });
        }
        struct stat after{};
        if (::fstat(m_fd, &after) == 0 && (after.st_uid != old.st_uid || after.st_gid != old.st_gid))
            m_notKept = QStringLiteral("it now belongs to %1 (group %2), where the old file belonged to %3 (group %4), %5")
                            .arg(userName(after.st_uid), groupName(after.st_gid), userName(old.st_uid),
                                 groupName(old.st_gid),
                                 refused == EPERM ? QStringLiteral("as only the administrator may give a file to someone else")
                                                  : QStringLiteral("as the system refused (%1)").arg(systemText(refused)));
    }
    if (retrying([&] { return g_calls.fchmod(m_fd, old.st_mode & 07777); }) != 0) {
        const int refused = errno;
        const QString mode = QStringLiteral("its permissions could not be made those of the old file (%1)").arg(systemText(refused));
        m_notKept = m_notKept.isEmpty() ? mode : m_notKept + QStringLiteral(", and ") + mode;
    }
}

Writer::~Writer()
{
    if (!m_committed) discard();
    if (m_folderFd >= 0) g_calls.close(m_folderFd);
}

void Writer::fail(int error, int step)
{
    if (m_error) return;
    m_error = error ? error : EIO;
    m_step = step;
    discard();
}

// A file written in place stays for its caller to remove.
void Writer::discard()
{
    if (m_fd >= 0) g_calls.close(m_fd);
    m_fd = -1;
    // Told as left only while it is there: a removal that says it failed may have happened.
    struct stat st{};
    if (!m_temp.isEmpty() && retrying([&] { return g_calls.unlink(m_temp.constData()); }) != 0 &&
        ::lstat(m_temp.constData(), &st) == 0)
        m_left = m_temp;
    m_temp.clear();
}

bool Writer::append(const QByteArray &bytes)
{
    if (m_error || m_committed) return false;
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = g_calls.write(m_fd, at, size_t(std::min<qint64>(left, qint64(1) << 30)));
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

QString Writer::note() const
{
    const QString name = nameOf(m_target), folder = folderOf(m_target);
    QStringList said;
    if (!m_notKept.isEmpty()) said << QStringLiteral("\"%1\" in the folder \"%2\" is written whole, but %3.").arg(name, folder, m_notKept);
    const int error = m_folderError ? m_folderError : m_flushError;
    if (error)
        said << QStringLiteral("\"%1\" in the folder \"%2\" is written whole, but the disk did not confirm that it "
                               "stored its name there (%3), so a power cut could still bring back what was there "
                               "before. Check that disk before relying on the file.")
                    .arg(name, folder, systemText(error));
    return said.join(QStringLiteral("\r\n"));
}

Outcome Writer::commit()
{
    if (!m_error && !m_committed) {
        if (retrying([&] { return g_calls.fsync(m_fd); }) != 0) {
            fail(errno, Flush);
        } else {
            const int fd = m_fd;
            m_fd = -1;
            // The bytes are on the disk already: an interrupted close has lost nothing
            // (the descriptor is gone either way, so it is never closed again).
            if (g_calls.close(fd) != 0 && errno != EINTR) {
                fail(errno, Close);
            } else if (m_into == Into::File) {
                m_committed = true;
                if (const int error = flushFolder(folderPart(local(m_target)), g_calls)) {
                    m_error = error;
                    m_step = StoreName;
                }
            } else if (g_calls.rename(m_temp.constData(), local(m_target).constData()) != 0) {
                // A rename that says it failed may still have happened (a share's reply
                // lost): then the temporary is gone and the target is it.
                const int error = errno;
                struct stat temp{}, target{};
                const bool placed = m_known && ::lstat(m_temp.constData(), &temp) != 0 && errno == ENOENT &&
                                    ::stat(local(m_target).constData(), &target) == 0 && target.st_dev == m_device &&
                                    target.st_ino == m_inode;
                if (placed) m_temp.clear();
                else fail(error, Replace);
            } else {
                m_temp.clear();
            }
            if (m_into == Into::Temporary && !m_error) {
                m_committed = true;
                // The file is in place and whole from here; a fault in storing its name
                // is told as a note, so that no one writes it a second time.
                if (m_folderFd >= 0) {
                    const int rc = retrying([&] { return g_calls.fsync(m_folderFd); });
                    // File systems that keep no folder on a disk of their own have none to flush.
                    if (rc != 0 && errno != EINVAL && errno != ENOTSUP) m_flushError = errno;
                }
            }
        }
    }
    if (m_error)
        return Outcome::Failed(ErrorNumber::PathFileAccess,
                               failureText(m_target, m_error, m_step, m_into == Into::File, m_left),
                               Seams::Icon::Exclamation);
    const QString said = note();
    return said.isEmpty() ? Outcome::Done() : Outcome::Done(said, Seams::Icon::Exclamation);
}

Outcome Write(const QString &path, const QByteArray &bytes)
{
    Writer writer(path);
    writer.append(bytes);
    return writer.commit();
}

// The system's own calls: the writer's seam stands only for the writer's steps.
int FlushFolder(const QString &folder) { return flushFolder(local(folder), SystemCalls()); }

Outcome WriteNew(const QString &path, const QByteArray &bytes)
{
    Writer writer(path, Writer::Into::File);
    writer.append(bytes);
    return writer.commit();
}

} // namespace WholeFile
