#include "core/HtmlMail.h"


#include <QRegularExpression>
#include <QUrl>

namespace HtmlMail {

namespace {

// Code points of Windows-1252's bytes 0x80 to 0x9F; 0 where the byte is undefined.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of a code point, or -1 when Windows-1252 has none for it.
int byteFor(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp) return 0x80 + i;
    return -1;
}

} // namespace

QByteArray ToWindows1252(const QString &text, Outside outside)
{
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t cp : text.toUcs4()) {
        const int b = byteFor(cp);
        if (b >= 0)
            out.append(char(b));
        else if (outside == Outside::NumericReference)
            out.append("&#" + QByteArray::number(uint(cp)) + ';');
        else
            out.append('?');
    }
    return out;
}

QString FromWindows1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80 || b >= 0xA0) out += QChar(char16_t(b));
        else if (const char32_t cp = kHighControls[b - 0x80]) out += QChar(char16_t(cp));
        else out += QChar(QChar::ReplacementCharacter);
    }
    return out;
}

QString Escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c;
        }
    }
    return out;
}

QString MailtoLink(const QString &address, const QString &subject, const QString &attachmentPath)
{
    const QByteArray addr = QUrl::toPercentEncoding(address, "@");
    const QByteArray subj = QUrl::toPercentEncoding(subject);
    const QByteArray path = QUrl::toPercentEncoding(QLatin1Char('"') + attachmentPath + QLatin1Char('"'), "/");
    return QLatin1String("mailto:") + QString::fromLatin1(addr) + QLatin1String("?subject=") + QString::fromLatin1(subj) +
           QLatin1String("&Attach=") + QString::fromLatin1(path);
}

} // namespace HtmlMail

namespace HtmlMail {

bool IsSingleAddress(const QString &address)
{
    static const QRegularExpression one(QStringLiteral("^[^@\\s,;?&<>\"'()]+@[^@\\s,;?&<>\"'()]+$"));
    return one.match(address).hasMatch();
}

} // namespace HtmlMail
