#include "accountslink/LedgerFixture.h"

#include "accountslink/SageImport.h"
#include "accountslink/ui/AccountsLinkOpeners.h"
#include "accountslink/ui/frmSageContacts.h"
#include "data/Database.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace AccountsLink;

namespace {

QVariantMap ledgerRow(const char *ref, const char *name, double balance = 0, double limit = 0)
{
    return {{QStringLiteral("ACCOUNT_REF"), QString::fromLatin1(ref)},
            {QStringLiteral("NAME"), name ? QVariant(QString::fromLatin1(name)) : QVariant()},
            {QStringLiteral("BALANCE"), balance},
            {QStringLiteral("CREDIT_LIMIT"), limit}};
}

// Replaces the ODBC reader for the life of the object.
struct ScopedReader {
    explicit ScopedReader(LedgerReader r) : previous(SetLedgerReader(std::move(r))) {}
    ~ScopedReader() { SetLedgerReader(std::move(previous)); }
    LedgerReader previous;
};

} // namespace

TEST_F(LedgerTest, CustomerLedgerComesInThroughTheDataSource)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    QVariantMap row = ledgerRow(" acc001 ", "  Acme Ltd ", 250, 1234.56);
    row.insert(QStringLiteral("ADDRESS_1"), QStringLiteral("  1 O'Brien/St \"A\""));
    row.insert(QStringLiteral("ADDRESS_2"), QStringLiteral(" Mill \"Lane\" "));
    row.insert(QStringLiteral("E_MAIL"), QStringLiteral(" a'b@x.example "));
    row.insert(QStringLiteral("VAT_REG_NUMBER"), QStringLiteral(" GB/1'2 "));
    row.insert(QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("2006-01-05 00:00:00"));
    row.insert(QStringLiteral("TERMS"), QStringLiteral(" 30 DAYS"));
    row.insert(QStringLiteral("DEF_TAX_CODE"), QStringLiteral("T1"));
    addLedgerRow(QStringLiteral("SALES_LEDGER"), row);
    addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("B2", nullptr, -10.5, 0));

    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    const QVariantMap c = contact(QStringLiteral("ACC001CUSTOMER"));
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.value("Account_No").toString(), QStringLiteral("acc001"));
    EXPECT_EQ(c.value("Account_Name").toString(), QStringLiteral("Acme Ltd"));
    EXPECT_EQ(c.value("VAT_Number").toString(), QStringLiteral("GB/1'2"));
    EXPECT_EQ(c.value("Street").toString(), QStringLiteral("  1 OBrienSt A"));
    EXPECT_EQ(c.value("Street_1").toString(), QStringLiteral("Mill Lane"));
    EXPECT_EQ(c.value("Email").toString(), QStringLiteral("ab@x.example"));
    EXPECT_EQ(c.value("Town").toString(), QString());
    EXPECT_EQ(c.value("Status").toString(), QStringLiteral("Customer"));
    EXPECT_EQ(c.value("Last_Payment").toString(), QStringLiteral("2006-01-05"));
    EXPECT_EQ(c.value("Balance").toString(), QStringLiteral("250"));
    EXPECT_EQ(c.value("Credit_Limit").toString(), QStringLiteral("1234.56"));
    EXPECT_EQ(c.value("Credit_Terms").toString(), QStringLiteral(" 30 DAYS"));
    EXPECT_EQ(c.value("Tax_Code").toString(), QStringLiteral("T1"));
    const QVariantMap b = contact(QStringLiteral("B2CUSTOMER"));
    EXPECT_EQ(b.value("Account_Name").toString(), QStringLiteral("B2"));
    EXPECT_EQ(b.value("Balance").toString(), QStringLiteral("-10.5"));

    // A second import overwrites the ledger's columns and keeps the others.
    Db::Exec(QStringLiteral("UPDATE contacts SET Country = 'UK', Mobile = '07', Notes = 'n', Account_Ref_Name = 'r', "
                            "Balance = '1', Town = 'Old' WHERE IDREF = 'ACC001CUSTOMER'"));
    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    EXPECT_EQ(contactCount(), 2);
    const QVariantMap again = contact(QStringLiteral("ACC001CUSTOMER"));
    EXPECT_EQ(again.value("Balance").toString(), QStringLiteral("250"));
    EXPECT_EQ(again.value("Town").toString(), QString());
    for (const char *kept : {"Country", "Mobile", "Notes", "Account_Ref_Name"})
        EXPECT_FALSE(again.value(QLatin1String(kept)).toString().isEmpty()) << kept;
}

