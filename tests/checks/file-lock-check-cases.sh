#!/usr/bin/env bash
# Adds one line at a time to a scratch copy of the sources and expects the file lock
# check to fail on each that takes, tests or waits for a lock outside the files that lock
# files of the program's own, naming the file; lines that only read the engine's file or
# duplicate a descriptor, and locks in those files, must leave it passing.
# Usage: file-lock-check-cases.sh <check script> <src folder>
set -u
# shellcheck source=source-cases.sh
source "$(dirname "$0")/source-cases.sh" "$@"

# file | line added to it | fails or passes
cases=(
    'data/LockWait.cpp|void f(int fd, struct flock *l) { fcntl(fd, F_OFD_SETLKW, l); }|fails'
    'data/LockWait.cpp|void f(int fd, struct flock *l) { ::fcntl(fd, F_SETLK, l); }|fails'
    'data/Database.cpp|void f(int fd, struct flock *l) { fcntl(fd, F_OFD_GETLK, l); }|fails'
    'data/Database.cpp|void f(int fd, struct flock *l) { fcntl(fd, F_GETLK64, l); }|fails'
    'data/LockBytes.h|inline void f(struct flock &l) { l.l_type = F_RDLCK; }|fails'
    'core/Seams.cpp|void f(int fd) { ::flock(fd, LOCK_SH); }|fails'
    'stock/StockItemEdit.cpp|void f(int fd) { flock(fd, 2); }|fails'
    'labels/QueryReport.cpp|void f(int fd) { lockf(fd, 1, 0); }|fails'
    'data/LockWait.cpp|void f(sqlite3_file *f, int *r) { f->pMethods->xCheckReservedLock(f, r); }|fails'
    'data/LockWait.cpp|void f(sqlite3_file *f) { f->pMethods->xLock(f, 1); }|fails'
    'data/LockWait.cpp|// F_OFD_SETLKW on the reserved byte, in a comment|passes'
    'data/LockWait.cpp|int f(sqlite3_file *f, void *b) { return f->pMethods->xRead(f, b, 4, 24); }|passes'
    'data/Database.cpp|int f(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }|passes'
    'accountslink/ExportLock.cpp|void f(int fd, struct flock *l) { fcntl(fd, F_OFD_SETLK, l); }|passes'
    'core/WholeFileTemporaries.cpp|void f(int fd) { flock(fd, LOCK_EX | LOCK_NB); }|passes'
)
check_source_cases "${cases[@]}"

echo "$failures of ${#cases[@]} cases wrong"
[[ $failures -eq 0 ]]
