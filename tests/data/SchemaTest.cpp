#include "data/AppError.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"


using SchemaFixture = DatabaseTest;

namespace {

QStringList Columns(const QString &table)
{
    QStringList out;
    for (const QVariantMap &row : Db::Rows(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
        out << row.value(QStringLiteral("name")).toString();
    return out;
}

// Cuts at every single space and keeps empty parts, so a doubled space in a list would give an
// empty column name and fail the comparison. Where a list runs over several literals, each but the
// last must end in a space, or two names would run together.
QStringList Split(const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

// The unit tables share their columns except for Despatch_Status, which stock_items alone has,
// between this part and kUnitTail. The two parts are split first and joined as lists, so neither
// needs a space at its end.
const char *const kUnitHead =
    "id Barcode_No Serial_No Batch_Code Category Sub_Category Manufacturer Model_Name Part_Number Interface "
    "Stock_Code Specification Location Grade Condition Cosmetic_Damage Fault_Report Engineer Item_Picker Status "
    "Allocated Sales_Order_No Despatch_No";
const char *const kUnitTail =
    "Invoice_No Return_No PO_No Supplier_No Unit_Price Sales_Price Entry_Date Quantity Multi_Item Direct Notes "
    "Extra1 Extra2 Extra3 Extra4 Extra5 Barcode_39";

} // namespace

TEST_F(SchemaFixture, FreshFileHasEveryTableWithItsColumnsInOrder)
{
    // The order of the tables matters as well as the order of their columns: the names gathered
    // from this list are compared with Db::SchemaTables() position by position. A new table has to
    // be entered here at the same place as there.
    const QList<QPair<QString, QStringList>> expected = {
        {"stock_batch", Split("id Batch_Code Status Category Sub_Category Manufacturer Model_Name Model_Specification "
                              "Part_Number Interface Stock_Code Serial_No Location Supplier PO_No Condition Cost_Price "
                              "Sales_Price Quantity_available Allocated Faulty Multi_Item Direct Reorder Reorder_Level "
                              "Template Bundle_No Bundle_Des Bundle_Price")},
        {"stock_items", Split(kUnitHead) + QStringList{"Despatch_Status"} + Split(kUnitTail)},
        {"released_items", Split(kUnitHead) + Split(kUnitTail)},
        {"Stock_Attributes", Split("category attribute")},
        {"category_attributes", Split("category attribute value")},
        {"categories", Split("Category id")},
        {"sub_cat", Split("Category Sub_Category Value")},
        {"grade", Split("grade")},
        {"condition", Split("condition")},
        {"barcode", Split("ID Barcode Time")},
        {"purchase_order", Split("PO_No PO_Date Delivery_Date Supplier_No Status Checked Net Tax Carriage_Net "
                                 "Carriage_Tax Gross Surcharge Surcharge_Percent Surcharge_Amount Tax_Code CarrTax_Code "
                                 "Currency Payment_Type Payment_Terms Ordered_By Notes Sales_Order_No Customer_No Direct")},
        {"purchase_order_items", Split("id PO_No Category SubCategory Stock_Code Manufacturer Model_No Specification "
                                       "Quantity Unit_Price Total_Price Received Batch_Code")},
        {"sales_order", Split("Sales_Order_No Order_Date Time Sales_Person Status Customer_No Delivery_Address Notes "
                              "Tax_Code CarrTax_Code Currency Payment_Type Surcharge Surcharge_Percent Ref_No Card_Type "
                              "Card_Holder Card_Details Issue_No Security_Code Valid_Date Expire_Date Issuing_Bank Net "
                              "Tax Carriage_Net Carriage_Tax Gross Margin Due_Date")},
        {"invoice", Split("Invoice_No Sales_Order_No Status Invoice_Date Customer_No Despatch_No Delivery_Reference "
                          "Company_Name Paid")},
        {"invoice_items", Split("Sales_Order_No Barcode_No Manufacturer Model_Name Specification Serial_No Unit_Price "
                                "Sales_Price Return_No Quantity Value Batch_Code")},
        {"despatch", Split("Despatch_No Sales_Order_No Return_No Return Customer_No Status Sales_Person Time "
                           "Despatcher Despatch_Date Invoice_No")},
        {"return_s", Split("Return_No RMA_No Return_Date Engineer Status Customer_No Sales_Order_No Despatch_No "
                           "Invoice_No Notes return_address Priority")},
        {"returned_items", Split("Return_No Barcode_No Manufacturer Model_Name Specification Customer_No Sales_Price "
                                 "Quantity Batch_Code Fault_Report Status Length_Of_Time Warranty Parts_Used Labour "
                                 "Cost_Of_Time Cost_Of_Parts Return_Date Location")},
        {"credits", Split("Credit_No Return_No RMA_No Status Credit_Date Customer_No Sales_Person Despatch_No "
                          "Sales_Order_No Tax_Code Net Tax Carriage_Net Carriage_Tax Gross Description Currency Margin")},
        {"credit_items", Split("Credit_No Barcode_No Manufacturer Model_Name Unit_Price Sales_Price Quantity Value "
                               "Specification")},
        {"Contacts", Split("IDREF Account_No Account_Name Status VAT_Number Street Street_1 Town County Country "
                           "Post_Code Contact_Name Phone_No Mobile Fax Email www Contact_Name_2 Phone_No_2 Notes "
                           "Last_Payment Balance Credit_Terms Credit_Limit Account_Ref_Name Tax_Code")},
        {"users", Split("User_Name Password Initials admin toolbar_value Online ComputerName")},
        {"company_details", Split("Name Street_1 Street_2 Town County Country Post_Code Tel Tel_2 Fax VAT_No Co_Reg "
                                  "Invoice_Disclaimer Purchase_Disclaimer Email Registered_Address Logo Logo_Name "
                                  "Logo_Size")},
        {"Global_Constants", Split("Type Name Value")},
        {"restocked_items", Split("Return_No Barcode_No Quantity")},
        {"export_in_flight", Split("id Computer Working_File Final_File State File_Size File_Hash")},
        {"export_documents", Split("Export_Id Document Document_No Previous_Status")},
    };
    QStringList names;
    for (const auto &[table, columns] : expected) {
        names << table;
        EXPECT_EQ(Columns(table), columns) << table.toStdString();
    }
    // Exact order is required here, unlike in the comparison with sqlite_master further down.
    EXPECT_EQ(Db::SchemaTables(), names);
    // Asks the file itself which tables it has. sqlite_sequence is left out because SQLite makes
    // it on its own for AUTOINCREMENT keys.
    const QStringList created = [] {
        QStringList out;
        for (const QVariantMap &row : Db::Rows(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' ORDER BY rowid")))
            out << row.value(QStringLiteral("name")).toString();
        return out;
    }();
    // Later steps rebuild some tables, which then stand after the others.
    QStringList createdSorted = created, namesSorted = names;
    // Copies are sorted, so that names keeps its order and the comparison is about membership
    // only.
    createdSorted.sort();
    namesSorted.sort();
    // Catches a table that stands in the file but is missing from the list above; the loop over
    // expected cannot see one, as it only asks about names it knows.
    EXPECT_EQ(createdSorted, namesSorted);
    // Nothing is seeded: a new file starts empty.
    for (const QString &table : names)
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt(), 0) << table.toStdString();
}

// Two rules of the column declarations: ordinary text compares without letter case while user
// names and passwords compare exactly, and amounts are stored as text.
TEST_F(SchemaFixture, TextIgnoresCaseExceptCredentialsAndMoneyStaysExact)
{
    // The balance is bound as a string with trailing zeros. A column with numeric affinity would
    // turn it into the number 0.1, and the zeros would be lost.
    Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_Name, Balance) VALUES ('ABC001CUSTOMER', 'Smith', ?)"),
             {QStringLiteral("0.1000")});
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Contacts WHERE Account_Name = 'SMITH'")).toInt(), 1);
    // The key column follows the same rule as the name, so a lookup finds the contact however its
    // IDREF is typed.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Contacts WHERE IDREF = 'abc001customer'")).toInt(), 1);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Balance FROM Contacts")).toString(), QStringLiteral("0.1000"));
    // The storage class is checked too, since text is what keeps the digits as they were written.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT typeof(Balance) FROM Contacts")).toString(), QStringLiteral("text"));

    Db::Exec(QStringLiteral("INSERT INTO users (User_Name, Password) VALUES ('AbCd', 'PwD')"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM users WHERE User_Name = 'abcd'")).toInt(), 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM users WHERE Password = 'pwd'")).toInt(), 0);
    // Cipher texts differing only in case are two users.
    EXPECT_NO_THROW(Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES ('abcd')")));
    // The exact name from the first insert is still refused: the key is unique, only its
    // comparison is strict.
    EXPECT_THROW(Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES ('AbCd')")), AppError);
}

// Rows are inserted with as few columns as possible, so what is read back comes from the column
// defaults. The flags hold the text FALSE, not NULL or 0, and code that compares with that text
// relies on it.
TEST_F(SchemaFixture, FlagColumnsDefaultToFalse)
{
    // In these tests, writes to stock_items and released_items go through TestRows::Write, or
    // through Db::Exec while a TestRows::UnitFixture is alive. Keep to one of the two when adding
    // cases.
    TestRows::Write(QStringLiteral("INSERT INTO stock_items (Barcode_No) VALUES ('1-1')"));
    auto unit = Db::FirstRow(QStringLiteral("SELECT Despatch_Status, Multi_Item, Direct FROM stock_items"));
    // Stops the test here if no row came back, because the lines below dereference the result.
    ASSERT_TRUE(unit);
    for (const char *col : {"Despatch_Status", "Multi_Item", "Direct"})
        EXPECT_EQ(unit->value(QLatin1String(col)).toString(), QStringLiteral("FALSE")) << col;
    TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No) VALUES ('1-1')"));
    // Joining with || gives NULL as soon as one side is NULL, so this one comparison proves both
    // defaults.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Multi_Item || Direct FROM released_items")).toString(),
              QStringLiteral("FALSEFALSE"));
    Db::Exec(QStringLiteral("INSERT INTO purchase_order_items (PO_No) VALUES (1)"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Received FROM purchase_order_items")).toString(), QStringLiteral("FALSE"));
    Db::Exec(QStringLiteral("INSERT INTO users (User_Name) VALUES ('x')"));
    auto user = Db::FirstRow(QStringLiteral("SELECT admin, Online, toolbar_value FROM users"));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->value(QStringLiteral("admin")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(user->value(QStringLiteral("Online")).toString(), QStringLiteral("FALSE"));
    // Unlike the two flags beside it, this column is read as a number.
    EXPECT_EQ(user->value(QStringLiteral("toolbar_value")).toInt(), 0);
}

// A plain INTEGER PRIMARY KEY takes the highest existing number plus one, so an emptied table
// would start again at 1. AUTOINCREMENT remembers the highest number ever given, which keeps a
// deleted order or invoice number from coming back on another document.
TEST_F(SchemaFixture, CountersNeverReuseADeletedNumber)
{
    const TestRows::UnitFixture fixture; // rows of every table, the unit tables too
    // Pairs of a table and its numbering column. The names are put into the SQL as text, since
    // identifiers cannot be bound.
    const QList<QPair<QString, QString>> counters = {
        {"stock_batch", "id"},       {"stock_items", "id"},   {"released_items", "id"},
        {"barcode", "ID"},           {"purchase_order", "PO_No"}, {"purchase_order_items", "id"},
        {"sales_order", "Sales_Order_No"}, {"invoice", "Invoice_No"}, {"despatch", "Despatch_No"},
        {"return_s", "Return_No"},   {"credits", "Credit_No"},
    };
    for (const auto &[table, key] : counters) {
        const QString insert = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        Db::Exec(insert);
        // Must be read straight after the insert, before another insert on the connection replaces
        // it.
        const qint64 first = Db::LastInsertId();
        // Empties the whole table, so the highest number is gone from the rows and only the stored
        // counter still knows it. If the first insert got 1, the next one must get 2, not 1 again.
        Db::Exec(QStringLiteral("DELETE FROM %1").arg(table));
        Db::Exec(insert);
        // The table holds just the one new row, so the query needs no condition.
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT %1 FROM %2").arg(key, table)).toLongLong(), first + 1)
            << table.toStdString();
    }
}

TEST_F(SchemaFixture, UniqueIndexesRefuseDuplicateEntries)
{
    const TestRows::UnitFixture fixture; // rows of every table, the unit tables too
    // One pair of statements: the first must succeed, and refused tells whether the second has to
    // fail against it.
    struct Case {
        const char *first;
        const char *second; // differs only in letter case or in a column outside the key
        bool refused;
    };
    // The pairs mark out both sides of each key. Contacts are unique by IDREF, so a customer and a
    // supplier may share Account_No. In Global_Constants a second Tax_Code T1 is refused even with
    // another value, and Payment CASH is refused although both values are NULL, which a unique
    // index over the bare Value column would let through. LabelField rows may repeat with
    // different values. A barcode is unique within each unit table but may stand in both, and
    // batch lines without a code may repeat because NULLs count as distinct.
    const Case cases[] = {
        {"INSERT INTO categories (Category) VALUES ('LAPTOP')", "INSERT INTO categories (Category) VALUES ('laptop')", true},
        {"INSERT INTO grade VALUES ('A')", "INSERT INTO grade VALUES ('a')", true},
        {"INSERT INTO condition VALUES ('NEW')", "INSERT INTO condition VALUES ('new')", true},
        {"INSERT INTO sub_cat VALUES ('PC', 'TOWER', NULL)", "INSERT INTO sub_cat VALUES ('pc', 'tower', 'x')", true},
        {"INSERT INTO sub_cat VALUES ('PC', 'TOWER', NULL)", "INSERT INTO sub_cat VALUES ('LAPTOP', 'TOWER', NULL)", false},
        {"INSERT INTO Stock_Attributes VALUES ('PC', 'cpu')", "INSERT INTO Stock_Attributes VALUES ('pc', 'CPU')", true},
        {"INSERT INTO Contacts (IDREF) VALUES ('A1CUSTOMER')", "INSERT INTO Contacts (IDREF) VALUES ('a1customer')", true},
        {"INSERT INTO Contacts (IDREF, Account_No) VALUES ('A1CUSTOMER', 'A1')",
         "INSERT INTO Contacts (IDREF, Account_No) VALUES ('A1SUPPLIER', 'A1')", false},
        {"INSERT INTO Global_Constants VALUES ('Tax_Code', 'T1', '17.5')",
         "INSERT INTO Global_Constants VALUES ('tax_code', 't1', '20')", true},
        {"INSERT INTO Global_Constants VALUES ('Payment', 'CASH', NULL)",
         "INSERT INTO Global_Constants VALUES ('Payment', 'CASH', NULL)", true},
        // A template lists several fields under one Type and Name.
        {"INSERT INTO Global_Constants VALUES ('LabelField', 'SHELF', 'Barcode')",
         "INSERT INTO Global_Constants VALUES ('LabelField', 'SHELF', 'Stock Code')", false},
        {"INSERT INTO invoice_items (Sales_Order_No, Barcode_No) VALUES (7, '1-A')",
         "INSERT INTO invoice_items (Sales_Order_No, Barcode_No) VALUES (7, '1-a')", true},
        {"INSERT INTO invoice_items (Sales_Order_No, Barcode_No) VALUES (7, '1-A')",
         "INSERT INTO invoice_items (Sales_Order_No, Barcode_No) VALUES (8, '1-A')", false},
        {"INSERT INTO stock_items (Barcode_No) VALUES ('57-4D2')", "INSERT INTO stock_items (Barcode_No) VALUES ('57-4d2')", true},
        {"INSERT INTO released_items (Barcode_No) VALUES ('57-4D2')",
         "INSERT INTO released_items (Barcode_No) VALUES ('57-4D2')", true},
        {"INSERT INTO stock_items (Barcode_No) VALUES ('57-4D2')",
         "INSERT INTO released_items (Barcode_No) VALUES ('57-4D2')", false},
        {"INSERT INTO stock_batch (Batch_Code) VALUES (57)", "INSERT INTO stock_batch (Batch_Code) VALUES (57)", true},
        {"INSERT INTO stock_batch (Batch_Code) VALUES (NULL)", "INSERT INTO stock_batch (Batch_Code) VALUES (NULL)", false},
    };
    for (const Case &c : cases) {
        const QString first = QString::fromLatin1(c.first), second = QString::fromLatin1(c.second);
        Db::TransactionGuard tx; // rolled back: each case starts from empty tables
        // Runs outside any expectation: an error here means the case itself is wrong, and the
        // exception fails the test.
        Db::Exec(first);
        // All cases share these lines, so the second statement is added to the message to tell
        // which one failed.
        if (c.refused)
            EXPECT_THROW(Db::Exec(second), AppError) << c.second;
        else
            EXPECT_NO_THROW(Db::Exec(second)) << c.second;
    }
}

// Opening a file of the current version must change nothing, and a file from a later version must
// be refused without touching its data.
TEST_F(SchemaFixture, CurrentFileIsLeftAloneAndNewerFileIsRefused)
{
    Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES ('PC')"));
    // Counts tables, indexes and any other schema objects, so that something created a second time
    // under another name would be noticed after reopening.
    const QVariant objects = Db::Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    Db::CloseConnections();
    Db::SetDBConnection();
    // Reopening has already dealt with the schema, so this is a repeated call on an up-to-date
    // file, which must be harmless.
    EXPECT_NO_THROW(Db::EnsureSchema(Db::ControlCN()));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM categories")).toInt(), 1);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")), objects);
    EXPECT_EQ(Db::Scalar(QStringLiteral("PRAGMA user_version")).toInt(), Db::SchemaVersion());

    // One above the known version is enough to make the file count as newer.
    Db::Exec(QStringLiteral("PRAGMA user_version = %1").arg(Db::SchemaVersion() + 1));
    Db::CloseConnections();
    EXPECT_THROW(Db::SetDBConnection(), AppError);
    // The same refusal is expected when the check is called directly on a separately named
    // connection.
    EXPECT_THROW(Db::EnsureSchema(Db::OpenConnection(QStringLiteral("Workstation2"))), AppError);
    // Reads through the second connection, as the main one was refused. The category is still
    // there, so the refusal left the rows alone.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM categories"), {},
                         QSqlDatabase::database(QStringLiteral("Workstation2")))
                  .toInt(),
              1);
}

