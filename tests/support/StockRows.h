#pragma once
// Stock rows for window tests: a line, units in stock or released, a purchase order.
#include <QString>
#include <QVariantMap>

namespace StockRows {

// A serialised line; returns its batch code.
qint64 AddLine(const QString &model, int available = 0, const QVariantMap &extra = {});
// A unit of that line in stock_items (or released_items); extra columns override the defaults.
qint64 AddUnit(const QString &table, qint64 batch, const QString &barcode, const QString &serial,
               const QVariantMap &extra = {});
void AddPurchaseOrder(int poNo, const QString &deliveryDate, const QString &supplier);
int Count(const QString &table, const QString &barcode);

} // namespace StockRows
