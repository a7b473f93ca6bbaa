#pragma once
// The financial lookup lists, the default surcharge and the sales-price change.
#include "core/Currency.h"
#include "core/Outcome.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Settings {

enum class FinanceKind { TaxCode, Payment, Card, Currency, CreditTerm };

struct FinanceKindInfo {
    const char *type;          // Global_Constants.Type
    bool upperCase;            // stored name in upper case
    const char *duplicateMessage;
};
const FinanceKindInfo &Info(FinanceKind kind);

// "T" + (the highest numeric suffix among the codes + 1); "T0" when there is none.
QString NextTaxCode(const QStringList &codes);

// True when the text reads wholly as a (regional) decimal number that money
// arithmetic can use exactly.
bool IsNumericText(const QString &text);

enum class AddResult { Ignored, Added, Duplicate };

// Adds a payment type, card type, currency or credit term. The duplicate test
// compares trimmed names without letter case; the unique index backs it up.
// Reloads the in-memory list after an add.
AddResult AddFinanceEntry(FinanceKind kind, const QString &entry);
// Adds a tax code with its rate (the rate already checked as numeric).
AddResult AddTaxCode(const QString &code, const QString &rate);
// Deletes the rows of that kind whose name equals the text (any case); reloads the list.
void RemoveFinanceEntry(FinanceKind kind, const QString &name);
// Reloads the in-memory list of that kind.
void ReloadFinanceList(FinanceKind kind);

// The stored default surcharge, when there is a row.
std::optional<QString> StoredSurcharge();

// Outcome of checking the Apply inputs before anything is written.
enum class ApplyCheck { Ok, SurchargeNotNumeric, PercentNotNumeric };
ApplyCheck CheckFinanceApply(const QString &surcharge, const QString &salesPercent);
// The number that the text begins with, exactly (0 when it begins with none).
Currency LeadingNumber(const QString &text);

// Writes the surcharge row and, for a non-zero percentage, changes the sales
// price of every 'Complete' stock line, rounded to two places, and has repriceUnits
// change the units' (the stock part's own, which leaves the units an order past
// 'Pending' holds); all in one transaction. Returns true when prices changed.
// Throws AppError (nothing written) for inputs CheckFinanceApply refuses, and with
// repriceUnits' text when it fails.
bool ApplyFinance(const QString &surcharge, const QString &salesPercent, const std::function<Outcome(Currency)> &repriceUnits);

} // namespace Settings
