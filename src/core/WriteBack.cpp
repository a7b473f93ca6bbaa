/*
 * Builds one guarded UPDATE from the columns a user changed, and tells a missing row from one
 * changed elsewhere. Calls to set, check, where and tidy gather SQL fragments and, in separate
 * lists, their bound values; run joins both. The values are bound by position, so each fragment's
 * values must be added in the order of its placeholders.
 */
#include "core/WriteBack.h"

#include "data/Binding.h"

#include <utility>

WriteBack::WriteBack(QString table, QString keyColumn, QVariant key, QString record)
    : m_table(std::move(table)), m_keyColumn(std::move(keyColumn)), m_record(std::move(record)), m_key(std::move(key))
{
}

bool SameStoredValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = Db::IsNullValue(a), bNull = Db::IsNullValue(b);
    // Two nulls are the same whatever their types; a null and a value never are.
    if (aNull || bNull) return aNull == bNull;
    // Values of different types are compared as text, so the number 5 and the text "5" count as
    // the same.
    if (a.metaType() == b.metaType()) return a == b;
    return a.toString() == b.toString();
}

bool WriteBack::set(const QString &column, const QVariant &filled, const QVariant &atFill, const QVariant &now)
{
    if (SameStoredValue(atFill, now)) return false;
    m_sets << column + QStringLiteral(" = ?");
    m_setBinds << now;
    m_setColumns << column;
    // The guard uses what the row held, not atFill, which may differ from it in form.
    check(column, filled);
    return true;
}

void WriteBack::check(const QString &column, const QVariant &filled)
{
    // Byte for byte: a text another workstation only put into capitals is a change too.
    m_checks << column + QStringLiteral(" IS ? COLLATE BINARY");
    // IS matches a null with a null, where = would match no row. Any null value is bound as a
    // plain SQL NULL.
    m_checkBinds << (Db::IsNullValue(filled) ? QVariant() : filled);
}

void WriteBack::where(const QString &condition, const QVariantList &binds)
{
    // The brackets keep an OR inside the condition from loosening the AND that joins it to the
    // key.
    m_conditions << QStringLiteral("(") + condition + QStringLiteral(")");
    m_conditionBinds << binds;
}

Outcome WriteBack::run(QSqlDatabase db) const
{
    const QString keyed = m_keyColumn + QStringLiteral(" = ?");
    QStringList where{keyed};
    where << m_conditions;
    const QString found = where.join(QStringLiteral(" AND "));
    QStringList guarded = where;
    guarded << m_checks;
    // Same order as the guarded list: key, conditions, checks.
    QVariantList guardBinds{m_key};
    guardBinds << m_conditionBinds << m_checkBinds;
    const QString table = QStringLiteral(" FROM ") + m_table + QStringLiteral(" WHERE ");
    if (m_sets.isEmpty()) {
        // Nothing to write: a read tells whether the row is there as filled, so that a save
        // that changes nothing takes no write lock and moves nothing.
        if (Db::Scalar(QStringLiteral("SELECT 1") + table + guarded.join(QStringLiteral(" AND ")), guardBinds, db).isValid())
            return Outcome::Done();
    } else {
        // The SET placeholders come before those of WHERE, so their values go first.
        QVariantList binds = m_setBinds;
        binds << guardBinds;
        if (Db::ExecCount(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + m_sets.join(QStringLiteral(", ")) +
                              QStringLiteral(" WHERE ") + guarded.join(QStringLiteral(" AND ")),
                          binds, db) > 0)
            return Outcome::Done();
    }
    // No row passed the guards. Looking again without the column checks tells why: no row now
    // means it is gone or fails a condition, while a row found means a checked column holds
    // something else.
    QVariantList foundBinds{m_key};
    foundBinds << m_conditionBinds;
    if (!Db::Scalar(QStringLiteral("SELECT 1") + table + found, foundBinds, db).isValid()) return Outcome::NotFound(QString());
    return ChangedElsewhereOutcome(m_record);
}

Outcome WriteBack::ChangedElsewhereOutcome(const QString &record)
{
    return Outcome::Failed(ChangedElsewhere,
                           QStringLiteral("%1 was changed on another workstation since you opened it. Nothing has "
                                          "been saved: open it again to see the other change, then make yours.")
                               .arg(record),
                           Seams::Icon::Exclamation, QStringLiteral("Changed on Another Workstation"));
}

void WriteBack::tidy(const QString &column, const QVariant &filled, const QVariant &now)
{
    // The test sits inside the assignment, not in WHERE, so a mismatch writes the column's own
    // value back and the other columns are still saved. The column is not added to m_setColumns,
    // so writes() does not report it.
    m_sets << column + QStringLiteral(" = CASE WHEN ") + column + QStringLiteral(" IS ? COLLATE BINARY THEN ? ELSE ") +
                  column + QStringLiteral(" END");
    m_setBinds << (Db::IsNullValue(filled) ? QVariant() : filled) << now;
}
