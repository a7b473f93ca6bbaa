/*
 * Checks the contact rules from typed text to stored row: how names, numbers and keys are formed,
 * how an account number is proposed, and how saving, deleting and listing behave. The first tests
 * call plain functions with scripted random draws; the ContactsTest ones work on a database and
 * also watch the ContactList kept in memory, which has to follow the table. A row's key is its
 * account number joined to its type, so one number can serve several types. Updates need a
 * snapshot of the form taken before the edits, because only what differs from it is written over
 * the row.
 */
#include "contacts/ContactsBas.h"
#include "ContactsSupport.h"

#include <gtest/gtest.h>

using namespace Contacts;

// Typed text is put in capitals, and slashes, quotes, apostrophes and commas are dropped while
// inner spaces stay. A number is also cut to eight characters, so abcdefghi loses its i. The key
// trims both parts before joining them.
TEST(ContactsTyping, NameAndNumberTakeTheirStoredForms)
{
    EXPECT_EQ(AccountNameTyped(QStringLiteral("acme/uk \"ltd\"")), QStringLiteral("ACMEUK LTD"));
    EXPECT_EQ(AccountNameTyped(QStringLiteral("o'brien, j")), QStringLiteral("OBRIEN J"));
    EXPECT_EQ(AccountNumberTyped(QStringLiteral("ab12cd")), QStringLiteral("AB12CD"));
    EXPECT_EQ(AccountNumberTyped(QStringLiteral("abcdefghi")), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(ContactKey(QStringLiteral(" smithj01 "), QStringLiteral("Customer ")), QStringLiteral("SMITHJ01CUSTOMER"));
    EXPECT_EQ(ContactKey(QStringLiteral("ABC123"), Supplier), QStringLiteral("ABC123SUPPLIER"));
}

namespace {
// Hands out the given draws in turn (then 0), counting the calls.
struct ScriptedRandom {
    QList<int> draws;
    int calls = 0;
    // The returned function points back at this object, so the object must outlive it.
    RandomSource source()
    {
        return [this](int bound) {
            ++calls;
            const int d = draws.isEmpty() ? 0 : draws.takeFirst();
            // A scripted draw must be below the bound asked for; a larger one means the script
            // does not fit the number of endings left.
            EXPECT_LT(d, bound);
            return d;
        };
    }
};
} // namespace

// The proposal keeps the plain letters and digits of the name and cuts them to eight: J. SMITH &
// SONS LTD gives JSMITHSO. If that is known, the first six characters are kept and a drawn
// two-digit ending is added. The comparison is by exact case, so a known jsmithso does not count,
// and the accented letter in ÉCOLE is dropped, not replaced. A name with nothing usable gives an
// empty proposal, or a bare ending when the empty number is itself listed as known.
TEST(ContactsProposal, BuildsFromTheNameAndDrawsEndingsForKnownNumbers)
{
    struct Case {
        const char *name;
        QStringList known;
        QList<int> draws;
        const char *expected;
    };
    const QList<Case> cases = {
        {"J. SMITH & SONS LTD", {}, {}, "JSMITHSO"},
        // index 6 of the untried endings 01..99 is 07
        {"J. SMITH & SONS LTD", {QStringLiteral("JSMITHSO")}, {6}, "JSMITH07"},
        // 01 is known, so the next draw picks from what is left
        {"J. SMITH & SONS LTD", {QStringLiteral("JSMITHSO"), QStringLiteral("JSMITH01")}, {0, 0}, "JSMITH02"},
        {"ACME", {QStringLiteral("ACME")}, {41}, "ACME42"},
        {"123 MAIN STREET TRADERS", {}, {}, "123MAINS"},
        {"J. SMITH & SONS LTD", {QStringLiteral("jsmithso")}, {}, "JSMITHSO"},
        {"---", {}, {}, ""},
        {"---", {QString()}, {4}, "05"},
        {"ÉCOLE", {}, {}, "COLE"},
    };
    for (const Case &c : cases) {
        ScriptedRandom random{c.draws};
        EXPECT_EQ(ProposeAccountNumber(QString::fromUtf8(c.name), c.known, random.source()),
                  QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST(ContactsProposal, GivesUpAfterTryingEveryEndingOnce)
{
    QStringList known = {QStringLiteral("ACMELTD")};
    // Fills ACMELT01 to ACMELT99, so with ACMELTD itself taken no candidate is left.
    for (int n = 1; n <= 99; ++n) known << QStringLiteral("ACMELT%1").arg(n, 2, 10, QLatin1Char('0'));
    ScriptedRandom random;
    EXPECT_EQ(ProposeAccountNumber(QStringLiteral("ACME LTD"), known, random.source()), QString());
    // One draw for each of the 99 endings: a failed ending is removed before the next draw, so the
    // search must end. The result is then an empty number.
    EXPECT_EQ(random.calls, 99);
}

TEST_F(ContactsTest, ProposalKnowsEveryTypesNumbers)
{
    // The list of an empty table holds a blank row, which is no known number.
    ScriptedRandom none;
    // Were the blank row passed on as a known number, the proposal for --- would draw an ending,
    // as in the table of cases above. No draw at all shows that it was left out.
    EXPECT_EQ(ProposeAccountNumber(QStringLiteral("---"), KnownAccountNumbers(), none.source()), QString());
    EXPECT_EQ(none.calls, 0);
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), Supplier);
    // The only ACME on file is a supplier, yet the plain number is not offered. Index 41 of the
    // endings 01 to 99 is 42.
    ScriptedRandom random{{41}};
    EXPECT_EQ(ProposeAccountNumber(QStringLiteral("ACME"), KnownAccountNumbers(), random.source()),
              QStringLiteral("ACME42"));
}

// The boxes are checked in the order name, number, credit limit, balance, and the first failure is
// the one reported. The form with both amounts wrong therefore reports only the credit limit.
TEST_F(ContactsTest, ChecksTheBoxesInOrderAndWritesNothingOnAFailure)
{
    struct Case {
        ContactForm form;
        bool newContact;
        SaveOutcome expected;
    };
    ContactForm noName = NewForm(QString(), QString());
    ContactForm noNumber = NewForm(QStringLiteral("ACME"), QString());
    ContactForm badLimit = NewForm(QStringLiteral("ACME"), QStringLiteral("ACME"));
    badLimit.creditLimit = QStringLiteral("abc");
    badLimit.balance = QStringLiteral("x"); // not reached
    // An empty credit limit is not taken as zero. This case is an update, which shows that the
    // check comes before the question of whether the row exists.
    ContactForm emptyLimit = NewForm(QStringLiteral("ACME"), QStringLiteral("ACME"));
    emptyLimit.creditLimit.clear();
    // An empty balance is refused for a new contact, whereas an update may leave it empty when the
    // stored balance is Null.
    ContactForm noBalance = NewForm(QStringLiteral("ACME"), QStringLiteral("ACME"));
    noBalance.balance.clear();
    const QList<Case> cases = {
        {noName, true, SaveOutcome::NameEmpty},
        {noNumber, true, SaveOutcome::NumberEmpty},
        {badLimit, true, SaveOutcome::CreditLimitNotNumeric},
        {emptyLimit, false, SaveOutcome::CreditLimitNotNumeric},
        {noBalance, true, SaveOutcome::BalanceNotNumeric},
    };
    for (const Case &c : cases) EXPECT_EQ(SaveContact(c.form, c.newContact), c.expected);
    // None of the refused saves may leave a row behind.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Contacts")).toInt(), 0);
    EXPECT_EQ(MessageFor(SaveOutcome::NameEmpty, Customer)->focus, QStringLiteral("txtAccountName"));
    EXPECT_EQ(MessageFor(SaveOutcome::BalanceNotNumeric, Customer)->text, QStringLiteral("Balance should be numerical!"));
}

TEST_F(ContactsTest, NewContactWritesOnlyTheFilledBoxes)
{
    ContactForm f = NewForm(QStringLiteral("ACME LTD"), QStringLiteral("ACME"));
    // The thousands comma is accepted as part of a number, and the value is stored as 1500.
    f.creditLimit = QStringLiteral("1,500.00");
    f.street1 = QStringLiteral("12, Mill Lane");
    f.contactName = QStringLiteral("Smith, John");
    f.notes = QStringLiteral("pays \"late\", always");
    // Spaces alone still count as something typed: the column gets an empty string, while boxes
    // left untouched are stored as Null.
    f.website = QStringLiteral("   ");
    ASSERT_EQ(SaveContact(f, true), SaveOutcome::Inserted);

    const QVariantMap row = Row(QStringLiteral("ACMECUSTOMER"));
    EXPECT_EQ(row.value("Account_No").toString(), QStringLiteral("ACME"));
    EXPECT_EQ(row.value("VAT_Number").toString(), QStringLiteral("none"));
    EXPECT_EQ(row.value("Status").toString(), Customer);
    // This is the value that stands for no payment date.
    EXPECT_EQ(row.value("Last_Payment").toString(), QStringLiteral("1900-01-01"));
    EXPECT_EQ(row.value("Balance").toString(), QStringLiteral("0"));
    EXPECT_EQ(row.value("Credit_Limit").toString(), QStringLiteral("1500"));
    EXPECT_EQ(row.value("Street").toString(), QStringLiteral("12 Mill Lane"));
    EXPECT_EQ(row.value("Contact_Name").toString(), QStringLiteral("Smith John"));
    EXPECT_EQ(row.value("Notes").toString(), QStringLiteral("pays late always"));
    EXPECT_TRUE(row.value("www").toString().isEmpty() && !row.value("www").isNull());
    EXPECT_TRUE(row.value("Town").isNull());
    EXPECT_TRUE(row.value("Tax_Code").isNull());
    EXPECT_TRUE(row.value("Credit_Terms").isNull());

    ASSERT_EQ(OstrevanBas::ContactList.rowCount(), 1);
    // The arguments are column, then row. The list holds the cleaned text as stored, so the street
    // has lost its comma here too.
    EXPECT_EQ(OstrevanBas::ContactList.text(2, 0), QStringLiteral("ACME"));
    EXPECT_EQ(OstrevanBas::ContactList.text(3, 0), QStringLiteral("12 Mill Lane"));
}

TEST_F(ContactsTest, ContactListFollowsInsertUpdateAndDelete)
{
    // Needed for the delete at the end; the saves in the other tests work without signing in.
    SignIn(OstrevanBas::Right::Customer);
    // A supplier with the same number, so that a list change matched on the number alone would
    // also hit the wrong row.
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), Supplier, {{QStringLiteral("Town"), QStringLiteral("York")}});
    ContactForm f = NewForm(QStringLiteral("ACME"), QStringLiteral("ACME"));
    f.town = QStringLiteral("Leeds");
    f.taxCode = QStringLiteral("T1");
    ASSERT_EQ(SaveContact(f, true), SaveOutcome::Inserted);
    EXPECT_EQ(OstrevanBas::ContactList.rowCount(), 2);
    EXPECT_EQ(ListRow(QStringLiteral("ACMECUSTOMER")).value(5).toString(), QStringLiteral("Leeds"));
    EXPECT_EQ(ListRow(QStringLiteral("ACMECUSTOMER")).value(12).toString(), QStringLiteral("T1"));

    f.idref = QStringLiteral("ACMECUSTOMER");
    // Taken before the town is edited: the save compares the form with this snapshot to find what
    // the user changed.
    const Loaded<ContactForm> filled = FilledWith(f);
    f.town = QStringLiteral("Hull");
    ASSERT_EQ(SaveContact(f, false, filled), SaveOutcome::Updated);
    // The update replaces the row in the list, so the count stays at two and the supplier's town
    // is untouched.
    EXPECT_EQ(OstrevanBas::ContactList.rowCount(), 2);
    EXPECT_EQ(ListRow(QStringLiteral("ACMECUSTOMER")).value(5).toString(), QStringLiteral("Hull"));
    EXPECT_EQ(ListRow(QStringLiteral("ACMESUPPLIER")).value(5).toString(), QStringLiteral("York"));

    ASSERT_EQ(DeleteContact(QStringLiteral("ACMECUSTOMER"), Customer), DeleteOutcome::Deleted);
    EXPECT_TRUE(ListRow(QStringLiteral("ACMECUSTOMER")).isEmpty());
    EXPECT_FALSE(ListRow(QStringLiteral("ACMESUPPLIER")).isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(ContactsTest, WebAndMailAddressesKeepTheirSlashesOnInsertAndUpdate)
{
    SignIn(OstrevanBas::Right::Customer);
    ContactForm f = NewForm(QStringLiteral("ACME"), QStringLiteral("ACME"));
    f.website = QStringLiteral("http://acme.example/shop");
    f.email = QStringLiteral("sales/uk@acme.example");
    f.town = QStringLiteral("York/Leeds");
    // Reads the row afresh at each call, so the same checks serve after the insert and after the
    // update.
    const auto stored = [] {
        return Db::FirstRow(QStringLiteral("SELECT www, Email, Town FROM Contacts WHERE IDREF = 'ACMECUSTOMER'"));
    };
    ASSERT_EQ(SaveContact(f, true), SaveOutcome::Inserted);
    EXPECT_EQ(stored()->value(QStringLiteral("www")).toString(), QStringLiteral("http://acme.example/shop"));
    EXPECT_EQ(stored()->value(QStringLiteral("Email")).toString(), QStringLiteral("sales/uk@acme.example"));

    f.idref = QStringLiteral("ACMECUSTOMER");
    const Loaded<ContactForm> filled = FilledWith(f);
    // Apostrophes are still removed from a web address; only its slashes are spared.
    f.website = QStringLiteral("'https://acme.example/new'");
    ASSERT_EQ(SaveContact(f, false, filled), SaveOutcome::Updated);
    EXPECT_EQ(stored()->value(QStringLiteral("www")).toString(), QStringLiteral("https://acme.example/new"));
    EXPECT_EQ(stored()->value(QStringLiteral("Email")).toString(), QStringLiteral("sales/uk@acme.example"));
    // The other boxes are cleaned as before.
    EXPECT_EQ(stored()->value(QStringLiteral("Town")).toString(), QStringLiteral("YorkLeeds"));
}

// Only number and type together must be unique: the supplier and the customer SMITHJ01 can both be
// saved. The second customer is refused even though its name differs, and the first one's name
// stays as it was.
TEST_F(ContactsTest, AnAccountNumberIsTakenOncePerType)
{
    ASSERT_EQ(SaveContact(NewForm(QStringLiteral("SMITH J"), QStringLiteral("SMITHJ01"), Supplier), true),
              SaveOutcome::Inserted);
    EXPECT_EQ(SaveContact(NewForm(QStringLiteral("SMITH J"), QStringLiteral("SMITHJ01")), true), SaveOutcome::Inserted);
    EXPECT_EQ(SaveContact(NewForm(QStringLiteral("OTHER"), QStringLiteral("SMITHJ01")), true), SaveOutcome::Duplicate);
    EXPECT_EQ(Row(QStringLiteral("SMITHJ01CUSTOMER")).value("Account_Name").toString(), QStringLiteral("SMITH J"));
    EXPECT_EQ(MessageFor(SaveOutcome::Duplicate, Customer)->text,
              QStringLiteral("This Account Number already exists.\r\nPlease create another."));
}

TEST_F(ContactsTest, TheKeyRefusesASecondWorkstationsRowOfTheSameNumber)
{
    QSqlDatabase other = secondWorkstation();
    // Written straight to the table through another connection, so this program's ContactList
    // knows nothing of it. The refusal has to come from the table, not from a look at the list.
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status) VALUES (?,?,?,?)"),
             {QStringLiteral("ACMECUSTOMER"), QStringLiteral("ACME"), QStringLiteral("FIRST"), Customer}, other);
    // The number is typed in small letters, but the key is built in capitals and so meets the
    // stored ACMECUSTOMER.
    EXPECT_EQ(SaveContact(NewForm(QStringLiteral("SECOND"), QStringLiteral("acme")), true), SaveOutcome::Duplicate);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Contacts")).toInt(), 1);
    // A refused insert must not be added to the list either.
    EXPECT_TRUE(ListRow(QStringLiteral("ACMECUSTOMER")).isEmpty());
}

