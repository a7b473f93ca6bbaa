/*
 * Checks what a write through WholeFile leaves on disk: the full new bytes or the old file
 * untouched, no stray temporary, and a message that matches the folder. Most tests run the same
 * steps for each pair in Ways, a label and a write function, and put the label in the failure
 * text. They then compare contents() with the expected bytes and entries() with the exact folder
 * listing, so a leftover shows up as an extra name. An Outcome can be ok() and still carry text,
 * which is how a completed write reports something the user should know. The later tests need root
 * to change owners, or inject a fault into one system call at a time and hold the Outcome against
 * what is really in the folder.
 */
#include "core/WholeFile.h"
#include "core/WholeFileHelpers.h"
#include "data/AppError.h"
#include "support/FullDisk.h"

#include <QTemporaryDir>

using namespace WholeFileTests;

// Each way writes twice into the same folder, once to create the file and once to replace it, so
// both paths are covered. The shorter second text would show a tail of the first if the old file
// were overwritten rather than replaced.
TEST(WholeFile, ReplacesTheOldFileWholeKeepingItsPermissionsAndLink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.html"));
    for (const auto &[way, write] : Ways) {
        ASSERT_TRUE(write(path, "first document, longer").ok()) << way;
        // Set between the two writes, so the permissions checked below can only have come from the
        // old file and not from the defaults for a new one.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // The literal is split because a hex escape takes all the hex digits that follow, so
        // "\xA32" would be read as one escape. A lone 0xA3 is not valid UTF-8, and with the "\r\n"
        // it shows that bytes are written without text or line-ending conversion.
        const Outcome second = write(path, "\xA3" "2\r\n");
        EXPECT_TRUE(second.ok()) << way << ": " << second.text.toStdString();
        EXPECT_EQ(contents(path), QByteArray("\xA3" "2\r\n")) << way;
        // The mask drops the 0x0F00 bits, Qt's ReadUser, WriteUser and ExeUser, which describe the
        // user running the test. The owner, group and other bits remain.
        EXPECT_EQ(QFile::permissions(path) & 0xF0FF, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << way;
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.html")}) << way;
        // Without this the next way would start with a file already there, and its first write
        // would no longer test creation.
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
        // The inner block ends the writer's life before the checks, so its destructor has run by
        // the time the folder is listed.
        WholeFile::Writer writer(real);
        EXPECT_TRUE(writer.append("half"));
    }
    EXPECT_EQ(contents(real), QByteArray("new"));
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between macro arguments.
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("link.csv"), QStringLiteral("real.csv")}));
}

// Three causes, a missing folder, a name taken by a folder and a name that is too long, must give
// the same error number but each its own wording.
TEST(WholeFile, AFileThatCannotBeWrittenNamesTheFolderAndChangesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.html")));
    const QString folder = QDir::toNativeSeparators(dir.path());
    // Each text is looked for as a part of the message, not compared whole. For the long name this
    // allows a short fragment, which spares the test from spelling out 300 letters. 300 is over
    // the 255 bytes that common file systems allow for one name.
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
            // The folder holding the name must stay empty too: a temporary or a file moved into it
            // would not show in the listing of its parent.
            EXPECT_TRUE(entries(dir.filePath(QStringLiteral("taken.html"))).isEmpty()) << way;
        }
}

