/*
 * Prepares the state sales tests start from and gives them helpers to add and read rows. SetUp
 * writes constants and contacts to the database first, then loads the lookup lists, then sets the
 * user and rights in OstrevanBas. Tests add orders through addOrder and use the returned number to
 * read single columns back.
 */
#pragma once
// Sales tests: tax codes, payment types, the card surcharge and a customer in the lookup
// lists, "ann" signed in with the Sales right, and the sales openers registered.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "sales/ui/SalesOpeners.h"
#include "support/StockRows.h"
#include "support/WindowTest.h"

#include <QWidget>
#include <gtest/gtest.h>

// A control of a window by its object name: the sales order window's tabs keep their
// controls to themselves.
template <class T>
T *Control(QWidget *window, const QString &name)
{
    // Searches all levels below the window. A missing control is recorded as a failure but null is
    // still returned, so the test runs on and must not use it blindly.
    T *control = window->findChild<T *>(name);
    EXPECT_TRUE(control) << name.toStdString();
    return control;
}

class SalesTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Each entry is type, name and value. The value is the rate for tax codes and the
        // surcharge, and empty where only the name matters.
        const char *constants[][3] = {{"Tax_Code", "T0", "0"},          {"Tax_Code", "T1", "17.5"},
                                      {"Payment", "Cash", ""},          {"Payment", "Credit Card", ""},
                                      {"Payment", "Debit Card", ""},    {"Card", "Visa", ""},
                                      {"Currency", "GBP", ""},          {"SURCHARGE", "Card", "2.5"}};
        for (const auto &c : constants)
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES (?, ?, ?)"),
                     {QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2])});
        addContact(QStringLiteral("BAY01"), QStringLiteral("Bay Traders"), QStringLiteral("Customer"), QStringLiteral("T1"));
        addContact(QStringLiteral("SUP1"), QStringLiteral("Quorvex Supply"), QStringLiteral("Supplier"), QString());
        // Must follow the inserts above, or the lists would lack these rows.
        loadLists();
        OstrevanBas::CurrentUser = QStringLiteral("ann");
        OstrevanBas::IsAdmin = false;
        OstrevanBas::CanSell = true;
        RegisterSalesOpeners();
    }

    // Call it again in a test that adds constants or contacts after SetUp.
    static void loadLists()
    {
        OstrevanBas::GetTaxCodes();
        OstrevanBas::GetPaymentTypes();
        OstrevanBas::GetCardTypes();
        OstrevanBas::GetCurrencies();
        OstrevanBas::GetContacts();
    }

    // The IDREF is built from account and type together, so pass the type that the contact is to
    // be looked up under.
    static void addContact(const QString &account, const QString &name, const QString &type, const QString &tax)
    {
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Street, Town, Post_Code, "
                                "Email, Tax_Code, Balance) VALUES (?, ?, ?, ?, '1 Quay Road', 'Porthaven', 'PH1 2AB', "
                                "'orders@bay.example', ?, '0')"),
                 {OstrevanBas::ContactIdRef(account, type), account, name, type, tax});
    }

    // A pending order of the user, numbered from 1001.
    static qint64 addOrder(const QString &salesPerson = QStringLiteral("ann"), const QString &status = QStringLiteral("Pending"),
                           const QVariantMap &extra = {})
    {
        // Seeds SQLite's autoincrement counter with 1000, so the first order gets 1001 and the
        // next 1002. The NOT EXISTS test keeps later calls from adding a second counter row.
        Db::Exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'sales_order', 1000 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'sales_order')"));
        QStringList cols{QStringLiteral("Order_Date"), QStringLiteral("Sales_Person"), QStringLiteral("Status"),
                         QStringLiteral("Customer_No")};
        QVariantList vals{QStringLiteral("2026-12-15 09:00:00"), salesPerson, status, QStringLiteral("BAY01")};
        // Names and values are appended in step, as the insert matches them by position. `extra`
        // is for further columns, not for the four already listed.
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        Db::Exec(Db::InsertStatement(QStringLiteral("sales_order"), cols), vals);
        // Read straight after the insert, before another one can replace the id.
        return Db::LastInsertId();
    }

    static QVariant orderValue(qint64 order, const QString &column)
    {
        // A column name cannot be bound as a parameter, so it is spliced in and must come from the
        // test itself; the order number is bound.
        return Db::Scalar(QStringLiteral("SELECT %1 FROM sales_order WHERE Sales_Order_No = ?").arg(column), {order});
    }
    static QVariant unitValue(const QString &barcode, const QString &column)
    {
        return Db::Scalar(QStringLiteral("SELECT %1 FROM stock_items WHERE Barcode_No = ?").arg(column), {barcode});
    }
    static QString counts(qint64 batch) { return StockRows::Counts(batch); }
};
