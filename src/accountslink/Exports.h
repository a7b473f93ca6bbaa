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
// note, written to the chosen file and marked 'Uploaded' in one transaction, so a
// document lands in exactly one file. Cancel ends silently; failures are reported.
void SageExport(QSqlDatabase db = Db::ControlCN());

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
