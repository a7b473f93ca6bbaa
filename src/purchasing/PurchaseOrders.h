#pragma once
// Purchase orders and their lines: creating, saving, completing and deleting an
// order, its lines, the receipt tick, the totals and the list of orders.
#include "core/Currency.h"
#include "core/WriteBack.h"
#include "data/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace Purchasing {

// ---- orders

// Inserts a new "Pending" order dated now for the user and returns its number.
int CreateOrder(const QString &user, QSqlDatabase db = Db::ControlCN());

// What Save writes into the order's row. A tax code that is not set leaves its column.
struct OrderHeader {
    QString poDate;        // stored form, "YYYY-MM-DD HH:MM:SS"
    QString deliveryDate;  // stored form
    QString supplierNo;
    Currency net, tax, carriageNet, carriageTax, gross;
    QString currency, paymentType, paymentTerms, orderedBy, notes;
    bool surcharge = false;
    Currency surchargePercent, surchargeAmount;
    std::optional<QString> taxCode, carrTaxCode;
};
// In one transaction: the header's columns the user changed since `loaded`, each only
// while it still holds what the editor was filled with; then the totals from the lines,
// rates, carriage and surcharge as stored. NotFound when the order no longer exists,
// Failed (WriteBack::ChangedElsewhere) when a changed column was changed elsewhere.
Outcome SaveOrder(int poNo, const Loaded<OrderHeader> &loaded, const OrderHeader &now, QSqlDatabase db = Db::ControlCN());

// Completes the order when none of its lines reads "FALSE" in Received, in one
// conditional statement; false when a line is still outstanding (or the order is gone).
bool CompleteOrder(int poNo, QSqlDatabase db = Db::ControlCN());
// Removes the order and its lines in one transaction.
void DeleteOrder(int poNo, QSqlDatabase db = Db::ControlCN());
// The order's row, or nothing.
std::optional<QVariantMap> OrderRow(int poNo, QSqlDatabase db = Db::ControlCN());
// The numbers of the orders raised for the same sales order as this one, ascending
// (empty when it has none).
QList<int> OrdersOfSameSalesOrder(int poNo, QSqlDatabase db = Db::ControlCN());

// ---- lines

struct OrderLine {
    QString category, subCategory, stockCode, manufacturer, modelNo, specification;
    qint64 quantity = 0;
    Currency unitPrice;
};
// A line's value: unit price x quantity, rounded to two places once. The net, the
// printout and the HTML order all use it.
Currency LineTotal(Currency unitPrice, qint64 quantity);

// Inserts the line only while its order exists; false when the order is gone.
bool AddLine(int poNo, const OrderLine &line, QSqlDatabase db = Db::ControlCN());
// Rewrites what the user changed of an existing line by id since `loaded`, each only
// while it still holds what the window was filled with (category and manufacturer
// stay; the description loses its quotes and slashes), and its total from what is then
// stored. keepSubCategory leaves the stored sub-category. NotFound when the line is gone.
Outcome UpdateLine(qint64 id, const Loaded<OrderLine> &loaded, const OrderLine &now, bool keepSubCategory,
                   QSqlDatabase db = Db::ControlCN());
bool DeleteLine(qint64 id, QSqlDatabase db = Db::ControlCN());
// The receipt tick: sets a line's Received to the opposite of the text the grid shows
// ("FALSE" -> "TRUE", "TRUE" -> "FALSE"), only while that text is still stored, so two
// workstations ticking at once do not cancel out. False when nothing changed (another
// workstation got there first, or the text is neither).
bool TickReceived(qint64 id, int poNo, const QString &shown, QSqlDatabase db = Db::ControlCN());

// The line editor's quantity and price boxes read once: the quantity a whole number of
// at least 1 (thousands separators allowed), the price any amount.
enum class LineInputProblem { None, NoQuantity, QuantityNotNumber, QuantityNotWhole, NoPrice, PriceNotNumber };
struct LineInput {
    LineInputProblem problem = LineInputProblem::None;
    qint64 quantity = 0;
    Currency unitPrice;
};
LineInput ReadLineInput(const QString &quantityText, const QString &priceText);

// The editor's line grid: its columns in order (the line's id last), and the order's
// lines with those columns.
extern const QStringList GridLineColumns;
QList<QVariantMap> GridLines(int poNo, QSqlDatabase db = Db::ControlCN());

// ---- totals

// A money box or rate read as a number: thousands separators and blanks allowed.
std::optional<Currency> NumberOf(const QString &text);
// "1234.5": no grouping, no trailing zeros.
QString PlainNumber(Currency amount);
// percent % of the amount, exact, rounded once to two places.
Currency PercentOf(Currency amount, Currency percent);

struct TotalsInput {
    QList<QPair<qint64, Currency>> lines; // quantity, unit price
    Currency salesRate, carriageRate;     // percent (17.5)
    Currency carriageNet;
    bool surchargeTicked = false;
    QString surchargeText;                // the percentage as typed
};
struct Totals {
    Currency net, tax, carriageNet, carriageTax, surcharge, gross;
    bool surchargeApplied = false;
    // The boxes' texts.
    QString netText, taxText, carriageTaxText, surchargeText, grossText;
};
Totals ComputeTotals(const TotalsInput &in);
// The (quantity, unit price) of every line of the order.
QList<QPair<qint64, Currency>> OrderLineValues(int poNo, QSqlDatabase db = Db::ControlCN());

// ---- the list

// The list's columns of the orders of one status, largest number first.
QString ListStatement();
// Each row's values in the statement's column order.
QList<QVariantList> ListOrders(const QString &status, QSqlDatabase db = Db::ControlCN());
// Overdue: the delivery day is before today, or there is none.
bool IsOverdue(const QVariant &deliveryDate, const QDate &today);

} // namespace Purchasing
