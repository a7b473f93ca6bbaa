/*
 * Runs the program's start-up against real SQLite files in temporary folders and checks what the
 * user sees, which windows remain and what is left on disk. Most tests set up a data folder, call
 * Main() and then read the message boxes, exit codes and settings requests that the fixture's
 * replacements recorded. Others drive one part directly: the list of loading steps, the splash
 * window's timer, or the placement arithmetic of the sign-in and progress windows. The data
 * folder, the database connections, the open windows and the replaced hooks are global state, so a
 * test or table case has to reset them before the next one starts.
 */
#include "data/AppError.h"
#include "core/OstrevanBas.h"
#include "core/StartupLoading.h"
#include "core/ui/Forms.h"
#include "core/ui/Startup.h"
#include "core/ui/frmLogin.h"
#include "core/ui/frmProgress.h"
#include "core/ui/frmSplash.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "core/ui/Shell.h"
#include "support/ScopedEnv.h"
#include "support/Eventually.h"
#include "app/ProgramOpeners.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedSeams.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace OstrevanBas;

namespace {

// Gives each test its own data folder and replaces the hooks that would open the settings or end
// the process. The replaced EndProgram returns to its caller, so Main() runs on and its return
// value can be checked beside the recorded exit code.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Db::SetDataFolder(dir.path());
        ClearSignedInUser();
        RegisterProgramOpeners();
        // The hooks are saved after RegisterProgramOpeners(), so TearDown puts back the values in
        // force once the openers are registered, not those from before.
        savedSettings = OpenFirstUserSettings;
        savedEnd = EndProgram;
        OpenFirstUserSettings = [this] { ++settingsOpened; };
        EndProgram = [this](int code) { endCodes.append(code); };
    }
    void TearDown() override
    {
        // Windows go first, while the recording hooks are still installed and the connections
        // still open, so nothing a closing window does can reach the real exit hook.
        DiscardAllWindows();
        OpenFirstUserSettings = savedSettings;
        EndProgram = savedEnd;
        Db::CloseConnections();
        // An empty folder name drops this test's choice; without it the next user of Db would
        // still point at a temporary folder that is about to be deleted.
        Db::SetDataFolder(QString());
    }
    int messagesStartingWith(const QString &prefix)
    {
        int n = 0;
        for (const ShownMessage &m : seams->messages)
            if (m.text.startsWith(prefix)) ++n;
        return n;
    }

    // Declared first and so destroyed last: the folder is removed only after TearDown has closed
    // the connections and the other members are gone.
    QTemporaryDir dir;
    ScopedSeams seams;
    SignInEndsProgramHook signInEnd;
    int settingsOpened = 0;
    // One entry for each EndProgram call, so a test can tell a single exit from a repeated one as
    // well as check the code.
    QList<int> endCodes;
    std::function<void()> savedSettings;
    std::function<void(int)> savedEnd;
};

TEST_F(StartupTest, EmptyDataFolderCreatesTheFileAndAsksForTheFirstUser)
{
    // Set to the opposite of the expected value, so the check after Main() proves that the start
    // resets the flag and does not merely find it false.
    BookForSalesOrder = true;
    ASSERT_FALSE(QFile::exists(Db::DatabasePath()));

    ASSERT_TRUE(Main());

    EXPECT_TRUE(QFile::exists(Db::DatabasePath()));
    EXPECT_FALSE(BookForSalesOrder);
    // A fatal check, because first() below must not be called on an empty list. The texts are
    // joined into the failure output to show which box was unexpected.
    ASSERT_EQ(seams->messages.size(), 1) << seams->messageTexts().join(QLatin1Char('|')).toStdString();
    const ShownMessage &m = seams->messages.first();
    EXPECT_EQ(m.text, QStringLiteral("There are no users for this system!\r\n Add new users to start using this system"));
    EXPECT_EQ(m.icon, Seams::Icon::Stop);
    EXPECT_EQ(m.buttons, Seams::Buttons::OK);
    EXPECT_EQ(m.title, QStringLiteral("Ostrevan"));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmSplash")), nullptr);
    ASSERT_NE(Shell::Current(), nullptr);
    EXPECT_TRUE(Shell::Current()->Window()->isVisible());
    EXPECT_TRUE(endCodes.isEmpty());
}

