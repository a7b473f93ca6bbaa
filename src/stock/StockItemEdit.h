#pragma once
// Corrections made through the unit window and the units list: a unit's details,
// a stock line's details and prices, and the removal of a line's units.
#include "core/Currency.h"
#include "core/Outcome.h"
#include "core/WriteBack.h"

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

// Saves onto the unit the window was filled from (loaded.row, that barcode, in stock)
// what its user changed since (loaded.edits against now), recounting its line when its
// condition or location changed, in one transaction, and sets the unit's batch code.
// NotFound when that unit is not in stock; refused, nothing saved, when a column the user
// changed was changed elsewhere since the fill (WriteBack), when a new sell price falls
// on a unit that an order past 'Pending' holds (the message says which), and when the
// recount is refused.
Outcome SaveUnitEdits(const QString &barcode, const Loaded<UnitEdits> &loaded, const UnitEdits &now,
                      qint64 &batchCode);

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
// The line's units as the units list was filled with them: what Update may write onto them.
QList<QVariantMap> LineUnitsAsFilled(qint64 batchCode);
// Saves onto the line what the list's user changed since the fill (NotFound when there is
// no such line); with allUnits the same changes onto every unit of the line in stock
// (prices only when withPrices), each guarded by what the unit held at the fill
// (`units`, LineUnitsAsFilled; a unit not among them by what the line held). One
// transaction: a change over one made elsewhere since the fill, on the line or a unit,
// and a new sell price that a unit held by an order past 'Pending' cannot take, refuse
// it all.
Outcome SaveLineEdits(qint64 batchCode, const Loaded<LineEdits> &loaded, const LineEdits &now,
                      const QList<QVariantMap> &units, bool allUnits, bool withPrices);

// Deletes every unit of the line from stock and recounts the line, in one
// transaction: a failed recount, or a unit an order past 'Pending' holds, leaves every
// unit in place (its message returned).
Outcome RemoveAllUnits(qint64 batchCode);

} // namespace StockItemEdit