TEST_F(ContactsTest, UpdateKeepsOtherWorkstationsBalanceAndPaymentDate)
{
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), Customer,
               {{QStringLiteral("Balance"), QStringLiteral("100")},
                {QStringLiteral("Last_Payment"), QStringLiteral("2026-01-05")},
                {QStringLiteral("Contact_Name"), QStringLiteral("Jo")}});
    ContactForm f = NewForm(QStringLiteral("ACME"), QStringLiteral("ACME"));
    // The stored text is 100 and the form says 100.00. The save must not take that difference in
    // form for an edit, or it would write the old balance back.
    f.balance = QStringLiteral("100.00"); // what the window showed
    f.lastPayment = QDate(2026, 1, 5);
    f.contactName = QStringLiteral("Jo");
    f.vatNumber.clear();
    // From here on, changes to the form count as the user's edits. Balance and payment date are
    // left alone, so the save must not write them.
    Loaded<ContactForm> filled = FilledWith(f);
    f.contactName = QStringLiteral("Smith, John");
    f.vatNumber = QStringLiteral("GB123");
    f.accountRefName = QStringLiteral("ACME REF");
    f.street1 = QStringLiteral("12, Mill Lane");

    // Meanwhile despatch at another workstation lowers the balance and a payment is marked.
    QSqlDatabase other = secondWorkstation();
    Db::Exec(QStringLiteral("UPDATE Contacts SET Balance = '40', Last_Payment = '2026-02-01' WHERE IDREF = ?"),
             {QStringLiteral("ACMECUSTOMER")}, other);

    ASSERT_EQ(SaveContact(f, false, filled), SaveOutcome::Updated);
    QVariantMap row = Row(QStringLiteral("ACMECUSTOMER"));
    // Writing every box would have put back 100 and 5 January, undoing the other workstation's
    // work.
    EXPECT_EQ(row.value("Balance").toString(), QStringLiteral("40"));
    EXPECT_EQ(row.value("Last_Payment").toString(), QStringLiteral("2026-02-01"));
    // An update keeps the comma in a contact name, though an insert removes it. The street loses
    // its comma in both.
    EXPECT_EQ(row.value("Contact_Name").toString(), QStringLiteral("Smith, John"));
    EXPECT_EQ(row.value("Street").toString(), QStringLiteral("12 Mill Lane"));
    EXPECT_EQ(row.value("VAT_Number").toString(), QStringLiteral("GB123"));
    EXPECT_EQ(row.value("Account_Ref_Name").toString(), QStringLiteral("ACME REF"));

    // A date the user picked is written; an empty box stores the empty date.
    f.lastPayment = QDate(2026, 2, 1); // the window opened again
    filled = FilledWith(f);
    // A picked date is marked by this flag as well as by its value.
    f.lastPaymentChanged = true;
    f.lastPayment = QDate(2026, 3, 3);
    ASSERT_EQ(SaveContact(f, false, filled), SaveOutcome::Updated);
    EXPECT_EQ(Row(QStringLiteral("ACMECUSTOMER")).value("Last_Payment").toString(), QStringLiteral("2026-03-03"));
    filled = FilledWith(f);
    // An invalid date stands for an emptied box. The flag is still set from the previous save.
    f.lastPayment = QDate();
    ASSERT_EQ(SaveContact(f, false, filled), SaveOutcome::Updated);
    EXPECT_EQ(Row(QStringLiteral("ACMECUSTOMER")).value("Last_Payment").toString(), QStringLiteral("1900-01-01"));
}

