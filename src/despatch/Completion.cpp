/*
 * Closes out a pending despatch, either by completing it or by returning its order to Sales
 * Pending, and tells the user the result. Complete and Override pass through stillHeld to
 * completeDespatch, which asks for the reference, has completeInTransaction do the writing and
 * shows the messages afterwards; CancelOrder runs a transaction of its own. The kHeld condition
 * with heldBinds decides who may act, and it is tested again inside the transaction because the
 * view is a snapshot of the window. Refusals and database errors both travel as an Outcome, and a
 * transaction that ends without a commit keeps nothing.
 */
#include "despatch/Completion.h"

#include "data/AppError.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Seams.h"
#include "sales/SalesOrders.h"
#include "stock/StockMoves.h"
#include "stock/unitplace/UnitPlace.h"

#include <QList>

namespace Despatch {

namespace {

const QString kWindow = QStringLiteral("DespatchItemsFrm");
// Stands in the Despatcher column where a user name would. partDespatch writes it and CancelOrder
// refuses on it, so both must use the same text.
const QString kPartMark = QStringLiteral("part despatch");

// Still pending and held by this user; an administrator passes whoever holds it.
// Binds: despatch number, administrator (1/0), user.
const QString kHeld = QStringLiteral("Despatch_No = ? AND Status = 'Pending' AND "
                                     "(? = 1 OR (TRIM(Despatcher) = ? AND TRIM(Despatcher) <> ''))");

// The values must stay in the order of the placeholders in kHeld. A statement with placeholders of
// its own before the condition puts their values in front of this list, as completeInTransaction
// does.
QVariantList heldBinds(const DespatchView &view)
{
    return {view.despatchNo, view.admin ? 1 : 0, view.user.trimmed()};
}

// Number 0 marks a refusal by rule; failure passes on the number of the error it was given.
Outcome notHeld()
{
    return Outcome::Failed(0,
                           QStringLiteral("This Despatch is no longer pending, or another user is working on it: "
                                          "nothing was changed."),
                           Seams::Icon::Exclamation);
}

Outcome failure(const QString &procedure, const AppError &e)
{
    return Outcome::Failed(e.number(), OstrevanBas::ErrorText(kWindow, procedure, e.number(), e.description()));
}

bool heldNow(const DespatchView &view, QSqlDatabase db)
{
    // The query selects a constant, so a valid value means that a row met the condition and an
    // invalid one that none did.
    return Db::Scalar(QStringLiteral("SELECT 1 FROM despatch WHERE ") + kHeld, heldBinds(view), db).isValid();
}

// What one completion wrote, for the window and the messages after the commit.
struct Completed {
    ActionResult result;
    bool deleted = false;     // the despatch had no lines and was deleted
    QStringList notes;        // messages that did not stop it, shown after the commit
};

// The remainder of a sale despatch: every line gets its invoice line, then the lines
// of this despatch not picked move to a new pending despatch marked 'part despatch'.
Outcome partDespatch(const DespatchView &view, qint64 orderNo, const QString &customerNo, Completed &done,
                     QSqlDatabase db)
{
    // Read into a list before the loop, so no query on stock_items is being stepped through while
    // invoice lines are written.
    const QList<QVariantMap> units = Db::Rows(
        QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Despatch_No = ? ORDER BY id"), {view.despatchNo}, db);
    for (const QVariantMap &u : units) {
        QString barcode = Db::Text(u.value(QStringLiteral("Barcode_No"))).trimmed();
        // InvoiceItem turns an AppError into an Outcome, so a unit that cannot be invoiced leaves
        // a note and the loop goes on to the next. The barcode is a local copy because the call
        // may rewrite it.
        const Outcome line = InvoiceItem(barcode, db);
        if (!line) done.notes << line.text; // the release adds the line of a picked unit anyway
    }
    // With the mark as Despatcher the new record counts as held by no ordinary user under kHeld.
    // Its invoice number is not known yet and is filled in by completeInTransaction. Time is
    // stored as six digits: 14:05:09 becomes 140509.
    Db::Run(QStringLiteral("INSERT INTO despatch (Sales_Order_No, Customer_No, Status, Sales_Person, Despatcher, Time) "
                           "VALUES (?, ?, 'Pending', ?, ?, ?)"),
            {orderNo, customerNo, view.salesPerson.trimmed(), kPartMark,
             Seams::Now().toString(QStringLiteral("HHmmss"))},
            db);
    // Must be read straight after the insert, before another insert on this connection can replace
    // the value.
    const qint64 partNo = Db::LastInsertId(db);
    const int moved = Stock::MoveUnpicked(view.despatchNo, partNo, db);
    // Picked meanwhile: no remainder, so no empty despatch only an administrator could open.
    if (moved == 0)
        Db::Run(QStringLiteral("DELETE FROM despatch WHERE Despatch_No = ?"), {partNo}, db);
    else
        done.result.partDespatchNo = partNo;
    return Outcome::Done();
}

// The order's invoice, made when it has none (the customer then owes the order's Gross);
// a reference typed now goes onto an existing invoice that has none. Sets its number;
// Failed when the new invoice has nobody to charge.
Outcome orderInvoice(qint64 orderNo, const QString &customerNo, qint64 despatchNo, const QString &reference,
                     qint64 &invoiceNo, QSqlDatabase db)
{
    // An empty reference is stored as NULL, which the update below treats like a blank one, so a
    // later completion can still supply it.
    const QVariant ref = reference.isEmpty() ? QVariant() : QVariant(reference);
    // The test for an existing invoice and the insert are one statement. The count tells the cases
    // apart: 1 means the invoice was made here, 0 that the order had one already.
    const int made = Db::ExecCount(
        QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Invoice_Date, Customer_No, Despatch_No, "
                       "Delivery_Reference) SELECT ?, 'Complete', ?, ?, ?, ? "
                       "WHERE NOT EXISTS (SELECT 1 FROM invoice WHERE Sales_Order_No = ?)"),
        {orderNo, Dates::StoredDateTime(Seams::Now()), customerNo, despatchNo, ref, orderNo}, db);
    if (made == 1) {
        // The balance changes only together with a new invoice, so an order sent in parts is
        // charged once. With a Gross of 240, the first completion makes the invoice and adds 240;
        // completing the remainder finds the invoice, gets a count of 0 and adds nothing.
        const QVariant gross =
            Db::Scalar(QStringLiteral("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?"), {orderNo}, db);
        if (!Sales::ChangeCustomerBalance(customerNo, Currency::fromVariant(gross), db))
            return Outcome::Failed(0, Sales::NoCustomerMessage(customerNo), Seams::Icon::Exclamation);
    } else if (!reference.isEmpty()) {
        Db::Run(QStringLiteral("UPDATE invoice SET Delivery_Reference = ? WHERE Sales_Order_No = ? "
                               "AND TRIM(COALESCE(Delivery_Reference, '')) = ''"),
                {reference, orderNo}, db);
    }
    // Read back in both cases, since the invoice may be an older one. Should the order have
    // several, the lowest number is taken.
    invoiceNo = Db::Scalar(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ? ORDER BY Invoice_No LIMIT 1"),
                           {orderNo}, db)
                    .toLongLong();
    return Outcome::Done();
}

// Everything the completion writes, in one transaction.
Outcome completeInTransaction(const DespatchView &view, bool split, const QString &reference, Completed &done,
                              QSqlDatabase db)
{
    // Each early return below leaves before the commit, which is what undoes the steps already
    // done. A new step must therefore come before the commit and return its failure.
    Db::TransactionGuard tx(db);
    // Taking the despatch for the completing user is the check: pending, and ours.
    if (Db::ExecCount(QStringLiteral("UPDATE despatch SET Despatcher = ? WHERE ") + kHeld,
                      QVariantList{view.user.trimmed()} + heldBinds(view), db) != 1)
        return notHeld();
    // Used without a test for an empty result: the update above has just matched this row in the
    // same transaction.
    const auto row = Db::FirstRow(
        QStringLiteral("SELECT \"Return\", Return_No, Sales_Order_No, Customer_No FROM despatch WHERE Despatch_No = ?"),
        {view.despatchNo}, db);
    // The kind, order and customer come from the stored row, not from the view, so an outdated
    // window cannot steer what is written.
    const bool isReturn = Db::Text(row->value(QStringLiteral("Return"))).trimmed() == QStringLiteral("TRUE");
    const qint64 orderNo = row->value(QStringLiteral("Sales_Order_No")).toLongLong();
    const QString customerNo = Db::Text(row->value(QStringLiteral("Customer_No"))).trimmed();

    if (split && !isReturn) {
        const Outcome parted = partDespatch(view, orderNo, customerNo, done, db);
        if (!parted) return parted;
    }
    // Looked at after the split, because the split can empty this despatch. If none of three units
    // is picked, all three move to the new record, this one has no line left and is deleted, and
    // partDespatchNo still names the new one.
    const bool anyLine =
        isReturn ? Db::Scalar(QStringLiteral("SELECT 1 FROM returned_items WHERE Return_No = ? LIMIT 1"),
                              {row->value(QStringLiteral("Return_No")).toLongLong()}, db)
                       .isValid()
                 : Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Despatch_No = ? LIMIT 1"), {view.despatchNo}, db)
                       .isValid();
    if (!anyLine) {
        // Nothing left to send: the record goes, and with it nothing is invoiced.
        Db::Run(QStringLiteral("DELETE FROM despatch WHERE Despatch_No = ?"), {view.despatchNo}, db);
        done.deleted = true;
        tx.commit();
        return Outcome::Done();
    }
    // A failed release returns before any invoice is made or the status changes.
    const Outcome released = isReturn ? Stock::SendReturnDespatch(view.despatchNo, db) : Stock::SellDespatch(view.despatchNo, db);
    if (!released) return released;

    if (isReturn) {
        Db::Run(QStringLiteral("UPDATE despatch SET Status = 'Complete' WHERE Despatch_No = ?"), {view.despatchNo}, db);
    } else {
        // Stays 0 for a sale without an order, and that 0 is what the despatch then stores as its
        // invoice number.
        qint64 invoiceNo = 0;
        if (orderNo > 0) {
            const Outcome invoiced = orderInvoice(orderNo, customerNo, view.despatchNo, reference, invoiceNo, db);
            if (!invoiced) return invoiced;
        }
        Db::Run(QStringLiteral("UPDATE despatch SET Status = 'Complete', Invoice_No = ? WHERE Despatch_No = ?"),
                {invoiceNo, view.despatchNo}, db);
        // Both parts belong to one order and so share its invoice. The remainder was inserted
        // before the invoice was certain to exist, hence this second update.
        if (done.result.partDespatchNo > 0)
            Db::Run(QStringLiteral("UPDATE despatch SET Invoice_No = ? WHERE Despatch_No = ?"),
                    {invoiceNo, done.result.partDespatchNo}, db);
        done.result.invoiceNo = invoiceNo;
    }
    tx.commit();
    return Outcome::Done();
}

ActionResult completeDespatch(const DespatchView &view, bool split, QSqlDatabase db)
{
    // Asked before the transaction starts, so none stays open while the user is typing. Closing
    // the box without an answer counts as an empty reference and does not stop the completion.
    const QString reference = Seams::InputBox(QStringLiteral("Does this Order have a Delivery Reference?"),
                                              QStringLiteral("Delivery Reference"))
                                  .value_or(QString());
    Completed done;
    Outcome out;
    // The guard lives inside the called function, so the transaction has already ended when the
    // error is turned into an Outcome and shown.
    try {
        out = completeInTransaction(view, split, reference, done, db);
    } catch (const AppError &e) {
        out = failure(QStringLiteral("cbtComplete"), e);
    }
    if (!out) {
        Report(out);
        // Returns fresh numbers instead of done.result, which may name a part despatch that was
        // rolled back.
        return {Next::Refresh, 0, 0};
    }
    for (const QString &note : done.notes) Seams::MsgBox(note);
    if (done.deleted) {
        Seams::MsgBox(QStringLiteral("This Despatch has no items left and has been deleted."), Seams::Icon::Information,
                      Seams::Buttons::OK, QStringLiteral("Completion"));
        done.result.next = Next::ShowPending;
        return done.result;
    }
    Seams::MsgBox(QStringLiteral("This Order has been successfully fulfilled."), Seams::Icon::Information,
                  Seams::Buttons::OK, QStringLiteral("Completion"));
    done.result.next = Next::ShowComplete;
    return done.result;
}

// Asked before anything is written, so that the user is not questioned about a
// despatch that has gone or that another user holds.
bool stillHeld(const DespatchView &view, QSqlDatabase db, const QString &procedure)
{
    // Spares the user pointless questions but reserves nothing: the despatch can change hands
    // while a question is open, so the update in completeInTransaction remains the deciding test.
    // This function shows the refusal or error itself, and callers just return Refresh.
    try {
        if (heldNow(view, db)) return true;
        Report(notHeld());
    } catch (const AppError &e) {
        Report(failure(procedure, e));
    }
    return false;
}

} // namespace

ActionResult Complete(const DespatchView &view, QSqlDatabase db)
{
    // A default ActionResult carries Next::Nothing, so the window stays as it is. The same result
    // is used when the user declines a question below.
    if (view.despatchNo <= 0) return {};
    if (!stillHeld(view, db, QStringLiteral("cbtComplete"))) return {Next::Refresh, 0, 0};
    bool split = false;
    if (!view.isReturn) {
        for (int i = 0; i < view.barcodes.size(); ++i) {
            // A row without a matching status counts as not picked: with three barcodes and two
            // statuses, the third reads as empty and leads to the question.
            const QString status = i < view.statuses.size() ? view.statuses.at(i).trimmed() : QString();
            if (status == QStringLiteral("Picked")) continue;
            if (Seams::MsgBox(QStringLiteral("Some Items have not been Picked and Scanned yet! Do you wish to part "
                                             "despatch?"),
                              Seams::Icon::None, Seams::Buttons::YesNo, QStringLiteral("Info")) != Seams::Answer::Yes)
                return {};
            if (Seams::MsgBox(QStringLiteral("Remaining items will be entered to a new pending Despatch Record\r\n\r\n"
                                             "Click OK to continue"),
                              Seams::Icon::None, Seams::Buttons::OKCancel, QStringLiteral("Part Despatch")) !=
                Seams::Answer::OK)
                return {};
            // One row not picked is enough, so the questions come once, however many rows remain.
            // Which units move is settled later by Stock::MoveUnpicked, not by this grid.
            split = true;
            break;
        }
    }
    return completeDespatch(view, split, db);
}

ActionResult Override(const DespatchView &view, QSqlDatabase db)
{
    // The administrator flag lets kHeld pass whoever holds the despatch, but its demand for a
    // pending status still applies. With split false no remainder is made, whatever the grid
    // shows.
    if (!view.admin || view.despatchNo <= 0) return {};
    if (!stillHeld(view, db, QStringLiteral("cbtComplete"))) return {Next::Refresh, 0, 0};
    return completeDespatch(view, false, db);
}

// Refuses first on what the window shows, then repeats the decisive tests on stored rows inside
// the transaction. Each branch of the chain either sets a failed Outcome or, as the last one,
// commits; leaving out untouched therefore means success.
ActionResult CancelOrder(const DespatchView &view, QSqlDatabase db)
{
    const QString partText = QStringLiteral("This Despatch record cannot be deleted as it is part despatched already");
    if (view.isReturn || view.despatchNo <= 0) return {};
    if (view.despatcher.trimmed() == kPartMark) {
        Seams::MsgBox(partText);
        return {};
    }
    if (view.salesOrderNo <= 0) return {};
    Outcome out;
    try {
        Db::TransactionGuard tx(db);
        const auto row = Db::FirstRow(QStringLiteral("SELECT Sales_Order_No, Despatcher FROM despatch WHERE ") + kHeld,
                                      heldBinds(view), db);
        if (!row) {
            out = notHeld();
        } else if (Db::Text(row->value(QStringLiteral("Despatcher"))).trimmed() == kPartMark) {
            out = Outcome::Failed(0, partText);
        } else {
            const qint64 orderNo = row->value(QStringLiteral("Sales_Order_No")).toLongLong();
            // The despatch's own number is excluded, so this finds another part of the same order
            // that has already gone out.
            if (Db::Scalar(QStringLiteral("SELECT 1 FROM despatch WHERE Sales_Order_No = ? AND Despatch_No <> ? "
                                          "AND Status = 'Complete' LIMIT 1"),
                           {orderNo, view.despatchNo}, db)
                    .isValid()) {
                out = Outcome::Failed(0,
                                      QStringLiteral("Part of this Order has been despatched already, so it cannot be "
                                                     "returned to Sales Pending."),
                                      Seams::Icon::Exclamation);
            } else if (Db::Scalar(QStringLiteral("SELECT 1 FROM invoice WHERE Sales_Order_No = ? LIMIT 1"), {orderNo}, db)
                           .isValid()) {
                // The hand-over invoiced its direct lines and charged the customer: the
                // order goes on through despatch, where a part despatch and a return
                // handle what changes.
                out = Outcome::Failed(0,
                                      QStringLiteral("This Order has been invoiced already, so it cannot be returned to "
                                                     "Sales Pending."),
                                      Seams::Icon::Exclamation);
            } else if (Db::ExecCount(QStringLiteral("DELETE FROM despatch WHERE ") + kHeld, heldBinds(view), db) != 1) {
                // The hold condition is repeated in the DELETE itself, and its count must be 1
                // before any unit is taken off the despatch.
                out = notHeld();
            } else if (const Outcome off = Stock::TakeOffDespatch(view.despatchNo, db); !off) {
                out = off;
            } else {
                // An order in any other status keeps it. The number of rows changed is not looked
                // at, so the cancellation is committed either way.
                Db::Run(QStringLiteral("UPDATE sales_order SET Status = 'Pending' WHERE Sales_Order_No = ? "
                                       "AND Status = 'In Despatch'"),
                        {orderNo}, db);
                tx.commit();
            }
        }
    } catch (const AppError &e) {
        out = failure(QStringLiteral("cbtCancel"), e);
    }
    if (!out) {
        // The guard's block has closed by now, so no transaction waits behind the message.
        Report(out);
        return {Next::Refresh, 0, 0};
    }
    Seams::MsgBox(QStringLiteral("This Order has been returned to Sales Pending"), Seams::Icon::Information,
                  Seams::Buttons::OK, QStringLiteral("Confirm Cancel"));
    return {Next::ShowPending, 0, 0};
}

// AppError stops here and becomes an Outcome, which lets partDespatch carry on after a failed
// line. The barcode is passed by reference so that the caller sees the stored form.
Outcome InvoiceItem(QString &barcode, QSqlDatabase db)
{
    try {
        Db::TransactionGuard tx(db);
        Stock::AddStockInvoiceLine(barcode, db);
        tx.commit();
        return Outcome::Done();
    } catch (const AppError &e) {
        return failure(QStringLiteral("InvoiceItem"), e);
    }
}

} // namespace Despatch
