/*
 * Reads and changes invoice rows together with the orders, contacts, despatches and returns tied
 * to them. Lookups return an open query, a collected list or an optional. Functions that write
 * hold a TransactionGuard and commit as their last database step, so an early return leaves their
 * changes uncommitted. Contact data comes in two ways: the name and address functions search a
 * LookupList passed in by the caller, while MarkPaid reads and updates the Contacts table itself.
 */
#include "invoicing/Invoicing.h"

#include "data/AppError.h"
#include "data/Dates.h"
#include "core/WriteBack.h"

#include <QSet>

namespace Invoicing {

namespace {

// Stops after the join, so whatever is appended has to begin with a space. The inner join is what
// leaves out an invoice without an order.
const QString ListColumns = QStringLiteral(
    "SELECT invoice.Invoice_No AS Invoice_No, sales_order.Gross AS Gross, invoice.Sales_Order_No AS Sales_Order_No, "
    "invoice.Company_Name AS Company_Name, invoice.Customer_No AS Customer_No, invoice.Invoice_Date AS Invoice_Date, "
    "invoice.Status AS Status FROM invoice JOIN sales_order ON sales_order.Sales_Order_No = invoice.Sales_Order_No");

// Accepts ASCII digits only; QChar::isDigit would also take digits of other scripts.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool digitsAt(const QString &t, int from, int count)
{
    // Tested first, so at() below cannot run past the end of a short text.
    if (from + count > t.size()) return false;
    for (int i = from; i < from + count; ++i)
        if (!isDigit(t.at(i))) return false;
    return true;
}

} // namespace

// With VAT at 17.5 %, a gross of 117.5 holds 100 net and 17.5 VAT, which reduce to 40/47 and 7/47.
// A surcharge of 11.75 splits into 10.00 and 1.75.
SurchargeSplit SplitSurcharge(Currency surcharge)
{
    return {ShareOf(surcharge, 40, 47, 2), ShareOf(surcharge, 7, 47, 2)};
}

// The zeros go first and then a bare point: "1200.00" becomes "1200." and then "1200". The point
// stops the loop before it reaches the zeros of the whole number.
QString PlainAmount(Currency amount)
{
    QString s = RoundCurrency(amount, 2).toString(2);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// Works by fixed positions: "2026-12-13 14:05:00" becomes "13/12/2026 14:05:00". Text without the
// ISO date shape comes back trimmed but otherwise unchanged.
QString ShowStoredDate(const QVariant &stored)
{
    const QString t = Db::Text(stored).trimmed();
    if (!(digitsAt(t, 0, 4) && t.size() >= 10 && t.at(4) == QLatin1Char('-') && digitsAt(t, 5, 2) &&
          t.at(7) == QLatin1Char('-') && digitsAt(t, 8, 2)))
        return t;
    QString out = t.mid(8, 2) + QLatin1Char('/') + t.mid(5, 2) + QLatin1Char('/') + t.left(4);
    // Sixteen characters reach as far as the minutes. With fewer, only the date is shown; at most
    // eight characters of time are copied, which cuts off fractions of a second.
    if (t.size() >= 16 && (t.at(10) == QLatin1Char(' ') || t.at(10) == QLatin1Char('T')))
        out += QLatin1Char(' ') + t.mid(11, 8);
    return out;
}

// An invoice number takes precedence over an order number. The returned record may lack its order,
// or its invoice when only an order was given, so callers have to test both optionals.
std::optional<InvoiceRecord> ReadInvoice(int invNum, int soNum, int currentInv, int currentSO, QSqlDatabase db)
{
    InvoiceRecord r;
    r.invoiceNo = invNum;
    r.salesOrderNo = soNum;
    if (invNum == 0 && soNum == 0) {
        r.invoiceNo = currentInv;
        r.salesOrderNo = currentSO;
    }
    if (r.invoiceNo != 0) {
        r.invoice = Db::FirstRow(QStringLiteral("SELECT * FROM invoice WHERE Invoice_No = ?"), {r.invoiceNo}, db);
        if (!r.invoice) return std::nullopt;
        // The invoice names its own order: never another order's data under its number.
        const QVariant order = r.invoice->value(QStringLiteral("Sales_Order_No"));
        // A Null order becomes 0, which skips the order query below instead of falling back to the
        // soNum passed in.
        r.salesOrderNo = order.isNull() ? 0 : order.toInt();
    } else if (r.salesOrderNo > 0) {
        r.invoice = Db::FirstRow(
            QStringLiteral("SELECT * FROM invoice WHERE Sales_Order_No = ? ORDER BY Invoice_No LIMIT 1"),
            {r.salesOrderNo}, db);
        // An order not yet invoiced keeps invoice number 0 and is still returned, with its order
        // row.
        if (r.invoice) r.invoiceNo = r.invoice->value(QStringLiteral("Invoice_No")).toInt();
    }
    if (r.salesOrderNo > 0)
        r.order = Db::FirstRow(QStringLiteral("SELECT * FROM sales_order WHERE Sales_Order_No = ?"), {r.salesOrderNo},
                               db);
    return r;
}

QSqlQuery InvoiceList(QSqlDatabase db)
{
    return Db::Exec(ListColumns + QStringLiteral(" ORDER BY invoice.Invoice_No DESC"), {}, db);
}

QSqlQuery CustomerInvoiceList(const QString &accountNo, QSqlDatabase db)
{
    return Db::Exec(ListColumns + QStringLiteral(" WHERE invoice.Customer_No = ? ORDER BY invoice.Invoice_Date DESC"),
                    {accountNo.trimmed()}, db);
}

QSqlQuery InvoiceLines(int salesOrderNo, QSqlDatabase db)
{
    return Db::Exec(QStringLiteral("SELECT Barcode_No, Manufacturer, Model_Name, Specification, Sales_Price, Quantity "
                                   "FROM invoice_items WHERE Sales_Order_No = ?"),
                    {salesOrderNo}, db);
}

QStringList InvoiceAccounts(QSqlDatabase db)
{
    QStringList out;
    // "A1" and "A1 " are separate groups to the database but one account once trimmed. The set
    // drops the repeat, and the list keeps the order in which accounts first appeared.
    QSet<QString> seen;
    // Each spelling once from the database; trimming may still join a few.
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT Customer_No FROM invoice WHERE Customer_No IS NOT NULL "
                                          "GROUP BY Customer_No COLLATE BINARY ORDER BY Customer_No, MIN(Invoice_No)"),
                           {}, db);
    while (q.next()) {
        const QString account = q.value(0).toString().trimmed();
        if (seen.contains(account)) continue;
        seen.insert(account);
        out << account;
    }
    return out;
}