TEST_F(LedgerTest, SupplierOfTheSameNumberIsAContactOfItsOwn)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("X1", "Cust"));
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), ledgerRow("X1", "Supp"));
    AccountsLinkUi::RunLedgerImport(Ledger::Suppliers);
    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    EXPECT_EQ(contact(QStringLiteral("X1SUPPLIER")).value("Account_Name").toString(), QStringLiteral("Supp"));
    EXPECT_EQ(contact(QStringLiteral("X1CUSTOMER")).value("Account_Name").toString(), QStringLiteral("Cust"));
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LedgerTest, ConnectionFailuresAreExplainedPerImport)
{
    setDataSource(QStringLiteral("NoSuch"));
    AccountsLinkUi::RunLedgerImport(Ledger::Suppliers);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.at(0).text,
              QStringLiteral("The Sage ODBC name is incorrect.\r\n"
                             "Check Start menu; Programs; Administrative Tools; Data Sources (ODBC)\r\n"
                             "and check the name of the Sage ODBC connector under the System DSN tab corresponds with the name set\r\n"
                             "in Ostrevan Settings, Data tab."));
    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_TRUE(seams->messages.at(1).text.startsWith(QStringLiteral("Error in SageImport.GetSageCustomers2 : ")))
        << seams->messages.at(1).text.toStdString();
    EXPECT_EQ(contactCount(), 0);

    ScopedReader refused([](Ledger, const QString &) -> QList<QVariantMap> {
        throw LedgerError(LedgerFailure::LoginRefused, LoginRefusedError, QStringLiteral("refused"));
    });
    seams->clear();
    AccountsLinkUi::RunLedgerImport(Ledger::Suppliers);
    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    ASSERT_EQ(seams->messages.size(), 2);
    for (const ShownMessage &m : seams->messages) {
        EXPECT_EQ(m.text, QStringLiteral("Username or password was incorrect!"));
        EXPECT_EQ(m.title, QStringLiteral("Connect Error"));
        EXPECT_EQ(m.icon, Seams::Icon::Exclamation);
    }
}

TEST_F(LedgerTest, ANullBalanceStopsTheImportBeforeAnyWrite)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), ledgerRow("S1", "Good"));
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), {{QStringLiteral("ACCOUNT_REF"), QStringLiteral("S2")},
                                                     {QStringLiteral("CREDIT_LIMIT"), 5}});
    AccountsLinkUi::RunLedgerImport(Ledger::Suppliers);
    EXPECT_EQ(contactCount(), 0);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error 94 : ")));
    EXPECT_TRUE(seams->lastMessage().endsWith(QStringLiteral(" - Occurring in GetSageSuppliers2 Module")));
}

