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

// What Credit Details writes back: its boxes as typed, the tax code as the code its
// rate stands for.
struct CreditBoxes {
    QString taxCode, currency, description, net, carriage;
};
// Each write below writes only what the user changed since `loaded`, and only while it
// still holds what the window was filled with (else Failed, WriteBack::ChangedElsewhere,
// nothing written), and only on a pending credit (else refused, nothing written).
// The stored tax code, currency or description of a pending credit.
Outcome SetPendingCreditColumn(qint64 creditNo, const QString &column, const Loaded<CreditBoxes> &loaded, const CreditBoxes &now,
                               QSqlDatabase db = Db::ControlCN());
// A pending credit's amounts from its lines (when it has any), at the rate.
std::optional<CreditAmounts> AmountsFromLines(qint64 creditNo, Currency ratePercent, QSqlDatabase db = Db::ControlCN());
// The net (and carriage when withCarriage) as typed, then the VAT and gross worked out
// from what is then stored, at the stored tax code's rate.
Outcome StorePendingAmounts(qint64 creditNo, const Loaded<CreditBoxes> &loaded, const CreditBoxes &now, bool withCarriage,
                            QSqlDatabase db = Db::ControlCN());
// The amounts from the credit's stored lines at the stored tax code's rate; NotFound
// (nothing written) when it has no lines to count.
Outcome StoreAmountsFromLines(qint64 creditNo, QSqlDatabase db = Db::ControlCN());
// The rate a credit's stored tax code stands for; 17.5 for a credit without one.
Currency CreditRate(const QVariant &storedTaxCode);

// Completes a pending credit in one transaction: the balance, its return, and the
// return's units not yet disposed of back into stock.
Outcome CompleteCredit(qint64 creditNo, QSqlDatabase db = Db::ControlCN());
// Deletes a pending credit with its lines.
Outcome DeleteCredit(qint64 creditNo, QSqlDatabase db = Db::ControlCN());

} // namespace Returns
