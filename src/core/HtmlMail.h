#pragma once
// The pieces of the HTML documents handed to the mail client: the single-byte
// writer, the HTML escaper, the mailto link and the whole-file write.
#include <QByteArray>
#include <QString>

namespace HtmlMail {

// How a character outside Windows-1252 is written.
enum class Outside {
    NumericReference, // "&#8364;"-style decimal reference (HTML)
    QuestionMark,     // "?" (CSV and other plain text files)
};

// The text in Windows-1252 (so ASCII and Latin-1 keep their bytes: "£" is 0xA3).
QByteArray ToWindows1252(const QString &text, Outside outside = Outside::NumericReference);
// Windows-1252 bytes as text; a byte the code page leaves undefined reads as U+FFFD.
QString FromWindows1252(const QByteArray &bytes);

// The text safe inside HTML content and quoted attributes: & < > " and ' escaped
// ("'" as "&#39;").
QString Escape(const QString &text);

// "mailto:" + address + "?subject=" + subject + "&Attach=" + the path in double
// quotes, each part percent-encoded so that nothing typed can add recipients or
// parameters to the link.
QString MailtoLink(const QString &address, const QString &subject, const QString &attachmentPath);

} // namespace HtmlMail

namespace HtmlMail {

// True for exactly one e-mail address ("name@host"): nothing that could name a second
// recipient or add to the link (no blanks, commas, semicolons, "?" or "&").
bool IsSingleAddress(const QString &address);

} // namespace HtmlMail
