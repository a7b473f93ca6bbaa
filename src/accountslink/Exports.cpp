#include "accountslink/Exports.h"

#include "accountslink/ImportFiles.h"
#include "accountslink/Ledger.h"
#include "core/Handler.h"
#include "core/HtmlMail.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "data/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringConverter>

#include <filesystem>

namespace AccountsLink {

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

// Rows of the statement the whole export reads, one per document.
struct ExportBatch {
    QList<InvoiceDocument> invoices;
    QHash<qint64, QVariant> orderStatus; // what each order's status was before the export
    QHash<qint64, QList<ReleasedLine>> released;
    QList<CreditDocument> credits;
};

ExportBatch readBatch(QSqlDatabase db)
{
    ExportBatch b;
    for (const QVariantList &r : Db::RowValues(QStringLiteral(
             "SELECT i.Invoice_No, i.Sales_Order_No, i.Invoice_Date, s.Customer_No, s.Net, s.Tax, s.Carriage_Net, "
             "s.Carriage_Tax, s.Surcharge, s.Tax_Code, s.Status FROM invoice i JOIN sales_order s ON s.Sales_Order_No = i.Sales_Order_No "
             "WHERE i.Status = 'Complete' ORDER BY i.rowid"), {}, db)) {
        InvoiceDocument d;
        d.invoiceNo = r.at(0).toLongLong();
        d.salesOrderNo = r.at(1).toLongLong();
        d.invoiceDate = r.at(2);
        d.customerNo = r.at(3);
        d.net = r.at(4);
        d.tax = r.at(5);
        d.carriageNet = r.at(6);
        d.carriageTax = r.at(7);
        d.surcharge = r.at(8);
        d.taxCode = r.at(9);
        b.orderStatus.insert(d.salesOrderNo, r.at(10));
        b.invoices << d;
    }
    for (const QVariantList &r : Db::RowValues(QStringLiteral(
             "SELECT r.Sales_Order_No, r.Manufacturer, r.Category, r.Quantity FROM released_items r "
             "WHERE r.Sales_Order_No IN (SELECT i.Sales_Order_No FROM invoice i WHERE i.Status = 'Complete') ORDER BY r.rowid"), {}, db))
        b.released[r.at(0).toLongLong()] << ReleasedLine{r.at(1), r.at(2), r.at(3)};
    for (const QVariantList &r : Db::RowValues(QStringLiteral(
             "SELECT Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, Tax_Code FROM credits "
             "WHERE Status = 'Complete' ORDER BY rowid"), {}, db))
        b.credits << CreditDocument{r.at(0), r.at(1), r.at(2), r.at(3), r.at(4), r.at(5), r.at(6), r.at(7)};
    return b;
}

// Marks one written document; another workstation may have taken it meanwhile.
void markOne(QSqlDatabase db, const QString &sql, const QVariant &key)
{
    if (Db::ExecCount(sql, {key}, db) != 1)
        throw AppError(ErrorNumber::Generic, QStringLiteral("Another workstation changed the documents during the export."));
}

// Remembers a marked document with the status it had, for an export whose file is lost.
void recordDocument(QSqlDatabase db, qint64 exportId, const char *table, const QVariant &no, const QVariant &previous)
{
    Db::Run(QStringLiteral("INSERT INTO export_documents (Export_Id, Document, Document_No, Previous_Status) VALUES (?, ?, ?, ?)"),
            {exportId, QLatin1String(table), no, previous}, db);
}

ExportStepHook g_stepHook;

void reached(ExportStep step)
{
    if (g_stepHook) g_stepHook(step);
}

const QString Writing = QStringLiteral("Writing"), Marked = QStringLiteral("Marked");

// Beside the final file, so that taking its name is a rename in one folder; named after
// the computer and the export's row, so no other export ever writes to it.
QString workingName(const QString &path, const QString &computer, qint64 exportId)
{
    const QFileInfo f(path);
    QString host = computer;
    host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return f.dir().filePath(QStringLiteral("~%1.%2.%3.exporting").arg(f.fileName(), host).arg(exportId));
}

bool occupied(const QFileInfo &f) { return f.exists() || f.isSymLink(); }

// The empty file an export takes its final name with, before anything is marked.
bool isReservation(const QFileInfo &f) { return f.isFile() && !f.isSymLink() && f.size() == 0; }

void removeReservation(const QString &path)
{
    if (isReservation(QFileInfo(path))) QFile::remove(path);
}

// The name chosen came to be held by another file before this export could take it.
struct NameTaken {};

// The name itself when nothing holds it, else the first of "name-2", "name-3" ... that
// nothing holds.
QString freeName(const QString &path)
{
    const QFileInfo f(path);
    if (!occupied(f)) return path;
    const QString suffix = f.suffix().isEmpty() ? QString() : QLatin1Char('.') + f.suffix();
    const QString base = f.suffix().isEmpty() ? f.fileName() : f.completeBaseName();
    for (int n = 2;; ++n) {
        const QString candidate = f.dir().filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
        if (!occupied(QFileInfo(candidate))) return candidate;
    }
}

struct PendingExport {
    qint64 id = 0;
    QString computer, state, working, final;
    QVariant size, hash;
};

// Empty when the file cannot be read.
QString fileHash(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f)) return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Whether a path holds nothing for certain; in a folder that cannot be read there is no telling.
enum class Presence { Absent, Present, Unknown };