TEST_F(ContactsTest, UpdateOfANullBalanceSavesAndAMissingRowIsReported)
{
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), Customer);
    ContactForm f = NewForm(QStringLiteral("ACME"), QStringLiteral("ACME"));
    f.balance.clear(); // a Null balance shows an empty box
    f.vatNumber.clear();
    // The balance is empty in both the snapshot and the form, so it counts as unchanged: the save
    // goes through and the column stays Null instead of becoming zero.
    const Loaded<ContactForm> filled = FilledWith(f);
    f.town = QStringLiteral("Leeds");
    EXPECT_EQ(SaveContact(f, false, filled), SaveOutcome::Updated);
    EXPECT_EQ(Row(QStringLiteral("ACMECUSTOMER")).value("Town").toString(), QStringLiteral("Leeds"));
    EXPECT_TRUE(Row(QStringLiteral("ACMECUSTOMER")).value("Balance").isNull());

    // The key now points at ACMESUPPLIER, which has no row. The update reports this and does not
    // insert one.
    f.type = Supplier;
    EXPECT_EQ(SaveContact(f, false, filled), SaveOutcome::Missing);
    EXPECT_EQ(SaveContact(f, false), SaveOutcome::Missing); // nothing filled to save over
    EXPECT_EQ(MessageFor(SaveOutcome::Missing, Supplier)->title, QStringLiteral("Invalid Record"));
}

