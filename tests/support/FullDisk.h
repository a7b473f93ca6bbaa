#pragma once
// A small disk of its own for a test (a tmpfs, which only root may mount), filled so
// that a write meets a full disk for real. Unmounted when the object goes. Where it
// cannot be mounted, tests skip with a line saying why (SKIP_WITHOUT_FULL_DISK).
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class FullDisk {
public:
    explicit FullDisk(qint64 bytes = 64 * 1024);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    const QString &whyNot() const { return m_whyNot; }
    // The disk's folder, and a file in it.
    QString path() const;
    QString filePath(const QString &name) const;
    qint64 blockSize() const;
    qint64 freeBlocks() const;
    // Leaves exactly that many blocks free (0: no free block) by growing or shrinking a
    // filler file of its own; false when the disk would not come to that.
    bool leaveFree(qint64 blocks);
    // Every file on the disk but the filler, by path relative to the disk, with its bytes.
    QMap<QString, QByteArray> files() const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    QString m_whyNot;
};

// Skips the test, saying so on a line of its own, when the disk is not there.
#define SKIP_WITHOUT_FULL_DISK(disk)                                                                                   \
    do {                                                                                                               \
        if (!(disk).mounted()) GTEST_SKIP() << "no full disk to write on: " << qPrintable((disk).whyNot());            \
    } while (0)
