#pragma once
// Adding units to an existing stock line: one unit with its own serial number and
// a scanned or generated barcode, or several identical units at once.
#include "data/Database.h"
#include "labels/UnitBarcode.h"
#include "stock/StockCount.h"

#include <QString>
#include <array>

namespace Stock {

// "No unit in stock or released holds this barcode": a condition taking the barcode
// twice as its binds, for a conditional insert or update.
const QString &BarcodeFreeCondition();
// The refusal of a barcode another unit holds.
const QString &BarcodeHeldMessage();
// A purchase order number as typed: empty text is no order (0); other text that is
// no number throws AppError.
qint64 OrderNumber(const QString &text);

// What the "Add Model" window shows: the line's values as its labels show them,
// and the new unit's own entries as typed.
struct NewUnitEntry {
    // the line (labels)
    QString batchCode, category, subCategory, manufacturer, modelName, specification, stockCode, partNumber,
        interface_, supplier, poNo, engineer, cost, sales;
    // the unit (entries)
    QString serialNo, location, fault, condition, grade;
    std::array<QString, 5> extras; // battery, floppy drive, hard disk, CD drive, power supply serials
};

struct AddResult {
    bool added = false;
    QString refusedField; // the control to put the focus on after a refusal (e.g. "txtSerialNo")
    qint64 batchCode = 0;
    qint64 unitId = 0;    // AddUnit: the new row's id
    QString barcode;      // AddUnit: its final barcode
    int unitsAdded = 0;   // AddSeveralUnits
};

// "Add": checks the rights and entries (with their messages), refuses a serial
// number already on the line, asks for a barcode (empty: generated "57-4D2"; one
// that any unit holds already, or that the unit's label does not carry
// (Labels::BarcodeRefusal with labelCarries), is refused and asked again), writes the
// unit, recounts the line and reports the barcode. Unexpected failures throw AppError.
AddResult AddUnit(const NewUnitEntry &entry, const Labels::LabelCarries &labelCarries,
                  QSqlDatabase db = Db::ControlCN());

// "Multi Add": asks for the quantity, finds the line with the same model,
// specification and purchase order (never a "Deleted" one) or creates one, writes
// that many units with generated serial numbers and barcodes in one transaction and
// recounts the line. Empty or Cancel in the quantity box writes nothing.
AddResult AddSeveralUnits(const NewUnitEntry &entry, const Progress &progress = {}, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
