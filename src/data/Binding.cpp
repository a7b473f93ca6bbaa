#include "data/Binding.h"

#include "data/Dates.h"

#include <QDateTime>

#include <sqlite3.h>

namespace Db {

const char *BoundTexts::utf8(int i, const QString &text, int &bytes)
{
    if (!text.isEmpty() && (text.front() == QChar(0xFEFF) || text.front() == QChar(0xFFFE))) return nullptr;
    const size_t at = size_t(i - 1);
    if (at >= m_texts.size()) {
        m_texts.resize(at + 1);
        m_utf8.resize(at + 1);
    }
    QString &held = m_texts[at];
    QByteArray &converted = m_utf8[at];
    if (held.isNull() || held.constData() != text.constData() || held.size() != text.size()) {
        if (!text.isValidUtf16()) return nullptr;
        held = text;
        converted = text.toUtf8();
    }
    bytes = int(converted.size());
    return converted.isNull() ? "" : converted.constData();
}

void BoundTexts::clear()
{
    m_texts.clear();
    m_utf8.clear();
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

int BindValue(sqlite3_stmt *s, int i, const QVariant &v, BoundTexts &texts)
{
    if (IsNullValue(v)) return sqlite3_bind_null(s, i);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto *ba = static_cast<const QByteArray *>(v.constData());
        return sqlite3_bind_blob(s, i, ba->constData(), int(ba->size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
    case QMetaType::Bool: return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::Double: return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong: return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::QDateTime: {
        // Every stored date and time has the one form.
        const QString t = Dates::StoredDateTime(v.toDateTime());
        return sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString t = v.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
        return sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        const auto *t = static_cast<const QString *>(v.constData());
        int bytes = 0;
        if (const char *text = texts.utf8(i, *t, bytes)) return sqlite3_bind_text(s, i, text, bytes, SQLITE_STATIC);
        return sqlite3_bind_text16(s, i, t->utf16(), int(t->size() * sizeof(QChar)), SQLITE_STATIC);
    }
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

} // namespace Db
