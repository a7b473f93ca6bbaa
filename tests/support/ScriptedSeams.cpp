/*
 * Stands in for the desktop: each box or dialog is checked against open transactions, recorded,
 * and answered from its queue or with a default. Program starts and URLs are only recorded and
 * answered with startSucceeds. ScopedSeams puts such a provider in place and gives the test access
 * to its queues and records.
 */
#include "support/ScriptedSeams.h"

#include "data/Database.h"

#include <gtest/gtest.h>

namespace {
// No box may wait on the user while this workstation holds a transaction: every
// other workstation would wait on it.
void expectNoTransaction(const QString &shown)
{
    for (const char *name : {Db::ControlName, Db::PrintName}) {
        const QString n = QString::fromLatin1(name);
        // Looking up an unknown connection makes Qt warn, so a name that was not added is skipped.
        // The false below keeps the lookup from opening a closed connection.
        if (!QSqlDatabase::contains(n)) continue;
        if (Db::EngineInTransaction(QSqlDatabase::database(n, false)))
            ADD_FAILURE() << "shown while " << name << " holds a transaction: " << shown.toStdString();
    }
}
} // namespace

Seams::Answer ScriptedSeams::message(const QString &text, const QString &title, Seams::Icon icon, Seams::Buttons buttons)
{
    expectNoTransaction(text);
    ShownMessage m{text, title, icon, buttons};
    messages.append(m);
    // The callback runs before the queue is read, so it can still queue this box's answer. A box
    // it raises itself takes the front answer first: with only Yes queued, the inner box gets Yes
    // and this one its default.
    if (onMessage) onMessage(m);
    if (!answers.isEmpty()) return answers.dequeue();
    switch (buttons) {
    case Seams::Buttons::YesNo:
    case Seams::Buttons::YesNoCancel: return Seams::Answer::No;
    case Seams::Buttons::OKCancel:
    case Seams::Buttons::RetryCancel: return Seams::Answer::Cancel;
    case Seams::Buttons::AbortRetryIgnore: return Seams::Answer::Abort;
    case Seams::Buttons::OK: break;
    }
    return Seams::Answer::OK;
}

std::optional<QString> ScriptedSeams::input(const QString &prompt, const QString &title, const QString &defaultText,
                                            bool masked)
{
    expectNoTransaction(prompt);
    prompts.append({prompt, title, defaultText, masked});
    // Taken before the callback, so an input box raised inside it gets the next queued answer, not
    // this one.
    const std::optional<QString> answer = inputs.isEmpty() ? std::nullopt : inputs.dequeue();
    if (onInput) onInput(prompts.last());
    return answer;
}

QString ScriptedSeams::openFile(const Seams::FileChoice &choice)
{
    expectNoTransaction(choice.title);
    fileDialogs.append(choice);
    return openFiles.isEmpty() ? QString() : openFiles.dequeue();
}

QString ScriptedSeams::saveFile(const Seams::FileChoice &choice)
{
    expectNoTransaction(choice.title);
    fileDialogs.append(choice);
    if (onSaveFile) onSaveFile(choice);
    return saveFiles.isEmpty() ? QString() : saveFiles.dequeue();
}

bool ScriptedSeams::choosePrinter(Seams::PrinterChoice &choice, bool setupOnly)
{
    expectNoTransaction(QStringLiteral("printer dialog"));
    printerDialogs.append(setupOnly);
    printerDocuments.append(choice.documentName);
    const bool ok = printerAnswers.isEmpty() ? false : printerAnswers.dequeue();
    // A choice is used up only by an accepted dialog; after a refusal it stays queued for the next
    // one.
    if (ok && !printerChoices.isEmpty()) choice = printerChoices.dequeue();
    return ok;
}

bool ScriptedSeams::startProgram(const QString &program, const QStringList &arguments, const QString &)
{
    started.append({program, arguments});
    return startSucceeds;
}

bool ScriptedSeams::runProgramAndWait(const QString &program, const QStringList &arguments)
{
    started.append({program, arguments});
    return startSucceeds;
}

bool ScriptedSeams::openUrl(const QString &url)
{
    urls.append(url);
    return startSucceeds;
}

QStringList ScriptedSeams::messageTexts() const
{
    QStringList out;
    for (const auto &m : messages) out.append(m.text);
    return out;
}

void ScriptedSeams::clear()
{
    // Only the records are emptied. Queued answers, callbacks, the clock and startSucceeds stay as
    // the test set them.
    messages.clear();
    prompts.clear();
    fileDialogs.clear();
    started.clear();
    urls.clear();
    printerDialogs.clear();
    printerDocuments.clear();
}

ScopedSeams::ScopedSeams()
{
    auto s = std::make_unique<ScriptedSeams>();
    // The plain pointer is taken before ownership moves into install; afterwards s is empty.
    m_seams = s.get();
    m_previous = Seams::install(std::move(s));
}

ScopedSeams::~ScopedSeams() { Seams::install(std::move(m_previous)); }
