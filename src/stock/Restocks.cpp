#include "stock/Restocks.h"

namespace Stock {

namespace {

// What of a quantity sale has not yet gone back into stock: bound twice to the barcode.
const QString kStillOut = QStringLiteral(
    "(SELECT COALESCE(MAX(r.Quantity), 0) FROM released_items r WHERE r.Barcode_No = ?) - "
    "(SELECT COALESCE(SUM(c.Quantity), 0) FROM restocked_items c WHERE c.Barcode_No = ?)");

Outcome refused(const QString &text) { return Outcome::Failed(0, text, Seams::Icon::Exclamation, QStringLiteral("Invalid Request")); }

bool exists(const QString &sql, const QVariantList &binds, QSqlDatabase db) { return Db::Scalar(sql, binds, db).isValid(); }

// Why a claim from a return was refused, for the message.
Outcome whyNot(const QString &barcode, qint64 returnNo, bool soldRow, bool quantityLine, QSqlDatabase db)
{
    if (exists(QStringLiteral("SELECT 1 FROM restocked_items WHERE Return_No = ? AND Barcode_No = ? AND Quantity > 0"),
               {returnNo, barcode}, db))
        return Outcome::Failed(0, QStringLiteral("This item has already been set as Restocked."), Seams::Icon::None,
                               QStringLiteral("Info"));
    if (!soldRow) return NoLongerWhereReturnLeft();
    const auto item = Db::FirstRow(QStringLiteral("SELECT Quantity FROM returned_items WHERE Return_No = ? AND Barcode_No = ?"),
                                   {returnNo, barcode}, db);
    if (!item) return refused(QStringLiteral("Item %1 could not be found on return %2: nothing has been changed.").arg(barcode).arg(returnNo));
    if (!quantityLine) return NoLongerWhereReturnLeft();
    const qint64 out = Db::Scalar(QStringLiteral("SELECT ") + kStillOut, {barcode, barcode}, db).toLongLong();
    return refused(QStringLiteral("Only %1 of this sale have not gone back into stock yet, so the %2 on this return cannot be restocked. "
                                  "Nothing has been changed.")
                       .arg(qMax<qint64>(out, 0))
                       .arg(item->value(QStringLiteral("Quantity")).toLongLong()));
}

// A quantity sale all of which has come back through its returns: nothing is left to put back by hand.
Outcome allGoneBack(const QVariantMap &sold)
{
    return refused(QStringLiteral("All %1 of this sale have gone back into stock through its returns already. "
                                  "Nothing has been changed.")
                       .arg(sold.value(QStringLiteral("Quantity")).toLongLong()));
}

} // namespace

std::optional<Outcome> WhyNoClaimByHand(const QString &barcode, QSqlDatabase db)
{
    const auto sold = Db::FirstRow(QStringLiteral("SELECT Multi_Item, Quantity FROM released_items WHERE Barcode_No = ? "
                                                  "ORDER BY id LIMIT 1"),
                                   {barcode}, db);
    if (!sold || !Db::Flag(sold->value(QStringLiteral("Multi_Item")))) return std::nullopt;
    if (Db::Scalar(QStringLiteral("SELECT ") + kStillOut, {barcode, barcode}, db).toLongLong() >= 1) return std::nullopt;
    return allGoneBack(*sold);
}

Outcome NoLongerWhereReturnLeft(const QString &barcode, const QString &holder, const QString &way)
{
    if (holder.isEmpty())
        return refused(QStringLiteral("This item is no longer where its return left it: it has gone back into stock since, "
                                      "and may be on another order or despatched again. Nothing has been changed."));
    return refused(QStringLiteral("Item %1 %2 and no longer where its return left it: %3. Nothing has been changed.")
                       .arg(barcode, holder, way));
}

RestockClaim ClaimRestock(const QString &barcode, qint64 returnNo, QSqlDatabase db)
{
    const auto sold = Db::FirstRow(QStringLiteral("SELECT Multi_Item, Quantity FROM released_items WHERE Barcode_No = ? "
                                                  "ORDER BY id LIMIT 1"),
                                   {barcode}, db);
    const bool quantityLine = sold && Db::Flag(sold->value(QStringLiteral("Multi_Item")));
    RestockClaim claim;
    if (returnNo > 0) {
        // One conditional statement each: the claim stands, or nothing was written.
        const int claimed = quantityLine
            ? Db::ExecCount(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No, Quantity) "
                                           "SELECT i.Return_No, ?, i.Quantity FROM returned_items i "
                                           "WHERE i.Return_No = ? AND i.Barcode_No = ? AND i.Quantity >= 1 AND i.Quantity <= ") +
                                kStillOut + QStringLiteral(" ON CONFLICT DO NOTHING"),
                            {barcode, returnNo, barcode, barcode, barcode}, db)
            // A unit: still released, carrying this return's number (or none, once repaired where it stands).
            : Db::ExecCount(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No, Quantity) "
                                           "SELECT i.Return_No, ?, 1 FROM returned_items i WHERE i.Return_No = ? AND i.Barcode_No = ? "
                                           "AND EXISTS (SELECT 1 FROM released_items r WHERE r.Barcode_No = ? "
                                           "AND COALESCE(r.Return_No, i.Return_No) = i.Return_No) ON CONFLICT DO NOTHING"),
                            {barcode, returnNo, barcode, barcode}, db);
        if (claimed != 1) {
            claim.outcome = whyNot(barcode, returnNo, sold.has_value(), quantityLine, db);
            return claim;
        }
        claim.quantity = quantityLine ? Db::Scalar(QStringLiteral("SELECT Quantity FROM returned_items WHERE Return_No = ? AND "
                                                                  "Barcode_No = ?"),
                                                   {returnNo, barcode}, db)
                                            .toLongLong()
                                      : 1;
    } else if (!sold) {
        claim.outcome = exists(QStringLiteral("SELECT 1 FROM stock_items WHERE Barcode_No = ?"), {barcode}, db)
            ? NoLongerWhereReturnLeft()
            : Outcome::NotFound(barcode + QStringLiteral(" : this item could not be found!"));
        return claim;
    } else if (quantityLine) {
        const qint64 out = Db::Scalar(QStringLiteral("SELECT ") + kStillOut, {barcode, barcode}, db).toLongLong();
        if (Db::ExecCount(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No, Quantity) SELECT NULL, ?, ? "
                                         "WHERE ? >= 1 AND ? = ") + kStillOut,
                          {barcode, out, out, out, barcode, barcode}, db) != 1) {
            claim.outcome = allGoneBack(*sold);
            return claim;
        }
        claim.quantity = out;
    } else {
        // Put back by hand: the claim stays as the mark that the unit came back since its sale.
        Db::Run(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No, Quantity) VALUES (NULL, ?, 1)"), {barcode}, db);
        claim.quantity = 1;
    }
    // The unit is going back: every other return that lists it is done with it.
    if (!quantityLine)
        Db::Exec(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No, Quantity) "
                                "SELECT Return_No, ?, 0 FROM returned_items WHERE Barcode_No = ? AND Return_No IS NOT NULL "
                                "ON CONFLICT DO NOTHING"),
                 {barcode, barcode}, db);
    claim.outcome = Outcome::Done();
    return claim;
}

} // namespace Stock
