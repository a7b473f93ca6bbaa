#pragma once
// Reading the row a statement stands on straight into the values and maps callers keep.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <map>
#include <vector>

struct sqlite3_stmt;

namespace Db {

// Names for a row's columns, made once: a map is then filled in its own order with
// neither a search nor a copy for each name. A name given twice takes the later
// column, as inserting column by column would.
class RowNames {
public:
    RowNames() = default;
    explicit RowNames(const QStringList &names);
    qsizetype size() const { return m_names.size(); }

private:
    friend class Cells;
    QStringList m_names;
    std::vector<int> m_byName; // places in name order, each name once
    std::map<QString, QVariant> m_empty; // the names with no values: copied, it needs no search
};

// The row a statement stands on, for as long as the call reading it runs.
class Cells {
public:
    explicit Cells(sqlite3_stmt *s) : m_s(s) {}
    int count() const;
    // A cell as the Qt driver reads it.
    QVariant value(int column) const;
    bool isNull(int column) const;
    // Every cell in column order.
    QVariantList values() const;
    // The columns from `first` on, one for each name, as name -> value.
    QVariantMap map(const RowNames &names, int first = 0) const;

private:
    sqlite3_stmt *m_s;
};

} // namespace Db
