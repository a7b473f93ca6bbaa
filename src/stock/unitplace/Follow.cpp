#include "stock/OrderTotals.h"
#include "stock/StockCount.h"
#include "stock/unitplace/Place.h"

namespace Stock::Place {

void Follow::unitsWhere(const QString &condition, const QVariantList &binds, QSqlDatabase db)
{
    for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT DISTINCT Batch_Code, CASE WHEN ") +
                                             onPendingOrder(QStringLiteral("stock_items")) +
                                             QStringLiteral(" THEN Sales_Order_No END AS pendingOrder FROM stock_items WHERE ") +
                                             condition,
                                         binds, db)) {
        line(r.value(QStringLiteral("Batch_Code")).toLongLong());
        order(r.value(QStringLiteral("pendingOrder")).toLongLong());
    }
}

void Follow::ordersWhere(const QString &condition, const QVariantList &binds, QSqlDatabase db)
{
    for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT DISTINCT Sales_Order_No FROM stock_items WHERE (") + condition +
                                             QStringLiteral(") AND ") + onPendingOrder(QStringLiteral("stock_items")),
                                         binds, db))
        order(r.value(QStringLiteral("Sales_Order_No")).toLongLong());
}

Outcome Follow::run(QSqlDatabase db) const
{
    for (qint64 b : m_lines)
        if (const Outcome o = Quiet::CheckItemQty(b, db); !o) return o;
    for (qint64 o : m_orders)
        if (const Outcome stored = StoreOrderTotals(o, db); !stored) return stored;
    return Outcome::Done();
}

} // namespace Stock::Place
