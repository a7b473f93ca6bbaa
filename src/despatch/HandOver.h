#pragma once
// Handing a sales order over to despatch: its direct lines ordered from their
// suppliers and invoiced at once, its stock lines given one new despatch record,
// the order put 'In Despatch'. All in one transaction; nothing is shown here.
#include "data/Database.h"
#include "sales/SalesOrders.h"

#include <QList>
#include <QString>

namespace Despatch {

struct HandOverResult {
    bool ok = false;
    QString message;           // shown by the caller after the transaction; empty: nothing
    QString title;             // the message's title; empty: the program's
    qint64 despatchNo = 0;     // the new despatch record, 0 when every line was direct
    QList<qint64> directPOs;   // the purchase orders made, ascending
};

// Hands the order over. header carries the window's delivery fields; the totals are
// recomputed from the stored lines with the charges. Refused (nothing written) when
// the order is not 'Pending' or the user may not change it.
HandOverResult HandOverOrder(qint64 orderNo, const Sales::OrderHeader &header, const Sales::OrderCharges &charges,
                             QSqlDatabase db = Db::ControlCN());

// Inside the caller's transaction: one purchase order per supplier of the order's
// direct lines, priced at the units' selling prices, then the units sold and released
// with their invoice lines. False with the message when anything fails.
bool DirectPO(qint64 orderNo, const QString &customerNo, QList<qint64> &poNumbers, QString &message,
              QSqlDatabase db = Db::ControlCN());

} // namespace Despatch
