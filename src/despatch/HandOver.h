#pragma once
// Handing a sales order over to despatch: its direct lines ordered from their
// suppliers and invoiced at once, its stock lines given one new despatch record,
// the order put 'In Despatch'. All in one transaction; nothing is shown here.
#include "data/Database.h"
#include "sales/SalesOrders.h"

#include <QList>
#include <QString>

namespace Despatch {

using HandOverResult = Sales::HandOverResult;

// Hands the order over from the sales order window: what it was filled with and its
// boxes now. The delivery fields and charges its user changed are stored first, each
// only over what the window was filled with (Sales::WriteOrderEdits), and the totals
// worked out from what is stored then. Refused with nothing written, in this
// order: someone else's order (the sales-person box is not the user's, and the user is
// no administrator) without a word; an empty sales-person box is taken as the user's;
// no customer; no payment type; then, inside the transaction, an order without lines,
// one missing, one no longer 'Pending', one the user may not change, or one changed on
// another workstation over a change of the user's.
HandOverResult HandOverOrder(qint64 orderNo, const Sales::LoadedOrder &loaded, const Sales::OrderEdits &now,
                             QSqlDatabase db = Db::ControlCN());

// Inside the caller's transaction: one purchase order per supplier of the order's
// direct lines, priced at the units' selling prices, then the units sold and released
// with their invoice lines. False with the message when anything fails.
bool DirectPO(qint64 orderNo, const QString &customerNo, QList<qint64> &poNumbers, QString &message,
              QSqlDatabase db = Db::ControlCN());

} // namespace Despatch
