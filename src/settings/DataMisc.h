#pragma once
// The single setting rows of the Data and Misc pages.
#include <QString>
#include <optional>

namespace Settings {

// The stored data-source name (first "SageODBC" row), when there is a row.
std::optional<QString> StoredSageODBC();
// False (nothing written) for a name holding '}', which could not be quoted.
bool IsValidDataSourceName(const QString &name);
// Sets the first "SageODBC" row's Name to the text as typed, adding the row when missing.
// Throws AppError for a name IsValidDataSourceName refuses.
void SaveSageODBC(const QString &name);
// The ODBC connection text for a data-source name, quoted so that the name cannot
// add attributes: "DSN={name}". Throws AppError for a name holding '}'.
QString DataSourceConnectString(const QString &name);

// The stored label-printer option (first "Intermec" row), when there is a row.
std::optional<bool> StoredIntermec();
void SaveIntermec(bool doubleLabel);

} // namespace Settings