TEST(WholeFile, AFullDiskLeavesTheOldFileAndSaysWhichFolderIsFull)
{
    FullDisk disk;
    SKIP_WITHOUT_FULL_DISK(disk);
    const QString path = disk.filePath(QStringLiteral("doc.html"));
    const QByteArray old(37, 'o');
    // Two blocks and 500 bytes need three blocks, 8692 bytes if a block is 4096. That does not fit
    // with 0 or 1 free and does fit with the 4 left at the end.
    const QByteArray bigger(int(disk.blockSize() * 2 + 500), 'n');
    const QString full = QStringLiteral("The disk that holds the folder \"%1\" is full: \"doc.html\" was not written, "
                                        "and nothing in the folder has changed. Free some space on that disk, or "
                                        "choose another folder, and try again.")
                             .arg(QDir::toNativeSeparators(disk.path()));
    put(path, old);
    for (const qint64 free : {0, 1})
        for (const auto &[way, write] : Ways) {
            // Set again before each write, so that every way meets the same amount of room
            // whatever the one before it used or gave back.
            ASSERT_TRUE(disk.leaveFree(free)) << free;
            const Outcome o = write(path, bigger);
            EXPECT_FALSE(o.ok()) << way << ", " << free << " free";
            EXPECT_EQ(o.text, full) << way << ", " << free << " free";
            // Comparing the whole map checks two things at once: the 37 old bytes are intact, and
            // no partial copy is left taking up the full disk.
            EXPECT_EQ(disk.files(), (QMap<QString, QByteArray>{{QStringLiteral("doc.html"), old}}))
                << way << ", " << free << " free";
        }
    // With room, the same write is done.
    ASSERT_TRUE(disk.leaveFree(4));
    EXPECT_TRUE(WholeFile::Write(path, bigger).ok());
    EXPECT_EQ(contents(path), bigger);
}

// The links are made with relative targets, which the system resolves from the folder that holds
// the link and not from the current one. Each case lists the path written to, the file that must
// receive the bytes and the links that must still be links afterwards.
TEST(WholeFile, ALinkIsFollowedToTheFileAtTheEndOfItsChainAsTheSystemFollowsIt)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    ASSERT_TRUE(d.mkpath(QStringLiteral("data/deep")));
    put(d.filePath(QStringLiteral("data/x.csv")), "old x");
    // A decoy. Joining "shortcut/f.csv" with "../x.csv" as plain text gives "x.csv" in the top
    // folder, while the system goes through data/deep and arrives at data/x.csv. A write resolved
    // the textual way would land here.
    put(d.filePath(QStringLiteral("x.csv")), "unrelated");
    put(d.filePath(QStringLiteral("real.csv")), "old real");
    // link -> mid -> real
    ASSERT_EQ(::symlink("real.csv", QFile::encodeName(d.filePath(QStringLiteral("mid.csv"))).constData()), 0);
    ASSERT_EQ(::symlink("mid.csv", QFile::encodeName(d.filePath(QStringLiteral("link.csv"))).constData()), 0);
    // A folder reached through a link, holding a relative link: ".." is taken from the real folder.
    ASSERT_EQ(::symlink("data/deep", QFile::encodeName(d.filePath(QStringLiteral("shortcut"))).constData()), 0);
    ASSERT_EQ(::symlink("../x.csv", QFile::encodeName(d.filePath(QStringLiteral("data/deep/f.csv"))).constData()), 0);
    // A link to a file not there yet makes it where the link points.
    ASSERT_EQ(::symlink("data/new.csv", QFile::encodeName(d.filePath(QStringLiteral("ahead.csv"))).constData()), 0);
    // For "shortcut/f.csv" both the folder link and the link inside the real folder are listed,
    // since either could be replaced by mistake.
    const struct {
        const char *path, *real;
        QStringList links;
    } cases[] = {
        {"link.csv", "real.csv", {QStringLiteral("link.csv"), QStringLiteral("mid.csv")}},
        {"shortcut/f.csv", "data/x.csv", {QStringLiteral("shortcut"), QStringLiteral("data/deep/f.csv")}},
        {"ahead.csv", "data/new.csv", {QStringLiteral("ahead.csv")}},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            // The bytes differ for each case and way, so what an earlier round wrote can't pass
            // for the result of this one. This matters for ahead.csv, whose target is missing only
            // in the first round and is replaced after that.
            const QByteArray bytes = QByteArray("new through ") + c.path + ", " + way;
            const Outcome o = write(d.filePath(QString::fromUtf8(c.path)), bytes);
            EXPECT_TRUE(o.ok()) << c.path << ", " << way << ": " << o.text.toStdString();
            EXPECT_EQ(contents(d.filePath(QString::fromUtf8(c.real))), bytes) << c.path << ", " << way;
            for (const QString &link : c.links) EXPECT_TRUE(QFileInfo(d.filePath(link)).isSymLink()) << link.toStdString();
        }
    EXPECT_EQ(contents(d.filePath(QStringLiteral("x.csv"))), QByteArray("unrelated"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"ahead.csv", "data", "link.csv", "mid.csv", "real.csv", "shortcut", "x.csv"}));
    // The temporary may be made beside the real file rather than beside the link, so the target's
    // folder is listed as well.
    EXPECT_EQ(entries(d.filePath(QStringLiteral("data"))), (QStringList{"deep", "new.csv", "x.csv"}));
}