TEST_F(StartupTest, WithAUserTheSignInWindowOpensInsideTheMainWindow)
{
    // Connecting creates the file and its tables, which the insert needs. The connections are
    // closed again so that Main() starts with none open, as in a fresh process, and finds one
    // stored user.
    Db::SetDBConnection();
    Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES (?)"), {QStringLiteral("stored-name")});
    Db::CloseConnections();

    ASSERT_TRUE(Main());

    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(settingsOpened, 0);
    auto *login = Forms::Find<frmLogin>(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    // A window placed in an MDI area is wrapped in a QMdiSubWindow, so position and area are
    // checked on that parent and not on the form itself.
    auto *sub = qobject_cast<QMdiSubWindow *>(login->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), Shell::Current()->ChildArea());
    EXPECT_TRUE(login->isVisible());
    EXPECT_TRUE(Shell::Current()->Window()->isVisible());
    EXPECT_TRUE(Shell::Current()->Window()->isMaximized());

    // Whole, half across and one window height above the middle of the maximised area,
    // also once the area has reached its final size.
    QCoreApplication::sendPostedEvents();
    // Subwindow geometry is relative to the area's viewport, so the viewport's rectangle and size
    // are the ones to compare with.
    QWidget *area = Shell::Current()->ChildArea()->viewport();
    EXPECT_TRUE(area->rect().contains(sub->geometry())) << sub->y();
    EXPECT_EQ(sub->pos(), frmLogin::Placement(area->size(), sub->size()));
    // Placement also yields 0 when the area is too low for the window, so a y above 0 shows that
    // the real area has room for the intended position.
    EXPECT_GT(sub->y(), 0);
    // A later change of the main window's size places it again.
    Shell::Current()->Window()->showNormal();
    // Back to the normal state first, so that 500 by 400 applies to an ordinary window and not to
    // a maximised one.
    Shell::Current()->Window()->resize(500, 400);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(area->rect().contains(sub->geometry()));
    EXPECT_EQ(sub->pos(), frmLogin::Placement(area->size(), sub->size()));
}

// The window is centred across, and its top lies one window height above the middle, so its lower
// edge touches the middle line. For 1000x800 and 250x133, x is (1000 - 250) / 2 = 375 and y is 400
// - 133 = 267. Negative results become 0: an area height of 200 gives 100 - 133 = -33, hence y 0
// in the last case.
TEST(SignInPlacement, AboveTheMiddleAndNeverOutsideTheArea)
{
    const struct { QSize area, window; QPoint at; } cases[] = {
        {{1000, 800}, {250, 133}, {375, 267}},
        {{250, 133}, {250, 133}, {0, 0}},   // only just fits
        {{200, 100}, {250, 133}, {0, 0}},   // smaller than the window: top left
        {{1000, 200}, {250, 133}, {375, 0}},
    };
    for (const auto &c : cases) EXPECT_EQ(frmLogin::Placement(c.area, c.window), c.at) << c.area.width() << "x" << c.area.height();
}

TEST_F(StartupTest, AnUnopenableDatabaseEndsTheProgramWithOneBoxNamingTheFile)
{
    // An ordinary file stands where the path needs a folder, so "blocker/data" can neither exist
    // nor be created, and this holds whatever rights the user running the tests has.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Db::SetDataFolder(dir.filePath(QStringLiteral("blocker/data")));

    EXPECT_FALSE(Main());

    EXPECT_EQ(endCodes.size(), 1);
    ASSERT_EQ(seams->messages.size(), 1) << seams->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(seams->messages.first().text.startsWith(QStringLiteral("Unknown Server: Exiting program\r\n\r\n")));
    EXPECT_TRUE(seams->messages.first().text.contains(QDir::toNativeSeparators(Db::DatabasePath())));
    EXPECT_EQ(settingsOpened, 0);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
}

