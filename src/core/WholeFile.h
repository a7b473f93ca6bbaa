#pragma once
// The one way the program writes a file. The bytes go to a temporary file in the
// target's folder; every write, the flush to the disk and the close are checked, and
// only when all of them succeeded does the temporary take the target's name. On any
// failure the temporary is removed and an old file of that name stays exactly as it
// was, so a reader finds the whole new file or the whole old one, never a part.
#include "core/Outcome.h"

#include <QByteArray>
#include <QString>

namespace WholeFile {

// Writes the bytes as the whole file at path, replacing any earlier one. Failed with
// ErrorNumber::PathFileAccess and a text that names the folder, says what went wrong
// (a full disk as such) and what the user can do; the caller reports it.
Outcome Write(const QString &path, const QByteArray &bytes);

// The same for a file built in pieces too large to hold at once: append each piece,
// then commit. Dropped without a commit, it leaves nothing behind and changes nothing.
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
    // Flushes, closes and puts the file in place; Done only when all of it succeeded.
    Outcome commit();

private:
    void fail(int error, int step);
    void discard();

    QString m_target;    // the file replaced (a link's target when path is a link)
    QByteArray m_temp;   // the temporary's path, empty once it is gone
    int m_fd = -1;
    int m_error = 0;     // errno of the first failure
    int m_step = 0;      // where it failed
    bool m_committed = false;
};

} // namespace WholeFile
