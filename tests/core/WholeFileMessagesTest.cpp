// What the writer says: true about the folder, about the file the user chose, about
// what the new file could not keep, and nothing where nothing went wrong.
#include "core/WholeFile.h"
#include "core/WholeFileHelpers.h"
#include "data/AppError.h"

#include <QTemporaryDir>
#include <cstring>
#include <sys/xattr.h>

using namespace WholeFileTests;

namespace {

QByteArray g_refused; // the name whose removal is refused

// Fails before any byte reaches the descriptor, so the temporary exists but stays empty when the
// writer has to give up. EIO is also the error whose text the expected message quotes.
int WriteFails(int, const void *, size_t)
{
    errno = EIO;
    return -1;
}

} // namespace

// Each of the three cases runs once for each way of writing, in a folder of its own. The error is
// the same throughout; what varies is the middle sentence, which depends on whether the failed
// write really took a dead writer's temporary out of the folder.
TEST(WholeFileMessages, AFailedWriteSaysWhenItRemovedWhatStoppedWritesHadLeft)
{
    // The third case is what separates trying to remove from removing: a dead temporary was there
    // as in the second, but its removal fails, so the text must be the one of the first case.
    const struct {
        bool deadBefore, removalFails;
        QString says;
    } cases[] = {
        {false, false, QStringLiteral("\"doc.csv\" was not written, and nothing in the folder has changed.")},
        {true, false, QStringLiteral("\"doc.csv\" was not written; only unfinished copies that stopped writes had left in the "
                                     "folder were removed from it.")},
        // Its removal refused: it is still there, and nothing has changed.
        {true, true, QStringLiteral("\"doc.csv\" was not written, and nothing in the folder has changed.")},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            QTemporaryDir dir;
            const QString doc = QDir(dir.path()).filePath(QStringLiteral("doc.csv"));
            put(doc, "old");
            if (c.deadBefore) {
                ASSERT_TRUE(KilledHalfway(doc));
                // The name is read after the kill because the writer makes it up, and it is kept
                // in a global because the replacement for unlink captures nothing. Only the case
                // with a refused removal reads it, and that case also sets it here.
                g_refused = QFile::encodeName(Temporaries(dir.path()).value(0));
            }
            Outcome o;
            {
                ReplacedCalls failing([&](WholeFile::Calls &calls) {
                    calls.write = [](int fd, const void *b, size_t n) -> ssize_t { return WriteFails(fd, b, n); };
                    if (c.removalFails)
                        calls.unlink = [](const char *p) {
                            // Refuses the dead writer's temporary alone. The removal of the
                            // temporary this write has just made still goes to the system, or two
                            // would be left and the count below would be wrong.
                            if (!QByteArray(p).endsWith(g_refused)) return Real.unlink(p);
                            errno = EIO;
                            return -1;
                        };
                });
                o = write(doc, "new");
            }
            if (c.removalFails) {
                // One temporary left means that the failed write removed its own and left the
                // refused one. That one is then deleted by hand, so the check of the folder's
                // entries below can be the same for all the cases.
                ASSERT_EQ(Temporaries(dir.path()).size(), 1) << way;
                ASSERT_TRUE(QFile::remove(QDir(dir.path()).filePath(Temporaries(dir.path()).first())));
            }
            EXPECT_FALSE(o.ok()) << way;
            // All three places are filled in one call to arg, so a percent sign followed by a
            // digit in the folder's path or in the error text is not taken for a further place to
            // fill.
            EXPECT_EQ(o.text, QStringLiteral("Writing in the folder \"%1\" failed (%2): %3 Try again, or choose another folder.")
                                  .arg(QDir::toNativeSeparators(dir.path()), QString::fromLocal8Bit(std::strerror(EIO)), c.says))
                << way;
            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.csv")}) << way;
            EXPECT_EQ(contents(doc), QByteArray("old")) << way;
        }
}

