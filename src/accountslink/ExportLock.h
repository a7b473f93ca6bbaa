#pragma once
// The lock a transactions export holds from its row's commit to its end, which every
// workstation can test: a read lock on the row's byte of a file beside the database (the
// data folder gives byte-range locks, as the database needs them). It belongs to the open
// file, not to the process, so a second connection of one program tests it as another
// computer would; it goes when its holder's process does.
#include <QString>

#include <fcntl.h>
#include <functional>

namespace AccountsLink::Pending {

// The calls the lock makes, for a test to fail one; each gives -1 with errno on failure.
struct LockCalls {
    std::function<int(const char *path)> create; // the empty file, when there is none
    std::function<int(const char *path)> open;   // read only: the lock needs no more
    std::function<int(int fd, int command, struct flock *lock)> fcntl;
    std::function<int(int fd)> close;
};
LockCalls SystemLockCalls();
// Installs the calls; returns those it replaces.
LockCalls SetLockCalls(LockCalls calls);

QString LockFilePath();

class ExportLock {
public:
    ExportLock() = default;
    ~ExportLock() { release(); }
    ExportLock(const ExportLock &) = delete;
    ExportLock &operator=(const ExportLock &) = delete;

    // Takes the lock of the export row `id` unless another holds it, without waiting: 0;
    // EAGAIN while another holds it; any other error when that cannot be told.
    int take(qint64 id);
    void release();

private:
    int m_fd = -1;
};

} // namespace AccountsLink::Pending