Presence presence(const QString &path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path.toStdWString(), error);
    if (status.type() == std::filesystem::file_type::not_found) return Presence::Absent;
    return error ? Presence::Unknown : Presence::Present;
}

// What stands at an export's final name once its working file is gone: the file it
// wrote (told by content, or by size alone on rows from before the content was kept),
// another content, a file that cannot be told, nothing that holds lines (no file, or
// the export's own empty reservation), or no telling at all (the folder cannot be read).
enum class FinalFile { Written, Changed, Untold, Nothing, Unknown };

FinalFile judgeFinal(const PendingExport &p)
{
    if (presence(p.final) == Presence::Unknown || presence(p.working) == Presence::Unknown) return FinalFile::Unknown;
    const QFileInfo done(p.final);
    if (!done.isFile() || (done.size() == 0 && p.size.toLongLong() > 0)) return FinalFile::Nothing;
    if (!p.size.isNull() && done.size() != p.size.toLongLong()) return FinalFile::Changed;
    if (p.hash.isNull()) return FinalFile::Untold;
    const QString now = fileHash(p.final);
    if (now.isEmpty()) return FinalFile::Untold;
    return now == p.hash.toString() ? FinalFile::Written : FinalFile::Changed;
}

// Why an export cannot be finished from here, in words that follow "because", and
// whether this computer can finish it once that is put right (otherwise only the
// computer that wrote it can).
struct Stuck {
    QString cause;
    bool laterHere;
};

QString stillPending(const PendingExport &p)
{
    return QStringLiteral("\r\nThe documents are marked as uploaded and their lines are complete in %1.\r\n"
                          "Once %2 can be written (its folder reachable, the name free), start the export again: "
                          "it puts the file in place before anything else.")
        .arg(p.working, p.final);
}

QString unfinishedElsewhere(const PendingExport &p, const Stuck &s)
{
    return QStringLiteral("%1 began a transactions export to %2 and did not finish it, and this computer cannot finish it "
                          "because %3\r\nIts documents are marked as uploaded and go into no other file until then.\r\n")
               .arg(p.computer, p.final, s.cause) +
           (s.laterHere ? QStringLiteral("To finish it, start the transactions export on %1, or on this computer once that is put right.")
                        : QStringLiteral("To finish it, start the transactions export on %1."))
               .arg(p.computer);
}

