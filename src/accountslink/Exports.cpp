#include "accountslink/Exports.h"

#include "accountslink/ExportBatch.h"
#include "accountslink/ExportLock.h"
#include "accountslink/ImportFiles.h"
#include "accountslink/Ledger.h"
#include "accountslink/PendingExports.h"
#include "core/Handler.h"
#include "core/HtmlMail.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "core/WholeFile.h"
#include "data/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSet>
#include <QStringConverter>

#include <cstring>
#include <utility>
#include <vector>

namespace AccountsLink {

using namespace Pending;

namespace {

const QString CsvFilter = QStringLiteral("Comma Separated Values (*.csv)");

QString askFile(const QString &proposed)
{
    Seams::FileChoice choice;
    choice.filter = CsvFilter;
    choice.fileName = proposed;
    return Seams::current().saveFile(choice);
}

QString inDataFolder(const QString &name) { return QDir(Db::DataFolder()).filePath(name); }

QList<QVariantMap> customerRows()
{
    return Db::Rows(QStringLiteral("SELECT * FROM contacts WHERE Status = 'Customer' ORDER BY rowid"));
}

QSet<QString> ledgerAccounts()
{
    QSet<QString> refs;
    for (const QVariantMap &row : ReadLedger(Ledger::Customers))
        refs.insert(Db::Text(row.value(QStringLiteral("ACCOUNT_REF"))).trimmed());
    return refs;
}

// Marks one written document; another workstation may have taken it meanwhile. The
// list of values is kept from run to run.
class Marker {
public:
    Marker(const QString &sql, QSqlDatabase db) : m_mark(sql, db) {}
    void mark(const QVariant &key)
    {
        m_key[0] = key;
        if (m_mark.execCount(m_key) != 1)
            throw AppError(ErrorNumber::Generic, QStringLiteral("Another workstation changed the documents during the export."));
    }

private:
    Db::Repeated m_mark;
    QVariantList m_key{QVariant()};
};

bool occupied(const QFileInfo &f) { return f.exists() || f.isSymLink(); }

// The name chosen came to be held by another file, or by another export's row, before
// this export could take it: the computer of that row, or empty for a file.
struct NameTaken {
    QString computer;
};

// The name itself when nothing holds it, else the first of "name-2", "name-3" ... that
// no file and no standing export holds.
QString freeName(QSqlDatabase db, const QString &path)
{
    auto free = [&](const QString &candidate) { return !occupied(QFileInfo(candidate)) && RowHolding(db, candidate).isEmpty(); };
    if (free(path)) return path;
    const QFileInfo f(path);
    const QString suffix = f.suffix().isEmpty() ? QString() : QLatin1Char('.') + f.suffix();
    const QString base = f.suffix().isEmpty() ? f.fileName() : f.completeBaseName();
    for (int n = 2;; ++n) {
        const QString candidate = f.dir().filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
        if (free(candidate)) return candidate;
    }
}

// A file of this export that cannot be made in its folder, with the folder and what to do.
AppError folderFault(const QString &path, const QString &why)
{
    const QFileInfo f(path);
    return AppError(ErrorNumber::PathFileAccess,
                    QStringLiteral("Path/File access error: %1 cannot be written in the folder %2 (%3).\r\nSave the export in "
                                   "a folder this computer can write to, or have that folder put right, and export again.")
                        .arg(f.fileName(), f.absolutePath(), why));
}

void tellNameTaken(const QString &path, const NameTaken &taken)
{
    if (taken.computer.isEmpty())
        Seams::MsgBox(QStringLiteral("%1 already exists. An export never replaces an earlier export's file: the accounts "
                                     "package may not have imported it yet.\r\nSave this export under another name.")
                          .arg(path),
                      Seams::Icon::Exclamation);
    else
        Seams::MsgBox(QStringLiteral("%1 is the file of a transactions export that %2 has not finished yet.\r\nSave this "
                                     "export under another name.")
                          .arg(path, taken.computer),
                      Seams::Icon::Exclamation);
}

// Asks for the file until a name that nothing holds is chosen; empty when cancelled.
QString chooseTransactionsFile(QSqlDatabase db, const QString &proposal)
{
    Seams::FileChoice choice;
    choice.filter = CsvFilter;
    choice.fileName = proposal;
    // The dialog would offer to replace a file; an earlier export's file is never replaced.
    choice.confirmReplace = false;
    for (;;) {
        const QString path = Seams::current().saveFile(choice);
        if (path.isEmpty()) return path;
        const NameTaken taken{RowHolding(db, path)};
        if (!occupied(QFileInfo(path)) && taken.computer.isEmpty()) return path;
        tellNameTaken(path, taken);
        choice.fileName = freeName(db, path);
    }
}

// Committed before anything is made on disk, so that whatever a kill leaves from here
// on has a row that names it. Its lock is taken before the row can be seen, so that no
// other export takes it for stopped while this one runs.
void recordExport(QSqlDatabase db, PendingExport &p, ExportLock &running)
{
    Db::TransactionGuard tx(db);
    Db::Run(QStringLiteral("INSERT INTO export_in_flight (Computer, Final_File, State) VALUES (?, ?, ?)"),
            {p.computer, p.final, Writing}, db);
    const qint64 id = Db::LastInsertId(db);
    if (const int error = running.take(id))
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Path/File access error: the export cannot hold its lock in %1 (%2), which tells the "
                                      "other workstations that it is running.\r\nNothing is marked as uploaded. Have the data "
                                      "folder put right, and export again.")
                           .arg(LockFilePath(), QString::fromLocal8Bit(std::strerror(error))));
    p.working = WorkingName(p.final, p.computer, id);
    Db::Run(QStringLiteral("UPDATE export_in_flight SET Working_File = ? WHERE id = ?"), {p.working, id}, db);
    tx.commit();
    // Only a committed row is the export's to undo: before, there is none to remove.
    p.id = id;
}

