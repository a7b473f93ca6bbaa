/*
 * Holds the rules for reading and changing sales orders: who may change one, its header, charges,
 * lines and totals, its deletion, its invoice and the order lists. The edits of an order or its
 * lines open a transaction, ask OrderAccess inside it, write, and commit last, so an early return
 * commits nothing. Window edits are compared with the row and boxes as they were loaded, and
 * WriteOrderEdits hands back a new loaded state for the next edit to start from. Totals are
 * recomputed from the stored lines and stored charges after a change.
 */
#include "sales/SalesOrders.h"

#include "data/AppError.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "sales/CardDetails.h"
#include "stock/QuantityLine.h"
#include "stock/unitplace/UnitPlace.h"

#include <array>

namespace Sales {

namespace {

using OstrevanBas::CurrentUser;

Currency R(Currency x) { return RoundCurrency(x, 2); }

// Empty text is stored as null, so a cleared box and one never filled look the same in the table.
QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

Outcome refused(const Access &a)
{
    // Only the no-longer-pending case has words; the other refusals come back as a failure without
    // a message.
    if (a.refusal == Refusal::NotPending) return Outcome::Failed(0, NotPendingMessage(), Seams::Icon::Exclamation);
    return Outcome::Failed();
}

} // namespace

// ---- The owner rule ---------------------------------------------------------------

Access OrderAccess(qint64 orderNo, bool requirePending, QSqlDatabase db)
{
    // The tests run in a fixed order and the first that fails gives the refusal, so a caller sees
    // one reason even when several apply.
    Access a;
    if (orderNo < 1) {
        a.refusal = Refusal::NoOrder;
        return a;
    }
    const auto row = Db::FirstRow(QStringLiteral("SELECT Status, Sales_Person FROM sales_order WHERE Sales_Order_No = ?"),
                                  {orderNo}, db);
    if (!row) {
        a.refusal = Refusal::Missing;
        return a;
    }
    a.status = Db::Text(row->value(QStringLiteral("Status"))).trimmed();
    a.salesPerson = Db::Text(row->value(QStringLiteral("Sales_Person"))).trimmed();
    // An administrator may change other people's orders but still needs the right to sell and a
    // user name. Status and salesPerson are already filled in, even when access is refused here.
    if (!OstrevanBas::CanSell || CurrentUser.isEmpty()) a.refusal = Refusal::NoRight;
    else if (!OstrevanBas::IsAdmin && a.salesPerson != CurrentUser) a.refusal = Refusal::NotOwner;
    else if (requirePending && a.status.compare(QLatin1String("Pending"), Qt::CaseInsensitive) != 0)
        a.refusal = Refusal::NotPending;
    return a;
}

QString NotPendingMessage() { return QStringLiteral("This Sales Order is no longer pending and cannot be changed."); }

// ---- New order and header ---------------------------------------------------------

NewOrder NewSalesOrder(QSqlDatabase db)
{
    NewOrder n;
    n.orderDate = Dates::StoredDateTime(Seams::Now());
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Order_Date, Sales_Person, Status) VALUES (?, ?, 'Pending')"),
             {n.orderDate, CurrentUser}, db);
    // Read straight after the insert on the same connection, as the number belongs to the last row
    // inserted there.
    n.number = Db::LastInsertId(db);
    return n;
}

std::optional<QVariantMap> OrderRow(qint64 orderNo, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM sales_order WHERE Sales_Order_No = ?"), {orderNo}, db);
}

// ---- Totals -----------------------------------------------------------------------

