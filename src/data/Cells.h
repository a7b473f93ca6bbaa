#pragma once
// Reading the row a statement stands on straight into the values and maps callers keep.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QByteArray>
#include <map>
#include <memory>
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

    // The place of a name's column, or -1.
    int placeOf(const QString &name) const;
    // Each name once, in name order, as a map's keys are.
    QStringList keys() const;

private:
    friend class Cells;
    friend class Row;
    // The map of these names, each value got by its column's place.
    template <class Get> QVariantMap fill(Get get) const;
    QStringList m_names;
    std::vector<int> m_byName; // places in name order, each name once
    std::map<QString, QVariant> m_empty; // the names with no values: copied, it needs no search
};

// The row a statement stands on, for as long as the call reading it runs.
class Cells {
public:
    explicit Cells(sqlite3_stmt *s) : m_s(s) {}
    int count() const;
    // The columns' names, as the statement gives them.
    QStringList names() const;
    // A cell as the Qt driver reads it: text as the engine converts it.
    QVariant value(int column) const;
    bool isNull(int column) const;
    // Every cell in column order.
    QVariantList values() const;
    // The columns from `first` on, one for each name, as name -> value.
    QVariantMap map(const RowNames &names, int first = 0) const;
    // The engine's statement, for a reader that copies a cell's bytes out of the row
    // while it stands on it: they last only until the row moves on.
    sqlite3_stmt *statement() const { return m_s; }

private:
    sqlite3_stmt *m_s;
};

// A row read into one buffer: the cells' bytes (texts as the engine converts them), a value
// made only when it is asked for. Read by name as a map is; copies share the buffer.
class Row {
public:
    Row() = default;
    // The columns from `first` on, one for each name.
    Row(const Cells &cells, std::shared_ptr<const RowNames> names, int first = 0);
    qsizetype size() const { return m_names ? m_names->m_byName.size() : 0; }
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString &name) const { return m_names && m_names->placeOf(name) >= 0; }
    // As a map's value: an invalid QVariant for a name the row does not have.
    QVariant value(const QString &name) const;
    QStringList keys() const { return m_names ? m_names->keys() : QStringList(); }
    QVariantMap toMap() const;

private:
    QVariant at(int place) const;
    std::shared_ptr<const RowNames> m_names;
    QByteArray m_bytes; // the cells' descriptions, then their texts and blobs back to back
};

} // namespace Db
