/*
 * Keeps the financial lists and the default surcharge, which share Global_Constants and are told
 * apart by Type, and changes sales prices by a percentage. Additions go through one conditional
 * insert; a successful add, like a removal, then reloads the matching in-memory list. Number texts
 * are read in the user's regional form, either whole or only as far as they lead with a number.
 * Applying checks both texts first, then writes surcharge and prices in one transaction.
 */
#include "settings/FinanceAdmin.h"

#include "data/AppError.h"
#include "core/Currency.h"
#include "core/Lookups.h"
#include "data/Database.h"
#include "settings/Entries.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>

namespace Settings {

// The enum's value is the index, so the rows must stay in the order of FinanceKind: Card is 2 and
// finds the third row. A new kind needs its row at the same position.
const FinanceKindInfo &Info(FinanceKind kind)
{
    static const std::array<FinanceKindInfo, 5> infos = {{
        {"Tax_Code", false, "Tax code already exists!"},
        {"Payment", false, "Payment type already exists!"},
        {"Card", true, "Card type already exists!"},
        {"Currency", true, "Currency type already exists!"},
        {"Credit_Term", true, "Credit Term type already exists!"},
    }};
    return infos[static_cast<int>(kind)];
}

QString NextTaxCode(const QStringList &codes)
{
    static const QRegularExpression re(QStringLiteral("^T(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    // Starts below zero so that a list without numbered codes ends at 0. Other codes are skipped:
    // T1, t20 and EXEMPT give T21.
    qint64 highest = -1;
    for (const QString &c : codes) {
        const auto m = re.match(c.trimmed());
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toLongLong());
    }
    return QStringLiteral("T") + QString::number(highest + 1);
}

namespace {

// A decimal number in the user's regional form: sign, digits (grouped or not), decimals.
QString NumberPattern()
{
    const QLocale loc;
    const QString point = QRegularExpression::escape(loc.decimalPoint());
    const QString group = QRegularExpression::escape(loc.groupSeparator());
    // Grouped digits need full groups of three: with a comma as separator, 1,234 matches whole,
    // but 12,34 only as far as 12. The last alternative takes .5, which has no digit before the
    // point.
    return QStringLiteral("[+-]?(?:(?:\\d{1,3}(?:%2\\d{3})+|\\d+)(?:%1\\d*)?|%1\\d+)").arg(point, group);
}

// The number read exactly: the whole text, or only as far as it forms a number.
std::optional<Currency> ReadDecimal(const QString &text, bool leadingOnly)
{
    const QRegularExpression re(QStringLiteral("^\\s*(") + NumberPattern() +
                                (leadingOnly ? QStringLiteral(")") : QStringLiteral(")\\s*$")));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QLocale loc;
    QString plain = m.captured(1);
    // Separators must go before the decimal point is normalised. Where a point groups and a comma
    // is decimal, 1.234,5 becomes 1234,5 and then 1234.5; the other order would strip both points
    // and give 12345.
    plain.remove(loc.groupSeparator());
    plain.replace(loc.decimalPoint(), QStringLiteral("."));
    return Currency::parse(plain);
}

} // namespace

bool IsNumericText(const QString &text) { return ReadDecimal(text, false).has_value(); }

// Text after the number is accepted here, unlike in IsNumericText: "5%" gives 5.
Currency LeadingNumber(const QString &text) { return ReadDecimal(text, true).value_or(Currency()); }

void ReloadFinanceList(FinanceKind kind)
{
    switch (kind) {
    case FinanceKind::TaxCode: OstrevanBas::GetTaxCodes(); break;
    case FinanceKind::Payment: OstrevanBas::GetPaymentTypes(); break;
    case FinanceKind::Card: OstrevanBas::GetCardTypes(); break;
    case FinanceKind::Currency: OstrevanBas::GetCurrencies(); break;
    case FinanceKind::CreditTerm: OstrevanBas::GetCreditTerms(); break;
    }
}

namespace {

// The name is stored with its outer spaces but compared without them. Type and name are bound
// twice, first for the new row and then for the duplicate test. A duplicate leaves the in-memory
// list as it was.
AddResult InsertConstant(FinanceKind kind, const QString &name, const QVariant &value)
{
    const QString type = QString::fromLatin1(Info(kind).type);
    // One conditional statement, so two workstations cannot both add the name.
    const int added = InsertIfAbsent(
        QStringLiteral("INSERT INTO Global_Constants (Type, Name, [Value]) SELECT ?, ?, ? WHERE NOT EXISTS "
                       "(SELECT 1 FROM Global_Constants WHERE Type = ? AND trim(Name) = trim(?) COLLATE NOCASE)"),
        {type, name, value, type, name});
    if (added == 0) return AddResult::Duplicate;
    ReloadFinanceList(kind);
    return AddResult::Added;
}

} // namespace

AddResult AddFinanceEntry(FinanceKind kind, const QString &entry)
{
    if (entry.isEmpty()) return AddResult::Ignored;
    const QString name = Info(kind).upperCase ? entry.toUpper() : entry;
    return InsertConstant(kind, name, QVariant());
}

AddResult AddTaxCode(const QString &code, const QString &rate)
{
    if (code.trimmed().isEmpty()) return AddResult::Ignored;
    return InsertConstant(FinanceKind::TaxCode, code, rate);
}

void RemoveFinanceEntry(FinanceKind kind, const QString &name)
{
    // Outer spaces count here, unlike in the duplicate test, so apart from letter case the name
    // must be passed as stored.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = ? AND Name = ? COLLATE NOCASE"),
             {QString::fromLatin1(Info(kind).type), name});
    ReloadFinanceList(kind);
}

std::optional<QString> StoredSurcharge()
{
    const auto row = Db::FirstRow(
        QStringLiteral("SELECT [Value] FROM Global_Constants WHERE Type = 'SURCHARGE' ORDER BY rowid LIMIT 1"));
    if (!row) return std::nullopt;
    return Db::Text(row->value(QStringLiteral("Value")));
}

ApplyCheck CheckFinanceApply(const QString &surcharge, const QString &salesPercent)
{
    if (!IsNumericText(surcharge)) return ApplyCheck::SurchargeNotNumeric;
    // A text that leads with zero or no number passes, because it changes no prices: an empty box
    // or "abc" is Ok, while "5x" leads with 5 and is refused.
    if (!LeadingNumber(salesPercent).isZero() && !IsNumericText(salesPercent)) return ApplyCheck::PercentNotNumeric;
    return ApplyCheck::Ok;
}

namespace {

// Table and condition are joined into the SQL, so they must be program text, the condition with
// its own leading space. Null prices stay null.
void ChangePrices(const QString &table, const QString &condition, Currency percent)
{
    const auto rows = Db::Rows(QStringLiteral("SELECT rowid AS rid, Sales_Price FROM ") + table + condition);
    for (const QVariantMap &r : rows) {
        const QVariant v = r.value(QStringLiteral("Sales_Price"));
        if (v.isNull()) continue;
        const Currency price = Currency::fromVariant(v);
        Db::Exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Sales_Price = ? WHERE rowid = ?"),
                 {AddPercent(price, percent, 2).toDbText(), r.value(QStringLiteral("rid"))});
    }
}

} // namespace

