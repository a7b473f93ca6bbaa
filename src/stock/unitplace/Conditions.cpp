#include "stock/unitplace/Place.h"

namespace Stock {

namespace {

Outcome refused(const QString &text) { return Outcome::Failed(0, text, Seams::Icon::Exclamation, QStringLiteral("Invalid Request")); }

} // namespace

namespace Place {

QString onPendingDespatch(const QString &t) { return OnPendingDespatch(t); }

QString onPendingOrder(const QString &t)
{
    return QStringLiteral("(%1.Sales_Order_No IS NOT NULL AND EXISTS (SELECT 1 FROM sales_order po WHERE "
                          "po.Sales_Order_No = %1.Sales_Order_No AND po.Status = 'Pending'))")
        .arg(t);
}

QString allocated(const QString &t) { return QStringLiteral("COALESCE(%1.Allocated, '') = 'TRUE' COLLATE NOCASE").arg(t); }

QString held(const QString &t)
{
    return QLatin1Char('(') + allocated(t) + QStringLiteral(" OR ") + onPendingOrder(t) + QStringLiteral(" OR ") +
           onPendingDespatch(t) + QLatin1Char(')');
}

QString pastPending(const QString &t)
{
    return QLatin1Char('(') + onPendingDespatch(t) + QStringLiteral(" OR (") + allocated(t) +
           QStringLiteral(" AND EXISTS (SELECT 1 FROM sales_order go WHERE go.Sales_Order_No = %1.Sales_Order_No AND "
                          "go.Status <> 'Pending')))")
               .arg(t);
}

Outcome heldRefusal(const QString &barcode, const QString &because, QSqlDatabase db)
{
    QString holder = HolderOf(barcode, db);
    if (holder.isEmpty()) holder = QStringLiteral("another order");
    return refused(QStringLiteral("Item %1 is on %2, so %3. Nothing has been changed.").arg(barcode, holder, because));
}

} // namespace Place

using namespace Place;

QString OnPendingDespatch(const QString &t)
{
    return QStringLiteral("(%1.Despatch_No IS NOT NULL AND EXISTS (SELECT 1 FROM despatch pd WHERE "
                          "pd.Despatch_No = %1.Despatch_No AND pd.Status = 'Pending'))")
        .arg(t);
}

QString HolderOf(const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const auto row = Db::FirstRow(QStringLiteral("SELECT Despatch_No, Sales_Order_No, ") + allocated(QStringLiteral("s")) +
                                      QStringLiteral(" AS isAllocated, ") + onPendingDespatch(QStringLiteral("s")) +
                                      QStringLiteral(" AS onDespatch, ") + onPendingOrder(QStringLiteral("s")) +
                                      QStringLiteral(" AS onOrder FROM stock_items s WHERE s.Barcode_No = ? ORDER BY s.id LIMIT 1"),
                                  {barcode.trimmed()}, db);
    if (!row) return {};
    if (row->value(QStringLiteral("onDespatch")).toBool())
        return QStringLiteral("Despatch %1").arg(row->value(QStringLiteral("Despatch_No")).toLongLong());
    if (row->value(QStringLiteral("onOrder")).toBool() || row->value(QStringLiteral("isAllocated")).toBool())
        return QStringLiteral("Sales Order %1").arg(row->value(QStringLiteral("Sales_Order_No")).toLongLong());
    return {};
}

} // namespace Stock
