#pragma once
// Money: a signed count of ten-thousandths. All money arithmetic goes through
// this type so that no amount ever passes through binary floating point. A result
// outside the 64-bit range throws AppError (ErrorNumber::Overflow, "Overflow")
// instead of wrapping.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    static constexpr Currency fromUnits(int64_t whole) { return fromRaw(checkedMul(whole, Scale)); }

    // Parses decimal text ("1,234.50", "-0.125", " 12 "); thousands separators are
    // accepted, more than four decimals are rounded (halves toward plus infinity).
    // Nothing for text that is no number, or one of more than 14 whole digits; then
    // *tooLarge (when given) tells the second from the first.
    static std::optional<Currency> parse(const QString &text, bool *tooLarge = nullptr);
    // The same for text read as its bytes (Latin-1), without a QString: as its characters
    // read, blanks of Latin-1 at its ends trimmed too.
    static std::optional<Currency> parse(QLatin1StringView text);
    // Reads a database value: integers are whole units, text is parsed, null/empty is 0.
    // A value that is no amount (unreadable text, NaN, out of range) throws AppError
    // (Type mismatch): it is never taken as 0.
    static Currency fromVariant(const QVariant &v);

    constexpr int64_t raw() const { return m_raw; }
    bool isZero() const { return m_raw == 0; }

    // Plain decimal text with the given number of places (after rounding), no separators.
    QString toString(int places = 2) const;
    // Text for storing in the database: exact, up to four places, trailing zeros trimmed.
    QString toDbText() const;
    // The same two texts as Latin-1 characters written to `out` (MaxText at least), for
    // callers that build bytes; their count.
    static constexpr int MaxText = 32;
    qsizetype write(char *out, int places) const;
    qsizetype writeDb(char *out) const;

    Currency operator+(Currency o) const { return fromRaw(checkedAdd(m_raw, o.m_raw)); }
    Currency operator-(Currency o) const { return fromRaw(checkedSub(m_raw, o.m_raw)); }
    Currency operator-() const { return fromRaw(checkedSub(0, m_raw)); }
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }
    Currency operator*(int64_t n) const { return fromRaw(checkedMul(m_raw, n)); }
    // Product of two amounts (price x rate), exact, then rounded to four places.
    Currency operator*(Currency o) const;
    // Quotient rounded to four places (halves toward plus infinity); divisor must not be 0.
    Currency dividedBy(Currency o) const;
    Currency dividedBy(int64_t n) const;

    auto operator<=>(const Currency &) const = default;

    // Throws the overflow error.
    [[noreturn]] static void overflow();
    // A wide intermediate result back in range, or the overflow error.
    static int64_t narrow(__int128 v)
    {
        if (v > INT64_MAX || v < INT64_MIN) overflow();
        return static_cast<int64_t>(v);
    }

private:
    static constexpr int64_t checkedAdd(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr int64_t checkedSub(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) overflow();
        return r;
    }
    static constexpr int64_t checkedMul(int64_t a, int64_t b)
    {
        int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) overflow();
        return r;
    }

    int64_t m_raw = 0;
};

// Rounds exactly in decimal to `places` decimals; halves go toward plus infinity.
Currency RoundCurrency(Currency amount, int places);
// The amount raised (or, for a negative percentage, lowered) by a percentage, computed
// exactly and rounded once to `places` decimals, halves toward plus infinity.
Currency AddPercent(Currency amount, Currency percent, int places);

// amount x numerator / denominator, computed exactly and rounded once to `places`
// decimals, halves toward plus infinity (the net and VAT shares of a gross amount).
Currency ShareOf(Currency amount, int64_t numerator, int64_t denominator, int places);

// "#,###,##0.00": thousands separators, at least one integer digit, two decimals.
QString FormatMoney(Currency amount);
// Formats text that holds a number as money; any other text comes back unchanged.
QString FormatMoneyText(const QString &text);
