#include "stock/StockValues.h"

#include "data/Dates.h"

#include <charconv>
#include <ctime>

namespace Stock {

void ThrowMissing(const QString &column)
{
    throw AppError(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null (%1)").arg(column));
}

QString TrimmedText(const QVariant &v) { return NonNull(IsMissing(v) ? QString() : v.toString().trimmed()); }

QString TrimmedText(const QVariantMap &row, const QString &column) { return TrimmedText(row.value(column)); }

QString RequiredText(const QVariant &v, const QString &column)
{
    if (IsMissing(v)) ThrowMissing(column);
    return NonNull(v.toString().trimmed());
}

QString RequiredText(const QVariantMap &row, const QString &column) { return RequiredText(row.value(column), column); }

std::optional<qint64> WholeNumber(const QVariant &v, const QString &column)
{
    if (IsMissing(v)) return std::nullopt;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return v.toLongLong();
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(column));
    return n;
}

std::optional<qint64> WholeNumber(const QVariantMap &row, const QString &column) { return WholeNumber(row.value(column), column); }

qint64 RequiredWholeNumber(const QVariant &cell, const QString &column)
{
    const auto n = WholeNumber(cell, column);
    if (!n) ThrowMissing(column);
    return *n;
}

qint64 RequiredWholeNumber(const QVariantMap &row, const QString &column)
{
    return RequiredWholeNumber(row.value(column), column);
}

std::optional<bool> FlagValue(const QVariant &v, const QString &column)
{
    if (IsMissing(v)) return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
    throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(column));
}

std::optional<bool> FlagValue(const QVariantMap &row, const QString &column) { return FlagValue(row.value(column), column); }

std::optional<Currency> MoneyValue(const QVariant &v, const QString &column)
{
    if (IsMissing(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QString) {
        const auto c = Currency::parse(v.toString());
        if (!c) throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch (%1)").arg(column));
        return c;
    }
    return Currency::fromVariant(v);
}

std::optional<Currency> MoneyValue(const QVariantMap &row, const QString &column) { return MoneyValue(row.value(column), column); }

QString DateTimeText(const QDateTime &when) { return Dates::StoredDateTime(when); }

namespace {

// "YYYY-MM-DD HH:MM:SS" (or with a "T") at the start of the text, in ASCII digits.
struct Stamp {
    int year, month, day, hour, minute, second;
};

std::optional<Stamp> stampAtStart(const QString &t)
{
    static const char shape[] = "dddd-dd-dd?dd:dd:dd";
    if (t.size() < 19) return std::nullopt;
    int digits[14];
    int k = 0;
    for (int i = 0; i < 19; ++i) {
        const char16_t c = t.at(i).unicode();
        if (shape[i] == 'd') {
            if (c < u'0' || c > u'9') return std::nullopt;
            digits[k++] = c - u'0';
        } else if (shape[i] == '?' ? c != u' ' && c != u'T' : c != char16_t(shape[i])) {
            return std::nullopt;
        }
    }
    const auto two = [&](int at) { return digits[at] * 10 + digits[at + 1]; };
    return Stamp{two(0) * 100 + two(2), two(4), two(6), two(8), two(10), two(12)};
}

thread_local int t_zoneHolds = 0; // ZoneReadOnce scopes held on this thread
thread_local bool t_zoneRead = false; // the zone was read under them

void readZone()
{
    if (t_zoneHolds > 0 && t_zoneRead) return;
    tzset();
    t_zoneRead = t_zoneHolds > 0;
}

// True when the machine's clock shows this local time at some moment: it is found at the
// offset from UTC in force at it, a day before or a day after. A time the clocks skip is
// not found (nor one a zone reaches through two changes in two days), and is left to the
// full reading. The zone is read as that reading reads it, anew each time (but under a
// ZoneReadOnce).
bool shownByTheClock(const Stamp &p)
{
    readZone();
    std::tm wanted{};
    wanted.tm_year = p.year - 1900;
    wanted.tm_mon = p.month - 1;
    wanted.tm_mday = p.day;
    wanted.tm_hour = p.hour;
    wanted.tm_min = p.minute;
    wanted.tm_sec = p.second;
    const time_t asUtc = timegm(&wanted);
    for (const time_t probe : {asUtc, asUtc - 86400, asUtc + 86400}) {
        std::tm at{};
        if (!localtime_r(&probe, &at)) continue;
        const time_t moment = asUtc - at.tm_gmtoff;
        std::tm shown{};
        if (!localtime_r(&moment, &shown)) continue;
        if (shown.tm_year == wanted.tm_year && shown.tm_mon == wanted.tm_mon && shown.tm_mday == wanted.tm_mday &&
            shown.tm_hour == wanted.tm_hour && shown.tm_min == wanted.tm_min && shown.tm_sec == wanted.tm_sec)
            return true;
    }
    return false;
}

// The usual stored forms, read as the full reading below reads them, without building a
// local date and time (which reads the time zone's file again each time): nothing where
// the full reading is needed.
std::optional<QString> usualDateText(const QString &t)
{
    const auto p = stampAtStart(t);
    if (!p || p->year <= 1970 || p->year >= 2100 || !QDate::isValid(p->year, p->month, p->day) || p->hour > 23 ||
        p->minute > 59 || p->second > 59 || !shownByTheClock(*p))
        return std::nullopt;
    QString text = t.left(19);
    text[10] = QLatin1Char(' ');
    return text;
}

} // namespace

ZoneReadOnce::ZoneReadOnce() { ++t_zoneHolds; }

ZoneReadOnce::~ZoneReadOnce()
{
    if (--t_zoneHolds == 0) t_zoneRead = false;
}

std::optional<QString> StoredDateText(const QVariant &v)
{
    if (IsMissing(v)) return std::nullopt;
    if (v.typeId() == QMetaType::QDateTime) return DateTimeText(v.toDateTime());
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid()) return d.toString(Qt::ISODate);
    }
    if (auto usual = usualDateText(t)) return usual;
    QString norm = t;
    if (norm.size() > 10 && norm.at(10) == QLatin1Char(' ')) norm[10] = QLatin1Char('T');
    const QDateTime dt = QDateTime::fromString(norm.left(19), Qt::ISODate);
    if (dt.isValid()) return DateTimeText(dt);
    return std::nullopt;
}

QString GeneratedBarcode(qint64 batchCode, qint64 rowId)
{
    // Made in place: one is made for every unit an add books.
    char text[48];
    char *end = std::to_chars(text, text + 20, batchCode).ptr;
    *end++ = '-';
    char *hex = end;
    end = std::to_chars(end, text + sizeof text, rowId, 16).ptr;
    for (char *c = hex; c != end; ++c)
        if (*c >= 'a' && *c <= 'f') *c = char(*c - 'a' + 'A');
    return QString::fromLatin1(text, end - text);
}

} // namespace Stock
