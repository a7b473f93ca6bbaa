/*
 * Turns rows of column, operator and value into one parameterised SQL condition. Build reads the
 * table's real columns first, then takes each term down one of three paths: date, money or plain
 * text. Names and operators go into the SQL as text, so both are checked against fixed lists
 * beforehand, while values travel separately as binds. The binds must stay in the order of the
 * question marks.
 */
#include "browser/SearchTerms.h"

#include "data/AppError.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "data/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace SearchTerms {

const QString EmptyConditionWarning =
    QStringLiteral("Empty condition field may return incorrect results.\r\nUse * symbol for wildcard characters");
const QString IncompleteRowRefusal =
    QStringLiteral("Every condition row needs a column and an operator.\r\nChoose them, or remove the row.");

const QStringList &Operators()
{
    static const QStringList ops{QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral("<"),
                                 QStringLiteral(">"), QStringLiteral("<>")};
    return ops;
}

QStringList TableColumns(const QString &table, QSqlDatabase db)
{
    // The table name goes into the pragma only when the schema knows it.
    if (!Db::SchemaTables().contains(table, Qt::CaseInsensitive))
        throw AppError(ErrorNumber::Database, QStringLiteral("Unknown table: ") + table);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
        throw AppError(ErrorNumber::Database, q.lastError().text());
    QStringList cols;
    while (q.next()) cols << q.value(1).toString();
    return cols;
}

// Splits the trimmed text at the dot and pads the fraction to four digits: "12.5" gives 12*10000 +
// 5000 = 125000. The sign is applied to the fraction separately because "-0" casts to plain 0; so
// "-0.5" gives 0 - 5000 = -5000. Digits after the fourth are cut off, not rounded.
QString MoneyRawExpression(const QString &column)
{
    const QString v = QStringLiteral("trim(%1)").arg(column);
    const QString dot = QStringLiteral("instr(%1,'.')").arg(v);
    return QStringLiteral("(CASE WHEN %2=0 THEN CAST(%1 AS INTEGER)*10000 ELSE "
                          "CAST(substr(%1,1,%2-1) AS INTEGER)*10000 + "
                          "(CASE WHEN substr(%1,1,1)='-' THEN -1 ELSE 1 END)*"
                          "CAST(substr(substr(%1,%2+1)||'0000',1,4) AS INTEGER) END)")
        .arg(v, dot);
}

Condition Build(const QString &table, const QList<Term> &terms, QSqlDatabase db)
{
    const QStringList columns = TableColumns(table, db);
    Condition c;
    QStringList parts;
    for (const Term &t : terms) {
        if (!columns.contains(t.column)) {
            c.refusal = QStringLiteral("The table %1 has no column %2.").arg(table, t.column);
            break;
        }
        if (!Operators().contains(t.op)) {
            c.refusal = QStringLiteral("%1 is not one of the operators offered.").arg(t.op);
            break;
        }
        // LIKE skips the date and money conversions, so its pattern is matched against the text as
        // stored.
        const bool like = t.op == QLatin1String("LIKE");
        if (!like && IsDateColumn(t.column)) {
            const auto day = Dates::ParseTyped(t.value);
            if (!day) {
                c.refusal = QStringLiteral("%1 needs a date (dd/mm/yyyy) to compare with; \"%2\" is not one.")
                                .arg(t.column, t.value);
                break;
            }
            // Both sides become yyyy-MM-dd text, which sorts in calendar order. A stored value
            // that date() cannot read gives NULL, and the row does not match, even with "<>".
            parts << QStringLiteral("(date(%1) %2 ?)").arg(t.column, t.op);
            c.binds << day->date().toString(QStringLiteral("yyyy-MM-dd"));
        } else if (!like && Db::IsMoneyColumn(table, t.column)) {
            const auto amount = Currency::parse(t.value);
            if (!amount) {
                c.refusal = QStringLiteral("%1 needs an amount to compare with; \"%2\" is not one.")
                                .arg(t.column, t.value);
                break;
            }
            parts << QStringLiteral("(%1 %2 ?)").arg(MoneyRawExpression(t.column), t.op);
            c.binds << qlonglong(amount->raw());
        } else {
            parts << QStringLiteral("(%1 %2 ?)").arg(t.column, t.op);
            c.binds << t.value;
        }
    }
    // Terms before the refused one may already have added binds; they are dropped so that none
    // remain without SQL. An empty term list is not refused and gives an empty condition.
    if (c.refused()) {
        c.binds.clear();
        return c;
    }
    c.sql = parts.join(QStringLiteral(" AND "));
    return c;
}

} // namespace SearchTerms
