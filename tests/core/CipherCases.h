#pragma once
// Plain texts chosen to give a wanted cipher text.
#include "core/Cipher.h"

#include <QString>
#include <functional>

// A printable plain text whose counter-0 cipher text holds `wanted` right after a
// run of 'x's (RC4 is plain XOR key stream, so the plain bytes can be chosen).
inline QString PlainWithCipher(const QString &base, const QByteArray &wanted,
                               const std::function<bool(const QString &)> &accept = {})
{
    const QByteArray stream = modEncryption::EncryptDecrypt(QByteArray(256, '\0'), base + QStringLiteral("0"));
    for (int k = 0; k + wanted.size() <= stream.size(); ++k) {
        QByteArray plain(k, 'x');
        for (int i = 0; i < wanted.size(); ++i) {
            const char p = static_cast<char>(wanted.at(i) ^ stream.at(k + i));
            if (p < 0x20 || p > 0x7e) break;
            plain.append(p);
        }
        const QString text = QString::fromLatin1(plain);
        if (plain.size() == k + wanted.size() && (!accept || accept(text))) return text;
    }
    return {};
}
