/*
 * Breaks a transactions export off at a chosen step, or alters its files, then runs the next
 * export and checks what it finishes, undoes or reports. A step hook throws or tampers from inside
 * SageExport, while the seams supply the file names and collect the messages. What one export
 * leaves for the next is its row in export_in_flight, a working file beside the chosen name, and
 * the status of its documents. The commit is the turning point: before it an export is undone,
 * after it the file is put in place. Hooks and seam callbacks are shared state, so they are put
 * back before the locals they capture go out of scope.
 */
#include "accountslink/ExportFixture.h"
#include "accountslink/PendingExports.h"
#include "invoicing/Invoicing.h"

#include <functional>
#include <optional>
#include <sqlite3.h>
#include <utility>

using namespace AccountsLink;

// A kill (an exception nothing handles, so nothing is cleaned up) or a failure at
// each step, then the next export: every document lands in exactly one finished file.
TEST_F(ExportTest, AStopAtAnyStepLeavesEachDocumentInExactlyOneFile)
{
    // Unrelated to AppError, so it passes right through SageExport to the EXPECT_THROW below
    // instead of becoming a message.
    struct Killed {};
    // A missing file reads as empty, so the two files can be joined and counted below whether or
    // not both were made.
    auto contents = [&](const QString &path) { return QFile::exists(path) ? readFile(path) : QString(); };
    // The database lives through all the rounds, so this number keeps their documents apart: round
    // 1 uses invoice 101, order 201 and credit 301, and round 12 uses 112, 212 and 312.
    int round = 0;
    for (ExportStep step : {ExportStep::Reserved, ExportStep::NameTaken, ExportStep::FileWritten, ExportStep::Marked,
                            ExportStep::Committed, ExportStep::Renamed})
        for (bool kill : {true, false}) {
            ++round;
            SCOPED_TRACE(QStringLiteral("step %1, %2").arg(int(step)).arg(kill ? "killed" : "failed").toStdString());
            // From these two steps on the documents are marked for good, so the next export has to
            // complete the first file. At the other four it has to undo it.
            const bool committed = step == ExportStep::Committed || step == ExportStep::Renamed;
            const int invoice = 100 + round, credit = 300 + round;
            addOrder(200 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
            addInvoice(invoice, 200 + round, QStringLiteral("2006-01-05"));
            addCredit(credit, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
            const QString first = out("first.csv"), second = out("second.csv");
            // Both names are used again in each round. A file left from the round before would
            // hold the name and add its lines to the counts below.
            QFile::remove(first);
            QFile::remove(second);
            // The hook captures this round's variables by reference, so the one it replaces is
            // kept and put back as soon as the export has returned.
            ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
                if (at != step) return;
                if (kill) throw Killed{};
                // Unlike Killed, this takes the export's own failure path, so its cleanup runs and
                // the user is told.
                throw AppError(75, QStringLiteral("Disk full"));
            });
            seams->saveFiles.enqueue(first);
            // A kill leaves SageExport as an exception. A failure is handled inside it, so the
            // call returns normally.
            if (kill) EXPECT_THROW(SageExport(), Killed);
            else SageExport();
            SetExportStepHook(std::move(previous));
            // One message for the failure and none for the kill, where no code is left running to
            // show it.
            EXPECT_EQ(seams->messages.size(), kill ? 0 : 1);
            // A failure before the commit leaves nothing behind.
            if (!kill && !committed) {
                // From NameTaken on the export holds the name with an empty file, so this also
                // checks that the reservation is removed, not just the lines.
                EXPECT_FALSE(QFile::exists(first));
                EXPECT_TRUE(workingFiles().isEmpty());
                EXPECT_EQ(pendingRows(), 0);
            }
            seams->clear();

            // The half-done export is finished, or undone, before the dialog is shown.
            QString atDialog;
            // Starts at -1, which no row count can be, so a dialog that was not shown fails the
            // check for 0 below.
            int rowsAtDialog = -1;
            // Runs in the middle of the second export, when the old one has been dealt with and
            // the new one has no lines yet. Looking after SageExport returns could not tell the
            // two apart.
            seams->onSaveFile = [&](const Seams::FileChoice &) {
                atDialog = contents(first);
                rowsAtDialog = pendingRows();
            };
            seams->saveFiles.enqueue(second);
            SageExport();
            // The callback writes to locals of this round, so it must be gone before they are.
            seams->onSaveFile = nullptr;
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            // Two line ends are the invoice and the credit of a committed export, already in place
            // under the first name. An undone one shows nothing there.
            EXPECT_EQ(atDialog.count(QStringLiteral("\r\n")), committed ? 2 : 0) << atDialog.toStdString();
            EXPECT_EQ(rowsAtDialog, 0);
            // After a commit both lines stand in the first file, otherwise both in the second.
            // Counting over the two together finds a lost document as 0 and a doubled one as 2.
            const QString files = contents(first) + contents(second);
            // The space after the comma ties this to an invoice line. A credit line has its number
            // followed directly by ,'Credit: so it cannot match.
            EXPECT_EQ(files.count(QStringLiteral(",'%1', ").arg(invoice)), 1) << files.toStdString();
            EXPECT_EQ(files.count(QStringLiteral("'Credit: %1'").arg(credit)), 1) << files.toStdString();
            // The total catches stray lines that carry neither number.
            EXPECT_EQ(files.count(QStringLiteral("\r\n")), 2) << files.toStdString();
            EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
            EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Uploaded"));
            EXPECT_EQ(pendingRows(), 0);
            EXPECT_TRUE(workingFiles().isEmpty());
        }
}

