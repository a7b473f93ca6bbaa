#include "data/Dates.h"

#include <QRegularExpression>

namespace Dates {

QString StoredDateTime(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString StoredDate(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

const QString &StoredClock::text(const QDateTime &when)
{
    const QDate day = when.date();
    const int second = when.time().isValid() ? when.time().msecsSinceStartOfDay() / 1000 : -1;
    if (!when.isValid() || day != m_day || second != m_second || m_second < 0) {
        m_text = StoredDateTime(when);
        m_day = when.isValid() ? day : QDate();
        m_second = when.isValid() ? second : -1;
    }
    return m_text;
}

namespace {

struct Parts {
    QDate day;
    QTime time;
};

std::optional<Parts> parts(int y, int mo, int d, int h, int mi, int s)
{
    const Parts p{QDate(y, mo, d), QTime(h, mi, s)};
    if (!p.day.isValid() || !p.time.isValid()) return std::nullopt;
    return p;
}

std::optional<QDateTime> build(int y, int mo, int d, int h, int mi, int s)
{
    const auto p = parts(y, mo, d, h, mi, s);
    if (!p) return std::nullopt;
    return QDateTime(p->day, p->time);
}

// YYYY-MM-DD, then optionally a blank or "T", HH:MM, optionally :SS and a fraction;
// read by hand, as a stored date is read for every row of long lists. Text or Latin-1 bytes.
template <class View> std::optional<Parts> isoParts(View t)
{
    qsizetype i = 0;
    // A newline may end the text, as a pattern's end allows.
    const qsizetype n = t.endsWith(u'\n') ? t.size() - 1 : t.size();
    auto at = [&](qsizetype k) { return QChar(t[k]).unicode(); };
    auto number = [&](int digits, int *value) {
        if (n - i < digits) return false;
        int v = 0;
        for (int k = 0; k < digits; ++k, ++i) {
            if (at(i) < u'0' || at(i) > u'9') return false;
            v = v * 10 + (at(i) - u'0');
        }
        *value = v;
        return true;
    };
    auto mark = [&](char16_t c) { return i < n && at(i) == c && ++i; };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    if (!number(4, &y) || !mark(u'-') || !number(2, &mo) || !mark(u'-') || !number(2, &d)) return std::nullopt;
    if (i < n) {
        if (!(mark(u' ') || mark(u'T')) || !number(2, &h) || !mark(u':') || !number(2, &mi)) return std::nullopt;
        if (mark(u':')) {
            if (!number(2, &sec)) return std::nullopt;
            if (mark(u'.')) {
                const qsizetype first = i;
                while (i < n && at(i) >= u'0' && at(i) <= u'9') ++i;
                if (i == first) return std::nullopt;
            }
        }
        if (i < n) return std::nullopt;
    }
    return parts(y, mo, d, h, mi, sec);
}

std::optional<QDateTime> readIso(QStringView t)
{
    const auto p = isoParts(t);
    if (!p) return std::nullopt;
    return QDateTime(p->day, p->time);
}

} // namespace

std::optional<QDateTime> ReadStored(const QVariant &stored)
{
    if (stored.isNull()) return std::nullopt;
    if (stored.typeId() == QMetaType::QDateTime) return stored.toDateTime();
    if (stored.typeId() == QMetaType::QDate) return QDateTime(stored.toDate(), QTime(0, 0));
    return readIso(stored.toString().trimmed());
}

std::optional<QDate> ReadStoredDay(const QVariant &stored)
{
    if (stored.isNull()) return std::nullopt;
    if (stored.typeId() == QMetaType::QDateTime) return stored.toDateTime().date();
    if (stored.typeId() == QMetaType::QDate) return stored.toDate();
    const auto p = isoParts(stored.toString().trimmed());
    if (!p) return std::nullopt;
    return p->day;
}

std::optional<QDate> ReadStoredDay(QLatin1StringView stored)
{
    // Trimmed as text is: of the bytes the next-line (85) and no-break space (A0) too,
    // as of the characters they are.
    qsizetype from = 0, to = stored.size();
    while (from < to && QChar(stored[from]).isSpace()) ++from;
    while (to > from && QChar(stored[to - 1]).isSpace()) --to;
    const auto p = isoParts(stored.sliced(from, to - from));
    if (!p) return std::nullopt;
    return p->day;
}

QString ShowDate(const QVariant &stored)
{
    const auto day = ReadStoredDay(stored);
    return day ? day->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString ShowDateTime(const QVariant &stored)
{
    const auto when = ReadStored(stored);
    return when ? when->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

std::optional<QDateTime> ParseTyped(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = dayFirst.match(t);
    if (m.hasMatch())
        return build(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), m.captured(4).toInt(),
                     m.captured(5).toInt(), m.captured(6).toInt());
    return readIso(t);
}

} // namespace Dates
