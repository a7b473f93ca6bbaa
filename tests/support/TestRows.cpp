#include "support/TestRows.h"

#include "core/Lookups.h"

namespace TestRows {

void Insert(const QString &table, const QVariantMap &row, QSqlDatabase db)
{
    Db::Exec(Db::InsertStatement(table, row.keys()), row.values(), db);
}

void AddContact(const QString &accountNo, const QString &type, const QVariantMap &columns)
{
    QVariantMap row = columns;
    row[QStringLiteral("Account_No")] = accountNo;
    row[QStringLiteral("Status")] = type;
    row[QStringLiteral("IDREF")] = OstrevanBas::ContactIdRef(accountNo, type);
    Insert(QStringLiteral("Contacts"), row);
}

} // namespace TestRows
