/*
 * Writes stock lines, units and purchase orders straight into the tables with ready defaults, and
 * reads them back in forms a test can compare. A line comes first, because its units need the
 * batch code AddLine returns. The Save helpers read the stored state, use it as the "before" side
 * and hand it with the wanted values to StockItemEdit, so a save starts from what the file holds
 * at that moment.
 */
#include "support/StockRows.h"

#include "data/Database.h"
#include "stock/StockCount.h"
#include "support/TestRows.h"

#include <gtest/gtest.h>

namespace StockRows {

using TestRows::Insert;

qint64 AddLine(const QString &model, int available, const QVariantMap &extra)
{
    QVariantMap cols{{QStringLiteral("Status"), QStringLiteral("Complete")},
                     {QStringLiteral("Category"), QStringLiteral("LAPTOP")},
                     {QStringLiteral("Manufacturer"), QStringLiteral("ACME")},
                     {QStringLiteral("Model_Name"), model},
                     {QStringLiteral("Model_Specification"), QStringLiteral("2GB RAM")},
                     {QStringLiteral("PO_No"), 0},
                     {QStringLiteral("Cost_Price"), QStringLiteral("100")},
                     {QStringLiteral("Sales_Price"), QStringLiteral("150")},
                     {QStringLiteral("Quantity_available"), available},
                     {QStringLiteral("Allocated"), 0},
                     {QStringLiteral("Faulty"), 0},
                     {QStringLiteral("Multi_Item"), QStringLiteral("FALSE")}};
    // insert replaces the value of a key already present, so extra can override a default as well
    // as add a column.
    for (auto it = extra.begin(); it != extra.end(); ++it) cols.insert(it.key(), it.value());
    Insert(QStringLiteral("stock_batch"), cols);
    const qint64 id = Db::LastInsertId();
    // The batch code is the row's own id, known only after the insert. This also overwrites a
    // Batch_Code given in extra, so the returned number serves as both id and batch code.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Batch_Code = id WHERE id = ?"), {id});
    return id;
}

// Only the unit's row is inserted here; the line's counts are not updated along with it. A test
// that needs the two to agree sets the counts through AddLine, for example available 1 for one
// unit in stock.
qint64 AddUnit(const QString &table, qint64 batch, const QString &barcode, const QString &serial,
               const QVariantMap &extra)
{
    QVariantMap cols{{QStringLiteral("Barcode_No"), barcode},
                     {QStringLiteral("Serial_No"), serial},
                     {QStringLiteral("Batch_Code"), batch},
                     {QStringLiteral("Category"), QStringLiteral("LAPTOP")},
                     {QStringLiteral("Manufacturer"), QStringLiteral("ACME")},
                     {QStringLiteral("Model_Name"), QStringLiteral("QX9")},
                     {QStringLiteral("Specification"), QStringLiteral("2GB RAM")},
                     {QStringLiteral("Status"), QStringLiteral("In Stock")},
                     {QStringLiteral("Location"), QStringLiteral("SHELF1")},
                     {QStringLiteral("Engineer"), QStringLiteral("stores1")},
                     {QStringLiteral("Cosmetic_Damage"), QStringLiteral("FALSE")},
                     {QStringLiteral("Fault_Report"), QStringLiteral(" ")},
                     {QStringLiteral("PO_No"), 0},
                     {QStringLiteral("Supplier_No"), QStringLiteral("SUP1")},
                     {QStringLiteral("Grade"), QStringLiteral("A")},
                     {QStringLiteral("Condition"), QStringLiteral("NEW")},
                     {QStringLiteral("Allocated"), QStringLiteral("FALSE")},
                     {QStringLiteral("Unit_Price"), QStringLiteral("12.5")},
                     {QStringLiteral("Sales_Price"), QStringLiteral("20")},
                     {QStringLiteral("Quantity"), 1},
                     {QStringLiteral("Entry_Date"), QStringLiteral("2026-01-02 10:00:00")}};
    for (auto it = extra.begin(); it != extra.end(); ++it) cols.insert(it.key(), it.value());
    Insert(table, cols);
    // This is the id of the unit's row, not its batch code; other helpers here find a unit by its
    // barcode.
    return Db::LastInsertId();
}

void AddPurchaseOrder(int poNo, const QString &deliveryDate, const QString &supplier)
{
    Db::Exec(QStringLiteral("INSERT INTO purchase_order (PO_No, Delivery_Date, Supplier_No) VALUES (?, ?, ?)"),
             {poNo, deliveryDate, supplier});
}

int Count(const QString &table, const QString &barcode)
{
    // A table name cannot be a bound parameter, so it is put into the statement text, while the
    // barcode is bound.
    return Db::Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Barcode_No = ?").arg(table), {barcode}).toInt();
}

QString Counts(qint64 batch)
{
    const auto r = Db::FirstRow(
        QStringLiteral("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?"), {batch});
    // A line with 5 available, 1 allocated and 0 faulty gives "5/1/0".
    return r ? QStringLiteral("%1/%2/%3").arg(r->value(QStringLiteral("Quantity_available")).toString(),
                                               r->value(QStringLiteral("Allocated")).toString(),
                                               r->value(QStringLiteral("Faulty")).toString())
             : QString();
}

Sales::QuantityRequest CablesRequest(qint64 batch, int n, const QString &supplier)
{
    Sales::QuantityRequest r;
    r.batchCode = batch;
    // The available quantity is read when the request is built, so a request made before another
    // change to the line still carries the earlier figure. With no such line the text is empty.
    r.availableText =
        Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {batch}).toString();
    r.quantityText = QString::number(n);
    r.category = QStringLiteral("CABLES");
    r.manufacturer = QStringLiteral("ACME");
    r.modelName = QStringLiteral("LEAD");
    r.location = QStringLiteral("BIN");
    r.supplier = supplier;
    r.poNo = QStringLiteral("0");
    r.sellPrice = QStringLiteral("50");
    r.costPrice = QStringLiteral("20");
    return r;
}

