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

// A cell as the engine holds it, for long reads without a QVariant for each: null, a
// whole number, or ASCII text as its bytes (which are then the file's bytes too). Any
// other cell is read the general way.
struct RawCell {
    enum Kind : quint8 { Null, Integer, Text };
    Kind kind = Null;
    qint32 size = 0; // of the text
    union {
        qint64 integer = 0;
        const char *bytes;
    };
    static RawCell whole(qint64 n)
    {
        RawCell c;
        c.kind = Integer;
        c.integer = n;
        return c;
    }
    static RawCell ascii(const char *bytes, qint32 size)
    {
        RawCell c;
        c.kind = Text;
        c.size = size;
        c.bytes = bytes;
        return c;
    }
    QLatin1StringView text() const { return kind == Text ? QLatin1StringView(bytes, size) : QLatin1StringView(); }
};
// The cell as the general reading gives it.
QVariant ValueOf(const RawCell &cell);

// One exported sales invoice and its order, one released unit and one credit note, as
// the transactions file needs them: their cells as the general reading gives them
// (QVariant), or raw.
template <class Cell> struct InvoiceCells {
    qint64 invoiceNo = 0;
    qint64 salesOrderNo = 0;
    Cell invoiceDate, customerNo, net, tax, carriageNet, carriageTax, surcharge, taxCode;
};
template <class Cell> struct ReleasedCells {
    Cell manufacturer, category, quantity;
};
template <class Cell> struct CreditCells {
    Cell creditNo, customerNo, creditDate, net, tax, carriageNet, carriageTax, taxCode;
};
using InvoiceDocument = InvoiceCells<QVariant>;
using ReleasedLine = ReleasedCells<QVariant>;
using CreditDocument = CreditCells<QVariant>;
using RawInvoice = InvoiceCells<RawCell>;
using RawReleased = ReleasedCells<RawCell>;
using RawCredit = CreditCells<RawCell>;
ReleasedLine LineOf(const RawReleased &line);

// The goods text of an invoice: groups of manufacturer and category (compared
// with case) in order of first appearance, "qty manufacturer category<Tab>" each,
// cut to 60 characters ending " + CHECK INVOICE".
QString DetailsText(const QList<ReleasedLine> &lines);
// The file's lines of one invoice (goods, carriage, surcharge) and of one credit.
// `today` stands in for a missing invoice date. Throws AppError for a Null value a
// line needs.
QStringList InvoiceLines(const InvoiceDocument &invoice, const QList<ReleasedLine> &released, const QDate &today);
QString CreditLine(const CreditDocument &credit);
// The same lines appended to the file's bytes as FileBytes encodes them, built straight
// into the one buffer. A document that throws adds nothing.
void AppendInvoiceLines(QByteArray &file, const InvoiceDocument &invoice, const QList<ReleasedLine> &released,
                        const QDate &today);
void AppendCreditLine(QByteArray &file, const CreditDocument &credit);

// What DetailsText and the Append functions make, from raw cells: false, with nothing
// appended, where a value is one the general reading must take (it then tells why).
// `details` is the goods text as the file's bytes.
bool RawDetailsText(QByteArray &details, const RawReleased *lines, qsizetype count);
bool AppendRawInvoiceLines(QByteArray &file, const RawInvoice &invoice, QByteArrayView details, const QDate &today);
bool AppendRawCreditLine(QByteArray &file, const RawCredit &credit);

} // namespace AccountsLink
