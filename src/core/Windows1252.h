#pragma once
// Text for files read by programs that expect the Windows ANSI code page.
#include <QByteArray>
#include <QString>

namespace OstrevanBas {

// The text in Windows-1252; a character the code page lacks is written "?".
QByteArray ToWindows1252(const QString &text);
// Appends the encoded text to the buffer (no intermediate copy).
void AppendWindows1252(QByteArray &out, const QString &text);

} // namespace OstrevanBas
