#include "core/Cipher.h"

#include "data/AppError.h"

#include <QCryptographicHash>
#include <array>
#include <sodium.h>

namespace modEncryption {

namespace {

// Part of the stored format: forms written with one value read back only with it.
const char CounterOffsets[] = "27182818";
constexpr int PrefixLength = 8;
constexpr int LastCounter = 99999998;
// A long text rarely has a clean cipher text (each byte has a 4 in 256 chance to spoil
// it), so the search would run for minutes; any user name finds one within a few steps.
constexpr int MaxCounterSteps = 10000;

// What the Base provider derives for RC4 from an MD5 hash: a 40-bit key, the
// first five digest bytes followed by eleven zero bytes of salt.
QByteArray DeriveKey(const QString &passPhrase)
{
    QByteArray key = QCryptographicHash::hash(passPhrase.toUtf8(), QCryptographicHash::Md5).left(5);
    key.append(QByteArray(11, '\0'));
    return key;
}

QByteArray Rc4(const QByteArray &key, const QByteArray &data)
{
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key.at(i % key.size()))) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(static_cast<unsigned char>(data.at(n)) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

QString PassPhrase(const QString &keyBase, int counter) { return keyBase + QString::number(counter); }

// Characters a text column or a text box would spoil, and the four letters the
// quote step uses (so that the quote step can always be undone).
bool Acceptable(const QByteArray &cipher)
{
    for (char ch : cipher)
        if (ch == '\0' || ch == '\t' || ch == '\n' || ch == '\r') return false;
    return !cipher.contains("arse");
}

[[noreturn]] void Raise(const QString &description) { throw AppError(CipherError, description); }

void EnsureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready) Raise(QStringLiteral("The password library could not be started"));
}

CounterHook g_counterHook;

unsigned long long g_opsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
std::size_t g_memLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

QByteArray EncryptDecrypt(const QByteArray &data, const QString &passPhrase)
{
    return Rc4(DeriveKey(passPhrase), data);
}

QString EncodeCounter(int counter)
{
    const QString digits = QStringLiteral("%1").arg(counter, PrefixLength, 10, QLatin1Char('0'));
    QString prefix;
    for (int i = 0; i < PrefixLength; ++i)
        prefix.append(QChar(CounterOffsets[i] + (digits.at(i).unicode() - '0')));
    return prefix;
}

int DecodeCounter(const QString &prefix)
{
    int value = 0;
    for (int i = 0; i < PrefixLength; ++i) value = value * 10 + (prefix.at(i).unicode() - CounterOffsets[i]);
    return value;
}

QString EncryptWithCSP(const QString &plain, const QString &keyBase)
{
    const QByteArray bytes = plain.toUtf8();
    for (int c = 0; c <= LastCounter && c < MaxCounterSteps; ++c) {
        if (g_counterHook) g_counterHook(c);
        const QByteArray cipher = EncryptDecrypt(bytes, PassPhrase(keyBase, c));
        // One character per byte, so that every byte value survives the text column.
        if (Acceptable(cipher)) return EncodeCounter(c) + QString::fromLatin1(cipher);
    }
    Raise(QStringLiteral("This Data cannot be successfully encrypted"));
}

CounterHook SetCounterHook(CounterHook hook)
{
    CounterHook previous = std::move(g_counterHook);
    g_counterHook = std::move(hook);
    return previous;
}

QString DecryptWithCSP(const QString &stored, const QString &keyBase)
{
    if (stored.size() < PrefixLength) throw AppError(ErrorNumber::Generic, QStringLiteral("Invalid procedure call or argument"));
    const int c = DecodeCounter(stored.left(PrefixLength));
    const QByteArray plain = EncryptDecrypt(stored.mid(PrefixLength).toLatin1(), PassPhrase(keyBase, c));
    return QString::fromUtf8(plain);
}

QString EncodeQuotes(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('\''), QStringLiteral("arse"));
}

QString DecodeQuotes(const QString &text)
{
    QString out = text;
    return out.replace(QStringLiteral("arse"), QStringLiteral("'"));
}

QString StoredForm(const QString &plain, const QString &keyBase) { return EncodeQuotes(EncryptWithCSP(plain, keyBase)); }

QString PlainFromStored(const QString &stored, const QString &keyBase)
{
    return DecryptWithCSP(DecodeQuotes(stored), keyBase);
}

QString HashPassword(const QString &plain)
{
    EnsureSodium();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()), g_opsLimit,
                              g_memLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        Raise(QStringLiteral("The password could not be hashed"));
    const QString hash = QString::fromLatin1(out);
    sodium_memzero(out, sizeof out);
    return hash;
}

bool VerifyPassword(const QString &plain, const QString &storedHash)
{
    EnsureSodium();
    const QByteArray hash = storedHash.toLatin1();
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    const QByteArray bytes = plain.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

void SetPasswordHashLimits(unsigned long long opsLimit, std::size_t memLimit)
{
    g_opsLimit = opsLimit;
    g_memLimit = memLimit;
}

void UseMinimumPasswordHashLimits()
{
    SetPasswordHashLimits(crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN);
}

} // namespace modEncryption