// The next write in a folder clears away what dead writers left. Around one true leftover the test
// sets everything that must survive this: other kinds of entry under a temporary's name, files
// with similar names, and the temporary of a writer still at work.
TEST(WholeFile, WhatAKilledWriterLeftGoesWithTheNextWriteInTheFolderAndNothingElse)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString doc = d.filePath(QStringLiteral("doc.csv"));
    put(doc, "old");
    // Four writers killed halfway: their temporaries stay for now.
    ASSERT_TRUE(KilledHalfway(doc, 4));
    const QStringList dead = Temporaries(dir.path());
    ASSERT_EQ(dead.size(), 4) << entries(dir.path()).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(contents(doc), QByteArray("old"));
    // Under three of those names, a link, a folder and a pipe someone reads now: none is a temporary.
    const QString linked = dead.at(1), foldered = dead.at(2), piped = dead.at(3);
    ASSERT_TRUE(QFile::remove(d.filePath(linked)) && QFile::remove(d.filePath(foldered)) && QFile::remove(d.filePath(piped)));
    ASSERT_EQ(::symlink("doc.csv", QFile::encodeName(d.filePath(linked)).constData()), 0);
    ASSERT_TRUE(d.mkdir(foldered));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d.filePath(piped)).constData(), 0666), 0);
    // O_NONBLOCK lets the open return at once; a plain read-only open of a pipe waits until
    // someone opens it for writing. With a reader present, a non-blocking open for writing
    // succeeds as well, so the pipe can't be told from a file by a refused open.
    const int reader = ::open(QFile::encodeName(d.filePath(piped)).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Names a user may give a file of their own, like the writer's but not made by it.
    const QStringList others{"~ostrevan-invoices.tmp", "~ostrevan-ABCDEFGH.tmp", "~ostrevan-abcd123.tmp",
                             "~ostrevan-abcd1234.tmp.bak", "ostrevan-abcd1234.tmp", "~ostrevan-abcdefgh123456.tmp",
                             QString(dead.at(0)).replace(10, 1, QLatin1Char(dead.at(0).at(10) == QLatin1Char('a') ? 'b' : 'a'))};
    for (const QString &name : others) put(d.filePath(name), "someone else's");
    // And a temporary still being written.
    WholeFile::Writer live(d.filePath(QStringLiteral("live.csv")));
    ASSERT_TRUE(live.append("being written"));

    ASSERT_TRUE(WholeFile::Write(d.filePath(QStringLiteral("next.csv")), "next").ok());
    QStringList left = entries(dir.path());
    // removeOne returns false for a name that is not there, so each call checks that the entry
    // survived and also takes it off the list. What remains in the end is what nobody accounted
    // for.
    for (const QString &name : others + QStringList{linked, foldered, piped}) EXPECT_TRUE(left.removeOne(name)) << name.toStdString();
    EXPECT_TRUE(left.removeOne(QStringLiteral("doc.csv")));
    EXPECT_TRUE(left.removeOne(QStringLiteral("next.csv")));
    // Only the live writer's temporary is left, and it still commits.
    ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(live.commit().ok());
    EXPECT_EQ(contents(d.filePath(QStringLiteral("live.csv"))), QByteArray("being written"));
    ::close(reader);
    QStringList all = others + QStringList{linked, foldered, piped, "doc.csv", "live.csv", "next.csv"};
    QStringList now = entries(dir.path());
    all.sort();
    now.sort();
    EXPECT_EQ(now, all);
    // A name still in the listing does not prove that the file was left alone, so the contents are
    // read too.
    for (const QString &name : others) EXPECT_EQ(contents(d.filePath(name)), QByteArray("someone else's")) << name.toStdString();
    EXPECT_TRUE(QFileInfo(d.filePath(linked)).isSymLink());
    // The link under a temporary's name points to doc.csv, so handling it as a file of the
    // writer's own could have emptied or removed this one.
    EXPECT_EQ(contents(doc), QByteArray("old"));
}

