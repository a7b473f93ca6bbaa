#include "core/Seams.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <limits>

namespace Seams {

namespace {

// Used before the desktop provider is installed (logic-only programs): answers
// every question with its default and shows nothing.
class NullProvider : public MachineClock {
public:
    Answer message(const QString &, const QString &, Icon, Buttons buttons) override
    {
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoCancel: return Answer::No;
        case Buttons::OKCancel:
        case Buttons::RetryCancel: return Answer::Cancel;
        case Buttons::AbortRetryIgnore: return Answer::Abort;
        case Buttons::OK: break;
        }
        return Answer::OK;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return std::nullopt; }
    QString openFile(const FileChoice &) override { return {}; }
    QString saveFile(const FileChoice &) override { return {}; }
    bool choosePrinter(PrinterChoice &, bool) override { return false; }
    bool startProgram(const QString &, const QStringList &, const QString &) override { return false; }
    bool runProgramAndWait(const QString &, const QStringList &) override { return false; }
    bool openUrl(const QString &) override { return false; }
    QString computerName() override { return QStringLiteral("LOCALHOST"); }
};

std::unique_ptr<Provider> &slot()
{
    static std::unique_ptr<Provider> p = std::make_unique<NullProvider>();
    return p;
}

} // namespace

Provider &current() { return *slot(); }

std::unique_ptr<Provider> install(std::unique_ptr<Provider> provider)
{
    std::unique_ptr<Provider> old = std::move(slot());
    slot() = provider ? std::move(provider) : std::make_unique<NullProvider>();
    return old;
}

Answer MsgBox(const QString &text, Icon icon, Buttons buttons, const QString &title)
{
    return current().message(text, title.isEmpty() ? AppTitle : title, icon, buttons);
}

std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &defaultText, bool masked)
{
    return current().input(prompt, title.isEmpty() ? AppTitle : title, defaultText, masked);
}

QString LocalComputerName() { return current().computerName(); }
QDateTime Now() { return current().now(); }
QDateTime NowToTheSecond() { return current().nowToTheSecond(); }

QDateTime LocalTimeToTheSecond()
{
    struct Held {
        qint64 second = std::numeric_limits<qint64>::min();
        bool zoneSet = false;
        QByteArray zone;
        QDateTime at;
    };
    thread_local Held held;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const char *zone = std::getenv("TZ");
    if (second != held.second || (zone != nullptr) != held.zoneSet || (zone && held.zone != zone)) {
        // Offsets are whole seconds, so the second's start shows the second as now() would.
        held.at = QDateTime::fromMSecsSinceEpoch(second * 1000, Qt::LocalTime);
        held.second = second;
        held.zoneSet = zone != nullptr;
        held.zone = zone ? QByteArray(zone) : QByteArray();
    }
    return held.at;
}

QDate Today() { return current().now().date(); }

QString PrintFileBaseName(const QString &documentName)
{
    QString name = documentName.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    return name;
}

QString OfferedPrintFile(const QString &lastFile, const QString &documentName)
{
    const QString name = PrintFileBaseName(documentName);
    if (name.isEmpty() || lastFile.isEmpty()) return lastFile;
    return QFileInfo(lastFile).dir().filePath(name + QStringLiteral(".pdf"));
}

} // namespace Seams