// In a folder that lets only a file's owner replace it, the user may write there but not
// over another user's file.
TEST(WholeFileMessages, AStickyFolderRefusingAnotherUsersFileIsToldAsSuch)
{
    // The cases give files and folders to other users, which takes root, and the write itself runs
    // as user 65534 in a child.
    SKIP_WITHOUT_ROOT();
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("shared.csv"));
    const QString shown = QDir::toNativeSeparators(dir.path());
    const QString others = QStringLiteral("The file \"shared.csv\" in the folder \"%1\" belongs to another user, and in "
                                          "that folder only a file's owner may replace it: \"shared.csv\" was not "
                                          "written, and nothing in the folder has changed. Choose another name, or "
                                          "ask that user to replace it, and try again.")
                               .arg(shown);
    // A rename refused for some other reason is not told as another user's file.
    const QString refused = QStringLiteral("You may not write in the folder \"%1\": \"shared.csv\" was not written, and "
                                           "nothing in the folder has changed. Choose another folder, or ask for the "
                                           "right to write there, and try again.")
                                .arg(shown);
    // The writer is user 65534, and 1234 is a third user. In a folder of mode 01777 a file may be
    // replaced by its owner or by the folder's owner. In the first row the writer is neither (1234
    // and 0), so the system refuses; in the second it owns the file and in the third the folder,
    // so the write goes through.
    const struct {
        const char *whose;
        uid_t fileOwner, folderOwner;
        mode_t folderMode;
        // The last three rows each lack one condition of the sticky refusal: the sticky bit
        // (0777), another user's file, or another user's folder. A writer that blamed the file's
        // owner for every refused rename would fail on all three.
        bool renameRefused; // by the file system, whatever the folder
        QString says;       // empty: replaced
    } cases[] = {
        {"another user's file in another user's folder", 1234, 0, 01777, false, others},
        {"one's own file", 65534, 0, 01777, false, QString()},
        {"another user's file in one's own folder", 1234, 65534, 01777, false, QString()},
        {"another user's file, refused, in a folder that lets anyone replace it", 1234, 0, 0777, true, refused},
        {"one's own file, refused", 65534, 0, 01777, true, refused},
        {"another user's file, refused, in one's own folder", 1234, 65534, 01777, true, refused},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(::chown(folder.constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(::chmod(folder.constData(), c.folderMode), 0);
        put(path, "theirs");
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.fileOwner, c.fileOwner), 0);
        // With mode 0666 the file's own permissions keep no one from writing it, so what decides
        // is the folder's rule about replacing it.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        // The calls are replaced inside the child, after the fork, so the parent's calls stay the
        // system's. The child has no supplementary groups, which leaves only its user and group
        // 65534 to give it any rights.
        const ChildOutcome o = AsNobody({}, [&] {
            ReplacedCalls calls([&](WholeFile::Calls &calls) {
                if (c.renameRefused)
                    calls.rename = [](const char *, const char *) {
                        // This is the error a sticky folder gives too, so the error number alone
                        // cannot tell the two texts apart; the owners and the folder's mode have
                        // to.
                        errno = EPERM;
                        return -1;
                    };
            });
            return WholeFile::Write(path, "mine");
        });
        ASSERT_TRUE(o.ran) << c.whose;
        EXPECT_EQ(o.ok, c.says.isEmpty()) << c.whose << ": " << o.text.toStdString();
        // Replaced, the note may tell of the owner the file could not keep.
        if (!c.says.isEmpty()) {
            EXPECT_EQ(o.text, c.says) << c.whose;
        }
        // The bytes are checked as well as the outcome: a refused write must leave the other
        // user's file as it was, and the next line checks that no temporary stays beside it.
        EXPECT_EQ(contents(path), c.says.isEmpty() ? QByteArray("mine") : QByteArray("theirs")) << c.whose;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("shared.csv")}) << c.whose;
        // The parent removes the file as root, whoever owns it by now, so the next case makes its
        // own with the owner and mode it needs.
        ASSERT_TRUE(QFile::remove(path));
    }
}

namespace {

// The errno that a folder's flush gives. Set it before the write, since it is read when the flush
// is called.
int FolderFlushAnswer = 0;

// Tells the folder's flush from the file's by asking what the descriptor is open on. The file's
// flush is passed to the system, so the bytes are really stored and only the storing of the name
// is left in doubt.
int FolderFlushAnswers(int fd)
{
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return Real.fsync(fd);
    errno = FolderFlushAnswer;
    return -1;
}

} // namespace

