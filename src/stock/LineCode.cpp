#include "stock/LineCode.h"

#include "data/AppError.h"

#include <limits>

namespace Stock {

namespace {

// True while no line holds the code and no unit, in stock or sold, carries it: a line
// gone from the file still owns the code its units carry. The new line holds none yet.
// Bound: the code three times.
const QString kFree = QStringLiteral(
    "(NOT EXISTS (SELECT 1 FROM stock_batch o WHERE o.Batch_Code = ?) "
    "AND NOT EXISTS (SELECT 1 FROM stock_items u WHERE u.Batch_Code = ?) "
    "AND NOT EXISTS (SELECT 1 FROM released_items u WHERE u.Batch_Code = ?))");

// The highest whole-number code a table's rows carry. A code another tool stored as
// text or a blob is no number to count from (it sorts above every number).
QString topCode(const char *table)
{
    return QStringLiteral("coalesce((SELECT max(Batch_Code) FROM %1 WHERE typeof(Batch_Code) = 'integer'), 0)")
        .arg(QLatin1String(table));
}

} // namespace

qint64 GiveLineCode(qint64 lineId, QSqlDatabase db, std::optional<qint64> wanted)
{
    const QVariant asked = wanted ? QVariant(*wanted) : QVariant();
    // Whatever another workstation has committed is seen here: the write lock is held
    // from the statement on, so the code cannot be taken between the look and the write.
    // Past its own number, the line takes one above every code in use; its number is
    // among those, so the row numbers given so far are passed too. No code is given past
    // the largest whole number: the line then takes none.
    const QString sql =
        QStringLiteral("WITH top(n) AS (SELECT max(") + topCode("stock_batch") + QStringLiteral(", ") +
        topCode("stock_items") + QStringLiteral(", ") + topCode("released_items") +
        QStringLiteral(")), pick(code) AS (SELECT CASE WHEN ? IS NOT NULL AND ") + kFree +
        QStringLiteral(" THEN ? WHEN ") + kFree +
        QStringLiteral(" THEN ? WHEN n < 9223372036854775807 THEN n + 1 END FROM top) "
                       "UPDATE stock_batch SET Batch_Code = (SELECT code FROM pick) "
                       "WHERE id = ? AND (SELECT code FROM pick) IS NOT NULL");
    if (Db::ExecCount(sql, {asked, asked, asked, asked, asked, lineId, lineId, lineId, lineId, lineId}, db) != 1) {
        if (Db::Scalar(QStringLiteral("SELECT 1 FROM stock_batch WHERE id = ?"), {lineId}, db).isValid())
            throw AppError(ErrorNumber::Overflow,
                           QStringLiteral("No new stock line can be made: the stock line codes in use have reached the "
                                          "largest number the database can hold. Nothing has been saved."));
        throw AppError(ErrorNumber::Generic, QStringLiteral("The new stock line could not be found"));
    }
    const qint64 code = Db::Scalar(QStringLiteral("SELECT Batch_Code FROM stock_batch WHERE id = ?"), {lineId}, db).toLongLong();
    // A code above the row numbers: the next line's own number lies past it, so one
    // line moved aside does not move every later one. At the largest number the
    // counter would have none left to give, and no line could be made at all.
    if (code != lineId && code != wanted.value_or(lineId) && code < std::numeric_limits<qint64>::max())
        Db::Run(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = 'stock_batch' AND seq < ?"), {code, code}, db);
    return code;
}

} // namespace Stock
