#include "accountslink/Exports.h"

#include "accountslink/ImportFiles.h"
#include "accountslink/Ledger.h"
#include "core/Handler.h"
#include "core/HtmlMail.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "data/Database.h"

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

// Takes the name for this export alone: false when a file or folder holds it already.
bool reserve(const QString &path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
    if (occupied(QFileInfo(path))) return false;
    throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: ") + f.errorString());
}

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
    QString state, working, final;
    QVariant size;
};

QString stillPending(const PendingExport &p)
{
    // Put in place already when only the final file is there.
    const QString holder = !QFile::exists(p.working) && QFile::exists(p.final) ? p.final : p.working;
    return QStringLiteral("\r\nThe documents are marked as uploaded and their lines are complete in %1.\r\n"
                          "Once %2 can be written (its folder reachable, the name free), start the export again: "
                          "it puts the file in place before anything else.")
        .arg(holder, p.final);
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
// nothing but the export's own empty reservation.
void finishMarked(QSqlDatabase db, const PendingExport &p)
{
    const QFileInfo finalFile(p.final);
    if (QFileInfo(p.working).isFile()) {
        if (occupied(finalFile) && !isReservation(finalFile))
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: %1 is held by another file or folder.")
                                                            .arg(p.final) + stillPending(p));
        std::error_code error;
        std::filesystem::rename(p.working.toStdWString(), p.final.toStdWString(), error);
        // Without the working file another export of this computer has just put it in place.
        if (error && QFile::exists(p.working))
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: %1 could not be renamed to %2: %3")
                                                            .arg(p.working, p.final, QString::fromStdString(error.message())) +
                                                            stillPending(p));
    } else if (!finalFile.dir().exists()) {
        throw AppError(ErrorNumber::PathFileAccess,
                       QStringLiteral("Path/File access error: the folder %1 cannot be reached.").arg(finalFile.absolutePath()) +
                           stillPending(p));
    }
    // The finished file is the one of the size written; its own empty reservation is not.
    QFileInfo done(p.final);
    if (!done.isFile() || (!p.size.isNull() && done.size() != p.size.toLongLong())) {
        giveBack(db, p);
        return;
    }
    reached(ExportStep::Renamed);
    cleared(db, p);
}

// An export stopped before its marks were committed marked nothing: its files go.
void undoWriting(QSqlDatabase db, const PendingExport &p)
{
    // Gone meanwhile, or committed by the export itself: nothing to undo here.
    if (Db::ExecCount(QStringLiteral("DELETE FROM export_in_flight WHERE id = ? AND State = 'Writing'"), {p.id}, db) != 1) return;
    if (!p.working.isEmpty()) QFile::remove(p.working);
    removeReservation(p.final);
}

void finish(QSqlDatabase db, const PendingExport &p)
{
    if (p.state.compare(Writing, Qt::CaseInsensitive) == 0) undoWriting(db, p);
    else finishMarked(db, p);
}

// Asks for the file until a name is taken for this export alone; empty when cancelled.
QString chooseTransactionsFile()
{
    Seams::FileChoice choice;
    choice.filter = CsvFilter;
    choice.fileName = inDataFolder(TransactionsFileName(Seams::Now()));
    // The dialog would offer to replace a file; an earlier export's file is never replaced.
    choice.confirmReplace = false;
    for (;;) {
        const QString path = Seams::current().saveFile(choice);
        if (path.isEmpty() || reserve(path)) return path;
        Seams::MsgBox(QStringLiteral("%1 already exists. An export never replaces an earlier export's file: the accounts "
                                     "package may not have imported it yet.\r\nSave this export under another name.")
                          .arg(path),
                      Seams::Icon::Exclamation);
        choice.fileName = freeName(path);
    }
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
    for (const QVariantList &r : Db::RowValues(QStringLiteral("SELECT id, State, Working_File, Final_File, File_Size FROM "
                                                              "export_in_flight WHERE Computer = ? ORDER BY id"),
                                               {Seams::LocalComputerName()}, db))
        finish(db, PendingExport{r.at(0).toLongLong(), Db::Text(r.at(1)), Db::Text(r.at(2)), Db::Text(r.at(3)), r.at(4)});
}