bool ApplyFinance(const QString &surcharge, const QString &salesPercent, const std::function<Outcome(Currency)> &repriceUnits)
{
    switch (CheckFinanceApply(surcharge, salesPercent)) {
    case ApplyCheck::SurchargeNotNumeric:
        throw AppError(ErrorNumber::Generic, QStringLiteral("The default surcharge must be a number"));
    case ApplyCheck::PercentNotNumeric:
        throw AppError(ErrorNumber::Generic, QStringLiteral("The sales price percentage must be a number"));
    case ApplyCheck::Ok: break;
    }
    const bool changePrices = !LeadingNumber(salesPercent).isZero();

    Db::TransactionGuard tx;
    // One surcharge row: rows of the type under any other name go, then one upsert.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = 'SURCHARGE' AND (Name IS NULL OR Name <> 'SURCHARGE')"));
    // SQLite matches an upsert to a partial unique index only when the conflict target's WHERE
    // implies the index's condition, so this list of types has to follow any change to that index.
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, [Value]) VALUES ('SURCHARGE', 'SURCHARGE', ?) "
                            "ON CONFLICT (Type, Name) WHERE Type IN ('Tax_Code', 'Payment', 'Card', 'Currency', "
                            "'Credit_Term', 'SURCHARGE', 'SageODBC', 'Intermec') DO UPDATE SET [Value] = excluded.[Value]"),
             {surcharge});
    if (changePrices) {
        // The optional holds a value here: a non-zero leading number passes the check above only
        // when the whole text is numeric.
        const Currency percent = *ReadDecimal(salesPercent, false);
        ChangePrices(QStringLiteral("stock_batch"), QStringLiteral(" WHERE Status = 'Complete'"), percent);
        // An empty function leaves the units alone. A failure throws before the commit, so the
        // surcharge and batch prices above are not committed either.
        if (repriceUnits)
            if (const Outcome repriced = repriceUnits(percent); !repriced) throw AppError(repriced.number, repriced.text);
    }
    tx.commit();
    return changePrices;
}

} // namespace Settings
