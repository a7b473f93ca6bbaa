#pragma once
// The files the accounts package imports: customers (one line of 31 fields each)
// and transactions. Windows-1252, CR LF, written whole or not at all.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace AccountsLink {

// Windows-1252 bytes of the text; a character outside it becomes "?".
QByteArray Windows1252(const QString &text);
// The same appended to `out`; ASCII text is copied as it is.
void AppendWindows1252(QByteArray &out, QStringView text);
// The file's bytes of the lines, each ended by CR LF.
QByteArray FileBytes(const QStringList &lines);
// Writes the lines, each ended by CR LF, replacing the file whole. Throws AppError.
void WriteLines(const QString &path, const QStringList &lines);

// The text with CR, LF, commas and the given enclosing quote removed, so that no
// value adds a field or a line.
QString FieldText(const QString &text, QChar quote = QChar());

// How a customer line encloses and cleans its text fields.
enum class CustomerLineForm {
    AllCustomers, // double quotes
    NewCustomers, // apostrophes, the name and address cleaned further
};
QString CustomerLine(const QVariantMap &contact, CustomerLineForm form);

// The proposed file names.
QString CustomerFileName(const QDateTime &now);     // Customer_ddMMyy_hh_mm.csv
QString NewCustomerFileName(const QDateTime &now);  // customersDDMMYY.csv
QString TransactionsFileName(const QDateTime &now); // transactionsDDMMYY.csv

// One exported sales invoice and its order, one released unit and one credit note, as
// the transactions file needs them: their cells as read, copied out of the row.
struct InvoiceDocument {
    qint64 invoiceNo = 0;
    qint64 salesOrderNo = 0;
    QVariant invoiceDate, customerNo, net, tax, carriageNet, carriageTax, surcharge, taxCode;
};
struct ReleasedLine {
    QVariant manufacturer, category, quantity;
};
struct CreditDocument {
    QVariant creditNo, customerNo, creditDate, net, tax, carriageNet, carriageTax, taxCode;
};

// The goods text of an invoice: groups of manufacturer and category (compared
// with case) in order of first appearance, "qty manufacturer category<Tab>" each,
// cut to 60 characters ending " + CHECK INVOICE".
QString DetailsText(const QList<ReleasedLine> &lines);
// The file's lines of one invoice (goods, carriage, surcharge) and of one credit,
// appended to its bytes as FileBytes encodes them. `today` stands in for a missing
// invoice date. Throws AppError for a Null value a line needs, or one that is not what
// it must be; a document that throws adds nothing.
void AppendInvoiceLines(QByteArray &file, const InvoiceDocument &invoice, const QList<ReleasedLine> &released,
                        const QDate &today);
void AppendCreditLine(QByteArray &file, const CreditDocument &credit);

} // namespace AccountsLink
