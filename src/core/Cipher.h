#pragma once
// The credential cipher: user names are kept in an enciphered, reversible form
// keyed to the company name, and passwords as one-way argon2id hashes.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>

namespace modEncryption {

// Number of every failure the cipher raises.
constexpr int CipherError = -2147220505;

// RC4 over the bytes with a key derived from the MD5 digest of the pass phrase.
// Enciphering and deciphering are the same operation.
QByteArray EncryptDecrypt(const QByteArray &data, const QString &passPhrase);

// The 8-character counter prefix and its inverse (no range check on reading).
QString EncodeCounter(int counter);
int DecodeCounter(const QString &prefix);

// Counter prefix followed by the cipher text (one character per byte). The first
// counter whose cipher text holds no NUL, Tab, LF, CR nor "arse" is used; the search
// gives up (AppError CipherError) after a bounded number of counters.
QString EncryptWithCSP(const QString &plain, const QString &keyBase);
// Called with each counter the search tries, so that a test can count its work.
using CounterHook = std::function<void(int counter)>;
// Installs the hook; returns the previous one.
CounterHook SetCounterHook(CounterHook hook);
// Inverse of EncryptWithCSP; throws AppError for a text shorter than the prefix.
QString DecryptWithCSP(const QString &stored, const QString &keyBase);

// Apostrophes to "arse" and back, left to right, case-sensitive.
QString EncodeQuotes(const QString &text);
QString DecodeQuotes(const QString &text);

// The stored form of a user name and its reading back.
QString StoredForm(const QString &plain, const QString &keyBase);
QString PlainFromStored(const QString &stored, const QString &keyBase);

// Passwords: an argon2id string (crypto_pwhash_str), checked with verify only.
QString HashPassword(const QString &plain);
bool VerifyPassword(const QString &plain, const QString &storedHash);
// Work limits of new hashes. Defaults are the interactive limits; tests lower them.
void SetPasswordHashLimits(unsigned long long opsLimit, std::size_t memLimit);
void UseMinimumPasswordHashLimits();

} // namespace modEncryption