Totals RecomputeTotals(qint64 orderNo, const OrderCharges &charges, bool *stored, QSqlDatabase db)
{
    // Set to false first, so every early return below reports that nothing was written.
    if (stored) *stored = false;
    // These totals use the caller's charges and are for showing only; what gets stored is worked
    // out further down from the order's own charges.
    Totals shown = ComputeTotals(StoredLineValues(orderNo, db), charges);
    // Asked first without the write lock: a view by another user must not take it.
    if (!OrderAccess(orderNo, true, db).allowed() || HasLinesOutOfStock(orderNo, db)) return shown;
    Db::TransactionGuard tx(db);
    // Asked again inside the transaction, because the order may have changed hands, status or
    // lines since the first look.
    if (!OrderAccess(orderNo, true, db).allowed() || HasLinesOutOfStock(orderNo, db)) return shown;
    // With a carriage of 10 stored and 15 in the caller's box, the order is stored with totals for
    // 10 while the caller is given totals for 15.
    OrderCharges kept;
    if (!Stock::StoredCharges(orderNo, kept, db)) return shown;
    const QList<LineValue> lines = StoredLineValues(orderNo, db);
    const bool written = WriteTotals(orderNo, kept, ComputeTotals(lines, kept), db);
    tx.commit();
    if (stored) *stored = written;
    // Uses the lines read inside the transaction, so the figures shown and stored differ only by
    // the charges.
    return ComputeTotals(lines, charges);
}

// ---- The window's edits onto the order ----------------------------------------------

namespace {

// A typed amount as the totals store it ("15.00" is "15"; no number is 0).
QString storedAmount(const QString &typed) { return Currency::parse(typed).value_or(Currency()).toDbText(); }

// Paired by position with the array cardValues returns; the two must keep the same order and
// length.
const char *const kCardColumns[] = {"Card_Type", "Card_Holder", "Issue_No", "Valid_Date", "Expire_Date", "Issuing_Bank"};

std::array<QString, 6> cardValues(const std::optional<CardEntry> &card)
{
    // No card gives six empty texts, so a card entered for the first time counts as changed in
    // each field filled.
    if (!card) return {};
    return {card->cardType, card->holder.trimmed(), card->issueNo, card->validFrom, card->expires, card->bank};
}

// The columns of one step, each written with the same value the step always wrote:
// guarded when the user changed its box, else tidied into the step's form.
class OrderColumns {
public:
    // Both are held by reference, so the WriteBack and the row must outlive this object.
    OrderColumns(WriteBack &w, const QVariantMap &row) : m_w(w), m_row(row) {}
    void set(const char *column, const QVariant &atFill, const QVariant &now)
    {
        const QString c = QString::fromLatin1(column);
        // Nothing more is needed when the change was taken as the user's, or when the row already
        // holds the value.
        if (m_w.set(c, m_row, atFill, now) || SameStoredValue(m_row.value(c), now)) return;
        m_w.tidy(c, m_row.value(c), now);
        // Remembered so that wrote() can later tell this step's tidying from a value someone else
        // left.
        m_tidied.insert(c, now);
    }
    // The card number: the stored digits change only when the number was typed again.
    void setTyped(const char *column, const QVariant &now)
    {
        const QString c = QString::fromLatin1(column);
        // The row's own value stands in for the value at fill, so a typed number counts as a
        // change whenever it differs from the one loaded.
        m_w.set(c, m_row, m_row.value(c), now);
    }
    // Whether the step wrote the stored value of the column.
    bool wrote(const QString &column, const QVariant &stored) const
    {
        // A tidied column counts only while the stored value equals the tidied one; a different
        // value there did not come from this step.
        return m_w.writes(column) || (m_tidied.contains(column) && SameStoredValue(m_tidied.value(column), stored));
    }

private:
    WriteBack &m_w;
    const QVariantMap &m_row;
    QVariantMap m_tidied;
};

void addCustomer(OrderColumns &c, const OrderHeader &was, const OrderHeader &now)
{
    // Trimmed on both sides, so blanks around the number are not taken for a change of customer.
    c.set("Customer_No", was.customerNo.trimmed(), now.customerNo.trimmed());
    c.set("Delivery_Address", was.deliveryAddress, now.deliveryAddress);
    // The space a pick puts into empty notes is its own tidying, no change of the user's.
    const bool spaced = was.notes.trimmed().isEmpty() && now.notes.trimmed().isEmpty();
    // Giving the new text for both values makes the pair equal, which is how the space passes as
    // tidying.
    c.set("Notes", spaced ? now.notes : was.notes, now.notes);
}

void addCharges(OrderColumns &c, const OrderCharges &was, const OrderCharges &now, bool amounts)
{
    c.set("Tax_Code", was.salesTaxCode, now.salesTaxCode);
    c.set("CarrTax_Code", was.carrTaxCode, now.carrTaxCode);
    // An order with a line out of stock keeps its amounts, as it keeps its totals.
    if (!amounts) return;
    // Both sides are brought to the stored form first, so typing 15.00 over 15 is no change.
    c.set("Carriage_Net", storedAmount(was.carriageText), storedAmount(now.carriageText));
    c.set("Surcharge_Percent", storedAmount(was.surchargePercentText), storedAmount(now.surchargePercentText));
}

void addHeader(OrderColumns &c, qint64 orderNo, const OrderHeader &was, const OrderHeader &now, bool save)
{
    // An emptied address box leaves the stored address alone, on Save as well as on the hand-over.
    if (!now.deliveryAddress.trimmed().isEmpty())
        c.set("Delivery_Address", was.deliveryAddress.trimmed(), now.deliveryAddress.trimmed());
    // The hand-over keeps the stored notes when the box is empty; Save empties them.
    if (save || !now.notes.trimmed().isEmpty())
        c.set("Notes", textOrNull(was.notes.trimmed()), textOrNull(now.notes.trimmed()));
    c.set("Currency", was.currency, now.currency);
    c.set("Sales_Person", was.salesPerson, now.salesPerson);
    c.set("Customer_No", was.customerNo, now.customerNo);
    c.set("Payment_Type", was.paymentType.trimmed(), now.paymentType.trimmed());
    // The hand-over ends here; the reference, the card columns and the security code are touched
    // by Save alone.
    if (!save) return;
    auto reference = [orderNo](const OrderHeader &h) {
        // A blank reference stands for the order number, so order 1042 gets 1042. Applied to both
        // the old and the new header, a box left blank is not seen as changed.
        return h.refNo.trimmed().isEmpty() ? QString::number(orderNo) : h.refNo.trimmed();
    };
    c.set("Ref_No", reference(was), reference(now));
    if (now.card) {
        const auto before = cardValues(was.card), typed = cardValues(now.card);
        // A card field left empty keeps what is stored; the columns are emptied only when the
        // payment is not by card.
        for (size_t i = 0; i < typed.size(); ++i)
            if (!typed[i].isEmpty()) c.set(kCardColumns[i], before[i], typed[i]);
        // The stored digits change only when the number was typed again.
        if (now.card->typedNumber) c.setTyped("Card_Details", textOrNull(MaskCardNumber(*now.card->typedNumber)));
    } else {
        // Not a card payment: the card columns are cleared.
        for (const char *column : kCardColumns) c.set(column, QVariant(), QVariant());
        // Null as both old and new value means no change by the user, so the clearing goes in as
        // tidying.
        c.set("Card_Details", QVariant(), QVariant());
    }
    // Never stored.
    c.set("Security_Code", QVariant(), QVariant());
}

} // namespace

