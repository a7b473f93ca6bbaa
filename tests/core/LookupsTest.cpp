#include "data/AppError.h"
#include "core/Lookups.h"
#include "data/Database.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"

using namespace OstrevanBas;

namespace {

void addContact(const QString &no, const QString &type, const QString &name, const QVariant &town = QVariant(),
                const QVariant &fax = QVariant())
{
    TestRows::AddContact(no, type, {{QStringLiteral("Account_Name"), name}, {QStringLiteral("Town"), town}, {QStringLiteral("Fax"), fax}});
}

QStringList cells(const LookupList &list, int cell)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r) out << list.text(cell, r);
    return out;
}

} // namespace

class LookupsTest : public DatabaseTest {};

TEST_F(LookupsTest, EmptyTablesGiveOneEmptyRowButCategoryAttributesNone)
{
    GetManuModel(); // start-up reopens the connection first
    GetStock();
    GetGrades();
    GetConditions();
    GetStockAttributes();
    GetCategoryAttributes();
    GetSubCategories();
    GetContacts();
    GetPONums();
    GetTaxCodes();
    GetPaymentTypes();
    GetCardTypes();
    GetCurrencies();
    GetCreditTerms();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();

    struct Case { const char *name; const LookupList &list; int cells; };
    const Case cases[] = {
        {"CategoryList", CategoryList, 1},       {"GradeList", GradeList, 1},
        {"ConditionList", ConditionList, 1},     {"StockAttributeList", StockAttributeList, 2},
        {"SubCategoryList", SubCategoryList, 3}, {"ContactList", ContactList, 15},
        {"PONumberList", PONumberList, 3},       {"TaxCodeList", TaxCodeList, 2},
        {"PaymentTypeList", PaymentTypeList, 1}, {"CardTypeList", CardTypeList, 1},
        {"CurrencyList", CurrencyList, 1},       {"CreditTermList", CreditTermList, 1},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(c.list.rowCount(), 1) << c.name;
        ASSERT_EQ(c.list.rows().at(0).size(), c.cells) << c.name;
        for (int cell = 0; cell < c.cells; ++cell) EXPECT_EQ(c.list.text(cell, 0), QString()) << c.name;
        EXPECT_EQ(IsArrayEmpty(c.list), 0) << c.name;
    }
    EXPECT_EQ(IsArrayEmpty(CategoryAttributeList), 1);

    Db::Exec(QStringLiteral("INSERT INTO category_attributes (category, attribute, value) VALUES ('PC', 'cpu', 'i5')"));
    GetCategoryAttributes();
    EXPECT_EQ(IsArrayEmpty(CategoryAttributeList), 0);
    ASSERT_EQ(CategoryAttributeList.rowCount(), 1);
    EXPECT_EQ(CategoryAttributeList.text(2, 0), QStringLiteral("i5"));
}

