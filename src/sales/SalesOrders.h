#pragma once
// Sales orders: the owner rule, new orders, the header, the totals, the lines and the
// removal of an order. Every change runs in one transaction and asks OrderAccess on
// the stored row inside it; procedures return their outcome and message, and the
// caller shows the message once the transaction is over.
#include "core/Currency.h"
#include "core/Outcome.h"
#include "core/WriteBack.h"
#include "data/Database.h"
#include "stock/OrderTotals.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace Sales {

// ---- The owner rule -------------------------------------------------------------

enum class Refusal { None, NoOrder, Missing, NotPending, NoRight, NotOwner };

struct Access {
    Refusal refusal = Refusal::None;
    QString status;       // the stored row's, trimmed
    QString salesPerson;  // the stored row's, trimmed
    bool allowed() const { return refusal == Refusal::None; }
};

// May the signed-in user change this order? Refused for a number below 1, a missing
// row, a status other than 'Pending' (unless requirePending is false), a user without
// the Sales right, or one who is neither an administrator nor exactly the order's
// trimmed Sales_Person.
Access OrderAccess(qint64 orderNo, bool requirePending = true, QSqlDatabase db = Db::ControlCN());
// What a change refused because the order left 'Pending' says.
QString NotPendingMessage();

// ---- New order and header -------------------------------------------------------

struct NewOrder {
    qint64 number = 0;
    QString orderDate; // as stored
};
// Inserts a 'Pending' order of the signed-in user dated now.
NewOrder NewSalesOrder(QSqlDatabase db = Db::ControlCN());

// The order's row, or nothing.
std::optional<QVariantMap> OrderRow(qint64 orderNo, QSqlDatabase db = Db::ControlCN());

// ---- Totals --------------------------------------------------------------------

// The totals themselves, and the order's lines and charges they are worked out from,
// are the unit place's (stock/OrderTotals.h): it stores them whenever it changes an
// order's lines.
using Stock::ComputeTotals;
using Stock::HasLinesOutOfStock;
using Stock::LineValue;
using Stock::OrderCharges;
using Stock::StoredLineValues;
using Stock::Totals;

// The totals of the stored lines with these charges, for the window to show. When the
// order may be changed and no line has left stock, the totals of its stored lines and
// its STORED charges are stored with its tax codes (inside the caller's transaction, or
// its own): a window's boxes reach the row only through what its user changed.
// Returns the totals shown and whether any were stored.
Totals RecomputeTotals(qint64 orderNo, const OrderCharges &charges, bool *stored = nullptr,
                       QSqlDatabase db = Db::ControlCN());

// ---- Customer and Save ----------------------------------------------------------

struct CardEntry {
    QString cardType, holder, issueNo, validFrom, expires, bank;
    std::optional<QString> typedNumber; // the joined digits when the number was retyped
};

struct OrderHeader {
    QString deliveryAddress, notes, currency, salesPerson, customerNo, paymentType, refNo;
    QString customerNotes;
    std::optional<CardEntry> card; // set for a card payment
};

// What the sales order window stores of an order, from its boxes.
struct OrderEdits {
    OrderHeader header;
    OrderCharges charges;
};
using LoadedOrder = Loaded<OrderEdits>;

// The order's row as it is read now, with the boxes' edits as they stand filled from it
// (an empty row when the order is gone).
LoadedOrder OrderAsLoaded(qint64 orderNo, const OrderEdits &edits, QSqlDatabase db = Db::ControlCN());

// Which columns a step stores of the window's edits.
enum class OrderWrite {
    Customer, // the account, delivery address and notes of a customer chosen
    Charges,  // the tax codes, carriage and surcharge percentage (Recalculate)
    HandOver, // the delivery fields and charges that Despatch stores
    Save,     // everything Save stores
};

// Inside the caller's transaction, once OrderAccess has let the user change the order:
// of the step's columns, those the user changed since the fill, each only while it still
// holds what the window was filled with (one statement), then the totals worked out from
// the stored lines and the charges now stored. Failed with WriteBack::ChangedElsewhere,
// or with NotPendingMessage(), when nothing may be written. On success `after` (when
// given) is `loaded` with the written columns and the step's edits taken as filled;
// for the customer's notes and the charges, the edits are those stored now (another
// workstation's where this user changed nothing), as the boxes are to show them.
Outcome WriteOrderEdits(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now, OrderWrite what,
                        LoadedOrder *after = nullptr, QSqlDatabase db = Db::ControlCN());

// The customer chosen for the open order: account, delivery address and notes at once.
Outcome SetOrderCustomer(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now,
                         LoadedOrder *after = nullptr, QSqlDatabase db = Db::ControlCN());

// Recalculate: the charges the user changed and the totals, while the order may be
// changed and no line has left stock (else nothing, and nothing said, and `after` left
// as it was).
Outcome StoreOrderCharges(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now,
                          LoadedOrder *after = nullptr, QSqlDatabase db = Db::ControlCN());

