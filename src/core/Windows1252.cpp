/*
 * Encodes UTF-16 text as Windows-1252, one byte for each character and "?" for those the code page
 * lacks. ToWindows1252 makes a buffer and hands it to AppendWindows1252, which joins surrogate
 * pairs and passes other units to encode.
 */
#include "core/Windows1252.h"

namespace OstrevanBas {

namespace {

// The characters of 0x80..0x9F; 0 where the code page defines none.
constexpr char16_t High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encode(char16_t c)
{
    // These codes are the same in both sets: U+00E9 becomes 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
    // The index gives the byte: U+2122 stands at 25, so it becomes 0x99.
    for (int i = 0; i < 32; ++i)
        if (High[i] != 0 && High[i] == c) return char(0x80 + i);
    return '?';
}

} // namespace

void AppendWindows1252(QByteArray &out, const QString &text)
{
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        // A pair of surrogates is one character outside the code page.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1].unicode())) {
            out.append('?');
            // Skips the second half, so a pair yields one "?" and not two.
            ++i;
            continue;
        }
        out.append(encode(c));
    }
}

QByteArray ToWindows1252(const QString &text)
{
    QByteArray out;
    // Enough for the whole result, since a UTF-16 unit yields at most one byte.
    out.reserve(text.size());
    AppendWindows1252(out, text);
    return out;
}

} // namespace OstrevanBas
