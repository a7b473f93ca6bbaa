#pragma once
// A scripted desktop: tests queue the answers and read back everything shown.
#include "core/Seams.h"

#include <QList>
#include <QQueue>
#include <QStringList>
#include <functional>

struct ShownMessage {
    QString text;
    QString title;
    Seams::Icon icon;
    Seams::Buttons buttons;
};

struct ShownInput {
    QString prompt;
    QString title;
    QString defaultText;
    bool masked;
};

struct StartedProgram {
    QString program;
    QStringList arguments;
};

class ScriptedSeams : public Seams::Provider {
public:
    // Answers, taken in order; when a queue is empty the default answer is used
    // (OK / the button's default: No, Cancel; input: cancelled).
    QQueue<Seams::Answer> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<QString> openFiles;
    QQueue<QString> saveFiles;
    QQueue<bool> printerAnswers;
    QQueue<Seams::PrinterChoice> printerChoices; // what an accepted printer dialog picks (else unchanged)
    bool startSucceeds = true;
    QString hostName = QStringLiteral("WORKSTATION1");
    QDateTime clock = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));
    // Called for each message before it answers (a test can act while a box is up).
    std::function<void(const ShownMessage &)> onMessage;
    // Called while an input box is up, once its answer is taken from the queue (so
    // what the call does may ask and answer boxes of its own).
    std::function<void(const ShownInput &)> onInput;
    // Called while a save dialog is up, before it answers.
    std::function<void(const Seams::FileChoice &)> onSaveFile;

    QList<ShownMessage> messages;
    QList<ShownInput> prompts;
    QList<Seams::FileChoice> fileDialogs;
    QList<StartedProgram> started;
    QList<bool> printerDialogs; // setupOnly of each printer dialog shown
    QStringList printerDocuments; // the document each printer dialog was shown for
    QStringList urls;

    Seams::Answer message(const QString &text, const QString &title, Seams::Icon icon, Seams::Buttons buttons) override;
    std::optional<QString> input(const QString &prompt, const QString &title, const QString &defaultText,
                                 bool masked) override;
    QString openFile(const Seams::FileChoice &choice) override;
    QString saveFile(const Seams::FileChoice &choice) override;
    bool choosePrinter(Seams::PrinterChoice &choice, bool setupOnly) override;
    bool startProgram(const QString &program, const QStringList &arguments, const QString &workingDir) override;
    bool runProgramAndWait(const QString &program, const QStringList &arguments) override;
    bool openUrl(const QString &url) override;
    QString computerName() override { return hostName; }
    QDateTime now() override { return clock; }

    QStringList messageTexts() const;
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear();
};

// Installs a ScriptedSeams for the life of the object and restores the previous provider after.
class ScopedSeams {
public:
    ScopedSeams();
    ~ScopedSeams();
    ScriptedSeams &operator*() { return *m_seams; }
    ScriptedSeams *operator->() { return m_seams; }

private:
    ScriptedSeams *m_seams;
    std::unique_ptr<Seams::Provider> m_previous;
};
