#pragma once
// A signed-in buyer with the lists a purchase order needs: two tax codes, payment
// types, a currency, a supplier and two categories.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POItemFrm.h"
#include "purchasing/ui/POrderFrm.h"
#include "purchasing/ui/PurchasingOpeners.h"
#include "support/WindowTest.h"

class PurchasingTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        OstrevanBas::NewPurchaseOrder = false;
        OstrevanBas::MultiplePOsForOrder = false;
        POrderFrm::POStatus.clear();
        POrderFrm::ready = false;
        POItemFrm::POStatus.clear();
        for (const auto &[type, name, value] :
             {std::tuple{"Tax_Code", "T0", "0"}, std::tuple{"Tax_Code", "T1", "17.5"}, std::tuple{"Payment", "Credit Card", ""},
              std::tuple{"Payment", "Cheque", ""}, std::tuple{"Currency", "GBP", ""}, std::tuple{"Credit_Term", "30 Days", ""}})
            Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES (?, ?, ?)"),
                     {QString::fromLatin1(type), QString::fromLatin1(name), QString::fromLatin1(value)});
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Account_Name, Status, Street, Street_1, Town, "
                                "County, Country, Post_Code, Phone_No, Fax, Email) VALUES ('ACME01SUPPLIER', 'ACME01', "
                                "'Acme Supplies', 'Supplier', '1 High St', '', 'Leeds', 'W Yorks', 'UK', 'LS1 1AA', "
                                "'0113 1', '0113 2', 'orders@acme.example')"));
        Db::Exec(QStringLiteral("INSERT INTO company_details (Name, Street_1, Town, Post_Code, Tel, VAT_No, "
                                "Purchase_Disclaimer) VALUES ('Ostrevan Trading', 'Unit 5', 'York', 'YO1 1AA', "
                                "'01904 100', 'GB 123', 'Goods remain ours until paid')"));
        for (const char *c : {"LAPTOP", "MEMORY"})
            Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES (?)"), {QString::fromLatin1(c)});
        Db::Exec(QStringLiteral("INSERT INTO sub_cat (Category, Sub_Category) VALUES ('MEMORY', 'DIMM')"));
        Db::Exec(QStringLiteral("INSERT INTO grade (grade) VALUES ('A')"));
        Db::Exec(QStringLiteral("INSERT INTO condition (condition) VALUES ('NEW')"));
        reloadLists();
        Purchasing::RegisterPurchasingOpeners();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        OstrevanBas::NewPurchaseOrder = false;
        OstrevanBas::MultiplePOsForOrder = false;
    }
    static void reloadLists()
    {
        using namespace OstrevanBas;
        GetTaxCodes();
        GetPaymentTypes();
        GetCurrencies();
        GetCreditTerms();
        GetContacts();
        GetStock();
        GetSubCategories();
        GetGrades();
        GetConditions();
        GetPONums();
    }
    // An order the editor can save as it stands: supplier, delivery day, payment type,
    // currency and one line of 10.00 at 17.5 %.
    static int SaveableOrder()
    {
        const int po = Purchasing::CreateOrder(QStringLiteral("stores1"));
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'ACME01', Delivery_Date = '2026-12-20 00:00:00', "
                                "Payment_Type = 'Cheque', Currency = 'GBP', Tax_Code = 'T1', CarrTax_Code = 'T1', "
                                "Carriage_Net = '0' WHERE PO_No = ?"),
                 {po});
        Db::Exec(QStringLiteral("INSERT INTO purchase_order_items (PO_No, Category, Manufacturer, Model_No, Quantity, Unit_Price, "
                                "Total_Price, Received) VALUES (?, 'LAPTOP', 'ACME', 'X1', 1, '10', '10', 'FALSE')"),
                 {po});
        return po;
    }
    // The next number a table's counter gives.
    static void nextNumber(const char *table, qint64 next)
    {
        Db::Exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {QString::fromLatin1(table)});
        Db::Exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {QString::fromLatin1(table), next - 1});
    }
    static int addLine(int poNo, const char *category, const char *manufacturer, const char *model, const char *spec,
                       int qty, const char *price, const char *received = "FALSE")
    {
        Db::Exec(QStringLiteral("INSERT INTO purchase_order_items (PO_No, Category, Manufacturer, Model_No, Specification, "
                                "Quantity, Unit_Price, Total_Price, Received, Stock_Code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'SC1')"),
                 {poNo, QString::fromLatin1(category), QString::fromLatin1(manufacturer), QString::fromLatin1(model),
                  QString::fromLatin1(spec), qty, QString::fromLatin1(price), QString::fromLatin1(price),
                  QString::fromLatin1(received)});
        return int(Db::LastInsertId());
    }
};
