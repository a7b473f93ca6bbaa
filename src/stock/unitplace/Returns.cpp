#include "data/AppError.h"
#include "stock/Restocks.h"
#include "stock/StockCount.h"
#include "stock/StockMoves.h"
#include "stock/StockValues.h"
#include "stock/unitplace/Place.h"

namespace Stock {

using namespace Place;

namespace {

// Where a return left its unit. Bound: the return's number twice.
QString releasedWhereLeft(const QString &t)
{
    return QStringLiteral("COALESCE(%1.Return_No, ?) = ? AND NOT EXISTS (SELECT 1 FROM restocked_items c WHERE "
                          "c.Return_No = ? AND c.Barcode_No = %1.Barcode_No)")
        .arg(t);
}
QString stockWhereLeft(const QString &t)
{
    return QStringLiteral("COALESCE(%1.Return_No, ?) = ? AND NOT ").arg(t) + held(t);
}
QVariantList whereLeftBinds(qint64 returnNo, const QString &table)
{
    return table == QLatin1String("released_items") ? QVariantList{returnNo, returnNo, returnNo}
                                                     : QVariantList{returnNo, returnNo};
}

QString trimmedReport(const QVariantMap &row) { return Db::Text(row.value(QStringLiteral("Fault_Report"))).trimmed(); }

std::optional<QVariantMap> unitIn(const QString &table, const QString &barcode, QSqlDatabase db)
{
    // The two table names come from the code.
    return Db::FirstRow(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE Barcode_No = ? ORDER BY id LIMIT 1"),
                        {barcode}, db);
}

// A quantity line's count raised by what went back to it; false when the line has gone.
bool raiseLineCount(qint64 batchCode, Shelf shelf, qint64 quantity, QSqlDatabase db)
{
    const QString counter = shelf == Shelf::Faulty ? QStringLiteral("Faulty") : QStringLiteral("Quantity_available");
    return Db::ExecCount(QStringLiteral("UPDATE stock_batch SET ") + counter + QStringLiteral(" = COALESCE(") + counter +
                             QStringLiteral(", 0) + ? WHERE Batch_Code = ?"),
                         {quantity, batchCode}, db) >= 1;
}

Outcome lineGone() { return Outcome::Failed(ErrorNumber::Generic, QStringLiteral("The Stock Batch was not found in the Database!")); }

// Why nothing of the released row may go back into its line: the line has been removed
// (what went back would be in stock unseen, and never sold).
std::optional<Outcome> lineRemoved(const QString &barcode, QSqlDatabase db)
{
    const QVariant batch = Db::Scalar(QStringLiteral("SELECT r.Batch_Code FROM released_items r WHERE r.Barcode_No = ? AND EXISTS "
                                                     "(SELECT 1 FROM stock_batch l WHERE l.Batch_Code = r.Batch_Code) AND NOT EXISTS "
                                                     "(SELECT 1 FROM stock_batch l WHERE l.Batch_Code = r.Batch_Code AND "
                                                     "coalesce(l.Status, '') <> 'Deleted' COLLATE NOCASE) ORDER BY r.id LIMIT 1"),
                                      {barcode}, db);
    if (!batch.isValid()) return std::nullopt;
    return refused(QStringLiteral("Stock line %1 has been removed, so nothing can go back into it. Nothing has been changed.")
                       .arg(batch.toLongLong()));
}

} // namespace

bool MarkReturned(qint64 returnNo, const QString &barcode, const std::optional<QString> &faultReport, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    // Conditional, so two workstations cannot put one unit on two open returns.
    const QString free = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM return_s r WHERE r.Return_No = released_items.Return_No "
                                        "AND r.Return_No <> ? AND r.Status = 'Pending')");
    return (faultReport ? Db::ExecCount(QStringLiteral("UPDATE released_items SET Return_No = ?, Condition = 'FAULTY', Fault_Report = ? "
                                                       "WHERE Barcode_No = ?") + free,
                                        {returnNo, *faultReport, barcode, returnNo}, db)
                        : Db::ExecCount(QStringLiteral("UPDATE released_items SET Return_No = ? WHERE Barcode_No = ?") + free,
                                        {returnNo, barcode, returnNo}, db)) == 1;
}