// Through a chain of links the user is told of the name chosen, and where it leads.
TEST(WholeFileMessages, ThroughALinkTheTextsNameTheFileChosenAndWhereItLeads)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString folder = QDir::toNativeSeparators(dir.path());
    ASSERT_TRUE(d.mkdir(QStringLiteral("realdir")));
    put(d.filePath(QStringLiteral("real.csv")), "old");
    // The links' targets are relative, while the texts are expected to give full paths. The chain
    // has two steps, link.csv to mid.csv to real.csv, and the text must name its end, real.csv,
    // without a word of mid.csv.
    ASSERT_EQ(::symlink("real.csv", QFile::encodeName(d.filePath(QStringLiteral("mid.csv"))).constData()), 0);
    ASSERT_EQ(::symlink("mid.csv", QFile::encodeName(d.filePath(QStringLiteral("link.csv"))).constData()), 0);
    ASSERT_EQ(::symlink("realdir", QFile::encodeName(d.filePath(QStringLiteral("tofolder.csv"))).constData()), 0);
    // Neither the folder "gone" nor the file in it exists. The text must name the missing folder
    // the link leads to, not the one the link is in, which does exist.
    ASSERT_EQ(::symlink("gone/x.csv", QFile::encodeName(d.filePath(QStringLiteral("dangling.csv"))).constData()), 0);
    const struct {
        const char *chosen;
        bool ok;
        QString says;
    } cases[] = {
        {"dangling.csv", false,
         QStringLiteral("The folder \"%1/gone\" does not exist: \"dangling.csv\" was not written, and nothing in the "
                        "folder has changed. Choose a folder that exists and try again. \"dangling.csv\" in the folder "
                        "\"%1\" is a link to \"%1/gone/x.csv\".")
             .arg(folder)},
        {"tofolder.csv", false,
         QStringLiteral("\"tofolder.csv\" in the folder \"%1\" is a folder, not a file, so nothing was written. Choose "
                        "another name and try again. \"tofolder.csv\" in the folder \"%1\" is a link to \"%1/realdir\".")
             .arg(folder)},
        // Written, but the disk did not confirm the name.
        {"link.csv", true,
         QStringLiteral("\"link.csv\" in the folder \"%1\" is written whole, but the disk did not confirm that it stored "
                        "its name there (%2), so a power cut could still bring back what was there before. Check that "
                        "disk before relying on the file.\r\n\"link.csv\" in the folder \"%1\" is a link to \"%1/real.csv\".")
             .arg(folder, QString::fromLocal8Bit(std::strerror(EIO)))},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            // The folder's flush fails in all the cases, but only link.csv is expected to tell of
            // it: the other two are refused for where they lead, so their texts have nothing to
            // say of the disk.
            FolderFlushAnswer = EIO;
            Outcome o;
            {
                ReplacedCalls flush([](WholeFile::Calls &calls) { calls.fsync = FolderFlushAnswers; });
                o = write(d.filePath(QString::fromUtf8(c.chosen)), "new");
            }
            EXPECT_EQ(o.ok(), c.ok) << c.chosen << ", " << way;
            EXPECT_EQ(o.text, c.says) << c.chosen << ", " << way;
        }
    // The new bytes are in the file at the end of the chain, so the write followed the links
    // instead of putting a plain file in the place of link.csv. The list of entries below then
    // shows that every link is still there and no temporary is.
    EXPECT_EQ(contents(d.filePath(QStringLiteral("real.csv"))), QByteArray("new"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"dangling.csv", "link.csv", "mid.csv", "real.csv", "realdir", "tofolder.csv"}));
}

// File systems that keep no folder on a disk of their own answer its flush so: the
// write is done, and nothing is said.
TEST(WholeFileMessages, AFolderWithNothingToFlushIsNoFault)
{
    QTemporaryDir dir;
    const QString doc = QDir(dir.path()).filePath(QStringLiteral("doc.csv"));
    // "ok" is the outcome of the two ways that go through a temporary, and "noted" says whether a
    // text is expected. EIO is the one answer here that leaves real doubt about the stored name.
    const struct {
        int answer;
        bool ok, noted;
    } answers[] = {{EINVAL, true, false}, {ENOTSUP, true, false}, {EIO, true, true}};
    for (const auto &a : answers)
        for (const auto &[way, write] : AllWays) {
            const bool inPlace = std::strcmp(way, "new in place") == 0;
            // Without this, the "new" left by the round before would satisfy the check of the
            // contents even if this round wrote nothing.
            QFile::remove(doc);
            FolderFlushAnswer = a.answer;
            Outcome o;
            {
                ReplacedCalls flush([](WholeFile::Calls &calls) { calls.fsync = FolderFlushAnswers; });
                o = write(doc, "new");
            }
            const std::string where = std::string(way) + ", errno " + std::to_string(a.answer) + ": " + o.text.toStdString();
            // In place, a name not known to be stored fails the write: its caller undoes it.
            EXPECT_EQ(o.ok(), a.ok && !(inPlace && a.noted)) << where;
            EXPECT_EQ(o.text.isEmpty(), !a.noted) << where;
            // This holds for the failed write in place too: its bytes are in the file when the
            // failure is reported, so the caller has something to undo.
            EXPECT_EQ(contents(doc), QByteArray("new")) << where;
        }
}

