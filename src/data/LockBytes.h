#pragma once
// A byte-range lock as fcntl takes it, on a file of the program's own (the export's lock
// file). Never on the database file: the engine alone locks that.
#include <QtGlobal>

#include <fcntl.h>

namespace Db {

// `type` (F_RDLCK, F_WRLCK or F_UNLCK) on `length` bytes of the file from `start`.
inline struct flock LockBytes(short type, qint64 start, qint64 length)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(start);
    lock.l_len = off_t(length);
    return lock;
}

} // namespace Db
