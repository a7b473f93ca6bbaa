/*
 * Turns a pending sales order into supplier orders, a despatch record and invoices inside one
 * database transaction. HandOverOrder checks the boxes, stores the user's edits, then splits the
 * order's lines on their Direct flag: DirectPO raises purchase orders for the flagged ones, and
 * the others go onto one new despatch. The status changes after both, and the direct lines are
 * invoiced last because that call takes the despatch number. A return before the commit leaves the
 * transaction uncommitted, so the result carries either the new numbers or a message.
 */
#include "despatch/HandOver.h"

#include "data/AppError.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "stock/OrderTotals.h"
#include "stock/unitplace/UnitPlace.h"

namespace Despatch {

namespace {

// A supplier's tax code: its contact's code, "T1" when it has none or is not a
// contact at all.
QString supplierTaxCode(const QString &supplierNo, QSqlDatabase db)
{
    // Contacts is searched by the key that ContactIdRef builds from the number and the kind, not
    // by the bare supplier number.
    const QVariant code = Db::Scalar(QStringLiteral("SELECT Tax_Code FROM Contacts WHERE IDREF = ?"),
                                     {OstrevanBas::ContactIdRef(supplierNo, QStringLiteral("Supplier"))}, db);
    // No row, a NULL and a blank code all end as empty text here, so one test covers them: "  "
    // gives "T1", while " T2 " gives "T2".
    const QString text = code.isNull() ? QString() : code.toString().trimmed();
    return text.isEmpty() ? QStringLiteral("T1") : text;
}

// Shared by every query that splits the lines, so that DirectPO and HandOverOrder agree on which
// are direct. A stored ' true ' matches.
const QString kDirect = QStringLiteral("UPPER(TRIM(Direct)) = 'TRUE'");

} // namespace

bool DirectPO(qint64 orderNo, const QString &customerNo, QList<qint64> &poNumbers, QString &message, QSqlDatabase db)
{
    // Read once, before anything is written: the same list names the suppliers and fills their
    // orders.
    const QList<QVariantMap> lines = Db::Rows(
        QStringLiteral("SELECT * FROM stock_items WHERE Sales_Order_No = ? AND ") + kDirect + QStringLiteral(" ORDER BY id"),
        {orderNo}, db);
    // Suppliers in the order of first appearance; lines with none share one order.
    QStringList suppliers;
    for (const auto &l : lines) {
        // " ab1" and "AB1" are one supplier and get one order. The item loop below must normalise
        // in the same way, or a line would match no supplier and be left out.
        const QString s = l.value(QStringLiteral("Supplier_No")).toString().trimmed().toUpper();
        if (!suppliers.contains(s)) suppliers << s;
    }
    const QString today = Dates::StoredDate(Seams::Today());
    const QString customer = customerNo.trimmed();
    for (const QString &supplier : suppliers) {
        const QString code = supplierTaxCode(supplier, db);
        // Orders of earlier suppliers may already be inserted when this fails, so the message
        // holds only because the caller then leaves the transaction uncommitted.
        const auto rate = Stock::TaxRateOf(code, db);
        if (!rate) {
            message = QStringLiteral("Tax code %1 of supplier %2 has no rate: no purchase order was made.").arg(code, supplier);
            return false;
        }
        Db::Exec(QStringLiteral("INSERT INTO purchase_order (Sales_Order_No, PO_Date, Supplier_No, Tax_Code, CarrTax_Code, "
                                "Currency, Payment_Type, Customer_No, Direct) VALUES (?, ?, ?, ?, ?, 'GBP', 'Account', ?, 'TRUE')"),
                 {orderNo, today, supplier, code, code, customer}, db);
        // Read before the item inserts, which could replace the last id.
        const qint64 po = Db::LastInsertId(db);
        poNumbers << po;
        Currency net;
        for (const auto &l : lines) {
            if (l.value(QStringLiteral("Supplier_No")).toString().trimmed().toUpper() != supplier) continue;
            // A NULL quantity counts as one unit; a stored 0 stays 0 and adds nothing to the net.
            const qint64 q = l.value(QStringLiteral("Quantity")).isNull() ? 1 : l.value(QStringLiteral("Quantity")).toLongLong();
            const Currency price = Currency::fromVariant(l.value(QStringLiteral("Sales_Price")));
            const Currency total = price * q;
            net += total;
            Db::Exec(QStringLiteral("INSERT INTO purchase_order_items (PO_No, Category, Stock_Code, Batch_Code, Model_No, "
                                    "Manufacturer, Specification, Quantity, Unit_Price, Total_Price, Received) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'TRUE')"),
                     {po, l.value(QStringLiteral("Category")), l.value(QStringLiteral("Stock_Code")).toString(),
                      l.value(QStringLiteral("Batch_Code")), l.value(QStringLiteral("Model_Name")),
                      l.value(QStringLiteral("Manufacturer")), l.value(QStringLiteral("Specification")).toString().trimmed(),
                      q, price.toDbText(), total.toDbText()},
                     db);
        }
        // rate is a percentage: tax = net x rate / 100, rounded once.
        const Currency tax = ShareOf(net, rate->raw(), 100 * Currency::Scale, 2);
        // With a net of 200.00 and a rate of 20, the scale in the raw rate cancels against the
        // divisor: tax is 40.00 and gross 240.00.
        const Currency gross = RoundCurrency(net + tax, 2);
        // The order row had to exist before its items could carry its number, so its amounts are
        // filled in afterwards.
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Net = ?, Tax = ?, Gross = ? WHERE PO_No = ?"),
                 {net.toDbText(), tax.toDbText(), gross.toDbText(), po}, db);
    }
    // Runs once for the whole order, after the last supplier's purchase order is complete.
    if (const Outcome sold = Stock::SellDirectLines(orderNo, db); !sold) {
        message = sold.text;
        return false;
    }
    // Numbers were added in supplier order. The list is never cleared here, so the caller passes
    // it in empty and drops it after a failure.
    std::sort(poNumbers.begin(), poNumbers.end());
    return true;
}

