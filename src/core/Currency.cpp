#include "core/Currency.h"

#include "data/AppError.h"
#include "data/Database.h"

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

namespace {

// The blanks at both ends gone, as QString::trimmed takes them: of Latin-1 bytes the
// next-line (85) and no-break space (A0) too, as of the characters they are.
template <class View> View trimmedAsText(View t)
{
    qsizetype from = 0, to = t.size();
    while (from < to && QChar(t[from]).isSpace()) ++from;
    while (to > from && QChar(t[to - 1]).isSpace()) --to;
    return t.sliced(from, to - from);
}

// [+-]digits[.digits] once the ends are trimmed, commas anywhere ignored, a newline
// allowed last; read by hand, as amounts are read for every row of long lists. Text or
// Latin-1 bytes, in ten-thousandths; nothing for text that is no number or has too many
// whole digits (*tooLarge tells which).
template <class View> std::optional<__int128> parseTenThousandths(View text, bool *tooLarge)
{
    if (tooLarge) *tooLarge = false;
    const View t = trimmedAsText(text);
    const qsizetype n = t.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) { return QChar(t[k]).unicode(); };
    auto skipCommas = [&] {
        while (i < n && at(i) == u',') ++i;
    };
    auto digit = [&] { return i < n && at(i) >= u'0' && at(i) <= u'9'; };
    skipCommas();
    bool negative = false;
    if (i < n && (at(i) == u'+' || at(i) == u'-')) {
        negative = at(i) == u'-';
        ++i;
    }
    int intDigits = 0, fracDigits = 0;
    __int128 whole = 0, fraction = 0; // the first five decimals
    for (skipCommas(); digit(); ++i, skipCommas()) {
        if (++intDigits <= 14) whole = whole * 10 + (at(i) - u'0');
    }
    if (i < n && at(i) == u'.') {
        for (++i, skipCommas(); digit(); ++i, skipCommas())
            if (++fracDigits <= 5) fraction = fraction * 10 + (at(i) - u'0');
    }
    if (i < n && at(i) == u'\n') ++i, skipCommas();
    if (i < n || (intDigits == 0 && fracDigits == 0)) return std::nullopt;
    if (intDigits > 14) {
        if (tooLarge) *tooLarge = true;
        return std::nullopt;
    }
    for (int d = fracDigits; d < 5; ++d) fraction *= 10;
    __int128 value = whole * 100000 + fraction;
    if (negative) value = -value;
    return roundDiv(value, 10);
}

} // namespace

std::optional<Currency> Currency::parse(const QString &text, bool *tooLarge)
{
    const auto value = parseTenThousandths(QStringView(text), tooLarge);
    if (!value) return std::nullopt;
    return fromRaw(narrow(*value));
}

std::optional<Currency> Currency::parse(QLatin1StringView text)
{
    const auto value = parseTenThousandths(text, nullptr);
    if (!value) return std::nullopt;
    return fromRaw(narrow(*value));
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
        const QString t = Db::Text(v);
        if (t.trimmed().isEmpty()) return Currency();
        if (const auto c = parse(t)) return *c;
        break;
    }
    }
    throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" is not an amount").arg(v.toString()));
}

qsizetype Currency::write(char *out, int places) const
{
    if (places < 0) places = 0;
    if (places > 4) places = 4;
    const Currency r = RoundCurrency(*this, places);
    int64_t div = 1;
    for (int i = 0; i < 4 - places; ++i) div *= 10;
    const int64_t scaled = r.raw() / div; // exact after rounding
    const bool neg = scaled < 0;
    uint64_t mag = neg ? uint64_t(-(scaled + 1)) + 1 : uint64_t(scaled);
    // Digits from the last, then turned round.
    char digits[32];
    int k = 0;
    for (int i = 0; i < places; ++i, mag /= 10) digits[k++] = char('0' + mag % 10);
    if (places > 0) digits[k++] = '.';
    do {
        digits[k++] = char('0' + mag % 10);
        mag /= 10;
    } while (mag > 0);
    if (neg) digits[k++] = '-';
    for (int i = 0; i < k; ++i) out[i] = digits[k - 1 - i];
    return k;
}

qsizetype Currency::writeDb(char *out) const
{
    // Four places always give a point to stop at.
    qsizetype n = write(out, 4);
    while (out[n - 1] == '0') --n;
    if (out[n - 1] == '.') --n;
    if (n == 2 && out[0] == '-' && out[1] == '0') {
        out[0] = '0';
        n = 1;
    }
    return n;
}

QString Currency::toString(int places) const
{
    char text[MaxText];
    return QString::fromLatin1(text, write(text, places));
}

QString Currency::toDbText() const
{
    char text[MaxText];
    return QString::fromLatin1(text, writeDb(text));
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