TEST_F(SchemaFixture, FirstVersionFileKeepsItsCategoriesWithTheirRowNumbersAsIds)
{
    // Put the file back to the first version's categories table.
    Db::Exec(QStringLiteral("DROP TABLE categories"));
    // Taken away so that the last check of this test can prove that the upgrade creates it.
    Db::Exec(QStringLiteral("DROP INDEX purchase_order_Status"));
    // This older table has no id column; its rows are numbered only by SQLite's hidden rowid.
    Db::Exec(QStringLiteral("CREATE TABLE categories (Category TEXT COLLATE NOCASE)"));
    Db::Exec(QStringLiteral("CREATE UNIQUE INDEX categories_key ON categories (Category)"));
    // The rows get rowids 1, 2 and 3 in this order.
    for (const char *c : {"LAPTOP", "GONE", "MEMORY"})
        Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES (?)"), {QString::fromLatin1(c)});
    // Leaves a gap at 2. Copying the rowids gives the ids 1 and 3, whereas numbering the rows
    // afresh would give 1 and 2, so the gap is what tells the two apart.
    Db::Exec(QStringLiteral("DELETE FROM categories WHERE Category = 'GONE'"));
    // Every step after the first version runs on reopening, although the rest of the file already
    // has its current shape. The later steps therefore have to cope with that.
    Db::Exec(QStringLiteral("PRAGMA user_version = 1"));
    Db::CloseConnections();
    Db::SetDBConnection();

    EXPECT_EQ(Db::Scalar(QStringLiteral("PRAGMA user_version")).toInt(), Db::SchemaVersion());
    const auto rows = Db::Rows(QStringLiteral("SELECT Category, id FROM categories ORDER BY id"));
    // The rows are read by index below, so a wrong count must end the test.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("Category")).toString(), QStringLiteral("LAPTOP"));
    EXPECT_EQ(rows[0].value(QStringLiteral("id")).toInt(), 1);
    // MEMORY keeps 3, the number it had before the upgrade.
    EXPECT_EQ(rows[1].value(QStringLiteral("id")).toInt(), 3);
    // Still unique without letter case; new rows never take an old number.
    EXPECT_THROW(Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES ('laptop')")), AppError);
    Db::Exec(QStringLiteral("INSERT INTO categories (Category) VALUES ('CPU')"));
    EXPECT_EQ(Db::LastInsertId(), 4);
    // Scalar gives an invalid value when no row matches, so this tests that the index exists.
    EXPECT_TRUE(Db::Scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'purchase_order_Status'")).isValid());
}

// Where lines share a batch code, the first by id keeps it. A later one takes its own id as its
// code if no line holds that number, and otherwise a number above all in use. No line is dropped
// or merged.
TEST_F(SchemaFixture, FileWithRepeatedBatchCodesUpgradesKeepingEveryLineAndUnit)
{
    // The file as it was before batch codes were unique.
    Db::Exec(QStringLiteral("DROP INDEX stock_batch_Batch_Code"));
    // The same index name without UNIQUE, which lets the repeated codes below be inserted.
    Db::Exec(QStringLiteral("CREATE INDEX stock_batch_Batch_Code ON stock_batch (Batch_Code)"));
    struct Line {
        qint64 code; // 0: none
        const char *model;
        qint64 after; // the code the upgrade leaves
    };
    // Inserted into an empty table, the lines get the ids 1 to 8. The second 3125 has id 4, which
    // FOUR holds although it comes last, so it gets 3125 + 1 = 3126. The second 3 has id 5, which
    // nobody holds, and takes it. An upgrade that looked only at earlier lines would wrongly give
    // out 4.
    const Line lines[] = {
        {1, "FIRST", 1},
        {3125, "MULTI", 3125},    // several-unit booking: category 3, line 125
        {3, "THREE", 3},
        {3125, "ALSO3125", 3126}, // its own number 4 is held below: above every number in use
        {3, "AGAIN3", 5},         // its own number is free
        {0, "NOCODE", 0},
        {0, "NOCODE2", 0},
        {4, "FOUR", 4},
    };
    // A code of 0 is bound as NULL. Reading a NULL back with toLongLong gives 0 again, so the
    // after column can use 0 for lines that must stay without a code.
    for (const Line &l : lines)
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (Batch_Code, Model_Name) VALUES (?, ?)"),
                 {l.code ? QVariant(l.code) : QVariant(), QString::fromLatin1(l.model)});
    // The batch code is the part of the barcode before the dash: 3125-1 belongs to 3125.
    for (const char *b : {"3125-1", "3125-2", "3-1"})
        TestRows::Write(QStringLiteral("INSERT INTO stock_items (Barcode_No, Batch_Code) VALUES (?, ?)"),
                        {QString::fromLatin1(b), QString::fromLatin1(b).section(QLatin1Char('-'), 0, 0).toLongLong()});
    Db::Exec(QStringLiteral("PRAGMA user_version = 4")); // the last version before unique batch codes
    Db::CloseConnections();
    ASSERT_NO_THROW(Db::SetDBConnection());

    EXPECT_EQ(Db::Scalar(QStringLiteral("PRAGMA user_version")).toInt(), Db::SchemaVersion());
    const auto rows = Db::Rows(QStringLiteral("SELECT Batch_Code, Model_Name FROM stock_batch ORDER BY id"));
    // Guards the indexing below and shows at the same time that no line was lost.
    ASSERT_EQ(rows.size(), int(std::size(lines)));
    // Ordering by id gives the order of insertion, so rows and lines can be compared position by
    // position.
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].value(QStringLiteral("Model_Name")).toString(), QString::fromLatin1(lines[i].model));
        EXPECT_EQ(rows[i].value(QStringLiteral("Batch_Code")).toLongLong(), lines[i].after) << lines[i].model;
    }
    // Units keep their codes.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(Batch_Code) FROM (SELECT Batch_Code FROM stock_items "
                                        "ORDER BY id)")).toString(),
              QStringLiteral("3125,3125,3"));
    // The unique index is back after the upgrade, not just the repeats resolved.
    EXPECT_THROW(Db::Exec(QStringLiteral("INSERT INTO stock_batch (Batch_Code) VALUES (3)")), AppError);
    // A new line's number, which becomes its code, lies beyond the codes given.
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (Model_Name) VALUES ('NEW')"));
    // With eight lines the next id would be 9. It is 3127 because the upgrade also moves the
    // table's counter up to 3126, the highest code given; otherwise a later line's number could
    // meet a code already in use.
    EXPECT_EQ(Db::LastInsertId(), 3127);
}

