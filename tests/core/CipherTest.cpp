#include "data/AppError.h"
#include "core/Cipher.h"
#include "CipherCases.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace modEncryption;

namespace {

const QString Company = QStringLiteral("Brisk Trading Ltd");

int CounterOf(const QString &encrypted) { return DecodeCounter(encrypted.left(8)); }

bool Spoiled(const QString &cipher)
{
    for (QChar ch : cipher)
        if (ch == QChar(0) || ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) return true;
    return cipher.contains(QStringLiteral("arse"));
}

QString RandomText(QRandomGenerator &rng)
{
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 '.-_£éß");
    QString s;
    const int n = rng.bounded(0, 24);
    for (int i = 0; i < n; ++i) s.append(alphabet.at(rng.bounded(alphabet.size())));
    return s;
}

} // namespace

TEST(Cipher, EmptyTextIsThePrefixOfCounterZeroAlone)
{
    const QString e = EncryptWithCSP(QString(), Company);
    EXPECT_EQ(e, EncodeCounter(0));
    EXPECT_EQ(e.size(), 8);
    EXPECT_EQ(DecryptWithCSP(e, Company), QString());
}

TEST(Cipher, CounterPrefixRoundTripsAndStaysInItsRange)
{
    for (int c : {0, 1, 9, 10, 12345, 99999998}) {
        const QString prefix = EncodeCounter(c);
        ASSERT_EQ(prefix.size(), 8);
        for (QChar ch : prefix) {
            EXPECT_GE(ch.unicode(), '0');
            EXPECT_LE(ch.unicode(), 'B');
        }
        EXPECT_EQ(DecodeCounter(prefix), c);
    }
}

TEST(Cipher, DeterministicCaseSensitiveAndKeyedToTheCompany)
{
    const QString a = StoredForm(QStringLiteral("alice"), Company);
    EXPECT_EQ(a, StoredForm(QStringLiteral("alice"), Company));
    EXPECT_NE(a, StoredForm(QStringLiteral("Alice"), Company));
    const QString other = StoredForm(QStringLiteral("alice"), QStringLiteral("Another Company"));
    EXPECT_NE(a, other);
    // Another company name reads back something else, without an error.
    EXPECT_NE(PlainFromStored(a, QStringLiteral("Another Company")), QStringLiteral("alice"));
    EXPECT_EQ(PlainFromStored(a, Company), QStringLiteral("alice"));
}

TEST(Cipher, ApostropheInThePlainTextAndNonAsciiText)
{
    for (const QString &t : {QStringLiteral("O'Brien"), QStringLiteral("''"), QStringLiteral("Zoë £5 ß")}) {
        const QString s = StoredForm(t, Company);
        EXPECT_FALSE(s.contains(QLatin1Char('\''))) << t.toStdString();
        EXPECT_EQ(PlainFromStored(s, Company), t);
    }
}

TEST(Cipher, CarriageReturnInTheCipherTextMovesToALaterCounter)
{
    const QString plain = PlainWithCipher(Company, QByteArray("\r"));
    ASSERT_FALSE(plain.isEmpty());
    const QString e = EncryptWithCSP(plain, Company);
    EXPECT_GT(CounterOf(e), 0);
    EXPECT_FALSE(Spoiled(e.mid(8)));
    EXPECT_EQ(DecryptWithCSP(e, Company), plain);
}

TEST(Cipher, ArseInTheCipherTextIsRefusedSoTheQuoteStepReverses)
{
    const QString plain = PlainWithCipher(Company, QByteArray("arse"));
    ASSERT_FALSE(plain.isEmpty());
    ASSERT_TRUE(QString::fromLatin1(EncryptDecrypt(plain.toUtf8(), Company + QStringLiteral("0"))).contains(QStringLiteral("arse")));
    const QString e = EncryptWithCSP(plain, Company);
    EXPECT_GT(CounterOf(e), 0);
    EXPECT_FALSE(e.contains(QStringLiteral("arse")));
    EXPECT_EQ(PlainFromStored(StoredForm(plain, Company), Company), plain);
}

TEST(Cipher, ApostropheInTheCipherTextIsStoredAsArse)
{
    const QString plain = PlainWithCipher(Company, QByteArray("'"),
                                          [](const QString &t) { return CounterOf(EncryptWithCSP(t, Company)) == 0; });
    ASSERT_FALSE(plain.isEmpty());
    const QString e = EncryptWithCSP(plain, Company);
    const int quotes = static_cast<int>(e.count(QLatin1Char('\'')));
    ASSERT_GE(quotes, 1);
    const QString s = EncodeQuotes(e);
    EXPECT_FALSE(s.contains(QLatin1Char('\'')));
    EXPECT_EQ(s.size(), 8 + plain.size() + 3 * quotes);
    EXPECT_EQ(PlainFromStored(s, Company), plain);
}

TEST(Cipher, QuoteStepAlwaysReversesOverManyCipherTexts)
{
    QRandomGenerator rng(20260101);
    for (int i = 0; i < 3000; ++i) {
        const QString plain = RandomText(rng);
        const QString e = EncryptWithCSP(plain, Company);
        ASSERT_EQ(e.size(), 8 + plain.toUtf8().size());
        ASSERT_FALSE(Spoiled(e.mid(8))) << i;
        ASSERT_EQ(DecodeQuotes(EncodeQuotes(e)), e) << i;
        ASSERT_FALSE(EncodeQuotes(e).contains(QLatin1Char('\''))) << i;
        ASSERT_EQ(PlainFromStored(EncodeQuotes(e), Company), plain) << i;
    }
}

TEST(Cipher, TooShortStoredTextCannotBeRead)
{
    EXPECT_THROW(DecryptWithCSP(QStringLiteral("0123"), Company), AppError);
}

TEST(Cipher, PasswordHashesAreSaltedArgon2idAndOnlyVerify)
{
    UseMinimumPasswordHashLimits();
    const QString h1 = HashPassword(QStringLiteral("s3cret'pw"));
    const QString h2 = HashPassword(QStringLiteral("s3cret'pw"));
    EXPECT_TRUE(h1.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_NE(h1, h2);
    EXPECT_FALSE(h1.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("s3cret'pw"), h1));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("s3cret'pw"), h2));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("S3cret'pw"), h1));
    EXPECT_FALSE(VerifyPassword(QString(), h1));
    EXPECT_FALSE(VerifyPassword(QString(), QString()));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QStringLiteral("not a hash")));
}

// A long text seldom has a clean cipher text: the counter search gives up within
// 10,000 counters rather than hold the workstation for minutes.
TEST(Cipher, LongTextsEndTheCounterSearchWithinItsBound)
{
    constexpr int Bound = 10000;
    struct Unbounded {};
    int tried = 0;
    const CounterHook previous = SetCounterHook([&](int) {
        // A search that goes on is stopped here, not left to run for minutes.
        if (++tried > Bound) throw Unbounded{};
    });
    for (int length : {800, 1500}) {
        const QString plain(length, QLatin1Char('n'));
        tried = 0;
        try {
            modEncryption::EncryptWithCSP(plain, Company);
            ADD_FAILURE() << length << " characters were enciphered";
        } catch (const AppError &e) {
            EXPECT_EQ(e.number(), modEncryption::CipherError);
            EXPECT_EQ(e.description(), QStringLiteral("This Data cannot be successfully encrypted"));
        } catch (const Unbounded &) {
            ADD_FAILURE() << "the search of " << length << " characters went past " << Bound << " counters";
        }
    }
    SetCounterHook(previous);
}
