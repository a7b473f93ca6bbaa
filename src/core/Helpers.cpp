#include "core/Helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace OstrevanBas {

namespace {
QString without(const QString &text, auto drop)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text)
        if (!drop(ch)) out.append(ch);
    return out;
}
} // namespace

QString StripQuotes(const QString &text)
{
    return without(text, [](QChar ch) {
        return ch == QLatin1Char('"') || ch == QLatin1Char('/') || ch == QLatin1Char('\'');
    });
}

QString StripCommas(const QString &text)
{
    return without(text, [](QChar ch) { return ch == QLatin1Char(','); });
}

QString SpacesToUnderscores(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QLatin1Char('_'));
    return out;
}

bool FileExists(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        // Directory search: no Hidden/System filter, so only normal files are listed.
        const QDir dir = info.dir();
        return !dir.entryList({name}, QDir::Files | QDir::NoDotAndDotDot).isEmpty();
    }
    return info.exists() && info.isFile() && !info.isHidden();
}

std::optional<double> NumberFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    double d = QLocale::system().toDouble(t, &ok);
    if (!ok) d = QLocale::c().toDouble(t, &ok);
    if (!ok) return std::nullopt;
    return d;
}

} // namespace OstrevanBas