LoadedOrder OrderAsLoaded(qint64 orderNo, const OrderEdits &edits, QSqlDatabase db)
{
    // An order that is gone gives an empty row, not an error.
    return {OrderRow(orderNo, db).value_or(QVariantMap()), edits};
}

Outcome WriteOrderEdits(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now, OrderWrite what,
                        LoadedOrder *after, QSqlDatabase db)
{
    WriteBack w(QStringLiteral("sales_order"), QStringLiteral("Sales_Order_No"), orderNo,
                QStringLiteral("Sales Order %1").arg(orderNo));
    // Part of the statement itself: an order that has left pending matches no row, and the
    // NotFound that follows is turned into the pending message below.
    w.where(QStringLiteral("Status = 'Pending'"));
    const QVariantMap storedBefore = OrderRow(orderNo, db).value_or(QVariantMap());
    // A copy, because the notes may be replaced in it and the caller's loaded state must stay as
    // it was.
    LoadedOrder base = loaded;
    // Notes that fill the box empty (none, or a pick's space) are one to the user: which
    // of them another workstation left is no change of theirs to refuse over.
    const QString notes = QStringLiteral("Notes");
    auto blank = [](const QVariant &v) { return Db::Text(v).trimmed().isEmpty(); };
    // Both rows must really have the column, as a missing order gives an empty map. The stored
    // blank then replaces the loaded one, so a null against a single space does not count as a
    // conflict.
    if (base.row.contains(notes) && storedBefore.contains(notes) && blank(base.row.value(notes)) &&
        blank(storedBefore.value(notes)))
        base.row.insert(notes, storedBefore.value(notes));
    // Refers to base.row, so base has to be final before this line.
    OrderColumns columns(w, base.row);
    const OrderHeader &was = base.edits.header;
    if (what == OrderWrite::Customer) {
        addCustomer(columns, was, now.header);
    } else {
        // Charges writes the charges alone; the hand-over and Save write the header first and then
        // the charges, all in one statement run below.
        if (what != OrderWrite::Charges) addHeader(columns, orderNo, was, now.header, what == OrderWrite::Save);
        addCharges(columns, base.edits.charges, now.charges, !HasLinesOutOfStock(orderNo, db));
    }
    const Outcome written = w.run(db);
    if (written.kind == Outcome::Kind::NotFound)
        return Outcome::Failed(0, NotPendingMessage(), Seams::Icon::Exclamation);
    if (!written) return written;
    // The totals follow what is stored now, whatever another workstation stored.
    if (const Outcome totals = Stock::StoreOrderTotals(orderNo, db); !totals) return totals;
    // Filled only after the write and the totals succeeded, so a failed step leaves the caller's
    // state untouched.
    if (after) {
        *after = base;
        const QVariantMap stored = OrderRow(orderNo, db).value_or(QVariantMap());
        // Only columns this step wrote move to their stored value. The others keep the value
        // loaded earlier, so a change from another workstation can still be noticed when the user
        // edits that column.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            if (columns.wrote(it.key(), it.value())) after->row.insert(it.key(), it.value());
        switch (what) {
        case OrderWrite::Customer:
            after->edits.header.customerNo = now.header.customerNo;
            after->edits.header.deliveryAddress = now.header.deliveryAddress;
            // Notes another workstation stored over a space not written are what the box shows.
            after->edits.header.notes = columns.wrote(notes, stored.value(notes)) ||
                                                Db::Text(stored.value(notes)).trimmed() == now.header.notes.trimmed()
                                            ? now.header.notes
                                            : Db::Text(stored.value(notes)).trimmed();
            // Taken as stored in either case, because the notes text above was chosen to match
            // what is stored now.
            after->row.insert(notes, stored.value(notes));
            break;
        case OrderWrite::Charges: {
            // The boxes show the charges stored now: this user's, and another's kept.
            OrderCharges shown = now.charges;
            if (Stock::StoredCharges(orderNo, shown, db)) {
                // The payment type stays the window's own, as this step does not write it.
                shown.paymentType = now.charges.paymentType;
                after->edits.charges = shown;
                // The row must move together with the boxes: a box showing another user's stored
                // charge with an old row behind it would make the next edit look like a conflict.
                for (const char *c : {"Tax_Code", "CarrTax_Code", "Carriage_Net", "Surcharge_Percent"})
                    after->row.insert(QString::fromLatin1(c), stored.value(QString::fromLatin1(c)));
            } else {
                after->edits.charges = now.charges;
            }
            break;
        }
        case OrderWrite::HandOver:
        // These steps take over the boxes as a whole, so the window's present edits become the new
        // starting point.
        case OrderWrite::Save: after->edits = now; break;
        }
    }
    return Outcome::Done();
}

