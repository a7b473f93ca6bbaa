#pragma once
// Corrections made through the unit window and the units list: a unit's details,
// a stock line's details and prices, and the removal of a line's units.
#include "core/Currency.h"
#include "core/Outcome.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>

namespace StockItemEdit {

// What the unit window saves onto a unit in stock. Optional texts are written
// only when not empty (the stored value stays otherwise).
struct UnitEdits {
    QString manufacturer;
    QString modelName;
    QString faultReport;
    QString grade;
    QString subCategory;
    QString partNumber;
    QString interfaceText;
    std::array<QString, 5> extras; // Extra1..Extra5
    QString condition;
    QString location;
    QString serialNo;
    QString specification;
    QString stockCode;
    Currency salesPrice;
    Currency unitPrice;
};

// Saves the edits onto the stock_items row with that barcode and recounts its line, in
// one transaction, and sets the unit's batch code. NotFound when no unit with that
// barcode is in stock; a new sell price on a unit that an order past 'Pending' holds is
// refused (the message says which), as is a refused recount, and nothing is saved.
Outcome SaveUnitEdits(const QString &barcode, const UnitEdits &edits, qint64 &batchCode);

// Gives the stock line the part number when it has none.
void SetLinePartNumberIfEmpty(qint64 batchCode, const QString &partNumber);

// Read-only look-ups used by the stock windows.
std::optional<QVariantMap> StockBatchRow(qint64 batchCode);
std::optional<QVariantMap> StockUnit(const QString &barcode);
std::optional<QVariantMap> StockUnitById(qint64 id);
std::optional<QVariantMap> ReleasedUnit(const QString &barcode);
std::optional<QVariantMap> PurchaseOrder(int poNo);

// The units list's grid rows (id, Barcode_No, Serial_No, Location, Grade, Condition,
// Cosmetic_Damage, Allocated, Unit_Price, Sales_Price).
QList<QVariantMap> LineUnitsInStock(qint64 batchCode, bool includeAllocated);
QList<QVariantMap> LineReleasedUnits(qint64 batchCode, bool everyUnit);
// The line's units as the stock browser opens them: every unit of the line, or only
// its sellable ones ("In Stock" and not faulty); newest barcode first.
QList<QVariantMap> LineUnitsForBrowser(qint64 batchCode, bool everyUnit);

// The units list's correction of a line.
struct LineEdits {
    QString manufacturer;
    QString modelName;
    QString specification;
    bool reorder = false;
    int reorderLevel = 0;
    QString partNumber;
    Currency costPrice;
    Currency salesPrice;
};
// Saves the line (NotFound when there is no such line); with allUnits also every
// unit of the line in stock (prices only when withPrices). One transaction: a new sell
// price that a unit held by an order past 'Pending' cannot take refuses it all.
Outcome SaveLineEdits(qint64 batchCode, const LineEdits &edits, bool allUnits, bool withPrices);

// Deletes every unit of the line from stock and recounts the line, in one
// transaction: a failed recount, or a unit an order past 'Pending' holds, leaves every
// unit in place (its message returned).
Outcome RemoveAllUnits(qint64 batchCode);

} // namespace StockItemEdit
