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

// The name after "name-2", "name-3" ... that nothing holds.
QString freeName(const QString &path)
{
    const QFileInfo f(path);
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

// The finished file is the one written: of its size and, where the row keeps it (rows
// from before keep the size alone), of its content. Its own empty reservation is not.
bool isFinished(const PendingExport &p)
{
    const QFileInfo done(p.final);
    if (!done.isFile() || (!p.size.isNull() && done.size() != p.size.toLongLong())) return false;
    return p.hash.isNull() || fileHash(p.final) == p.hash.toString();
}

// Where an export's lines are: put in place already when only its finished file is there.
QString linesHolder(const PendingExport &p)
{
    return !QFile::exists(p.working) && isFinished(p) ? p.final : p.working;
}

QString stillPending(const PendingExport &p)
{
    return QStringLiteral("\r\nThe documents are marked as uploaded and their lines are complete in %1.\r\n"
                          "Once %2 can be written (its folder reachable, the name free), start the export again: "
                          "it puts the file in place before anything else.")
        .arg(linesHolder(p), p.final);
}

QString unfinishedElsewhere(const PendingExport &p, const QString &cause)
{
    return QStringLiteral("The transactions export of %1 to %2 is not finished, and this computer cannot finish it: %3\r\n"
                          "Its documents are marked as uploaded and their lines are complete in %4.\r\n"
                          "The next export on %1, or on a computer that reaches those files, puts the file in place "
                          "before anything else.")
        .arg(p.computer, p.final, cause, linesHolder(p));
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
        tx.commit();
    }
    if (qint64 expected = p.size.toLongLong(); expected > 0) removeReservation(p.final);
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
// nothing but the export's own empty reservation. Another computer's export is finished
// only from what is found of it: the same path may name a folder of that computer's own
// here, so only that computer gives its documents back.
void finishMarked(QSqlDatabase db, const PendingExport &p, bool mine)
{
    auto placement = [&](const QString &cause) {
        return AppError(ErrorNumber::PathFileAccess,
                        QStringLiteral("Path/File access error: ") + cause + (mine ? stillPending(p) : QString()));
    };
    const QFileInfo finalFile(p.final);
    if (QFileInfo(p.working).isFile()) {
        if (occupied(finalFile) && !isReservation(finalFile)) {
            // Without the working file another export has just put it in place.
            if (QFile::exists(p.working)) throw placement(QStringLiteral("%1 is held by another file or folder.").arg(p.final));
        } else {
            std::error_code error;
            std::filesystem::rename(p.working.toStdWString(), p.final.toStdWString(), error);
            if (error && QFile::exists(p.working))
                throw placement(QStringLiteral("%1 could not be renamed to %2: %3")
                                    .arg(p.working, p.final, QString::fromStdString(error.message())));
        }
    } else if (!finalFile.dir().exists()) {
        throw placement(QStringLiteral("the folder %1 cannot be reached.").arg(finalFile.absolutePath()));
    }
    if (!isFinished(p)) {
        if (!mine)
            throw placement(QStringLiteral("neither the file it wrote at %1 nor its working file %2 can be found from this computer.")
                                .arg(p.final, p.working));
        giveBack(db, p);
        return;
    }
    reached(ExportStep::Renamed);
    cleared(db, p);
}

// An export stopped before its marks were committed marked nothing: its files go with
// its row. It makes its working file and then takes its final name, both under the
// write lock, so an empty file of that name is its own only while its working file is
// there. Another computer's export without its working file may yet be waiting for the
// lock: it is left to that export, or to the next one of its computer.
void undoWriting(QSqlDatabase db, const PendingExport &p, bool mine)
{
    auto madeFiles = [&] { return !p.working.isEmpty() && QFileInfo(p.working).isFile(); };
    if (!mine && !madeFiles()) return;
    Db::TransactionGuard tx(db);
    // Looked at again under the lock: an export makes its files only while it holds it.
    if (!mine && !madeFiles()) return;
    // Gone meanwhile, or committed by the export itself: nothing to undo here.
    if (Db::ExecCount(QStringLiteral("DELETE FROM export_in_flight WHERE id = ? AND State = 'Writing'"), {p.id}, db) != 1) return;
    if (madeFiles()) {
        removeReservation(p.final);
        QFile::remove(p.working);
    }
    tx.commit();
}

// Undoes this export after a failure before its commit; a row that cannot go now stays
// 'Writing', and the next export undoes it.
void undoOwn(QSqlDatabase db, const PendingExport &p)
{
    if (p.id) Caught([&] { undoWriting(db, p, true); }, [](int, const QString &) {});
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
            finishMarked(db, p, true);
        } else {
            try {
                finishMarked(db, p, false);
            } catch (const AppError &e) {
                elsewhere << unfinishedElsewhere(p, e.description());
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
    QString proposal = inDataFolder(TransactionsFileName(Seams::Now()));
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
            undoOwn(db, pending);
            OstrevanBas::ReportError(module, procedure, e.number(), e.description());
            return;
        }
        try {
            reached(ExportStep::Committed);
        } catch (const AppError &e) {
            OstrevanBas::ReportError(module, procedure, e.number(), e.description() + stillPending(pending));
            return;
        }
        if (!Guarded(module, procedure, [&] { finishMarked(db, pending, true); })) return;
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
