#pragma once
// Stock rows for window tests: a line, units in stock or released, a purchase order.
#include "sales/Allocation.h"
#include "stock/StockItemEdit.h"

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace StockRows {

// A serialised line; returns its batch code.
qint64 AddLine(const QString &model, int available = 0, const QVariantMap &extra = {});
// A unit of that line in stock_items (or released_items); extra columns override the defaults.
qint64 AddUnit(const QString &table, qint64 batch, const QString &barcode, const QString &serial,
               const QVariantMap &extra = {});
void AddPurchaseOrder(int poNo, const QString &deliveryDate, const QString &supplier);
int Count(const QString &table, const QString &barcode);
// A line's "available/allocated/faulty"; empty when there is no such line.
QString Counts(qint64 batch);
// Each line shows what a recount makes of it (a failure names the line by its key).
void ExpectCountsAreARecount(const QMap<QString, qint64> &lines);
// An order's request for n of a quantity line of cables, priced 50 (cost 20).
Sales::QuantityRequest CablesRequest(qint64 batch, int n, const QString &supplier = {});
// The unit window's edits of a unit in stock, as the file holds them; none when no unit
// in stock has that barcode (the window has nothing to open).
std::optional<StockItemEdit::UnitEdits> StoredUnitEdits(const QString &barcode);
// The unit window's Update of the unit as it stands now, filled just before: what `now`
// changes against StoredUnitEdits is saved (NotFound when no unit in stock has it).
Outcome SaveUnitNow(const QString &barcode, const StockItemEdit::UnitEdits &now, qint64 &batch);
// The units list's edits of the line as the file holds it.
StockItemEdit::LineEdits StoredLineEdits(const QVariantMap &line);
// The units list's Update of the line as it stands now, filled just before.
Outcome SaveLineNow(qint64 batch, const StockItemEdit::LineEdits &now, bool allUnits, bool withPrices);

} // namespace StockRows
