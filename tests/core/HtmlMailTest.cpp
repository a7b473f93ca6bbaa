#include "core/HtmlMail.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace HtmlMail;

TEST(HtmlMail, WritesWindows1252WithOutsideCharactersReferencedOrReplaced)
{
    struct Case { QString in; QByteArray html; QByteArray plain; };
    const Case cases[] = {
        {QStringLiteral("£12.50"), QByteArray("\xA3" "12.50"), QByteArray("\xA3" "12.50")},
        {QStringLiteral("€ “x” – é"), QByteArray("\x80 \x93x\x94 \x96 \xE9"), QByteArray("\x80 \x93x\x94 \x96 \xE9")},
        {QStringLiteral("Ł ☃"), QByteArray("&#321; &#9731;"), QByteArray("? ?")},
        {QString::fromUcs4(U"\U0001F600"), QByteArray("&#128512;"), QByteArray("?")},
        {QString(QChar(0x81)), QByteArray("&#129;"), QByteArray("?")}, // a C1 control is no 1252 byte
        {QStringLiteral("a\r\nb"), QByteArray("a\r\nb"), QByteArray("a\r\nb")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ToWindows1252(c.in), c.html) << c.in.toStdString();
        EXPECT_EQ(ToWindows1252(c.in, Outside::QuestionMark), c.plain) << c.in.toStdString();
    }
}

TEST(HtmlMail, ReadsWindows1252BackAsWritten)
{
    EXPECT_EQ(FromWindows1252(QByteArray("\xA3 \x80 \x93x\x94 \x96 \xE9")), QStringLiteral("£ € “x” – é"));
    EXPECT_EQ(FromWindows1252(QByteArray("a\x81" "b")), QStringLiteral("a\uFFFDb"));
}

TEST(HtmlMail, EscapesMarkupAndBothQuotes)
{
    EXPECT_EQ(Escape(QStringLiteral("<b>O'Neil & \"Sons\"</b>")),
              QStringLiteral("&lt;b&gt;O&#39;Neil &amp; &quot;Sons&quot;&lt;/b&gt;"));
    EXPECT_EQ(Escape(QStringLiteral("plain 12.5")), QStringLiteral("plain 12.5"));
}

TEST(HtmlMail, MailtoLinkEncodesEveryPartSoNothingAddsRecipients)
{
    EXPECT_EQ(MailtoLink(QStringLiteral("buyer@acme.example"), QStringLiteral("PO 1234"),
                         QStringLiteral("/home/u/Purchase_1234.html")),
              QStringLiteral("mailto:buyer@acme.example?subject=PO%201234&Attach=%22/home/u/Purchase_1234.html%22"));
    const QString link = MailtoLink(QStringLiteral("a@b.c?cc=evil@x.y&bcc=z@x.y"), QStringLiteral("x&Attach=/etc/passwd"),
                                    QStringLiteral("C:\\My Files\\P&1.html"));
    EXPECT_EQ(link, QStringLiteral("mailto:a@b.c%3Fcc%3Devil@x.y%26bcc%3Dz@x.y?subject=x%26Attach%3D%2Fetc%2Fpasswd"
                                   "&Attach=%22C%3A%5CMy%20Files%5CP%261.html%22"));
    EXPECT_EQ(link.count(QLatin1Char('?')), 1);
    EXPECT_EQ(link.count(QLatin1Char('&')), 1);
    EXPECT_EQ(MailtoLink(QString(), QString(), QStringLiteral("f.html")), QStringLiteral("mailto:?subject=&Attach=%22f.html%22"));
}

