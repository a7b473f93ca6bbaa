#include "core/Currency.h"
#include "data/AppError.h"
#include "data/Dates.h"

#include <cmath>
#include <functional>
#include <optional>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
Currency C(const char *s) { return *Currency::parse(QString::fromLatin1(s)); }
}

TEST(RoundCurrency, HalvesGoTowardPlusInfinity)
{
    struct Case { const char *in; int places; const char *out; };
    const Case cases[] = {
        {"2.5", 0, "3"},      {"-2.5", 0, "-2"},     {"2.125", 2, "2.13"},  {"-2.125", 2, "-2.12"},
        {"2.344", 2, "2.34"}, {"-2.346", 2, "-2.35"}, {"-0.5", 0, "0"},     {"0.5", 0, "1"},
        {"-0.125", 2, "-0.12"}, {"1.005", 2, "1.01"}, {"1.0049", 2, "1"},   {"123.4567", 4, "123.4567"},
        {"0", 2, "0"},        {"-1.005", 2, "-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RoundCurrency(C(c.in), c.places), C(c.out)) << c.in << " to " << c.places;
}

TEST(Currency, ParsesAndFormatsExactly)
{
    EXPECT_EQ(C("1,234.50").raw(), 12345000);
    EXPECT_EQ(C("-0.0001").raw(), -1);
    EXPECT_EQ(C(".5").raw(), 5000);
    EXPECT_EQ(C("0.00005").raw(), 1); // fifth decimal rounds
    EXPECT_FALSE(Currency::parse(QStringLiteral("N/A")));
    EXPECT_FALSE(Currency::parse(QString()));
    EXPECT_FALSE(Currency::parse(QStringLiteral("1.2.3")));

    EXPECT_EQ(FormatMoney(C("1234.5")), QStringLiteral("1,234.50"));
    EXPECT_EQ(FormatMoney(C("0")), QStringLiteral("0.00"));
    EXPECT_EQ(FormatMoney(C("-1234567.125")), QStringLiteral("-1,234,567.12"));
    EXPECT_EQ(FormatMoney(C("999999.995")), QStringLiteral("1,000,000.00"));
    EXPECT_EQ(FormatMoneyText(QStringLiteral("12.5")), QStringLiteral("12.50"));
    EXPECT_EQ(FormatMoneyText(QStringLiteral("N/A")), QStringLiteral("N/A"));
    EXPECT_EQ(C("12.3400").toDbText(), QStringLiteral("12.34"));
    EXPECT_EQ(C("-0.0000").toDbText(), QStringLiteral("0"));
}

// The text forms an amount is read from and written in, edge by edge.
TEST(Currency, ReadsAndWritesEveryTextForm)
{
    const struct { const char16_t *text; qint64 raw; } read[] = {
        {u"+5", 50000},        {u"5.", 50000},          {u"-.5", -5000},         {u" 1,2,3 ", 1230000},
        {u",5", 50000},        {u"5\n,", 50000},        {u"\u00A012\t", 120000}, {u"0.123456", 1235},
        {u"-0.123449", -1234}, {u"-0.00005", 0},        {u"0.00015", 2},         {u"00000000000001", 10000},
        {u"99999999999999.99995", 999999999999999999 + 1},
    };
    for (const auto &c : read) {
        const auto parsed = Currency::parse(QString::fromUtf16(c.text));
        ASSERT_TRUE(parsed) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(parsed->raw(), c.raw) << QString::fromUtf16(c.text).toStdString();
    }
    for (const char16_t *text : {u"5\n6", u"1 2", u"--1", u"1e5", u"\u0661", u"5..", u"+", u"-.", u".", u"\n", u",", u"5-"}) {
        bool tooLarge = true;
        EXPECT_FALSE(Currency::parse(QString::fromUtf16(text), &tooLarge)) << QString::fromUtf16(text).toStdString();
        EXPECT_FALSE(tooLarge) << QString::fromUtf16(text).toStdString();
    }
    bool tooLarge = false;
    EXPECT_FALSE(Currency::parse(QStringLiteral("000000000000001"), &tooLarge));
    EXPECT_TRUE(tooLarge);

    const struct { qint64 raw; int places; const char *text; const char *db; } written[] = {
        {0, 2, "0.00", "0"},           {-1, 4, "-0.0001", "-0.0001"},  {-50, 2, "0.00", "-0.005"},
        {-51, 2, "-0.01", "-0.0051"},  {123450000, 0, "12345", "12345"}, {12345, 3, "1.235", "1.2345"},
        {INT64_MIN, 4, "-922337203685477.5808", "-922337203685477.5808"}, {INT64_MAX, 2, "922337203685477.58", "922337203685477.5807"},
        {100000, 1, "10.0", "10"},     {-10000, 2, "-1.00", "-1"},
    };
    for (const auto &c : written) {
        EXPECT_EQ(Currency::fromRaw(c.raw).toString(c.places), QLatin1String(c.text)) << c.raw;
        EXPECT_EQ(Currency::fromRaw(c.raw).toDbText(), QLatin1String(c.db)) << c.raw;
    }
}

TEST(Currency, ArithmeticStaysExact)
{
    // 3 x 0.335 = 1.005 exactly, which rounds to 1.01
    EXPECT_EQ(RoundCurrency(C("0.335") * 3, 2), C("1.01"));
    EXPECT_EQ(RoundCurrency(C("10.555") * 2, 2), C("21.11"));
    EXPECT_EQ(C("0.1") + C("0.2"), C("0.3"));
    EXPECT_EQ(C("100") * C("0.175"), C("17.5"));
    EXPECT_EQ(C("10").dividedBy(3), C("3.3333"));
    EXPECT_EQ(Currency::fromVariant(QVariant(5)), C("5"));
    EXPECT_EQ(Currency::fromVariant(QVariant()), C("0"));
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("2.25"))), C("2.25"));
}