// What the new file cannot keep of the old one is said; what it can, it keeps.
TEST(WholeFileMessages, AnAccessListIsKeptAndHardLinksAreToldOf)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString doc = d.filePath(QStringLiteral("doc.csv"));
    const QString folder = QDir::toNativeSeparators(dir.path());
    // user::rw-, user:1234:rw-, group::r--, mask::rw-, other::r--
    const quint32 list[] = {2, 0x00060001, 0xFFFFFFFF, 0x00060002, 1234, 0x00040004, 0xFFFFFFFF, 0x00060010, 0xFFFFFFFF, 0x00040020, 0xFFFFFFFF};
    // The list is handed over as raw bytes: one leading word, then two words for each of the five
    // entries, so 11 words or 44 bytes. The entry user:1234:rw- is the pair 0x00060002, 1234;
    // entries that name no user or group have 0xFFFFFFFF as their second word.
    const QByteArray acl(reinterpret_cast<const char *>(list), sizeof list);
    put(doc, "old");
    if (::setxattr(QFile::encodeName(doc).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
        GTEST_SKIP() << "this file system keeps no access lists";
    // A list that is missing or cannot be read comes back empty, which never equals the 44 bytes
    // set above, so a lost list fails the comparison. The buffer of 256 bytes has ample room for
    // it.
    auto listOf = [&] {
        char buffer[256];
        const ssize_t n = ::getxattr(QFile::encodeName(doc).constData(), "system.posix_acl_access", buffer, sizeof buffer);
        return n < 0 ? QByteArray() : QByteArray(buffer, n);
    };
    // The list is set once, before the loop, so the second way starts from the file the first one
    // made. It has to survive both writes.
    for (const auto &[way, write] : Ways) {
        const Outcome o = write(doc, "kept");
        EXPECT_TRUE(o.ok()) << way;
        EXPECT_EQ(o.text, QString()) << way;
        EXPECT_EQ(listOf(), acl) << way;
    }
    // Refused: said.
    for (const auto &[way, write] : Ways) {
        Outcome o;
        {
            ReplacedCalls refused([](WholeFile::Calls &calls) {
                // Only the writer's calls go through the replaced table. The test sets and reads
                // the list by calling the system directly, so this refusal does not touch its own
                // calls.
                calls.fsetxattr = [](int, const char *, const void *, size_t, int) {
                    errno = EPERM;
                    return -1;
                };
            });
            o = write(doc, "not kept");
        }
        EXPECT_TRUE(o.ok()) << way;
        EXPECT_EQ(o.text, QStringLiteral("\"doc.csv\" in the folder \"%1\" is written whole, but the old file's access "
                                         "list (who else may use it) could not be given to it (%2).")
                              .arg(folder, QString::fromLocal8Bit(std::strerror(EPERM))))
            << way;
        EXPECT_EQ(contents(doc), QByteArray("not kept")) << way;
        // The write has just replaced the file with one that has no list. Unless the list is set
        // again, the next way has nothing to lose and gives no note.
        ASSERT_EQ(::setxattr(QFile::encodeName(doc).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0), 0);
    }
    // A second name of the old file keeps showing it.
    ASSERT_TRUE(QFile::remove(doc));
    // Made afresh so that the old file has no access list, and the note can be about its hard link
    // alone.
    put(doc, "old");
    ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(d.filePath(QStringLiteral("other.csv"))).constData()), 0);
    const Outcome o = WholeFile::Write(doc, "new");
    EXPECT_TRUE(o.ok());
    EXPECT_EQ(o.text, QStringLiteral("\"doc.csv\" in the folder \"%1\" is written whole, but other names the old file "
                                     "had (hard links) still show the old file.")
                          .arg(folder));
    // The write gives the name doc.csv to a new file, while other.csv still names the old one, so
    // the two now differ. That is what the note warns of.
    EXPECT_EQ(contents(d.filePath(QStringLiteral("other.csv"))), QByteArray("old"));
    EXPECT_EQ(contents(doc), QByteArray("new"));
}