// Each row beside a good one, through the data source: a refused account writes
// nothing and is named in the one message.
TEST_F(LedgerTest, OnlyAmountsWithinRangeComeIn)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    // A column without a type hands over whatever the ledger holds.
    execOnLedger(QStringLiteral("DROP TABLE SALES_LEDGER"));
    execOnLedger(QStringLiteral("CREATE TABLE SALES_LEDGER (ACCOUNT_REF TEXT, NAME TEXT, BALANCE, CREDIT_LIMIT DOUBLE)"));
    const struct { QVariant balance; const char *stored; int refusal; } cases[] = {
        {QStringLiteral(" 12.50 "), "12.5", 0},
        {QVariant(99999999999999.5), "99999999999999.5", 0},
        {QStringLiteral("abc"), nullptr, ErrorNumber::TypeMismatch},
        {QStringLiteral("nan"), nullptr, ErrorNumber::TypeMismatch},
        {QVariant(1e300), nullptr, ErrorNumber::Overflow},
        {QStringLiteral("99999999999999999999"), nullptr, ErrorNumber::Overflow},
        {QVariant(100000000000000.0), nullptr, ErrorNumber::Overflow},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.balance.toString().toStdString());
        execOnLedger(QStringLiteral("DELETE FROM SALES_LEDGER"));
        Db::Exec(QStringLiteral("DELETE FROM contacts"));
        QVariantMap row = ledgerRow("ODD1", "Odd");
        row.insert(QStringLiteral("BALANCE"), c.balance);
        addLedgerRow(QStringLiteral("SALES_LEDGER"), row);
        addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("GOOD", "Good"));
        seams->clear();
        AccountsLinkUi::RunLedgerImport(Ledger::Customers);
        if (!c.refusal) {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            EXPECT_EQ(contact(QStringLiteral("ODD1CUSTOMER")).value("Balance").toString(), QString::fromLatin1(c.stored));
            continue;
        }
        EXPECT_EQ(contactCount(), 0);
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in SageImport.GetSageCustomers2 : %1 : ").arg(c.refusal)))
            << seams->lastMessage().toStdString();
        EXPECT_TRUE(seams->lastMessage().contains(QStringLiteral("BALANCE of account ODD1"))) << seams->lastMessage().toStdString();
    }
}

TEST_F(LedgerTest, AnAccountWithoutReferenceOrWithAnUnreadableDateIsRefused)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    QVariantMap dayFirst = ledgerRow("D1", "Day First");
    dayFirst.insert(QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("14/06/2005"));
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), dayFirst);
    AccountsLinkUi::RunLedgerImport(Ledger::Suppliers);
    ASSERT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(contact(QStringLiteral("D1SUPPLIER")).value("Last_Payment").toString(), QStringLiteral("2005-06-14"));

    QVariantMap noDate = ledgerRow("D2", "No Date");
    noDate.insert(QStringLiteral("LAST_PAYMENT_DATE"), QStringLiteral("last Tuesday"));
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), noDate);
    AccountsLinkUi::RunLedgerImport(Ledger::Suppliers);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error 13 : "))) << seams->lastMessage().toStdString();
    EXPECT_TRUE(seams->lastMessage().contains(QStringLiteral("LAST_PAYMENT_DATE of account D2")));
    EXPECT_TRUE(contact(QStringLiteral("D2SUPPLIER")).isEmpty());

    seams->clear();
    addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("C1", "Fine"));
    QVariantMap noRef = ledgerRow("", "Nameless Ref");
    noRef.insert(QStringLiteral("ACCOUNT_REF"), QVariant());
    addLedgerRow(QStringLiteral("SALES_LEDGER"), noRef);
    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().contains(QStringLiteral("ACCOUNT_REF of the account named \"Nameless Ref\"")))
        << seams->lastMessage().toStdString();
    EXPECT_TRUE(contact(QStringLiteral("C1CUSTOMER")).isEmpty());
    EXPECT_TRUE(contact(QStringLiteral("CUSTOMER")).isEmpty());
    EXPECT_THROW(ImportAccountByName(Ledger::Customers, QStringLiteral("Nameless Ref")), AppError);
    EXPECT_EQ(contactCount(), 1);
}

TEST_F(LedgerTest, ARenamedDataSourceIsReadAtTheNextImport)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("ONE", "First"));
    addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("TWO", "Second"), secondLedger());
    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    setDataSource(QStringLiteral("Acc Ledger 2"));
    AccountsLinkUi::RunLedgerImport(Ledger::Customers);
    EXPECT_FALSE(contact(QStringLiteral("ONECUSTOMER")).isEmpty());
    EXPECT_FALSE(contact(QStringLiteral("TWOCUSTOMER")).isEmpty());
    // A name of blanks is used as it stands (and is no data source here).
    setDataSource(QStringLiteral("  "));
    EXPECT_EQ(ConnectedName(), QStringLiteral("  "));
}