namespace {
// Returns an empty array when the path cannot be opened as a file. For the case with a folder in
// the file's place, both checksums are therefore empty and equal, and the folder listing is what
// shows that the entry is still there.
QByteArray Checksum(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// A database made by this program, then changed through a connection of its own.
void MakeDatabase(const QStringList &statements)
{
    // The first connection exists only to have the program build its schema. It is closed before
    // the statements run, so the "raw" connection has the file to itself when it changes the
    // journal mode or the version.
    Db::SetDBConnection();
    Db::CloseConnections();
    QSqlDatabase raw = Db::OpenConnection(QStringLiteral("raw"));
    for (const QString &sql : statements) Db::Exec(sql, {}, raw);
    Db::CloseConnection(QStringLiteral("raw"));
}

// Opens with ReadWrite because WriteOnly would truncate the file, and the damage must leave every
// other byte in place. The function returns void because the ASSERT macros need that.
void Overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(offset));
    ASSERT_EQ(f.write(bytes), bytes.size());
}
} // namespace

// Every file the program must not use ends the start with one box naming the file;
// nothing is written to it and no connection is left open on it.
TEST_F(StartupTest, RefusedDatabaseFilesStayAsTheyWereAndEndTheProgram)
{
    struct Case {
        const char *name;
        // Puts the unusable file at the given path. Makers that call MakeDatabase reach the same
        // file through the data folder, which the loop sets beforehand.
        std::function<void(const QString &path)> make;
        // A part of the text that must appear in the box, so each kind of refusal is told apart
        // and not just reported as a failed start.
        const char *reason;
    };
    const QList<Case> cases = {
        {"newer than the program",
         [](const QString &) {
             // In its own journal mode too: setting ours first would rewrite the header.
             MakeDatabase({QStringLiteral("PRAGMA journal_mode=WAL"),
                           QStringLiteral("INSERT INTO users (User_Name, Online) VALUES ('x', 'FALSE')"),
                           QStringLiteral("PRAGMA user_version = %1").arg(Db::SchemaVersion() + 1)});
         },
         "newer than this program"},
        {"not a database",
         [](const QString &path) {
             // 11 bytes repeated 400 times give 4400 bytes of plain text, so the file is not empty
             // but lacks the header SQLite looks for.
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("Name,Town\r\n").repeated(400));
         },
         "not a database"},
        {"damaged",
         [](const QString &path) {
             MakeDatabase({});
             // The first 100 bytes are SQLite's file header and stay intact. The file still passes
             // as a database and fails only when its first page is read, which gives "malformed"
             // where a broken header would give "not a database".
             Overwrite(path, 100, QByteArray(200, '\xff')); // the first page's tree header
         },
         "malformed"},
        {"a folder in the file's place", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); },
         "not a database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // Must come before make() and DatabasePath(), since both depend on the current data
        // folder.
        Db::SetDataFolder(folder.path());
        seams->clear();
        endCodes.clear();
        c.make(Db::DatabasePath());
        // Taken after make() has closed its own connection, so any later difference comes from
        // Main().
        const QByteArray before = Checksum(Db::DatabasePath());

        EXPECT_FALSE(Main());

        EXPECT_EQ(endCodes, QList<int>{1});
        ASSERT_EQ(seams->messages.size(), 1) << seams->messageTexts().join(QLatin1Char('|')).toStdString();
        const QString text = seams->messages.first().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Unknown Server: Exiting program\r\n\r\n") +
                                    QDir::toNativeSeparators(Db::DatabasePath()) + QStringLiteral("\r\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.reason))) << text.toStdString();
        EXPECT_FALSE(QSqlDatabase::contains(QString::fromLatin1(Db::ControlName)));
        EXPECT_FALSE(QSqlDatabase::contains(QString::fromLatin1(Db::PrintName)));
        EXPECT_EQ(Checksum(Db::DatabasePath()), before);
        // The listing must hold the database entry alone. A journal, -wal or -shm file left beside
        // it would show that the refused file had been opened for more than a look, which the
        // checksum of the main file cannot reveal.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                  QStringList{QString::fromLatin1(Db::FileName)});
        EXPECT_EQ(Forms::Find(QStringLiteral("frmLogin")), nullptr);
        DiscardAllWindows();
    }
}

