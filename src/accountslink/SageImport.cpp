/*
 * Maps ledger rows to contacts columns and writes each one by updating the contact with the same
 * IDREF, or adding a contact when the update touches none. The whole-ledger import and the import
 * of one chosen account each have their own mapping, but share the column table, the date and
 * amount checks and the write. Mapping is finished before a transaction opens, so a refused row
 * throws while the contacts are still untouched.
 */
#include "accountslink/SageImport.h"

#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "data/Database.h"

#include <QLocale>

#include <cmath>

namespace AccountsLink {

namespace {

QString textOf(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// The account a refusal names: the ledger's reference as given.
QString accountOf(const QVariantMap &row) { return textOf(row.value(QStringLiteral("ACCOUNT_REF"))).trimmed(); }

AppError refusal(int number, const QString &what, const char *column, const QVariantMap &row)
{
    // The three-argument form of arg fills every place in one pass, so ledger text quoted in
    // `what` that happens to hold "%2" is not itself filled in.
    return AppError(number, QStringLiteral("%1 (%2 of account %3)").arg(what, QLatin1String(column), accountOf(row)));
}

// A ledger date as the contacts keep dates, ISO or day first; empty when there is none.
// Text that is no date refuses the account.
QString dateText(const QVariantMap &row)
{
    const QVariant v = row.value(QStringLiteral("LAST_PAYMENT_DATE"));
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())) return QString();
    auto when = Dates::ReadStored(v);
    // Only text gets this second reading; any other type that ReadStored cannot take is refused. A
    // time of day is dropped, as only the date is stored.
    if (!when && v.typeId() == QMetaType::QString) when = Dates::ParseTyped(v.toString());
    if (!when)
        throw refusal(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" is no date").arg(v.toString()),
                      "LAST_PAYMENT_DATE", row);
    return Dates::StoredDate(when->date());
}

// A ledger amount as money text: a number within an amount's range, or the account
// is refused. Null gives Null.
QVariant amountOrNull(const QVariantMap &row, const char *column)
{
    const QVariant v = row.value(QLatin1String(column));
    if (v.isNull()) return QVariant();
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Qt reads the text "nan" as a number, hence the second test. Blank text is not Null and fails
    // here as a type mismatch, while "inf" passes and is refused below as an overflow.
    if (!ok || std::isnan(d))
        throw refusal(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch: \"%1\" is not an amount").arg(v.toString()),
                      column, row);
    const QString text = LedgerAmountText(v);
    if (!std::isfinite(d) || !Currency::parse(text))
        throw refusal(ErrorNumber::Overflow, QStringLiteral("Overflow: %1 is too large for an amount").arg(v.toString()),
                      column, row);
    return text;
}

QVariant requiredAmount(const QVariantMap &row, const char *column)
{
    const QVariant v = amountOrNull(row, column);
    if (v.isNull()) throw refusal(ErrorNumber::InvalidUseOfNull, QStringLiteral("Invalid use of Null"), column, row);
    return v;
}

// The trimmed account reference; a Null or blank one refuses the row, which would
// otherwise make a contact keyed by the type word alone.
QString requiredAccount(const QVariantMap &row)
{
    const QString account = accountOf(row);
    if (account.isEmpty())
        throw AppError(ErrorNumber::InvalidUseOfNull,
                       QStringLiteral("Invalid use of Null (ACCOUNT_REF of the account named \"%1\")")
                           .arg(textOf(row.value(QStringLiteral("NAME"))).trimmed()));
    return account;
}

QVariant trimmedOrNull(const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toString().trimmed()); }

// True when an existing contact was overwritten, false when one was added.
bool writeContact(const ContactValues &c)
{
    QStringList sets;
    QVariantList binds;
    for (const auto &[column, value] : c.overwritten) {
        // Column names go into the statement as text and only the values are bound, so the names
        // must come from the code's own lists, never from ledger data.
        sets << QStringLiteral("[%1] = ?").arg(column);
        binds << value;
    }
    // Values are matched to the question marks by position: IDREF stands last in the statement, so
    // it is bound after every SET value.
    binds << c.idRef;
    const int changed = Db::ExecCount(QStringLiteral("UPDATE contacts SET %1 WHERE IDREF = ?").arg(sets.join(QStringLiteral(", "))),
                                      binds);
    // A count of zero is taken to mean that no contact has this IDREF, and one is added below. If
    // two ledger rows give the same IDREF, the second finds the contact the first one wrote and
    // overwrites it, so the later row stands.
    if (changed > 0) return true;
    QStringList columns;
    QVariantList values;
    for (const auto &[column, value] : c.added) {
        columns << column;
        values << value;
    }
    Db::Exec(Db::InsertStatement(QStringLiteral("contacts"), columns), values);
    return false;
}