TEST(Currency, ReadsOnlyValuesThatAreAmounts)
{
    const struct { QVariant stored; const char *amount; } read[] = {
        {QVariant(), "0"}, {QStringLiteral("  "), "0"}, {QStringLiteral("-12.5"), "-12.5"}, {QVariant(2.25), "2.25"},
        {QStringLiteral("1,234.50"), "1234.5"}, {QVariant(qint64(7)), "7"},
    };
    for (const auto &c : read) EXPECT_EQ(Currency::fromVariant(c.stored), C(c.amount)) << c.stored.toString().toStdString();
    const QVariant refused[] = {QStringLiteral("abc"), QStringLiteral("nan"), QVariant(std::nan("")), QVariant(1e300),
                                QStringLiteral("99999999999999999999"), QStringLiteral("12abc")};
    for (const QVariant &v : refused) {
        try {
            Currency::fromVariant(v);
            ADD_FAILURE() << v.toString().toStdString() << " was read as an amount";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrorNumber::TypeMismatch) << v.toString().toStdString();
        }
    }
    bool tooLarge = false;
    EXPECT_FALSE(Currency::parse(QStringLiteral("100000000000000"), &tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_FALSE(Currency::parse(QStringLiteral("ten"), &tooLarge));
    EXPECT_FALSE(tooLarge);
    EXPECT_TRUE(Currency::parse(QStringLiteral("99999999999999.99"), &tooLarge));
}

TEST(AddPercent, RoundsOnceFromTheExactValue)
{
    const struct { const char *amount, *percent, *result; } cases[] = {
        {"100", "10", "110.00"},
        {"9.99", "10", "10.99"},   // 10.989
        {"0.05", "10", "0.06"},    // 0.055: half up
        {"100", "-10", "90.00"},
        {"-0.05", "10", "-0.05"},  // -0.055: half toward plus infinity
        {"9.90", "0.05", "9.90"},  // 9.90495: rounding the increment first would give 9.91
        {"0", "25", "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddPercent(C(c.amount), C(c.percent), 2).toString(2), QString::fromLatin1(c.result))
            << c.amount << " + " << c.percent << "%";
}

TEST(Currency, ShareOfSplitsAGrossAmountExactly)
{
    struct Case { const char *gross; const char *net; const char *vat; };
    const Case cases[] = {
        {"23.50", "20", "3.5"}, {"1.00", "0.85", "0.15"}, {"11.75", "10", "1.75"},
        {"2.00", "1.7", "0.3"}, {"0.10", "0.09", "0.01"}, {"3.80", "3.23", "0.57"}, {"-2.35", "-2", "-0.35"},
    };
    for (const Case &c : cases) {
        const Currency s = *Currency::parse(QString::fromLatin1(c.gross));
        EXPECT_EQ(ShareOf(s, 40, 47, 2).toDbText(), QString::fromLatin1(c.net)) << c.gross;
        EXPECT_EQ(ShareOf(s, 7, 47, 2).toDbText(), QString::fromLatin1(c.vat)) << c.gross;
    }
}

// Arithmetic that leaves the 64-bit range raises the overflow error instead of wrapping.
TEST(CurrencyOverflow, RaisesTheOverflowErrorInsteadOfWrapping)
{
    const Currency max = Currency::fromRaw(INT64_MAX);
    const Currency min = Currency::fromRaw(INT64_MIN);
    const Currency one = Currency::fromRaw(1);
    const struct {
        const char *what;
        std::function<Currency()> run;
    } cases[] = {
        {"max + 1", [&] { return max + one; }},
        {"min - 1", [&] { return min - one; }},
        {"-min", [&] { return -min; }},
        {"max += 1", [&] { Currency c = max; c += one; return c; }},
        {"min -= 1", [&] { Currency c = min; c -= one; return c; }},
        {"max x 2", [&] { return max * int64_t(2); }},
        {"amount x amount", [&] { return Currency::fromUnits(1000000000) * Currency::fromUnits(1000000000); }},
        {"whole units", [] { return Currency::fromUnits(INT64_MAX / 1000); }},
        {"divided by a small rate", [&] { return max.dividedBy(Currency::fromRaw(1)); }},
        {"rounded up past the top", [&] { return RoundCurrency(max, 0); }},
        {"raised by a percentage", [&] { return AddPercent(max, Currency::fromUnits(10), 2); }},
    };
    for (const auto &c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), ErrorNumber::Overflow) << c.what;
            EXPECT_EQ(e.description(), QStringLiteral("Overflow")) << c.what;
        }
    }
    // The edges themselves are reached without error.
    EXPECT_EQ((max - one + one).raw(), INT64_MAX);
    EXPECT_EQ((min + one - one).raw(), INT64_MIN);
    EXPECT_EQ((-max).raw(), -INT64_MAX);
    EXPECT_THROW(one.dividedBy(Currency()), AppError);
}