// Under the write lock: the working file first, then the final name, both new, unless an
// earlier standing export holds the name (then an empty file there is never taken for
// another export's own). Throws NameTaken with neither left.
void takeName(QSqlDatabase db, PendingExport &p)
{
    const QString holder = RowHolding(db, p.final, p.id, p.id);
    if (!holder.isEmpty()) throw NameTaken{holder};
    QFile working(p.working);
    if (!working.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw folderFault(p.final, working.errorString());
    working.close();
    QFile reservation(p.final);
    if (reservation.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        p.maybeNamed = true;
        return;
    }
    const bool taken = occupied(QFileInfo(p.final));
    const QString error = reservation.errorString();
    QFile::remove(p.working);
    if (taken) throw NameTaken{};
    throw folderFault(p.final, error);
}

// The row undone by another export while this one waited for the lock: nothing was
// made or marked.
struct UndoneMeanwhile {};

// Takes the name, writes every 'Complete' document to the working file and marks what
// it wrote, in one transaction.
void writeAndMark(QSqlDatabase db, PendingExport &p, QStringList &skipped)
{
    // Opened before the rows are read: a second workstation's export waits, then finds
    // only what this one left.
    Db::TransactionGuard tx(db);
    // Undone meanwhile by another export, which cannot tell a row that waits for the lock
    // from one whose export stopped: then nothing is made or marked.
    if (Db::ExecCount(QStringLiteral("UPDATE export_in_flight SET State = ? WHERE id = ? AND State = ?"), {Marked, p.id, Writing}, db) != 1)
        throw UndoneMeanwhile{};
    TidyOwn(db, QFileInfo(p.final).absolutePath(), p.computer);
    takeName(db, p);
    Reached(ExportStep::NameTaken);
    // The file's bytes, built line by line into one buffer as the documents are read.
    QByteArray bytes;
    const ExportBatch b(db, bytes, Seams::Today(), skipped);
    // The size and hash are those of the bytes meant for the file; the disk must hold
    // them before anything is marked.
    p.size = bytes.size();
    p.hash = HashOf(bytes);
    // The writer names the file it wrote; the user knows only the name chosen.
    const QString workingName = QFileInfo(p.working).fileName(), finalName = QFileInfo(p.final).fileName();
    // Written in place, its folder flushed: the working file's name is the row's own.
    const Outcome written = WholeFile::WriteNew(p.working, bytes);
    // Failed before the bytes were all there: the writer's text says what went wrong.
    if (!written && !SameBytes(p.working, bytes).value_or(false))
        throw AppError(written.number, QString(written.text).replace(workingName, finalName));
    // Failed once they were (storing them or the name): the undo removes the file.
    if (!written)
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Path/File access error: the disk that holds the folder %1 did not confirm that it "
                                      "stored %2, so the export was undone: nothing is marked as uploaded.\r\nCheck that "
                                      "disk, or choose another folder, and export again.")
                           .arg(QFileInfo(p.final).absolutePath(), finalName));
    // Compared with the bytes themselves, whose hash is the one stored.
    QString unread;
    const std::optional<bool> same = SameBytes(p.working, bytes, &unread);
    if (!same) throw folderFault(p.final, QStringLiteral("what was written could not be read back: %1").arg(unread));
    if (!*same) throw folderFault(p.final, QStringLiteral("the disk does not hold what was written"));
    p.written = bytes;
    Reached(ExportStep::FileWritten);
    // Each statement held for the whole loop.
    Marker markOrder(QStringLiteral("UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ?"), db);
    Marker markInvoice(QStringLiteral("UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete'"), db);
    Marker markCredit(QStringLiteral("UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = ? AND Status = 'Complete'"), db);
    // Every marked document is remembered with the status it had, for an export whose file is lost.
    const QString recordSql = QStringLiteral("INSERT INTO export_documents (Export_Id, Document, Document_No, "
                                             "Previous_Status) VALUES (?, ?, ?, ?)");
    // Two of it, so that each binds the same texts run after run (then never converted again).
    Db::Repeated record(recordSql, db), orderRecord(recordSql, db);
    const QVariant complete = QStringLiteral("Complete");
    // One list of values for each kind of document, its number (and status) put in for each run.
    QVariantList orderRow{p.id, QStringLiteral("sales_order"), QVariant(), QVariant()},
        invoiceRow{p.id, QStringLiteral("invoice"), QVariant(), complete}, creditRow{p.id, QStringLiteral("credits"), QVariant(), complete};
    std::vector<bool> ordersMarked(b.orderCount());
    for (size_t i = 0; i < b.invoices().size(); ++i) {
        const ExportBatch::Invoice &inv = b.invoices()[i];
        if (!ordersMarked[size_t(inv.order)]) {
            ordersMarked[size_t(inv.order)] = true;
            markOrder.mark(inv.salesOrderNo);
            orderRow[2] = inv.salesOrderNo;
            orderRow[3] = b.orderStatus(inv.order);
            orderRecord.run(orderRow);
        }
        markInvoice.mark(inv.invoiceNo);
        invoiceRow[2] = inv.invoiceNo;
        record.run(invoiceRow);
    }
    for (const QVariant &no : b.credits()) {
        markCredit.mark(no);
        creditRow[2] = no;
        record.run(creditRow);
    }
    Db::Run(QStringLiteral("UPDATE export_in_flight SET File_Size = ?, File_Hash = ? WHERE id = ?"), {p.size, p.hash, p.id}, db);
    Reached(ExportStep::Marked);
    tx.commit();
    p.state = Marked;
}

} // namespace

