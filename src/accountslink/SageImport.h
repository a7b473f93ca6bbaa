#pragma once
// The ledgers brought into the contacts: every account of one ledger, or one chosen
// account. The ledger wins for every column it supplies, the balance included.
#include "accountslink/Ledger.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace AccountsLink {

// One ledger account as the contacts columns it writes, in the order written.
struct ContactValues {
    QString idRef;
    QList<QPair<QString, QVariant>> added;       // columns of a new contact
    QList<QPair<QString, QVariant>> overwritten; // columns of an existing one
};

// The whole-ledger mapping: cleaned, trimmed, empty text for Null. Throws AppError
// (Invalid use of Null) for a Null balance or credit limit.
ContactValues LedgerContact(Ledger ledger, const QVariantMap &row);
// The one-account mapping of the selective import: nothing cleaned, Null kept.
ContactValues SelectedContact(Ledger ledger, const QVariantMap &row);

// A number the ledger gives as money text, from its shortest decimal form.
QString LedgerAmountText(const QVariant &v);

struct ImportProgress {
    std::function<void(int maximum)> setMaximum;
    std::function<void(int value)> setValue;
};

// Reads the whole ledger, then writes every account in one transaction (a failure
// leaves the contacts as they were). Throws LedgerError or AppError.
void ImportLedger(Ledger ledger, const ImportProgress &progress = {});

// The account names of a ledger, one entry per row (a Null name lists empty).
QStringList LedgerNames(Ledger ledger);
// Imports the first account of the ledger whose name equals the chosen one; false
// when none does (nothing written).
bool ImportAccountByName(Ledger ledger, const QString &name);

} // namespace AccountsLink