// The account number passed in is trimmed, but the contact's own cell is compared as it stands.
// Cells 3 to 8 are the address, 9 the phone and 10 the contact.
std::optional<CustomerBlock> FindCustomer(const LookupList &contacts, const QString &accountNo)
{
    const QString account = accountNo.trimmed();
    for (int r = 0; r < contacts.rowCount(); ++r) {
        if (contacts.text(0, r) != QLatin1String("Customer") || contacts.text(2, r) != account) continue;
        CustomerBlock c;
        c.name = contacts.text(1, r).trimmed();
        QStringList lines;
        // Empty parts are kept, so the address has six lines however few are filled.
        for (int cell = 3; cell <= 8; ++cell) lines << contacts.text(cell, r);
        c.address = lines.join(QStringLiteral("\r\n"));
        c.contact = contacts.text(10, r);
        c.phone = contacts.text(9, r);
        return c;
    }
    return std::nullopt;
}

// Works in two phases: the invoices and their names are first collected in memory, then written in
// one transaction. Invoices whose account has no "Customer" entry are passed over and stay Null.
int FillCompanyNames(const LookupList &contacts, QSqlDatabase db)
{
    QList<QPair<int, QString>> names;
    QSqlQuery q =
        Db::Exec(QStringLiteral("SELECT Invoice_No, Customer_No FROM invoice WHERE Company_Name IS NULL"), {}, db);
    // The first entry of an account wins, the same choice FindCustomer makes. The map saves
    // searching the contact list again for each invoice.
    QHash<QString, QString> byAccount;
    for (int r = 0; r < contacts.rowCount(); ++r)
        if (contacts.text(0, r) == QLatin1String("Customer") && !byAccount.contains(contacts.text(2, r)))
            byAccount.insert(contacts.text(2, r), contacts.text(1, r));
    while (q.next()) {
        const auto it = byAccount.constFind(q.value(1).toString().trimmed());
        if (it != byAccount.constEnd()) names.append({q.value(0).toInt(), *it});
    }
    // Ends the SELECT before the same table is updated.
    q.finish();
    if (names.isEmpty()) return 0;
    int written = 0;
    Db::TransactionGuard tx(db);
    // The IS NULL test is repeated in the UPDATE, so a name filled in since the read is neither
    // overwritten nor counted.
    for (const auto &[invoiceNo, name] : names)
        written += Db::ExecCount(
            QStringLiteral("UPDATE invoice SET Company_Name = ? WHERE Invoice_No = ? AND Company_Name IS NULL"),
            {name, invoiceNo}, db);
    tx.commit();
    return written;
}

