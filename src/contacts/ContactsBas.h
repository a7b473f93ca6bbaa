#pragma once
// Contacts: customers, suppliers and prospects. Account names and numbers, the
// contact key, the proposed account number, loading, saving and deleting a contact
// and the contacts list query. Plain functions; the windows call them.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "core/Helpers.h"
#include "core/WriteBack.h"

namespace Contacts {

inline const QString Customer = QStringLiteral("Customer");
inline const QString Supplier = QStringLiteral("Supplier");
inline const QString Prospect = QStringLiteral("Prospect");
inline const QStringList Types = {Customer, Supplier, Prospect};

// Set while the record window is open for a new contact; the openings set it
// before the window loads.
inline bool NewContact = false;

using OstrevanBas::StripCommas;
using OstrevanBas::StripQuotes;

// Text helpers of the stored forms.
QString Cleaned(const QString &text);       // commas and quotes dropped, trimmed
QString QuoteCleaned(const QString &text);  // quotes dropped, trimmed

// The typed forms of the name and number boxes.
QString AccountNameTyped(const QString &text);
inline constexpr int AccountNumberMaxLength = 8;
QString AccountNumberTyped(const QString &text);

// IDREF: the trimmed account number followed by the trimmed type, both upper case.
QString ContactKey(const QString &accountNo, const QString &type);

// Returns a whole number from 0 to bound - 1.
using RandomSource = std::function<int(int bound)>;
RandomSource DefaultRandom();

// The account number proposed for a name: up to 8 letters and digits of it; when
// that is known, its first 6 followed by two digits from 01 to 99, each ending
// tried once at most. Empty when every ending is known.
QString ProposeAccountNumber(const QString &name, const QStringList &known, const RandomSource &random);
// The account numbers of every row of ContactList.
QStringList KnownAccountNumbers();

// The right bit that lets a user work on contacts of the type (0 for an unknown type).
int RightFor(const QString &type);
bool MayDelete(const QString &type);

// The contacts row with that key, every column.
std::optional<QVariantMap> LoadContact(const QString &idref);

// The eight list columns of the type's contacts whose name begins with the filter
// (the database's pattern match: % and _ in the filter act as wildcards).
inline const QStringList ListColumns = {QStringLiteral("Account_No"),   QStringLiteral("Account_Name"),
                                        QStringLiteral("Contact_Name"), QStringLiteral("Phone_No"),
                                        QStringLiteral("Phone_No_2"),   QStringLiteral("Email"),
                                        QStringLiteral("Last_Payment"), QStringLiteral("Balance")};
QList<QVariantMap> ListContacts(const QString &type, const QString &nameFilter);

// A stored last-payment date: its day, none for the date that stands for no payment
// (1 January 1900); shown dd/MM/yyyy, or empty.
QDate PaymentDay(const QVariant &stored);
QString ShownPaymentDate(const QVariant &stored);

// What the record window's boxes hold.
struct ContactForm {
    QString type;
    QString accountName, accountNo, vatNumber;
    QString street1, street2, town, county, country, postCode;
    QString contactName, telephone, mobile, fax, contactName2, telephone2, email, website;
    QString notes, creditTerms, creditLimit, accountRefName, taxCode, balance;
    QDate lastPayment;              // null: the box is empty
    bool lastPaymentChanged = false; // an update writes the date only when the user changed it
    QString idref;                   // the key the window loaded; an update writes only that row
};

enum class SaveOutcome {
    Inserted,
    Updated,
    NameEmpty,
    NumberEmpty,
    CreditLimitNotNumeric,
    BalanceNotNumeric,
    Duplicate,
    Missing,
    ChangedElsewhere, // a box the user changed was changed at another workstation: nothing written
};

// Checks the boxes, then inserts (newContact) or updates the contact's row: an update
// writes only the boxes changed since `loaded`, each only while it still holds what the
// window was filled with. Only database failures throw. ContactList is re-read for the
// contact after a write.
SaveOutcome SaveContact(const ContactForm &form, bool newContact, const Loaded<ContactForm> &loaded = {},
                        QSqlDatabase db = Db::ControlCN());
// How a refused save names the contact: "Customer ACME".
QString RecordName(const ContactForm &form);
// The message, title and box to focus for the outcomes that leave the window open.
struct SaveMessage {
    QString text, title, focus;
};
std::optional<SaveMessage> MessageFor(SaveOutcome outcome, const QString &typeShown, const QString &record = {});

enum class DeleteOutcome { Deleted, NotFound, NoRight };
// Deletes the row with that key when the signed-in user may delete contacts of the
// type; ContactList is rebuilt after a row went.
DeleteOutcome DeleteContact(const QString &idref, const QString &type);

// The sales order window fills this in; Save calls it with a new customer's trimmed
// account number and name when the sales order window opened the record window.
using SalesHandOverFn = std::function<void(const QString &accountNo, const QString &accountName)>;
void SetSalesHandOver(SalesHandOverFn fn);
const SalesHandOverFn &SalesHandOver();

} // namespace Contacts