TEST_F(LedgerTest, SelectiveImportKeepsTheLedgersTextsAndNulls)
{
    QVariantMap row = ledgerRow("C9 ", " Nine ", 12.5, 0);
    row.insert(QStringLiteral("ADDRESS_1"), QStringLiteral(" 2 O'Hara St "));
    row.insert(QStringLiteral("TERMS"), QStringLiteral(" 30 DAYS "));
    row.insert(QStringLiteral("DEF_TAX_CODE"), QStringLiteral("T9"));
    row.insert(QStringLiteral("TELEPHONE"), QVariant());
    ScopedReader reader([row](Ledger, const QString &) { return QList<QVariantMap>{row, row}; });
    ASSERT_TRUE(ImportAccountByName(Ledger::Customers, QStringLiteral("Nine")));
    QVariantMap c = contact(QStringLiteral("C9CUSTOMER"));
    EXPECT_EQ(c.value("Street").toString(), QStringLiteral(" 2 O'Hara St "));
    EXPECT_EQ(c.value("Credit_Terms").toString(), QStringLiteral(" 30 DAYS "));
    EXPECT_TRUE(c.value("Phone_No").isNull());
    EXPECT_TRUE(c.value("Tax_Code").isNull());
    EXPECT_EQ(c.value("Balance").toString(), QStringLiteral("12.5"));
    // An existing customer is trimmed; its tax code stays.
    Db::Exec(QStringLiteral("UPDATE contacts SET Tax_Code = 'T0', Country = 'UK' WHERE IDREF = 'C9CUSTOMER'"));
    ASSERT_TRUE(ImportAccountByName(Ledger::Customers, QStringLiteral(" Nine ")));
    c = contact(QStringLiteral("C9CUSTOMER"));
    EXPECT_EQ(c.value("Street").toString(), QStringLiteral("2 O'Hara St"));
    EXPECT_EQ(c.value("Tax_Code").toString(), QStringLiteral("T0"));
    EXPECT_EQ(c.value("Country").toString(), QStringLiteral("UK"));
    EXPECT_EQ(contactCount(), 1);
    EXPECT_FALSE(ImportAccountByName(Ledger::Customers, QStringLiteral("Nobody")));
}

TEST_F(LedgerTest, SelectiveWindowListsEitherLedgerAndImportsTheChoice)
{
    setDataSource(QStringLiteral("Acc Ledger"));
    addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("A1", "Same"));
    addLedgerRow(QStringLiteral("SALES_LEDGER"), ledgerRow("A2", "Same"));
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), ledgerRow("P1", "Parts Co"));
    addLedgerRow(QStringLiteral("PURCHASE_LEDGER"), ledgerRow("P0", ""));
    frmSageContacts *w = frmSageContacts::Show();
    w->cbtImport->click(); // nothing listed yet
    EXPECT_EQ(contactCount(), 0);
    w->cbtSwitch->click();
    EXPECT_EQ(w->lstContacts->count(), 2);
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Customer"));
    EXPECT_EQ(w->cbtSwitch->text(), QStringLiteral("Supplier"));
    w->lstContacts->setCurrentRow(1);
    w->cbtImport->click();
    EXPECT_FALSE(contact(QStringLiteral("A1CUSTOMER")).isEmpty()); // the first of that name
    EXPECT_TRUE(contact(QStringLiteral("A2CUSTOMER")).isEmpty());
    w->cbtSwitch->click();
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Supplier"));
    EXPECT_EQ(w->cbtSwitch->text(), QStringLiteral("Customer"));
    ASSERT_EQ(w->lstContacts->count(), 2);
    w->lstContacts->setCurrentRow(-1);
    w->cbtImport->click(); // nothing chosen: the account of the empty name stays out
    EXPECT_TRUE(contact(QStringLiteral("P0SUPPLIER")).isEmpty());
    w->lstContacts->setCurrentRow(0);
    w->cbtImport->click();
    EXPECT_EQ(contact(QStringLiteral("P1SUPPLIER")).value("Status").toString(), QStringLiteral("Supplier"));
    w->cbtClose->click();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
}