TEST_F(SchemaFixture, ItemsRestockedBeforeTheMarkExistedAreMarkedOnUpgrade)
{
    // Only the first row qualifies. B was returned but has another status, and the A of return 2
    // has none, so a mark made by barcode alone would wrongly include it.
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Status) VALUES (1, 'A', 'Restocked'), "
                            "(1, 'B', 'Repaired'), (2, 'A', NULL)"));
    Db::Exec(QStringLiteral("DROP TABLE restocked_items"));
    Db::Exec(QStringLiteral("PRAGMA user_version = 6")); // the last version without the mark
    Db::CloseConnections();
    ASSERT_NO_THROW(Db::SetDBConnection());
    // Return 1 with barcode A is the only mark expected.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(Return_No || Barcode_No) FROM restocked_items")).toString(),
              QStringLiteral("1A"));
}

// Each claim takes the quantity of the returned item with the same return number and barcode, or 0
// if there is no such item.
TEST_F(SchemaFixture, ClaimsMadeBeforeTheyHeldAQuantityTakeTheirReturnedItems)
{
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (1, 'Q', 3), (2, 'U', 1)"));
    // The claims are written without a quantity. The third has no row in returned_items and covers
    // the case where nothing matches.
    Db::Exec(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No) VALUES (1, 'Q'), (2, 'U'), (3, 'GONE')"));
    Db::Exec(QStringLiteral("PRAGMA user_version = 8")); // the last version whose claims held no quantity
    Db::CloseConnections();
    ASSERT_NO_THROW(Db::SetDBConnection());
    // The quantity is part of the joined text. Were it NULL, the whole piece would be NULL and
    // group_concat would skip it, so 3GONE0 shows that a real 0 was stored.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(Return_No || Barcode_No || Quantity) FROM "
                                        "(SELECT * FROM restocked_items ORDER BY Return_No)")).toString(),
              QStringLiteral("1Q3,2U1,3GONE0"));
    // Return 1 already has Q, and the key ignores letter case, so q is a duplicate after the
    // upgrade too.
    EXPECT_THROW(Db::Exec(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No) VALUES (1, 'q')")), AppError);
}

