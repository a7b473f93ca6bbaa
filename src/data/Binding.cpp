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
} // namespace

const char *BoundValues::utf8(Slot &slot, const QString &text, int &bytes)
{
    if (!text.isEmpty() && (text.front() == QChar(0xFEFF) || text.front() == QChar(0xFFFE))) return nullptr;
    if (!sameText(slot.text, text)) {
        const Slot *other = nullptr;
        for (const Slot &o : m_slots)
            if (&o != &slot && sameText(o.text, text)) other = &o;
        if (other) {
            slot.utf8 = other->utf8;
        } else {
            if (!text.isValidUtf16()) return nullptr;
            slot.utf8 = text.toUtf8();
        }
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
    // Bound from the caller's own string, which may be gone by the next run.
    slot.borrowed = true;
    return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_STATIC);
}

void BoundValues::endCall(sqlite3_stmt *s)
{
    for (size_t at = 0; at < m_slots.size(); ++at) {
        Slot &slot = m_slots[at];
        if (!slot.borrowed) continue;
        slot.borrowed = false;
        slot.kind = sqlite3_bind_null(s, int(at + 1)) == SQLITE_OK ? Slot::Null : Slot::Unknown;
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

int BoundValues::bind(sqlite3_stmt *s, int i, const QVariant &v)
{
    const size_t at = size_t(i - 1);
    if (at >= m_slots.size()) m_slots.resize(at + 1);
    Slot &slot = m_slots[at];
    slot.borrowed = false; // a value bound from the caller's bytes is never taken as unchanged
    const auto remembered = [&slot](int rc, Slot::Kind kind, qint64 number = 0) {
        slot.kind = rc == SQLITE_OK ? kind : Slot::Unknown;
        slot.number = number;
        return rc;
    };
    // Text first: most of what a loop binds, and a text the slot holds already is bound.
    if (v.typeId() == QMetaType::QString) {
        const auto *t = static_cast<const QString *>(v.constData());
        if (!t->isNull()) return bindText(s, i, slot, *t);
    }
    if (IsNullValue(v)) {
        if (slot.kind == Slot::Null) return SQLITE_OK;
        return remembered(sqlite3_bind_null(s, i), Slot::Null);
    }
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto *ba = static_cast<const QByteArray *>(v.constData());
        slot.borrowed = true;
        return remembered(sqlite3_bind_blob(s, i, ba->constData(), int(ba->size()), SQLITE_STATIC), Slot::Unknown);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::LongLong: {
        // An int binds as the whole number it is, as the 64-bit one of its value does.
        const qint64 n = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool ? qint64(v.toInt()) : v.toLongLong();
        if (slot.kind == Slot::Whole && slot.number == n) return SQLITE_OK;
        return remembered(sqlite3_bind_int64(s, i, n), Slot::Whole, n);
    }
    case QMetaType::Double: return remembered(sqlite3_bind_double(s, i, v.toDouble()), Slot::Unknown);
    case QMetaType::QDateTime: {
        // Every stored date and time has the one form.
        const QString t = Dates::StoredDateTime(v.toDateTime());
        return remembered(sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT),
                          Slot::Unknown);
    }
    case QMetaType::QTime: {
        const QString t = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return remembered(sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT),
                          Slot::Unknown);
    }
    default: {
        const QString t = v.toString();
        return remembered(sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT),
                          Slot::Unknown);
    }
    }
}

} // namespace Db