// Every text of up to five characters from digits, point, comma, signs, blank, line break
// and a letter is read as the pattern "[+-]digits[.digits]" reads it once blanks around it
// and every comma are taken away: the same amount, or none, and too large alike.
TEST(Currency, ReadsEveryShortTextAsThePatternDoes)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const auto byPattern = [](const QString &text, bool &tooLarge) -> std::optional<Currency> {
        tooLarge = false;
        QString t = text.trimmed();
        t.remove(QLatin1Char(','));
        const auto m = pattern.match(t);
        if (t.isEmpty() || !m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
        if (m.captured(2).size() > 14) {
            tooLarge = true;
            return std::nullopt;
        }
        QString f = m.captured(3).left(5);
        while (f.size() < 5) f.append(QLatin1Char('0'));
        __int128 v = __int128(m.captured(2).toLongLong()) * 100000 + f.toLongLong();
        if (m.captured(1) == QLatin1String("-")) v = -v;
        v = v >= 0 ? (v + 5) / 10 : -((-v + 4) / 10); // halves toward plus infinity
        return Currency::fromRaw(int64_t(v));
    };
    const QString alphabet = QStringLiteral("019.,+- \na");
    const int n = int(alphabet.size());
    long checked = 0;
    for (int length = 0; length <= 5; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i) combinations *= n;
        for (int k = 0; k < combinations; ++k) {
            QString text;
            for (int i = 0, rest = k; i < length; ++i, rest /= n) text += alphabet.at(rest % n);
            bool large = false, largeByPattern = false;
            const auto read = Currency::parse(text, &large);
            const auto expected = byPattern(text, largeByPattern);
            ASSERT_EQ(read.has_value(), expected.has_value()) << text.toStdString();
            if (read) {
                ASSERT_EQ(read->raw(), expected->raw()) << text.toStdString();
            }
            ASSERT_EQ(large, largeByPattern) << text.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 100000);
    for (const char *text : {"123456789012345", "000000000000001", "12345678901234.567894", "-0.00005", "-0.00006",
                             "  -1,234,567.891 ", "99999999999999.99995"}) {
        bool large = false, largeByPattern = false;
        const auto read = Currency::parse(QString::fromLatin1(text), &large);
        const auto expected = byPattern(QString::fromLatin1(text), largeByPattern);
        ASSERT_EQ(read.has_value(), expected.has_value()) << text;
        if (read) {
            EXPECT_EQ(read->raw(), expected->raw()) << text;
        }
        EXPECT_EQ(large, largeByPattern) << text;
    }
}

// The stored text of an amount: four decimals at most, no trailing zeros or point.
TEST(Currency, StoredTextHasNoTrailingZeros)
{
    const struct {
        int64_t raw;
        const char *text;
    } cases[] = {{0, "0"},          {1, "0.0001"},        {-1, "-0.0001"}, {10000, "1"},   {-10000, "-1"},
                 {123400, "12.34"}, {-5000, "-0.5"},      {100000, "10"},  {12345678, "1234.5678"},
                 {INT64_MAX, "922337203685477.5807"},     {INT64_MIN, "-922337203685477.5808"}};
    for (const auto &c : cases) {
        EXPECT_EQ(Currency::fromRaw(c.raw).toDbText(), QString::fromLatin1(c.text)) << c.raw;
        QString viaText = Currency::fromRaw(c.raw).toString(4);
        if (viaText.contains(QLatin1Char('.'))) {
            while (viaText.endsWith(QLatin1Char('0'))) viaText.chop(1);
            if (viaText.endsWith(QLatin1Char('.'))) viaText.chop(1);
        }
        EXPECT_EQ(Currency::fromRaw(c.raw).toDbText(), viaText) << c.raw;
    }
}

// Read as Latin-1 bytes, an amount and a stored day are what the same characters read as
// text: every byte before and after them, blanks of Latin-1 beyond ASCII's too.
TEST(Currency, Latin1BytesReadAsTheirCharacters)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        for (const char *inner : {"5", "-1,234.5", "2006-01-05"}) {
            const QByteArray bytes = char(b) + QByteArray(inner) + char(b);
            const QLatin1StringView view(bytes);
            const QString text = QString::fromLatin1(bytes);
            EXPECT_EQ(Currency::parse(view), Currency::parse(text)) << inner;
            EXPECT_EQ(Dates::ReadStoredDay(view), Dates::ReadStoredDay(QVariant(text))) << inner;
        }
    }
}