// A folder named by --data-dir or OSTREVAN_DATA_DIR is never made, and gets a new
// database only when the user says so; the program's own folder is made silently.
TEST_F(StartupTest, NamedDataFolderMustExistAndGetsANewFileOnlyWhenTheUserAgrees)
{
    const QString noUsers = QStringLiteral("There are no users for this system!");
    struct Case {
        const char *name;
        bool folderExists;
        Db::FolderSource source;
        // Replies handed to the question boxes in order. An empty list belongs to the cases in
        // which no question is expected.
        QList<Seams::Answer> answers;
        bool started;
        // The expected boxes in order, by their opening words; %1 stands for the folder in native
        // notation. An agreed start shows two: the question, then the notice that there are no
        // users.
        QStringList shownPrefixes;
        bool emptyFile = false; // the folder holds a database file of 0 bytes
    };
    const QString emptyFile = QStringLiteral("The database file in the data folder %1 is empty.");
    const QList<Case> cases = {
        {"named, missing", false, Db::FolderSource::Named, {}, false,
         {QStringLiteral("The data folder %1 cannot be found.")}},
        {"named, no file, not agreed", true, Db::FolderSource::Named, {Seams::Answer::No}, false,
         {QStringLiteral("There is no database in the data folder %1.\r\n\r\nCreate a new, empty database there?")}},
        {"named, no file, agreed", true, Db::FolderSource::Named, {Seams::Answer::Yes}, true,
         {QStringLiteral("There is no database in the data folder %1."), noUsers}},
        {"program's own, missing", false, Db::FolderSource::Program, {}, true, {noUsers}},
        {"named, 0-byte file, not agreed", true, Db::FolderSource::Named, {Seams::Answer::No}, false,
         {emptyFile + QStringLiteral("\r\n\r\nCreate a new, empty database there?")}, true},
        {"named, 0-byte file, agreed", true, Db::FolderSource::Named, {Seams::Answer::Yes}, true, {emptyFile, noUsers}, true},
        {"program's own, 0-byte file", true, Db::FolderSource::Program, {}, true, {noUsers}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("share"));
        if (c.folderExists) { ASSERT_TRUE(QDir().mkpath(folder)); }
        Db::SetDataFolder(folder, c.source);
        if (c.emptyFile) {
            // Opening for writing is enough to create the file with 0 bytes; it is closed at the
            // end of this block, before Main() looks at it.
            QFile f(Db::DatabasePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        seams->clear();
        for (Seams::Answer a : c.answers) seams->answers.enqueue(a);
        endCodes.clear();

        EXPECT_EQ(Main(), c.started);

        QStringList shown = seams->messageTexts();
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(shown.size(), c.shownPrefixes.size()) << shown.join(QLatin1Char('|')).toStdString();
        for (int i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(shown.at(i).startsWith(c.shownPrefixes.at(i).arg(QDir::toNativeSeparators(folder))))
                << shown.at(i).toStdString();
        EXPECT_EQ(endCodes.isEmpty(), c.started);
        // The file exists if the start made it or the case did. With a 0-byte file and the answer
        // No, started is false and emptyFile true, so the file is still there and the next check
        // finds its size unchanged at 0.
        EXPECT_EQ(QFile::exists(Db::DatabasePath()), c.started || c.emptyFile);
        // A started system has its schema; one not agreed to keeps the file as it was.
        EXPECT_EQ(QFileInfo(Db::DatabasePath()).size() > 0, c.started);
        // A missing folder appears only for the program's own one, where started is true and
        // folderExists false. For the named, missing folder both are false, so it must still be
        // absent.
        EXPECT_EQ(QFileInfo(folder).isDir(), c.started || c.folderExists);
        DiscardAllWindows();
        // Closed before parent goes out of scope, as the temporary folder is removed there and the
        // next case needs connections to its own file.
        Db::CloseConnections();
    }

    // Connecting again later (the folder's share gone, the file away) makes nothing either.
    QTemporaryDir empty;
    Db::SetDataFolder(empty.path(), Db::FolderSource::Named);
    // Called without Main(), so no question is asked; for a named folder the connection itself has
    // to refuse, or a lost share would be answered with a fresh, empty database.
    EXPECT_THROW(Db::SetDBConnection(), AppError);
    EXPECT_FALSE(QFile::exists(Db::DatabasePath()));
    {
        QFile f(Db::DatabasePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_THROW(Db::SetDBConnection(), AppError);
    EXPECT_EQ(QFileInfo(Db::DatabasePath()).size(), 0);
    QFile::remove(Db::DatabasePath());

    // The environment names a folder as the option does.
    Db::SetDataFolder(QString());
    {
        // Works only because the explicit folder was cleared just above. The variable is set for
        // this block alone and names a folder that was never made, so it counts as named and yet
        // fails the check.
        const ScopedEnv dataDir("OSTREVAN_DATA_DIR", empty.filePath(QStringLiteral("absent")).toLocal8Bit());
        EXPECT_TRUE(Db::DataFolderNamed());
        EXPECT_FALSE(CheckDataFolder());
    }
}

// A step that throws a plain database error gets one box and loading goes on with the next step.
// The two other error numbers stop the list at once: one asks for a silent repeat, the other shows
// the exit message.
TEST_F(StartupTest, LoadingStepsAreGuardedOneByOne)
{
    struct Case {
        int errorNumber;
        LoadOutcome outcome;
        QStringList messages;
        bool laterStepRuns;
    };
    const QList<Case> cases = {
        {ErrorNumber::Database, LoadOutcome::Done, {QStringLiteral("no such table: grade")}, true},
        {ErrorNumber::NetworkUser, LoadOutcome::RepeatSilently, {}, false},
        {ErrorNumber::UnknownServer, LoadOutcome::EndProgram,
         {QStringLiteral("Unknown Server: Exiting program\r\n\r\n") + DatabaseFileDetail(QStringLiteral("no such table: grade"))},
         false},
    };
    for (const Case &c : cases) {
        seams->clear();
        bool firstRan = false, laterRan = false;
        // The failing step stands between two that record whether they ran, so the test sees both
        // that earlier work was done and whether loading went past the failure.
        const QList<LoadStep> steps = {
            {QStringLiteral("first"), [&] { firstRan = true; }},
            {QStringLiteral("failing"), [&] { throw AppError(c.errorNumber, QStringLiteral("no such table: grade")); }},
            {QStringLiteral("later"), [&] { laterRan = true; }},
        };
        EXPECT_EQ(RunStartupLoading(steps), c.outcome) << c.errorNumber;
        EXPECT_TRUE(firstRan);
        EXPECT_EQ(laterRan, c.laterStepRuns) << c.errorNumber;
        EXPECT_EQ(seams->messageTexts(), c.messages) << c.errorNumber;
        for (const ShownMessage &m : seams->messages) EXPECT_EQ(m.title, QStringLiteral("Ostrevan"));
    }
}

// The engine's own failures take the branch their meaning calls for.
TEST_F(StartupTest, EngineFailuresOfTheLoadingMapToTheStartBranches)
{
    struct Case {
        // Passed as AppError's third argument while the error number stays Database in every case,
        // so the engine code alone decides the outcome.
        int engineCode;
        LoadOutcome outcome;
    };
    const QList<Case> cases = {
        {SQLITE_CANTOPEN, LoadOutcome::EndProgram},
        {SQLITE_NOTADB, LoadOutcome::EndProgram},
        {SQLITE_CORRUPT, LoadOutcome::EndProgram},
        {SQLITE_IOERR_READ, LoadOutcome::EndProgram},
        {SQLITE_READONLY, LoadOutcome::RepeatSilently},
        {SQLITE_PERM, LoadOutcome::RepeatSilently},
        {SQLITE_CONSTRAINT, LoadOutcome::Done},
        {SQLITE_BUSY, LoadOutcome::Done},
    };
    for (const Case &c : cases) {
        seams->clear();
        bool firstRan = false, laterRan = false;
        QString detail;
        const QList<LoadStep> steps = {
            {QStringLiteral("first"), [&] { firstRan = true; }},
            {QStringLiteral("failing"), [&] { throw AppError(ErrorNumber::Database, QStringLiteral("engine says no"), c.engineCode); }},
            {QStringLiteral("later"), [&] { laterRan = true; }},
        };
        EXPECT_EQ(RunStartupLoading(steps, &detail), c.outcome) << c.engineCode;
        EXPECT_EQ(laterRan, c.outcome == LoadOutcome::Done) << c.engineCode;
        // The detail is filled in for all outcomes, including the silent repeat that shows no box,
        // so the caller can still name the cause when it finally gives up.
        EXPECT_EQ(detail, DatabaseFileDetail(QStringLiteral("engine says no")));
        EXPECT_EQ(seams->messages.size(), c.outcome == LoadOutcome::RepeatSilently ? 0 : 1) << c.engineCode;
        if (c.outcome == LoadOutcome::EndProgram) {
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("Unknown Server: Exiting program\r\n\r\n") + detail);
        }
        EXPECT_TRUE(firstRan);
    }
}

TEST_F(StartupTest, SilentRepeatsOfTheLoadingAreBounded)
{
    auto *splash = Forms::Load<frmSplash>(QStringLiteral("frmSplash"));
    int runs = 0;
    // Replaces the real loading with one step that always asks for a silent repeat, so only the
    // limit can end the loop.
    splash->loadingSteps = {{QStringLiteral("refused"), [&runs] {
                                 ++runs;
                                 throw AppError(ErrorNumber::NetworkUser, QStringLiteral("refused"));
                             }}};
    // The splash is the timer's context object, so Qt drops the pending call if the window is
    // destroyed first and the lambda never touches a dead pointer.
    QTimer::singleShot(HangLimitMs, splash, [splash] { splash->reject(); }); // never hang the suite
    // Started before ShowModal(), which holds this thread until the window closes; the timer's
    // ticks inside that call are what run the loading.
    splash->Timer1->start();
    splash->ShowModal();

    // The constant counts all runs, the first included: a limit of 3 would mean three runs, not
    // one run and three repeats.
    EXPECT_EQ(runs, MaxSilentLoadingRepeats);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Invalid Network User"));
    EXPECT_EQ(seams->messages.first().icon, Seams::Icon::Stop);
    EXPECT_TRUE(seams->messages.first().text.endsWith(QStringLiteral("\r\nThe application will now exit\r\n\r\n") +
                                                      DatabaseFileDetail(QStringLiteral("refused"))));
    EXPECT_EQ(endCodes.size(), 1);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmSplash")), nullptr);
}

TEST_F(StartupTest, StartupSplashShowsTheVersionAndNoContinue)
{
    auto *splash = Forms::Load<frmSplash>(QStringLiteral("frmSplash"));
    EXPECT_EQ(splash->lblVersion->text(), QStringLiteral("Version %1.%2.%3")
                                              .arg(OSTREVAN_VERSION_MAJOR)
                                              .arg(OSTREVAN_VERSION_MINOR)
                                              .arg(OSTREVAN_VERSION_PATCH));
    // Three numbers without leading zeros: "Version 1.10.0" matches, "Version 1.02.0" does not.
    // The comparison above uses the same macros as its source, so it would not notice a badly
    // formed value.
    EXPECT_TRUE(splash->lblVersion->text().contains(QRegularExpression(QStringLiteral("^Version (0|[1-9]\\d*)(\\.(0|[1-9]\\d*)){2}$"))));
    // Integer division without remainder: 5445 / 15 = 363.
    EXPECT_EQ(splash->height(), 5445 / 15);
    EXPECT_FALSE(splash->cbtExit->isEnabled());
    EXPECT_EQ(splash->cbtExit->text(), QStringLiteral("Continue"));
    // Loading the form does not start the timer; whoever shows the splash has to, as the test of
    // the silent repeats does.
    EXPECT_FALSE(splash->Timer1->isActive());
    EXPECT_EQ(splash->Timer1->interval(), 100);
}

TEST_F(StartupTest, ProgressWindowSitsAboveTheMiddleInsideTheMainWindow)
{
    // The same rule as for the sign-in window: x is (1000 - 300) / 2 = 350, and y is 400 - 60 =
    // 340, one window height above the middle.
    EXPECT_EQ(frmProgress::Placement(QSize(1000, 800), QSize(300, 60)), QPoint(350, 340));

    auto *main = Shell::Open();
    main->Window()->show();
    frmProgress *p = frmProgress::Open();
    auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), main->ChildArea());
    // A second Open() hands back the existing window, so callers share one progress bar and a
    // change made by one is seen by all.
    EXPECT_EQ(frmProgress::Open(), p); // one at a time
    p->progBar->setMaximum(4);
    p->progBar->setValue(2);
    // The bar must also be reachable by its object name, not only through the member, and both
    // ways must lead to the same widget.
    EXPECT_EQ(p->findChild<QProgressBar *>(QStringLiteral("progBar")), p->progBar);
    EXPECT_TRUE(Forms::Unload(p));
}

} // namespace