// Two workstations writing one file at once, and a third writing beside them: each
// temporary is its writer's own, so the file is one of the two, whole.
TEST(WholeFile, TwoWritersOfOneFileAtOnceLeaveOneOfThemWhole)
{
    QTemporaryDir dir;
    const QString doc = QDir(dir.path()).filePath(QStringLiteral("doc.csv"));
    const QByteArray a(5000, 'a'), b(7000, 'b');
    // Both writers are open on the same name before either has written. If they shared a
    // temporary, the appends below would mix their bytes.
    WholeFile::Writer first(doc), second(doc);
    // Five rounds cover both texts exactly, 5 x 1000 = 5000 and 5 x 1400 = 7000 bytes. In the last
    // round, at = 4, the pieces start at 4000 and 5600.
    for (int at = 0; at < 5; ++at) {
        ASSERT_TRUE(first.append(a.mid(at * 1000, 1000)));
        ASSERT_TRUE(second.append(b.mid(at * 1400, 1400)));
        // A complete write to another file in each round gives the clearing of leftovers a chance
        // to take the two open temporaries. Both must still commit afterwards.
        ASSERT_TRUE(WholeFile::Write(QDir(dir.path()).filePath(QStringLiteral("beside.csv")), "beside").ok());
    }
    EXPECT_TRUE(second.commit().ok());
    EXPECT_EQ(contents(doc), b);
    // The last commit wins, whatever the order of opening. The shorter text goes in last, so bytes
    // of the longer one left at the end would be seen.
    EXPECT_TRUE(first.commit().ok());
    EXPECT_EQ(contents(doc), a);
    EXPECT_EQ(entries(dir.path()), (QStringList{"beside.csv", "doc.csv"}));
}

// The same file, owned by 1234 with group 4242, is replaced first by root, who can give it back to
// its owner, and then by a member of the group, who can't. Both writes succeed, and only the
// second has something to report.
TEST(WholeFile, OwnerGroupAndPermissionsAreKeptWhereTheSystemLetsThem)
{
    SKIP_WITHOUT_ROOT();
    QTemporaryDir dir;
    const gid_t staff = 4242;
    const uid_t alice = 1234;
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), alice, staff), 0);
    // Write permission for the group on the folder is what lets a member create a temporary there
    // and rename it over a file owned by someone else.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0775), 0);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("shared.csv"));
    auto alicesFile = [&] {
        put(path, "alice's");
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), alice, staff), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
    };
    // The administrator keeps them all, and says nothing.
    alicesFile();
    // The file is set up once for the whole loop. Each way must give it back to its old owner,
    // which is also what the next way starts from.
    for (const auto &[way, write] : Ways) {
        const Outcome o = write(path, "by root");
        EXPECT_TRUE(o.ok()) << way;
        EXPECT_EQ(o.text, QString()) << way;
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_uid, alice) << way;
        EXPECT_EQ(st.st_gid, staff) << way;
        // 07777 keeps the permission, set-id and sticky bits and drops the file type, which
        // st_mode holds as well.
        EXPECT_EQ(st.st_mode & 07777, 0664u) << way;
    }
    // A member of the group keeps the group and permissions, and is told the owner is now theirs.
    for (const auto &[way, write] : Ways) {
        // Rebuilt in every round, because the write before it left the file owned by 65534 and the
        // message about a changed owner would not be due again.
        alicesFile();
        const ChildOutcome o = AsNobody({staff}, [&] { return write(path, "by a member of staff"); });
        ASSERT_TRUE(o.ran) << way;
        EXPECT_TRUE(o.ok) << way;
        EXPECT_EQ(contents(path), QByteArray("by a member of staff")) << way;
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_uid, 65534u) << way;
        EXPECT_EQ(st.st_gid, staff) << way;
        EXPECT_EQ(st.st_mode & 07777, 0664u) << way;
        // Ids 1234 and 4242 are expected as bare numbers, while 65534 is expected under its
        // account name, looked up here because that name differs between systems.
        EXPECT_TRUE(o.text.contains(QStringLiteral("is written whole, but it now belongs to %1 (group 4242), where the "
                                                   "old file belonged to 1234 (group 4242)")
                                        .arg(QString::fromLocal8Bit(::getpwuid(65534)->pw_name))))
            << way << ": " << o.text.toStdString();
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("shared.csv")}) << way;
    }
}

