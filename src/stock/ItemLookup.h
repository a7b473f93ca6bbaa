#pragma once
// The item check's look-up: any unit or stock line from a barcode, serial number,
// stock code or batch code. It only reads.
#include "data/Database.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace Stock {

enum class ItemKind { Nothing, StockUnit, StockLine, SoldUnit };

struct ItemFound {
    ItemKind kind = ItemKind::Nothing;
    Db::Row row;                          // a line: every column; a unit: what the unit window shows
    std::optional<Db::Row> purchaseOrder; // units: PO_No, Delivery_Date, Supplier_No of the unit's order
    qint64 despatchNo = 0;                    // units: Despatch_No, 0 when none
};

// True when the whole text reads as a number (digits with an optional sign and decimals).
bool IsNumericText(const QString &text);

// Searches in this order and returns the first hit: stock_items by barcode, serial
// number, stock code; for a numeric text stock_batch by batch code, then stock code;
// for any other text released_items by barcode, then serial number. A non-numeric
// text found nowhere shows "This Item cannot be found either by Barcode or Serial
// Number"; a numeric one ends quietly, as do an empty text and "0".
ItemFound FindItem(const QString &text, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
