#pragma once
// What a transactions export leaves between its steps, named by its row, and how it is
// finished or undone: by the export itself, or by the next export of any computer.
#include "accountslink/Exports.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace AccountsLink::Pending {

extern const QString Writing, Marked;

struct PendingExport {
    qint64 id = 0;
    QString computer, state, working, final;
    QVariant size, hash;
    // False while the export itself knows it has not taken its name: an empty file
    // there is then another's.
    bool maybeNamed = true;
    // The bytes written, while the export that wrote them holds them: its files are told
    // by these rather than by their hash.
    QByteArray written = {};
};

void Reached(ExportStep step);

// Beside the final file, named after the computer and the row; its name fits wherever
// the final name does.
QString WorkingName(const QString &path, const QString &computer, qint64 exportId);
// This computer's working files in the folder whose rows are gone, and the empty files
// they took their names with: what an export left that another computer undid without
// seeing them (a folder of this computer's own under the same path). Under the write
// lock, so that no export of this computer makes one meanwhile. What cannot go stays for
// the next export.
void TidyOwn(QSqlDatabase db, const QString &folder, const QString &computer);
// The computer of the earliest standing export row naming the file, other than `except`
// and only among rows before `before` when that is given; empty when there is none.
QString RowHolding(QSqlDatabase db, const QString &path, qint64 except = 0, qint64 before = 0);
QString HashOf(const QByteArray &bytes);
// Empty when the file cannot be read.
QString FileHash(const QString &path);
// Whether the file holds exactly these bytes; nothing when it cannot be read, with why in
// `error` when that is given.
std::optional<bool> SameBytes(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// This export, committed: its file takes its name. Throws AppError with the row kept.
void FinishOwn(QSqlDatabase db, const PendingExport &p);
// This export, stopped before its commit: its row and files go. What could not go, for
// the failure's report (empty when nothing is left).
QString UndoOwn(QSqlDatabase db, const PendingExport &p);
// Where the documents of a committed export that could not take its name are.
QString StillPending(const PendingExport &p);

} // namespace AccountsLink::Pending