TEST_F(ContactsTest, DeleteNeedsTheTypesRightAndSaysWhetherARowWent)
{
    struct Case {
        int rights;
        bool admin;
        QString type;
        DeleteOutcome expected;
    };
    // The cases run in order on the same rows. The first refusal happens while the customer
    // exists, the third deletes it, and the fourth, which repeats the third, finds nothing. An
    // administrator needs no right for the type.
    const QList<Case> cases = {
        {OstrevanBas::Right::Supplier, false, Customer, DeleteOutcome::NoRight},
        {0, false, Prospect, DeleteOutcome::NoRight},
        {OstrevanBas::Right::Customer, false, Customer, DeleteOutcome::Deleted},
        {OstrevanBas::Right::Customer, false, Customer, DeleteOutcome::NotFound},
        {OstrevanBas::Right::Prospect, false, Prospect, DeleteOutcome::Deleted},
        {0, true, Supplier, DeleteOutcome::Deleted},
    };
    for (const QString &type : Types) AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), type);
    for (const Case &c : cases) {
        SignIn(c.rights, c.admin);
        // The key is built from a number in small letters and still finds the stored row.
        EXPECT_EQ(DeleteContact(ContactKey(QStringLiteral("acme"), c.type), c.type), c.expected)
            << c.type.toStdString();
    }
    // One successful delete for each type has emptied the table, so the refusals cannot have been
    // deletes reported wrongly.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Contacts")).toInt(), 0);

    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), Customer);
    // With nobody signed in there is no right to delete, and the row must still be there.
    OstrevanBas::ClearSignedInUser();
    EXPECT_EQ(DeleteContact(QStringLiteral("ACMECUSTOMER"), Customer), DeleteOutcome::NoRight);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Contacts")).toInt(), 1);
}

