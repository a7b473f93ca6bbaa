#pragma once
// Conditions built from rows of column, operator and value, as the advanced stock
// search and the direct query window take them. A column is used only when the
// table has it, an operator only from the five offered, and every value is bound.
// A date column ("Date" in its name) compares its day with the typed day; a money
// column (stored as decimal text) compares as a number.
#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace SearchTerms {

// The operators offered, in their order: "LIKE", "=", "<", ">", "<>".
const QStringList &Operators();

struct Term {
    QString column;
    QString op;
    QString value; // for LIKE the finished pattern
};

struct Condition {
    QString sql;        // the terms joined by " AND ", each in parentheses
    QVariantList binds;
    QString refusal;    // why the rows cannot run; the condition is empty then
    bool refused() const { return !refusal.isEmpty(); }
};

// What the windows show for a row without a value, and for a row without a column
// or an operator.
extern const QString EmptyConditionWarning;
extern const QString IncompleteRowRefusal;

// The table's columns in its own order (PRAGMA table_info).
QStringList TableColumns(const QString &table, QSqlDatabase db = Db::ControlCN());

// True when the column counts as a date column (its name holds "Date", letter case counting).
inline bool IsDateColumn(const QString &column) { return column.contains(QLatin1String("Date")); }

// The terms joined in their order. Refused (with the reason) for a column the table
// lacks, an operator not offered, a date or money comparison whose value does not
// read as one. Throws AppError only when the table's columns cannot be read.
Condition Build(const QString &table, const QList<Term> &terms, QSqlDatabase db = Db::ControlCN());

// A SQL expression giving a decimal-text column's amount in ten-thousandths, as a
// whole number, so that money compares exactly.
QString MoneyRawExpression(const QString &column);

} // namespace SearchTerms
