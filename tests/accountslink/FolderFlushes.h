#pragma once
// Every flush of a folder this test program asks of the system (fsync or fdatasync of
// a folder), seen by a test while the object lives: the call is told the folder and
// fails with the error it returns (0 lets it go on to the system).
#include <QString>

#include <functional>

class FolderFlushes {
public:
    explicit FolderFlushes(std::function<int(const QString &folder)> onFlush);
    ~FolderFlushes();
    FolderFlushes(const FolderFlushes &) = delete;
    FolderFlushes &operator=(const FolderFlushes &) = delete;
};