namespace {

// Listing the folder may itself take a descriptor, but it does so alike in both counts, so the
// comparison of before and after is not affected.
int openDescriptors() { return int(entries(QStringLiteral("/proc/self/fd")).size()); }

} // namespace

// Every write lets go of every descriptor it opened, done or failed.
TEST(WholeFileMessages, WritesLeaveNoDescriptorOpen)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString doc = d.filePath(QStringLiteral("doc.csv"));
    put(doc, "old");
    // Leaves a dead temporary behind, so the first write below also has to open, lock and remove
    // it, and the descriptors of that cleanup are counted too.
    ASSERT_TRUE(KilledHalfway(doc));
    const int before = openDescriptors();
    // Twenty rounds of three ways make 60 passes, each with one write that succeeds, one whose
    // bytes are refused and one whose flush fails. A descriptor lost on any of these paths adds up
    // and cannot pass for chance.
    for (int round = 0; round < 20; ++round)
        for (const auto &[way, write] : AllWays) {
            EXPECT_TRUE(write(d.filePath(QStringLiteral("doc%1.csv").arg(round)), "new").ok()) << way;
            {
                ReplacedCalls failing([](WholeFile::Calls &calls) { calls.write = [](int fd, const void *b, size_t n) -> ssize_t { return WriteFails(fd, b, n); }; });
                EXPECT_FALSE(write(doc, "new").ok()) << way;
            }
            // Here the file's own flush fails as well as the folder's, so the write must fail in
            // every way, not just carry a note. The block above has to end first: ReplacedCalls
            // puts back the system's calls when it goes, not those in use before it, so two must
            // not overlap.
            ReplacedCalls flushFails([](WholeFile::Calls &calls) {
                calls.fsync = [](int) {
                    errno = EIO;
                    return -1;
                };
            });
            EXPECT_FALSE(write(doc, "new").ok()) << way;
        }
    {
        // A writer that goes out of scope without a commit must let go of its descriptors in its
        // destructor.
        WholeFile::Writer dropped(doc);
        EXPECT_TRUE(dropped.append("dropped"));
    }
    EXPECT_EQ(openDescriptors(), before);
}

namespace {

// A write of "new" with the calls changed for it alone.
Outcome writtenWith(const std::function<void(WholeFile::Calls &)> &change, const WriteWay &write, const QString &path)
{
    // The outcome is made before this object goes, so the whole write runs with the changed calls,
    // and the system's are back by the time the caller looks at the result.
    ReplacedCalls calls(change);
    return write(path, "new");
}

// The old file's access list as a file system answers when it cannot be read: the
// size asked for, then the list itself.
enum class Asked { Size, List };
// Chooses which of the two calls fails. With Size the first call fails at once; with List the
// first call succeeds and the second, which brings a buffer, fails.
Asked g_failing = Asked::Size;
int g_listError = 0;
ssize_t UnreadList(const char *, const char *, void *value, size_t)
{
    // A call without a buffer asks only for the size. A positive answer makes the writer go on to
    // ask for the list, which is the call that must fail here.
    if (!value && g_failing == Asked::List) return 28;
    errno = g_listError;
    return -1;
}

// The writer's looks at the name it writes, failing there as a share or a disk may.
int g_lookError = 0;
// One body serves both lstat and stat: Look is the member to stand in for, and each use gives a
// plain function that can be put in the table. Looks at other paths, such as the folder or a
// temporary, go to the system, so the failure is about the chosen name alone.
template <auto Look>
int FailingAtDoc(const char *path, struct stat *st)
{
    if (!QByteArray(path).endsWith("/doc.csv")) return (Real.*Look)(path, st);
    errno = g_lookError;
    return -1;
}

} // namespace