// ---- Customer and Save ------------------------------------------------------------

Outcome SetOrderCustomer(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now, LoadedOrder *after,
                         QSqlDatabase db)
{
    // With no order open there is nothing to write, and that is no error.
    if (orderNo < 1) return Outcome::Done();
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refused(a);
    if (const Outcome out = WriteOrderEdits(orderNo, loaded, now, OrderWrite::Customer, after, db); !out) return out;
    tx.commit();
    return Outcome::Done();
}

Outcome StoreOrderCharges(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now, LoadedOrder *after,
                          QSqlDatabase db)
{
    // Asked first without the write lock: a view by another user must not take it.
    if (!OrderAccess(orderNo, true, db).allowed() || HasLinesOutOfStock(orderNo, db)) return Outcome::Done();
    Db::TransactionGuard tx(db);
    // A user who may only look, or an order with a line out of stock, gets Done with nothing
    // written and `after` unchanged.
    if (!OrderAccess(orderNo, true, db).allowed() || HasLinesOutOfStock(orderNo, db)) return Outcome::Done();
    if (const Outcome out = WriteOrderEdits(orderNo, loaded, now, OrderWrite::Charges, after, db); !out) return out;
    tx.commit();
    return Outcome::Done();
}

Outcome SaveOrder(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    // Handled before refused(), which has no words for a missing order.
    if (a.refusal == Refusal::Missing || a.refusal == Refusal::NoOrder)
        return Outcome::NotFound(QStringLiteral("This Sales Order does not exist!"), Seams::Icon::Exclamation,
                                 QStringLiteral("Invalid Number"));
    if (!a.allowed()) return refused(a);
    if (const Outcome out = WriteOrderEdits(orderNo, loaded, now, OrderWrite::Save, nullptr, db); !out) return out;
    const OrderHeader &h = now.header;
    // Runs after the order's own write and before the commit, so the contact's notes change only
    // together with the order. Blank notes leave the contact as it is.
    if (!h.customerNotes.trimmed().isEmpty())
        Db::Exec(QStringLiteral("UPDATE Contacts SET Notes = ? WHERE IDREF = ?"),
                 {h.customerNotes.trimmed(), OstrevanBas::ContactIdRef(h.customerNo, QStringLiteral("Customer"))}, db);
    tx.commit();
    return Outcome::Done();
}