ReturnedUnit LeftByReturn(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    ReturnedUnit u;
    for (const QString &table : {QStringLiteral("stock_items"), QStringLiteral("released_items")}) {
        const bool stock = table == QLatin1String("stock_items");
        const QString where = stock ? stockWhereLeft(QStringLiteral("t")) : releasedWhereLeft(QStringLiteral("t"));
        const auto row = Db::FirstRow(QStringLiteral("SELECT t.Batch_Code, t.Multi_Item, ") + where +
                                          QStringLiteral(" AS leftThere FROM ") + table +
                                          QStringLiteral(" t WHERE t.Barcode_No = ? ORDER BY t.id LIMIT 1"),
                                      whereLeftBinds(returnNo, table) + QVariantList{barcode}, db);
        if (!row) continue;
        u.found = true;
        u.inStock = stock;
        u.quantityLine = Db::Flag(row->value(QStringLiteral("Multi_Item")));
        u.batchCode = row->value(QStringLiteral("Batch_Code")).toLongLong();
        // A quantity sale row is a sale's record: a disposal changes nothing on it, and
        // the restock claim decides what of it goes back.
        if (u.quantityLine || row->value(QStringLiteral("leftThere")).toBool()) {
            u.outcome = Outcome::Done();
        } else {
            const Holder holder = stock ? holderOf(barcode, false, db) : Holder();
            u.outcome = NoLongerWhereReturnLeft(barcode, holder.is, holder.way);
        }
        return u;
    }
    return u;
}

namespace {

// The unit where its return left it, looked up once: its table and its row.
struct LeftUnit {
    ReturnedUnit unit;
    QString table;
    QVariantMap row;
    Outcome refusal() const { return unit.found ? unit.outcome : Outcome::NotFound(QString()); }
    QString report(const QString &suffix) const { return trimmedReport(row) + suffix; }
    QString multiItem() const { return Db::Text(row.value(QStringLiteral("Multi_Item"))); }
};

LeftUnit leftUnit(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    LeftUnit l;
    l.unit = LeftByReturn(returnNo, barcode, db);
    if (!l.unit.found) return l;
    l.table = l.unit.inStock ? QStringLiteral("stock_items") : QStringLiteral("released_items");
    l.row = unitIn(l.table, barcode, db).value_or(QVariantMap());
    return l;
}

// One conditional change of the unit's row where its return left it. A unit in stock
// has its line recounted: what it is now decides whether it is for sale.
Outcome changeWhereLeft(const LeftUnit &l, qint64 returnNo, const QString &barcode, const QString &set,
                        const QVariantList &binds, QSqlDatabase db)
{
    const QString where = l.unit.inStock ? stockWhereLeft(l.table) : releasedWhereLeft(l.table);
    if (Db::ExecCount(QStringLiteral("UPDATE ") + l.table + QStringLiteral(" SET ") + set +
                          QStringLiteral(" WHERE Barcode_No = ? AND ") + where,
                      binds + QVariantList{barcode} + whereLeftBinds(returnNo, l.table), db) != 1)
        return NoLongerWhereReturnLeft();
    return l.unit.inStock ? Quiet::CheckItemQty(l.unit.batchCode, db) : Outcome::Done();
}

QString reportWith(const QString &table, const QString &barcode, const QString &suffix, QSqlDatabase db)
{
    return trimmedReport(unitIn(table, barcode, db).value_or(QVariantMap())) + suffix;
}

} // namespace

Outcome MarkRepaired(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const LeftUnit l = leftUnit(returnNo, barcode, db);
    if (!l.unit.found || !l.unit.outcome) return l.refusal();
    // A quantity sale row (marked exactly 'TRUE') keeps its place.
    if (l.multiItem() == QLatin1String("TRUE")) return Outcome::Done();
    return changeWhereLeft(l, returnNo, barcode,
                           QStringLiteral("Status = 'Sold', Fault_Report = ?, Condition = 'SECOND USER', Return_No = NULL"),
                           {l.report(QStringLiteral(" - UNIT REPAIRED"))}, db);
}

Outcome MarkForCustomer(qint64 returnNo, const QString &barcode, const QString &location, qint64 despatchNo,
                        QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const LeftUnit l = leftUnit(returnNo, barcode, db);
    if (!l.unit.found || !l.unit.outcome) return l.refusal();
    // Only a row marked exactly 'FALSE' is a unit here: a quantity sale row keeps its
    // place, and only a unit in stock joins the despatch.
    if (l.multiItem() != QLatin1String("FALSE")) return Outcome::Done();
    const QVariant loc = location.isEmpty() ? QVariant() : QVariant(location);
    const QString report = l.report(QStringLiteral(" - ITEM RETURNED TO CUSTOMER"));
    if (!l.unit.inStock)
        return changeWhereLeft(l, returnNo, barcode, QStringLiteral("Location = COALESCE(?, Location), Fault_Report = ?"),
                               {loc, report}, db);
    QString set = QStringLiteral("Location = COALESCE(?, Location), Allocated = 'FALSE', Fault_Report = ?, Status = 'Sold'");
    QVariantList binds{loc, report};
    if (despatchNo > 0) {
        set += QStringLiteral(", Despatch_No = ?");
        binds << despatchNo;
    }
    return changeWhereLeft(l, returnNo, barcode, set, binds, db);
}