// The flag is set first and the balance changed afterwards, both under one transaction. A refusal
// returns without committing, so the invoice does not stay marked when the customer's balance
// could not be lowered.
PaidResult MarkPaid(int invoiceNo, const QDate &today, QSqlDatabase db)
{
    PaidResult result;
    if (invoiceNo == 0) return result;
    Db::TransactionGuard tx(db);
    // Test and mark are one statement, so of two workstations only one gets a count of 1 and goes
    // on to the balance. IS NOT also matches a Null flag, which <> would miss.
    const int marked = Db::ExecCount(
        QStringLiteral("UPDATE invoice SET Paid = 'TRUE' WHERE Invoice_No = ? AND Paid IS NOT 'TRUE'"), {invoiceNo}, db);
    if (marked != 1) return result; // paid already, here or at another workstation
    const auto order = Db::FirstRow(
        QStringLiteral("SELECT sales_order.Customer_No, sales_order.Gross FROM invoice JOIN sales_order "
                       "ON sales_order.Sales_Order_No = invoice.Sales_Order_No WHERE invoice.Invoice_No = ?"),
        {invoiceNo}, db);
    if (!order) {
        result.outcome = PaidOutcome::Refused;
        result.message = QStringLiteral("Invoice %1 was not marked paid: its sales order could not be found.")
                             .arg(invoiceNo);
        return result;
    }
    const QString account = Db::Text(order->value(QStringLiteral("Customer_No"))).trimmed();
    const QString key = OstrevanBas::ContactIdRef(account, QStringLiteral("Customer"));
    const auto contact = Db::FirstRow(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = ?"), {key}, db);
    if (!contact) {
        result.outcome = PaidOutcome::Refused;
        result.message =
            QStringLiteral("Invoice %1 was not marked paid: customer %2 could not be found.").arg(invoiceNo).arg(account);
        return result;
    }
    // A balance of 500.00 and an order gross of 117.50 leave 382.50.
    const Currency balance = Currency::fromVariant(contact->value(QStringLiteral("Balance"))) -
                             Currency::fromVariant(order->value(QStringLiteral("Gross")));
    Db::ExecCount(QStringLiteral("UPDATE Contacts SET Balance = ?, Last_Payment = ? WHERE IDREF = ?"),
                  {balance.toDbText(), Dates::StoredDate(today), key}, db);
    tx.commit();
    result.outcome = PaidOutcome::Recorded;
    return result;
}

std::optional<QString> SetInvoiceStatus(int invoiceNo, const QString &status, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    if (Db::ExecCount(QStringLiteral("UPDATE invoice SET Status = ? WHERE Invoice_No = ?"), {status, invoiceNo}, db) != 1)
        return std::nullopt;
    // Set by hand, the invoice and its order are no longer an unfinished export's to give
    // back: that export's mark is no longer what they hold.
    Db::Run(QStringLiteral("DELETE FROM export_documents WHERE (Document = 'invoice' AND Document_No = ?) OR "
                           "(Document = 'sales_order' AND Document_No IN (SELECT Sales_Order_No FROM invoice WHERE Invoice_No = ?))"),
            {invoiceNo, invoiceNo}, db);
    // Read back before the commit, so the caller shows what the row holds and not merely what was
    // sent.
    const QString stored =
        Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM invoice WHERE Invoice_No = ?"), {invoiceNo}, db)).trimmed();
    tx.commit();
    return stored;
}

std::optional<QString> TypedDateToStore(const QString &typed)
{
    const auto when = Dates::ParseTyped(typed);
    if (!when) return std::nullopt;
    // The colon decides: "13/12/2026 14:05" keeps its time, while "13/12/2026" is stored as a date
    // alone and not as midnight.
    return typed.contains(QLatin1Char(':')) ? Dates::StoredDateTime(*when) : Dates::StoredDate(when->date());
}

Outcome ChangeInvoiceDate(int invoiceNo, const QVariant &filled, const QString &stored, QSqlDatabase db)
{
    WriteBack w(QStringLiteral("invoice"), QStringLiteral("Invoice_No"), invoiceNo, QStringLiteral("Invoice %1").arg(invoiceNo));
    w.set(QStringLiteral("Invoice_Date"), filled, filled, stored);
    Db::TransactionGuard tx(db);
    const Outcome written = w.run(db);
    // Returned before the commit, so an unsuccessful write leaves nothing behind and its reason
    // reaches the caller unchanged.
    if (!written) return written;
    tx.commit();
    return written;
}

QStringList ReturnNumbers(int salesOrderNo, QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT Return_No FROM return_s WHERE Despatch_No IN "
                                          "(SELECT Despatch_No FROM invoice WHERE Sales_Order_No = ?)"),
                           {salesOrderNo}, db);
    while (q.next()) {
        // Compared after trimming, so numbers differing only in outer spaces are listed once.
        const QString n = q.value(0).toString().trimmed();
        if (!out.contains(n)) out << n;
    }
    return out;
}