// Export rows standing from before their state was kept were committed with their
// marks; their counter goes on from where it stood.
TEST_F(SchemaFixture, PendingExportsFromBeforeTheirStateAreCommittedOnUpgrade)
{
    // The table is made again without State, File_Size and File_Hash, as it stood at the version
    // set below.
    Db::Exec(QStringLiteral("DROP TABLE export_in_flight"));
    Db::Exec(QStringLiteral("CREATE TABLE export_in_flight (id INTEGER PRIMARY KEY AUTOINCREMENT, Computer TEXT COLLATE NOCASE, "
                            "Working_File TEXT COLLATE NOCASE, Final_File TEXT COLLATE NOCASE)"));
    // The ids are given explicitly to raise the counter to 7; deleting row 7 next leaves 5 as the
    // highest id in the table but does not lower the counter.
    Db::Exec(QStringLiteral("INSERT INTO export_in_flight (id, Computer, Working_File, Final_File) VALUES "
                            "(5, 'PC1', 'w5', 'f5'), (7, 'PC1', 'w7', 'f7')"));
    Db::Exec(QStringLiteral("DELETE FROM export_in_flight WHERE id = 7"));
    Db::Exec(QStringLiteral("PRAGMA user_version = 9")); // the last version without the state
    Db::CloseConnections();
    ASSERT_NO_THROW(Db::SetDBConnection());
    // The old columns are carried over unchanged and State is filled with Marked, the value for a
    // row whose marks are already committed.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(id || Computer || Working_File || Final_File || State) "
                                        "FROM export_in_flight")).toString(),
              QStringLiteral("5PC1w5f5Marked"));
    Db::Exec(QStringLiteral("INSERT INTO export_in_flight (Computer) VALUES ('PC2')"));
    // If the upgrade only copied the rows into a new table, the counter would follow row 5 and
    // give 6. It must carry the old counter over, so the next id is 7 + 1 = 8.
    EXPECT_EQ(Db::LastInsertId(), 8);
}

