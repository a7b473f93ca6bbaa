/*
 * Reads and writes the despatch records behind the list, the record window and the scanner, and
 * hands results and messages back to the caller. The hold is the user name in the Despatcher
 * column: OpenDespatch writes it, ReleaseHold clears it, and MayWorkOn tests it for MarkPicked.
 * ItemLayout picks a layout, and ItemListQuery, StatusColumn and BatchCodeColumn must agree on its
 * column order. For picking, MatchScan turns a scan into a barcode, QuantityChecks and
 * QuantityMatches confirm counts, and MarkPicked stores the accepted barcodes.
 */
#include "despatch/DespatchRecords.h"

#include "data/Dates.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/WriteBack.h"
#include "stock/unitplace/UnitPlace.h"

#include <QRegularExpression>

namespace Despatch {

// Built anew from the session's globals on each call, so a change of user shows at the next call.
// The functions below take an Actor instead of reading the globals.
Actor SignedIn() { return {OstrevanBas::CurrentUser, OstrevanBas::IsAdmin}; }

// ---- The list ---------------------------------------------------------------------

const QStringList &ListColumns()
{
    // The same list builds the SELECT in ListQuery, so moving a name here moves the position
    // callers read. Positions count from 0: Despatch_No is 1 and Status is 4.
    static const QStringList cols{QStringLiteral("Time"),          QStringLiteral("Despatch_No"),
                                  QStringLiteral("Invoice_No"),    QStringLiteral("Sales_Order_No"),
                                  QStringLiteral("Status"),        QStringLiteral("Despatch_Date"),
                                  QStringLiteral("Customer_No"),   QStringLiteral("Despatcher")};
    return cols;
}

QSqlQuery ListQuery(const QString &status, const QString *customerNo, QSqlDatabase db)
{
    const QString select = QStringLiteral("SELECT ") + ListColumns().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM despatch WHERE Status = ?");
    // A null pointer means no customer filter; a pointer to an empty string still filters, on an
    // empty customer number.
    if (customerNo)
        return Db::Exec(select + QStringLiteral(" AND Customer_No = ?"), {status, customerNo->trimmed()}, db);
    return Db::Exec(select + QStringLiteral(" ORDER BY Despatch_No DESC"), {status}, db);
}

QStringList DespatchCustomers(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT Customer_No FROM despatch WHERE Customer_No IS NOT NULL "
                                          "ORDER BY Customer_No"),
                           {}, db);
    while (q.next()) {
        // Duplicates are removed after trimming, so "A1" and "A1 " give one entry, which a
        // DISTINCT on the stored text would not ensure.
        const QString c = q.value(0).toString().trimmed();
        if (!out.contains(c)) out << c;
    }
    return out;
}

// ---- The hold ---------------------------------------------------------------------

namespace {

// Blank text counts as free as well as NULL. The outer brackets keep the OR together when this is
// joined into a longer condition.
const QString kFree = QStringLiteral("(Despatcher IS NULL OR TRIM(Despatcher) = '')");

std::optional<QVariantMap> despatchRow(qint64 no, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM despatch WHERE Despatch_No = ?"), {no}, db);
}

} // namespace

Opening OpenDespatch(qint64 despatchNo, bool fromPendingList, const Actor &who, QSqlDatabase db)
{
    Opening o;
    const QString now = Dates::StoredDateTime(Seams::Now());
    Db::TransactionGuard tx(db);
    bool taken = false;
    if (fromPendingList) {
        // Testing for a free despatch and taking it are one statement, so a second user's attempt
        // matches no row. The CASE keeps a date that is already there.
        taken = Db::ExecCount(QStringLiteral("UPDATE despatch SET Despatcher = ?, Despatch_Date = CASE WHEN "
                                             "Despatch_Date IS NULL OR Despatch_Date = '' THEN ? ELSE Despatch_Date END "
                                             "WHERE Despatch_No = ? AND Status = 'Pending' AND (") +
                                  kFree + QStringLiteral(" OR Despatcher = ?)"),
                              {who.user, now, despatchNo, who.user}, db) == 1;
    }
    // Read after the attempt to take it, so a refusal is explained from the row as it now stands.
    // When there is no row, the result keeps its default, Missing.
    auto row = despatchRow(despatchNo, db);
    if (!row) {
        o.message = QStringLiteral("Despatch %1 could not be found.").arg(despatchNo);
        return o;
    }
    // The update matched nothing, for one of two reasons: the despatch is no longer pending, or
    // somebody else holds it. An administrator passes the second with taken still false, and the
    // holder's name stays in place. The refusals can return without a commit because nothing was
    // written.
    if (fromPendingList && !taken) {
        const QString status = Db::Text(row->value(QStringLiteral("Status"))).trimmed();
        if (status != QLatin1String("Pending")) {
            o.result = Opening::Result::Refused;
            o.message = QStringLiteral("Despatch %1 is no longer pending.").arg(despatchNo);
            return o;
        }
        if (!who.admin) {
            o.result = Opening::Result::Refused;
            o.message = QStringLiteral("This Sales Order is being processed by ") +
                        Db::Text(row->value(QStringLiteral("Despatcher")));
            return o;
        }
    }
    if (!taken) {
        // Opened without a hold (a completed despatch, or an administrator in another
        // user's): only the first opening's date is stored.
        if (Db::ExecCount(QStringLiteral("UPDATE despatch SET Despatch_Date = ? WHERE Despatch_No = ? AND "
                                         "(Despatch_Date IS NULL OR Despatch_Date = '')"),
                          {now, despatchNo}, db) == 1)
            row = despatchRow(despatchNo, db);
    } else {
        row = despatchRow(despatchNo, db);
    }
    tx.commit();
    o.result = Opening::Result::Opened;
    o.row = *row;
    return o;
}