// ---- Lines ------------------------------------------------------------------------

const QStringList &OrderItemColumns()
{
    // OrderItems builds its SELECT from this list, so a name added here must be a column of
    // stock_items and then appears in each line's map.
    static const QStringList cols{QStringLiteral("Multi_Item"),    QStringLiteral("Barcode_No"),
                                  QStringLiteral("Manufacturer"),  QStringLiteral("Model_Name"),
                                  QStringLiteral("Specification"), QStringLiteral("Unit_Price"),
                                  QStringLiteral("Sales_Price"),   QStringLiteral("Quantity"),
                                  QStringLiteral("Supplier_No")};
    return cols;
}

QList<QVariantMap> OrderItems(qint64 orderNo, QSqlDatabase db)
{
    return Db::Rows(QStringLiteral("SELECT ") + OrderItemColumns().join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM stock_items WHERE Sales_Order_No = ? ORDER BY id"),
                    {orderNo}, db);
}

Outcome DeleteItems(qint64 orderNo, const QStringList &barcodes, const OrderCharges &charges, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refused(a);
    // Blank entries are dropped and the rest trimmed before the stock function sees them.
    QStringList lines;
    for (const QString &raw : barcodes)
        if (!raw.trimmed().isEmpty()) lines << raw.trimmed();
    const Stock::OffOrder off = Stock::TakeOffOrder(orderNo, lines, false, db);
    if (!off.outcome) return off.outcome;
    QStringList missing;
    // A line already gone does not stop the others from being taken off; it is named in the
    // message of a successful outcome.
    for (const QString &b : off.notOnOrder) missing << QStringLiteral("This Item - %1 - is no longer on this order.").arg(b);
    RecomputeTotals(orderNo, charges, nullptr, db);
    tx.commit();
    return Outcome::Done(missing.join(QStringLiteral("\r\n")), Seams::Icon::Exclamation);
}

QString ItemRecordName(qint64 orderNo, const QString &barcode)
{
    return QStringLiteral("Item %1 on Sales Order %2").arg(barcode.trimmed()).arg(orderNo);
}