// After the commit the documents stay marked: when the file cannot take its name the
// row stays, the message says where the lines are, and no export starts until the
// file is put in place.
TEST_F(ExportTest, AFileThatCannotTakeItsNameAfterTheCommitIsFinishedFirst)
{
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    const QString path = out("t.csv");
    // The whole line expected for invoice 20: the date turned to day first, 10 net, 1.75 tax, and
    // a CRLF end.
    const QString lines = QStringLiteral("SI,ACC001,4000,1,05/01/2006,'20', '',10,T1,1.75\r\n");
    // Another user's folder takes the name just as the marks are committed.
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at != ExportStep::Committed) return;
        // The export's own empty file holds the name at this step, and a folder cannot be made
        // until it is gone.
        QFile::remove(path);
        QDir().mkdir(path);
    });
    seams->saveFiles.enqueue(path);
    SageExport();
    SetExportStepHook(std::move(previous));
    const QStringList working = workingFiles();
    // An assertion that stops the test, since the list is indexed below.
    ASSERT_EQ(working.size(), 1);
    // The number 75 and the text after it are one message: the cause, where the finished lines
    // are, and what to do. Each %1 takes the path and %2 the folder, from the one arg call.
    const QString said =
        QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: %1 is held by another file or folder.\r\n"
                       "The documents are marked as uploaded and their lines are complete beside it, in the folder %2.\r\n"
                       "Once %1 can be written (its folder reachable, the name free), start the export again: it puts the "
                       "file in place before anything else.")
            .arg(path, dataFolder());
    EXPECT_EQ(seams->messageTexts(), QStringList{said});
    // The lines are whole in the working file even though the name could not be taken, which is
    // what the message promises.
    EXPECT_EQ(readFile(working.at(0)), lines);
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Uploaded"));
    EXPECT_EQ(pendingRows(), 1);

    seams->clear();
    // No file name is queued here. The export must stop on the unfinished row with the same
    // message, before it gets as far as asking for one.
    SageExport();
    EXPECT_EQ(seams->messageTexts(), QStringList{said});
    EXPECT_TRUE(seams->fileDialogs.isEmpty());

    // rmdir removes an empty folder only, so its success also shows that the export put nothing
    // inside the folder that held its name.
    ASSERT_TRUE(QDir().rmdir(path));
    seams->clear();
    seams->saveFiles.enqueue(out("u.csv"));
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(path), lines);
    // Invoice 20 was marked by the first export, so once its own file is in place there is nothing
    // for this second name to receive.
    EXPECT_EQ(readFile(out("u.csv")), QString());
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(workingFiles().isEmpty());
}

