#include "core/WholeFile.h"

#include "core/WholeFileSteps.h"
#include "data/AppError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace WholeFile {

using namespace Steps;

namespace {

Calls g_calls = SystemCalls();

// The file an absolute path names, as the system finds it when it opens the path: every
// link of the chain followed, each relative one from the real folder it stands in. A
// file that does not exist yet is named in its folder's real path. 0, or the errno with
// the path reached (whose folder is then the one missing).
int resolve(QByteArray path, QByteArray *file)
{
    for (int hop = 0; hop <= 40; ++hop) {
        *file = path;
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        char real[PATH_MAX];
        if (!::realpath(FolderPart(path).constData(), real)) return errno;
        if (name.isEmpty() || name == "." || name == "..") return EISDIR;
        const QByteArray full = Joined(QByteArray(real), name);
        *file = full;
        struct stat st{};
        if (g_calls.lstat(full.constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(full.constData(), to, sizeof to);
        if (n < 0) return errno;
        if (size_t(n) >= sizeof to) return ENAMETOOLONG;
        const QByteArray target(to, n);
        path = target.startsWith('/') ? target : Joined(QByteArray(real), target);
    }
    return ELOOP;
}

// A folder that lets only a file's owner (or its own) replace it, and the file is
// another user's: the rename over it is refused, though the folder may be written.
bool othersFileInStickyFolder(const QByteArray &file)
{
    struct stat folder{}, old{};
    const uid_t me = ::geteuid();
    return ::stat(FolderPart(file).constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) && folder.st_uid != me &&
           ::stat(file.constData(), &old) == 0 && old.st_uid != me;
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

constexpr char AccessList[] = "system.posix_acl_access";

// The answers that mean the file has no access list, or its file system keeps none.
bool noAccessList(int error) { return error == ENODATA || error == ENOTSUP; }

// The old file's access list in *list, empty where it has none: 0, or why it could not
// be read (then it cannot be kept, and the note says so).
int accessListOf(const QByteArray &file, QByteArray *list)
{
    list->clear();
    const auto refused = [] { return noAccessList(errno) ? 0 : errno ? errno : EIO; };
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = Retrying([&] { return g_calls.getxattr(file.constData(), AccessList, nullptr, 0); });
        if (size < 0) return refused();
        if (size == 0) return 0;
        QByteArray read(size, '\0');
        const ssize_t n = Retrying([&] { return g_calls.getxattr(file.constData(), AccessList, read.data(), size_t(read.size())); });
        if (n >= 0) {
            *list = read.left(n);
            return 0;
        }
        // Grown meanwhile: asked again.
        if (errno != ERANGE) return refused();
    }
    return ERANGE;
}

} // namespace

namespace Steps {

const Calls &InUse() { return g_calls; }

} // namespace Steps

int DupClosedOnExec(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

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
            ::flock,
            DupClosedOnExec,
            ::fsetxattr,
            ::getxattr,
            ::lstat,
            ::stat};
}

Calls SetCalls(const Calls &calls)
{
    const Calls previous = g_calls;
    g_calls = calls;
    return previous;
}

Writer::Writer(const QString &path) : m_chosen(QFileInfo(path).absoluteFilePath())
{
    if (const int error = resolve(Local(m_chosen), &m_file)) {
        fail(error, Resolving);
        return;
    }
    struct stat old{};
    const bool exists = g_calls.stat(m_file.constData(), &old) == 0;
    // A file that cannot be looked at is there all the same: it is not replaced as if it were not.
    if (!exists && errno != ENOENT) {
        fail(errno, Resolving);
        return;
    }
    if (exists && S_ISDIR(old.st_mode)) {
        fail(EISDIR, Resolving);
        return;
    }
    if (exists && ::access(m_file.constData(), W_OK) != 0) {
        fail(errno, ReadOnlyFile);
        return;
    }
    const QByteArray folder = FolderPart(m_file);
    m_removed = RemoveLeftovers(folder);
    m_fd = CreateTemporary(folder, exists ? old.st_mode & 0777 : 0666, &m_temp);
    if (m_fd < 0) {
        fail(errno, Creating);
        return;
    }
    // The descriptor written is closed, and its close checked, before the rename; this
    // one keeps the lock until the temporary has the target's name.
    m_lockFd = Retrying([&] { return g_calls.dup(m_fd); });
    if (m_lockFd < 0) {
        fail(errno, Creating);
        return;
    }
    struct stat made{};
    if (::fstat(m_fd, &made) == 0) {
        m_device = made.st_dev;
        m_inode = made.st_ino;
        m_known = true;
    }
    if (exists) keepOwnerAndMode(m_file, old);
}

void Writer::notKept(const QString &what) { m_notKept = m_notKept.isEmpty() ? what : m_notKept + QStringLiteral(", and ") + what; }

// Owner and group first: the administrator may give the file to anyone, a member of the
// old file's group may give it that group; the permissions after, which a change of
// owner may have cut; the access list last, as a change of permissions rewrites it.
void Writer::keepOwnerAndMode(const QByteArray &file, const struct stat &old)
{
    struct stat now{};
    if (::fstat(m_fd, &now) != 0) now = old;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        int refused = 0;
        if (Retrying([&] { return g_calls.fchown(m_fd, old.st_uid, old.st_gid); }) != 0) {
            refused = errno;
            if (now.st_gid != old.st_gid) Retrying([&] { return g_calls.fchown(m_fd, uid_t(-1), old.st_gid); });
        }
        struct stat after{};
        if (::fstat(m_fd, &after) == 0 && (after.st_uid != old.st_uid || after.st_gid != old.st_gid))
            notKept(QStringLiteral("it now belongs to %1 (group %2), where the old file belonged to %3 (group %4), %5")
                        .arg(userName(after.st_uid), groupName(after.st_gid), userName(old.st_uid), groupName(old.st_gid),
                             refused == EPERM ? QStringLiteral("as only the administrator may give a file to someone else")
                                              : QStringLiteral("as the system refused (%1)").arg(SystemText(refused))));
    }
    if (Retrying([&] { return g_calls.fchmod(m_fd, old.st_mode & 07777); }) != 0)
        notKept(QStringLiteral("its permissions could not be made those of the old file (%1)").arg(SystemText(errno)));
    QByteArray list;
    if (const int unread = accessListOf(file, &list))
        notKept(QStringLiteral("the old file's access list (who else may use it) could not be read (%1), so it could not be "
                               "given to it")
                    .arg(SystemText(unread)));
    else if (!list.isEmpty() &&
             Retrying([&] { return g_calls.fsetxattr(m_fd, AccessList, list.constData(), size_t(list.size()), 0); }) != 0)
        notKept(QStringLiteral("the old file's access list (who else may use it) could not be given to it (%1)").arg(SystemText(errno)));
    // A rename replaces only the name written: the file's other names keep the old one.
    if (old.st_nlink > 1)
        notKept(QStringLiteral("other names the old file had (hard links) still show the old file"));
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
    if (m_fd >= 0) g_calls.close(m_fd);
    m_fd = -1;
    // Told as left only while it is there: a removal that says it failed may have happened.
    struct stat st{};
    if (!m_temp.isEmpty() && Retrying([&] { return g_calls.unlink(m_temp.constData()); }) != 0 &&
        ::lstat(m_temp.constData(), &st) == 0)
        m_left = m_temp;
    m_temp.clear();
    if (m_lockFd >= 0) g_calls.close(m_lockFd);
    m_lockFd = -1;
}