void tellChanged(const PendingExport &p)
{
    Seams::MsgBox(QStringLiteral("The transactions file %1 is not as this computer's export wrote it: it has been changed "
                                 "since.\r\nIts documents stay marked as uploaded and go into no other file. Check that file "
                                 "before the accounts package imports it.")
                      .arg(p.final),
                  Seams::Icon::Exclamation);
}

// Gives the documents of an export whose files are both gone back to the next export.
void giveBack(QSqlDatabase db, const PendingExport &p)
{
    {
        Db::TransactionGuard tx(db);
        const QVariantList id{p.id}, id2{p.id, p.id};
        Db::Run(QStringLiteral("UPDATE invoice SET Status = 'Complete' WHERE Status = 'Uploaded' AND Invoice_No IN "
                               "(SELECT Document_No FROM export_documents WHERE Export_Id = ? AND Document = 'invoice')"), id, db);
        Db::Run(QStringLiteral("UPDATE credits SET Status = 'Complete' WHERE Status = 'Uploaded' AND Credit_No IN "
                               "(SELECT Document_No FROM export_documents WHERE Export_Id = ? AND Document = 'credits')"), id, db);
        Db::Run(QStringLiteral("UPDATE sales_order SET Status = (SELECT d.Previous_Status FROM export_documents d WHERE "
                               "d.Export_Id = ? AND d.Document = 'sales_order' AND d.Document_No = sales_order.Sales_Order_No) "
                               "WHERE Status = 'Uploaded' AND Sales_Order_No IN "
                               "(SELECT Document_No FROM export_documents WHERE Export_Id = ? AND Document = 'sales_order')"), id2, db);
        Db::Run(QStringLiteral("DELETE FROM export_documents WHERE Export_Id = ?"), id, db);
        // Another export of this computer may have dealt with it meanwhile.
        if (Db::ExecCount(QStringLiteral("DELETE FROM export_in_flight WHERE id = ? AND State = 'Marked'"), id, db) != 1) return;
        // The row goes only with its empty file.
        removeReservation(p.final);
        if (isReservation(QFileInfo(p.final)))
            throw AppError(ErrorNumber::PathFileAccess,
                           QStringLiteral("Path/File access error: %1 cannot be removed. The export to it was not finished, "
                                          "and its working file %2 cannot be found.\r\nOnce that empty file can be removed, "
                                          "start the export again: its documents then go into the next transactions file.")
                               .arg(p.final, p.working));
        tx.commit();
    }
    Seams::MsgBox(QStringLiteral("The export to %1 was not finished, and neither that file nor its working file %2 "
                                 "can be found.\r\nIts documents are complete again and go into the next transactions file.")
                      .arg(p.final, p.working),
                  Seams::Icon::Exclamation);
}

void cleared(QSqlDatabase db, const PendingExport &p)
{
    Db::TransactionGuard tx(db);
    Db::Run(QStringLiteral("DELETE FROM export_documents WHERE Export_Id = ?"), {p.id}, db);
    Db::Run(QStringLiteral("DELETE FROM export_in_flight WHERE id = ?"), {p.id}, db);
    tx.commit();
}

