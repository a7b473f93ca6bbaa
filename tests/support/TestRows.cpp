/*
 * Puts rows straight into the test database and reads it back for comparison. Both writers hold
 * the unit-write scope while their statement runs, and AddContact goes through Insert, so it has
 * the same permission. DumpAll and ExpectOnly serve the other side: one compares the whole
 * database as text, the other a single row column by column.
 */
#include "support/TestRows.h"

#include "core/Currency.h"
#include "core/Lookups.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

namespace TestRows {

void Write(const QString &sql, const QVariantList &binds, QSqlDatabase db)
{
    // Held until the function returns, so the permission ends with this one statement.
    const UnitFixture fixture;
    Db::Exec(sql, binds, db);
}

void Insert(const QString &table, const QVariantMap &row, QSqlDatabase db)
{
    const UnitFixture fixture;
    Db::Exec(Db::InsertStatement(table, row.keys()), row.values(), db);
}

void AddContact(const QString &accountNo, const QString &type, const QVariantMap &columns)
{
    QVariantMap row = columns;
    // The key columns are set after the copy, so they win over the same names in `columns`.
    row[QStringLiteral("Account_No")] = accountNo;
    row[QStringLiteral("Status")] = type;
    row[QStringLiteral("IDREF")] = OstrevanBas::ContactIdRef(accountNo, type);
    Insert(QStringLiteral("Contacts"), row);
}

QStringList DumpAll(QSqlDatabase db)
{
    QStringList out;
    for (const QVariantMap &t :
         Db::Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), {}, db)) {
        const QString table = t.value(QStringLiteral("name")).toString();
        // A fixed table and row order makes two dumps of unchanged data compare equal.
        QSqlQuery q = Db::Exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), {}, db);
        while (q.next()) {
            QStringList cells;
            // A null cell and an empty one both become empty text here.
            for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString();
            out << table + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

void ExpectOnly(const QVariantMap &before, const QVariantMap &after, const std::vector<Stored> &changed)
{
    QStringList names;
    for (const Stored &s : changed) {
        const QString name = QString::fromLatin1(s.column);
        names << name;
        if (s.money) {
            EXPECT_EQ(Currency::fromVariant(after.value(name)).toDbText(), Currency::parse(QString::fromLatin1(s.value))->toDbText())
                << s.column;
        } else {
            EXPECT_EQ(after.value(name).toString(), QString::fromLatin1(s.value)) << s.column;
        }
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!names.contains(it.key())) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
}

} // namespace TestRows
