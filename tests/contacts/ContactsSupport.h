#pragma once
// Contacts rows and the signed-in user for the contacts tests.
#include "contacts/ContactsBas.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

class ContactsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        for (const char *code : {"T0", "T1"})
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', ?, '0')"),
                     {QString::fromLatin1(code)});
        OstrevanBas::GetTaxCodes();
        OstrevanBas::GetContacts();
        Contacts::NewContact = false;
        Contacts::SetSalesHandOver({});
    }

    static void SignIn(int rights, bool admin = false)
    {
        OstrevanBas::CurrentUser = QStringLiteral("anne");
        OstrevanBas::UserRights = rights;
        OstrevanBas::IsAdmin = admin;
    }

    // A stored contact; extra columns as name -> value. ContactList is then rebuilt,
    // as at start-up.
    static void AddContact(const QString &accountNo, const QString &name, const QString &type,
                           const QVariantMap &extra = {})
    {
        QVariantMap row = extra;
        row[QStringLiteral("Account_Name")] = name;
        TestRows::AddContact(accountNo, type, row);
        OstrevanBas::GetContacts();
    }

    // The ContactList row of the key; empty when there is none.
    static QVariantList ListRow(const QString &idref)
    {
        for (const QVariantList &r : OstrevanBas::ContactList.rows())
            if (Contacts::ContactKey(r.value(2).toString(), r.value(0).toString()) == idref) return r;
        return {};
    }

    static QVariantMap Row(const QString &idref)
    {
        return Db::FirstRow(QStringLiteral("SELECT * FROM Contacts WHERE IDREF = ?"), {idref}).value_or(QVariantMap());
    }

    // What a record window shows once filled from the stored row: the boxes as given.
    static Loaded<Contacts::ContactForm> FilledWith(const Contacts::ContactForm &shown)
    {
        return {Row(shown.idref.isEmpty() ? Contacts::ContactKey(shown.accountNo, shown.type) : shown.idref), shown};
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
