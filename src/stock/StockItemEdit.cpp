#include "stock/StockItemEdit.h"

#include "core/Helpers.h"
#include "data/Database.h"
#include "stock/StockCount.h"
#include "stock/unitplace/UnitPlace.h"

namespace StockItemEdit {

namespace {

const QString GridColumns = QStringLiteral(
    "id, Barcode_No, Serial_No, Location, Grade, Condition, Cosmetic_Damage, Allocated, Unit_Price, Sales_Price");

} // namespace

Outcome SaveUnitEdits(const QString &barcode, const UnitEdits &e, qint64 &batchCode)
{
    Db::TransactionGuard tx;
    const auto row = Db::FirstRow(QStringLiteral("SELECT id, Batch_Code FROM stock_items WHERE Barcode_No = ? LIMIT 1"),
                                  {barcode});
    if (!row) return Outcome::NotFound(QString());
    const qint64 id = row->value(QStringLiteral("id")).toLongLong();
    batchCode = row->value(QStringLiteral("Batch_Code")).toLongLong();
    // The prices first, in the place's step, so that an order still pending follows them:
    // refused while an order past 'Pending' holds the unit and its sell price would change.
    if (const Outcome priced = Stock::RepriceUnit(id, e.salesPrice, e.unitPrice); !priced) return priced;

    auto optional = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    // A box of blanks is not empty: it is written, trimmed, as the empty text.
    auto trimmedUpper = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s.trimmed().toUpper()); };
    const QString fault = OstrevanBas::StripQuotes(e.faultReport);
    // COALESCE keeps the stored value where an optional box was left empty.
    Db::Exec(QStringLiteral(
                 "UPDATE stock_items SET Manufacturer = ?, Model_Name = ?, Fault_Report = ?, "
                 "Cosmetic_Damage = CASE WHEN ? = '' THEN 'FALSE' ELSE Cosmetic_Damage END, Grade = ?, "
                 "Sub_Category = COALESCE(?, Sub_Category), Part_Number = COALESCE(?, Part_Number), "
                 "Interface = COALESCE(?, Interface), Extra1 = COALESCE(?, Extra1), Extra2 = COALESCE(?, Extra2), "
                 "Extra3 = COALESCE(?, Extra3), Extra4 = COALESCE(?, Extra4), Extra5 = COALESCE(?, Extra5), "
                 "Serial_No = ?, Specification = ?, Stock_Code = ? WHERE id = ?"),
             {e.manufacturer.trimmed().toUpper(), e.modelName.trimmed().toUpper(), fault, e.faultReport, e.grade,
              trimmedUpper(e.subCategory), trimmedUpper(e.partNumber), trimmedUpper(e.interfaceText),
              optional(e.extras[0]), optional(e.extras[1]), optional(e.extras[2]), optional(e.extras[3]),
              optional(e.extras[4]), e.serialNo.trimmed().toUpper(), e.specification.trimmed().toUpper(),
              e.stockCode.trimmed().toUpper(), id});
    // What the line counts, in the place's step, which recounts the line in this transaction.
    if (const Outcome placed = Stock::SetConditionAndLocation(id, e.condition, e.location.trimmed().toUpper()); !placed)
        return placed;
    tx.commit();
    return Outcome::Done();
}

void SetLinePartNumberIfEmpty(qint64 batchCode, const QString &partNumber)
{
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Part_Number = ? WHERE Batch_Code = ? AND Part_Number IS NULL"),
             {partNumber.trimmed(), batchCode});
}

std::optional<QVariantMap> StockBatchRow(qint64 batchCode)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ? LIMIT 1"), {batchCode});
}

std::optional<QVariantMap> StockUnit(const QString &barcode)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Barcode_No = ? LIMIT 1"), {barcode});
}

std::optional<QVariantMap> StockUnitById(qint64 id)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE id = ?"), {id});
}

std::optional<QVariantMap> ReleasedUnit(const QString &barcode)
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM released_items WHERE Barcode_No = ? LIMIT 1"), {barcode});
}

std::optional<QVariantMap> PurchaseOrder(int poNo)
{
    return Db::FirstRow(QStringLiteral("SELECT PO_No, Delivery_Date, Supplier_No FROM purchase_order WHERE PO_No = ?"),
                        {poNo});
}

QList<QVariantMap> LineUnitsInStock(qint64 batchCode, bool includeAllocated)
{
    QString sql = QStringLiteral("SELECT ") + GridColumns +
                  QStringLiteral(" FROM stock_items WHERE Batch_Code = ? AND Status = 'In Stock'");
    if (!includeAllocated) sql += QStringLiteral(" AND Allocated = 'FALSE'");
    return Db::Rows(sql, {batchCode});
}

QList<QVariantMap> LineReleasedUnits(qint64 batchCode, bool everyUnit)
{
    QString sql = QStringLiteral("SELECT ") + GridColumns + QStringLiteral(" FROM released_items WHERE Batch_Code = ?");
    if (!everyUnit) sql += QStringLiteral(" AND Allocated = 'FALSE' AND Condition <> 'FAULTY'");
    sql += QStringLiteral(" ORDER BY Barcode_No DESC");
    return Db::Rows(sql, {batchCode});
}

QList<QVariantMap> LineUnitsForBrowser(qint64 batchCode, bool everyUnit)
{
    QString sql = QStringLiteral("SELECT ") + GridColumns + QStringLiteral(" FROM stock_items WHERE (Batch_Code = ?)");
    if (!everyUnit) sql += QStringLiteral(" AND (Status = 'In Stock') AND (Condition<>'FAULTY')");
    sql += QStringLiteral(" ORDER BY Barcode_No DESC");
    return Db::Rows(sql, {batchCode});
}

Outcome SaveLineEdits(qint64 batchCode, const LineEdits &e, bool allUnits, bool withPrices)
{
    Db::TransactionGuard tx;
    const QString spec = OstrevanBas::StripQuotes(e.specification);
    const int lines = Db::ExecCount(
        QStringLiteral("UPDATE stock_batch SET Manufacturer = ?, Model_Name = ?, Model_Specification = ?, Reorder = ?, "
                       "Reorder_Level = ?, Part_Number = ?, Cost_Price = ?, Sales_Price = ? WHERE Batch_Code = ?"),
        {e.manufacturer.trimmed(), e.modelName.trimmed(), spec, Db::FlagText(e.reorder),
         e.reorder ? e.reorderLevel : 0, e.partNumber.trimmed(), e.costPrice.toDbText(), e.salesPrice.toDbText(),
         batchCode});
    if (allUnits) {
        if (withPrices) {
            // The prices in the place's step, so that an order still pending follows them: the
            // sell price only where no order past 'Pending' holds the unit, else nothing is saved.
            if (const Outcome priced = Stock::RepriceLineUnits(batchCode, e.salesPrice, e.costPrice); !priced) return priced;
        }
        Db::Exec(QStringLiteral("UPDATE stock_items SET Manufacturer = ?, Model_Name = ?, Part_Number = ?, "
                                "Specification = ? WHERE Batch_Code = ?"),
                 {e.manufacturer.trimmed(), e.modelName.trimmed(), e.partNumber.trimmed(), spec, batchCode});
    }
    tx.commit();
    return lines > 0 ? Outcome::Done() : Outcome::NotFound(QString());
}

Outcome RemoveAllUnits(qint64 batchCode)
{
    Db::TransactionGuard tx;
    const Outcome removed = Stock::RemoveLineUnits(batchCode);
    if (removed) tx.commit();
    return removed;
}

} // namespace StockItemEdit
