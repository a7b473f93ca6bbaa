#include "stock/StockCount.h"

#include "data/AppError.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "stock/unitplace/UnitPlace.h"

namespace Stock {

namespace {

// One statement writes all three counters from one pass over the line's units, so
// they are never read and written apart. The line's own Multi_Item is tested in the
// same statement: a quantity line keeps the counters its own arithmetic keeps.
// A unit marked "Sold", one held at the supplier, or one on a despatch that has not gone
// yet is not for sale: it is left out of the available count (a unit with no status or
// location is not excluded by it).
QString recountStatement(bool countInternal)
{
    const QString location = countInternal ? QString() : QStringLiteral(" AND Location <> 'INTERNAL' COLLATE NOCASE");
    return QStringLiteral(
               "UPDATE stock_batch SET Quantity_available = c.available, Allocated = c.allocated, Faulty = c.faulty "
               "FROM (SELECT "
               "count(*) FILTER (WHERE Condition <> 'FAULTY' COLLATE NOCASE AND Allocated = 'FALSE' COLLATE NOCASE "
               "AND Status IS NOT 'Sold' COLLATE NOCASE AND Location IS NOT 'SUPPLIER' COLLATE NOCASE AND NOT ") +
           OnPendingDespatch(QStringLiteral("stock_items")) + QStringLiteral(") AS available, "
               "count(*) FILTER (WHERE Allocated = 'TRUE' COLLATE NOCASE) AS allocated, "
               "count(*) FILTER (WHERE Condition = 'FAULTY' COLLATE NOCASE AND Allocated = 'FALSE' COLLATE NOCASE) "
               "AS faulty "
               "FROM stock_items WHERE Batch_Code = ? AND Multi_Item = 'FALSE' COLLATE NOCASE") +
           location +
           QStringLiteral(") AS c WHERE stock_batch.Batch_Code = ? "
                          "AND coalesce(trim(stock_batch.Multi_Item), '') <> 'TRUE' COLLATE NOCASE");
}

void recount(qint64 batchCode, bool countInternal, QSqlDatabase db)
{
    static const QString withoutInternal = recountStatement(false);
    static const QString withInternal = recountStatement(true);
    Db::Run(countInternal ? withInternal : withoutInternal, {batchCode, batchCode}, db);
}

// Lines are recounted in chunks, each in one transaction, so that a long run neither
// holds the file for long nor writes it once per line.
constexpr int kChunk = 200;

} // namespace

namespace Quiet {

Outcome CheckItemQty(qint64 batchCode, QSqlDatabase db)
{
    try {
        recount(batchCode, false, db);
        return Outcome::Done();
    } catch (const AppError &e) {
        return Outcome::Failed(e.number(), OstrevanBas::ErrorText(QStringLiteral("OstrevanBas"),
                                                                  QStringLiteral("CheckItemQty"), e.number(),
                                                                  e.description()));
    }
}

} // namespace Quiet

bool CheckItemQty(qint64 batchCode, QSqlDatabase db)
{
    const Outcome o = Quiet::CheckItemQty(batchCode, db);
    Report(o);
    return o.ok();
}

bool RefreshQty(const QString &category, const Progress &progress, QSqlDatabase db)
{
    QString context;
    bool started = false;
    auto finish = [&] {
        if (started && progress.finish) progress.finish();
        started = false;
    };
    try {
        QList<qint64> codes;
        {
            QString sql = QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'FALSE' COLLATE NOCASE");
            QVariantList binds;
            if (!category.isEmpty()) {
                sql += QStringLiteral(" AND Category = ? COLLATE NOCASE");
                binds << category;
            }
            QSqlQuery q = Db::Exec(sql, binds, db);
            int pos = 0;
            while (q.next()) {
                context = QStringLiteral("batchcode %1 ").arg(pos++);
                if (!q.value(0).isNull()) codes << q.value(0).toLongLong();
            }
            if (pos == 0) return true;
        }
        started = true;
        if (progress.start) progress.start(codes.size() < 2 ? 1 : int(codes.size()));
        for (int from = 0; from < codes.size(); from += kChunk) {
            Db::TransactionGuard tx(db);
            const int to = std::min<int>(from + kChunk, codes.size());
            try {
                for (int j = from; j < to; ++j) {
                    context = QStringLiteral("Stock Items Batchcode %1 ").arg(codes.at(j));
                    if (progress.step) progress.step(j, QString());
                    recount(codes.at(j), true, db);
                }
            } catch (const AppError &) {
                tx.commit(); // keep the lines done before the failing one
                throw;
            }
            tx.commit();
        }
        finish();
        return true;
    } catch (const AppError &e) {
        finish();
        Seams::MsgBox(QStringLiteral("Error in RefreshQty : ") + context + QStringLiteral(": ") +
                      QString::number(e.number()) + QStringLiteral(" : ") + e.description());
        return false;
    }
}

} // namespace Stock