HandOverResult HandOverOrder(qint64 orderNo, const Sales::LoadedOrder &loaded, const Sales::OrderEdits &boxes,
                             QSqlDatabase db)
{
    HandOverResult r;
    // Someone else's order: nothing, and nothing said.
    if (!OstrevanBas::IsAdmin && OstrevanBas::CurrentUser.toUpper() != boxes.header.salesPerson.trimmed().toUpper())
        return r;
    r.ownOrder = true;
    // A working copy, because a filled-in sales person must reach both the stored edits and the
    // despatch row.
    Sales::OrderEdits now = boxes;
    Sales::OrderHeader &header = now.header;
    if (header.salesPerson.trimmed().isEmpty()) header.salesPerson = OstrevanBas::CurrentUser;
    r.salesPerson = header.salesPerson;
    // Refused: nothing handed over, and the window says why once the transaction is over.
    auto refused = [&r](const QString &message, const QString &title = QString()) {
        // The numbers are cleared because the rows behind them do not outlive the transaction. The
        // lambda changes r itself and also returns a copy, so it can be used in a return statement
        // or called on its own.
        r.message = message;
        r.title = title;
        r.despatchNo = 0;
        r.directPOs.clear();
        return r;
    };
    // These two checks need no database, so they come before the transaction is opened.
    if (header.customerNo.isEmpty())
        return refused(QStringLiteral("Customer No cannot be empty!"), QStringLiteral("Invalid Entry"));
    if (header.paymentType.isEmpty())
        return refused(QStringLiteral("Payment Type has not been selected!"), QStringLiteral("Invalid Entry"));
    try {
        Db::TransactionGuard tx(db);
        // Asked here, so that no other workstation can empty the order before it goes.
        if (!Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Sales_Order_No = ? LIMIT 1"), {orderNo}, db).isValid())
            return refused(QStringLiteral("There are no items in the Sales Order!"), QStringLiteral("Invalid Order"));
        const Sales::Access access = Sales::OrderAccess(orderNo, true, db);
        if (!access.allowed()) {
            if (access.refusal == Sales::Refusal::Missing)
                return refused(QStringLiteral("This Sales Order does not exist!"), QStringLiteral("Invalid Number"));
            // A refusal for another reason than these two leaves the message empty.
            return refused(access.refusal == Sales::Refusal::NotPending ? Sales::NotPendingMessage() : QString());
        }
        // The delivery fields and charges the user changed, and the totals of what is
        // stored then: the reference, card and customer's notes are the Save's to write.
        const Outcome stored = Sales::WriteOrderEdits(orderNo, loaded, now, Sales::OrderWrite::HandOver, nullptr, db);
        // The icon has to be set on r after the refusal is filled in, so the copy that refused
        // returns is not used.
        if (!stored) {
            refused(stored.text, stored.title);
            r.icon = stored.icon;
            return r;
        }
        // Asked before DirectPO runs and kept, because the invoice step further down depends on
        // the same answer.
        const bool hasDirect =
            Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE Sales_Order_No = ? AND ") + kDirect + QStringLiteral(" LIMIT 1"),
                       {orderNo}, db).isValid();
        QString directFailure;
        if (hasDirect && !DirectPO(orderNo, header.customerNo, r.directPOs, directFailure, db)) return refused(directFailure);
        // Every line that is not direct is picked from stock.
        const QString stockLine = QStringLiteral("Sales_Order_No = ? AND NOT (") + kDirect + QStringLiteral(")");
        // An order with direct lines only gets no despatch record, and DirectInvoice then receives
        // the despatch number as it was initialised.
        if (Db::Scalar(QStringLiteral("SELECT 1 FROM stock_items WHERE ") + stockLine + QStringLiteral(" LIMIT 1"), {orderNo}, db)
                .isValid()) {
            Db::Exec(QStringLiteral("INSERT INTO despatch (Sales_Order_No, Customer_No, Status, Sales_Person, Time) "
                                    "VALUES (?, ?, 'Pending', ?, ?)"),
                     {orderNo, header.customerNo.trimmed(), header.salesPerson.trimmed(),
                      Seams::Now().toString(QStringLiteral("HH:mm"))},
                     db);
            r.despatchNo = Db::LastInsertId(db);
            if (const Outcome onDespatch = Stock::PutOrderOnDespatch(orderNo, r.despatchNo, db); !onDespatch)
                return refused(onDespatch.text);
        }
        // The status is tested again in the update itself: if it is no longer 'Pending', no row
        // changes, the count is 0 and all the work above is dropped.
        if (Db::ExecCount(QStringLiteral("UPDATE sales_order SET Status = 'In Despatch' WHERE Sales_Order_No = ? AND "
                                         "Status = 'Pending'"),
                          {orderNo}, db) != 1)
            return refused(Sales::NotPendingMessage());
        if (hasDirect && Sales::DirectInvoice(orderNo, header.customerNo, r.despatchNo, db) == Sales::InvoiceMade::NoCustomer)
            return refused(Sales::NoCustomerMessage(header.customerNo));
        // ok is set only after the commit, so a commit that throws still reports a failure.
        tx.commit();
        r.ok = true;
        r.message = QStringLiteral("This Order has been sent for Despatch!");
        r.icon = Seams::Icon::None;
    } catch (const AppError &e) {
        // The guard has already been destroyed when this runs, so the transaction is over before
        // the message is built.
        refused(QStringLiteral("Error in SalesOrderFrm.cbtDespatch : %1 : %2").arg(e.number()).arg(e.description()));
    }
    return r;
}

} // namespace Despatch
