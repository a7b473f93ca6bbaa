#pragma once
// A sales order's totals: worked out from its lines and its charges, and stored on
// the order. The unit place stores them again whenever a step changes the lines of an
// order still pending, so what the order says it costs is what its lines add up to.
#include "core/Currency.h"
#include "core/Outcome.h"
#include "data/Database.h"

#include <QList>
#include <QString>
#include <optional>

namespace Stock {

// One order line as the totals read it.
struct LineValue {
    bool quantityLine = false;
    qint64 quantity = 1;
    Currency price;
    Currency cost;
};

// What the order holds besides the lines: tax rates as percentages (17.5).
struct OrderCharges {
    QString salesTaxCode = QStringLiteral("T1");
    Currency salesTaxPercent = Currency::fromRaw(175000);
    QString carrTaxCode = QStringLiteral("T1");
    Currency carrTaxPercent = Currency::fromRaw(175000);
    QString carriageText;
    QString paymentType;
    QString surchargePercentText;
};

struct Totals {
    Currency net, vat, carriageNet, carriageVat, subtotal;
    Currency surchargeBase, surchargeVat, surchargeWithVat;
    Currency totalTax, gross, margin;
    Currency surchargePercent;
};

// Each rounded amount is the exact value rounded once to two places.
Totals ComputeTotals(const QList<LineValue> &lines, const OrderCharges &charges);
// The order's stored lines (stock_items rows of the order).
QList<LineValue> StoredLineValues(qint64 orderNo, QSqlDatabase db = Db::ControlCN());
// True when a line of the order has left stock (its stored totals then stay as they are).
bool HasLinesOutOfStock(qint64 orderNo, QSqlDatabase db = Db::ControlCN());
// Writes the totals and the tax codes onto the order while it is 'Pending'; whether it did.
bool WriteTotals(qint64 orderNo, const OrderCharges &charges, const Totals &t, QSqlDatabase db = Db::ControlCN());

// The rate the settings give a tax code (Global_Constants), as a percentage; nothing
// when they do not know it or its rate is no number.
std::optional<Currency> TaxRateOf(const QString &code, QSqlDatabase db = Db::ControlCN());

// The charges the order keeps: its tax codes (T1 when it has none) at the rates the
// settings give them (17.5 for a code they do not know, as the order window takes
// it), its carriage, payment type and surcharge percentage. Failed when a stored
// amount is not a number.
Outcome StoredCharges(qint64 orderNo, OrderCharges &charges, QSqlDatabase db = Db::ControlCN());

// Inside the caller's transaction: the totals of an order still pending, none of whose
// lines has left stock, worked out from its stored lines and charges and stored. Any
// other order keeps what it has.
Outcome StoreOrderTotals(qint64 orderNo, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
