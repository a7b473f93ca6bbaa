#pragma once
// The one way dates and times are stored, shown and typed, whatever the machine's
// regional settings: stored as ISO text, shown and typed day first.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace Dates {

// "YYYY-MM-DD HH:MM:SS" and "YYYY-MM-DD", the forms every writer stores.
QString StoredDateTime(const QDateTime &when);
QString StoredDate(const QDate &day);

// StoredDateTime for a clock read over and over (once for each unit of a long loop): the
// text is made anew only when the second it shows changes.
class StoredClock {
public:
    const QString &text(const QDateTime &when);

private:
    QDate m_day;
    int m_second = -1;
    QString m_text;
};

// A stored value read back: ISO with a blank or a "T" between day and time, or a day
// alone (midnight). Null, empty or unreadable text gives nothing.
std::optional<QDateTime> ReadStored(const QVariant &stored);
// The day of a stored value, read by the same rules without building a local date and
// time (which consults the time zone on every call).
std::optional<QDate> ReadStoredDay(const QVariant &stored);
// The same for text cells read as their bytes (Latin-1), without a QString for each: as
// their characters read, blanks of Latin-1 at the ends trimmed too.
std::optional<QDate> ReadStoredDay(QLatin1StringView stored);

// Shown day first: "dd/MM/yyyy", and "dd/MM/yyyy HH:mm:ss" where the time is shown.
// A value that cannot be read shows empty.
QString ShowDate(const QVariant &stored);
QString ShowDateTime(const QVariant &stored);

// A typed date: dd/mm/yyyy (one-digit day and month allowed) with an optional
// hh:mm or hh:mm:ss, or ISO. Nothing for any other text.
std::optional<QDateTime> ParseTyped(const QString &text);

} // namespace Dates
