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

namespace Sales {

namespace {

using OstrevanBas::CurrentUser;

Currency R(Currency x) { return RoundCurrency(x, 2); }

QVariant textOrNull(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

Outcome refused(const Access &a)
{
    if (a.refusal == Refusal::NotPending) return Outcome::Failed(0, NotPendingMessage(), Seams::Icon::Exclamation);
    return Outcome::Failed();
}

} // namespace

// ---- The owner rule ---------------------------------------------------------------

Access OrderAccess(qint64 orderNo, bool requirePending, QSqlDatabase db)
{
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
    if (stored) *stored = false;
    Totals t = ComputeTotals(StoredLineValues(orderNo, db), charges);
    // Asked first without the write lock: a view by another user must not take it.
    if (!OrderAccess(orderNo, true, db).allowed() || HasLinesOutOfStock(orderNo, db)) return t;
    Db::TransactionGuard tx(db);
    if (!OrderAccess(orderNo, true, db).allowed() || HasLinesOutOfStock(orderNo, db)) return t;
    t = ComputeTotals(StoredLineValues(orderNo, db), charges);
    const bool written = WriteTotals(orderNo, charges, t, db);
    tx.commit();
    if (stored) *stored = written;
    return t;
}

// ---- Customer and Save ------------------------------------------------------------

Outcome SetOrderCustomer(qint64 orderNo, const QString &customerNo, const QString &deliveryAddress,
                         const QString &notes, QSqlDatabase db)
{
    if (orderNo < 1) return Outcome::Done();
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refused(a);
    Db::Exec(QStringLiteral("UPDATE sales_order SET Customer_No = ?, Delivery_Address = ?, Notes = ? "
                            "WHERE Sales_Order_No = ? AND Status = 'Pending'"),
             {customerNo.trimmed(), deliveryAddress, notes, orderNo}, db);
    tx.commit();
    return Outcome::Done();
}

void PendingOrderUpdate::set(const char *column, const QVariant &value)
{
    m_sets << QString::fromLatin1(column) + QStringLiteral(" = ?");
    m_binds << value;
}

void PendingOrderUpdate::run(qint64 orderNo, QSqlDatabase db) const
{
    if (m_sets.isEmpty()) return;
    Db::Exec(QStringLiteral("UPDATE sales_order SET ") + m_sets.join(QStringLiteral(", ")) +
                 QStringLiteral(" WHERE Sales_Order_No = ? AND Status = 'Pending'"),
             m_binds + QVariantList{orderNo}, db);
}

Outcome SaveOrder(qint64 orderNo, const OrderHeader &h, const OrderCharges &charges, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (a.refusal == Refusal::Missing || a.refusal == Refusal::NoOrder)
        return Outcome::NotFound(QStringLiteral("This Sales Order does not exist!"), Seams::Icon::Exclamation,
                                 QStringLiteral("Invalid Number"));
    if (!a.allowed()) return refused(a);
    RecomputeTotals(orderNo, charges, nullptr, db);

    PendingOrderUpdate update;
    auto set = [&](const char *column, const QVariant &value) { update.set(column, value); };
    if (!h.deliveryAddress.trimmed().isEmpty()) set("Delivery_Address", h.deliveryAddress.trimmed());
    set("Notes", textOrNull(h.notes.trimmed()));
    set("Tax_Code", charges.salesTaxCode);
    set("CarrTax_Code", charges.carrTaxCode);
    set("Currency", h.currency);
    set("Sales_Person", h.salesPerson);
    set("Customer_No", h.customerNo);
    set("Payment_Type", h.paymentType.trimmed());
    set("Ref_No", h.refNo.trimmed().isEmpty() ? QString::number(orderNo) : h.refNo.trimmed());
    if (h.card) {
        const CardEntry &c = *h.card;
        auto setIf = [&](const char *column, const QString &value) {
            if (!value.isEmpty()) set(column, value);
        };
        setIf("Card_Type", c.cardType);
        setIf("Card_Holder", c.holder.trimmed());
        setIf("Issue_No", c.issueNo);
        setIf("Valid_Date", c.validFrom);
        setIf("Expire_Date", c.expires);
        setIf("Issuing_Bank", c.bank);
        if (c.typedNumber) set("Card_Details", textOrNull(MaskCardNumber(*c.typedNumber)));
    } else {
        for (const char *col : {"Card_Type", "Card_Holder", "Card_Details", "Issue_No", "Valid_Date", "Expire_Date",
                                "Issuing_Bank"})
            set(col, QVariant());
    }
    set("Security_Code", QVariant());
    update.run(orderNo, db);
    if (!h.customerNotes.trimmed().isEmpty())
        Db::Exec(QStringLiteral("UPDATE Contacts SET Notes = ? WHERE IDREF = ?"),
                 {h.customerNotes.trimmed(), OstrevanBas::ContactIdRef(h.customerNo, QStringLiteral("Customer"))}, db);
    tx.commit();
    return Outcome::Done();
}

// ---- Lines ------------------------------------------------------------------------

const QStringList &OrderItemColumns()
{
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
    QStringList lines;
    for (const QString &raw : barcodes)
        if (!raw.trimmed().isEmpty()) lines << raw.trimmed();
    const Stock::OffOrder off = Stock::TakeOffOrder(orderNo, lines, false, db);
    if (!off.outcome) return off.outcome;
    QStringList missing;
    for (const QString &b : off.notOnOrder) missing << QStringLiteral("This Item - %1 - is no longer on this order.").arg(b);
    RecomputeTotals(orderNo, charges, nullptr, db);
    tx.commit();
    return Outcome::Done(missing.join(QStringLiteral("\r\n")), Seams::Icon::Exclamation);
}

Outcome UpdateItemPrice(qint64 orderNo, const QString &barcode, const QString &typed, QSqlDatabase db)
{
    const auto entered = QuantityLine::ReadPrice(typed);
    if (!entered) return Outcome::Done();
    const Currency price = R(*entered);
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refused(a);
    const auto unit = Db::FirstRow(
        QStringLiteral("SELECT Batch_Code FROM stock_items WHERE Barcode_No = ? AND Sales_Order_No = ?"),
        {barcode.trimmed(), orderNo}, db);
    if (!unit) return Outcome::Done();
    const auto line = Db::FirstRow(QStringLiteral("SELECT Sales_Price FROM stock_batch WHERE Batch_Code = ?"),
                                   {unit->value(QStringLiteral("Batch_Code"))}, db);
    if (!line) return Outcome::Done();
    const Currency minimum = Currency::fromVariant(line->value(QStringLiteral("Sales_Price")));
    if (!OstrevanBas::IsAdmin && price < minimum)
        return Outcome::Failed(0, QStringLiteral("Sales Price cannot be less than set minimum: ") + minimum.toDbText());
    const Outcome repriced = Stock::RepriceOnOrder(orderNo, barcode, price, db);
    if (repriced.kind == Outcome::Kind::NotFound) return Outcome::Done();
    if (!repriced) return repriced;
    tx.commit();
    return Outcome::Done();
}

namespace {
Outcome updateLineColumn(qint64 orderNo, const QString &barcode, const char *column, const QVariant &value,
                         QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    if (!a.allowed()) return refused(a);
    const int n = Db::ExecCount(QStringLiteral("UPDATE stock_items SET %1 = ? WHERE Barcode_No = ? AND Sales_Order_No = ?")
                                    .arg(QLatin1String(column)),
                                {value, barcode.trimmed(), orderNo}, db);
    tx.commit();
    return n > 0 ? Outcome::Done() : Outcome::Failed();
}
} // namespace

Outcome UpdateItemSpec(qint64 orderNo, const QString &barcode, const QString &text, QSqlDatabase db)
{
    return updateLineColumn(orderNo, barcode, "Specification", text.trimmed(), db);
}

Outcome UpdateItemNotes(qint64 orderNo, const QString &barcode, const QString &text, QSqlDatabase db)
{
    return updateLineColumn(orderNo, barcode, "Notes", OstrevanBas::StripQuotes(text), db);
}

Outcome UpdateItemSupplier(qint64 orderNo, const QString &barcode, const QString &supplierNo, QSqlDatabase db)
{
    return updateLineColumn(orderNo, barcode, "Supplier_No", supplierNo, db);
}

// ---- Removal and the direct invoice -----------------------------------------------

Outcome DeleteOrder(qint64 orderNo, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    const Access a = OrderAccess(orderNo, true, db);
    const Outcome cannot = Outcome::Failed(0, QStringLiteral("This Sales Order cannot be deleted: it is no longer pending, "
                                                             "or it has been sent for despatch or invoiced."),
                                           Seams::Icon::Exclamation);
    if (a.refusal == Refusal::NotPending) return cannot;
    if (!a.allowed()) return Outcome::Failed();
    const bool followed =
        Db::Scalar(QStringLiteral("SELECT 1 FROM despatch WHERE Sales_Order_No = ? UNION ALL "
                                  "SELECT 1 FROM invoice WHERE Sales_Order_No = ? LIMIT 1"),
                   {orderNo, orderNo}, db)
            .isValid();
    if (followed) return cannot;

    QStringList lines;
    for (const QVariantMap &line : Db::Rows(QStringLiteral("SELECT Barcode_No FROM stock_items WHERE Sales_Order_No = ? ORDER BY id"),
                                            {orderNo}, db))
        lines << Db::Text(line.value(QStringLiteral("Barcode_No")));
    const Stock::OffOrder off = Stock::TakeOffOrder(orderNo, lines, true, db);
    if (!off.notOnOrder.isEmpty()) return cannot;
    if (!off.outcome) return off.outcome;
    if (Db::ExecCount(QStringLiteral("DELETE FROM sales_order WHERE Sales_Order_No = ? AND Status = 'Pending'"),
                      {orderNo}, db) != 1)
        return cannot;
    tx.commit();
    return Outcome::Done();
}

InvoiceMade DirectInvoice(qint64 orderNo, const QString &customerNo, qint64 despatchNo, QSqlDatabase db)
{
    Db::TransactionGuard tx(db);
    if (Db::Scalar(QStringLiteral("SELECT 1 FROM invoice WHERE Sales_Order_No = ? LIMIT 1"), {orderNo}, db).isValid())
        return InvoiceMade::Existed;
    Db::Exec(QStringLiteral("INSERT INTO invoice (Sales_Order_No, Status, Invoice_Date, Customer_No, Despatch_No) "
                            "VALUES (?, 'Complete', ?, ?, ?)"),
             {orderNo, Dates::StoredDate(Seams::Today()), customerNo.trimmed(), despatchNo}, db);
    const QVariant gross = Db::Scalar(QStringLiteral("SELECT Gross FROM sales_order WHERE Sales_Order_No = ?"), {orderNo}, db);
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
    const Currency balance = Currency::fromVariant(row->value(QStringLiteral("Balance"))) + amount;
    Db::Exec(QStringLiteral("UPDATE Contacts SET Balance = ? WHERE IDREF = ?"), {balance.toDbText(), key}, db);
    tx.commit();
    return true;
}

// ---- Lists ------------------------------------------------------------------------

QStringList OrderListColumns(bool admin)
{
    QStringList cols{QStringLiteral("Sales_Order_No"), QStringLiteral("Customer_No"), QStringLiteral("Order_Date")};
    if (admin) cols << QStringLiteral("Time");
    cols << QStringLiteral("Sales_Person") << QStringLiteral("Gross") << QStringLiteral("Status");
    return cols;
}

namespace {
QString qualifiedColumns(bool admin)
{
    QStringList out;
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
    static const QStringList ops{QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<")};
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
        return std::nullopt;
    }
    const QString text = condition.trimmed();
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
    if (!out.isEmpty() || Db::Scalar(QStringLiteral("SELECT 1 FROM sales_order LIMIT 1"), {}, db).isValid())
        out.prepend(QStringLiteral("ALL"));
    return out;
}

} // namespace Sales
