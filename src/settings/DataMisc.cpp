#include "settings/DataMisc.h"

#include "data/AppError.h"
#include "data/Database.h"

namespace Settings {

namespace {

std::optional<QVariant> FirstOfType(const QString &type, const QString &column)
{
    const auto row = Db::FirstRow(QStringLiteral("SELECT [%1] FROM Global_Constants WHERE Type = ? ORDER BY rowid LIMIT 1")
                                      .arg(column),
                                  {type});
    if (!row) return std::nullopt;
    return row->value(column);
}

// The first row of the type gets the value; the row is added when there is none.
void SetFirstOfType(const QString &type, const QString &column, const QString &value)
{
    Db::TransactionGuard tx;
    const int changed = Db::ExecCount(
        QStringLiteral("UPDATE Global_Constants SET [%1] = ? WHERE rowid = "
                       "(SELECT MIN(rowid) FROM Global_Constants WHERE Type = ?)")
            .arg(column),
        {value, type});
    if (changed == 0)
        Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, [%1]) VALUES (?, ?)").arg(column), {type, value});
    tx.commit();
}

} // namespace

std::optional<QString> StoredSageODBC()
{
    const auto v = FirstOfType(QStringLiteral("SageODBC"), QStringLiteral("Name"));
    if (!v) return std::nullopt;
    return Db::Text(*v);
}

QString DataSourceNameRefusal(const QString &name)
{
    if (name.contains(QLatin1Char('}'))) return QStringLiteral("The Sage ODBC name cannot contain }");
    // The name reaches the driver manager as "DSN=" + name: these would make it a
    // connection string of its own (DRIVER=, SERVER=, more attributes) or a file data
    // source. Braces cannot quote it either: drivers look the braced name up as it stands.
    if (name.contains(QLatin1Char(';')) || name.contains(QLatin1Char('{')) || name.contains(QLatin1Char('=')) ||
        name.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("The Sage ODBC name cannot contain ;, {, = or .dsn");
    return QString();
}

bool IsValidDataSourceName(const QString &name) { return DataSourceNameRefusal(name).isEmpty(); }

void SaveSageODBC(const QString &name)
{
    if (!IsValidDataSourceName(name)) throw AppError(ErrorNumber::Generic, DataSourceNameRefusal(name));
    SetFirstOfType(QStringLiteral("SageODBC"), QStringLiteral("Name"), name);
}

QString DataSourceConnectString(const QString &name)
{
    if (!IsValidDataSourceName(name)) throw AppError(ErrorNumber::Generic, DataSourceNameRefusal(name));
    // QODBC puts "DSN=" in front itself.
    return name;
}

std::optional<bool> StoredIntermec()
{
    const auto v = FirstOfType(QStringLiteral("Intermec"), QStringLiteral("Value"));
    if (!v) return std::nullopt;
    return Db::Flag(*v);
}

void SaveIntermec(bool doubleLabel)
{
    SetFirstOfType(QStringLiteral("Intermec"), QStringLiteral("Value"), Db::FlagText(doubleLabel));
}

} // namespace Settings
