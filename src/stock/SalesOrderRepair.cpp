#include "stock/SalesOrderRepair.h"

#include "core/Seams.h"
#include "data/Database.h"
#include "stock/StockMoves.h"

#include <QStringList>

namespace Stock {

namespace {

// Runs the repair on each barcode of the order's rows in the table, collected
// before the first change.
void repairEach(const QString &table, int salesOrderNo, QSqlDatabase db, bool (*repair)(const QString &, QSqlDatabase))
{
    QStringList barcodes;
    const auto rows = Db::Rows(QStringLiteral("SELECT Barcode_No FROM ") + table +
                                   QStringLiteral(" WHERE Sales_Order_No = ? ORDER BY id"),
                               {salesOrderNo}, db);
    for (const QVariantMap &r : rows) barcodes << r.value(QStringLiteral("Barcode_No")).toString();
    if (barcodes.isEmpty()) {
        Seams::MsgBox(QStringLiteral("No such items with Sales Order No : ") + QString::number(salesOrderNo));
        return;
    }
    // One repair is one change: it lands whole or not at all.
    Db::TransactionGuard tx(db);
    for (const QString &barcode : barcodes) repair(barcode, db);
    tx.commit();
    Seams::MsgBox(QStringLiteral("Success"));
}

bool releaseWithoutInvoiceLine(const QString &barcode, QSqlDatabase db) { return ReleaseStockItem(barcode, false, db); }

} // namespace

void FixInvoiceItems(int salesOrderNo, QSqlDatabase db)
{
    repairEach(QStringLiteral("stock_items"), salesOrderNo, db, &releaseWithoutInvoiceLine);
}

void FixReleasedInvoiceItems(int salesOrderNo, QSqlDatabase db)
{
    repairEach(QStringLiteral("released_items"), salesOrderNo, db, &SetInvoiceItems);
}

} // namespace Stock
