#pragma once
// Where a unit went: who picked or despatched it, its despatch, sales order, invoice
// and customer. It only reads.
#include "data/Database.h"

#include <QString>

namespace Stock {

struct GoodsOutDetails {
    QString picker;       // the despatch's Despatcher when it has one, else the unit's Item_Picker
    QString customer;     // the order's Customer_No, trimmed
    QString despatchDate; // shown form; empty when unknown
    qint64 despatchNo = 0;
    qint64 invoiceNo = 0;
    qint64 salesOrderNo = 0;
};

// Looks the unit up by barcode (trimmed) in stock_items, else in released_items.
GoodsOutDetails GoodsOut(const QString &barcode, QSqlDatabase db = Db::ControlCN());

} // namespace Stock