namespace {

// A line of the order as the grid showed it, for one of its cells to be written back.
WriteBack lineWriteBack(qint64 orderNo, const QString &barcode)
{
    WriteBack w(QStringLiteral("stock_items"), QStringLiteral("Barcode_No"), barcode.trimmed(),
                ItemRecordName(orderNo, barcode));
    // The barcode alone would still find a unit that has moved to another order; with this
    // condition such a unit counts as gone.
    w.where(QStringLiteral("Sales_Order_No = ?"), {orderNo});
    return w;
}

QString lineBarcode(const QVariantMap &line) { return Db::Text(line.value(QStringLiteral("Barcode_No"))).trimmed(); }

// One cell's write: the owner rule, the check `before` it (if any), the guarded
// statement, then the step that writes the cell (if any). A line gone is NotFound with
// nothing to say.
Outcome writeLine(qint64 orderNo, WriteBack &w, QSqlDatabase db, const std::function<Outcome()> &before = {},
                  const std::function<Outcome()> &then = {})
{
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refused(a);
    // The order matters: `before` can refuse while nothing is written, the guarded statement
    // proves the line is as it was shown, and `then` builds on that. The first step that does not
    // succeed ends the run without the commit.
    for (const auto &step : {before, std::function<Outcome()>([&] { return w.run(db); }), then}) {
        if (!step) continue;
        const Outcome done = step();
        // Whatever text the step gave is dropped, leaving each caller to decide what a missing
        // line means.
        if (done.kind == Outcome::Kind::NotFound) return Outcome::NotFound(QString());
        if (!done) return done;
    }
    tx.commit();
    return Outcome::Done();
}

Outcome updateLineColumn(qint64 orderNo, const QVariantMap &line, const char *column, const QVariant &value,
                         QSqlDatabase db)
{
    WriteBack w = lineWriteBack(orderNo, lineBarcode(line));
    const QString c = QString::fromLatin1(column);
    // The grid's value goes in as both the loaded and the filled one, so the write is guarded by
    // what the user saw.
    w.set(c, line, line.value(c), value);
    const Outcome out = writeLine(orderNo, w, db);
    // A missing line is a failure without text here, whereas UpdateItemPrice treats it as done.
    return out.kind == Outcome::Kind::NotFound ? Outcome::Failed() : out;
}

} // namespace

Outcome UpdateItemPrice(qint64 orderNo, const QVariantMap &line, const QString &typed, QSqlDatabase db)
{
    const auto entered = QuantityLine::ReadPrice(typed);
    // Text that is no price changes nothing and raises no message.
    if (!entered) return Outcome::Done();
    // Rounded before it is compared: with a minimum of 10, a typed 9.996 becomes 10.00 and is
    // accepted.
    const Currency price = R(*entered);
    const QString barcode = lineBarcode(line);
    auto minimum = [&]() -> Outcome {
        const QVariant least = Db::Scalar(QStringLiteral("SELECT stock_batch.Sales_Price FROM stock_items JOIN stock_batch "
                                                         "ON stock_batch.Batch_Code = stock_items.Batch_Code "
                                                         "WHERE stock_items.Barcode_No = ? AND stock_items.Sales_Order_No = ?"),
                                          {barcode, orderNo}, db);
        // No row means the unit is no longer on this order or has no stock line to give a minimum.
        if (!least.isValid()) return Outcome::NotFound(QString());
        const Currency m = Currency::fromVariant(least);
        // Equal to the minimum is allowed, and an administrator may go below it.
        if (!OstrevanBas::IsAdmin && price < m)
            return Outcome::Failed(0, QStringLiteral("Sales Price cannot be less than set minimum: ") + m.toDbText());
        return Outcome::Done();
    };
    // The unit place writes the price (and what follows it); the line must still show it.
    WriteBack w = lineWriteBack(orderNo, barcode);
    // Only a condition, with no value to write: the price must still be the one shown before
    // RepriceOnOrder runs as the last step.
    w.check(QStringLiteral("Sales_Price"), line.value(QStringLiteral("Sales_Price")));
    const Outcome out =
        writeLine(orderNo, w, db, minimum, [&] { return Stock::RepriceOnOrder(orderNo, barcode, price, db); });
    return out.kind == Outcome::Kind::NotFound ? Outcome::Done() : out;
}

Outcome UpdateItemSpec(qint64 orderNo, const QVariantMap &line, const QString &text, QSqlDatabase db)
{
    return updateLineColumn(orderNo, line, "Specification", text.trimmed(), db);
}

Outcome UpdateItemNotes(qint64 orderNo, const QString &barcode, const QVariant &filledNotes, const QString &text,
                        QSqlDatabase db)
{
    // A map of two entries is enough, because updateLineColumn reads nothing but the barcode and
    // the column being written.
    return updateLineColumn(orderNo, {{QStringLiteral("Barcode_No"), barcode}, {QStringLiteral("Notes"), filledNotes}},
                            "Notes", OstrevanBas::StripQuotes(text), db);
}

