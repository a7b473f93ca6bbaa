#pragma once
// Values bound to a statement as the Qt driver binds them.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <vector>

struct sqlite3_stmt;

namespace Db {

// The texts bound to one statement, as the file stores text (UTF-8): bound as UTF-16, each
// would be converted by the engine into a copy of its own. They live until they are bound
// anew or the statement is unbound. A text bound again unchanged (the same string a loop
// passes on every run) is not converted again: the string is held, so while its data is
// the same, so is its text.
class BoundTexts {
public:
    // The text's UTF-8 for parameter i (from 1), never a null pointer (that would bind NULL).
    // Null for a text the engine takes otherwise as UTF-16 (a leading byte order mark it
    // drops or follows, an unpaired surrogate it reads its own way): that one is bound as
    // UTF-16, as ever.
    const char *utf8(int i, const QString &text, int &bytes);
    // Once the statement is unbound.
    void clear();

private:
    std::vector<QString> m_texts;
    std::vector<QByteArray> m_utf8;
};

// True for what binds as NULL: a null QString/QByteArray/date/time, or a null variant.
bool IsNullValue(const QVariant &v);
// Binds v to parameter i (from 1); the engine's result code.
int BindValue(sqlite3_stmt *s, int i, const QVariant &v, BoundTexts &texts);

} // namespace Db
