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
    QHash<qint64, QList<ReleasedLine>> released;
    QList<CreditDocument> credits;
};

ExportBatch readBatch(QSqlDatabase db)
{
    ExportBatch b;
    for (const QVariantList &r : Db::RowValues(QStringLiteral(
             "SELECT i.Invoice_No, i.Sales_Order_No, i.Invoice_Date, s.Customer_No, s.Net, s.Tax, s.Carriage_Net, "
             "s.Carriage_Tax, s.Surcharge, s.Tax_Code FROM invoice i JOIN sales_order s ON s.Sales_Order_No = i.Sales_Order_No "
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

ExportStepHook g_stepHook;

void reached(ExportStep step)
{
    if (g_stepHook) g_stepHook(step);
}

QString workingName(const QString &path)
{
    const QFileInfo f(path);
    return f.dir().filePath(QStringLiteral("~") + f.fileName() + QStringLiteral(".exporting"));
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
    for (const QVariantList &r : Db::RowValues(QStringLiteral("SELECT id, Working_File, Final_File FROM export_in_flight "
                                                              "WHERE Computer = ? ORDER BY id"),
                                               {Seams::LocalComputerName()}, db)) {
        const QString working = Db::Text(r.at(1));
        // The marks are committed: the whole working file takes its name. Without it the
        // rename has already been done.
        if (QFile::exists(working)) {
            std::error_code error;
            std::filesystem::rename(working.toStdWString(), Db::Text(r.at(2)).toStdWString(), error);
            if (error && QFile::exists(working))
                throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("Path/File access error: %1 could not be renamed to %2: %3")
                                       .arg(working, Db::Text(r.at(2)), QString::fromStdString(error.message())));
        }
        reached(ExportStep::Renamed);
        Db::Exec(QStringLiteral("DELETE FROM export_in_flight WHERE id = ?"), {r.at(0)}, db);
    }
}

void SageExport(QSqlDatabase db)
{
    const QString module = QStringLiteral("OstrevanBas"), procedure = QStringLiteral("SageExport");
    // A half-done export is finished before anything else.
    if (!Guarded(module, procedure, [&] { FinishPendingExports(db); })) return;
    const QString path = askFile(inDataFolder(TransactionsFileName(Seams::Now())));
    if (path.isEmpty()) return;
    const QString working = workingName(path);
    QStringList skipped;
    bool committed = false;
    try {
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
            WriteLines(working, lines);
            reached(ExportStep::FileWritten);
            QSet<qint64> orders;
            for (const InvoiceDocument *inv : invoices) {
                if (!orders.contains(inv->salesOrderNo))
                    markOne(db, QStringLiteral("UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No = ?"), inv->salesOrderNo);
                orders.insert(inv->salesOrderNo);
                markOne(db, QStringLiteral("UPDATE invoice SET Status = 'Uploaded' WHERE Invoice_No = ? AND Status = 'Complete'"),
                        inv->invoiceNo);
            }
            for (const QVariant &no : credits)
                markOne(db, QStringLiteral("UPDATE credits SET Status = 'Uploaded' WHERE Credit_No = ? AND Status = 'Complete'"), no);
            Db::Exec(QStringLiteral("INSERT INTO export_in_flight (Computer, Working_File, Final_File) VALUES (?, ?, ?)"),
                     {Seams::LocalComputerName(), working, path}, db);
            reached(ExportStep::Marked);
            tx.commit();
        }
        committed = true;
        reached(ExportStep::Committed);
        FinishPendingExports(db);
    } catch (const AppError &e) {
        QString description = e.description();
        if (committed)
            description += QStringLiteral("\r\nThe documents are marked as uploaded; the next export finishes the file ") + path;
        else
            QFile::remove(working);
        OstrevanBas::ReportError(module, procedure, e.number(), description);
        return;
    }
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