bool ReleaseHold(qint64 despatchNo, const Actor &who, QSqlDatabase db)
{
    if (despatchNo <= 0) return false;
    // The administrator flag is bound as 1 or 0 and serves directly as a truth value. Requiring a
    // Despatcher that is not NULL makes a release of an already free despatch return false.
    return Db::ExecCount(QStringLiteral("UPDATE despatch SET Despatcher = NULL WHERE Despatch_No = ? AND Status = 'Pending' "
                                        "AND Despatcher IS NOT NULL AND (? OR Despatcher = ?)"),
                         {despatchNo, who.admin ? 1 : 0, who.user}, db) == 1;
}

bool MayWorkOn(qint64 despatchNo, const Actor &who, QSqlDatabase db)
{
    // An ordinary user does not pass on a free despatch, since a NULL Despatcher equals no name;
    // it has to be opened first. An administrator passes on any pending one.
    return Db::Scalar(QStringLiteral("SELECT 1 FROM despatch WHERE Despatch_No = ? AND Status = 'Pending' AND "
                                     "(? OR Despatcher = ?)"),
                      {despatchNo, who.admin ? 1 : 0, who.user}, db)
        .isValid();
}

QString NotHeldMessage()
{
    return QStringLiteral("This Despatch is no longer pending and held by you: nothing was changed.");
}

// ---- The record window ------------------------------------------------------------

QVariant DeliveryReference(qint64 invoiceNo, QSqlDatabase db)
{
    // Returned unconverted, so the caller can pass it back as the filled value of
    // SetDeliveryReference, with NULL kept apart from empty text.
    return Db::Scalar(QStringLiteral("SELECT Delivery_Reference FROM invoice WHERE Invoice_No = ?"), {invoiceNo}, db);
}

Outcome SetDeliveryReference(qint64 despatchNo, qint64 invoiceNo, const QVariant &filled, const QString &reference,
                             QSqlDatabase db)
{
    if (invoiceNo <= 0) return Outcome::NotFound(QString());
    WriteBack w(QStringLiteral("invoice"), QStringLiteral("Invoice_No"), invoiceNo,
                QStringLiteral("Invoice %1").arg(invoiceNo));
    // Ties the write to the despatch: an invoice number that has since been replaced on the
    // despatch, or belongs to another, matches no row.
    w.where(QStringLiteral("Invoice_No = (SELECT Invoice_No FROM despatch WHERE Despatch_No = ?)"), {despatchNo});
    // The filled value goes in as stored and also trimmed. The typed text is trimmed too, so
    // blanks around an unchanged reference make no difference between the two.
    w.set(QStringLiteral("Delivery_Reference"), filled, Db::Text(filled).trimmed(), reference.trimmed());
    Db::TransactionGuard tx(db);
    const Outcome written = w.run(db);
    if (!written) return written;
    tx.commit();
    return written;
}

Layout ItemLayout(const QString &status, bool isReturn)
{
    // A return keeps its layout whatever its status. For a sale, any status other than "Complete"
    // gives the pending layout.
    if (isReturn) return Layout::Return;
    return status.trimmed() == QLatin1String("Complete") ? Layout::CompletedSale : Layout::PendingSale;
}

QSqlQuery ItemListQuery(Layout layout, qint64 key, QSqlDatabase db)
{
    // StatusColumn and BatchCodeColumn hold positions in these SELECT lists, so change them
    // together. A completed sale is read by its order number and therefore lists the invoice lines
    // of the whole order, not just of one part despatch.
    switch (layout) {
    case Layout::PendingSale:
        return Db::Exec(QStringLiteral("SELECT Barcode_No, Manufacturer, Model_Name, Specification, Location, Grade, "
                                       "Condition, Status, Quantity, Despatch_Status, Batch_Code FROM stock_items "
                                       "WHERE Despatch_No = ? ORDER BY id"),
                        {key}, db);
    case Layout::CompletedSale:
        return Db::Exec(QStringLiteral("SELECT Barcode_No, Manufacturer, Model_Name, Specification, Quantity, Batch_Code "
                                       "FROM invoice_items WHERE Sales_Order_No = ? ORDER BY rowid"),
                        {key}, db);
    case Layout::Return:
        break;
    }
    return Db::Exec(QStringLiteral("SELECT Barcode_No, Manufacturer, Model_Name, Specification, Status, Quantity, Batch_Code "
                                   "FROM returned_items WHERE Return_No = ? ORDER BY rowid"),
                    {key}, db);
}

