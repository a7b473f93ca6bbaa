#pragma once
// The single setting rows of the Data and Misc pages.
#include <QString>
#include <optional>

namespace Settings {

// The stored data-source name (first "SageODBC" row), when there is a row.
std::optional<QString> StoredSageODBC();
// Why a name cannot be a data-source name, or empty when it can: ';', '{', '}', '='
// and ".dsn" (any letter case) would let it add attributes or name a file data source.
QString DataSourceNameRefusal(const QString &name);
bool IsValidDataSourceName(const QString &name);
// Sets the first "SageODBC" row's Name to the text as typed, adding the row when missing.
// Throws AppError for a name IsValidDataSourceName refuses.
void SaveSageODBC(const QString &name);
// The text QODBC takes for a data-source name: the name itself, which QODBC turns
// into "DSN=name". Throws AppError for a name IsValidDataSourceName refuses.
QString DataSourceConnectString(const QString &name);

// The stored label-printer option (first "Intermec" row), when there is a row.
std::optional<bool> StoredIntermec();
void SaveIntermec(bool doubleLabel);

} // namespace Settings
