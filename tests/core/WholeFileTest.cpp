#include "core/WholeFile.h"
#include "data/AppError.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The two ways in: all the bytes at once, or in pieces.
using WriteWay = std::function<Outcome(const QString &, const QByteArray &)>;
const std::pair<const char *, WriteWay> Ways[] = {
    {"at once", WholeFile::Write},
    {"in pieces",
     [](const QString &path, const QByteArray &bytes) {
         WholeFile::Writer writer(path);
         for (qsizetype at = 0; at < bytes.size(); at += 1000) writer.append(bytes.mid(at, 1000));
         return writer.commit();
     }},
};

} // namespace

TEST(WholeFile, ReplacesTheOldFileWholeKeepingItsPermissionsAndLink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.html"));
    for (const auto &[way, write] : Ways) {
        ASSERT_TRUE(write(path, "first document, longer").ok()) << way;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        const Outcome second = write(path, "\xA3" "2\r\n");
        EXPECT_TRUE(second.ok()) << way << ": " << second.text.toStdString();
        EXPECT_EQ(contents(path), QByteArray("\xA3" "2\r\n")) << way;
        EXPECT_EQ(QFile::permissions(path) & 0xF0FF, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << way;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.html")}) << way;
        ASSERT_TRUE(QFile::remove(path));
    }
    // A link stays a link; the file it names is replaced.
    const QString real = dir.filePath(QStringLiteral("real.csv"));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    put(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WholeFile::Write(link, "new").ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(real), QByteArray("new"));

    // Dropped without a commit: nothing written, nothing left.
    {
        WholeFile::Writer writer(real);
        EXPECT_TRUE(writer.append("half"));
    }
    EXPECT_EQ(contents(real), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("link.csv"), QStringLiteral("real.csv")}));
}

TEST(WholeFile, AFileThatCannotBeWrittenNamesTheFolderAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.html")));
    const QString folder = QDir::toNativeSeparators(dir.path());
    const struct {
        QString path;
        QString says;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing/doc.html")),
         QStringLiteral("The folder \"%1/missing\" does not exist: \"doc.html\" was not written, and nothing in the "
                        "folder has changed. Choose a folder that exists and try again.")
             .arg(folder)},
        {dir.filePath(QStringLiteral("taken.html")),
         QStringLiteral("\"taken.html\" in the folder \"%1\" is a folder, not a file, so nothing was written. Choose "
                        "another name and try again.")
             .arg(folder)},
        {dir.filePath(QString(300, QLatin1Char('n'))), QStringLiteral("is too long for the folder \"%1\"").arg(folder)},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            const Outcome o = write(c.path, "x");
            EXPECT_FALSE(o.ok()) << way;
            EXPECT_EQ(o.number, ErrorNumber::PathFileAccess) << way;
            EXPECT_TRUE(o.text.contains(c.says)) << way << ": " << o.text.toStdString();
            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("taken.html")}) << way;
            EXPECT_TRUE(entries(dir.filePath(QStringLiteral("taken.html"))).isEmpty()) << way;
        }
}

TEST(WholeFile, AFullDiskLeavesTheOldFileAndSaysWhichFolderIsFull)
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("doc.html"));
    const QByteArray old(37, 'o');
    const QByteArray bigger(int(disk.blockSize() * 2 + 500), 'n');
    const QString full = QStringLiteral("The disk that holds the folder \"%1\" is full: \"doc.html\" was not written, "
                                        "and nothing in the folder has changed. Free some space on that disk, or "
                                        "choose another folder, and try again.")
                             .arg(QDir::toNativeSeparators(disk.path()));
    put(path, old);
    for (const qint64 free : {0, 1})
        for (const auto &[way, write] : Ways) {
            ASSERT_TRUE(disk.leaveFree(free)) << free;
            const Outcome o = write(path, bigger);
            EXPECT_FALSE(o.ok()) << way << ", " << free << " free";
            EXPECT_EQ(o.text, full) << way << ", " << free << " free";
            EXPECT_EQ(disk.files(), (QMap<QString, QByteArray>{{QStringLiteral("doc.html"), old}}))
                << way << ", " << free << " free";
        }
    // With room, the same write is done.
    ASSERT_TRUE(disk.leaveFree(4));
    EXPECT_TRUE(WholeFile::Write(path, bigger).ok());
    EXPECT_EQ(contents(path), bigger);
}