TEST_F(ContactsTest, ListIsNarrowedByTheNamesBeginningWithDatabaseWildcards)
{
    for (const char *name : {"SMITH J", "SMYTHE", "O'NEIL", "ASMITH", "S_Y LTD"})
        AddContact(QString::fromLatin1(name).left(6).remove(QLatin1Char('\'')), QString::fromLatin1(name), Customer);
    // Begins with SM as well, but is a supplier and so must not appear in the customer lists
    // below.
    AddContact(QStringLiteral("SMSUP"), QStringLiteral("SMITH SUPPLIES"), Supplier);
    auto names = [](const QString &filter) {
        QStringList out;
        for (const QVariantMap &r : ListContacts(Customer, filter)) out << r.value("Account_Name").toString();
        // Sorted here so that the comparisons do not depend on the order in which the rows come
        // back.
        out.sort();
        return out;
    };
    EXPECT_EQ(names(QStringLiteral("SM")), (QStringList{"SMITH J", "SMYTHE"}));
    // The filter is trimmed and ignores case. An empty filter, as in the next check, lists all
    // five customers.
    EXPECT_EQ(names(QStringLiteral(" sm ")), (QStringList{"SMITH J", "SMYTHE"}));
    EXPECT_EQ(names(QString()).size(), 5);
    EXPECT_EQ(names(QStringLiteral("O'N")), (QStringList{"O'NEIL"}));
    // The underscore matches any one character, so S_Y finds SMYTHE as well as the name that
    // really contains it. In the same way a leading percent sign lets SMITH match further into the
    // name.
    EXPECT_EQ(names(QStringLiteral("S_Y")), (QStringList{"SMYTHE", "S_Y LTD"}));
    EXPECT_EQ(names(QStringLiteral("%SMITH")), (QStringList{"ASMITH", "SMITH J"}));
    // The quote is matched as ordinary text and does not end the SQL string, so the filter simply
    // finds no names.
    EXPECT_EQ(names(QStringLiteral("X')--")), QStringList());
    EXPECT_EQ(ListContacts(Customer, QString()).first().keys().size(), 8);
}