Outcome MarkAtSupplier(qint64 returnNo, const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const LeftUnit l = leftUnit(returnNo, barcode, db);
    if (!l.unit.found || !l.unit.outcome) return l.refusal();
    // A released unit goes to the supplier through PutBack, back into stock.
    if (!l.unit.inStock) return Outcome::Done();
    return changeWhereLeft(l, returnNo, barcode, QStringLiteral("Fault_Report = ?, Location = 'SUPPLIER', Status = 'In Stock'"),
                           {l.report(QStringLiteral(" - Returned to Supplier under Warranty"))}, db);
}

std::optional<Outcome> WhyNotPutBackByHand(const QString &barcode, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    // Asked in the order PutBack meets them, so the user reads the refusal it would give.
    if (auto gone = lineRemoved(barcode, db)) return gone;
    if (auto claim = WhyNoClaimByHand(barcode, db)) return claim;
    // A quantity sale row gives back to its line, which must be there.
    const auto sold = unitIn(QStringLiteral("released_items"), barcode, db);
    if (sold && Db::Flag(sold->value(QStringLiteral("Multi_Item"))) &&
        !Db::Scalar(QStringLiteral("SELECT 1 FROM stock_batch WHERE Batch_Code = ?"), {sold->value(QStringLiteral("Batch_Code"))}, db)
             .isValid())
        return lineGone();
    return std::nullopt;
}

PutBackResult PutBack(const QString &barcode, qint64 returnNo, const PutBackWay &way, QSqlDatabase db)
{
    const Db::UnitWriteScope place;
    const Shelf shelf = way.shelf;
    const QString &faultSuffix = way.faultSuffix;
    PutBackResult r;
    // Asked before the claim: a unit whose line is gone stays where it is, claimed by no one.
    if (const auto gone = lineRemoved(barcode, db)) {
        r.outcome = *gone;
        return r;
    }
    // The claim every path back into stock shares: once, and from where the return left it.
    const RestockClaim claim = ClaimRestock(barcode, returnNo, db);
    if (!claim.outcome) {
        r.outcome = claim.outcome;
        return r;
    }
    r.claimed = true;
    const auto sold = unitIn(QStringLiteral("released_items"), barcode, db);
    if (!sold) {
        r.outcome = Outcome::NotFound(barcode + QStringLiteral(" : this item could not be found!"));
        return r;
    }
    r.quantity = claim.quantity;
    r.batchCode = RequiredWholeNumber(*sold, QStringLiteral("Batch_Code"));
    r.quantityLine = Db::Flag(sold->value(QStringLiteral("Multi_Item")));
    const QVariant id = sold->value(QStringLiteral("id"));
    if (r.quantityLine) {
        const QString report = trimmedReport(*sold) + faultSuffix;
        // The sale row stays a sale's record; only its quantity goes back to its line.
        if (shelf == Shelf::Supplier)
            Db::Run(QStringLiteral("UPDATE released_items SET Location = 'SUPPLIER', Fault_Report = ? WHERE id = ?"), {report, id}, db);
        else if (!raiseLineCount(r.batchCode, shelf, claim.quantity, db))
            r.outcome = lineGone();
        // A return still pending keeps the sale row it lists: its window still looks for it.
        if (r.outcome && way.takeOutSaleRow &&
            Db::ExecCount(QStringLiteral("DELETE FROM released_items WHERE id = ? AND NOT ") + onPendingReturn(QStringLiteral("released_items")),
                          {id}, db) != 1 &&
            !Db::Scalar(QStringLiteral("SELECT 1 FROM released_items WHERE id = ?"), {id}, db).isValid())
            r.outcome = Outcome::NotFound(barcode + QStringLiteral(" : this item could not be found!"));
        return r;
    }
    Db::Run(QStringLiteral("UPDATE released_items SET Status = 'In Stock'") +
                (shelf == Shelf::Faulty ? QStringLiteral(", Condition = 'FAULTY'") : QString()) +
                (shelf == Shelf::Supplier ? QStringLiteral(", Location = 'SUPPLIER'") : QString()) + QStringLiteral(" WHERE id = ?"),
            {id}, db);
    if (const Outcome moved = Quiet::ReturnItem(barcode, db); !moved) {
        r.outcome = moved;
        return r;
    }
    // The suffix goes onto the report as it arrived in stock.
    if (!faultSuffix.isEmpty())
        Db::Run(QStringLiteral("UPDATE stock_items SET Fault_Report = ? WHERE Barcode_No = ?"),
                {reportWith(QStringLiteral("stock_items"), barcode, faultSuffix, db), barcode}, db);
    // Recounted, never raised: a unit that came back faulty is not for sale.
    r.outcome = Quiet::CheckItemQty(r.batchCode, db);
    return r;
}

} // namespace Stock
