#include "data/Binding.h"

#include "data/Dates.h"

#include <QDateTime>

#include <sqlite3.h>

namespace Db {

namespace {
bool sameText(const QString &held, const QString &text)
{
    return !held.isNull() && held.constData() == text.constData() && held.size() == text.size();
}

// The text this thread converted last, with its UTF-8. A loop binds one string to several
// parameters and statements in a row (a serial to its check and then to its unit), and
// each of them shares that one conversion. The string held here keeps its characters
// where they are, so a string at the same place is the same text.
struct Converted {
    QString text;
    QByteArray utf8;
};
thread_local Converted t_converted;
} // namespace

const char *BoundValues::utf8(Slot &slot, const QString &text, int &bytes)
{
    if (!text.isEmpty() && (text.front() == QChar(0xFEFF) || text.front() == QChar(0xFFFE))) return nullptr;
    if (!sameText(slot.text, text)) {
        if (!sameText(t_converted.text, text)) {
            if (!text.isValidUtf16()) return nullptr;
            t_converted.utf8 = text.toUtf8();
            t_converted.text = text;
        }
        slot.utf8 = t_converted.utf8;
        slot.text = text;
    }
    bytes = int(slot.utf8.size());
    return slot.utf8.isNull() ? "" : slot.utf8.constData();
}

int BoundValues::bindText(sqlite3_stmt *s, int i, Slot &slot, const QString &text)
{
    if (slot.kind == Slot::Text && slot.text.size() == text.size() && (sameText(slot.text, text) || slot.text == text))
        return SQLITE_OK;
    slot.kind = Slot::Unknown;
    int bytes = 0;
    if (const char *t = utf8(slot, text, bytes)) {
        const int rc = sqlite3_bind_text(s, i, t, bytes, SQLITE_STATIC);
        if (rc == SQLITE_OK) slot.kind = Slot::Text;
        return rc;
    }
    // Bound from the caller's own characters: the slot holds the string, so that they
    // stay put until a run that follows it, however long the caller keeps it.
    slot.lent = QVariant(text);
    slot.borrowed = true;
    return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_STATIC);
}

int BoundValues::clearUnbound(sqlite3_stmt *s)
{
    const int n = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= n; ++i) {
        if (size_t(i) <= m_slots.size() && m_slots[size_t(i - 1)].call == m_call) continue;
        if (const int rc = bindNull(s, i, slot(i)); rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

void BoundValues::endCall(sqlite3_stmt *s)
{
    ++m_call;
    for (size_t at = 0; at < m_slots.size(); ++at) {
        Slot &slot = m_slots[at];
        if (!slot.borrowed) continue;
        slot.borrowed = false;
        slot.kind = sqlite3_bind_null(s, int(at + 1)) == SQLITE_OK ? Slot::Null : Slot::Unknown;
        slot.lent = QVariant(); // let go once the engine no longer points into it
    }
}

// The values as the Qt driver binds them: null QString/QByteArray/date as NULL,
// whole numbers as integers, text as text, anything else as its text; a date and
// time in the stored form.
bool IsNullValue(const QVariant &v)
{
    if (v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime: return v.toDateTime().isNull();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    default: return false;
    }
}

BoundValues::Slot &BoundValues::slot(int i)
{
    const size_t at = size_t(i - 1);
    if (at >= m_slots.size()) m_slots.resize(at + 1);
    Slot &slot = m_slots[at];
    slot.borrowed = false; // a value bound from the caller's bytes is never taken as unchanged
    slot.call = m_call;
    return slot;
}

int BoundValues::bindNull(sqlite3_stmt *s, int i, Slot &slot)
{
    if (slot.kind == Slot::Null) return SQLITE_OK;
    const int rc = sqlite3_bind_null(s, i);
    slot.kind = rc == SQLITE_OK ? Slot::Null : Slot::Unknown;
    return rc;
}

int BoundValues::bindWhole(sqlite3_stmt *s, int i, Slot &slot, qint64 n)
{
    if (slot.kind == Slot::Whole && slot.number == n) return SQLITE_OK;
    const int rc = sqlite3_bind_int64(s, i, n);
    slot.kind = rc == SQLITE_OK ? Slot::Whole : Slot::Unknown;
    slot.number = n;
    return rc;
}

int BoundValues::bind(sqlite3_stmt *s, int i, const QString &text)
{
    Slot &at = slot(i);
    return text.isNull() ? bindNull(s, i, at) : bindText(s, i, at, text);
}

int BoundValues::bind(sqlite3_stmt *s, int i, qint64 number) { return bindWhole(s, i, slot(i), number); }

int BoundValues::bind(sqlite3_stmt *s, int i, const QVariant &v)
{
    Slot &slot = this->slot(i);
    const auto unmatched = [&slot](int rc) {
        slot.kind = Slot::Unknown;
        return rc;
    };
    // Text first: most of what a loop binds, and a text the slot holds already is bound.
    if (v.typeId() == QMetaType::QString) {
        const auto *t = static_cast<const QString *>(v.constData());
        if (!t->isNull()) return bindText(s, i, slot, *t);
    }
    if (IsNullValue(v)) return bindNull(s, i, slot);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        slot.lent = v; // its bytes stay put until a run that follows, as a text's do
        const auto *ba = static_cast<const QByteArray *>(slot.lent.constData());
        slot.borrowed = true;
        return unmatched(sqlite3_bind_blob(s, i, ba->constData(), int(ba->size()), SQLITE_STATIC));
    }
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        // An int binds as the whole number it is, as the 64-bit one of its value does.
        return bindWhole(s, i, slot,
                         v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool ? qint64(v.toInt()) : v.toLongLong());
    case QMetaType::Double: return unmatched(sqlite3_bind_double(s, i, v.toDouble()));
    case QMetaType::QDateTime: {
        // Every stored date and time has the one form.
        const QString t = Dates::StoredDateTime(v.toDateTime());
        return unmatched(sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT));
    }
    case QMetaType::QTime: {
        const QString t = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return unmatched(sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT));
    }
    default: {
        const QString t = v.toString();
        return unmatched(sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT));
    }
    }
}

} // namespace Db
