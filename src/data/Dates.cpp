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

std::optional<Parts> isoParts(const QString &t)
{
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = iso.match(t);
    if (!m.hasMatch()) return std::nullopt;
    return parts(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                 m.captured(5).toInt(), m.captured(6).toInt());
}

std::optional<QDateTime> readIso(const QString &t)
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
