#include "core/Dates.h"

#include <QRegularExpression>

namespace Dates {

QString StoredDateTime(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString StoredDate(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

namespace {

std::optional<QDateTime> build(int y, int mo, int d, int h, int mi, int s)
{
    const QDate day(y, mo, d);
    const QTime time(h, mi, s);
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(day, time);
}

std::optional<QDateTime> readIso(const QString &t)
{
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = iso.match(t);
    if (!m.hasMatch()) return std::nullopt;
    return build(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(),
                 m.captured(5).toInt(), m.captured(6).toInt());
}

} // namespace

std::optional<QDateTime> ReadStored(const QVariant &stored)
{
    if (stored.isNull()) return std::nullopt;
    if (stored.typeId() == QMetaType::QDateTime) return stored.toDateTime();
    if (stored.typeId() == QMetaType::QDate) return QDateTime(stored.toDate(), QTime(0, 0));
    return readIso(stored.toString().trimmed());
}

QString ShowDate(const QVariant &stored)
{
    const auto when = ReadStored(stored);
    return when ? when->toString(QStringLiteral("dd/MM/yyyy")) : QString();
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