// An export whose marks are committed: its working file takes the final name, over
// nothing but the export's own empty reservation. On the computer that wrote it, a file
// at that name that is not the reservation is the finished file, whatever it holds now;
// a change is told, never undone. Another computer finishes it only from what it can
// tell of it: the same path may name a folder of that computer's own here, so only the
// writing computer gives its documents back, or clears a row whose file it cannot tell
// by content. Throws Stuck with the row kept.
void finishMarked(QSqlDatabase db, const PendingExport &p, bool mine)
{
    const QFileInfo finalFile(p.final);
    bool placed = false;
    if (QFileInfo(p.working).isFile()) {
        if (occupied(finalFile) && !isReservation(finalFile)) {
            // Without the working file another export has just put it in place.
            if (QFile::exists(p.working)) throw Stuck{QStringLiteral("%1 is held by another file or folder.").arg(p.final), true};
        } else {
            std::error_code error;
            std::filesystem::rename(p.working.toStdWString(), p.final.toStdWString(), error);
            if (error && QFile::exists(p.working))
                throw Stuck{QStringLiteral("%1 could not be renamed to %2: %3")
                                .arg(p.working, p.final, QString::fromStdString(error.message())),
                            true};
            placed = !error;
        }
    } else if (!finalFile.dir().exists()) {
        throw Stuck{QStringLiteral("the folder %1 cannot be reached.").arg(finalFile.absolutePath()), true};
    }
    const FinalFile found = placed ? FinalFile::Written : judgeFinal(p);
    switch (found) {
    case FinalFile::Unknown:
        throw Stuck{QStringLiteral("the folder %1 cannot be read.").arg(finalFile.absolutePath()), true};
    case FinalFile::Nothing:
        if (!mine)
            throw Stuck{QStringLiteral("neither %1 nor the working file beside it can be found from this computer.").arg(p.final),
                        false};
        giveBack(db, p);
        return;
    case FinalFile::Changed:
        if (!mine) throw Stuck{QStringLiteral("the file at %1 is not the one %2 wrote.").arg(p.final, p.computer), false};
        break;
    case FinalFile::Untold:
        if (!mine)
            throw Stuck{QStringLiteral("it cannot tell whether the file at %1 is the one %2 wrote.").arg(p.final, p.computer), false};
        break;
    case FinalFile::Written:
        break;
    }
    reached(ExportStep::Renamed);
    cleared(db, p);
    if (found == FinalFile::Changed) tellChanged(p);
}

// This computer's export: what keeps it from finishing is reported as a failure.
void finishOwn(QSqlDatabase db, const PendingExport &p)
{
    try {
        finishMarked(db, p, true);
    } catch (const Stuck &s) {
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + s.cause + stillPending(p));
    }
}

// An export stopped before its marks were committed marked nothing: its files go with
// its row, and the row stays while they cannot go. It makes its working file and then
// takes its final name, both under the write lock, so an empty file of that name is its
// own only while its working file is there. Another computer's export without its
// working file may yet be waiting for the lock: it is left to that export, or to the
// next one of its computer. False when files are left.
bool undoWriting(QSqlDatabase db, const PendingExport &p, bool mine)
{
    auto madeFiles = [&] { return !p.working.isEmpty() && QFileInfo(p.working).isFile(); };
    if (!mine && !madeFiles()) return true;
    Db::TransactionGuard tx(db);
    // Looked at again under the lock: an export makes its files only while it holds it.
    if (!mine && !madeFiles()) return true;
    // Gone meanwhile, or committed by the export itself: nothing to undo here.
    if (Db::ExecCount(QStringLiteral("DELETE FROM export_in_flight WHERE id = ? AND State = 'Writing'"), {p.id}, db) != 1) return true;
    if (madeFiles()) {
        // The working file goes last: it is what tells the empty file is this export's.
        removeReservation(p.final);
        if (isReservation(QFileInfo(p.final))) return false;
        if (!QFile::remove(p.working) && presence(p.working) != Presence::Absent) return false;
    }
    tx.commit();
    return true;
}

// Undoes this export after a failure before its commit; a row that cannot go now stays
// 'Writing', and the next export undoes it. Says what is left, for the failure's report.
QString undoOwn(QSqlDatabase db, const PendingExport &p)
{
    bool gone = true;
    if (p.id) Caught([&] { gone = undoWriting(db, p, true); }, [&](int, const QString &) { gone = false; });
    if (gone) return QString();
    return QStringLiteral("\r\nNothing is marked as uploaded. Its empty file %1 or its working file %2 could not be "
                          "removed; the next export removes them.")
        .arg(p.final, p.working);
}