std::optional<StockItemEdit::UnitEdits> StoredUnitEdits(const QString &barcode)
{
    const std::optional<QVariantMap> unit = StockItemEdit::StockUnit(barcode);
    if (!unit) return std::nullopt;
    const QVariantMap &u = *unit;
    StockItemEdit::UnitEdits e;
    // A null or absent column gives an empty string, so the two cannot be told apart in the edits.
    auto text = [&](const char *c) { return u.value(QString::fromLatin1(c)).toString(); };
    e.manufacturer = text("Manufacturer");
    e.modelName = text("Model_Name");
    e.faultReport = text("Fault_Report");
    e.grade = text("Grade");
    e.condition = text("Condition");
    e.location = text("Location");
    e.serialNo = text("Serial_No");
    e.specification = text("Specification");
    e.stockCode = text("Stock_Code");
    e.unitPrice = Currency::fromVariant(u.value(QStringLiteral("Unit_Price")));
    e.salesPrice = Currency::fromVariant(u.value(QStringLiteral("Sales_Price")));
    return e;
}

Outcome SaveUnitNow(const QString &barcode, const StockItemEdit::UnitEdits &now, qint64 &batch)
{
    const auto row = StockItemEdit::StockUnit(barcode);
    const auto edits = StoredUnitEdits(barcode);
    // Without a stored unit there is nothing to compare against, so the save is not attempted and
    // batch is left as the caller set it.
    if (!row || !edits) return Outcome::NotFound(QString());
    // The raw row and the edits derived from it go in together as the "before" state. To change
    // one field, a test takes StoredUnitEdits, alters that field and passes the result as now.
    return StockItemEdit::SaveUnitEdits(barcode, {*row, *edits}, now, batch);
}

StockItemEdit::LineEdits StoredLineEdits(const QVariantMap &line)
{
    auto text = [&](const char *c) { return line.value(QString::fromLatin1(c)).toString(); };
    StockItemEdit::LineEdits e;
    e.manufacturer = text("Manufacturer");
    e.modelName = text("Model_Name");
    e.specification = text("Model_Specification");
    e.reorder = Db::Flag(line.value(QStringLiteral("Reorder")));
    // The level counts only while the reorder flag is set: a stored level of 5 with the flag off
    // is read as 0.
    e.reorderLevel = e.reorder ? line.value(QStringLiteral("Reorder_Level")).toInt() : 0;
    e.partNumber = text("Part_Number");
    e.costPrice = Currency::fromVariant(line.value(QStringLiteral("Cost_Price")));
    e.salesPrice = Currency::fromVariant(line.value(QStringLiteral("Sales_Price")));
    return e;
}

Outcome SaveLineNow(qint64 batch, const StockItemEdit::LineEdits &now, bool allUnits, bool withPrices)
{
    const auto line = StockItemEdit::StockBatchRow(int(batch));
    if (!line) return Outcome::NotFound(QString());
    // The line's units are read right before the save, like the line itself, so both describe the
    // same moment. A test that wants a window filled earlier has to call SaveLineEdits with its
    // own older state.
    return StockItemEdit::SaveLineEdits(batch, {*line, StoredLineEdits(*line)}, now,
                                        StockItemEdit::LineUnitsAsFilled(batch), allUnits, withPrices);
}

void ExpectCountsAreARecount(const QMap<QString, qint64> &lines)
{
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
        // The counts are taken before CheckItemQty runs, because the comparison below needs the
        // figures from before the recount. A line showing "5/1/0" passes only if it still reads
        // "5/1/0" afterwards.
        const QString shown = Counts(it.value());
        // A failure here leaves this function at once, so later lines go unchecked, whereas a
        // differing count below is reported and the loop goes on. The caller's own code continues
        // in both cases.
        ASSERT_TRUE(Stock::CheckItemQty(it.value()));
        EXPECT_EQ(Counts(it.value()), shown) << "the line of " << it.key().toStdString();
    }
}

} // namespace StockRows
