#pragma once
// Small readers shared by the stock procedures: how a stored cell is taken as
// text, number, money, flag or date, and the errors a missing value raises.
#include "data/AppError.h"
#include "core/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace Stock {

inline bool IsMissing(const QVariant &v) { return !v.isValid() || v.isNull(); }
// Empty text that binds as '' rather than as null.
inline QString NonNull(const QString &s) { return s.isNull() ? QString::fromLatin1("") : s; }

// Each reader takes the row's cell of that column, or the cell itself (a caller that
// reads its columns by place); the column names it in the error a value raises.
//
// The cell's text with blanks around it removed; empty when missing.
QString TrimmedText(const QVariant &cell);
QString TrimmedText(const QVariantMap &row, const QString &column);
// As TrimmedText, but a missing value stops the caller.
QString RequiredText(const QVariant &cell, const QString &column);
QString RequiredText(const QVariantMap &row, const QString &column);
// A whole number, read from its trimmed text; nothing when missing; text that is no
// whole number stops the caller.
std::optional<qint64> WholeNumber(const QVariant &cell, const QString &column);
std::optional<qint64> WholeNumber(const QVariantMap &row, const QString &column);
qint64 RequiredWholeNumber(const QVariant &cell, const QString &column);
qint64 RequiredWholeNumber(const QVariantMap &row, const QString &column);
// A flag read as true/false in any letter case; nothing when missing; any other text stops the caller.
std::optional<bool> FlagValue(const QVariant &cell, const QString &column);
std::optional<bool> FlagValue(const QVariantMap &row, const QString &column);
std::optional<Currency> MoneyValue(const QVariant &cell, const QString &column);
std::optional<Currency> MoneyValue(const QVariantMap &row, const QString &column);

// Dates and times as the stock tables keep them: "YYYY-MM-DD HH:MM:SS".
QString DateTimeText(const QDateTime &when);
// A stored date and time (with a blank or a "T" before the time) in that one form, to
// the whole second; a stored day alone stays a day.
// Nothing when the cell is missing or unreadable.
std::optional<QString> StoredDateText(const QVariant &v);

// While one is held on the thread, StoredDateText reads the machine's time zone once, at
// the first stored time it reads, instead of for every one: for a step that moves many
// units in one transaction. Without one, the zone is read anew each time.
class ZoneReadOnce {
public:
    ZoneReadOnce();
    ~ZoneReadOnce();
    ZoneReadOnce(const ZoneReadOnce &) = delete;
    ZoneReadOnce &operator=(const ZoneReadOnce &) = delete;
};

// "57-4D2": the line's code, "-" and the row's number in upper-case hexadecimal.
QString GeneratedBarcode(qint64 batchCode, qint64 rowId);

[[noreturn]] void ThrowMissing(const QString &column);

} // namespace Stock