// Run as an ordinary user because root is not held back by permission bits. The two cases separate
// a file that forbids writing in an open folder from a folder that forbids it.
TEST(WholeFile, WithoutTheRightToWriteNothingChangesAndTheUserIsToldWhy)
{
    SKIP_WITHOUT_ROOT();
    QTemporaryDir dir;
    const QDir d(dir.path());
    // Anyone may write in this folder, so the system itself would allow a rename over fixed.csv:
    // that needs rights on the folder, not on the file. The refusal must therefore come from
    // looking at the file's own permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    ASSERT_TRUE(d.mkdir(QStringLiteral("closed")));
    const QString folder = QDir::toNativeSeparators(dir.path());
    const QString readOnly = d.filePath(QStringLiteral("fixed.csv")), closed = d.filePath(QStringLiteral("closed/doc.csv"));
    put(readOnly, "kept");
    // The file is given to the user who will try to replace it, so the refusal can only be due to
    // the read-only mode and not to another owner.
    ASSERT_EQ(::chown(QFile::encodeName(readOnly).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(d.filePath(QStringLiteral("closed"))).constData(), 0555), 0);
    const struct {
        QString path, says;
    } cases[] = {
        {readOnly, QStringLiteral("The file \"fixed.csv\" in the folder \"%1\" is read-only, so it was not replaced and "
                                  "is as it was. Choose another name, or make the file writable, and try again.")
                       .arg(folder)},
        {closed, QStringLiteral("You may not write in the folder \"%1/closed\": \"doc.csv\" was not written, and nothing "
                                "in the folder has changed. Choose another folder, or ask for the right to write there, "
                                "and try again.")
                     .arg(folder)},
    };
    for (const auto &c : cases)
        for (const auto &[way, write] : Ways) {
            const ChildOutcome o = AsNobody({}, [&] { return write(c.path, "new"); });
            ASSERT_TRUE(o.ran) << way;
            EXPECT_FALSE(o.ok) << way;
            EXPECT_EQ(o.text, c.says) << way;
        }
    EXPECT_EQ(contents(readOnly), QByteArray("kept"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"closed", "fixed.csv"}));
    EXPECT_TRUE(entries(d.filePath(QStringLiteral("closed"))).isEmpty());
}

