#include "data/Cells.h"

#include <sqlite3.h>

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

namespace Db {

RowNames::RowNames(const QStringList &names) : m_names(names)
{
    std::vector<int> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    // Later places first among equal names, so that the later column is the one kept.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(names.at(a), names.at(b), Qt::CaseSensitive);
        return c != 0 ? c < 0 : a > b;
    });
    for (int i : order)
        if (m_byName.empty() || names.at(m_byName.back()) != names.at(i)) m_byName.push_back(i);
    for (int i : m_byName) m_empty.emplace_hint(m_empty.end(), names.at(i), QVariant());
}

int RowNames::placeOf(const QString &name) const
{
    const auto it = std::lower_bound(m_byName.begin(), m_byName.end(), name, [&](int place, const QString &n) {
        return QString::compare(m_names.at(place), n, Qt::CaseSensitive) < 0;
    });
    return it != m_byName.end() && m_names.at(*it) == name ? *it : -1;
}

QStringList RowNames::keys() const
{
    QStringList keys;
    keys.reserve(qsizetype(m_byName.size()));
    for (int i : m_byName) keys.append(m_names.at(i));
    return keys;
}

template <class Get> QVariantMap RowNames::fill(Get get) const
{
    // Copied whole (no search for a place), then each value put in its place.
    std::map<QString, QVariant> cells(m_empty);
    auto at = cells.begin();
    for (int i : m_byName) (at++)->second = get(i);
    return QVariantMap(std::move(cells));
}

int Cells::count() const { return sqlite3_column_count(m_s); }

QStringList Cells::names() const
{
    QStringList names;
    const int n = count();
    names.reserve(n);
    for (int i = 0; i < n; ++i) names.append(QString(static_cast<const QChar *>(sqlite3_column_name16(m_s, i))));
    return names;
}

namespace {

// A text cell's characters as the engine converts them to UTF-16 (as the Qt driver asks
// for them): its own reading of bytes that are not UTF-8 (a Latin-1 byte, a lone
// surrogate) and a leading byte order mark kept. Lent until the row moves on. Bytes that
// are all ASCII convert to the same characters one for one: they are taken as stored,
// without the engine making a converted copy.
struct TextCell {
    const void *data = nullptr;
    int size = 0; // in bytes
    bool ascii = false;
};

TextCell textCell(sqlite3_stmt *s, int i)
{
    const auto *utf8 = reinterpret_cast<const unsigned char *>(sqlite3_column_text(s, i));
    const int n = sqlite3_column_bytes(s, i);
    unsigned char any = 0;
    for (int k = 0; utf8 && k < n; ++k) any |= utf8[k];
    if (utf8 && any < 0x80) return {utf8, n, true};
    const void *utf16 = sqlite3_column_text16(s, i);
    return {utf16, sqlite3_column_bytes16(s, i), false};
}

QString textOf(const void *data, int size, bool ascii)
{
    if (!data) return QString();
    if (ascii) return QString::fromLatin1(static_cast<const char *>(data), size);
    QString t(size / qsizetype(sizeof(QChar)), Qt::Uninitialized);
    std::memcpy(t.data(), data, size_t(t.size()) * sizeof(QChar));
    return t;
}

} // namespace

QVariant Cells::value(int i) const
{
    switch (sqlite3_column_type(m_s, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_s, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_s, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_s, i)), sqlite3_column_bytes(m_s, i));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: {
        const TextCell t = textCell(m_s, i);
        return textOf(t.data, t.size, t.ascii);
    }
    }
}

bool Cells::isNull(int i) const { return sqlite3_column_type(m_s, i) == SQLITE_NULL; }

QVariantList Cells::values() const
{
    const int n = count();
    QVariantList values;
    values.reserve(n);
    for (int i = 0; i < n; ++i) values.append(value(i));
    return values;
}

QVariantMap Cells::map(const RowNames &names, int first) const
{
    return names.fill([&](int i) { return value(first + i); });
}

namespace {

// One cell of a Row: its engine type, and its number or where its bytes lie (a text's
// as TextCell lends them).
struct RowCell {
    int type;
    int size;
    union {
        qint64 integer;
        double real;
        qint64 offset; // -1: the engine gave no bytes
    };
};
// The type of a text kept as UTF-16, beside the engine's SQLITE_TEXT for one kept as ASCII.
constexpr int WideText = SQLITE_TEXT | 0x100;

} // namespace

Row::Row(const Cells &cells, std::shared_ptr<const RowNames> names, int first) : m_names(std::move(names))
{
    sqlite3_stmt *s = cells.statement();
    const int n = int(m_names->m_names.size());
    // Every text is asked for before any is copied: the engine's pointers hold until
    // the statement moves on, so the buffer is sized once.
    QVarLengthArray<const char *, 48> data(n);
    QVarLengthArray<RowCell, 48> described(n);
    qsizetype bytes = 0;
    for (int i = 0; i < n; ++i) {
        RowCell &c = described[i];
        c.type = sqlite3_column_type(s, first + i);
        c.size = 0;
        data[i] = nullptr;
        switch (c.type) {
        case SQLITE_INTEGER: c.integer = sqlite3_column_int64(s, first + i); break;
        case SQLITE_FLOAT: c.real = sqlite3_column_double(s, first + i); break;
        case SQLITE_NULL: break;
        case SQLITE_BLOB:
            data[i] = static_cast<const char *>(sqlite3_column_blob(s, first + i));
            c.size = sqlite3_column_bytes(s, first + i);
            break;
        default: {
            const TextCell t = textCell(s, first + i);
            data[i] = static_cast<const char *>(t.data);
            c.size = t.size;
            if (!t.ascii) c.type = WideText;
        }
        }
        if (c.type != SQLITE_INTEGER && c.type != SQLITE_FLOAT) {
            c.offset = data[i] ? bytes : -1;
            if (data[i]) bytes += c.size;
        }
    }
    const qsizetype head = qsizetype(n * sizeof(RowCell));
    m_bytes = QByteArray(head + bytes, Qt::Uninitialized);
    char *out = m_bytes.data();
    std::memcpy(out, described.constData(), size_t(head));
    for (int i = 0; i < n; ++i)
        if (data[i] && described[i].size > 0) std::memcpy(out + head + described[i].offset, data[i], size_t(described[i].size));
}

// As Cells::value reads the same cell.
QVariant Row::at(int place) const
{
    RowCell c;
    std::memcpy(&c, m_bytes.constData() + place * sizeof(RowCell), sizeof c);
    const char *text = c.offset < 0 ? nullptr : m_bytes.constData() + m_names->m_names.size() * sizeof(RowCell) + c.offset;
    switch (c.type) {
    case SQLITE_INTEGER: return QVariant(c.integer);
    case SQLITE_FLOAT: return QVariant(c.real);
    case SQLITE_BLOB: return QByteArray(text, c.size);
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: return textOf(text, c.size, c.type != WideText);
    }
}

QVariant Row::value(const QString &name) const
{
    const int place = m_names ? m_names->placeOf(name) : -1;
    return place < 0 ? QVariant() : at(place);
}

QVariantMap Row::toMap() const
{
    if (!m_names) return {};
    return m_names->fill([this](int i) { return at(i); });
}

} // namespace Db
