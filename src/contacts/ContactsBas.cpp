/*
 * Holds the rules and database work for contacts: cleaning typed text, proposing account numbers,
 * checking rights, and listing, saving and deleting rows. A save checks the boxes first, then
 * either inserts a row under a key made from number and type, or writes back the differences
 * between the loaded form and the edited one. Successful saves and deletes then refresh the shared
 * ContactList, from which the known account numbers are read. Outcomes are returned as enum
 * values, and MessageFor turns them into text for the window.
 */
#include "contacts/ContactsBas.h"

#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "core/WriteBack.h"

#include <QRandomGenerator>
#include <optional>

namespace Contacts {

namespace {

// ContactList cells.
constexpr int ListStatus = 0;
constexpr int ListNumber = 2;

// Stored in place of a missing payment date. PaymentDay turns it back into no date, so both
// directions must use this same constant.
const QString EmptyDate = QStringLiteral("1900-01-01");

bool IsNumeric(const QString &text) { return Currency::parse(text).has_value(); }
// Text that does not parse falls back to a default Currency. SaveContact refuses such text in the
// credit limit, and in a new contact's balance, before anything is written.
QVariant MoneyValue(const QString &text) { return Currency::parse(text).value_or(Currency()).toDbText(); }
QString DateText(const QDate &d) { return d.isValid() ? Dates::StoredDate(d) : EmptyDate; }

// Web addresses and e-mail addresses keep their "/": only the quote marks go.
QString AddressQuoteCleaned(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    return out.trimmed();
}

// False when the key is taken.
bool Insert(const ContactForm &f, const QString &key, QSqlDatabase db)
{
    // Names and values are collected side by side, and each value is bound by its position. Both
    // lists must therefore grow together, which is why every column goes through the lambda below.
    QStringList columns;
    QVariantList values;
    auto always = [&](const char *column, const QVariant &v) {
        columns << QString::fromLatin1(column);
        values << v;
    };
    // A box the user left empty gives no value; one of spaces gives an empty text.
    auto ifFilled = [&](const char *column, const QString &box, const QVariant &v) {
        // The test looks at the raw box and not at the cleaned value. A skipped column is left out
        // of the statement altogether, so the table's own default applies to it.
        if (!box.isEmpty()) always(column, v);
    };
    always("Account_No", f.accountNo);
    always("Account_Name", f.accountName);
    ifFilled("VAT_Number", f.vatNumber, f.vatNumber);
    ifFilled("Street", f.street1, Cleaned(f.street1));
    ifFilled("Street_1", f.street2, Cleaned(f.street2));
    ifFilled("Town", f.town, Cleaned(f.town));
    ifFilled("County", f.county, Cleaned(f.county));
    ifFilled("Country", f.country, Cleaned(f.country));
    ifFilled("Post_Code", f.postCode, Cleaned(f.postCode));
    ifFilled("Contact_Name", f.contactName, Cleaned(f.contactName));
    ifFilled("Phone_No", f.telephone, Cleaned(f.telephone));
    ifFilled("Mobile", f.mobile, Cleaned(f.mobile));
    ifFilled("Fax", f.fax, Cleaned(f.fax));
    ifFilled("Contact_Name_2", f.contactName2, Cleaned(f.contactName2));
    ifFilled("Phone_No_2", f.telephone2, Cleaned(f.telephone2));
    ifFilled("Email", f.email, AddressQuoteCleaned(OstrevanBas::StripCommas(f.email)));
    ifFilled("www", f.website, AddressQuoteCleaned(OstrevanBas::StripCommas(f.website)));
    ifFilled("Notes", f.notes, Cleaned(f.notes));
    ifFilled("Status", f.type, Cleaned(f.type));
    always("Last_Payment", DateText(f.lastPayment));
    ifFilled("Balance", f.balance, MoneyValue(Cleaned(f.balance)));
    ifFilled("Credit_Terms", f.creditTerms, Cleaned(f.creditTerms));
    ifFilled("Credit_Limit", f.creditLimit, MoneyValue(f.creditLimit));
    ifFilled("Account_Ref_Name", f.accountRefName, Cleaned(f.accountRefName));
    ifFilled("Tax_Code", f.taxCode, f.taxCode.trimmed());
    always("IDREF", key);

    // The key refuses a second row; two workstations saving at once end up here too.
    const QString sql = Db::InsertStatement(QStringLiteral("Contacts"), columns) + QStringLiteral(" ON CONFLICT DO NOTHING");
    // A conflict raises no error but inserts nothing, so the count is 0 and the caller reports a
    // duplicate. Checking for the key beforehand would leave a gap between the check and the
    // insert.
    return Db::ExecCount(sql, values, db) == 1;
}

// Lets a column that is stored exactly as typed fit the same function pointer as the cleaned ones.
QString same(const QString &text) { return text; }
QString trimmedText(const QString &text) { return text.trimmed(); }

// The columns an update writes, each in the form it stores from its box. Balance is
// never among them: despatch, payments and credits change it.
struct UpdatedColumn {
    // One entry ties a column to its form member and to the function that gives its stored form.
    // Update walks the table, so another text column needs only another entry.
    const char *column;
    QString ContactForm::*box;
    QString (*stored)(const QString &);
};
// Account_No, Account_Name and IDREF are not listed, so an update leaves the row's number, name
// and key as they are.
const UpdatedColumn UpdatedColumns[] = {
    {"VAT_Number", &ContactForm::vatNumber, same},
    {"Street", &ContactForm::street1, Cleaned},
    {"Street_1", &ContactForm::street2, Cleaned},
    {"Town", &ContactForm::town, Cleaned},
    {"County", &ContactForm::county, Cleaned},
    {"Country", &ContactForm::country, Cleaned},
    {"Post_Code", &ContactForm::postCode, Cleaned},
    {"Contact_Name", &ContactForm::contactName, QuoteCleaned},
    {"Phone_No", &ContactForm::telephone, QuoteCleaned},
    {"Mobile", &ContactForm::mobile, QuoteCleaned},
    {"Fax", &ContactForm::fax, QuoteCleaned},
    {"Contact_Name_2", &ContactForm::contactName2, QuoteCleaned},
    {"Phone_No_2", &ContactForm::telephone2, QuoteCleaned},
    {"Email", &ContactForm::email, AddressQuoteCleaned},
    {"www", &ContactForm::website, AddressQuoteCleaned},
    {"Notes", &ContactForm::notes, trimmedText},
    {"Status", &ContactForm::type, trimmedText},
    {"Credit_Terms", &ContactForm::creditTerms, trimmedText},
    {"Account_Ref_Name", &ContactForm::accountRefName, trimmedText},
    {"Tax_Code", &ContactForm::taxCode, trimmedText},
};

// Only what the user changed, and only over what the window was filled with.
Outcome Update(const Loaded<ContactForm> &loaded, const ContactForm &f, const QString &key, QSqlDatabase db)
{
    // Old and new text go through the same stored-form function before they are compared. A town
    // loaded as "Leeds" and now reading "Leeds " gives "Leeds" both times, so the extra space is
    // no change.
    const ContactForm &was = loaded.edits;
    WriteBack w(QStringLiteral("Contacts"), QStringLiteral("IDREF"), key, RecordName(f));
    for (const UpdatedColumn &c : UpdatedColumns)
        w.set(QString::fromLatin1(c.column), loaded.row, c.stored(was.*c.box), c.stored(f.*c.box));
    // Handled outside the table because MoneyValue returns a QVariant, which the table's function
    // pointer type cannot hold. Comparing converted amounts also keeps mere differences in typing
    // from counting.
    w.set(QStringLiteral("Credit_Limit"), loaded.row, MoneyValue(was.creditLimit), MoneyValue(f.creditLimit));
    // The date is the user's only once picked on the calendar.
    if (f.lastPaymentChanged)
        w.set(QStringLiteral("Last_Payment"), loaded.row, DateText(was.lastPayment), DateText(f.lastPayment));
    w.where(QStringLiteral("Status = ?"), {f.type.trimmed()});
    // A save that changes nothing only reads: it takes no write lock.
    std::optional<Db::TransactionGuard> tx;
    // The guard has to exist before run, so that the reads and writes of the update fall within
    // one transaction.
    if (w.changesAnything()) tx.emplace(db);
    const Outcome written = w.run(db);
    // Commits only when the write-back succeeded; otherwise the guard goes out of scope
    // uncommitted.
    if (written && tx) tx->commit();
    return written;
}

SalesHandOverFn &HandOver()
{
    // A local static is created on first use, so the function can be registered at any point of
    // start-up. The setter and the getter share this one object.
    static SalesHandOverFn fn;
    return fn;
}

} // namespace

// Trimming comes last because removing a quote can uncover a space: "\" Acme, Ltd \"" loses its
// quotes and comma first and then its outer spaces, leaving "Acme Ltd".
QString Cleaned(const QString &text) { return StripQuotes(StripCommas(text)).trimmed(); }
QString QuoteCleaned(const QString &text) { return StripQuotes(text).trimmed(); }

// Unlike Cleaned, this keeps spaces at the ends.
QString AccountNameTyped(const QString &text) { return StripQuotes(StripCommas(text)).toUpper(); }

// Cut first, then raised to upper case: "acme123456" becomes "ACME1234".
QString AccountNumberTyped(const QString &text) { return text.left(AccountNumberMaxLength).toUpper(); }

QString ContactKey(const QString &accountNo, const QString &type) { return OstrevanBas::ContactIdRef(accountNo, type); }

RandomSource DefaultRandom()
{
    // The upper bound is exclusive, so the result can be used directly as an index into a list of
    // that size. The bound must be above zero.
    return [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
}

QString ProposeAccountNumber(const QString &name, const QStringList &known, const RandomSource &random)
{
    // For example, "SMITH & SONS" gives "SMITHSON", its first eight letters and digits. If that is
    // known and 7 is drawn, the next candidate is the stem "SMITHS" plus "07", again eight
    // characters.
    QString candidate;
    for (const QChar c : Cleaned(name)) {
        if (candidate.size() == AccountNumberMaxLength) break;
        // Compares against plain ASCII ranges, so accented letters are skipped along with spaces
        // and punctuation.
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) candidate += c;
    }
    if (!known.contains(candidate, Qt::CaseSensitive)) return candidate.toUpper();

    const QString stem = candidate.left(6);
    QList<int> untried;
    for (int n = 1; n <= 99; ++n) untried << n;
    while (!untried.isEmpty()) {
        // Taking the number out of the list rules out a second draw and ends the loop after 99
        // rounds at the latest. The random source must return an index below the size it is given.
        const int n = untried.takeAt(random(untried.size()));
        // Padding to two digits with a zero keeps the ending at a fixed width, so a short name
        // such as "AB" gets "AB07".
        const QString next = stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        if (!known.contains(next, Qt::CaseSensitive)) return next.toUpper();
    }
    return QString();
}

QStringList KnownAccountNumbers()
{
    QStringList out;
    for (const QVariantList &row : OstrevanBas::ContactList.rows()) {
        const QString status = row.value(ListStatus).toString();
        const QString number = row.value(ListNumber).toString();
        // The list of an empty table holds one blank row that is no contact.
        if (!status.isEmpty() || !number.isEmpty()) out << number;
    }
    return out;
}

int RightFor(const QString &type)
{
    // Spaces around the type are ignored, but the comparison is case sensitive.
    const QString t = type.trimmed();
    if (t == Customer) return OstrevanBas::Right::Customer;
    if (t == Supplier) return OstrevanBas::Right::Supplier;
    if (t == Prospect) return OstrevanBas::Right::Prospect;
    return 0;
}

bool MayDelete(const QString &type)
{
    // Being signed in is checked before the administrator flag, so without a user nobody may
    // delete.
    if (OstrevanBas::CurrentUser.isEmpty()) return false;
    if (OstrevanBas::IsAdmin) return true;
    const int bit = RightFor(type);
    // An unknown type has no bit and is refused here without asking HasRight. An administrator has
    // already been let through, whatever the type.
    return bit != 0 && OstrevanBas::HasRight(bit);
}

std::optional<QVariantMap> LoadContact(const QString &idref)
{
    // An empty key is answered without a query.
    if (idref.isEmpty()) return std::nullopt;
    return Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"), {idref});
}

QList<QVariantMap> ListContacts(const QString &type, const QString &nameFilter)
{
    // The column names come from the constant list, in the order the grid shows them; what the
    // caller passes in is only ever bound.
    QString sql = QStringLiteral("SELECT ") + ListColumns.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM Contacts WHERE Status = ?");
    QVariantList binds = {type};
    const QString filter = nameFilter.trimmed();
    if (!filter.isEmpty()) {
        // The filter is a bound pattern: its own % and _ act as wildcards, nothing
        // in it changes the statement.
        sql += QStringLiteral(" AND Account_Name LIKE ?");
        // The bind order must follow the question marks: type first, then the pattern. "Ac"
        // becomes "Ac%", which matches names that begin with it.
        binds << filter + QLatin1Char('%');
    }
    sql += QStringLiteral(" ORDER BY Account_No");
    return Db::Rows(sql, binds);
}

SaveOutcome SaveContact(const ContactForm &form, bool newContact, const Loaded<ContactForm> &loaded, QSqlDatabase db)
{
    // The checks run before any database access and the first one that fails decides the outcome,
    // so the user sees one message at a time.
    if (form.accountName.isEmpty()) return SaveOutcome::NameEmpty;
    if (form.accountNo.isEmpty()) return SaveOutcome::NumberEmpty;
    if (!IsNumeric(form.creditLimit)) return SaveOutcome::CreditLimitNotNumeric;
    // An update leaves Balance alone, so only a new contact's box is checked.
    if (newContact && !IsNumeric(form.balance)) return SaveOutcome::BalanceNotNumeric;

    const QString accountNo = form.accountNo.trimmed();
    if (newContact) {
        if (!Insert(form, ContactKey(form.accountNo, form.type), db)) return SaveOutcome::Duplicate;
    } else {
        // A window that cannot tell what it was filled with has nothing to save over.
        if (loaded.isEmpty()) return SaveOutcome::Missing;
        // The loaded key is preferred, so the update stays on the row the window was opened with,
        // even if number or type would now give another key. Only a form without a key has it
        // built from those two.
        const Outcome updated = Update(loaded, form, form.idref.isEmpty() ? ContactKey(form.accountNo, form.type) : form.idref, db);
        if (updated.kind == Outcome::Kind::NotFound) return SaveOutcome::Missing;
        // A missing row has been dealt with above, so any other refusal is reported as a change
        // made elsewhere.
        if (!updated.ok()) return SaveOutcome::ChangedElsewhere;
    }
    // Appends a new contact's row, or refreshes a changed one's.
    OstrevanBas::GetContacts(accountNo, form.type.trimmed());
    return newContact ? SaveOutcome::Inserted : SaveOutcome::Updated;
}

QString RecordName(const ContactForm &form) { return form.type.trimmed() + QLatin1Char(' ') + form.accountNo.trimmed(); }

std::optional<SaveMessage> MessageFor(SaveOutcome outcome, const QString &typeShown, const QString &record)
{
    const QString invalid = QStringLiteral("Invalid Entry");
    // There is no default branch, so a compiler can warn when a new outcome is not handled. The
    // third text names the box to focus and is empty where no single box is at fault.
    switch (outcome) {
    case SaveOutcome::NameEmpty:
        return SaveMessage{QStringLiteral("Account Name cannot be empty!"), invalid, QStringLiteral("txtAccountName")};
    case SaveOutcome::NumberEmpty:
        return SaveMessage{QStringLiteral("Account Number cannot be empty!"), invalid,
                           QStringLiteral("txtAccountNumber")};
    case SaveOutcome::CreditLimitNotNumeric:
        return SaveMessage{QStringLiteral("Credit Limit must be a numeric figure!"), invalid,
                           QStringLiteral("txtCreditLimit")};
    case SaveOutcome::BalanceNotNumeric:
        return SaveMessage{QStringLiteral("Balance should be numerical!"), invalid,
                           QStringLiteral("txtOutstandingBalance")};
    case SaveOutcome::Duplicate:
        return SaveMessage{QStringLiteral("This Account Number already exists.\r\nPlease create another."), invalid,
                           QStringLiteral("txtAccountNumber")};
    case SaveOutcome::Missing:
        return SaveMessage{QStringLiteral("For some reason this account does not exist!!\r\n"
                                          "Call Palterby, though you shouldn't be too hard on them.\r\n"
                                          "It was probably all your fault. Probably"),
                           QStringLiteral("Invalid Record"), QString()};
    case SaveOutcome::ChangedElsewhere: {
        // The wording is taken from WriteBack, and this is the only case that uses the record
        // name.
        const Outcome refused = WriteBack::ChangedElsewhereOutcome(record);
        return SaveMessage{refused.text, refused.title, QString()};
    }
    case SaveOutcome::Inserted:
        return SaveMessage{QStringLiteral("This ") + typeShown +
                               QStringLiteral(" has been successfully entered into database"),
                           QStringLiteral("Successful Entry"), QString()};
    // A plain update has no message and falls through to the empty result.
    case SaveOutcome::Updated: break;
    }
    return std::nullopt;
}

DeleteOutcome DeleteContact(const QString &idref, const QString &type)
{
    // The right is checked before the key, so a user without it gets NoRight even when the key is
    // empty.
    if (!MayDelete(type)) return DeleteOutcome::NoRight;
    if (idref.isEmpty()) return DeleteOutcome::NotFound;
    const int gone = Db::ExecCount(QStringLiteral("DELETE FROM Contacts WHERE IDREF = ?"), {idref});
    // The row may already have been gone when the statement ran; nothing was deleted then, and the
    // list is not rebuilt.
    if (gone == 0) return DeleteOutcome::NotFound;
    // The name lists and the proposal must no longer offer it.
    OstrevanBas::GetContacts();
    return DeleteOutcome::Deleted;
}

void SetSalesHandOver(SalesHandOverFn fn) { HandOver() = std::move(fn); }
const SalesHandOverFn &SalesHandOver() { return HandOver(); }

QDate PaymentDay(const QVariant &stored)
{
    const auto day = Dates::ReadStoredDay(stored);
    // The day is put back into stored form so it can be compared with EmptyDate as text. An
    // unreadable value and the placeholder date both give a null QDate, so callers need only test
    // isValid.
    return day && Dates::StoredDate(*day) != EmptyDate ? *day : QDate();
}

QString ShownPaymentDate(const QVariant &stored)
{
    const QDate day = PaymentDay(stored);
    return day.isValid() ? Dates::ShowDate(Dates::StoredDate(day)) : QString();
}

} // namespace Contacts