// First counts the system calls of an undisturbed write, then repeats the write once for each
// call, fault and result of removing the temporary. Every run starts from a fresh folder, compares
// the message with what is there, and ends with a normal write that must clear up the rest.
TEST(WholeFile, EachCallFailingOrKilledLeavesTheOldOrTheNewFileAndATrueMessage)
{
    // Hundreds of runs, each flushing twice: in memory where the machine has a disk there.
    const QString memory = QStringLiteral("/dev/shm");
    QTemporaryDir dir(QFileInfo(memory).isDir() && QFileInfo(memory).isWritable() ? memory + QStringLiteral("/wholefile-XXXXXX")
                                                                                    : QDir::tempPath() + QStringLiteral("/wholefile-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    const QString doc = d.filePath(QStringLiteral("doc.csv")), next = d.filePath(QStringLiteral("next.csv"));
    const QByteArray old("old document\r\n"), fresh(2500, 'n');
    // Another user's old file, so that its owner is given back too.
    auto fixture = [&](bool inPlace) {
        // Clears next.csv and any temporary from the run before, so that what is found later
        // belongs to the current run alone.
        for (const QString &name : entries(dir.path())) QFile::remove(d.filePath(name));
        if (inPlace) {
            put(doc, QByteArray()); // new: the empty file the caller made to hold the name
            return;
        }
        put(doc, old);
        ::chown(QFile::encodeName(doc).constData(), 65534, 65534);
    };
    int runs = 0;
    for (const auto &[way, write] : AllWays) {
        // The labels are C strings, so == would compare pointers and not text. This one label
        // selects a different starting state and different rules for failure.
        const bool inPlace = std::strcmp(way, "new in place") == 0;
        fixture(inPlace);
        int calls = 0;
        {
            // A default Injection strikes nothing and only counts, and the count gives the range
            // for the loop below. The limit of more than 4 guards against a loop with little or
            // nothing to do because the calls were not seen.
            InjectedCalls counting(Injection{});
            ASSERT_TRUE(write(doc, fresh).ok()) << way;
            calls = g_inject.count;
        }
        ASSERT_GT(calls, 4) << way;
        for (int at = 1; at <= calls; ++at)
            for (const auto &[fault, error] : std::initializer_list<std::pair<Fault, int>>{
                     {Fault::Error, EIO}, {Fault::Error, ENOSPC}, {Fault::Error, EROFS}, {Fault::Error, EINTR}, {Fault::ShortWrite, 0},
                     {Fault::DoneButFailed, EIO}, {Fault::KillBefore, 0}, {Fault::KillAfter, 0}})
                for (const auto removal : {Injection::Works, Injection::Fails, Injection::DoneButFails}) {
                    // A killed writer removes nothing either way.
                    if (removal != Injection::Works && (fault == Fault::KillBefore || fault == Fault::KillAfter)) continue;
                    // Each call gets 20 runs: six faults that return, with three removal results
                    // each, and two kills with one. With the least count allowed, 5, that makes
                    // 100 runs for one way.
                    ++runs;
                    const std::string where = std::string(way) + ", call " + std::to_string(at) + ", fault " +
                                              std::to_string(int(fault)) + ", errno " + std::to_string(error) +
                                              ", removal " + std::to_string(int(removal));
                    fixture(inPlace);
                    Injection injection{at, fault, error, removal};
                    injection.inPlace = inPlace;
                    injection.target = QFile::encodeName(doc);
                    if (fault == Fault::KillBefore || fault == Fault::KillAfter) {
                        // The kill has to strike a process of its own, or it would end the test.
                        // Since the injection is set up after the fork, it exists only in the
                        // child's memory, and the parent's own calls are not touched.
                        const pid_t pid = ::fork();
                        if (pid == 0) {
                            InjectedCalls injected(injection);
                            write(doc, fresh);
                            ::_exit(0);
                        }
                        // A child that reaches _exit(0) was never killed, so its status fails the
                        // check below. _exit also keeps the child from running the parent's exit
                        // handlers or going on with the test.
                        int status = 0;
                        ::waitpid(pid, &status, 0);
                        // Killed where told, and by nothing else (a sanitizer ends it with an exit of its own).
                        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where << ", status " << status;
                        // The in-place way starts from an empty file with no old document to
                        // preserve, so its contents are not judged after a kill.
                        if (!inPlace) {
                            const QByteArray now = contents(doc);
                            EXPECT_TRUE(now == old || now == fresh) << where;
                        }
                    } else {
                        // Declared outside the block so that the injection ends before the file
                        // and folder are read. Otherwise the calls made by the checks themselves
                        // could be counted or struck.
                        Outcome o;
                        {
                            InjectedCalls injected(injection);
                            o = write(doc, fresh);
                        }
                        const QByteArray now = contents(doc);
                        const QString text = o.text;
                        const std::string said = text.toStdString();
                        // The file's own flush or close refused, or its lock not to be kept: it is not put in place.
                        if (g_inject.fileStruck && fault == Fault::Error && error != EINTR) {
                            EXPECT_FALSE(o.ok()) << where;
                        }
                        // In place and whole, and then a fault: the user is told.
                        if (g_inject.namedStruck && fault == Fault::Error && error != EINTR) {
                            EXPECT_TRUE(o.ok() && text.contains(QStringLiteral("the disk reported a fault once it had its name")))
                                << where << ": " << said;
                        }
                        // Anything interrupted but the rename is tried again, and the write is done as if nothing happened.
                        if (fault == Fault::Error && error == EINTR && !g_inject.renameStruck) {
                            EXPECT_TRUE(o.ok() && text.isEmpty()) << where << ": " << said;
                        }
                        // The two branches tie the answer to the disk: ok() requires the new
                        // bytes, and a failure of a replacing write requires the old ones. This
                        // covers a rename that was carried out but reported as failed, where
                        // trusting the return value alone would deny a file that is already in
                        // place.
                        if (o.ok()) {
                            EXPECT_EQ(now, fresh) << where;
                            if (!text.isEmpty()) {
                                EXPECT_TRUE(text.contains(QStringLiteral("is written whole, but"))) << where << ": " << said;
                            }
                            // In place, but its name not known to be stored: the user is told.
                            if (g_inject.folderStruck && error != EINTR) {
                                EXPECT_TRUE(text.contains(QStringLiteral("the disk did not confirm that it stored its name")))
                                    << where << ": " << said;
                            }
                        } else if (inPlace) {
                            // The full stop belongs to the expected text. It sets this message
                            // apart from the longer one for replacing writes, which goes on to say
                            // that nothing in the folder has changed.
                            EXPECT_TRUE(text.contains(QStringLiteral("\"doc.csv\" was not written."))) << where << ": " << said;
                            EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("doc.csv")}) << where;
                        } else {
                            EXPECT_EQ(now, old) << where << ": " << said;
                            QStringList left = entries(dir.path());
                            left.removeOne(QStringLiteral("doc.csv"));
                            // The message decides which state is checked. If it says nothing has
                            // changed, no other entry may be left; otherwise there must be exactly
                            // one, and the message must give its name. A removal that was done but
                            // reported as failed tests this hardest, since the copy is gone
                            // despite the error.
                            if (text.contains(QStringLiteral("\"doc.csv\" was not written, and nothing in the folder has changed."))) {
                                EXPECT_TRUE(left.isEmpty()) << where << ": " << left.join(QLatin1Char(' ')).toStdString();
                            } else {
                                ASSERT_EQ(left.size(), 1) << where << ": " << said;
                                EXPECT_TRUE(text.contains(QStringLiteral("\"doc.csv\" was not written; an unfinished copy of "
                                                                         "it, \"%1\", is still in the folder")
                                                              .arg(left.first())))
                                    << where << ": " << said;
                            }
                        }
                        // Only an interrupted rename is not tried again: everything else interrupted goes on.
                        if (error == EINTR && !o.ok()) {
                            EXPECT_TRUE(text.contains(QStringLiteral("Interrupted"))) << where << ": " << said;
                        }
                    }
                    // The next write in the folder leaves only the files themselves.
                    ASSERT_TRUE(WholeFile::Write(next, "next").ok()) << where;
                    QStringList expected{QStringLiteral("doc.csv"), QStringLiteral("next.csv")};
                    // Only an in-place run may end without doc.csv. After a replacing write,
                    // killed or not, the name must still be there.
                    if (inPlace && !QFileInfo::exists(doc)) expected.removeFirst();
                    EXPECT_EQ(entries(dir.path()), expected) << where;
                }
    }
    // Shows that the loops really ran: with an empty list of ways, every check inside them would
    // be skipped and the test would still pass.
    EXPECT_GT(runs, 100);
}
