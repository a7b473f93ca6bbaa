#pragma once
// Credit notes after they exist: the miscellaneous credit, the amounts of a pending
// credit, its completion and deletion. Only a pending credit changes.
#include "returns/Returns.h"

namespace Returns {

// A pending credit dated today, numbered by the database.
qint64 NewMiscCredit(const QDate &today, QSqlDatabase db = Db::ControlCN());
std::optional<QVariantMap> CreditRow(qint64 creditNo, QSqlDatabase db = Db::ControlCN());

// "Add" of the miscellaneous credit: checks in order, then the customer, amounts at
// 17.5 %, "GBP" and the description on the pending credit.
Outcome AddMiscCredit(qint64 creditNo, const QString &customer, const QString &amount, const QString &description,
                      QSqlDatabase db = Db::ControlCN());

// The stored tax code, currency or description of a pending credit.
Outcome SetPendingCreditColumn(qint64 creditNo, const QString &column, const QString &value, QSqlDatabase db = Db::ControlCN());
// A pending credit's amounts from its lines (when it has any), at the rate.
std::optional<CreditAmounts> AmountsFromLines(qint64 creditNo, Currency ratePercent, QSqlDatabase db = Db::ControlCN());
// Stores the amounts on a pending credit (carriage too when withCarriage).
Outcome StorePendingAmounts(qint64 creditNo, const CreditAmounts &a, bool withCarriage, QSqlDatabase db = Db::ControlCN());

// Completes a pending credit in one transaction: the balance, its return, and the
// return's units not yet disposed of back into stock.
Outcome CompleteCredit(qint64 creditNo, QSqlDatabase db = Db::ControlCN());
// Deletes a pending credit with its lines.
Outcome DeleteCredit(qint64 creditNo, QSqlDatabase db = Db::ControlCN());

} // namespace Returns
