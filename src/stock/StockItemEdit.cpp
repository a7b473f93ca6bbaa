#include "stock/StockItemEdit.h"

#include "core/Helpers.h"
#include "data/Database.h"
#include "stock/StockCount.h"
#include "stock/unitplace/UnitPlace.h"

#include <optional>

namespace StockItemEdit {

namespace {

const QString GridColumns = QStringLiteral(
    "id, Barcode_No, Serial_No, Location, Grade, Condition, Cosmetic_Damage, Allocated, Unit_Price, Sales_Price");

QVariant TrimmedUpper(const QString &s) { return s.trimmed().toUpper(); }

// A box written only when not empty: what it wrote at the fill (nothing: null) against now.
void SetOptional(WriteBack &w, const QVariantMap &row, const char *column, const QString &atFill, const QString &now,
                 QVariant (*form)(const QString &))
{
    if (now.isEmpty()) return;
    w.set(QString::fromLatin1(column), row, atFill.isEmpty() ? QVariant() : form(atFill), form(now));
}

QVariant AsTyped(const QString &s) { return s; }

} // namespace

Outcome SaveUnitEdits(const QString &barcode, const Loaded<UnitEdits> &loaded, const UnitEdits &e, qint64 &batchCode)
{
    const QVariantMap &row = loaded.row;
    const UnitEdits &was = loaded.edits;
    const QVariant id = row.value(QStringLiteral("id"));
    WriteBack w(QStringLiteral("stock_items"), QStringLiteral("id"), id, QStringLiteral("Unit ") + barcode);
    w.where(QStringLiteral("Barcode_No = ?"), {barcode});
    auto set = [&](const char *column, const QVariant &atFill, const QVariant &now) {
        w.set(QString::fromLatin1(column), row, atFill, now);
    };
    set("Manufacturer", TrimmedUpper(was.manufacturer), TrimmedUpper(e.manufacturer));
    set("Model_Name", TrimmedUpper(was.modelName), TrimmedUpper(e.modelName));
    set("Fault_Report", OstrevanBas::StripQuotes(was.faultReport), OstrevanBas::StripQuotes(e.faultReport));
    // An empty report clears the damage mark; any other keeps what is stored.
    if (e.faultReport.isEmpty())
        set("Cosmetic_Damage", was.faultReport.isEmpty() ? QVariant(QStringLiteral("FALSE")) : QVariant(),
            QStringLiteral("FALSE"));
    set("Grade", was.grade, e.grade);
    // A box of blanks is not empty: it is written, trimmed, as the empty text.
    SetOptional(w, row, "Sub_Category", was.subCategory, e.subCategory, TrimmedUpper);
    SetOptional(w, row, "Part_Number", was.partNumber, e.partNumber, TrimmedUpper);
    SetOptional(w, row, "Interface", was.interfaceText, e.interfaceText, TrimmedUpper);
    const char *extras[] = {"Extra1", "Extra2", "Extra3", "Extra4", "Extra5"};
    for (std::size_t i = 0; i < e.extras.size(); ++i)
        SetOptional(w, row, extras[i], was.extras[i], e.extras[i], AsTyped);
    set("Serial_No", TrimmedUpper(was.serialNo), TrimmedUpper(e.serialNo));
    set("Specification", TrimmedUpper(was.specification), TrimmedUpper(e.specification));
    set("Stock_Code", TrimmedUpper(was.stockCode), TrimmedUpper(e.stockCode));
    // The prices, the condition and the location are written by the place's steps below.
    const bool priced = was.salesPrice != e.salesPrice, costed = was.unitPrice != e.unitPrice;
    const QString location = e.location.trimmed().toUpper();
    const bool conditioned = !SameStoredValue(was.condition, e.condition);
    const bool located = !SameStoredValue(TrimmedUpper(was.location), location);
    auto check = [&](bool changed, const char *column) {
        if (changed) w.check(QString::fromLatin1(column), row.value(QString::fromLatin1(column)));
    };
    check(priced, "Sales_Price");
    check(costed, "Unit_Price");
    check(conditioned, "Condition");
    check(located, "Location");
    // A save that changes nothing only reads: it takes no write lock.
    std::optional<Db::TransactionGuard> tx;
    if (w.changesAnything()) tx.emplace();
    if (const Outcome written = w.run(); !written) return written;

    const auto stored = Db::FirstRow(
        QStringLiteral("SELECT Batch_Code, Sales_Price, Condition, Location FROM stock_items WHERE id = ?"), {id});
    if (!stored) return Outcome::NotFound(QString());
    batchCode = stored->value(QStringLiteral("Batch_Code")).toLongLong();
    // In the place's step, so that an order still pending follows the prices: a new sell
    // price is refused while an order past 'Pending' holds the unit.
    if (priced || costed) {
        const Currency price = priced ? e.salesPrice : Currency::fromVariant(stored->value(QStringLiteral("Sales_Price")));
        if (const Outcome repriced =
                Stock::RepriceUnit(id.toLongLong(), price, costed ? std::optional(e.unitPrice) : std::nullopt);
            !repriced)
            return repriced;
    }
    // What the line counts, in the place's step, which recounts the line in this transaction.
    if (conditioned || located) {
        const QString condition = conditioned ? e.condition : stored->value(QStringLiteral("Condition")).toString();
        const QString place = located ? location : stored->value(QStringLiteral("Location")).toString();
        if (const Outcome placed = Stock::SetConditionAndLocation(id.toLongLong(), condition, place); !placed)
            return placed;
    }
    if (tx) tx->commit();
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

QList<QVariantMap> LineUnitsAsFilled(qint64 batchCode)
{
    return Db::Rows(QStringLiteral("SELECT id, Barcode_No, Manufacturer, Model_Name, Part_Number, Specification, "
                                   "Unit_Price, Sales_Price FROM stock_items WHERE Batch_Code = ? ORDER BY id"),
                    {batchCode});
}

Outcome SaveLineEdits(qint64 batchCode, const Loaded<LineEdits> &loaded, const LineEdits &e,
                      const QList<QVariantMap> &units, bool allUnits, bool withPrices)
{
    const LineEdits &was = loaded.edits;
    const QString spec = OstrevanBas::StripQuotes(e.specification);
    auto trimmed = [](const QString &s) { return QVariant(s.trimmed()); };
    auto level = [](const LineEdits &l) { return l.reorder ? l.reorderLevel : 0; };
    // The line's columns and the units' that follow them, each as both write it.
    const struct {
        const char *line, *unit;
        QVariant atFill, now;
    } columns[] = {
        {"Manufacturer", "Manufacturer", trimmed(was.manufacturer), trimmed(e.manufacturer)},
        {"Model_Name", "Model_Name", trimmed(was.modelName), trimmed(e.modelName)},
        {"Model_Specification", "Specification", OstrevanBas::StripQuotes(was.specification), spec},
        {"Reorder", nullptr, Db::FlagText(was.reorder), Db::FlagText(e.reorder)},
        {"Reorder_Level", nullptr, level(was), level(e)},
        {"Part_Number", "Part_Number", trimmed(was.partNumber), trimmed(e.partNumber)},
        {"Cost_Price", nullptr, was.costPrice.toDbText(), e.costPrice.toDbText()},
        {"Sales_Price", nullptr, was.salesPrice.toDbText(), e.salesPrice.toDbText()},
    };
    const QString name = QStringLiteral("Stock line %1").arg(batchCode);
    WriteBack line(QStringLiteral("stock_batch"), QStringLiteral("Batch_Code"), batchCode, name);
    for (const auto &c : columns) line.set(QString::fromLatin1(c.line), loaded.row, c.atFill, c.now);
    // The units take only what the line does: with nothing changed nothing is written.
    std::optional<Db::TransactionGuard> tx;
    if (line.changesAnything()) tx.emplace();
    // A line gone is told as such, yet its units still take the changes.
    const Outcome written = line.run();
    if (!written && written.kind != Outcome::Kind::NotFound) return written;
    if (!allUnits) {
        if (tx) tx->commit();
        return written;
    }
    const bool priced = withPrices && was.salesPrice != e.salesPrice;
    const bool costed = withPrices && was.costPrice != e.costPrice;
    QMap<qint64, QVariantMap> filled;
    for (const QVariantMap &u : units) filled.insert(u.value(QStringLiteral("id")).toLongLong(), u);
    // Every unit of the line in stock takes the changes, guarded by what it held when the
    // list was filled; a unit booked in since, by what the line held.
    const QList<QVariantMap> now = LineUnitsAsFilled(batchCode);
    for (const QVariantMap &u : now) {
        const qint64 id = u.value(QStringLiteral("id")).toLongLong();
        const bool known = filled.contains(id);
        QVariantMap held = filled.value(id);
        if (!known)
            for (const auto &c : columns)
                if (c.unit) held.insert(QString::fromLatin1(c.unit), loaded.row.value(QString::fromLatin1(c.line)));
        WriteBack unit(QStringLiteral("stock_items"), QStringLiteral("id"), id,
                       QStringLiteral("Unit ") + Db::Text(u.value(QStringLiteral("Barcode_No"))).trimmed());
        unit.where(QStringLiteral("Batch_Code = ?"), {batchCode});
        for (const auto &c : columns)
            if (c.unit) unit.set(QString::fromLatin1(c.unit), held, c.atFill, c.now);
        // A price the grid showed is guarded by what it showed; a unit's booked in since, by itself.
        for (const auto &[changed, column] : {std::pair{priced, "Sales_Price"}, std::pair{costed, "Unit_Price"}})
            if (changed) unit.check(QString::fromLatin1(column), (known ? held : u).value(QString::fromLatin1(column)));
        if (!unit.changesAnything()) continue;
        if (const Outcome written = unit.run(); !written) return written;
        // The prices in the place's step, so that an order still pending follows them: the
        // sell price only where no order past 'Pending' holds the unit, else nothing is saved.
        if (priced || costed) {
            const Currency price = priced ? e.salesPrice : Currency::fromVariant(u.value(QStringLiteral("Sales_Price")));
            if (const Outcome repriced = Stock::RepriceUnit(id, price, costed ? std::optional(e.costPrice) : std::nullopt);
                !repriced)
                return repriced;
        }
    }
    if (tx) tx->commit();
    return written;
}

Outcome RemoveAllUnits(qint64 batchCode)
{
    Db::TransactionGuard tx;
    const Outcome removed = Stock::RemoveLineUnits(batchCode);
    if (removed) tx.commit();
    return removed;
}

} // namespace StockItemEdit
