#pragma once
// How a procedure that may run inside a caller's transaction ended, with the message
// the user is to read. The procedure never shows it: the caller rolls back first and
// then reports it, so no message box waits while this workstation holds the write lock.
#include "data/AppError.h"
#include "core/Seams.h"

#include <QString>

struct Outcome {
    enum class Kind { Done, NotFound, Failed };

    Kind kind = Kind::Done;
    QString text;                         // when done, a note the caller may show; mostly empty
    Seams::Icon icon = Seams::Icon::None;
    QString title;                        // empty: the program's title
    int number = 0;                       // a failure's error number

    bool ok() const { return kind == Kind::Done; }
    explicit operator bool() const { return ok(); }

    static Outcome Done() { return {}; }
    // Done with a note; Report leaves it to the caller, which shows it or not.
    static Outcome Done(const QString &note, Seams::Icon icon = Seams::Icon::None, const QString &title = {})
    {
        return {Kind::Done, note, icon, title, 0};
    }
    static Outcome NotFound(const QString &text, Seams::Icon icon = Seams::Icon::None, const QString &title = {})
    {
        return {Kind::NotFound, text, icon, title, 0};
    }
    static Outcome Failed(int number, const QString &text, Seams::Icon icon = Seams::Icon::None,
                          const QString &title = {})
    {
        return {Kind::Failed, text, icon, title, number};
    }
    // Failed with nothing to show: the user need not be told, or has been already.
    static Outcome Failed() { return {Kind::Failed, {}, Seams::Icon::None, {}, 0}; }
};

// Shows the message of an outcome that is not Done; nothing for Done. Call it only
// once no transaction is open.
void Report(const Outcome &outcome);