void tellNameTaken(const QString &path)
{
    Seams::MsgBox(QStringLiteral("%1 already exists. An export never replaces an earlier export's file: the accounts "
                                 "package may not have imported it yet.\r\nSave this export under another name.")
                      .arg(path),
                  Seams::Icon::Exclamation);
}

// Asks for the file until a name that nothing holds is chosen; empty when cancelled.
QString chooseTransactionsFile(const QString &proposal)
{
    Seams::FileChoice choice;
    choice.filter = CsvFilter;
    choice.fileName = proposal;
    // The dialog would offer to replace a file; an earlier export's file is never replaced.
    choice.confirmReplace = false;
    for (;;) {
        const QString path = Seams::current().saveFile(choice);
        if (path.isEmpty() || !occupied(QFileInfo(path))) return path;
        tellNameTaken(path);
        choice.fileName = freeName(path);
    }
}

// Committed before anything is made on disk, so that whatever a kill leaves from here
// on has a row that names it.
void recordExport(QSqlDatabase db, PendingExport &p)
{
    Db::TransactionGuard tx(db);
    Db::Run(QStringLiteral("INSERT INTO export_in_flight (Computer, Final_File, State) VALUES (?, ?, ?)"),
            {p.computer, p.final, Writing}, db);
    p.id = Db::LastInsertId(db);
    p.working = workingName(p.final, p.computer, p.id);
    Db::Run(QStringLiteral("UPDATE export_in_flight SET Working_File = ? WHERE id = ?"), {p.working, p.id}, db);
    tx.commit();
}

// Under the write lock: the working file first, then the final name, both new. Throws
// NameTaken with neither left.
void takeName(const PendingExport &p)
{
    QFile working(p.working);
    if (!working.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + working.errorString());
    working.close();
    QFile reservation(p.final);
    if (reservation.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
    const bool taken = occupied(QFileInfo(p.final));
    const QString error = reservation.errorString();
    QFile::remove(p.working);
    if (taken) throw NameTaken{};
    throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + error);
}

// Takes the name, writes every 'Complete' document to the working file and marks what
// it wrote, in one transaction.
void writeAndMark(QSqlDatabase db, PendingExport &p, QStringList &skipped)
{
    // Opened before the rows are read: a second workstation's export waits, then finds
    // only what this one left.
    Db::TransactionGuard tx(db);
    // Undone meanwhile by another export of this computer: then nothing is made or marked.
    if (Db::ExecCount(QStringLiteral("UPDATE export_in_flight SET State = ? WHERE id = ? AND State = ?"), {Marked, p.id, Writing}, db) != 1)
        throw AppError(ErrorNumber::Generic, QStringLiteral("Another export on this computer undid this one."));
    takeName(p);
    reached(ExportStep::NameTaken);
    const ExportBatch b = readBatch(db);
    const QDate today = Seams::Today();
    QStringList lines;
    QList<const InvoiceDocument *> invoices;
    QVariantList credits;
    // A document that cannot be written stays 'Complete' and is named afterwards.
    for (const InvoiceDocument &inv : b.invoices) {
        try {
            lines << InvoiceLines(inv, b.released.value(inv.salesOrderNo), today);
            invoices << &inv;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Invoice %1: %2").arg(inv.invoiceNo).arg(e.description());
        }
    }
    for (const CreditDocument &cr : b.credits) {
        try {
            lines << CreditLine(cr);
            credits << cr.creditNo;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Credit note %1: %2").arg(Db::Text(cr.creditNo), e.description());
        }
    }
    WriteLines(p.working, lines);
    reached(ExportStep::FileWritten);
    QSet<qint64> orders;
    for (const InvoiceDocument *inv : invoices) {
        if (!orders.contains(inv->salesOrderNo)) {
            markOne(db, QStringLiteral("UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ?"), inv->salesOrderNo);
            recordDocument(db, p.id, "sales_order", inv->salesOrderNo, b.orderStatus.value(inv->salesOrderNo));
        }
        orders.insert(inv->salesOrderNo);
        markOne(db, QStringLiteral("UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete'"),
                inv->invoiceNo);
        recordDocument(db, p.id, "invoice", inv->invoiceNo, QStringLiteral("Complete"));
    }
    for (const QVariant &no : credits) {
        markOne(db, QStringLiteral("UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = ? AND Status = 'Complete'"), no);
        recordDocument(db, p.id, "credits", no, QStringLiteral("Complete"));
    }
    p.size = QFileInfo(p.working).size();
    p.hash = fileHash(p.working);
    if (p.hash.toString().isEmpty())
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: %1 cannot be read back.").arg(p.working));
    Db::Run(QStringLiteral("UPDATE export_in_flight SET File_Size = ?, File_Hash = ? WHERE id = ?"), {p.size, p.hash, p.id}, db);
    reached(ExportStep::Marked);
    tx.commit();
    p.state = Marked;
}

} // namespace