int StatusColumn(Layout layout)
{
    // Counted from 0 in the lists of ItemListQuery: Barcode_No is 0, so Status is 7 for a pending
    // sale and 4 for a return. The completed layout selects no status.
    return layout == Layout::PendingSale ? 7 : layout == Layout::Return ? 4 : -1;
}

int BatchCodeColumn(Layout layout)
{
    return layout == Layout::PendingSale ? 10 : layout == Layout::Return ? 6 : 5;
}

std::optional<QString> ItemNotes(const QString &barcode, QSqlDatabase db)
{
    const auto row = Db::FirstRow(QStringLiteral("SELECT Notes FROM stock_items WHERE Barcode_No = ?"), {barcode}, db);
    // Keeps a unit that does not exist apart from one that exists without notes.
    if (!row) return std::nullopt;
    return Db::Text(row->value(QStringLiteral("Notes")));
}

// ---- Picking ------------------------------------------------------------------------

QString MatchScan(const QList<PickLine> &lines, const QString &code)
{
    // Both codes of a line are tried before the next line, so an earlier batch code beats a later
    // barcode. With the lines A1 (batch B2) and B2 (batch C3), scanning B2 picks A1.
    for (const PickLine &l : lines) {
        if (l.barcode == code) return code;
        if (l.batchCode == code) return l.barcode;
    }
    return {};
}

QList<QuantityCheck> QuantityChecks(qint64 despatchNo, const QStringList &accepted, QSqlDatabase db)
{
    QList<QuantityCheck> out;
    for (int i = 0; i < accepted.size(); ++i) {
        const auto row = Db::FirstRow(QStringLiteral("SELECT Quantity, Manufacturer, Model_Name FROM stock_items "
                                                     "WHERE Barcode_No = ? AND Despatch_No = ?"),
                                      {accepted.at(i), despatchNo}, db);
        // Barcodes not on this despatch, and units without a quantity, need no confirmation and
        // are passed over.
        if (!row || row->value(QStringLiteral("Quantity")).isNull()) continue;
        const qint64 q = row->value(QStringLiteral("Quantity")).toLongLong();
        if (q <= 1) continue;
        QuantityCheck c;
        // Skipped barcodes leave gaps, so the index in the accepted list is kept. Quantities 1, 5
        // and 3 give two checks, with entries 1 and 2.
        c.entry = i;
        c.quantity = q;
        c.manufacturer = Db::Text(row->value(QStringLiteral("Manufacturer")));
        c.model = Db::Text(row->value(QStringLiteral("Model_Name")));
        c.prompt = QStringLiteral("Enter Quantity of %1 %2 %3").arg(c.manufacturer, c.model, accepted.at(i));
        out << c;
    }
    return out;
}

bool QuantityMatches(const QString &answer, qint64 quantity)
{
    // The number the answer begins with: whole part, then any fraction of zeros only.
    static const QRegularExpression lead(QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?"));
    // Every part of the pattern is optional, so it matches any answer; one without leading digits
    // yields empty captures and counts as 0.
    const auto m = lead.match(answer);
    QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) whole = QStringLiteral("0");
    // A fraction may hold zeros only: "7.00" can still equal 7, while "7.5" is refused instead of
    // rounded.
    if (!fraction.isEmpty() && fraction.count(QLatin1Char('0')) != fraction.size()) return false;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    const bool negative = m.captured(1) == QLatin1String("-") && whole != QLatin1String("0");
    // Compared as text, so a very long number cannot overflow. "007.00 pcs" is cut to "7" and
    // matches 7; "-0" counts as 0, but any other negative answer fails.
    return !negative && whole == QString::number(quantity);
}

QString WrongQuantityMessage(const QuantityCheck &check, const QString &answer)
{
    // The three texts are filled in by a single arg call, so a percent sign and digit inside a
    // name or the answer is not taken for a placeholder.
    return QStringLiteral("Quantities are incorrect!\r\nThere should be %1 of %2 %3 not %4")
        .arg(check.quantity)
        .arg(check.manufacturer, check.model, answer);
}

Outcome MarkPicked(qint64 despatchNo, bool isReturn, qint64 returnNo, const QStringList &accepted, const Actor &who,
                   QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    // Tested inside the transaction that does the marking, and for returns as well as sales, as
    // the hold sits on the despatch and not on the return.
    if (!MayWorkOn(despatchNo, who, db)) return Outcome::NotFound(NotHeldMessage(), Seams::Icon::Exclamation);
    for (const QString &barcode : accepted) {
        // The two kinds keep their lines in different tables. A return is found by its return
        // number, and a barcode that is not on it changes no row and raises no failure.
        if (isReturn)
            Db::Run(QStringLiteral("UPDATE returned_items SET Status = 'Picked' WHERE Return_No = ? AND Barcode_No = ?"),
                    {returnNo, barcode}, db);
        else
            Stock::MarkPicked(despatchNo, barcode, who.user, db);
    }
    tx.commit();
    return Outcome::Done();
}

} // namespace Despatch
