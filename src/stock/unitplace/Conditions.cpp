#include "stock/unitplace/Place.h"

namespace Stock {

namespace Place {

Outcome refused(const QString &text) { return Outcome::Failed(0, text, Seams::Icon::Exclamation, QStringLiteral("Invalid Request")); }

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

QString pendingReturnOf(const QString &t)
{
    return QStringLiteral("COALESCE((SELECT pr.Return_No FROM return_s pr WHERE pr.Return_No = %1.Return_No AND pr.Status = 'Pending'), "
                          "(SELECT MIN(ri.Return_No) FROM returned_items ri JOIN return_s pr ON pr.Return_No = ri.Return_No "
                          "WHERE ri.Barcode_No = %1.Barcode_No AND pr.Status = 'Pending'))")
        .arg(t);
}

QString onPendingReturn(const QString &t) { return QLatin1Char('(') + pendingReturnOf(t) + QStringLiteral(" IS NOT NULL)"); }

QString kept(const QString &t) { return QLatin1Char('(') + held(t) + QStringLiteral(" OR ") + onPendingReturn(t) + QLatin1Char(')'); }

Outcome heldRefusal(const QString &barcode, const QString &because, QSqlDatabase db, qint64 heldItems)
{
    Holder h = HolderOf(barcode, db);
    if (!h.any()) h = {QStringLiteral("is on another order"), QStringLiteral("take it off that order first")};
    if (heldItems > 1)
        return refused(QStringLiteral("%1 items of this line are held, so %2. The first, item %3, %4: %5. Nothing has been changed.")
                           .arg(QString::number(heldItems), because, barcode, h.is, h.way));
    return refused(QStringLiteral("Item %1 %2, so %3: %4. Nothing has been changed.").arg(barcode, h.is, because, h.way));
}

Holder holderOf(const QString &barcode, bool returnsToo, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const QString b = barcode.trimmed();
    const QString returnOf = returnsToo ? pendingReturnOf(QStringLiteral("s")) : QStringLiteral("NULL");
    auto row = Db::FirstRow(QStringLiteral("SELECT Despatch_No, Sales_Order_No, Location, ") + allocated(QStringLiteral("s")) +
                                QStringLiteral(" AS isAllocated, ") + onPendingDespatch(QStringLiteral("s")) +
                                QStringLiteral(" AS onDespatch, ") + onPendingOrder(QStringLiteral("s")) + QStringLiteral(" AS onOrder, ") +
                                returnOf + QStringLiteral(" AS pendingReturn FROM stock_items s WHERE s.Barcode_No = ? ORDER BY s.id LIMIT 1"),
                            {b}, db);
    // Out of stock only a return holds a row.
    if (!row && returnsToo)
        row = Db::FirstRow(QStringLiteral("SELECT Location, ") + returnOf +
                               QStringLiteral(" AS pendingReturn FROM released_items s WHERE s.Barcode_No = ? ORDER BY s.id LIMIT 1"),
                           {b}, db);
    if (!row) return {};
    auto on = [](const QString &holder, const QString &way) { return Holder{QStringLiteral("is on ") + holder, way}; };
    if (row->value(QStringLiteral("onDespatch")).toBool()) {
        const QString d = QStringLiteral("Despatch %1").arg(row->value(QStringLiteral("Despatch_No")).toLongLong());
        return on(d, QStringLiteral("complete or cancel %1 first").arg(d));
    }
    if (row->value(QStringLiteral("onOrder")).toBool() || row->value(QStringLiteral("isAllocated")).toBool()) {
        const QString o = QStringLiteral("Sales Order %1").arg(row->value(QStringLiteral("Sales_Order_No")).toLongLong());
        return on(o, QStringLiteral("take it off %1 first").arg(o));
    }
    const QVariant ret = row->value(QStringLiteral("pendingReturn"));
    if (ret.isNull()) return {};
    const QString r = QStringLiteral("Return %1").arg(ret.toLongLong());
    const QString way = QStringLiteral("complete %1 first").arg(r);
    if (Db::Text(row->value(QStringLiteral("Location"))).trimmed().compare(QLatin1String("SUPPLIER"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("is with the supplier for ") + r, way};
    return on(r, way);
}

} // namespace Place

using namespace Place;

QString OnPendingDespatch(const QString &t)
{
    return QStringLiteral("(%1.Despatch_No IS NOT NULL AND EXISTS (SELECT 1 FROM despatch pd WHERE "
                          "pd.Despatch_No = %1.Despatch_No AND pd.Status = 'Pending'))")
        .arg(t);
}

Holder HolderOf(const QString &barcode, QSqlDatabase db) { return holderOf(barcode, true, db); }

QString LineKept(LineRemoval what, const QString &batch)
{
    QString c = QStringLiteral("(EXISTS (SELECT 1 FROM stock_items ks WHERE ks.Batch_Code = ") + batch + QStringLiteral(" AND ") +
                kept(QStringLiteral("ks")) + QLatin1Char(')');
    // The line marked deleted takes back nothing of its sales: a return still pending
    // could put some back.
    if (what == LineRemoval::Line)
        c += QStringLiteral(" OR EXISTS (SELECT 1 FROM released_items kr WHERE kr.Batch_Code = ") + batch + QStringLiteral(" AND ") +
             onPendingReturn(QStringLiteral("kr")) + QLatin1Char(')');
    return c + QLatin1Char(')');
}

std::optional<Outcome> WhyLineKept(qint64 batchCode, LineRemoval what, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    QString rows = QStringLiteral("SELECT ks.id, 0 AS released, ks.Barcode_No FROM stock_items ks WHERE ks.Batch_Code = ? AND ") +
                   kept(QStringLiteral("ks"));
    QVariantList binds{batchCode};
    if (what == LineRemoval::Line) {
        rows += QStringLiteral(" UNION ALL SELECT kr.id, 1, kr.Barcode_No FROM released_items kr WHERE kr.Batch_Code = ? AND ") +
                onPendingReturn(QStringLiteral("kr"));
        binds << batchCode;
    }
    const auto first = Db::FirstRow(QStringLiteral("SELECT Barcode_No, (SELECT COUNT(*) FROM (") + rows +
                                        QStringLiteral(")) AS heldItems FROM (") + rows + QStringLiteral(") ORDER BY released, id LIMIT 1"),
                                    binds + binds, db);
    if (!first) return std::nullopt;
    return heldRefusal(Db::Text(first->value(QStringLiteral("Barcode_No"))).trimmed(),
                       what == LineRemoval::Units ? QStringLiteral("the units of this line cannot be removed")
                                                  : QStringLiteral("this stock line cannot be removed"),
                       db, first->value(QStringLiteral("heldItems")).toLongLong());
}

} // namespace Stock
