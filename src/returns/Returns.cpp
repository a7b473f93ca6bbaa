/*
 * Takes a return from its first row to its credit, with the database as the only state passed
 * between calls. NewReturn makes the row, CheckScan and RecordScan put sold units on it, and
 * CreditReturn turns the recorded items into a credit, its lines and a balance change. Edits to
 * the header go through writeBack, which compares what a window was filled with against what it
 * holds now. Functions that write several rows open a transaction guard and commit only on their
 * last step, so an early return leaves nothing committed. Refusals come back as outcomes with text
 * for the user.
 */
#include "returns/Returns.h"

#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "sales/SalesOrders.h"
#include "stock/CreditReturns.h"
#include "stock/unitplace/UnitPlace.h"

#include <functional>

namespace Returns {

namespace {

// Takes message, title and icon in the order callers vary them and reorders them for
// Outcome::Failed; the code is 0 for every refusal made here.
Outcome refused(const QString &message, const QString &title = QString(), Seams::Icon icon = Seams::Icon::None)
{
    return Outcome::Failed(0, message, icon, title);
}

// NULL, a missing column and text that is no number all become 0, so 0 means "no number" wherever
// this is used. The comparisons in CheckScan rely on that by testing for 0 before comparing.
qint64 number(const QVariant &v) { return v.isNull() ? 0 : v.toLongLong(); }
const QString OtherInvoice = QStringLiteral("This item was sold on a different Invoice to existing items on this Return Note.\r\n"
                                            "Please create a new Return Note for this item");
const QString NoSale = QStringLiteral("Cannot find corresponding Sales Order!");

// The sale a scanned unit came from: its own order, else the return's.
qint64 saleOf(qint64 returnNo, const QVariantMap &unit, QSqlDatabase db)
{
    // A unit sold on order 71 gives 71 whatever the return holds; a unit with 0 or NULL takes the
    // return's Sales_Order_No. If the return is missing or has no order either, the result is 0,
    // and the callers then look for an order with that number.
    const qint64 unitOrder = number(unit.value(QStringLiteral("Sales_Order_No")));
    return unitOrder != 0 ? unitOrder : number(ReturnRow(returnNo, db).value_or(QVariantMap()).value(QStringLiteral("Sales_Order_No")));
}

} // namespace

// The RMA number can default to the return's own number only after the insert has produced it,
// hence the second statement. With no RMA given, return 57 gets RMA_No 57; with 900 given, the
// update is skipped and 900 stays.
qint64 NewReturn(const QString &engineer, std::optional<qint64> rma, const QDateTime &when, QSqlDatabase db)
{
    // Covers both statements, so no other connection can see a return whose RMA_No is still
    // waiting to be filled in.
    Db::TransactionGuard tx(db);
    Db::Exec(QStringLiteral("INSERT INTO return_s (Return_Date, Engineer, Status, RMA_No) VALUES (?, ?, 'Pending', ?)"),
             {Dates::StoredDateTime(when), engineer, rma ? QVariant(*rma) : QVariant()}, db);
    // Must be read straight after the insert, before another insert on this connection replaces
    // it.
    const qint64 no = Db::LastInsertId(db);
    if (!rma) Db::Exec(QStringLiteral("UPDATE return_s SET RMA_No = Return_No WHERE Return_No = ?"), {no}, db);
    tx.commit();
    return no;
}

std::optional<QVariantMap> ReturnRow(qint64 returnNo, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM return_s WHERE Return_No = ?"), {returnNo}, db);
}

namespace {

// One write-back onto the return's row, in its own transaction; `columns` adds the
// columns this write takes from the boxes.
Outcome writeBack(qint64 returnNo, const Loaded<ReturnHeader> &loaded, const ReturnHeader &now, QSqlDatabase db,
                  const std::function<void(WriteBack &, const ReturnHeader &was, const ReturnHeader &now)> &columns)
{
    // An empty `loaded` means the window was never filled from a row, so there is nothing to
    // compare the edits with.
    if (loaded.isEmpty()) return Outcome::NotFound(QString());
    Db::TransactionGuard tx(db);
    WriteBack w(QStringLiteral("return_s"), QStringLiteral("Return_No"), returnNo, QStringLiteral("Return %1").arg(returnNo));
    // The callback only queues columns on `w`; nothing reaches the database until run(). It is
    // given the boxes as filled (`loaded.edits`) and as they are now, and the Status check below
    // needs its result to know whether there is anything to write.
    columns(w, loaded.edits, now);
    // A return completed elsewhere since the fill takes no more changes from this window.
    if (w.changesAnything()) w.check(QStringLiteral("Status"), loaded.row.value(QStringLiteral("Status")));
    // A refused write returns its own outcome and skips the commit.
    const Outcome written = w.run(db);
    if (written) tx.commit();
    return written;
}

// Surrounding spaces are accepted, but the rest must be a whole number: " 123 " gives 123, while
// "12a" and an empty box give an invalid QVariant. SetRma uses that invalid value as its test for
// refusal.
QVariant storedRma(const QString &typed)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

// Converts the typed text to the stored form, so that two spellings of the same moment compare
// equal in CorrectReturnDate. Text that does not parse gives an invalid QVariant.
QVariant storedDate(const QString &shown)
{
    const auto when = Dates::ParseTyped(shown);
    return when ? QVariant(Dates::StoredDateTime(*when)) : QVariant();
}

} // namespace

Outcome SaveHeader(qint64 returnNo, const Loaded<ReturnHeader> &loaded, const ReturnHeader &now, QSqlDatabase db)
{
    // The old and new text pass through the same trimming or quote stripping before they are
    // compared. Otherwise "C12" against "C12 " would count as an edit and be written.
    return writeBack(returnNo, loaded, now, db, [&](WriteBack &w, const ReturnHeader &was, const ReturnHeader &is) {
        w.set(QStringLiteral("Customer_No"), loaded.row, was.customerNo.trimmed(), is.customerNo.trimmed());
        w.set(QStringLiteral("Notes"), loaded.row, OstrevanBas::StripQuotes(was.notes), OstrevanBas::StripQuotes(is.notes));
        w.set(QStringLiteral("return_address"), loaded.row, was.address.trimmed(), is.address.trimmed());
        // The invoice box shows the sales order's invoice, which Save stores in place of what
        // the return held when filled; a box without a number keeps the stored invoice. The
        // user never types it, so an invoice stored elsewhere since stays and refuses nothing.
        const QVariant filledInvoice = loaded.row.value(QStringLiteral("Invoice_No"));
        if (is.invoiceNo && !SameStoredValue(filledInvoice, QVariant(*is.invoiceNo)))
            w.tidy(QStringLiteral("Invoice_No"), filledInvoice, QVariant(*is.invoiceNo));
    });
}

Outcome SetRma(qint64 returnNo, const Loaded<ReturnHeader> &loaded, const ReturnHeader &now, QSqlDatabase db)
{
    // Checked before writeBack, because an invalid value there would stand for an empty RMA number
    // instead of a typing mistake.
    if (!storedRma(now.rma).isValid())
        return refused(QStringLiteral("The RMA number must be a whole number."), QString(), Seams::Icon::Exclamation);
    return writeBack(returnNo, loaded, now, db, [&](WriteBack &w, const ReturnHeader &was, const ReturnHeader &is) {
        w.set(QStringLiteral("RMA_No"), loaded.row, storedRma(was.rma), storedRma(is.rma));
    });
}

Outcome CorrectReturnDate(qint64 returnNo, const Loaded<ReturnHeader> &loaded, const QString &typed, QSqlDatabase db)
{
    // Parsed here only to refuse bad text early; the value written is parsed again by storedDate.
    const auto when = Dates::ParseTyped(typed);
    if (!when) return refused(QStringLiteral("Please type the date as dd/mm/yyyy, with the time as hh:mm if wanted."),
                              QStringLiteral("Return Date"));
    // Starts from the boxes as they were filled, so the date is the only difference, and unsaved
    // edits in the window's other boxes are not involved.
    ReturnHeader now = loaded.edits;
    now.returnDate = typed;
    return writeBack(returnNo, loaded, now, db, [&](WriteBack &w, const ReturnHeader &was, const ReturnHeader &is) {
        w.set(QStringLiteral("Return_Date"), loaded.row, storedDate(was.returnDate), storedDate(is.returnDate));
    });
}

// Sets the status without conditions and without a transaction of its own. Once it is set,
// writeBack's Status check refuses changes from windows filled while the return was still pending.
void CompleteReturn(qint64 returnNo, QSqlDatabase db)
{
    Db::Exec(QStringLiteral("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?"), {returnNo}, db);
}

std::optional<qint64> InvoiceOfOrder(qint64 salesOrderNo, QSqlDatabase db)
{
    // An order may have several invoices; sorting by rowid makes the choice repeatable.
    const QVariant v = Db::Scalar(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ? ORDER BY rowid LIMIT 1"),
                                  {salesOrderNo}, db);
    // No row at all and a row whose Invoice_No is NULL are both reported as no invoice.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toLongLong();
}

// Reads only, so it can run before the user is asked anything and again inside RecordScan's
// transaction. The refusal starts as Failed in ScanCandidate and turns ok only at the end, so a
// new check that returns early must set its own message.
ScanCandidate CheckScan(qint64 returnNo, const QString &barcode, qint64 returnInvoice, QSqlDatabase db)
{
    ScanCandidate c;
    // Asked first, so that scanning the same barcode twice gets this message and not one from a
    // later check.
    if (Db::Scalar(QStringLiteral("SELECT 1 FROM returned_items WHERE Return_No = ? AND Barcode_No = ?"), {returnNo, barcode}, db).isValid()) {
        c.refusal = refused(QStringLiteral("This barcode already exists in this return."), QStringLiteral("Info"));
        return c;
    }
    const auto unit = Db::FirstRow(QStringLiteral("SELECT * FROM released_items WHERE Barcode_No = ?"), {barcode}, db);
    if (!unit) {
        c.refusal = refused(QStringLiteral("This Unit was not found in the Sold items database!"), QStringLiteral("Invalid Unit"),
                            Seams::Icon::Exclamation);
        return c;
    }
    const qint64 unitInvoice = number(unit->value(QStringLiteral("Invoice_No")));
    const qint64 unitOrder = number(unit->value(QStringLiteral("Sales_Order_No")));
    // The order test applies only when both numbers are known. A return on order 70 refuses a unit
    // from order 71, but a return that has no order yet accepts either, and RecordScan then stores
    // that unit's order for the scans that follow.
    const qint64 returnOrder = number(ReturnRow(returnNo, db).value_or(QVariantMap()).value(QStringLiteral("Sales_Order_No")));
    // Nothing writes a unit's invoice number, so the return's sales order decides too.
    if ((unitInvoice != 0 && unitInvoice != returnInvoice) || (returnOrder != 0 && unitOrder != 0 && unitOrder != returnOrder)) {
        c.refusal = refused(OtherInvoice);
        return c;
    }
    // A unit keeps the number of the return it was last marked with. Only another return that is
    // still 'Pending' blocks it, so a unit whose earlier return is complete can come back again.
    const qint64 onReturn = number(unit->value(QStringLiteral("Return_No")));
    if (onReturn != 0 && onReturn != returnNo &&
        Db::Scalar(QStringLiteral("SELECT 1 FROM return_s WHERE Return_No = ? AND Status = 'Pending'"), {onReturn}, db).isValid()) {
        c.refusal = refused(QStringLiteral("This unit is already on return %1, which is still pending.").arg(onReturn),
                            QStringLiteral("Invalid Unit"), Seams::Icon::Exclamation);
        return c;
    }
    c.unit = *unit;
    // For a unit that is not a quantity line, soldQuantity stays as read from the released row and
    // is not used to limit the scan.
    c.quantityLine = Db::Flag(unit->value(QStringLiteral("Multi_Item")));
    c.soldQuantity = number(unit->value(QStringLiteral("Quantity")));
    if (c.quantityLine) {
        // Over all its returns a sale gives back no more than it sold.
        const qint64 elsewhere = number(Db::Scalar(
            QStringLiteral("SELECT COALESCE(SUM(i.Quantity), 0) FROM returned_items i JOIN return_s s ON s.Return_No = i.Return_No "
                           "WHERE i.Barcode_No = ? AND i.Return_No <> ?"),
            {barcode, returnNo}, db));
        // With 5 sold and 3 on other returns, 2 are left and the scan goes on; with 5 on other
        // returns it is refused. When nothing is elsewhere, a sale of 0 passes here and is left to
        // CheckReturnedQuantity.
        if (elsewhere > 0 && c.soldQuantity - elsewhere < 1) {
            c.refusal = refused(QStringLiteral("All %1 of this sale are on other returns already.").arg(c.soldQuantity),
                                QStringLiteral("Invalid Unit"), Seams::Icon::Exclamation);
            return c;
        }
        // From here soldQuantity means what this return may still take, which is the limit
        // RecordScan passes to CheckReturnedQuantity.
        c.soldQuantity -= elsewhere;
    }
    c.refusal = Outcome::Done();
    return c;
}

// The order of the tests picks the message. Returned 3 of 2 is "more than sold"; 0 of 0 is "sold
// is zero"; 0 of 2 falls to the last line, as does a negative returned quantity.
Outcome CheckReturnedQuantity(qint64 returned, qint64 sold)
{
    if (returned >= 1 && returned <= sold && sold >= 1) return Outcome::Done();
    if (returned > sold)
        return refused(QStringLiteral("There are more items returned than items sold"), QString(), Seams::Icon::Exclamation);
    if (sold == 0) return refused(QStringLiteral("Quantity sold is zero!"), QString(), Seams::Icon::Exclamation);
    return refused(QStringLiteral("Quantity returned is zero!"), QString(), Seams::Icon::Exclamation);
}

Outcome CheckScanSale(qint64 returnNo, const ScanCandidate &c, QSqlDatabase db)
{
    // Uses the same saleOf rule as RecordScan, so the early answer and the recorded order agree as
    // long as the rows have not changed in between.
    if (Db::Scalar(QStringLiteral("SELECT 1 FROM sales_order WHERE Sales_Order_No = ?"), {saleOf(returnNo, c.unit, db)}, db).isValid())
        return Outcome::Done();
    return refused(NoSale);
}

ScanResult RecordScan(qint64 returnNo, const QString &barcode, qint64 returnInvoice, qint64 quantity,
                      const QString &faultText, QSqlDatabase db)
{
    ScanResult r;
    Db::TransactionGuard tx(db);
    // The earlier CheckScan may be out of date by now, since the user can have been asked for a
    // quantity or a fault in the meantime. The row read here is the one used for all that follows.
    const ScanCandidate c = CheckScan(returnNo, barcode, returnInvoice, db);
    if (!c.refusal.ok()) {
        r.outcome = c.refusal;
        return r;
    }
    // Looked at again here: another return of the same sale may have taken its share meanwhile.
    if (const Outcome fits = CheckReturnedQuantity(quantity, c.soldQuantity); c.quantityLine && !fits.ok()) {
        r.outcome = fits;
        return r;
    }
    // Customer and sales person come from this order, not from the return, so the return takes
    // over the customer of the sale.
    r.salesOrderNo = saleOf(returnNo, c.unit, db);
    const auto order = Db::FirstRow(QStringLiteral("SELECT Sales_Person, Customer_No FROM sales_order WHERE Sales_Order_No = ?"),
                                    {r.salesOrderNo}, db);
    if (!order) {
        r.outcome = refused(NoSale);
        return r;
    }
    r.customerNo = Db::Text(order->value(QStringLiteral("Customer_No")));
    r.salesPerson = Db::Text(order->value(QStringLiteral("Sales_Person")));

    // COALESCE keeps the invoice already on the return when returnInvoice is 0, which is passed as
    // NULL. The other columns are overwritten on each scan; CheckScan has already ruled out an
    // order that conflicts with the one stored.
    Db::Exec(QStringLiteral("UPDATE return_s SET Customer_No = ?, Despatch_No = ?, Sales_Order_No = ?, "
                            "Invoice_No = COALESCE(?, Invoice_No) WHERE Return_No = ?"),
             {r.customerNo, number(c.unit.value(QStringLiteral("Despatch_No"))), r.salesOrderNo,
              returnInvoice != 0 ? QVariant(returnInvoice) : QVariant(), returnNo},
             db);
    // New text is joined directly to the unit's earlier report, so any separator must be part of
    // faultText. With no new text, MarkReturned gets nullopt and the returned item gets an empty
    // report.
    const QString fault = faultText.isEmpty() ? QString() : Db::Text(c.unit.value(QStringLiteral("Fault_Report"))) + faultText;
    // Failing here also drops the header update above, because the transaction is not committed.
    const bool marked = Stock::MarkReturned(returnNo, barcode, faultText.isEmpty() ? std::nullopt : std::optional<QString>(fault), db);
    if (!marked) {
        r.outcome = refused(QStringLiteral("This unit has just been put on another return."), QStringLiteral("Invalid Unit"),
                            Seams::Icon::Exclamation);
        return r;
    }
    // The row count tells a new row from a conflict: ON CONFLICT DO NOTHING raises no error, it
    // just inserts 0 rows. Manufacturer, model, price and batch are copied from the released row,
    // and CreditReturn later works from these copies.
    const int added = Db::ExecCount(
        QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Fault_Report, Manufacturer, Model_Name, Specification, "
                       "Customer_No, Sales_Price, Quantity, Batch_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
        {returnNo, barcode, fault, Db::Text(c.unit.value(QStringLiteral("Manufacturer"))).trimmed(),
         Db::Text(c.unit.value(QStringLiteral("Model_Name"))).trimmed(), Db::Text(c.unit.value(QStringLiteral("Specification"))).trimmed(),
         r.customerNo, c.unit.value(QStringLiteral("Sales_Price")), quantity, c.unit.value(QStringLiteral("Batch_Code"))},
        db);
    if (added != 1) {
        r.outcome = refused(QStringLiteral("This barcode already exists in this return."), QStringLiteral("Info"));
        return r;
    }
    tx.commit();
    r.outcome = Outcome::Done();
    return r;
}

// An empty string means the unit exists without a report; nullopt means that it is in neither
// table.
std::optional<QString> UnitFaultReport(const QString &barcode, QSqlDatabase db)
{
    for (const char *table : {"released_items", "stock_items"}) {
        // A table name cannot be a bound parameter, so it is filled in from the fixed list above,
        // while the barcode is still bound.
        const auto row = Db::FirstRow(QStringLiteral("SELECT Fault_Report FROM %1 WHERE Barcode_No = ?").arg(QLatin1String(table)), {barcode}, db);
        if (row) return Db::Text(row->value(QStringLiteral("Fault_Report"))).trimmed();
    }
    return std::nullopt;
}

// Tax is taken from the rounded net, so the printed figures add up. Items of 99.99 and carriage of
// 10.00 at 20 percent give tax 20.00 (from 19.998), carriage tax 2.00 and gross 131.99.
CreditAmounts ComputeCredit(Currency itemsTotal, Currency carriage, Currency ratePercent)
{
    CreditAmounts a;
    a.net = RoundCurrency(itemsTotal, 2);
    const Currency hundred = Currency::fromUnits(100);
    // Rate and hundred are both passed as raw values, so their common scale cancels out and only
    // the ratio counts.
    a.tax = ShareOf(a.net, ratePercent.raw(), hundred.raw(), 2);
    a.carriageNet = RoundCurrency(carriage, 2);
    a.carriageTax = ShareOf(a.carriageNet, ratePercent.raw(), hundred.raw(), 2);
    a.gross = a.net + a.tax + a.carriageNet + a.carriageTax;
    return a;
}

// Column 0 of the list holds the code and column 1 the rate; the first matching row wins. An empty
// code never matches, even if the list has a blank row.
std::optional<Currency> TaxRate(const QString &taxCode)
{
    const LookupList &list = OstrevanBas::TaxCodeList;
    for (int row = 0; row < list.rowCount(); ++row)
        if (list.text(0, row).trimmed() == taxCode && !taxCode.isEmpty()) return Currency::parse(list.text(1, row));
    return std::nullopt;
}

CreditResult CreditReturn(qint64 returnNo, qint64 rma, std::optional<Currency> carriage, const QDate &today, QSqlDatabase db)
{
    CreditResult r;
    Db::TransactionGuard tx(db);
    const auto ret = ReturnRow(returnNo, db);
    if (!ret) {
        r.outcome = refused(QStringLiteral("This item cannot be found in the Returned Items database!"), QStringLiteral("Invalid Request"));
        return r;
    }
    const QList<QVariantMap> items = Db::Rows(QStringLiteral("SELECT * FROM returned_items WHERE Return_No = ? ORDER BY rowid"), {returnNo}, db);
    if (items.isEmpty()) {
        r.outcome = refused(QStringLiteral("There are no Items returned to Credit against!"), QStringLiteral("Invalid Request"),
                            Seams::Icon::Exclamation);
        return r;
    }
    // Gives the usual answer for a second credit; the row count after the insert below handles a
    // conflict that this query did not see.
    if (Db::Scalar(QStringLiteral("SELECT 1 FROM credits WHERE Return_No = ?"), {returnNo}, db).isValid()) {
        r.outcome = refused(QStringLiteral("This return has already been credited."), QStringLiteral("Invalid Request"),
                            Seams::Icon::Exclamation);
        return r;
    }
    // One customer for the credit, the balance and the export: the return's own.
    const QString customer = Db::Text(ret->value(QStringLiteral("Customer_No"))).trimmed();
    if (customer.isEmpty()) {
        r.outcome = refused(QStringLiteral("This return has no customer: choose the customer and Save before crediting."),
                            QStringLiteral("Invalid Request"), Seams::Icon::Exclamation);
        return r;
    }
    // The order is optional here: without one, sales person and tax code stay empty, TaxRate finds
    // nothing and the credit is calculated at a zero rate.
    const qint64 orderNo = number(ret->value(QStringLiteral("Sales_Order_No")));
    const auto order = Db::FirstRow(QStringLiteral("SELECT Sales_Person, Tax_Code FROM sales_order WHERE Sales_Order_No = ?"), {orderNo}, db);
    const QString salesPerson = order ? Db::Text(order->value(QStringLiteral("Sales_Person"))).trimmed() : QString();
    const QString taxCode = order ? Db::Text(order->value(QStringLiteral("Tax_Code"))).trimmed() : QString();

    // Two at 12.50 and one at 9.99 make 34.99. The description gets one line per item row with the
    // price of a single unit, not the row's value.
    Currency total;
    QString description;
    for (const QVariantMap &item : items) {
        const Currency price = Currency::fromVariant(item.value(QStringLiteral("Sales_Price")));
        total += price * number(item.value(QStringLiteral("Quantity")));
        description += Db::Text(item.value(QStringLiteral("Model_Name"))).trimmed() + QLatin1Char('\t') + price.toDbText() + QStringLiteral("\r\n");
    }
    const CreditAmounts a = ComputeCredit(total, carriage.value_or(Currency()), TaxRate(taxCode).value_or(Currency()));

    // Comes before the credit but in the same transaction, so the return is not left complete if a
    // later step refuses.
    Db::Exec(QStringLiteral("UPDATE return_s SET Status = 'Complete' WHERE Return_No = ?"), {returnNo}, db);
    const int inserted = Db::ExecCount(
        QStringLiteral("INSERT INTO credits (Return_No, RMA_No, Status, Credit_Date, Customer_No, Sales_Person, Despatch_No, "
                       "Sales_Order_No, Tax_Code, Net, Tax, Carriage_Net, Carriage_Tax, Gross, Description) "
                       "VALUES (?, ?, 'Complete', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
        {returnNo, rma, Dates::StoredDate(today), customer, salesPerson, number(ret->value(QStringLiteral("Despatch_No"))), orderNo,
         taxCode, a.net.toString(2), a.tax.toString(2), a.carriageNet.toString(2), a.carriageTax.toString(2), a.gross.toString(2),
         description},
        db);
    if (inserted != 1) {
        r.outcome = refused(QStringLiteral("This return has already been credited."), QStringLiteral("Invalid Request"),
                            Seams::Icon::Exclamation);
        return r;
    }
    // Read before the balance and line writes, since a later insert would change the last id. The
    // credit lines are tied to the credit by this number.
    r.creditNo = Db::LastInsertId(db);
    // Negated because a credit lowers what the customer owes: a gross of 131.99 changes the
    // balance by -131.99. A zero gross skips the call, and with it the refusal for a customer that
    // is not found.
    if (!a.gross.isZero() && !Sales::ChangeCustomerBalance(customer, -a.gross, db)) {
        r.outcome = refused(QStringLiteral("Customer %1 could not be found: nothing has been credited.").arg(customer),
                            QStringLiteral("Invalid Request"), Seams::Icon::Exclamation);
        return r;
    }
    // Repeats the price times quantity of the total above, so the Values of the lines add up to
    // the net before rounding. Change both loops together.
    for (const QVariantMap &item : items) {
        const Currency price = Currency::fromVariant(item.value(QStringLiteral("Sales_Price")));
        const qint64 q = number(item.value(QStringLiteral("Quantity")));
        Db::Exec(QStringLiteral("INSERT INTO credit_items (Credit_No, Barcode_No, Manufacturer, Model_Name, Unit_Price, Sales_Price, "
                                "Quantity, [Value]) VALUES (?, ?, ?, ?, '0', ?, ?, ?)"),
                 {r.creditNo, Db::Text(item.value(QStringLiteral("Barcode_No"))).trimmed(), item.value(QStringLiteral("Manufacturer")),
                  item.value(QStringLiteral("Model_Name")), price.toDbText(), q, (price * q).toDbText()},
                 db);
    }
    // Runs once the lines are in place and on the same connection, so it can see them before the
    // commit. Its own outcome is handed back on failure, and the whole credit is dropped.
    const Outcome margin = Stock::CreditMargin(r.creditNo, db);
    if (!margin) {
        r.outcome = margin;
        return r;
    }
    tx.commit();
    r.outcome = Outcome::Done();
    return r;
}

} // namespace Returns