// Contacts column first, ledger column second. Both mappings walk this table, so a pair added here
// reaches each of them. ADDRESS_1 stays out of it: LedgerContact strips its quotes without the
// trim these columns get.
const char *const CleanedColumns[][2] = {
    {"Street_1", "ADDRESS_2"},     {"Town", "ADDRESS_3"},          {"County", "ADDRESS_4"},
    {"Post_Code", "ADDRESS_5"},    {"Contact_Name", "CONTACT_NAME"}, {"Phone_No", "TELEPHONE"},
    {"Fax", "FAX"},                {"Contact_Name_2", "TRADE_CONTACT"}, {"Phone_No_2", "TELEPHONE_2"},
    {"Email", "E_MAIL"},           {"www", "WEB_ADDRESS"},
};

} // namespace

QString LedgerAmountText(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString().trimmed();
    // Fixed notation keeps exponents out of the money text, and the shortest precision adds no
    // stray digits: 1000000 gives "1000000", 1250.50 gives "1250.5" and 0.1 gives "0.1".
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

ContactValues LedgerContact(Ledger ledger, const QVariantMap &row)
{
    using OstrevanBas::StripQuotes;
    const QString account = requiredAccount(row);
    QString name = textOf(row.value(QStringLiteral("NAME"))).trimmed();
    // Null and blank names both end here, since textOf has already turned Null into empty text.
    if (name.isEmpty()) name = account;
    const QVariant balance = requiredAmount(row, "BALANCE");
    const QVariant limit = requiredAmount(row, "CREDIT_LIMIT");

    QList<QPair<QString, QVariant>> cols;
    cols << qMakePair(QStringLiteral("Account_Name"), QVariant(name));
    cols << qMakePair(QStringLiteral("VAT_Number"), QVariant(textOf(row.value(QStringLiteral("VAT_REG_NUMBER"))).trimmed()));
    cols << qMakePair(QStringLiteral("Street"), QVariant(StripQuotes(textOf(row.value(QStringLiteral("ADDRESS_1"))))));
    for (const auto &c : CleanedColumns)
        cols << qMakePair(QString::fromLatin1(c[0]),
                          QVariant(StripQuotes(textOf(row.value(QLatin1String(c[1])))).trimmed()));
    cols << qMakePair(QStringLiteral("Status"), QVariant(LedgerType(ledger)));
    cols << qMakePair(QStringLiteral("Last_Payment"), QVariant(dateText(row)));
    cols << qMakePair(QStringLiteral("Balance"), balance);
    cols << qMakePair(QStringLiteral("Credit_Terms"), QVariant(textOf(row.value(QStringLiteral("TERMS")))));
    cols << qMakePair(QStringLiteral("Credit_Limit"), limit);
    cols << qMakePair(QStringLiteral("Tax_Code"), QVariant(textOf(row.value(QStringLiteral("DEF_TAX_CODE")))));

    ContactValues out;
    out.idRef = OstrevanBas::ContactIdRef(account, LedgerType(ledger));
    out.overwritten = cols;
    out.added << qMakePair(QStringLiteral("Account_No"), QVariant(account));
    // The two lists differ only at their ends: Account_No and IDREF are written for a new contact
    // alone. An existing contact is found by its IDREF, so the update leaves both as they are.
    out.added << cols;
    out.added << qMakePair(QStringLiteral("IDREF"), QVariant(out.idRef));
    return out;
}

ContactValues SelectedContact(Ledger ledger, const QVariantMap &row)
{
    const QVariant ref = row.value(QStringLiteral("ACCOUNT_REF"));
    const QString account = requiredAccount(row);
    const bool customer = ledger == Ledger::Customers;
    ContactValues out;
    out.idRef = OstrevanBas::ContactIdRef(account, LedgerType(ledger));

    // Runs once for each list. A town of " Leeds " overwrites an existing contact as "Leeds", but
    // goes into a new customer as " Leeds "; a new supplier gets it trimmed. Both runs repeat the
    // date and amount checks.
    auto build = [&](bool asRead) {
        auto value = [&](const char *column) {
            const QVariant v = row.value(QLatin1String(column));
            return asRead ? (v.isNull() ? QVariant() : QVariant(v.toString())) : trimmedOrNull(v);
        };
        QList<QPair<QString, QVariant>> cols;
        const QVariant name = row.value(QStringLiteral("NAME"));
        // The name and the VAT number are trimmed whatever asRead says. The fallback tests for
        // Null only, so a blank name stays blank here, unlike in LedgerContact.
        cols << qMakePair(QStringLiteral("Account_Name"), trimmedOrNull(name.isNull() ? ref : name));
        cols << qMakePair(QStringLiteral("VAT_Number"), trimmedOrNull(row.value(QStringLiteral("VAT_REG_NUMBER"))));
        cols << qMakePair(QStringLiteral("Street"), value("ADDRESS_1"));
        for (const auto &c : CleanedColumns) cols << qMakePair(QString::fromLatin1(c[0]), value(c[1]));
        cols << qMakePair(QStringLiteral("Status"), QVariant(LedgerType(ledger)));
        const QVariant paid = row.value(QStringLiteral("LAST_PAYMENT_DATE"));
        cols << qMakePair(QStringLiteral("Last_Payment"), paid.isNull() ? QVariant() : QVariant(dateText(row)));
        // A Null amount is kept, where LedgerContact would refuse the account.
        cols << qMakePair(QStringLiteral("Balance"), amountOrNull(row, "BALANCE"));
        cols << qMakePair(QStringLiteral("Credit_Terms"), value("TERMS"));
        cols << qMakePair(QStringLiteral("Credit_Limit"), amountOrNull(row, "CREDIT_LIMIT"));
        return cols;
    };
    // A new customer keeps the ledger's texts as read; every other case trims them.
    out.overwritten = build(false);
    out.added << qMakePair(QStringLiteral("Account_No"), QVariant(account));
    out.added << build(customer);
    out.added << qMakePair(QStringLiteral("IDREF"), QVariant(out.idRef));
    return out;
}

void ImportLedger(Ledger ledger, const ImportProgress &progress)
{
    auto setValue = [&](int v) { if (progress.setValue) progress.setValue(v); };
    setValue(0);
    const QList<QVariantMap> rows = ReadLedger(ledger);
    // The floor of 1 keeps an empty ledger from giving the bar an empty range.
    if (progress.setMaximum) progress.setMaximum(qMax(1, int(rows.size())));
    QList<ContactValues> snapshot;
    snapshot.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        snapshot << LedgerContact(ledger, rows.at(i));
        setValue(i + 1);
    }
    setValue(0);
    // Opened only once the ledger is read and every row mapped, so the transaction is not held
    // open during that work. An exception in the loop skips the commit, so no account is kept on
    // its own.
    Db::TransactionGuard tx;
    // The bar moves only when an existing contact is overwritten.
    for (int i = 0; i < snapshot.size(); ++i)
        if (writeContact(snapshot.at(i))) setValue(i);
    tx.commit();
}

QStringList LedgerNames(Ledger ledger)
{
    QStringList names;
    for (const QVariantMap &row : ReadLedger(ledger)) names << textOf(row.value(QStringLiteral("NAME"))).trimmed();
    return names;
}

bool ImportAccountByName(Ledger ledger, const QString &name)
{
    const QString wanted = name.trimmed();
    // Nothing chosen imports nothing, even where a ledger name is empty text.
    if (wanted.isEmpty()) return false;
    // The ledger is read afresh, so a name listed earlier may no longer be found. The comparison
    // is case-sensitive, and the first match ends the search.
    for (const QVariantMap &row : ReadLedger(ledger)) {
        const QVariant n = row.value(QStringLiteral("NAME"));
        // The list shows names trimmed, so a padded ledger name must still match its entry.
        if (n.isNull() || n.toString().trimmed() != wanted) continue;
        const ContactValues c = SelectedContact(ledger, row);
        Db::TransactionGuard tx;
        writeContact(c);
        tx.commit();
        // True means the account was found and written, whether its contact was added or
        // overwritten.
        return true;
    }
    return false;
}

} // namespace AccountsLink
