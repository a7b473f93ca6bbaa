#pragma once
// Everything the program asks of the desktop goes through here, so that tests can
// script the answers and read what was shown: message boxes, input boxes, file and
// printer dialogs, starting programs, the computer's name and the clock.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace Seams {

enum class Icon { None, Stop, Question, Exclamation, Information };
enum class Buttons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

inline const QString AppTitle = QStringLiteral("Ostrevan");

struct PrinterChoice {
    QString printerName;
    int copies = 1;
    bool landscape = false;
    QString outputFile; // set when the choice is the PDF target (print to file)
    QString documentName; // the document about to print, e.g. "Credit Note 1"
};

// The file a print to file offers for a document: its name + ".pdf" in the folder of
// the last file printed to, never the last file itself (characters a file name cannot
// hold become "-"). Without a document name, the last file.
QString OfferedPrintFile(const QString &lastFile, const QString &documentName);
// The document's name as a file name without its ending ("Preview: A/B" -> "Preview- A-B").
QString PrintFileBaseName(const QString &documentName);

struct FileChoice {
    QString title;
    QString filter;   // Qt filter text, e.g. "CSV files (*.csv)"
    QString fileName; // initial name or folder
    bool programsOnly = false; // offer only folders and files that can be run
    bool confirmReplace = true; // ask before an existing file is chosen; off where the caller refuses one itself
};

class Provider {
public:
    virtual ~Provider() = default;
    // An empty title means the application's title.
    virtual Answer message(const QString &text, const QString &title, Icon icon, Buttons buttons) = 0;
    // Nothing when the user cancels.
    virtual std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText,
                                         bool masked) = 0;
    // Empty when the user cancels.
    virtual QString openFile(const FileChoice &choice) = 0;
    virtual QString saveFile(const FileChoice &choice) = 0;
    // False when the user cancels; on OK the choice holds what was picked.
    virtual bool choosePrinter(PrinterChoice &choice, bool setupOnly) = 0;
    // Starts a program with an argument list (never through a shell).
    virtual bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDir) = 0;
    // Starts a program and waits for it to end; false when it could not start.
    virtual bool runProgramAndWait(const QString &program, const QStringList &arguments) = 0;
    // Opens a document or URL with the desktop's handler.
    virtual bool openUrl(const QString &url) = 0;
    virtual QString computerName() = 0;
    virtual QDateTime now() = 0;
    // The clock for a loop that stamps each of many rows to the second: now(), unless
    // the provider has a cheaper read of the same second.
    virtual QDateTime nowToTheSecond() { return now(); }
};

// The machine's local time at the start of the current second, for providers on the real
// clock. Working out a local time looks the zone file up (a file lookup each time): here
// that is done when the second changes, and at once when TZ changes.
QDateTime LocalTimeToTheSecond();

// The clock of a provider on the machine's real clock, read as the program's desktop reads it.
class MachineClock : public Provider {
public:
    QDateTime now() override { return QDateTime::currentDateTime(); }
    QDateTime nowToTheSecond() override { return LocalTimeToTheSecond(); }
};

// The provider in force; the windows library installs the desktop one at start.
Provider &current();
// Installs a provider and returns the previous one (tests swap in a scripted one).
std::unique_ptr<Provider> install(std::unique_ptr<Provider> provider);

// Short forms.
Answer MsgBox(const QString &text, Icon icon = Icon::None, Buttons buttons = Buttons::OK,
              const QString &title = QString());
std::optional<QString> InputBox(const QString &prompt, const QString &title = QString(),
                                const QString &defaultText = QString(), bool masked = false);
QString LocalComputerName();
QDateTime Now();
QDateTime NowToTheSecond();
QDate Today();

} // namespace Seams
