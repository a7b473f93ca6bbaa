#pragma once
// The one way the program writes a file. The bytes go to a temporary file in the
// target's folder; every write, the flush to the disk and the close are checked, and
// only when all of them succeeded does the temporary take the target's name. On any
// failure the temporary is removed and an old file of that name stays exactly as it
// was, so a reader finds the whole new file or the whole old one, never a part.
//
// A temporary left by a writer that was killed is removed by the next write in that
// folder: each holds a lock on its temporary from its making until it has the target's
// name, so only one whose lock can be had is taken, and only under a name the writer
// makes itself (where the file system gives no locks, temporaries hold none, and none
// is taken). A link is followed to the file at the end of its chain, as the system
// follows it, and that file is replaced; the links stay. The new file keeps the old
// one's permissions, access list, owner and group where the system lets it, and the note
// of the outcome says what it could not keep (other names of the old file, hard links,
// still show the old one).
#include "core/Outcome.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/types.h>

namespace WholeFile {

// Writes the bytes as the whole file at path, replacing any earlier one. Failed with
// ErrorNumber::PathFileAccess and a text that names the folder, says what went wrong
// (a full disk as such) and what the user can do; the caller reports it. Done once the
// new file is in place and whole; then a note, when there is one, says what the file
// could not keep or that the disk did not confirm its name, and the caller shows it
// (the file is written: doing it again would write it again).
Outcome Write(const QString &path, const QByteArray &bytes);

// For a file that is new and the caller's alone until the caller says otherwise (an
// export's working file, whose name belongs to its row): the bytes go straight into it,
// with no temporary beside it; dead writers' temporaries in its folder are removed first.
// Every write, the flush, the close and the flush of its folder are checked; Done only
// when all of them succeeded. On a failure the file may hold a part, and the caller,
// which owns it, removes it before it shows the text.
Outcome WriteNew(const QString &path, const QByteArray &bytes);

// A folder's entries flushed to its disk, as after every rename: 0 once they are, or
// where its file system keeps none to flush; otherwise the system's error (the folder
// could not be opened, or its disk reported a fault).
int FlushFolder(const QString &folder);

// The same as Write for a file built in pieces too large to hold at once: append each
// piece, then commit. Dropped without a commit, it leaves nothing behind and changes
// nothing.
class Writer {
public:
    explicit Writer(const QString &path);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // False once anything has failed (creating the temporary too); later pieces are
    // skipped and commit() says why.
    bool ok() const { return m_error == 0; }
    bool append(const QByteArray &bytes);
    // Flushes, closes and puts the file in place; Done only once it is in place whole.
    Outcome commit();

private:
    void keepOwnerAndMode(const QByteArray &file, const struct stat &old);
    void notKept(const QString &what);
    void fail(int error, int step);
    void discard();
    QString note() const;

    QString m_chosen;    // the path the user chose, which the texts name
    QByteArray m_file;   // the file written (the end of a link's chain when path is a link)
    QByteArray m_temp;   // the temporary's path, empty once it is gone
    QByteArray m_left;   // a temporary that could not be removed
    int m_fd = -1;       // the temporary, written and closed before the rename
    int m_lockFd = -1;   // the same, holding its lock until after the rename
    int m_removed = 0;   // dead writers' temporaries this write removed
    int m_flushError = 0;
    int m_lockCloseError = 0;
    dev_t m_device = 0;  // the temporary, known again after a rename that says it failed
    ino_t m_inode = 0;
    bool m_known = false;
    QString m_notKept;   // what of the old file is not kept
    int m_error = 0;     // errno of the first failure
    int m_step = 0;      // where it failed
    bool m_committed = false;
};

// The system's dup, the copy closed in a program the process starts (which would
// otherwise hold the lock past the writer's end).
int DupClosedOnExec(int fd);

// The system calls the writer makes, replaceable so that a test can make each one fail.
struct Calls {
    int (*open)(const char *path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void *bytes, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char *from, const char *to);
    int (*unlink)(const char *path);
    int (*fchmod)(int fd, mode_t mode);
    int (*fchown)(int fd, uid_t owner, gid_t group);
    int (*flock)(int fd, int operation);
    // A second descriptor of the same open file, sharing its lock.
    int (*dup)(int fd) = DupClosedOnExec;
    int (*fsetxattr)(int fd, const char *name, const void *value, size_t size, int flags) = ::fsetxattr;
    ssize_t (*getxattr)(const char *path, const char *name, void *value, size_t size) = ::getxattr;
    // The looks at the name written: what is there, and where a link leads.
    int (*lstat)(const char *path, struct stat *st) = ::lstat;
    int (*stat)(const char *path, struct stat *st) = ::stat;
};
// The system's own; and the ones in use, replaced (returns those used before).
Calls SystemCalls();
Calls SetCalls(const Calls &calls);

} // namespace WholeFile
