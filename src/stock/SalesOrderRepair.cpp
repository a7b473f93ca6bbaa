#include "stock/SalesOrderRepair.h"

#include "core/Outcome.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "stock/StockMoves.h"
#include "stock/UnitPlace.h"

#include <functional>

#include <QStringList>

namespace Stock {

namespace {

// Runs the repair on each barcode of the order's rows in the table, collected
// before the first change. One repair is one change: the first unit that fails
// rolls the whole order back, and the user is told which one it was.
void repairEach(const QString &table, int salesOrderNo, QSqlDatabase db,
                const std::function<Outcome(const QString &, QSqlDatabase)> &repair)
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
    QString failedUnit;
    Outcome outcome;
    {
        Db::TransactionGuard tx(db);
        for (const QString &barcode : barcodes) {
            outcome = repair(barcode, db);
            if (!outcome) {
                failedUnit = barcode;
                break;
            }
        }
        if (outcome) tx.commit();
    }
    if (!outcome) {
        Seams::MsgBox(outcome.text + QStringLiteral("\n\nUnit ") + failedUnit + QStringLiteral(" of Sales Order No : ") +
                          QString::number(salesOrderNo) + QStringLiteral(" failed; nothing was changed."),
                      Seams::Icon::Exclamation);
        return;
    }
    Seams::MsgBox(QStringLiteral("Success"));
}

} // namespace

void FixInvoiceItems(int salesOrderNo, QSqlDatabase db)
{
    repairEach(QStringLiteral("stock_items"), salesOrderNo, db,
               [salesOrderNo](const QString &barcode, QSqlDatabase on) { return ReleaseOrderLine(salesOrderNo, barcode, on); });
}

void FixReleasedInvoiceItems(int salesOrderNo, QSqlDatabase db)
{
    repairEach(QStringLiteral("released_items"), salesOrderNo, db, &Quiet::SetInvoiceItems);
}

} // namespace Stock
