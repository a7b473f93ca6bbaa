#include "core/Currency.h"

#include "data/AppError.h"

#include <cmath>

namespace {

// Floor division that rounds the quotient toward minus infinity.
__int128 floorDiv(__int128 a, __int128 b, __int128 *rem)
{
    __int128 q = a / b;
    __int128 r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) {
        q -= 1;
        r += b;
    }
    if (rem) *rem = r;
    return q;
}

// a / b rounded to the nearest, halves toward plus infinity.
__int128 roundDiv(__int128 a, __int128 b)
{
    if (b < 0) { a = -a; b = -b; }
    __int128 r = 0;
    __int128 q = floorDiv(a, b, &r);
    if (2 * r >= b) q += 1;
    return q;
}

} // namespace

void Currency::overflow() { throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow")); }

std::optional<Currency> Currency::parse(const QString &text, bool *tooLarge)
{
    if (tooLarge) *tooLarge = false;
    // [+-]digits[.digits], blanks around it and thousands commas anywhere ignored; digits
    // on at least one side of the point.
    const QStringView t = QStringView(text).trimmed();
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    qsizetype at = 0;
    const auto skipCommas = [&] {
        while (at < t.size() && t[at] == QLatin1Char(',')) ++at;
    };
    skipCommas();
    bool negative = false;
    if (at < t.size() && (t[at] == QLatin1Char('+') || t[at] == QLatin1Char('-'))) negative = t[at++] == QLatin1Char('-');
    int intDigits = 0, fracDigits = 0;
    __int128 whole = 0;
    int64_t frac = 0; // the first five decimals
    for (skipCommas(); at < t.size() && isDigit(t[at]); ++at, skipCommas()) {
        if (++intDigits <= 14) whole = whole * 10 + (t[at].unicode() - u'0');
    }
    if (at < t.size() && t[at] == QLatin1Char('.')) {
        for (++at, skipCommas(); at < t.size() && isDigit(t[at]); ++at, skipCommas())
            if (++fracDigits <= 5) frac = frac * 10 + (t[at].unicode() - u'0');
    }
    // A line break may end the text, the commas aside.
    if (at < t.size() && t[at] == QLatin1Char('\n')) {
        ++at;
        skipCommas();
    }
    if (at != t.size() || (intDigits == 0 && fracDigits == 0)) return std::nullopt;
    if (intDigits > 14) {
        if (tooLarge) *tooLarge = true;
        return std::nullopt;
    }
    // Keep five decimals so that the fifth decides the rounding.
    for (int i = fracDigits; i < 5; ++i) frac *= 10;
    __int128 value = whole * 100000 + frac;
    if (negative) value = -value;
    return fromRaw(narrow(roundDiv(value, 10)));
}

Currency Currency::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return Currency();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromUnits(v.toLongLong());
    case QMetaType::Double: {
        // Only reached for values written by hand into the file; go through text.
        const double d = v.toDouble();
        if (std::isfinite(d))
            if (const auto c = parse(QString::number(d, 'f', 6))) return *c;
        break;
    }
    default: {
        const QString t = v.toString();
        if (t.trimmed().isEmpty()) return Currency();
        if (const auto c = parse(t)) return *c;
        break;
    }
    }
    throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" is not an amount").arg(v.toString()));
}

QString Currency::toString(int places) const
{
    if (places < 0) places = 0;
    if (places > 4) places = 4;
    const Currency r = RoundCurrency(*this, places);
    int64_t div = 1;
    for (int i = 0; i < 4 - places; ++i) div *= 10;
    const int64_t scaled = r.raw() / div; // exact after rounding
    const bool neg = scaled < 0;
    const uint64_t mag = neg ? uint64_t(-(scaled + 1)) + 1 : uint64_t(scaled);
    uint64_t p = 1;
    for (int i = 0; i < places; ++i) p *= 10;
    QString s = QString::number(mag / p);
    if (places > 0)
        s += QLatin1Char('.') + QString::number(mag % p).rightJustified(places, QLatin1Char('0'));
    if (neg) s.prepend(QLatin1Char('-'));
    return s;
}

QString Currency::toDbText() const
{
    // toString(4) without its trailing zeros (and point): "12.34", "-0.5", "7".
    const bool neg = m_raw < 0;
    const uint64_t mag = neg ? uint64_t(-(m_raw + 1)) + 1 : uint64_t(m_raw);
    char text[32];
    char *end = text + sizeof text;
    char *p = end;
    uint64_t frac = mag % Scale;
    int places = 4;
    while (places > 0 && frac % 10 == 0) {
        frac /= 10;
        --places;
    }
    for (int i = 0; i < places; ++i, frac /= 10) *--p = char('0' + frac % 10);
    if (places > 0) *--p = '.';
    uint64_t whole = mag / Scale;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (neg) *--p = '-';
    return QString::fromLatin1(p, end - p);
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(narrow(roundDiv(static_cast<__int128>(m_raw) * o.m_raw, Scale)));
}

Currency Currency::dividedBy(Currency o) const
{
    if (o.m_raw == 0) throw AppError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    return fromRaw(narrow(roundDiv(static_cast<__int128>(m_raw) * Scale, o.m_raw)));
}

Currency Currency::dividedBy(int64_t n) const
{
    if (n == 0) throw AppError(ErrorNumber::DivisionByZero, QStringLiteral("Division by zero"));
    return fromRaw(narrow(roundDiv(m_raw, n)));
}

Currency RoundCurrency(Currency amount, int places)
{
    if (places >= 4) return amount;
    __int128 p = 1;
    for (int i = 0; i < 4 - places; ++i) p *= 10;
    return Currency::fromRaw(Currency::narrow((roundDiv(amount.raw(), p)) * p));
}

Currency AddPercent(Currency amount, Currency percent, int places)
{
    if (places > 4) places = 4;
    if (places < 0) places = 0;
    __int128 step = 1;
    for (int i = 0; i < 4 - places; ++i) step *= 10;
    // amount x (100 + percent) / 100 in raw units, rounded once at the end.
    const __int128 hundred = 100 * Currency::Scale;
    const __int128 exact = static_cast<__int128>(amount.raw()) * (hundred + percent.raw());
    return Currency::fromRaw(Currency::narrow((roundDiv(exact, hundred * step)) * step));
}

Currency ShareOf(Currency amount, int64_t numerator, int64_t denominator, int places)
{
    if (places > 4) places = 4;
    if (places < 0) places = 0;
    __int128 step = 1;
    for (int i = 0; i < 4 - places; ++i) step *= 10;
    __int128 num = static_cast<__int128>(amount.raw()) * numerator;
    __int128 den = static_cast<__int128>(denominator) * step;
    if (den < 0) { num = -num; den = -den; }
    return Currency::fromRaw(Currency::narrow((roundDiv(num, den)) * step));
}

QString FormatMoney(Currency amount)
{
    QString s = amount.toString(2);
    const bool neg = s.startsWith(QLatin1Char('-'));
    if (neg) s.remove(0, 1);
    const int dot = s.indexOf(QLatin1Char('.'));
    QString intPart = s.left(dot);
    const QString frac = s.mid(dot);
    for (int i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, QLatin1Char(','));
    return (neg ? QStringLiteral("-") : QString()) + intPart + frac;
}

QString FormatMoneyText(const QString &text)
{
    const auto c = Currency::parse(text);
    if (!c) return text;
    return FormatMoney(*c);
}