bool ReturnExists(int returnNo, QSqlDatabase db)
{
    // Selecting a constant makes the answer depend on the row alone: a valid value means it was
    // found.
    return Db::Scalar(QStringLiteral("SELECT 1 FROM return_s WHERE Return_No = ?"), {returnNo}, db).isValid();
}

QStringList AccountInvoices(const QString &accountNo, QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q =
        Db::Exec(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Customer_No = ?"), {accountNo.trimmed()}, db);
    while (q.next()) out << QString::number(q.value(0).toLongLong());
    return out;
}

int InvoiceOrder(int invoiceNo, QSqlDatabase db)
{
    // A Null order number also reads as 0, so 0 does not prove that the invoice is absent.
    return Db::Scalar(QStringLiteral("SELECT Sales_Order_No FROM invoice WHERE Invoice_No = ?"), {invoiceNo}, db).toInt();
}

std::optional<int> DespatchInvoice(int despatchNo, QSqlDatabase db)
{
    const auto row = Db::FirstRow(QStringLiteral("SELECT Invoice_No FROM despatch WHERE Despatch_No = ?"), {despatchNo}, db);
    // The row is tested apart from its value, because a Null invoice number also converts to 0 and
    // would look the same as an unknown despatch.
    if (!row) return std::nullopt;
    return row->value(QStringLiteral("Invoice_No")).toInt();
}

// "0" gives a value of 0, while empty text, "12.5" or a number too large for int gives nothing.
// Test the optional itself, not the number in it.
std::optional<int> WholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

} // namespace Invoicing