void SageExport(QSqlDatabase db)
{
    const QString module = QStringLiteral("OstrevanBas"), procedure = QStringLiteral("SageExport");
    // A half-done export is finished, or undone, before anything else.
    if (!Guarded(module, procedure, [&] { FinishPendingExports(db); })) return;
    QString path;
    if (!Guarded(module, procedure, [&] { path = chooseTransactionsFile(); }) || path.isEmpty()) return;
    PendingExport pending{0, Writing, QString(), path, QVariant()};
    QStringList skipped;
    try {
        {
            // Committed before the file is written: a kill from here on leaves a row
            // that the next export undoes.
            Db::TransactionGuard tx(db);
            Db::Run(QStringLiteral("INSERT INTO export_in_flight (Computer, Final_File, State) VALUES (?, ?, ?)"),
                    {Seams::LocalComputerName(), path, Writing}, db);
            pending.id = Db::LastInsertId(db);
            pending.working = workingName(path, Seams::LocalComputerName(), pending.id);
            Db::Run(QStringLiteral("UPDATE export_in_flight SET Working_File = ? WHERE id = ?"), {pending.working, pending.id}, db);
            tx.commit();
        }
        reached(ExportStep::Reserved);
        {
            // Opened before the rows are read: a second workstation's export waits, then
            // finds only what this one left.
            Db::TransactionGuard tx(db);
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
            WriteLines(pending.working, lines);
            reached(ExportStep::FileWritten);
            QSet<qint64> orders;
            for (const InvoiceDocument *inv : invoices) {
                if (!orders.contains(inv->salesOrderNo)) {
                    markOne(db, QStringLiteral("UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ?"), inv->salesOrderNo);
                    recordDocument(db, pending.id, "sales_order", inv->salesOrderNo, b.orderStatus.value(inv->salesOrderNo));
                }
                orders.insert(inv->salesOrderNo);
                markOne(db, QStringLiteral("UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete'"),
                        inv->invoiceNo);
                recordDocument(db, pending.id, "invoice", inv->invoiceNo, QStringLiteral("Complete"));
            }
            for (const QVariant &no : credits) {
                markOne(db, QStringLiteral("UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = ? AND Status = 'Complete'"), no);
                recordDocument(db, pending.id, "credits", no, QStringLiteral("Complete"));
            }
            pending.size = QFileInfo(pending.working).size();
            // Undone meanwhile by another export of this computer: then nothing is marked.
            if (Db::ExecCount(QStringLiteral("UPDATE export_in_flight SET State = ?, File_Size = ? WHERE id = ? AND State = ?"),
                              {Marked, pending.size, pending.id, Writing}, db) != 1)
                throw AppError(ErrorNumber::Generic, QStringLiteral("Another export on this computer undid this one."));
            reached(ExportStep::Marked);
            tx.commit();
        }
        pending.state = Marked;
    } catch (const AppError &e) {
        // Nothing is marked: the working file and the reservation go with the row.
        if (!pending.working.isEmpty()) QFile::remove(pending.working);
        removeReservation(path);
        // A row that cannot go now stays 'Writing', and the next export undoes it.
        if (pending.id) Caught([&] { Db::Run(QStringLiteral("DELETE FROM export_in_flight WHERE id = ?"), {pending.id}, db); },
                               [](int, const QString &) {});
        OstrevanBas::ReportError(module, procedure, e.number(), e.description());
        return;
    }
    try {
        reached(ExportStep::Committed);
    } catch (const AppError &e) {
        OstrevanBas::ReportError(module, procedure, e.number(), e.description() + stillPending(pending));
        return;
    }
    if (!Guarded(module, procedure, [&] { finishMarked(db, pending); })) return;
    if (!skipped.isEmpty())
        Seams::MsgBox(QStringLiteral("These documents could not be exported and stay complete:\r\n") +
                          skipped.join(QStringLiteral("\r\n")),
                      Seams::Icon::Exclamation);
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
