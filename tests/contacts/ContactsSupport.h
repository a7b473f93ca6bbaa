#pragma once
// Contacts rows and the signed-in user for the contacts tests.
#include "contacts/ContactsBas.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

class ContactsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        OstrevanBas::ContactList.clear(15);
        OstrevanBas::TaxCodeList.clear(2);
        OstrevanBas::TaxCodeList.appendRow({QStringLiteral("T0"), QStringLiteral("0")});
        OstrevanBas::TaxCodeList.appendRow({QStringLiteral("T1"), QStringLiteral("17.5")});
        Contacts::NewContact = false;
        Contacts::SetSalesHandOver({});
    }

    static void SignIn(int rights, bool admin = false)
    {
        OstrevanBas::CurrentUser = QStringLiteral("anne");
        OstrevanBas::UserRights = rights;
        OstrevanBas::IsAdmin = admin;
    }

    // A stored contact; extra columns as name -> value. Also put into ContactList,
    // as the start-up load would.
    static void AddContact(const QString &accountNo, const QString &name, const QString &type,
                           const QVariantMap &extra = {})
    {
        QVariantMap row = extra;
        row[QStringLiteral("Account_No")] = accountNo;
        row[QStringLiteral("Account_Name")] = name;
        row[QStringLiteral("Status")] = type;
        row[QStringLiteral("IDREF")] = Contacts::ContactKey(accountNo, type);
        QStringList marks;
        for (int i = 0; i < row.size(); ++i) marks << QStringLiteral("?");
        Db::Exec(QStringLiteral("INSERT INTO Contacts (") + row.keys().join(QLatin1Char(',')) +
                     QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                 row.values());
        OstrevanBas::ContactList.appendRow({type, name, accountNo});
    }

    static QVariantMap Row(const QString &idref)
    {
        return Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"), {idref}).value_or(QVariantMap());
    }

    // The boxes as a fresh "New" window starts them, with a name and number typed.
    static Contacts::ContactForm NewForm(const QString &name, const QString &number,
                                         const QString &type = Contacts::Customer)
    {
        Contacts::ContactForm f;
        f.type = type;
        f.accountName = name;
        f.accountNo = number;
        f.vatNumber = QStringLiteral("none");
        f.creditLimit = QStringLiteral("0.00");
        f.balance = QStringLiteral("0.00");
        return f;
    }
};
