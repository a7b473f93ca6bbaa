#include "data/Cells.h"

#include <sqlite3.h>

#include <algorithm>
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

int Cells::count() const { return sqlite3_column_count(m_s); }

// Text is taken as the file stores it (UTF-8): asked for as UTF-16, the engine would make
// a copy of its own first.
QVariant Cells::value(int i) const
{
    switch (sqlite3_column_type(m_s, i)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_s, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_s, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_s, i)), sqlite3_column_bytes(m_s, i));
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_s, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_s, i));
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
    // Copied whole (no search for a place), then each value put in its place.
    std::map<QString, QVariant> cells(names.m_empty);
    auto at = cells.begin();
    for (int i : names.m_byName) (at++)->second = value(first + i);
    return QVariantMap(std::move(cells));
}

} // namespace Db