ExportStepHook SetExportStepHook(ExportStepHook hook)
{
    ExportStepHook previous = std::move(g_stepHook);
    g_stepHook = std::move(hook);
    return previous;
}

void FinishPendingExports(QSqlDatabase db)
{
    const QString here = Seams::LocalComputerName();
    QStringList elsewhere;
    for (const QVariantList &r : Db::RowValues(QStringLiteral("SELECT id, Computer, State, Working_File, Final_File, File_Size, "
                                                              "File_Hash FROM export_in_flight ORDER BY id"),
                                               {}, db)) {
        const PendingExport p{r.at(0).toLongLong(), Db::Text(r.at(1)), Db::Text(r.at(2)), Db::Text(r.at(3)), Db::Text(r.at(4)),
                              r.at(5), r.at(6)};
        const bool mine = p.computer.compare(here, Qt::CaseInsensitive) == 0;
        if (p.state.compare(Writing, Qt::CaseInsensitive) == 0) {
            undoWriting(db, p, mine);
        } else if (mine) {
            finishOwn(db, p);
        } else {
            try {
                finishMarked(db, p, false);
            } catch (const Stuck &s) {
                elsewhere << unfinishedElsewhere(p, s);
            }
        }
    }
    if (!elsewhere.isEmpty()) Seams::MsgBox(elsewhere.join(QStringLiteral("\r\n\r\n")), Seams::Icon::Exclamation);
}

void SageExport(QSqlDatabase db)
{
    const QString module = QStringLiteral("OstrevanBas"), procedure = QStringLiteral("SageExport");
    // A half-done export is finished, or undone, before anything else.
    if (!Guarded(module, procedure, [&] { FinishPendingExports(db); })) return;
    QString proposal = freeName(inDataFolder(TransactionsFileName(Seams::Now())));
    for (;;) {
        QString path;
        if (!Guarded(module, procedure, [&] { path = chooseTransactionsFile(proposal); }) || path.isEmpty()) return;
        PendingExport pending{0, Seams::LocalComputerName(), Writing, QString(), path, QVariant(), QVariant()};
        QStringList skipped;
        try {
            recordExport(db, pending);
            reached(ExportStep::Reserved);
            writeAndMark(db, pending, skipped);
        } catch (const NameTaken &) {
            undoOwn(db, pending);
            tellNameTaken(path);
            proposal = freeName(path);
            continue;
        } catch (const AppError &e) {
            const QString left = undoOwn(db, pending);
            OstrevanBas::ReportError(module, procedure, e.number(), e.description() + left);
            return;
        }
        try {
            reached(ExportStep::Committed);
        } catch (const AppError &e) {
            OstrevanBas::ReportError(module, procedure, e.number(), e.description() + stillPending(pending));
            return;
        }
        if (!Guarded(module, procedure, [&] { finishOwn(db, pending); })) return;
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
