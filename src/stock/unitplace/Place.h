#pragma once
// What the steps of the unit place share: the conditions over a unit row that say where
// it is, the refusal that names what holds a unit, and what follows a step. Only the
// place's own files include this.
#include "stock/unitplace/UnitPlace.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace Stock::Place {

// ---- Where a unit is: conditions over a unit row named t (a table name or alias) ----

QString onPendingDespatch(const QString &t);
// On an order still open. A unit put back into stock keeps the numbers of the order and
// despatch it went out on; once those have gone on, they hold it no longer.
QString onPendingOrder(const QString &t);
QString allocated(const QString &t);
// Held by an order or a despatch at all.
QString held(const QString &t);
// The return still pending whose window may still act on the unit: one that lists it, or
// whose number it carries; NULL when none.
QString pendingReturnOf(const QString &t);
QString onPendingReturn(const QString &t);
// Kept from any removal (deleted, released by hand, its line marked deleted): held by an
// order or a despatch, or on a return still pending (at the supplier too).
QString kept(const QString &t);
// Held by an order past 'Pending': its price, its place and the unit itself are that
// order's. Such a unit is on the order's despatch; allocated to an order that has gone
// on without one, it is held all the same.
QString pastPending(const QString &t);

inline const QString kUnitRow = QStringLiteral("COALESCE(%1.Multi_Item, '') <> 'TRUE' COLLATE NOCASE");
inline const QString kDirect = QStringLiteral("UPPER(TRIM(COALESCE(Direct, ''))) = 'TRUE'");
// A quantity line that gives from its shelf: one supplied direct keeps no stock.
inline const QString kLineNotDirect = QStringLiteral("trim(coalesce(stock_batch.Direct, '')) <> 'TRUE' COLLATE NOCASE");

// A step refused, with the text the user reads; nothing was written.
Outcome refused(const QString &text);
// What holds the unit (HolderOf); without returnsToo only an order or a despatch.
Holder holderOf(const QString &barcode, bool returnsToo, QSqlDatabase db);
// Something holds the unit, so what was asked cannot be done: names the holder and the
// way on. For a step on a line, heldItems says how many of its items are held.
Outcome heldRefusal(const QString &barcode, const QString &because, QSqlDatabase db, qint64 heldItems = 1);

// What follows a step that changed units and order lines: each serialised line it
// touched recounted, and each order still pending whose lines it changed given its
// totals again, in the step's transaction. Each is done once, in the order first met.
class Follow {
public:
    void line(qint64 batchCode)
    {
        if (batchCode > 0 && !m_lines.contains(batchCode)) m_lines << batchCode;
    }
    void order(qint64 orderNo)
    {
        if (orderNo > 0 && !m_orders.contains(orderNo)) m_orders << orderNo;
    }
    // The lines and pending orders of the units the condition selects (columns of stock_items).
    void unitsWhere(const QString &condition, const QVariantList &binds, QSqlDatabase db);
    // The pending orders alone, for a step that changes prices but no counts.
    void ordersWhere(const QString &condition, const QVariantList &binds, QSqlDatabase db);
    Outcome run(QSqlDatabase db) const;

private:
    QList<qint64> m_lines;
    QList<qint64> m_orders;
};

} // namespace Stock::Place