Outcome UpdateItemSupplier(qint64 orderNo, const QVariantMap &line, const QString &supplierNo, QSqlDatabase db)
{
    return updateLineColumn(orderNo, line, "Supplier_No", supplierNo, db);
}

// ---- Removal and the direct invoice -----------------------------------------------

Outcome DeleteOrder(qint64 orderNo, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    // One answer for every way the order can have moved on, including a change noticed halfway
    // through the steps below.
    const Outcome cannot = Outcome::Failed(0, QStringLiteral("This Sales Order cannot be deleted: it is no longer pending, "
                                                             "or it has been sent for despatch or invoiced."),
                                           Seams::Icon::Exclamation);
    if (a.refusal == Refusal::NotPending) return cannot;
    if (!a.allowed()) return Outcome::Failed();
    // One row in either table is enough, so the query stops at the first; no row gives an invalid
    // value.
    const bool followed =
        Db::Scalar(QStringLiteral("SELECT 1 FROM despatch WHERE Sales_Order_No = ? UNION ALL "
                                  "SELECT 1 FROM invoice WHERE Sales_Order_No = ? LIMIT 1"),
                   {orderNo, orderNo}, db)
            .isValid();
    if (followed) return cannot;

    QStringList lines;
    // Read inside the transaction from the order itself, not taken from the window's grid.
    for (const QVariantMap &line : Db::Rows(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Sales_Order_No = ? ORDER BY id"),
                                            {orderNo}, db))
        lines << Db::Text(line.value(QStringLiteral("Barcode_No")));
    const Stock::OffOrder off = Stock::TakeOffOrder(orderNo, lines, true, db);
    // Stricter than DeleteItems: one line found missing means the order changed meanwhile, and the
    // whole deletion is given up. Tested before the outcome so that the user gets this message.
    if (!off.notOnOrder.isEmpty()) return cannot;
    if (!off.outcome) return off.outcome;
    // The status is tested once more in the statement. Any count but 1 leaves before the commit,
    // and the lines taken off above are not committed either.
    if (Db::ExecCount(QStringLiteral("DELETE FROM sales_order WHERE Sales_Order_No = ? AND Status = 'Pending'"),
                      {orderNo}, db) != 1)
        return cannot;
    tx.commit();
    return Outcome::Done();
}

InvoiceMade DirectInvoice(qint64 orderNo, const QString &customerNo, qint64 despatchNo, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    // An order already invoiced is answered before the insert, so the customer's balance is not
    // charged a second time.
    if (Db::Scalar(QStringLiteral("SELECT 1 FROM invoice WHERE Sales_Order_No = ? LIMIT 1"), {orderNo}, db).isValid())
        return InvoiceMade::Existed;
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Invoice_Date, Customer_No, Despatch_No) "
                            "VALUES (?, 'Complete', ?, ?, ?)"),
             {orderNo, Dates::StoredDate(Seams::Today()), customerNo.trimmed(), despatchNo}, db);
    const QVariant gross = Db::Scalar(QStringLiteral("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?"), {orderNo}, db);
    // The invoice row is already inserted at this point; returning without the commit keeps an
    // invoice from standing without its charge.
    if (!ChangeCustomerBalance(customerNo, Currency::fromVariant(gross), db)) return InvoiceMade::NoCustomer;
    tx.commit();
    return InvoiceMade::Made;
}

QString NoCustomerMessage(const QString &accountNo)
{
    return QStringLiteral("Customer %1 could not be found: nothing has been invoiced or charged.").arg(accountNo.trimmed());
}

bool ChangeCustomerBalance(const QString &accountNo, Currency amount, QSqlDatabase db)
{
    const QString key = OstrevanBas::ContactIdRef(accountNo, QStringLiteral("Customer"));
    Db::TransactionGuard tx(db);
    const auto row = Db::FirstRow(QStringLiteral("SELECT Balance FROM Contacts WHERE IDREF = ?"), {key}, db);
    if (!row) return false;
    // The amount is added to the balance read in this same transaction: 100 and 25 give 125, and a
    // negative amount lowers it.
    const Currency balance = Currency::fromVariant(row->value(QStringLiteral("Balance"))) + amount;
    Db::Exec(QStringLiteral("UPDATE Contacts SET Balance = ? WHERE IDREF = ?"), {balance.toDbText(), key}, db);
    tx.commit();
    return true;
}