// A committed export whose files are gone: with its folder out of reach it waits for
// the folder; with the folder there but neither file, it says so and gives its
// documents back to 'Complete', all in one transaction, for the next file.
TEST_F(ExportTest, AFinishThatFindsNoFileSaysSo)
{
    struct Killed {};
    // A folder of its own, so that it can be renamed away as a whole without touching the data
    // folder.
    const QString share = out("share");
    for (bool reachable : {true, false}) {
        SCOPED_TRACE(reachable ? "files deleted" : "folder out of reach");
        // Keeps the documents of the two rounds apart: order 11, invoice 21 and credit 31 first,
        // then 12, 22 and 32.
        const int no = reachable ? 1 : 2;
        ASSERT_TRUE(QDir().mkpath(share));
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        // Invoiced straight from the order, which stays in despatch: given back, it is so again.
        Db::Exec(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch' WHERE Sales_Order_No = ?"), {10 + no});
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
        addCredit(30 + no, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
        const QString path = QDir(share).filePath(QStringLiteral("t%1.csv").arg(no));
        // Stopping here leaves the marks in the database, the lines in the working file and an
        // empty file at the chosen name.
        ExportStepHook previous = SetExportStepHook([](ExportStep at) {
            if (at == ExportStep::Committed) throw Killed{};
        });
        seams->saveFiles.enqueue(path);
        EXPECT_THROW(SageExport(), Killed);
        SetExportStepHook(std::move(previous));
        seams->clear();
        const QStringList working = workingFiles(share);
        ASSERT_EQ(working.size(), 1);
        const QString next = out(QStringLiteral("next%1.csv").arg(no));
        // The two lines as they must come out whichever file they end in, the invoice before the
        // credit. In the first round they carry '21' and '31'.
        const QString both = QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n"
                                            "SC,ACC001,0020,1,07/01/2006,'%2','Credit: %2',5,T1,0.88\r\n")
                                 .arg(20 + no)
                                 .arg(30 + no);
        QString atDialog;
        // Notes the invoice, order and credit status, in that order, while the dialog is up, which
        // is after any give-back and before the new export marks them again.
        seams->onSaveFile = [&](const Seams::FileChoice &) {
            atDialog = status("invoice", "Invoice_No", 20 + no) + QLatin1Char(' ') + status("sales_order", "Sales_Order_No", 10 + no) +
                       QLatin1Char(' ') + status("credits", "Credit_No", 30 + no);
        };
        if (reachable) {
            ASSERT_TRUE(QFile::remove(working.at(0)));
            // Both files have to go. The one at the chosen name is the empty reservation, the
            // other holds the lines.
            ASSERT_TRUE(QFile::remove(path));
            // Makes the give-back fail when it reaches the credit. RAISE(ABORT) undoes just that
            // one statement, so anything changed earlier stays unless the export rolls back its
            // whole transaction.
            Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON credits BEGIN SELECT RAISE(ABORT, 'held'); END"));
            SageExport();
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in OstrevanBas.SageExport : "))) << seams->lastMessage().toStdString();
            EXPECT_TRUE(seams->fileDialogs.isEmpty());
            // Still uploaded, and the row below still there: the failed give-back left no half of
            // itself behind and can be tried again.
            EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
            EXPECT_EQ(pendingRows(), 1);
            // With the trigger gone the same give-back can go through.
            Db::Exec(QStringLiteral("DROP TRIGGER refuse"));
            seams->clear();
            seams->saveFiles.enqueue(next);
            SageExport();
            EXPECT_EQ(seams->messageTexts(),
                      QStringList{QStringLiteral("The export to %1 was not finished, and the lines it wrote can no longer be "
                                                 "found.\r\nIts documents are complete again and go into the next transactions file.")
                                      .arg(path)});
            // The order returns to 'In Despatch', the status it had before the export, and not to
            // the 'Complete' of the other two.
            EXPECT_EQ(atDialog, QStringLiteral("Complete In Despatch Complete"));
            // The documents given back before the dialog are picked up by the very export that
            // gave them back.
            EXPECT_EQ(readFile(next), both);
        } else {
            // Renamed and not deleted, so both files survive to be finished once the folder
            // returns.
            ASSERT_TRUE(QDir().rename(share, share + QStringLiteral("-away")));
            SageExport();
            EXPECT_EQ(seams->messageTexts(),
                      QStringList{QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: the folder %1 cannot be "
                                                 "reached.\r\nThe documents are marked as uploaded and their lines are complete "
                                                 "beside it, in the folder %1.\r\nOnce %2 can be written (its folder reachable, "
                                                 "the name free), start the export again: it puts the file in place before anything else.")
                                      .arg(share, path)});
            EXPECT_TRUE(seams->fileDialogs.isEmpty());
            // A folder out of reach does not prove the file lost. Giving the invoice back now
            // could put it in two files.
            EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
            ASSERT_TRUE(QDir().rename(share + QStringLiteral("-away"), share));
            seams->clear();
            seams->saveFiles.enqueue(next);
            SageExport();
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            // Nothing was given back on the way: the documents were still marked when the dialog
            // came up.
            EXPECT_EQ(atDialog, QStringLiteral("Uploaded Uploaded Uploaded"));
            EXPECT_EQ(readFile(path), both);
            // The finished file holds both documents, so the new name gets no lines.
            EXPECT_EQ(readFile(next), QString());
        }
        // The callback refers to strings of this round, which end with it.
        seams->onSaveFile = nullptr;
        seams->clear();
        EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(status("credits", "Credit_No", 30 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        // The record of which documents an export marked has to go with its row, in the finished
        // case and in the given-back one.
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_documents")).toInt(), 0);
        EXPECT_TRUE(workingFiles(share).isEmpty());
    }
}

// An export stopped after its row was committed, then what happens to its files before
// the next export: the file changed by hand once in place, a folder that cannot be read,
// a failure whose files cannot be removed at once, a row from before the file's content
// was kept. The documents are never given back while their file may be there; each ends
// in exactly one finished file (the one changed by hand holding what the user left),
// with no working file and no row left.
TEST_F(ExportTest, WhatIsFoundOfAStoppedExportNeverGivesBackAFileThatIsThere)
{
    // What is done between the stopped export and the next. The first three edit the file at its
    // final name. Those starting with Working, and LostWorking, act on the working file.
    // Unreadable, ReadOnly and the Kept ones hold a folder or file so that it cannot be read or
    // removed.
    enum Change {
        Amount, LfEnds, Half, Unreadable, ReadOnly, KeptReservation, KeptWorking, SameSizeElsewhere, LostKeptReservation,
        WorkingEmptied, WorkingHalf, LostWorking, WorkingFolder, Foreign
    };
    // One folder serves all the cases, so files finished in earlier rounds are still there when
    // later ones are counted.
    const QString share = out("share");
    ASSERT_TRUE(QDir().mkpath(share));
    // The texts carry {path} and {share}, since both are fixed per round. The lambda said fills
    // them in.
    const QString changed = QStringLiteral(
        "The transactions file {path} is not as this computer's export wrote it: it has been changed since.\r\nIts documents "
        "stay marked as uploaded and go into no other file. Check that file before the accounts package imports it.");
    // For a failure before the commit whose cleanup is blocked: nothing is marked, but the row
    // stays so that the next export can remove the rest.
    const QString undoLeft = QStringLiteral("Error in OstrevanBas.SageExport : 75 : Disk full\r\nNothing is marked as uploaded. Its "
                                            "empty file {path}, or the lines it wrote beside it, could not be removed; the next "
                                            "export removes them.");
    const QString givenBack = QStringLiteral("The export to {path} was not finished, and the lines it wrote can no longer be "
                                             "found.\r\nIts documents are complete again and go into the next transactions file.");
    const QString foreign = QStringLiteral("The transactions export to {path} was stopped before it finished.\r\nNothing is "
                                           "marked as uploaded. The file now at {path} is not the export's own, so it was left "
                                           "as it is.");
    // Content no export writes, so it can be told from the export's own file.
    const QByteArray theirs("THEIRS\r\n");
    // Read a row as: stop at this step, make this change, then let finisher export. For "cut to
    // half", the export is killed at Renamed, its file is halved, WORKSTATION1 exports next and
    // must say the file was changed.
    const struct {
        const char *name;
        ExportStep at;
        // Without killed the export fails with an AppError and runs its own undo. With oldRow the
        // hash of the written file is cleared from the row before the next export reads it.
        bool killed, oldRow;
        Change change;
        // The computer name the next export runs under. "workstation1" must count as the computer
        // that wrote the row, so names are compared without regard to case.
        const char *finisher;
        // Said by the stopped export, by the next one, and (where the next one could not
        // finish it) by the one after the files are found again.
        QString saidFirst, said, saidLast;
    } cases[] = {
        {"an amount changed", ExportStep::Renamed, true, false, Amount, "WORKSTATION1", {}, changed, {}},
        {"saved with LF ends", ExportStep::Renamed, true, false, LfEnds, "WORKSTATION1", {}, changed, {}},
        {"cut to half", ExportStep::Renamed, true, false, Half, "WORKSTATION1", {}, changed, {}},
        {"a row from before, saved with LF ends", ExportStep::Renamed, true, true, LfEnds, "WORKSTATION1", {}, changed, {}},
        {"a folder that cannot be read", ExportStep::Committed, true, false, Unreadable, "WORKSTATION1", {},
         QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: the folder {share} cannot be read.\r\n"
                        "The documents are marked as uploaded and their lines are complete beside it, in the folder "
                        "{share}.\r\nOnce {path} can be written (its folder reachable, the name free), start the export "
                        "again: it puts the file in place before anything else."),
         {}},
        {"an undo in a folder that cannot be read", ExportStep::FileWritten, true, false, Unreadable, "WORKSTATION1", {},
         QStringLiteral("The transactions export to {path} was stopped before it finished.\r\nNothing is marked as uploaded. "
                        "The folder {share} cannot be read, so what the export left there cannot be removed; once that folder "
                        "can be read, the next export removes it."),
         {}},
        {"the working file emptied before it took its name", ExportStep::Committed, true, false, WorkingEmptied, "WORKSTATION1",
         {}, givenBack, {}},
        {"the working file cut to half before it took its name", ExportStep::Committed, true, false, WorkingHalf,
         "WORKSTATION1", {}, changed, {}},
        {"the working file cut to half, found by another computer", ExportStep::Committed, true, false, WorkingHalf,
         "WORKSTATION2", {},
         QStringLiteral("The transactions file {path} is not as the export of WORKSTATION1 wrote it: it has been changed "
                        "since.\r\nIts documents stay marked as uploaded and go into no other file. Check that file before "
                        "the accounts package imports it."),
         {}},
        {"the working file removed before the commit", ExportStep::FileWritten, true, false, LostWorking, "WORKSTATION1", {}, {},
         {}},
        {"the working file replaced by a folder before the commit", ExportStep::Marked, true, false, WorkingFolder,
         "WORKSTATION1", {}, {}, {}},
        {"a failure in a read-only folder", ExportStep::FileWritten, false, false, ReadOnly, "WORKSTATION1", undoLeft, {}, {}},
        {"a failure whose empty file cannot be removed", ExportStep::FileWritten, false, false, KeptReservation, "WORKSTATION1",
         undoLeft, {}, {}},
        {"a failure whose working file cannot be removed", ExportStep::FileWritten, false, false, KeptWorking, "WORKSTATION1",
         undoLeft, {}, {}},
        {"a row from before, another computer's same-size file", ExportStep::Committed, true, true, SameSizeElsewhere,
         "WORKSTATION2", {},
         QStringLiteral("WORKSTATION1 began a transactions export to {path} and did not finish it, and this computer cannot "
                        "finish it because it cannot tell whether the file at {path} is the one WORKSTATION1 wrote.\r\nIts "
                        "documents are marked as uploaded and go into no other file until then.\r\nTo finish it, start the "
                        "transactions export on WORKSTATION1."),
         {}},
        {"a lost working file beside an empty file that cannot be removed", ExportStep::Committed, true, false,
         LostKeptReservation, "WORKSTATION1", {},
         QStringLiteral("Error in OstrevanBas.SageExport : 75 : Path/File access error: an empty file the export to {path} left "
                        "in the folder {share} cannot be removed. That export was not finished, and the lines it wrote can no "
                        "longer be found.\r\nOnce the empty files can be removed, start the export again: its documents then "
                        "go into the next transactions file."),
         givenBack},
        {"its own computer's name in another case", ExportStep::Renamed, true, false, Amount, "workstation1", {}, changed, {}},
        {"the working file emptied, found by another computer", ExportStep::Committed, true, false, WorkingEmptied,
         "WORKSTATION2", {}, givenBack, {}},
        {"the working file removed after the marks, found by another computer", ExportStep::Marked, true, false, LostWorking,
         "WORKSTATION2", {}, {}, {}},
        {"a file put at the taken name", ExportStep::FileWritten, true, false, Foreign, "WORKSTATION1", {}, foreign, {}},
        {"a file put at the taken name, found by another computer", ExportStep::FileWritten, true, false, Foreign,
         "WORKSTATION2", {}, foreign, {}},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the skip below, so a case has the same numbers and file name whether or
        // not the cases before it could run.
        ++round;
        // Only root can hand a file to another user.
        if ((c.change == KeptReservation || c.change == KeptWorking || c.change == LostKeptReservation) && geteuid() != 0) continue;
        const int invoice = 100 + round, credit = 300 + round;
        addOrder(200 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(invoice, 200 + round, QStringLiteral("2006-01-05"));
        addCredit(credit, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
        const QString path = QDir(share).filePath(QStringLiteral("r%1.csv").arg(round));
        // Outside the share and without the .csv ending, so neither the export nor the counts at
        // the end of the round find what is parked here.
        const QString kept = out(QStringLiteral("kept%1").arg(round));
        // Engaged while a folder or file is held. Resetting it lets go, which must happen before
        // an export that is expected to succeed.
        std::optional<Held> locked;
        QString working;
        // Takes the text by value because replace changes it in place, and fills in repeated marks
        // too, such as the two {path} in foreign.
        auto said = [&](QString text) { return text.replace(QStringLiteral("{path}"), path).replace(QStringLiteral("{share}"), share); };
        // What an export said, never naming a working file; a file name it did not ask for
        // is not kept for the next.
        auto messages = [&](const QString &expected) {
            EXPECT_EQ(seams->messageTexts(), expected.isEmpty() ? QStringList() : QStringList{said(expected)});
            // Working files are an inner matter: the user is told the folder they lie in, not
            // their names.
            EXPECT_FALSE(seams->messageTexts().join(QString()).contains(QStringLiteral(".exporting")));
            seams->clear();
            seams->saveFiles.clear();
        };

        seams->hostName = QStringLiteral("WORKSTATION1");
        if (c.killed) {
            killedExport("WORKSTATION1", c.at, path);
        } else {
            ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
                if (at != c.at) return;
                // The hold is put on inside the hook, after the file is written and just before
                // the failure, so the export could do its work but its undo cannot.
                if (c.change == ReadOnly) locked.emplace(share, QFile::ReadOwner | QFile::ExeOwner);
                else locked.emplace(share, c.change == KeptReservation ? path : workingFiles(share).value(0));
                throw AppError(75, QStringLiteral("Disk full"));
            });
            seams->saveFiles.enqueue(path);
            SageExport();
            SetExportStepHook(std::move(previous));
        }
        // Read without a WHERE clause, which works because each round ends with no row left, so
        // the one here belongs to this round.
        working = Db::Text(Db::Scalar(QStringLiteral("SELECT Working_File FROM export_in_flight")));
        ASSERT_FALSE(working.isEmpty()) << "the stopped export keeps its row";
        messages(c.saidFirst);
        if (c.oldRow) Db::Exec(QStringLiteral("UPDATE export_in_flight SET File_Hash = NULL"));

        // From here on this is the text the file is to hold when the next export finds it.
        QString left = QFile::exists(path) ? readFile(path) : QString();
        switch (c.change) {
        // One digit differs and the length stays the same, so the size cannot give it away. Only
        // the invoice line has 1.75, as the credit's tax is 0.88.
        case Amount: left.replace(QStringLiteral(",1.75\r\n"), QStringLiteral(",1.76\r\n")); break;
        // Two lines lose one byte each, so the length differs by two and the change shows even for
        // the row whose hash was cleared.
        case LfEnds: left.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); break;
        case Half: left.truncate(left.size() / 2); break;
        case Unreadable: locked.emplace(share, QFile::Permissions()); break;
        // These held the files just long enough to block the failed export's undo. The next export
        // must now be able to clear up.
        case ReadOnly:
        case KeptReservation:
        case KeptWorking: locked.reset(); break;
        case SameSizeElsewhere:
            // The real lines are moved out of sight and as many X characters will stand at the
            // final name. Without a hash the other computer has nothing but the size to go by, and
            // the size fits.
            ASSERT_TRUE(QFile::rename(working, kept));
            left = QString(readFile(kept).size(), QLatin1Char('X'));
            break;
        case LostKeptReservation:
            // The lines are gone, but the empty reservation cannot be removed yet, so the
            // documents must wait before they are given back.
            ASSERT_TRUE(QFile::remove(working));
            locked.emplace(share, path);
            break;
        case WorkingEmptied:
        case WorkingHalf:
            left = readFile(working);
            // Half the lines for WorkingHalf, none for WorkingEmptied. The first counts as a
            // changed file, the second as lines that are lost.
            left.truncate(c.change == WorkingHalf ? left.size() / 2 : 0);
            break;
        case LostWorking: ASSERT_TRUE(QFile::remove(working)); break;
        case WorkingFolder:
            ASSERT_TRUE(QFile::remove(working));
            // A folder under the working file's name: something exists there, but it holds no
            // lines and is not a file to remove.
            ASSERT_TRUE(QDir().mkdir(working));
            break;
        case Foreign: left = QString::fromLatin1(theirs); break;
        }
        const bool inWorking = c.change == WorkingEmptied || c.change == WorkingHalf;
        // The cases where the changed file counts as the finished one. WorkingEmptied is left out,
        // since an empty file holds no documents and they are given back.
        const bool byHand = c.change == Amount || c.change == LfEnds || c.change == Half || c.change == WorkingHalf;
        if (byHand || inWorking || c.change == SameSizeElsewhere || c.change == Foreign) {
            QFile f(inWorking ? working : path);
            // Truncate matters where the new text is shorter, as otherwise the old tail would
            // remain. The file is closed at the end of this block, before the next export looks at
            // it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(left.toLatin1());
        }

        seams->hostName = QLatin1String(c.finisher);
        // Some cases stop before the dialog and leave this name unused, which is why messages
        // empties the queue.
        seams->saveFiles.enqueue(out(QStringLiteral("next%1.csv").arg(round)));
        SageExport();
        messages(c.said);
        // Until the files can be told and removed, nothing is given back.
        if (c.change == Unreadable || c.change == SameSizeElsewhere || c.change == LostKeptReservation) {
            EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
            EXPECT_EQ(pendingRows(), 1);
            // Does nothing for SameSizeElsewhere, which holds no lock. The other two become
            // readable or removable here.
            locked.reset();
            if (c.change == SameSizeElsewhere) {
                // Takes away the X file and brings the real lines back under the working name, so
                // that the export can be finished as it was left.
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(QFile::rename(kept, working));
            }
            // Finished by the computer that wrote the row, which for SameSizeElsewhere is the one
            // the message sent the user to.
            seams->hostName = QStringLiteral("WORKSTATION1");
            seams->saveFiles.enqueue(out(QStringLiteral("last%1.csv").arg(round)));
            SageExport();
            messages(c.saidLast);
        }

        // Gathers the .csv files of both folders except this round's own, including those of
        // earlier rounds. The numbers differ by round, so older lines do not disturb the counts.
        QString elsewhere;
        for (const QString &folder : {share, dataFolder()})
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files))
                if (QDir(folder).filePath(name) != path) elsewhere += readFile(QDir(folder).filePath(name));
        const QString all = elsewhere + (QFile::exists(path) ? readFile(path) : QString());
        const QString invoiceRef = QStringLiteral(",'%1', ").arg(invoice), creditRef = QStringLiteral("'Credit: %1'").arg(credit);
        if (c.change == Foreign) {
            // The documents were undone and exported again under another name, and the file put
            // there by someone else still has its content.
            EXPECT_EQ(readFile(path), left);
        }
        if (byHand) {
            // Kept exactly as the user left it. A file cut to half may lack a document, and that
            // document still must not turn up elsewhere, as the message told the user to check
            // this file.
            EXPECT_EQ(readFile(path), left);
            EXPECT_EQ(elsewhere.count(invoiceRef) + elsewhere.count(creditRef), 0) << all.toStdString();
        } else {
            EXPECT_EQ(all.count(invoiceRef), 1) << all.toStdString();
            EXPECT_EQ(all.count(creditRef), 1) << all.toStdString();
        }
        EXPECT_EQ(status("invoice", "Invoice_No", invoice), QStringLiteral("Uploaded"));
        EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM export_documents")).toInt(), 0);
        EXPECT_TRUE(workingFiles(share).isEmpty());
        // The reservation must not outlive the export. isFile is asked first because a missing
        // path also reports size 0.
        EXPECT_FALSE(QFileInfo(path).isFile() && QFileInfo(path).size() == 0) << "an empty file is left";
        seams->clear();
    }
}

