#pragma once
// Values bound to a statement as the Qt driver binds them.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace Db {

// What is bound to each parameter of one kept statement, so that a statement run again
// and again (a loop over many units, or one move after another) binds only what changed
// since its last run: the engine keeps a value bound until it is bound anew.
//
// Texts go in as the file stores them (UTF-8): bound as UTF-16, each would be converted
// by the engine into a copy of its own. They live until they are bound anew or the
// statement goes. A text bound again unchanged (the same characters, as a loop passes
// them on every run or a row read afresh holds them again) is not converted nor bound
// again; a string converted last on this thread (bound to another parameter, or to
// another statement) shares its converted text.
class BoundValues {
public:
    // Binds v to parameter i (from 1); the engine's result code.
    int bind(sqlite3_stmt *s, int i, const QVariant &v);
    // The same for a value whose kind the caller knows (a null string binds NULL).
    int bind(sqlite3_stmt *s, int i, const QString &text);
    int bind(sqlite3_stmt *s, int i, qint64 number);
    // Before a call's first run: a parameter given no value in this call is cleared
    // (NULL), never left with what another call bound.
    int clearUnbound(sqlite3_stmt *s);
    // Once a call's runs are over: a value bound from the caller's own bytes (a blob, a
    // text bound as UTF-16) is unbound, since they may be gone by the next call. What is
    // bound from here stays bound for it, to be taken as unchanged when bound again.
    void endCall(sqlite3_stmt *s);

private:
    struct Slot {
        enum Kind { Unknown, Null, Whole, Text } kind = Unknown;
        bool borrowed = false; // bound from the caller's bytes
        unsigned call = 0;     // the call that last gave it a value
        qint64 number = 0;
        QString text;      // held while bound, so that its data stays its own
        QByteArray utf8;
        QVariant lent; // a blob or a text bound from the caller's bytes, held while the engine reads them
    };
    // The text's UTF-8 for the slot, never a null pointer (that would bind NULL). Null for
    // a text the engine takes otherwise as UTF-16 (a leading byte order mark it drops or
    // follows, an unpaired surrogate it reads its own way): that one is bound as UTF-16,
    // as ever.
    const char *utf8(Slot &slot, const QString &text, int &bytes);
    Slot &slot(int i);
    int bindText(sqlite3_stmt *s, int i, Slot &slot, const QString &text);
    int bindNull(sqlite3_stmt *s, int i, Slot &slot);
    int bindWhole(sqlite3_stmt *s, int i, Slot &slot, qint64 n);
    std::vector<Slot> m_slots;
    unsigned m_call = 1; // the call running now
};

// True for what binds as NULL: a null QString/QByteArray/date/time, or a null variant.
bool IsNullValue(const QVariant &v);

} // namespace Db
