#pragma once
// The one way the program writes a file. The bytes go to a temporary file in the
// target's folder; every write, the flush to the disk and the close are checked, and
// only when all of them succeeded does the temporary take the target's name. On any
// failure the temporary is removed and an old file of that name stays exactly as it
// was, so a reader finds the whole new file or the whole old one, never a part.
//
// A temporary left by a writer that was killed is removed by the next write in that
// folder: each holds a lock on its temporary while it lives, so only one whose writer is
// gone is taken. A link is followed to the file at the end of its chain, as the system
// follows it, and that file is replaced; the links stay. The new file keeps the old
// one's permissions, owner and group where the system lets it, and the note of the
// outcome says what it could not keep.
#include "core/Outcome.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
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
// with no temporary beside it. Every write, the flush, the close and the flush of its
// folder are checked; Done only when all of them succeeded. On a failure the file may
// hold a part, and the caller, which owns it, removes it before it shows the text.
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
    enum class Into { Temporary, File };
    Writer(const QString &path, Into into);
    friend Outcome WriteNew(const QString &, const QByteArray &);

    void replacing();
    void keepOwnerAndMode(const struct stat &old);
    void fail(int error, int step);
    void discard();
    QString note() const;

    Into m_into = Into::Temporary;
    QString m_target;    // the file written (the end of a link's chain when path is a link)
    QByteArray m_temp;   // the temporary's path, empty once it is gone
    QByteArray m_left;   // a temporary that could not be removed
    int m_fd = -1;
    int m_folderFd = -1; // the folder, flushed once the name is in it
    int m_folderError = 0;
    int m_flushError = 0;
    dev_t m_device = 0;  // the temporary, known again after a rename that says it failed
    ino_t m_inode = 0;
    bool m_known = false;
    QString m_notKept;   // what of the old file's owner, group or permissions is not kept
    int m_error = 0;     // errno of the first failure
    int m_step = 0;      // where it failed
    bool m_committed = false;
};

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
};
// The system's own; and the ones in use, replaced (returns those used before).
Calls SystemCalls();
Calls SetCalls(const Calls &calls);

} // namespace WholeFile