// Save: header, charges, totals and the customer's notes in one transaction. A missing
// order says "This Sales Order does not exist!"; a refused one says nothing (or, for an
// order no longer pending, NotPendingMessage()); one changed elsewhere since the fill
// over a change of this user's writes nothing and says so (WriteOrderEdits).
Outcome SaveOrder(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now, QSqlDatabase db = Db::ControlCN());

// ---- Lines ---------------------------------------------------------------------

// The grid's columns of the order's lines, in stored order.
QList<QVariantMap> OrderItems(qint64 orderNo, QSqlDatabase db = Db::ControlCN());
const QStringList &OrderItemColumns();

// Takes the lines off the order: a unit is freed and its line recounted, a quantity
// line gives its quantity back and is deleted; a barcode no longer on the order is
// skipped with a message. The totals are stored in the same transaction.
Outcome DeleteItems(qint64 orderNo, const QStringList &barcodes, const OrderCharges &charges,
                    QSqlDatabase db = Db::ControlCN());

// The grid's cells are written back onto the line the grid was filled with (`line`, a
// row of OrderItems), each only while it still holds what the grid showed: a line
// changed elsewhere meanwhile writes nothing and says so (WriteBack::ChangedElsewhere).
// A line no longer on the order changes nothing and says nothing.
//
// A typed price, rounded to two places; a user who is not an administrator cannot go
// below the stock line's Sales_Price (refused with its message). Typed text that is no
// price changes nothing and says nothing.
Outcome UpdateItemPrice(qint64 orderNo, const QVariantMap &line, const QString &typed,
                        QSqlDatabase db = Db::ControlCN());
Outcome UpdateItemSpec(qint64 orderNo, const QVariantMap &line, const QString &text, QSqlDatabase db = Db::ControlCN());
Outcome UpdateItemSupplier(qint64 orderNo, const QVariantMap &line, const QString &supplierNo,
                           QSqlDatabase db = Db::ControlCN());
// The unit's notes box, filled with `filledNotes` as stored.
Outcome UpdateItemNotes(qint64 orderNo, const QString &barcode, const QVariant &filledNotes, const QString &text,
                        QSqlDatabase db = Db::ControlCN());
// What the box of a line refused for a change elsewhere names it.
QString ItemRecordName(qint64 orderNo, const QString &barcode);

// ---- Removal and the direct invoice ---------------------------------------------

// Deletes a pending order with no despatch or invoice: its units freed and recounted,
// its quantities given back and their rows deleted, then the order. All or nothing.
Outcome DeleteOrder(qint64 orderNo, QSqlDatabase db = Db::ControlCN());

// Inside the caller's transaction: the order's invoice ('Complete', today) when it has
// none, raising the customer's balance by the order's Gross. NoCustomer writes nothing:
// nobody could be charged, so the caller rolls back and says so.
enum class InvoiceMade { Made, Existed, NoCustomer };
InvoiceMade DirectInvoice(qint64 orderNo, const QString &customerNo, qint64 despatchNo,
                          QSqlDatabase db = Db::ControlCN());
// What a sale says when its customer's row has gone.
QString NoCustomerMessage(const QString &accountNo);

// How the hand-over of an order to despatch ended, for the sales order window to show
// once the transaction is over.
struct HandOverResult {
    bool ok = false;
    bool ownOrder = false;      // past the owner rule; when false nothing at all is shown
    QString salesPerson;        // the sales person handed over (the user's when the box was empty)
    QString message;            // empty: nothing to show
    QString title;              // empty: the program's
    Seams::Icon icon = Seams::Icon::Exclamation;
    qint64 despatchNo = 0;      // the new despatch record, 0 when every line was direct
    QList<qint64> directPOs;    // the purchase orders made, ascending
};

// "Despatch": the hand-over of an order with what the window was filled with and its
// boxes now. The despatch part, which builds on sales, fills it; the sales order window
// runs it.
inline std::function<HandOverResult(qint64 orderNo, const LoadedOrder &loaded, const OrderEdits &now)>
    HandOverToDespatch;

// Inside the caller's transaction: the customer's Balance changed by the amount
// (positive: the customer owes more). False when the customer has no row.
bool ChangeCustomerBalance(const QString &accountNo, Currency amount, QSqlDatabase db = Db::ControlCN());

// ---- Lists ----------------------------------------------------------------------

// The list's columns for an administrator or another user.
QStringList OrderListColumns(bool admin);
// Pending orders, of one sales person unless the filter is "ALL" or empty, as a
// forward-only query whose columns are OrderListColumns(admin).
QSqlQuery PendingOrders(bool admin, const QString &salesPerson, QSqlDatabase db = Db::ControlCN());
// A search by "Customer No" or "Email" with "LIKE", "=", ">" or "<"; nothing when the
// field or operator is not one of those.
std::optional<QSqlQuery> SearchOrders(bool admin, const QString &field, const QString &op,
                                               const QString &condition, QSqlDatabase db = Db::ControlCN());
// "ALL" and the distinct sales persons of every order; empty when there are no orders.
QStringList SalesPersonChoices(QSqlDatabase db = Db::ControlCN());

} // namespace Sales
