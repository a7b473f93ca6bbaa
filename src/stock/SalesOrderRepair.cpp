#include "stock/SalesOrderRepair.h"

#include "core/Outcome.h"
#include "core/Seams.h"
#include "data/Database.h"
#include "stock/StockMoves.h"
#include "stock/unitplace/UnitPlace.h"

#include <QStringList>

namespace Stock {

namespace {

QString noSuchItems(int salesOrderNo) { return QStringLiteral("No such items with Sales Order No : ") + QString::number(salesOrderNo); }

// How a repair ended that did not fail: "Success" when it changed something, and the
// units it left where they are, with the reason.
void tellRepaired(bool changed, const QStringList &left)
{
    QString text = changed ? QStringLiteral("Success") : QStringLiteral("Nothing was changed.");
    if (!left.isEmpty())
        text += QStringLiteral("\n\nLeft where they are:\n") + left.join(QLatin1Char('\n'));
    Seams::MsgBox(text, left.isEmpty() ? Seams::Icon::None : Seams::Icon::Exclamation);
}

void tellFailed(int salesOrderNo, const QString &unit, const Outcome &outcome)
{
    Seams::MsgBox(outcome.text + QStringLiteral("\n\nUnit ") + unit + QStringLiteral(" of Sales Order No : ") +
                      QString::number(salesOrderNo) + QStringLiteral(" failed; nothing was changed."),
                  Seams::Icon::Exclamation);
}

} // namespace

void FixInvoiceItems(int salesOrderNo, QSqlDatabase db)
{
    OrderRepair repair;
    {
        // One repair is one change: a unit that fails rolls the whole order back.
        Db::TransactionGuard tx(db);
        repair = ReleaseOrderLines(salesOrderNo, db);
        if (repair.outcome) tx.commit();
    }
    if (!repair.any)
        Seams::MsgBox(noSuchItems(salesOrderNo));
    else if (!repair.outcome)
        tellFailed(salesOrderNo, repair.failedUnit, repair.outcome);
    else
        tellRepaired(!repair.moved.isEmpty(), repair.left);
}

void FixReleasedInvoiceItems(int salesOrderNo, QSqlDatabase db)
{
    QStringList barcodes;
    for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT Barcode_No FROM released_items WHERE Sales_Order_No = ? ORDER BY id"),
                                         {salesOrderNo}, db))
        barcodes << r.value(QStringLiteral("Barcode_No")).toString();
    if (barcodes.isEmpty()) {
        Seams::MsgBox(noSuchItems(salesOrderNo));
        return;
    }
    QString failedUnit;
    Outcome outcome;
    {
        Db::TransactionGuard tx(db);
        for (const QString &barcode : barcodes) {
            outcome = Quiet::SetInvoiceItems(barcode, db);
            if (!outcome) {
                failedUnit = barcode;
                break;
            }
        }
        if (outcome) tx.commit();
    }
    if (!outcome)
        tellFailed(salesOrderNo, failedUnit, outcome);
    else
        Seams::MsgBox(QStringLiteral("Success"));
}

} // namespace Stock