void SageExport(QSqlDatabase db)
{
    const QString module = QStringLiteral("OstrevanBas"), procedure = QStringLiteral("SageExport");
    // A half-done export is finished, or undone, before anything else.
    if (!Guarded(module, procedure, [&] { FinishPendingExports(db); })) return;
    QString proposal = freeName(db, inDataFolder(TransactionsFileName(Seams::Now())));
    // The name chosen, once more, for an export undone while it waited for the lock.
    QString again;
    bool undone = false;
    for (;;) {
        QString path = std::exchange(again, QString());
        if (path.isEmpty() && !Guarded(module, procedure, [&] { path = chooseTransactionsFile(db, proposal); })) return;
        if (path.isEmpty()) return;
        PendingExport pending{0, Seams::LocalComputerName(), Writing, QString(), path, QVariant(), QVariant(), false};
        QStringList skipped;
        // Held to the export's end, whatever ends it.
        ExportLock running;
        try {
            recordExport(db, pending, running);
            Reached(ExportStep::Reserved);
            writeAndMark(db, pending, skipped);
        } catch (const UndoneMeanwhile &) {
            // Once: an export undone again is reported.
            if (!std::exchange(undone, true)) {
                again = path;
                continue;
            }
            OstrevanBas::ReportError(module, procedure, ErrorNumber::Generic,
                                     QStringLiteral("Another export undid this one before it had written anything, twice: "
                                                    "nothing is marked as uploaded. Export again."));
            return;
        } catch (const NameTaken &taken) {
            UndoOwn(db, pending);
            tellNameTaken(path, taken);
            proposal = freeName(db, path);
            continue;
        } catch (const AppError &e) {
            const QString left = UndoOwn(db, pending);
            OstrevanBas::ReportError(module, procedure, e.number(), e.description() + left);
            return;
        }
        try {
            Reached(ExportStep::Committed);
        } catch (const AppError &e) {
            OstrevanBas::ReportError(module, procedure, e.number(), e.description() + StillPending(pending));
            return;
        }
        if (!Guarded(module, procedure, [&] { FinishOwn(db, pending); })) return;
        if (!skipped.isEmpty())
            Seams::MsgBox(QStringLiteral("These documents could not be exported and stay complete:\r\n") +
                              skipped.join(QStringLiteral("\r\n")),
                          Seams::Icon::Exclamation);
        return;
    }
}

