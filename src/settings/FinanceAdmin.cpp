#include "settings/FinanceAdmin.h"

#include "core/AppError.h"
#include "core/Currency.h"
#include "core/Lookups.h"
#include "data/Database.h"
#include "settings/Entries.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>

namespace Settings {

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
    qint64 highest = -1;
    for (const QString &c : codes) {
        const auto m = re.match(c.trimmed());
        if (m.hasMatch()) highest = std::max(highest, m.captured(1).toLongLong());
    }
    return QStringLiteral("T") + QString::number(highest + 1);
}

namespace {

// Regional decimal text in the C form Currency::parse reads.
QString ToPlainDecimal(const QString &text)
{
    const QLocale loc;
    QString t = text.trimmed();
    if (loc.decimalPoint() != QLatin1String(".")) {
        t.remove(QLatin1Char('.'));
        t.replace(loc.decimalPoint(), QStringLiteral("."));
    }
    t.remove(loc.groupSeparator());
    t.remove(QLatin1Char(','));
    return t;
}

std::optional<Currency> ParseDecimal(const QString &text)
{
    bool ok = false;
    QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return Currency::parse(ToPlainDecimal(text));
}

} // namespace

bool IsNumericText(const QString &text) { return ParseDecimal(text).has_value(); }

double LeadingNumber(const QString &text)
{
    const QString point = QRegularExpression::escape(QLocale().decimalPoint());
    const QRegularExpression re(QStringLiteral("^\\s*([+-]?(\\d+(") + point + QStringLiteral("\\d*)?|") + point +
                                QStringLiteral("\\d+))"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return 0.0;
    bool ok = false;
    const double v = QLocale().toDouble(m.captured(1), &ok);
    return ok ? v : 0.0;
}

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
    if (LeadingNumber(salesPercent) != 0.0 && !IsNumericText(salesPercent)) return ApplyCheck::PercentNotNumeric;
    return ApplyCheck::Ok;
}

namespace {

void ChangePrices(const QString &table, const QString &condition, Currency percent)
{
    const auto rows = Db::Rows(QStringLiteral("SELECT rowid AS rid, Sales_Price FROM ") + table + condition);
    for (const QVariantMap &r : rows) {
        const QVariant v = r.value(QStringLiteral("Sales_Price"));
        if (v.isNull()) continue;
        const Currency price = Currency::fromVariant(v);
        const Currency changed = RoundCurrency(price + (price * percent).dividedBy(100), 2);
        Db::Exec(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET Sales_Price = ? WHERE rowid = ?"),
                 {changed.toDbText(), r.value(QStringLiteral("rid"))});
    }
}

} // namespace

bool ApplyFinance(const QString &surcharge, const QString &salesPercent)
{
    switch (CheckFinanceApply(surcharge, salesPercent)) {
    case ApplyCheck::SurchargeNotNumeric:
        throw AppError(ErrorNumber::Generic, QStringLiteral("The default surcharge must be a number"));
    case ApplyCheck::PercentNotNumeric:
        throw AppError(ErrorNumber::Generic, QStringLiteral("The sales price percentage must be a number"));
    case ApplyCheck::Ok: break;
    }
    const bool changePrices = LeadingNumber(salesPercent) != 0.0;

    Db::TransactionGuard tx;
    // One surcharge row: keep the first, drop any others, then set or add it.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants WHERE Type = 'SURCHARGE' AND rowid <> "
                            "(SELECT MIN(rowid) FROM Global_Constants WHERE Type = 'SURCHARGE')"));
    if (Db::ExecCount(QStringLiteral("UPDATE Global_Constants SET Name = 'SURCHARGE', [Value] = ? WHERE Type = 'SURCHARGE'"),
                      {surcharge}) == 0)
        Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, [Value]) VALUES ('SURCHARGE', 'SURCHARGE', ?)"),
                 {surcharge});
    if (changePrices) {
        const Currency percent = *ParseDecimal(salesPercent);
        ChangePrices(QStringLiteral("stock_batch"), QStringLiteral(" WHERE Status = 'Complete'"), percent);
        ChangePrices(QStringLiteral("stock_items"), QString(), percent);
    }
    tx.commit();
    return changePrices;
}

} // namespace Settings