// One computer's export is killed at a step (its transaction rolled back, its connection
// closed, nothing cleaned up), then another computer exports to the same name: what the
// kill left is finished or undone there and then, and each document lands in exactly
// one finished file.
TEST_F(ExportTest, AnotherComputersExportFinishesOrUndoesWhatAKillLeft)
{
    auto invoiceLine = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    auto creditLine = [](int no) { return QStringLiteral("SC,ACC001,0020,1,07/01/2006,'%1','Credit: %1',5,T1,0.88\r\n").arg(no); };
    int round = 0;
    for (ExportStep step : {ExportStep::Reserved, ExportStep::NameTaken, ExportStep::FileWritten, ExportStep::Marked,
                            ExportStep::Committed, ExportStep::Renamed}) {
        ++round;
        SCOPED_TRACE(QStringLiteral("killed at step %1").arg(int(step)).toStdString());
        const bool committed = step == ExportStep::Committed || step == ExportStep::Renamed;
        // The numbers also fix the order in the file: in round 1 the killed invoice 101 comes
        // before 201 of the other computer, and credit 301 after both.
        const int killedInvoice = 100 + round, otherInvoice = 200 + round, credit = 300 + round;
        // Both computers ask for the first name. The second name is there for when the first turns
        // out to be taken.
        const QString path = out(QStringLiteral("round%1.csv").arg(round)), next = out(QStringLiteral("round%1-2.csv").arg(round));
        addOrder(1000 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(killedInvoice, 1000 + round, QStringLiteral("2006-01-05"));
        addCredit(credit, "ACC001", "2006-01-07", "5", "0.88", QVariant(), QVariant());
        killedExport("WORKSTATION1", step, path);

        seams->hostName = QStringLiteral("WORKSTATION2");
        seams->clear();
        addOrder(2000 + round, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(otherInvoice, 2000 + round, QStringLiteral("2006-01-05"));
        // Queued in the order they are asked for. The second is used only if the first is refused.
        seams->saveFiles << path << next;
        SageExport();
        if (committed) {
            // The killed export's file is in place, and holds the name.
            EXPECT_EQ(seams->messageTexts(), QStringList{alreadyExists(path)});
            EXPECT_EQ(readFile(path), invoiceLine(killedInvoice) + creditLine(credit));
            // The other computer's invoice went to its second choice, apart from the two documents
            // of the killed export.
            EXPECT_EQ(readFile(next), invoiceLine(otherInvoice));
        } else {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            // Undone, the killed export's documents are free again, so one file takes them
            // together with the other computer's invoice, and the name is free as well.
            EXPECT_EQ(readFile(path), invoiceLine(killedInvoice) + invoiceLine(otherInvoice) + creditLine(credit));
            EXPECT_FALSE(QFile::exists(next));
        }
        for (int no : {killedInvoice, otherInvoice}) EXPECT_EQ(status("invoice", "Invoice_No", no), QStringLiteral("Uploaded"));
        EXPECT_EQ(status("credits", "Credit_No", credit), QStringLiteral("Uploaded"));
        EXPECT_TRUE(workingFiles().isEmpty());
        EXPECT_EQ(pendingRows(), 0);
        // The computer that was killed comes back. It must find nothing left to finish and must
        // not touch the file, which holds two lines after a commit and three otherwise.
        seams->hostName = QStringLiteral("WORKSTATION1");
        seams->clear();
        SageExport(); // cancelled at the dialog
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_EQ(readFile(path).count(QStringLiteral("\r\n")), committed ? 2 : 3);
        seams->clear();
    }
}

// Another computer's committed export whose files this computer cannot find: its folder
// out of reach, or a folder of this computer's own under the same path with a file of
// the same name and size. The message says whose export it is, to which file, and what
// to do; nothing is given back, and this export goes on; once the files are found, the
// next export puts the file in place.
TEST_F(ExportTest, AnotherComputersExportItCannotFinishIsNamedWithWhatToDo)
{
    const QString share = out("share");
    const QString lines = QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n");
    // Away renames the whole folder. OtherFiles moves the working file off and puts a different
    // file at the chosen name. NoFiles leaves neither of the two.
    enum Where { Away, OtherFiles, NoFiles };
    for (Where where : {Away, OtherFiles, NoFiles}) {
        const bool away = where == Away;
        SCOPED_TRACE(away ? "folder out of reach" : where == OtherFiles ? "another folder under the same path" : "neither file found");
        // Gives 1, 2 and 3, so the first round has invoice 21 for the killed computer and 41 for
        // the other, with orders 11 and 31.
        const int no = 1 + int(where);
        ASSERT_TRUE(QDir().mkpath(share));
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
        const QString path = QDir(share).filePath(QStringLiteral("t%1.csv").arg(no));
        killedExport("WORKSTATION1", ExportStep::Committed, path);
        const QStringList working = workingFiles(share);
        ASSERT_EQ(working.size(), 1);
        // Parked outside the share, so that an export looking beside the chosen name does not find
        // it.
        const QString kept = out("kept.exporting");
        // The message ends in one of two ways. A folder out of reach can be put right from this
        // computer, so that round offers both. The others send the user to WORKSTATION1 alone.
        QString cause, todo = QStringLiteral("To finish it, start the transactions export on WORKSTATION1");
        if (away) {
            ASSERT_TRUE(QDir().rename(share, share + QStringLiteral("-away")));
            cause = QStringLiteral("the folder %1 cannot be reached.").arg(share);
            todo += QStringLiteral(", or on this computer once that is put right.");
        } else {
            ASSERT_TRUE(QFile::rename(working.at(0), kept));
            ASSERT_TRUE(QFile::remove(path));
            if (where == OtherFiles) {
                // Two characters fewer, because the CRLF that ends the line makes them up. The
                // size then matches and only the content differs.
                WriteLines(path, {QString(lines.arg(20 + no).size() - 2, QLatin1Char('X'))}); // same size, other lines
                cause = QStringLiteral("the file at %1 is not the one WORKSTATION1 wrote.").arg(path);
            } else {
                cause = QStringLiteral("neither %1 nor the lines written for it can be found from this computer.").arg(path);
            }
            todo += QLatin1Char('.');
        }

        seams->hostName = QStringLiteral("WORKSTATION2");
        seams->clear();
        addOrder(30 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(40 + no, 30 + no, QStringLiteral("2006-01-05"));
        seams->saveFiles.enqueue(out(QStringLiteral("mine%1.csv").arg(no)));
        SageExport();
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{QStringLiteral("WORKSTATION1 began a transactions export to %1 and did not finish it, and this "
                                             "computer cannot finish it because %2\r\nIts documents are marked as uploaded and go "
                                             "into no other file until then.\r\n%3")
                                  .arg(path, cause, todo)});
        // The stopped export does not hold up this one: its own invoice is exported, and that of
        // WORKSTATION1 is not among the lines.
        EXPECT_EQ(readFile(out(QStringLiteral("mine%1.csv").arg(no))), lines.arg(40 + no));
        EXPECT_EQ(status("invoice", "Invoice_No", 20 + no), QStringLiteral("Uploaded"));
        // The order is checked as well as the invoice, since a give-back would have changed both.
        EXPECT_EQ(status("sales_order", "Sales_Order_No", 10 + no), QStringLiteral("Uploaded"));
        EXPECT_EQ(pendingRows(), 1);

        if (away) {
            ASSERT_TRUE(QDir().rename(share + QStringLiteral("-away"), share));
        } else {
            if (where == OtherFiles) {
                // QFile::rename does not replace an existing file, and the finished lines need
                // this name in the end, so the X file is cleared away first.
                ASSERT_TRUE(QFile::remove(path));
            }
            // The lines go back under the very name the row records, or the next export could not
            // find them.
            ASSERT_TRUE(QFile::rename(kept, working.at(0)));
        }
        seams->clear();
        SageExport(); // cancelled at the dialog, once the file is in place
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        // The file is completed by WORKSTATION2 although WORKSTATION1 wrote it. Once the lines are
        // found, it does not matter which computer finishes.
        EXPECT_EQ(readFile(path), lines.arg(20 + no));
        EXPECT_EQ(pendingRows(), 0);
        EXPECT_TRUE(workingFiles(share).isEmpty());
        EXPECT_FALSE(QFileInfo(path).isFile() && QFileInfo(path).size() == 0) << "an empty file is left";
        seams->clear();
    }
}

// Two computers exporting on one day into one shared folder: each is offered the next
// name no file holds, keeps its own working file, and none replaces another's file.
TEST_F(ExportTest, TwoComputersExportingIntoOneFolderKeepEachOthersDocuments)
{
    struct Killed {};
    // From here the dialog is answered with the name it proposes, so the proposal itself is under
    // test.
    acceptProposals();
    const QString daily = out("transactions090106.csv");
    auto line = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    addOrder(101, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(1, 101, QStringLiteral("2006-01-05"));
    // The first computer stops just after its commit, its file not yet in place.
    ExportStepHook previous = SetExportStepHook([](ExportStep at) {
        // At this step the day's first name is held by an empty file and the lines are still in
        // the working file.
        if (at == ExportStep::Committed) throw Killed{};
    });
    EXPECT_THROW(SageExport(), Killed);
    SetExportStepHook(std::move(previous));

    seams->hostName = QStringLiteral("WORKSTATION2");
    seams->clear();
    addOrder(102, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(2, 102, QStringLiteral("2006-01-05"));
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    // One dialog shows that the second name was offered straight away, and not after a refusal of
    // the first.
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    EXPECT_EQ(seams->fileDialogs.at(0).fileName, out("transactions090106-2.csv"));
    EXPECT_EQ(readFile(out("transactions090106-2.csv")), line(2));

    // The second has finished the first's file; the first is offered neither name again.
    seams->hostName = QStringLiteral("WORKSTATION1");
    seams->clear();
    SageExport();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_EQ(seams->fileDialogs.size(), 1);
    // Both earlier names hold files by now, so the proposal moves on to -3, although this export
    // has no documents left to write.
    EXPECT_EQ(seams->fileDialogs.at(0).fileName, out("transactions090106-3.csv"));
    EXPECT_EQ(readFile(daily), line(1));
    EXPECT_EQ(readFile(out("transactions090106-3.csv")), QString());
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(workingFiles().isEmpty());
}


// An undo that read a row before its export committed, and takes the lock only once the
// commit is done, finds the row committed: it is not undone but finished, its file put in
// place with its documents marked.
TEST_F(ExportTest, AnUndoThatMeetsTheCommitLeavesTheExportAndItsFile)
{
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    const QString path = out("t.csv");
    // Produces the real end state of a commit, with the marks made and the lines in the working
    // file. Only the row's State is then set back.
    killedExport("WORKSTATION1", ExportStep::Committed, path);
    ASSERT_EQ(workingFiles().size(), 1);
    // The row as the undo reads it, and the commit held open on this connection until the
    // undo waits for its lock.
    Db::Exec(QStringLiteral("UPDATE export_in_flight SET State = 'Writing'"));
    // Static, because the busy handler is a plain C function pointer: its lambda can capture
    // nothing, but may use a static local.
    static sqlite3 *committing;
    committing = Db::Handle(Db::ControlCN());
    // BEGIN IMMEDIATE takes the write lock at once. The other connection can still read the row
    // and sees the old 'Writing', but cannot write until the COMMIT.
    ASSERT_EQ(sqlite3_exec(committing, "BEGIN IMMEDIATE; UPDATE export_in_flight SET State = 'Marked'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    QSqlDatabase undoing = secondWorkstation();
    // SQLite calls this when the second connection meets the lock. The first call commits on the
    // other connection, and returning 1 has the lock tried again. After 100 calls it returns 0, so
    // the test fails instead of hanging.
    sqlite3_busy_handler(
        Db::Handle(undoing),
        [](void *, int count) {
            if (count == 0) sqlite3_exec(committing, "COMMIT", nullptr, nullptr, nullptr);
            return count < 100 ? 1 : 0;
        },
        nullptr);
    // Called directly, so that it runs on the second connection with no dialog or new export after
    // it.
    FinishPendingExports(undoing);
    Db::CloseConnection(QStringLiteral("Workstation2"));
    // The COMMIT is issued in the busy handler alone, so no open transaction here proves that the
    // undo really did wait for the lock.
    EXPECT_FALSE(Db::EngineInTransaction(Db::ControlCN()));
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(readFile(path), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'20', '',10,T1,1.75\r\n"));
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Uploaded"));
    EXPECT_EQ(pendingRows(), 0);
    EXPECT_TRUE(workingFiles().isEmpty());
}

// Another computer records an export to the same name just after this one's dialog has
// closed: the earlier row holds the name, so this export does not take it, says whose
// it is and offers the next.
TEST_F(ExportTest, ANameRecordedByAnotherExportAfterTheDialogIsNotTaken)
{
    struct Killed {};
    struct Racing : ScriptedSeams {
        // The other computer's export, run once from inside this one.
        std::function<void()> afterDialog;
        bool dialogShown = false;
        QString saveFile(const Seams::FileChoice &choice) override
        {
            // Marks that the dialog has been up, since the computer name may also be asked for
            // before it.
            dialogShown = true;
            return ScriptedSeams::saveFile(choice);
        }
        // Asked once the dialog has closed, before the export records its row.
        QString computerName() override
        {
            // exchange empties afterDialog before it is called. The export started inside asks for
            // the computer name too and would otherwise start another without end.
            if (dialogShown && afterDialog) std::exchange(afterDialog, nullptr)();
            return hostName;
        }
    };
    // Ownership passes to Seams at the install below. This pointer is kept to script the provider
    // and must not be used once the earlier one is back.
    auto *racing = new Racing;
    racing->clock = seams->clock;
    const QString path = out("t.csv"), next = out("t-2.csv");
    racing->saveFiles << path << next;
    racing->afterDialog = [&] {
        racing->hostName = QStringLiteral("WORKSTATION2");
        // The first export has already taken path from the queue, leaving next. Put in front, path
        // goes to the other computer's export, and next is still there when this one asks again.
        racing->saveFiles.prepend(path);
        ExportStepHook previous = SetExportStepHook([](ExportStep at) {
            // At this step the row is recorded but no file has been made, so the row is the only
            // sign that the name is spoken for.
            if (at == ExportStep::Reserved) throw Killed{};
        });
        EXPECT_THROW(SageExport(secondWorkstation()), Killed);
        SetExportStepHook(std::move(previous));
        Db::CloseConnection(QStringLiteral("Workstation2"));
        // Put back before computerName returns hostName, so the first export goes on under its own
        // name.
        racing->hostName = QStringLiteral("WORKSTATION1");
    };
    auto previous = Seams::install(std::unique_ptr<Seams::Provider>(racing));
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    SageExport();
    // Copied out now, because the racing provider is given up when the fixture's own is installed
    // again.
    const QStringList said = racing->messageTexts();
    // An empty afterDialog means the other export did run. Without this check a hook that was not
    // reached could go unnoticed.
    const bool raced = !racing->afterDialog;
    Seams::install(std::move(previous));
    EXPECT_TRUE(raced);
    EXPECT_EQ(said, QStringList{path + QStringLiteral(" is the file of a transactions export that WORKSTATION2 has not finished "
                                                      "yet.\r\nSave this export under another name.")});
    // Neither export made a file here: one was stopped before it, the other turned to the next
    // name.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readFile(next), QStringLiteral("SI,ACC001,4000,1,05/01/2006,'20', '',10,T1,1.75\r\n"));
    EXPECT_EQ(pendingRows(), 1); // the other computer's, left to it
    EXPECT_TRUE(workingFiles().isEmpty());
}

// The export's own file changed after it was written and before it took its name, even
// to the same size, is told: the export knows its lines by the bytes it wrote. The
// changed file is the finished one, and its documents stay uploaded.
TEST_F(ExportTest, AnExportTellsItsOwnFileChangedBeforeItTookItsName)
{
    addOrder(10, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
    addInvoice(20, 10, QStringLiteral("2006-01-05"));
    const QString path = out("t.csv");
    // Differs from the exported line in its last digit, 1.76 for 1.75, with the same number of
    // bytes.
    const QByteArray changed("SI,ACC001,4000,1,05/01/2006,'20', '',10,T1,1.76\r\n");
    ExportStepHook previous = SetExportStepHook([&](ExportStep at) {
        if (at != ExportStep::Committed) return;
        // An assertion that fails in here leaves the hook and not the test, so the export would
        // still carry on.
        ASSERT_EQ(workingFiles().size(), 1);
        QFile f(workingFiles().at(0));
        ASSERT_EQ(f.size(), changed.size());
        // ReadWrite opens the file without emptying it, and the write covers it from the first
        // byte to the last. It is closed when the hook returns, before the export renames it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(changed);
    });
    seams->saveFiles.enqueue(path);
    SageExport();
    SetExportStepHook(std::move(previous));
    // Told by the same export that wrote the lines, not by a later one: it checks the file's
    // content again after the commit.
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("The transactions file %1 is not as this computer's export wrote it: it has been changed "
                                         "since.\r\nIts documents stay marked as uploaded and go into no other file. Check that "
                                         "file before the accounts package imports it.")
                              .arg(path)});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared as raw bytes. The changed file took the name as it was and was not written anew
    // from the documents.
    EXPECT_EQ(f.readAll(), changed);
    EXPECT_EQ(status("invoice", "Invoice_No", 20), QStringLiteral("Uploaded"));
    EXPECT_TRUE(workingFiles().isEmpty());
    EXPECT_EQ(pendingRows(), 0);
}

// A stopped export whose lines are lost gives back only what it marked itself: each
// order to its own earlier status, an invoice paid since (still paid), and not an
// invoice an administrator set back since, which another computer's export has then put
// in its own file.
TEST_F(ExportTest, AGiveBackReturnsOnlyWhatTheExportItselfMarked)
{
    auto line = [](int no) { return QStringLiteral("SI,ACC001,4000,1,05/01/2006,'%1', '',10,T1,1.75\r\n").arg(no); };
    // Orders 11 to 13 with invoices 21 to 23: the first is paid later, the second has an order in
    // despatch, the third is set back by hand.
    for (int no : {1, 2, 3}) {
        addOrder(10 + no, "ACC001", "10", "1.75", QVariant(), QVariant(), QVariant());
        addInvoice(20 + no, 10 + no, QStringLiteral("2006-01-05"));
    }
    // Invoiced straight from the order, which stays in despatch.
    Db::Exec(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch' WHERE Sales_Order_No = 12"));
    const QString path = out("t.csv");
    killedExport("WORKSTATION1", ExportStep::Committed, path);
    ASSERT_EQ(workingFiles().size(), 1);
    // Without the lines and the reservation the export counts as lost, which is what leads to a
    // give-back.
    ASSERT_TRUE(QFile::remove(workingFiles().at(0)));
    ASSERT_TRUE(QFile::remove(path));
    Db::Exec(QStringLiteral("UPDATE invoice SET Paid = 'TRUE' WHERE Invoice_No = 21"));
    // Done before any give-back, so invoice 23 is 'Complete' by the administrator's hand while the
    // stopped export's record still names it.
    ASSERT_EQ(Invoicing::SetInvoiceStatus(23, QStringLiteral("Complete")), QStringLiteral("Complete"));

    // Another computer cannot finish the stopped export, and puts the invoice set back in its file.
    seams->hostName = QStringLiteral("WORKSTATION2");
    seams->saveFiles.enqueue(out("other.csv"));
    SageExport();
    // The one message is about the stopped export, which this computer can neither finish nor give
    // back. Invoice 23 is still free to go into its file.
    EXPECT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(readFile(out("other.csv")), line(23));

    seams->hostName = QStringLiteral("WORKSTATION1");
    seams->clear();
    QStringList atDialog;
    // Collects order/invoice pairs for the three, then the paid flag, so the list has four entries
    // if the dialog is shown once.
    seams->onSaveFile = [&](const Seams::FileChoice &) {
        for (int no : {1, 2, 3})
            atDialog << status("sales_order", "Sales_Order_No", 10 + no) + QLatin1Char('/') + status("invoice", "Invoice_No", 20 + no);
        atDialog << Db::Text(Db::Scalar(QStringLiteral("SELECT Paid FROM invoice WHERE Invoice_No = 21")));
    };
    seams->saveFiles.enqueue(out("next.csv"));
    SageExport();
    seams->onSaveFile = nullptr;
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("The export to %1 was not finished, and the lines it wrote can no longer be found.\r\nIts "
                                         "documents are complete again and go into the next transactions file.")
                              .arg(path)});
    // Order 11 is back to 'Complete' and order 12 to 'In Despatch'. Number 13 stays uploaded
    // because the other computer has exported it since, and invoice 21 is still paid.
    EXPECT_EQ(atDialog, (QStringList{QStringLiteral("Complete/Complete"), QStringLiteral("In Despatch/Complete"),
                                     QStringLiteral("Uploaded/Uploaded"), QStringLiteral("TRUE")}));
    // Just the two invoices given back. A second line for 23 here would import it twice, as it
    // already stands in other.csv.
    EXPECT_EQ(readFile(out("next.csv")), line(21) + line(22));
    EXPECT_EQ(readFile(out("other.csv")), line(23));
    // The lost export's name is not made again: its documents moved to the new file.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(pendingRows(), 0);
}

