#include "stock/LineCode.h"

#include "data/AppError.h"

namespace Stock {

qint64 GiveLineCode(qint64 lineId, QSqlDatabase db, std::optional<qint64> wanted)
{
    const QVariant asked = wanted ? QVariant(*wanted) : QVariant();
    // Whatever another workstation has committed is seen here: the write lock is held
    // from the statement on, so the code cannot be taken between the look and the write.
    if (lineId <= 0 ||
        Db::ExecCount(QStringLiteral(
                          "UPDATE stock_batch SET Batch_Code = CASE "
                          "WHEN ? IS NOT NULL AND NOT EXISTS (SELECT 1 FROM stock_batch o WHERE o.Batch_Code = ? AND o.id <> ?) THEN ? "
                          "WHEN NOT EXISTS (SELECT 1 FROM stock_batch o WHERE o.Batch_Code = ? AND o.id <> ?) THEN ? "
                          "ELSE max(coalesce((SELECT max(o.id) FROM stock_batch o), 0), "
                          "coalesce((SELECT max(o.Batch_Code) FROM stock_batch o WHERE o.id <> ?), 0), "
                          "coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'stock_batch'), 0)) + 1 END "
                          "WHERE id = ?"),
                      {asked, asked, lineId, asked, lineId, lineId, lineId, lineId, lineId}, db) != 1)
        throw AppError(ErrorNumber::Generic, QStringLiteral("The new stock line could not be found"));
    const qint64 code = Db::Scalar(QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE id = ?"), {lineId}, db).toLongLong();
    // A code above the row numbers: the next line's own number lies past it, so one
    // line moved aside does not move every later one.
    if (code != lineId && code != wanted.value_or(lineId))
        Db::Run(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'stock_batch' AND seq < ?"), {code, code}, db);
    return code;
}

} // namespace Stock
