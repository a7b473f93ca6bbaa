#pragma once
// The files written for the accounts package: the transactions export and the three
// customer exports. Each asks for its file before any transaction begins.
#include "data/Database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace AccountsLink {

// The transactions export: every 'Complete' invoice (with its order) and credit
// note is written to a working file beside the chosen one; the marks 'Uploaded' are
// committed with a row naming that file, which then takes the chosen name. A kill at
// any moment leaves no file and nothing marked, or marks whose file the next export
// (through FinishPendingExports, before anything else) puts in place: a document
// lands in exactly one file. A document whose line cannot be written stays 'Complete'
// and is named in one message. Cancel ends silently; failures are reported.
void SageExport(QSqlDatabase db = Db::ControlCN());
// Puts in place the files of this computer's exports whose marks were committed, and
// clears their rows. Throws AppError when a file cannot take its name.
void FinishPendingExports(QSqlDatabase db = Db::ControlCN());

// The moments between the export's steps, where a test can stop it.
enum class ExportStep { FileWritten, Marked, Committed, Renamed };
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
