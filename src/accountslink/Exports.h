#pragma once
// The files written for the accounts package: the transactions export and the three
// customer exports. Each asks for its file before any transaction begins.
#include "data/Database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace AccountsLink {

// The transactions export: the dialog proposes the day's name, or the next one that no
// file and no unfinished export holds. A row naming the chosen file and a working file beside it is committed first,
// with a lock held from then to the export's end that tells every workstation it runs.
// Then, in one transaction, what this computer's exports left in that folder under rows
// since gone is removed, the working file is made and the chosen name taken with an
// empty file of this export alone (an earlier export's file is never replaced: the user
// picks another name), every 'Complete' invoice (with its order) and credit note is
// written to the working file, and the marks 'Uploaded' are committed with the row,
// which then records the documents; the working file takes the final name. A kill or
// failure before that commit leaves nothing marked (the next export removes what is
// left, and the row stays until it has); after it, the documents are in exactly one
// finished file or, when the file cannot be put in place, the message says where their
// lines are and the row stays for the next export. A document whose line cannot be
// written stays 'Complete' and is named in one message. Cancel ends silently; failures
// are reported.
void SageExport(QSqlDatabase db = Db::ControlCN());
// Finishes the exports of every computer. This computer's: one stopped before its
// commit is undone (in a folder that cannot be read, or with files that cannot be
// removed, the row stays and the message says so); one committed has its working file
// put in place, or is finished by the file at its name, however either was changed
// since (the change is told); only when its folder reads and neither holds its lines
// are its documents given back to 'Complete', with a message. Throws AppError when a
// file cannot be put in place or its folder cannot be reached or read: the row stays.
// An export whose lock is held (still running, or being finished elsewhere) is left to
// its holder; one whose lock cannot be tested is left and named. Another computer's: one stopped before its
// commit is undone as its own computer would; one committed is finished from its working file as its
// own computer would, or cleared when the file at its name is the one written, told by
// its content; otherwise one message says which computer and file, why, and what to
// do, the row stays, and this export goes on. Each row is judged as it stands when it
// is acted on, and the folder of a file put in place is flushed before its row goes.
void FinishPendingExports(QSqlDatabase db = Db::ControlCN());

// The moments between the export's steps, where a test can stop it: its row committed,
// its working file made and its name taken, the working file written, the marks made,
// all committed, the file in place; and in a finish of a half-done export, once its row
// is read, and once its working file is found and before it is judged.
enum class ExportStep { Reserved, NameTaken, FileWritten, Marked, Committed, Renamed, Finishing, Looked };
using ExportStepHook = std::function<void(ExportStep)>;
// Installs the hook called at each step; returns the previous one.
ExportStepHook SetExportStepHook(ExportStepHook hook);

// Every customer contact in the customer import layout.
void ExportAllCustomers();

struct ExportProgress {
    std::function<void(int maximum)> setMaximum;
    std::function<void()> step;
};

// The customers the package's customer ledger lacks, in the apostrophe form.
void ExportNewCustomers(const ExportProgress &progress = {});

// The selective export's two lists: account numbers the ledger lacks, split by
// "excludes.ini" (in the data folder) into those kept out and those to export.
struct ExportChoice {
    QStringList exclude;
    QStringList exportList;
};
QString ExcludesPath();
// Throws LedgerError or AppError.
ExportChoice PrepareExportChoice(const ExportProgress &progress = {});
// Saves the kept-out accounts, asks for the file and writes the chosen customers in
// the given order. False when the dialog was cancelled (excludes.ini is saved all the
// same). Throws AppError.
bool GenerateSelectedExport(const QStringList &exclude, const QStringList &exportList);

} // namespace AccountsLink