// Only "none there" and "none kept here" mean the old file has no access list; any other
// answer, to either call, is said: the new file is written without it.
TEST(WholeFileMessages, AnAccessListThatCannotBeReadIsToldAsNotKept)
{
    QTemporaryDir dir;
    const QString doc = QDir(dir.path()).filePath(QStringLiteral("doc.csv"));
    const QString folder = QDir::toNativeSeparators(dir.path());
    put(doc, "old");
    // Two calls, seven errors and two ways make 28 writes, all of which must succeed: a list that
    // cannot be read costs the list, not the write.
    for (const Asked asked : {Asked::Size, Asked::List})
        for (const int error : {ENODATA, ENOTSUP, EIO, EACCES, ENOMEM, ERANGE, E2BIG})
            for (const auto &[way, write] : Ways) {
                const std::string trace = std::string(asked == Asked::Size ? "size, " : "list, ") + std::strerror(error) + ", " + way;
                g_failing = asked;
                g_listError = error;
                const Outcome o = writtenWith([](WholeFile::Calls &calls) { calls.getxattr = UnreadList; }, write, doc);
                EXPECT_TRUE(o.ok()) << trace;
                // ENODATA says that the file has no such attribute, and ENOTSUP that the file
                // system keeps none, so nothing is lost and nothing is said. ERANGE, the answer
                // when a list has outgrown the buffer since its size was asked, counts as unread
                // and is told.
                const bool none = error == ENODATA || error == ENOTSUP;
                EXPECT_EQ(o.text, none ? QString()
                                       : QStringLiteral("\"doc.csv\" in the folder \"%1\" is written whole, but the old file's "
                                                        "access list (who else may use it) could not be read (%2), so it could "
                                                        "not be given to it.")
                                             .arg(folder, QString::fromLocal8Bit(std::strerror(error))))
                    << trace;
                EXPECT_EQ(contents(doc), QByteArray("new")) << trace;
                // Puts the old bytes back, so the next check for "new" can be met only by the next
                // write.
                put(doc, "old");
            }
}

// A name that cannot be looked at is not taken for one that is not there: the old file
// stays as it was, nothing is left, and the text says why.
TEST(WholeFileMessages, ANameThatCannotBeLookedAtIsNotTakenForMissing)
{
    QTemporaryDir dir;
    const QString doc = QDir(dir.path()).filePath(QStringLiteral("doc.csv"));
    const QString folder = QDir::toNativeSeparators(dir.path());
    put(doc, "old");
    // The two looks fail one at a time, so each has to be handled on its own: in the first row
    // stat still answers truly, in the second lstat does.
    const struct {
        const char *look;
        std::function<void(WholeFile::Calls &)> failing;
    } looks[] = {
        {"lstat", [](WholeFile::Calls &c) { c.lstat = FailingAtDoc<&WholeFile::Calls::lstat>; }},
        {"stat", [](WholeFile::Calls &c) { c.stat = FailingAtDoc<&WholeFile::Calls::stat>; }},
    };
    for (const auto &l : looks)
        for (const int error : {EACCES, EIO, ELOOP, ENOMEM, EOVERFLOW})
            for (const auto &[way, write] : Ways) {
                const std::string trace = std::string(l.look) + ", " + std::strerror(error) + ", " + way;
                put(doc, "old");
                g_lookError = error;
                const Outcome o = writtenWith(l.failing, write, doc);
                EXPECT_FALSE(o.ok()) << trace;
                const QString unchanged = QStringLiteral("\"doc.csv\" was not written, and nothing in the folder has changed.");
                // EACCES is told as a missing right, with advice to ask for it and no error text.
                // The other four share the general text, which quotes the system's own words for
                // the error.
                EXPECT_EQ(o.text, error == EACCES ? QStringLiteral("You may not write in the folder \"%1\": %2 Choose another "
                                                                   "folder, or ask for the right to write there, and try again.")
                                                        .arg(folder, unchanged)
                                                  : QStringLiteral("Writing in the folder \"%1\" failed (%2): %3 Try again, or "
                                                                   "choose another folder.")
                                                        .arg(folder, QString::fromLocal8Bit(std::strerror(error)), unchanged))
                    << trace;
                EXPECT_EQ(contents(doc), QByteArray("old")) << trace;
                EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.csv")}) << trace;
            }
}