void ExportAllCustomers()
{
    const QString path = askFile(inDataFolder(CustomerFileName(Seams::Now())));
    if (path.isEmpty()) return;
    Guarded(QStringLiteral("OstrevanBas"), QStringLiteral("ExportAllCustomers"), [&] {
        QStringList lines;
        for (const QVariantMap &row : customerRows()) lines << CustomerLine(row, CustomerLineForm::AllCustomers);
        WriteLines(path, lines);
    });
}

void ExportNewCustomers(const ExportProgress &progress)
{
    const QString path = askFile(inDataFolder(NewCustomerFileName(Seams::Now())));
    if (path.isEmpty()) return;
    QStringList skipped;
    try {
        const QSet<QString> known = ledgerAccounts();
        const QList<QVariantMap> customers = customerRows();
        if (progress.setMaximum) progress.setMaximum(customers.size());
        QStringList lines;
        for (const QVariantMap &row : customers) {
            if (progress.step) progress.step();
            const QString account = Db::Text(row.value(QStringLiteral("Account_No"))).trimmed();
            if (known.contains(account)) continue;
            if (row.value(QStringLiteral("Account_Name")).isNull()) {
                skipped << account;
                continue;
            }
            lines << CustomerLine(row, CustomerLineForm::NewCustomers);
        }
        WriteLines(path, lines);
    } catch (const AppError &e) {
        Seams::MsgBox(QString::number(e.number()) + QStringLiteral(" : ") + e.description());
        return;
    }
    if (!skipped.isEmpty())
        Seams::MsgBox(QStringLiteral("These customers have no account name and were not exported: ") +
                      skipped.join(QStringLiteral(", ")));
}

QString ExcludesPath() { return inDataFolder(QStringLiteral("excludes.ini")); }

ExportChoice PrepareExportChoice(const ExportProgress &progress)
{
    ExportChoice choice;
    const QSet<QString> known = ledgerAccounts();
    const QList<QVariantMap> customers = customerRows();
    if (progress.setMaximum) progress.setMaximum(customers.size() + 1);
    for (const QVariantMap &row : customers) {
        if (progress.step) progress.step();
        const QString account = Db::Text(row.value(QStringLiteral("Account_No"))).trimmed();
        if (!known.contains(account)) choice.exportList << account;
    }
    QFile file(ExcludesPath());
    if (!choice.exportList.isEmpty() && file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + file.errorString());
        // Saved by this program in the ANSI code page; an editor may have saved it again as
        // UTF-8 or UTF-16 with a byte-order mark, which then tells the encoding.
        const QByteArray bytes = file.readAll();
        QString text;
        if (const auto marked = QStringConverter::encodingForData(bytes)) text = QStringDecoder(*marked).decode(bytes);
        else text = HtmlMail::FromWindows1252(bytes);
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            if (line.isEmpty() || !choice.exportList.contains(line)) continue;
            choice.exportList.removeAll(line);
            choice.exclude << line;
        }
    }
    choice.exclude.sort();
    choice.exportList.sort();
    return choice;
}

bool GenerateSelectedExport(const QStringList &exclude, const QStringList &exportList)
{
    WriteLines(ExcludesPath(), exclude);
    const QString path = askFile(inDataFolder(CustomerFileName(Seams::Now())));
    if (path.isEmpty()) return false;
    QStringList lines;
    for (const QString &account : exportList) {
        const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM contacts WHERE IDREF = ?"),
                                      {OstrevanBas::ContactIdRef(account, QStringLiteral("Customer"))});
        if (row) lines << CustomerLine(*row, CustomerLineForm::AllCustomers);
    }
    WriteLines(path, lines);
    return true;
}

} // namespace AccountsLink