bool Writer::append(const QByteArray &bytes)
{
    if (m_error || m_committed) return false;
    if (const int error = WriteAll(m_fd, bytes)) {
        fail(error, Writing);
        return false;
    }
    return true;
}

QString Writer::note() const
{
    const Named named = NamedAs(m_chosen, m_file);
    QStringList said;
    const QString whole = QStringLiteral("\"%1\" in the folder \"%2\" is written whole, but").arg(named.name, named.folder);
    if (!m_notKept.isEmpty()) said << QStringLiteral("%1 %2.").arg(whole, m_notKept);
    if (m_flushError)
        said << QStringLiteral("%1 the disk did not confirm that it stored its name there (%2), so a power cut could "
                               "still bring back what was there before. Check that disk before relying on the file.")
                    .arg(whole, SystemText(m_flushError));
    if (m_lockCloseError)
        said << QStringLiteral("%1 the disk reported a fault once it had its name (%2). Check that disk before relying "
                               "on the file.")
                    .arg(whole, SystemText(m_lockCloseError));
    if (!said.isEmpty() && !named.linkTo.isEmpty()) said << LinkText(named);
    return said.join(QStringLiteral("\r\n"));
}

Outcome Writer::commit()
{
    if (!m_error && !m_committed) {
        if (Retrying([&] { return g_calls.fsync(m_fd); }) != 0) {
            fail(errno, Flushing);
        } else {
            const int fd = m_fd;
            m_fd = -1;
            if (const int error = Close(fd)) {
                fail(error, Closing);
            } else if (g_calls.rename(m_temp.constData(), m_file.constData()) != 0) {
                // A rename that says it failed may still have happened (a share's reply
                // lost): then the temporary is gone and the target is it.
                const int error = errno;
                struct stat temp{}, target{};
                const bool placed = m_known && ::lstat(m_temp.constData(), &temp) != 0 && errno == ENOENT &&
                                    ::stat(m_file.constData(), &target) == 0 && target.st_dev == m_device &&
                                    target.st_ino == m_inode;
                if (placed) m_temp.clear();
                else fail(error, (error == EPERM || error == EACCES) && othersFileInStickyFolder(m_file) ? OthersFile : Replacing);
            } else {
                m_temp.clear();
            }
            if (!m_error) {
                // The file is in place and whole from here; a fault in storing its name
                // is told as a note, so that no one writes it a second time.
                m_committed = true;
                m_lockCloseError = Close(m_lockFd);
                m_lockFd = -1;
                m_flushError = FlushFolder(FolderPart(m_file), g_calls);
            }
        }
    }
    if (m_error)
        return Outcome::Failed(ErrorNumber::PathFileAccess,
                               FailureText(NamedAs(m_chosen, m_file), m_error, m_step, Left{false, m_left, m_removed}),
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
int FlushFolder(const QString &folder) { return Steps::FlushFolder(Local(folder), SystemCalls()); }

} // namespace WholeFile
