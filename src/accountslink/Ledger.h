#pragma once
// The accounts package's two ledgers, read through its ODBC data source. The
// connection opens at the first read, stays open until the program ends and is
// opened again when the configured name changes.
#include "data/AppError.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace AccountsLink {

enum class Ledger { Customers, Suppliers };

// The contact type a ledger's accounts become.
QString LedgerType(Ledger ledger);

// Why a ledger could not be read.
enum class LedgerFailure { WrongName, LoginRefused, Other };

class LedgerError : public AppError {
public:
    LedgerError(LedgerFailure kind, int number, const QString &description)
        : AppError(number, description), m_kind(kind) {}
    LedgerFailure kind() const { return m_kind; }

private:
    LedgerFailure m_kind;
};

inline constexpr int LoginRefusedError = -2147217843;
inline constexpr int WrongNameError = -2147220992;

// Points the link at the configured data source (read again from the settings).
void SageConnect();
// The data source the next read uses.
QString ConnectedName();

// Every row of a ledger, in the data source's order, as upper-case column name ->
// value. Throws LedgerError.
QList<QVariantMap> ReadLedger(Ledger ledger);

// How a ledger is read: the ODBC reader unless a test installs another. Returns the
// previous reader.
using LedgerReader = std::function<QList<QVariantMap>(Ledger ledger, const QString &dataSource)>;
LedgerReader SetLedgerReader(LedgerReader reader);

// The connection string QODBC takes for a data-source name.
QString OdbcConnectString(const QString &dataSource);
// Closes the ledger connection (the program's exit).
void CloseLedgerConnection();

} // namespace AccountsLink