// Export rows standing from before their file's content was kept keep what they hold
// and are finished by the size alone.
TEST_F(SchemaFixture, PendingExportsFromBeforeTheFileContentKeepTheirSize)
{
    Db::Exec(QStringLiteral("DROP TABLE export_in_flight"));
    // This shape already has State and File_Size and lacks only File_Hash.
    Db::Exec(QStringLiteral("CREATE TABLE export_in_flight (id INTEGER PRIMARY KEY AUTOINCREMENT, Computer TEXT COLLATE NOCASE, "
                            "Working_File TEXT COLLATE NOCASE, Final_File TEXT COLLATE NOCASE, State TEXT COLLATE NOCASE, "
                            "File_Size INTEGER)"));
    Db::Exec(QStringLiteral("INSERT INTO export_in_flight (id, Computer, Working_File, Final_File, State, File_Size) VALUES "
                            "(5, 'PC1', 'w5', 'f5', 'Marked', 12)"));
    Db::Exec(QStringLiteral("PRAGMA user_version = 10")); // the last version without the content
    Db::CloseConnections();
    ASSERT_NO_THROW(Db::SetDBConnection());
    // File_Hash must stay NULL, as nothing is known of the old file's content. ifnull turns it
    // into a dash, because a NULL would make the whole joined text NULL; an empty string would
    // show no dash and fail. The size 12 must come through unchanged, being all there is to check
    // the file by.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(id || Computer || Working_File || Final_File || State || File_Size || "
                                        "ifnull(File_Hash, '-')) FROM export_in_flight")).toString(),
              QStringLiteral("5PC1w5f5Marked12-"));
}
