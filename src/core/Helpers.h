#pragma once
// Small text, number and file helpers shared by every window.
#include <QString>
#include <optional>

namespace OstrevanBas {

// The text without any double quote, slash or apostrophe.
QString StripQuotes(const QString &text);
// The text without any comma.
QString StripCommas(const QString &text);
// The text with every blank replaced by an underscore.
QString SpacesToUnderscores(const QString &text);

// True when a directory search of the path yields a normal file: folders and hidden
// files do not count. Wildcards (* and ?) in the last part match as in a directory search.
bool FileExists(const QString &path);

// The number a cell's text holds, thousands separators allowed ("1,234.50"); nothing
// for any other text, an empty one included.
std::optional<double> NumberFromText(const QString &text);
inline bool IsNumericText(const QString &text) { return NumberFromText(text).has_value(); }

} // namespace OstrevanBas
