/*
 * Checks how the report viewer's path is read from Reports.ini, chosen in a file dialog and
 * stored, and which entries the desktop dialog offers. In these tests GetReportViewer(true) reads
 * the file and GetReportViewer(false) asks for a program; the result ends up in the global
 * ReportViewer. The fixture's tests queue dialog answers and read messages through seams, while
 * the last test opens a real Qt dialog and inspects it from a timer.
 */
#include "core/OstrevanBas.h"
#include "core/ui/QtSeams.h"
#include "labels/ReportViewer.h"
#include "support/Eventually.h"
#include "support/TestDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTimer>

using namespace OstrevanBas;

namespace {

class ReportViewerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // ReportViewer outlives the test, so its value is kept here and put back in TearDown();
        // otherwise the next test would start with this one's path.
        m_saved = ReportViewer;
        CurrentUser = QStringLiteral("ada");
        IsAdmin = true;
    }
    void TearDown() override
    {
        ReportViewer = m_saved;
        ClearSignedInUser();
        DatabaseTest::TearDown();
    }
    static void writeIni(const QByteArray &bytes)
    {
        // Opened without text mode, so CR LF and bytes above 127 reach the file unchanged. The
        // file closes on return, before the code under test reads it.
        QFile f(ReportsIniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readIni()
    {
        QFile f(ReportsIniPath());
        // A missing file reads as empty, so a comparison with expected bytes fails instead of
        // stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QString m_saved;
};

} // namespace

TEST_F(ReportViewerTest, AFileThatNamesNoProgramIsReportedAndTheViewerKept)
{
    // The first line decides: a file without any line gives error 62, while a blank first line
    // gives error 5 even if a path follows on the second.
    const std::pair<const char *, const char *> cases[] = {
        {"", "62 : Input past end of file"},
        {"\r\n/usr/bin/second\r\n", "5 : Reports.ini names no program"},
        {"   \r\n", "5 : Reports.ini names no program"},
    };
    for (const auto &[bytes, reported] : cases) {
        seams->clear();
        // A known path is set first, so a failed read that cleared or replaced it would show.
        ReportViewer = QStringLiteral("/usr/bin/before");
        writeIni(QByteArray(bytes));
        GetReportViewer(true);
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{QStringLiteral("Error in OstrevanBas.GetReportViewer : ") + QString::fromLatin1(reported)})
            << bytes;
        EXPECT_EQ(ReportViewer, QStringLiteral("/usr/bin/before")) << bytes;
        EXPECT_TRUE(seams->fileDialogs.isEmpty());
    }
}

TEST_F(ReportViewerTest, TheChoiceStartsAtTheSpreadsheetOffersProgramsAndIsStoredInAnsiWithCrLf)
{
    const QString cafe = QStringLiteral("/opt/caf\u00e9/viewer");
    seams->openFiles.enqueue(cafe);
    GetReportViewer(false);
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_EQ(seams->fileDialogs[0].fileName, QStringLiteral("/usr/bin/localc"));
    EXPECT_TRUE(seams->fileDialogs[0].programsOnly);
    EXPECT_FALSE(seams->fileDialogs[0].filter.contains(QStringLiteral("*.exe")));
    // The accented letter is the single byte E9, not the two bytes of UTF-8.
    EXPECT_EQ(readIni(), QByteArray("/opt/caf\xE9/viewer\r\n"));
    EXPECT_EQ(ReportViewer, cafe);
    // Cleared so that the path can come back from nowhere but the file, which also tests the
    // decoding of E9.
    ReportViewer.clear();
    GetReportViewer(true);
    EXPECT_EQ(ReportViewer, cafe);

    // A path the code page cannot hold is refused, not stored as another path.
    seams->clear();
    // The first and last letters of the folder name have no place in Latin-1 or Windows-1252.
    seams->openFiles.enqueue(QStringLiteral("/opt/\u0141\u00f3d\u017a/viewer"));
    GetReportViewer(false);
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in OstrevanBas.GetReportViewer : 5 : ")));
    // The earlier line is still there, so the refusal has to come before the file is overwritten.
    EXPECT_EQ(readIni(), QByteArray("/opt/caf\xE9/viewer\r\n"));
    EXPECT_EQ(ReportViewer, cafe);
}

TEST(DesktopProgramChoice, OffersFoldersAndFilesThatCanBeRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    // The contents are alike and just "viewer" may be run, so the permission decides; the ending
    // of sheet.exe does not count.
    for (const char *name : {"viewer", "notes.txt", "sheet.exe"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                         (qstrcmp(name, "viewer") == 0 ? QFile::ExeOwner : QFile::Permissions()));
    }
    QStringList offered;
    // Timers of this test alone, gone with it; the second closes a dialog left open.
    QTimer look, guard;
    look.setSingleShot(true);
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(HangLimitMs);
    // A zero timer waits for an event loop, here the dialog's own, so the check runs while
    // openFile() is still blocked.
    look.start(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Without a Qt dialog the check gives up; the guard timer then closes whatever window is
        // open, and the empty list fails the test.
        if (!dialog) return;
        auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
        auto *files = dialog->findChild<QFileSystemModel *>();
        if (list && files) {
            // The folder's entries are read in the background: all four of them first, then
            // what the list offers of them.
            const QModelIndex folder = files->index(dir.path());
            // Four entries are the folder "bin" and the three files; reading the list earlier
            // could miss some.
            EXPECT_TRUE(EventuallyRunningEvents([&] { return files->rowCount(folder) == 4; }));
            for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
                offered << list->model()->index(r, 0, list->rootIndex()).data().toString();
        }
        // Rejecting the dialog lets openFile() return, with an empty path.
        dialog->reject();
    });
    Seams::FileChoice choice;
    choice.fileName = QDir(dir.path()).filePath(QStringLiteral("viewer"));
    choice.filter = QStringLiteral("Programs (*)");
    choice.programsOnly = true;
    EXPECT_TRUE(MakeDesktopSeams()->openFile(choice).isEmpty());
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("bin"), QStringLiteral("viewer")}));
}
