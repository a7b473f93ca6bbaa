#pragma once
// A window's save onto the row it was filled from. Another workstation may have changed
// that row since: only the columns this user changed are written, and each only while it
// still holds what the window was filled with, in one conditional statement. A column the
// user left alone keeps whatever the other workstation stored there.
#include "core/Outcome.h"
#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// What a window was filled with: the row as it was read, and what its boxes would have
// saved as they stood once filled. A save compares its boxes with the second to see what
// its user changed, and guards each change with the first.
template <class Edits>
struct Loaded {
    QVariantMap row;
    Edits edits{};
    bool isEmpty() const { return row.isEmpty(); }
};

class WriteBack {
public:
    // The error number of a save refused because the record changed elsewhere.
    static constexpr int ChangedElsewhere = 30023;

    // `record` names the record to the user, as the box is to name it ("Unit PF2ABC03").
    WriteBack(QString table, QString keyColumn, QVariant key, QString record);

    // A column the window shows: `filled` is what the row held when the window was filled;
    // `atFill` what the boxes would have written then, `now` what they write now. Written
    // with `now` only when the two differ. True when it is written.
    bool set(const QString &column, const QVariant &filled, const QVariant &atFill, const QVariant &now);
    // The same, taking the stored value from the loaded row.
    bool set(const QString &column, const QVariantMap &filledRow, const QVariant &atFill, const QVariant &now)
    {
        return set(column, filledRow.value(column), atFill, now);
    }
    // A column the user changed that a later step of the save writes (a move, a recount):
    // the statement only checks that it still holds what the window was filled with.
    void check(const QString &column, const QVariant &filled);
    // A further condition the row must meet to be written (a fragment the code writes,
    // never data), with its own bound values.
    void where(const QString &condition, const QVariantList &binds = {});

    // A column the user left alone that the save stores in its own form (a default put
    // into an empty box, a text trimmed, a column cleared): written only while it still
    // holds what the window was filled with, else left as stored, never refusing the save.
    void tidy(const QString &column, const QVariant &filled, const QVariant &now);

    bool changesAnything() const { return !m_sets.isEmpty() || !m_checks.isEmpty(); }
    bool writes(const QString &column) const { return m_setColumns.contains(column); }

    // Inside the caller's transaction, one statement: the changed columns written, where
    // every changed column still holds what was filled. With nothing to write it only
    // reads that the row is there as filled, and needs no transaction. NotFound (no text) when the row is gone or fails a
    // further condition; Failed with ChangedElsewhereMessage when a changed column was
    // changed elsewhere (nothing written).
    Outcome run(QSqlDatabase db = Db::ControlCN()) const;

    // The box of a refused save.
    static Outcome ChangedElsewhereOutcome(const QString &record);

private:
    QString m_table, m_keyColumn, m_record;
    QVariant m_key;
    QStringList m_sets, m_setColumns, m_checks, m_conditions;
    QVariantList m_setBinds, m_checkBinds, m_conditionBinds;
};

// Whether two values would store the same: both null, or the same kind and value.
bool SameStoredValue(const QVariant &a, const QVariant &b);
