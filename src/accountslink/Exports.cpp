#include "accountslink/Exports.h"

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
#include <QHash>
#include <QSet>
#include <QStringConverter>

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

// Rows of the statement the whole export reads, one per document.
struct ExportBatch {
    std::vector<InvoiceDocument> invoices;
    QHash<qint64, QVariant> orderStatus; // what each order's status was before the export
    QHash<qint64, QList<ReleasedLine>> released;
    std::vector<CreditDocument> credits;
};

ExportBatch readBatch(QSqlDatabase db)
{
    ExportBatch b;
    Db::EachRow(QStringLiteral(
                    "SELECT i.Invoice_No, i.Sales_Order_No, i.Invoice_Date, s.Customer_No, s.Net, s.Tax, s.Carriage_Net, "
                    "s.Carriage_Tax, s.Surcharge, s.Tax_Code, s.Status FROM invoice i JOIN sales_order s ON s.Sales_Order_No = "
                    "i.Sales_Order_No WHERE i.Status = 'Complete' ORDER BY i.rowid"),
                {}, db, [&](const Db::Cells &r) {
                    InvoiceDocument &d = b.invoices.emplace_back();
                    d.invoiceNo = r.value(0).toLongLong();
                    d.salesOrderNo = r.value(1).toLongLong();
                    d.invoiceDate = r.value(2);
                    d.customerNo = r.value(3);
                    d.net = r.value(4);
                    d.tax = r.value(5);
                    d.carriageNet = r.value(6);
                    d.carriageTax = r.value(7);
                    d.surcharge = r.value(8);
                    d.taxCode = r.value(9);
                    b.orderStatus.insert(d.salesOrderNo, r.value(10));
                });
    Db::EachRow(QStringLiteral(
                    "SELECT r.Sales_Order_No, r.Manufacturer, r.Category, r.Quantity FROM released_items r "
                    "WHERE r.Sales_Order_No IN (SELECT i.Sales_Order_No FROM invoice i WHERE i.Status = 'Complete') ORDER BY r.rowid"),
                {}, db, [&](const Db::Cells &r) {
                    b.released[r.value(0).toLongLong()] << ReleasedLine{r.value(1), r.value(2), r.value(3)};
                });
    Db::EachRow(QStringLiteral(
                    "SELECT Credit_No, Customer_No, Credit_Date, Net, Tax, Carriage_Net, Carriage_Tax, Tax_Code FROM credits "
                    "WHERE Status = 'Complete' ORDER BY rowid"),
                {}, db, [&](const Db::Cells &r) {
                    b.credits.push_back(CreditDocument{r.value(0), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
                                                       r.value(6), r.value(7)});
                });
    return b;
}

// Marks one written document; another workstation may have taken it meanwhile.
void markOne(Db::Repeated &mark, const QVariant &key)
{
    if (mark.execCount({key}) != 1)
        throw AppError(ErrorNumber::Generic, QStringLiteral("Another workstation changed the documents during the export."));
}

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
// on has a row that names it.
void recordExport(QSqlDatabase db, PendingExport &p)
{
    Db::TransactionGuard tx(db);
    Db::Run(QStringLiteral("INSERT INTO export_in_flight (Computer, Final_File, State) VALUES (?, ?, ?)"),
            {p.computer, p.final, Writing}, db);
    p.id = Db::LastInsertId(db);
    p.working = WorkingName(p.final, p.computer, p.id);
    Db::Run(QStringLiteral("UPDATE export_in_flight SET Working_File = ? WHERE id = ?"), {p.working, p.id}, db);
    tx.commit();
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
    takeName(db, p);
    Reached(ExportStep::NameTaken);
    const ExportBatch b = readBatch(db);
    const QDate today = Seams::Today();
    // The file's bytes, built line by line into one buffer.
    QByteArray bytes;
    bytes.reserve(qsizetype(b.invoices.size() * 3 + b.credits.size()) * 72);
    QList<const InvoiceDocument *> invoices;
    QVariantList credits;
    // A document that cannot be written stays 'Complete' and is named afterwards.
    for (const InvoiceDocument &inv : b.invoices) {
        try {
            AppendInvoiceLines(bytes, inv, b.released.value(inv.salesOrderNo), today);
            invoices << &inv;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Invoice %1: %2").arg(inv.invoiceNo).arg(e.description());
        }
    }
    for (const CreditDocument &cr : b.credits) {
        try {
            AppendCreditLine(bytes, cr);
            credits << cr.creditNo;
        } catch (const AppError &e) {
            skipped << QStringLiteral("Credit note %1: %2").arg(Db::Text(cr.creditNo), e.description());
        }
    }
    // The size and hash are those of the bytes meant for the file; the disk must hold
    // them before anything is marked.
    p.size = bytes.size();
    p.hash = HashOf(bytes);
    // The writer names the file it wrote; the user knows only the name chosen.
    const QString workingName = QFileInfo(p.working).fileName(), finalName = QFileInfo(p.final).fileName();
    const Outcome written = WholeFile::Write(p.working, bytes);
    if (!written) throw AppError(written.number, QString(written.text).replace(workingName, finalName));
    // Compared with the bytes themselves, whose hash is the one stored.
    if (!SameBytes(p.working, bytes).value_or(false))
        throw folderFault(p.final, QStringLiteral("the disk does not hold what was written"));
    p.written = bytes;
    Reached(ExportStep::FileWritten);
    // Each statement held for the whole loop.
    Db::Repeated markOrder(QStringLiteral("UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ?"), db);
    Db::Repeated markInvoice(
        QStringLiteral("UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete'"), db);
    Db::Repeated markCredit(QStringLiteral("UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = ? AND Status = 'Complete'"),
                            db);
    // Every marked document is remembered with the status it had, for an export whose file is lost.
    Db::Repeated record(QStringLiteral("INSERT INTO export_documents (Export_Id, Document, Document_No, Previous_Status) "
                                       "VALUES (?, ?, ?, ?)"),
                        db);
    const QVariant exportId = p.id, complete = QStringLiteral("Complete");
    const QVariant salesOrder = QStringLiteral("sales_order"), invoice = QStringLiteral("invoice"),
                   credit = QStringLiteral("credits");
    QSet<qint64> orders;
    for (const InvoiceDocument *inv : invoices) {
        if (!orders.contains(inv->salesOrderNo)) {
            markOne(markOrder, inv->salesOrderNo);
            record.run({exportId, salesOrder, inv->salesOrderNo, b.orderStatus.value(inv->salesOrderNo)});
        }
        orders.insert(inv->salesOrderNo);
        markOne(markInvoice, inv->invoiceNo);
        record.run({exportId, invoice, inv->invoiceNo, complete});
    }
    for (const QVariant &no : credits) {
        markOne(markCredit, no);
        record.run({exportId, credit, no, complete});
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
    for (;;) {
        QString path;
        if (!Guarded(module, procedure, [&] { path = chooseTransactionsFile(db, proposal); }) || path.isEmpty()) return;
        PendingExport pending{0, Seams::LocalComputerName(), Writing, QString(), path, QVariant(), QVariant(), false};
        QStringList skipped;
        try {
            recordExport(db, pending);
            Reached(ExportStep::Reserved);
            writeAndMark(db, pending, skipped);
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