TEST_F(LookupsTest, ListsKeepTheirOrderTrimAndNulls)
{
    for (const char *c : {"PRINTER  ", "MONITOR", "LAPTOP"})
        Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES (?)"), {QString::fromLatin1(c)});
    Db::Exec(QStringLiteral("INSERT INTO grade (grade) VALUES (NULL)"));
    Db::Exec(QStringLiteral("INSERT INTO sub_cat (Category, Sub_Category, Value) VALUES ('LAPTOP', ' 15 INCH ', NULL)"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Payment', 'CASH  ', NULL)"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T1', '17.5')"));
    for (int i = 0; i < 3; ++i)
        Db::Exec(QStringLiteral("INSERT INTO purchase_order (Supplier_No) VALUES (?)"), {i == 1 ? QVariant() : QVariant("S1")});

    GetStock();
    GetGrades();
    GetSubCategories();
    GetPaymentTypes();
    GetTaxCodes();
    GetPONums();

    EXPECT_EQ(cells(CategoryList, 0), QStringList({"LAPTOP", "MONITOR", "PRINTER"}));
    EXPECT_EQ(cells(GradeList, 0), QStringList({""})); // a Null name reads as empty text
    EXPECT_EQ(SubCategoryList.text(1, 0), QStringLiteral("15 INCH"));
    EXPECT_EQ(SubCategoryList.text(2, 0), QString());
    EXPECT_EQ(PaymentTypeList.text(0, 0), QStringLiteral("CASH  ")); // financial values stay as stored
    EXPECT_EQ(TaxCodeList.text(1, 0), QStringLiteral("17.5"));
    ASSERT_EQ(PONumberList.rowCount(), 3);
    EXPECT_EQ(cells(PONumberList, 0), QStringList({"3", "2", "1"}));
    EXPECT_TRUE(PONumberList.value(2, 1).isNull());
}

TEST_F(LookupsTest, ContactsLoadAndRefreshOneContactByKey)
{
    addContact(QStringLiteral("ABC001"), QStringLiteral("Customer"), QStringLiteral("O'Neill \"Trading\""),
               QStringLiteral(" Leeds "));
    addContact(QStringLiteral("ABC001"), QStringLiteral("Supplier"), QStringLiteral("ABC Supplies"),
               QStringLiteral("York"));
    addContact(QStringLiteral("ZED009"), QStringLiteral("Customer"), QStringLiteral("Zed"));
    GetContacts();
    ASSERT_EQ(ContactList.rowCount(), 3);
    EXPECT_EQ(ContactList.text(1, 0), QStringLiteral("ONeill Trading"));
    EXPECT_EQ(ContactList.text(5, 0), QStringLiteral("Leeds"));
    EXPECT_EQ(ContactList.text(11, 2), QString()); // Null fax

    // Mark every row so that a touched row shows.
    for (int r = 0; r < ContactList.rowCount(); ++r) {
        QVariantList row = ContactList.rows().at(r);
        row[13] = QStringLiteral("untouched");
        ContactList.setRow(r, row);
    }
    Db::Exec(QStringLiteral("UPDATE Contacts SET Town = 'Hull' WHERE Account_No = 'ABC001'"));
    GetContacts(QStringLiteral("abc001"), QStringLiteral("customer"));
    EXPECT_EQ(cells(ContactList, 5), QStringList({"Hull", "York", ""}));
    EXPECT_EQ(cells(ContactList, 13), QStringList({"", "untouched", "untouched"}));

    // A contact the list does not hold yet is appended; the rest stay.
    addContact(QStringLiteral("NEW001"), QStringLiteral("Prospect"), QStringLiteral("Newco"));
    GetContacts(QStringLiteral("NEW001"), QStringLiteral("Prospect"));
    ASSERT_EQ(ContactList.rowCount(), 4);
    EXPECT_EQ(ContactList.text(2, 3), QStringLiteral("NEW001"));
    EXPECT_EQ(cells(ContactList, 13), QStringList({"", "untouched", "untouched", ""}));

    // Without a type every contact of the account number is refreshed.
    GetContacts(QStringLiteral("ABC001"));
    EXPECT_EQ(cells(ContactList, 5), QStringList({"Hull", "Hull", "", ""}));
    EXPECT_EQ(cells(ContactList, 13), QStringList({"", "", "untouched", ""}));
}

TEST_F(LookupsTest, RefreshIntoAnEmptyListReplacesTheNoContactsRow)
{
    GetContacts();
    ASSERT_EQ(ContactList.rowCount(), 1);
    addContact(QStringLiteral("FIRST1"), QStringLiteral("Customer"), QStringLiteral("First"));
    GetContacts(QStringLiteral("FIRST1"), QStringLiteral("Customer"));
    ASSERT_EQ(ContactList.rowCount(), 1);
    EXPECT_EQ(ContactList.text(2, 0), QStringLiteral("FIRST1"));
}

TEST_F(LookupsTest, LoadersReportTheirOwnFailures)
{
    Db::Exec(QStringLiteral("DROP TABLE categories"));
    Db::Exec(QStringLiteral("DROP TABLE Contacts"));
    Db::Exec(QStringLiteral("DROP TABLE purchase_order"));
    Db::Exec(QStringLiteral("DROP TABLE grade"));
    GetStock();
    GetContacts();
    GetPONums();
    ASSERT_EQ(seams->messages.size(), 3);
    EXPECT_TRUE(seams->messages[0].text.startsWith(QStringLiteral("Error in OstrevanBas.GetStock : -2147467259 : ")));
    EXPECT_TRUE(seams->messages[1].text.startsWith(QStringLiteral("Error in GetContacts : -2147467259 : ")));
    EXPECT_EQ(seams->messages[2].text, QStringLiteral("Error in GetPONums"));
    EXPECT_EQ(seams->messages[2].title, QStringLiteral("Ostrevan"));
    EXPECT_THROW(GetGrades(), AppError); // reaches the caller's handler
}

TEST_F(LookupsTest, FindGlobalConstantByTypeAndName)
{
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T0', '0')"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T1', '17.5')"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('SageODBC', 'SageLine50', NULL)"));

    const auto t1 = FindGlobalConstant(QStringLiteral("Tax_Code"), QStringLiteral("t1"));
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->value.toString(), QStringLiteral("17.5"));
    const auto dsn = FindGlobalConstant(QStringLiteral("SageODBC"));
    ASSERT_TRUE(dsn);
    EXPECT_EQ(dsn->name.toString(), QStringLiteral("SageLine50"));
    EXPECT_FALSE(FindGlobalConstant(QStringLiteral("Tax_Code"), QStringLiteral("T9")));
    EXPECT_FALSE(FindGlobalConstant(QStringLiteral("Intermec")));
}
