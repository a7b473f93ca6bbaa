#include "accountslink/Exports.h"

#include "accountslink/ImportFiles.h"
#include "accountslink/Ledger.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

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
    int orders = 0;
};

ExportBatch readBatch(QSqlDatabase db)
{
    ExportBatch b;
    QSet<qint64> orders;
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
        orders.insert(d.salesOrderNo);
    }
    b.orders = orders.size();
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

void markExactly(QSqlDatabase db, const QString &sql, int expected)
{
    if (Db::ExecCount(sql, {}, db) != expected)
        throw AppError(ErrorNumber::Generic, QStringLiteral("Another workstation changed the documents during the export."));
}

} // namespace

void SageExport(QSqlDatabase db)
{
    const QString path = askFile(inDataFolder(TransactionsFileName(Seams::Now())));
    if (path.isEmpty()) return;
    bool written = false;
    try {
        // Opened before the rows are read: a second workstation's export waits, then
        // finds only what this one left.
        Db::TransactionGuard tx(db);
        const ExportBatch b = readBatch(db);
        const QDate today = Seams::Today();
        QStringList lines;
        lines.reserve(2 * b.invoices.size() + b.credits.size());
        for (const InvoiceDocument &inv : b.invoices)
            lines << InvoiceLines(inv, b.released.value(inv.salesOrderNo), today);
        for (const CreditDocument &cr : b.credits) lines << CreditLine(cr);
        WriteLines(path, lines);
        written = true;
        markExactly(db, QStringLiteral("UPDATE sales_order SET Status = 'Uploaded' WHERE Sales_Order_No IN "
                                   "(SELECT Sales_Order_No FROM invoice WHERE Status = 'Complete')"),
                    b.orders);
        markExactly(db, QStringLiteral("UPDATE invoice SET Status = 'Uploaded' WHERE Status = 'Complete' AND Sales_Order_No IN "
                                   "(SELECT Sales_Order_No FROM sales_order)"),
                    b.invoices.size());
        markExactly(db, QStringLiteral("UPDATE credits SET Status = 'Uploaded' WHERE Status = 'Complete'"), b.credits.size());
        tx.commit();
    } catch (const AppError &e) {
        QString description = e.description();
        if (written)
            description += QStringLiteral("\r\nThe documents were not marked as uploaded: do not import the file ") + path;
        OstrevanBas::ReportError(QStringLiteral("OstrevanBas"), QStringLiteral("SageExport"), e.number(), description);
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
            throw AppError(75, QStringLiteral("Path/File access error: ") + file.errorString());
        for (QByteArray raw : file.readAll().split('\n')) {
            if (raw.endsWith('\r')) raw.chop(1);
            const QString line = QString::fromLatin1(raw);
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
