#pragma once
// Rows the tests put straight into the database: any table from column -> value, and
// a contact under the key the system gives it.
#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace TestRows {

// Held while a test writes unit rows straight into the tables (which every connection
// refuses outside the unit place), so that a fixture can put a unit in any state.
using UnitFixture = Db::UnitWriteScope;

// A fixture's own statement (every value bound), which may write the unit tables too.
void Write(const QString &sql, const QVariantList &binds = {}, QSqlDatabase db = Db::ControlCN());

// One row; every value bound. Any table, the unit tables too.
void Insert(const QString &table, const QVariantMap &row, QSqlDatabase db = Db::ControlCN());

// A Contacts row of that account and type, keyed as the system keys it; the other
// columns (the name among them) as name -> value.
void AddContact(const QString &accountNo, const QString &type, const QVariantMap &columns = {});

// Every row of every table, as text: what a refused action must leave as it found it.
QStringList DumpAll(QSqlDatabase db = Db::ControlCN());

// A column as a save stores it, as text; a money column compares by amount.
struct Stored {
    const char *column, *value;
    bool money = false;
};
// The columns of `changed` read in `after` as given; every other column as in `before`.
void ExpectOnly(const QVariantMap &before, const QVariantMap &after, const std::vector<Stored> &changed);

} // namespace TestRows
