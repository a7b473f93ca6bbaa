/*
 * Computes the margin of a credit raised from a return, and puts a credited unit back into stock.
 * Both paths depend on the return number: without one, CreditMargin succeeds and writes nothing,
 * while ReturnCreditedUnit refuses. CreditMargin leaves the transaction to its caller;
 * ReturnCreditedUnit opens its own, checks the released row and its stock line, then hands the
 * move to PutBack. ReturnUnitsInStock reads back the units stock holds under that return.
 */
#include "stock/CreditReturns.h"

#include "data/AppError.h"
#include "core/Currency.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/StockValues.h"

namespace Stock {

namespace {

// The table name is joined into the SQL, so pass only fixed names; the barcode is bound. An empty
// result means no row, whereas a row with null prices still comes back and is left to the caller
// to test.
std::optional<QVariantMap> unitPrices(const QString &table, const QString &barcode, QSqlDatabase db)
{
    return Db::FirstRow(QStringLiteral("SELECT Unit_Price, Sales_Price FROM ") + table +
                            QStringLiteral(" WHERE Barcode_No = ? LIMIT 1"),
                        {barcode}, db);
}

Outcome failed(const QString &text) { return Outcome::Failed(ErrorNumber::Generic, text); }

} // namespace

// An AppError raised inside becomes a failed Outcome carrying its number and text, so callers must
// test the result rather than catch.
Outcome CreditMargin(qint64 creditNo, QSqlDatabase db)
{
    try {
        const auto credit =
            Db::FirstRow(QStringLiteral("SELECT Return_No FROM credits WHERE Credit_No = ?"), {creditNo}, db);
        if (!credit) return Outcome::Done();
        const QVariant returnNo = credit->value(QStringLiteral("Return_No"));
        if (IsMissing(returnNo)) return Outcome::Done();
        Currency total;
        for (const QVariantMap &r :
             Db::Rows(QStringLiteral("SELECT Barcode_No FROM returned_items WHERE Return_No = ?"), {returnNo}, db)) {
            const QVariant barcode = r.value(QStringLiteral("Barcode_No"));
            if (IsMissing(barcode)) continue;
            const QString code = barcode.toString().trimmed();
            // stock_items is asked only when released_items has no row, so a barcode in both is
            // priced from released_items.
            auto unit = unitPrices(QStringLiteral("released_items"), code, db);
            if (!unit) unit = unitPrices(QStringLiteral("stock_items"), code, db);
            // A barcode in neither table adds nothing and does not stop the sum.
            if (!unit) continue;
            const auto cost = MoneyValue(*unit, QStringLiteral("Unit_Price"));
            const auto price = MoneyValue(*unit, QStringLiteral("Sales_Price"));
            // When both prices are missing, Unit_Price is the one named. This comes before the
            // UPDATE, so one unpriced unit keeps the whole margin from being stored.
            if (!cost || !price) ThrowMissing(cost ? QStringLiteral("Sales_Price") : QStringLiteral("Unit_Price"));
            // Cost less price makes a profitable sale negative here: units costing 60.00 and
            // 30.00, sold at 100.00 and 45.00, add -40.00 and -15.00, giving -55.00.
            total += RoundCurrency(*cost - *price, 2);
        }
        if (Db::ExecCount(QStringLiteral("UPDATE credits SET Margin = ? WHERE Credit_No = ?"),
                          {total.toDbText(), creditNo}, db) != 1)
            return failed(QStringLiteral("Error in CreditMargin : %1 : The credit could not be found")
                              .arg(ErrorNumber::Generic));
        return Outcome::Done();
    } catch (const AppError &e) {
        return failed(QStringLiteral("Error in CreditMargin : %1 : %2").arg(e.number()).arg(e.description()));
    }
}

// Unlike CreditMargin, this catches nothing, so an exception from a helper reaches the caller. The
// return number is set first so that failed results carry it too.
CreditReturnResult ReturnCreditedUnit(const QString &barcode, CreditReturn kind, qint64 returnNo, QSqlDatabase db)
{
    CreditReturnResult result;
    result.returnNo = returnNo;
    Db::TransactionGuard tx(db);
    const auto unit = Db::FirstRow(QStringLiteral("SELECT Batch_Code FROM released_items WHERE Barcode_No = ? LIMIT 1"), {barcode}, db);
    if (!unit) {
        result.outcome = failed(QStringLiteral("Item could not be found in Sold Items database"));
        return result;
    }
    // What goes back is what the credited return brought back: a credit without one brought nothing.
    if (returnNo < 1) {
        result.outcome = Outcome::Failed(0, QStringLiteral("This credit was not raised from a return, so nothing of item %1 came back "
                                                           "to go into stock. Nothing has been changed.")
                                                .arg(barcode),
                                         Seams::Icon::Exclamation, QStringLiteral("Invalid Request"));
        return result;
    }
    const qint64 batch = RequiredWholeNumber(*unit, QStringLiteral("Batch_Code"));
    // The line is checked before PutBack because the unit's stock is counted on it.
    if (!Db::Scalar(QStringLiteral("SELECT 1 FROM stock_batch WHERE Batch_Code = ? LIMIT 1"), {batch}, db).isValid()) {
        result.outcome = failed(QStringLiteral("The Stock Batch was not found in the Database!"));
        return result;
    }
    // The one way back every path shares: the return's claim, once, goes back to the line.
    const PutBackResult back =
        PutBack(barcode, returnNo, {kind == CreditReturn::AsFaulty ? Shelf::Faulty : Shelf::Available, QString()}, db);
    result.outcome = back.outcome;
    // A refused put-back leaves before the commit, as do the earlier checks.
    if (!result.outcome) return result;
    tx.commit();
    return result;
}

QList<QVariantMap> ReturnUnitsInStock(qint64 returnNo, QSqlDatabase db)
{
    return Db::Rows(QStringLiteral("SELECT Manufacturer, Model_Name, Barcode_No, Specification, Status, Location "
                                   "FROM stock_items WHERE Return_No = ? ORDER BY id"),
                    {returnNo}, db);
}

} // namespace Stock
