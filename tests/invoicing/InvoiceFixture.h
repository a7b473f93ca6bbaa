/*
 * Supplies invoice tests with rows that fit together, and a fixture that loads the main set before
 * each test. MainOrder and MainInvoice only return values for the caller to insert, while
 * Customer, Line and Invoice write at once. Rows are tied by number and account: invoice 57 to
 * order 120, and both to ABC001. The customer list in memory is read from the database at the end
 * of SetUp, so a test that adds customers later has to call GetContacts again before it uses the
 * list.
 */
#pragma once
// Invoices, their orders, lines and customers, written straight into a fresh database.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "support/TestRows.h"
#include "support/WindowTest.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace InvoiceRows {

using TestRows::Insert;

// Order 120 of ABC001 as the main road has it, with its invoice 57 and one line.
inline QVariantMap MainOrder()
{
    // The parts add up to the gross: 100 + 17.5 + 10 + 1.75 + 3.8 = 133.05. Tests of the balance
    // rely on that total.
    return {{"Sales_Order_No", 120},      {"Customer_No", "ABC001"},  {"Sales_Person", "ann"},
            {"Net", "100"},               {"Tax", "17.5"},            {"Carriage_Net", "10"},
            {"Carriage_Tax", "1.75"},     {"Payment_Type", "Credit Card"}, {"Surcharge", "3.8"},
            {"Gross", "133.05"},          {"Tax_Code", "T1"},         {"CarrTax_Code", "T1"},
            {"Delivery_Address", "1 Bay Road"}, {"Notes", "Leave at rear door"}, {"Currency", "GBP"},
            {"Card_Type", "Visa"},        {"Card_Holder", "A N Other"}, {"Card_Details", "************1234"}};
}

inline QVariantMap MainInvoice()
{
    // Paid is not given, so the invoice starts unpaid. Despatch_No 9 is the link by which returns
    // are found.
    return {{"Invoice_No", 57},   {"Sales_Order_No", 120}, {"Status", "Complete"},
            {"Invoice_Date", "2026-12-13 14:05:00"}, {"Customer_No", "ABC001"}, {"Despatch_No", 9},
            {"Delivery_Reference", "DPD 123"}};
}

inline void Customer(const QString &account, const QString &name, const QString &balance = "200",
                     const QString &type = "Customer")
{
    // The key is made from account and type, as in ABC001CUSTOMER, so one account can have a
    // customer row and a supplier row side by side.
    Insert("Contacts", {{"IDREF", OstrevanBas::ContactIdRef(account, type)},
                        {"Account_No", account},
                        {"Account_Name", name},
                        {"Status", type},
                        {"Street", "1 High St"},
                        {"Street_1", "Old Town"},
                        {"Town", "Leeds"},
                        {"County", "Yorks"},
                        {"Country", "UK"},
                        {"Post_Code", "LS1 1AA"},
                        {"Phone_No", "0113 000"},
                        {"Contact_Name", "Jo Bloggs"},
                        {"Balance", balance}});
}

inline void Line(int order, const QString &barcode, const QString &price, int quantity = 1)
{
    // Value takes the price as given, whatever the quantity.
    Insert("invoice_items", {{"Sales_Order_No", order},
                             {"Barcode_No", barcode},
                             {"Manufacturer", "Acme"},
                             {"Model_Name", "X1"},
                             {"Specification", "8GB"},
                             {"Serial_No", "SN" + barcode},
                             {"Unit_Price", "1"},
                             {"Sales_Price", price},
                             {"Quantity", quantity},
                             {"Value", price}});
}

// An invoice with its own order (gross as given).
inline void Invoice(int invoiceNo, int order, const QString &account, const QString &date,
                    const QString &gross = "10", const QString &status = "Complete")
{
    // The order is written along with the invoice because invoices without an order row are left
    // out of the lists.
    Insert("sales_order", {{"Sales_Order_No", order}, {"Customer_No", account}, {"Gross", gross},
                           {"Sales_Person", "ann"}, {"Payment_Type", "Cash"}});
    Insert("invoice", {{"Invoice_No", invoiceNo}, {"Sales_Order_No", order}, {"Customer_No", account},
                       {"Invoice_Date", date}, {"Status", status}});
}

inline QVariant Column(const QString &sql, const QVariantList &binds = {}) { return Db::Scalar(sql, binds); }

} // namespace InvoiceRows

// The main road's rows, the customer list loaded, an administrator signed in.
class InvoiceTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InvoiceRows::Insert("sales_order", InvoiceRows::MainOrder());
        InvoiceRows::Insert("invoice", InvoiceRows::MainInvoice());
        InvoiceRows::Line(120, "57-4D2", "100");
        InvoiceRows::Customer("ABC001", "Bay Traders");
        // Comes last, since it reads the customers written just above.
        OstrevanBas::GetContacts();
    }
    void TearDown() override
    {
        // The list is global and outlives the test, so it is emptied to keep these customers out
        // of the next one.
        OstrevanBas::ContactList = LookupList();
        WindowTest::TearDown();
    }
};