// ---- Lists ------------------------------------------------------------------------

QStringList OrderListColumns(bool admin)
{
    QStringList cols{QStringLiteral("Sales_Order_No"), QStringLiteral("Customer_No"), QStringLiteral("Order_Date")};
    // Administrators get one more column, so Sales_Person, Gross and Status sit one place further
    // right for them.
    if (admin) cols << QStringLiteral("Time");
    cols << QStringLiteral("Sales_Person") << QStringLiteral("Gross") << QStringLiteral("Status");
    return cols;
}

namespace {
QString qualifiedColumns(bool admin)
{
    QStringList out;
    // The table name keeps the columns unambiguous when SearchOrders joins Contacts.
    for (const QString &c : OrderListColumns(admin)) out << QStringLiteral("sales_order.") + c;
    return out.join(QStringLiteral(", "));
}
} // namespace

QSqlQuery PendingOrders(bool admin, const QString &salesPerson, QSqlDatabase db)
{
    const QString who = salesPerson.trimmed();
    QString sql = QStringLiteral("SELECT ") + qualifiedColumns(admin) +
                  QStringLiteral(" FROM sales_order WHERE Status = 'Pending'");
    QVariantList binds;
    // Blank and the ALL entry from SalesPersonChoices both mean no filter; ALL is matched in
    // capitals only.
    if (!who.isEmpty() && who != QLatin1String("ALL")) {
        sql += QStringLiteral(" AND Sales_Person = ?");
        binds << who;
    }
    sql += QStringLiteral(" ORDER BY Sales_Order_No");
    return Db::Exec(sql, binds, db);
}

std::optional<QSqlQuery> SearchOrders(bool admin, const QString &field, const QString &op,
                                               const QString &condition, QSqlDatabase db)
{
    // The operator becomes part of the SQL text, so only these four are let through; the condition
    // itself is bound as a value.
    static const QStringList ops{QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};
    // The field name may be in any case, but the operator must match exactly, so "like" is
    // refused.
    const QString f = field.toUpper();
    if (!ops.contains(op)) return std::nullopt;
    QString column;
    QString from = QStringLiteral(" FROM sales_order");
    if (f == QLatin1String("CUSTOMER NO")) {
        column = QStringLiteral("sales_order.Customer_No");
    } else if (f == QLatin1String("EMAIL")) {
        column = QStringLiteral("Contacts.Email");
        from += QStringLiteral(" JOIN Contacts ON Contacts.Account_No = sales_order.Customer_No");
    } else {
        // Nothing means the search itself was not understood, unlike a query that runs and finds
        // no orders.
        return std::nullopt;
    }
    const QString text = condition.trimmed();
    // LIKE looks for the text anywhere in the column, so 12 also finds 3124; the other operators
    // compare the whole value.
    const QString test = op == QLatin1String("LIKE") ? column + QStringLiteral(" LIKE '%' || ? || '%'")
                                                     : column + QLatin1Char(' ') + op + QStringLiteral(" ?");
    return Db::Exec(QStringLiteral("SELECT ") + qualifiedColumns(admin) + from +
                        QStringLiteral(" WHERE sales_order.Status = 'Pending' AND ") + test +
                        QStringLiteral(" ORDER BY sales_order.Sales_Order_No"),
                    {text}, db);
}

QStringList SalesPersonChoices(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q = Db::Exec(QStringLiteral("SELECT DISTINCT Sales_Person FROM sales_order WHERE Sales_Person IS NOT NULL"),
                           {}, db);
    while (q.next()) out << q.value(0).toString();
    // ALL is offered as soon as an order exists, even if none names a sales person; without any
    // orders the list stays empty.
    if (!out.isEmpty() || Db::Scalar(QStringLiteral("SELECT 1 FROM sales_order LIMIT 1"), {}, db).isValid())
        out.prepend(QStringLiteral("ALL"));
    return out;
}

} // namespace Sales
