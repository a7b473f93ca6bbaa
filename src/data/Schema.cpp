#include "data/Schema.h"

#include "data/AppError.h"
#include "data/Database.h"

#include <QMap>
#include <QSqlQuery>

namespace Db {

namespace {

// Column kinds. Text compares without letter case; money and rates are exact
// decimal text (never NUMERIC, which SQLite would turn into floating point).
#define TXT " TEXT COLLATE NOCASE"
#define FLAG_FALSE " TEXT COLLATE NOCASE DEFAULT 'FALSE'"
#define INTEGER_COL " INTEGER"
#define MONEY " TEXT"
#define DATE_COL " TEXT"
#define COUNTER " INTEGER PRIMARY KEY AUTOINCREMENT"

// The unit columns shared by stock_items and released_items. A released unit
// drops Despatch_Status; everything else keeps its place so a unit reads the
// same in both tables.
QString UnitColumns(bool withDespatchStatus)
{
    QString cols = QStringLiteral(
        "id" COUNTER ", Barcode_No" TXT ", Serial_No" TXT ", Batch_Code" INTEGER_COL ", Category" TXT ", Sub_Category" TXT
        ", Manufacturer" TXT ", Model_Name" TXT ", Part_Number" TXT ", Interface" TXT ", Stock_Code" TXT
        ", Specification" TXT ", Location" TXT ", Grade" TXT ", Condition" TXT ", Cosmetic_Damage" TXT
        ", Fault_Report" TXT ", Engineer" TXT ", Item_Picker" TXT ", Status" TXT ", Allocated" TXT
        ", Sales_Order_No" INTEGER_COL ", Despatch_No" INTEGER_COL);
    if (withDespatchStatus) cols += QStringLiteral(", Despatch_Status" FLAG_FALSE);
    cols += QStringLiteral(
        ", Invoice_No" INTEGER_COL ", Return_No" INTEGER_COL ", PO_No" INTEGER_COL ", Supplier_No" TXT ", Unit_Price" MONEY
        ", Sales_Price" MONEY ", Entry_Date" DATE_COL ", Quantity" INTEGER_COL ", Multi_Item" FLAG_FALSE
        ", Direct" FLAG_FALSE ", Notes" TXT ", Extra1" TXT ", Extra2" TXT ", Extra3" TXT ", Extra4" TXT
        ", Extra5" TXT ", Barcode_39" TXT);
    return cols;
}

QStringList UnitIndexes(const QString &table)
{
    QStringList out;
    out << QStringLiteral("CREATE UNIQUE INDEX %1_Barcode_No ON %1 (Barcode_No)").arg(table);
    for (const char *col : {"Serial_No", "Batch_Code", "Stock_Code", "Sales_Order_No", "Despatch_No", "Return_No"})
        out << QStringLiteral("CREATE INDEX %1_%2 ON %1 (%2)").arg(table, QLatin1String(col));
    return out;
}

// Step 1: every table of the first version, in the order SchemaTables() lists them.
QStringList InitialSchema()
{
    QStringList s;
    s << QStringLiteral(
        "CREATE TABLE stock_batch (id" COUNTER ", Batch_Code" INTEGER_COL ", Status" TXT ", Category" TXT ", Sub_Category" TXT
        ", Manufacturer" TXT ", Model_Name" TXT ", Model_Specification" TXT ", Part_Number" TXT ", Interface" TXT
        ", Stock_Code" TXT ", Serial_No" TXT ", Location" TXT ", Supplier" TXT ", PO_No" INTEGER_COL ", Condition" TXT
        ", Cost_Price" MONEY ", Sales_Price" MONEY ", Quantity_available" INTEGER_COL ", Allocated" INTEGER_COL ", Faulty" INTEGER_COL
        ", Multi_Item" TXT ", Direct" TXT ", Reorder" TXT ", Reorder_Level" INTEGER_COL ", Template" TXT
        ", Bundle_No" INTEGER_COL " DEFAULT 0, Bundle_Des" TXT ", Bundle_Price" MONEY ")");
    s << QStringLiteral("CREATE INDEX stock_batch_Batch_Code ON stock_batch (Batch_Code)")
      << QStringLiteral("CREATE INDEX stock_batch_Stock_Code ON stock_batch (Stock_Code)")
      << QStringLiteral("CREATE INDEX stock_batch_PO_No ON stock_batch (PO_No)");

    s << QStringLiteral("CREATE TABLE stock_items (%1)").arg(UnitColumns(true)) << UnitIndexes(QStringLiteral("stock_items"));
    s << QStringLiteral("CREATE TABLE released_items (%1)").arg(UnitColumns(false))
      << UnitIndexes(QStringLiteral("released_items"));

    s << QStringLiteral("CREATE TABLE Stock_Attributes (category" TXT ", attribute" TXT ")")
      << QStringLiteral("CREATE UNIQUE INDEX Stock_Attributes_key ON Stock_Attributes (category, attribute)");
    s << QStringLiteral("CREATE TABLE category_attributes (category" TXT ", attribute" TXT ", value" TXT ")")
      << QStringLiteral("CREATE INDEX category_attributes_key ON category_attributes (category, attribute)");
    s << QStringLiteral("CREATE TABLE categories (Category" TXT ")")
      << QStringLiteral("CREATE UNIQUE INDEX categories_key ON categories (Category)");
    s << QStringLiteral("CREATE TABLE sub_cat (Category" TXT ", Sub_Category" TXT ", Value" TXT ")")
      << QStringLiteral("CREATE UNIQUE INDEX sub_cat_key ON sub_cat (Category, Sub_Category)");
    s << QStringLiteral("CREATE TABLE grade (grade" TXT ")")
      << QStringLiteral("CREATE UNIQUE INDEX grade_key ON grade (grade)");
    s << QStringLiteral("CREATE TABLE condition (condition" TXT ")")
      << QStringLiteral("CREATE UNIQUE INDEX condition_key ON condition (condition)");

    s << QStringLiteral("CREATE TABLE barcode (ID" COUNTER ", Barcode" TXT ", Time" TXT ")")
      << QStringLiteral("CREATE INDEX barcode_Barcode ON barcode (Barcode)")
      << QStringLiteral("CREATE INDEX barcode_Time ON barcode (Time)");

    s << QStringLiteral(
        "CREATE TABLE purchase_order (PO_No" COUNTER ", PO_Date" DATE_COL ", Delivery_Date" DATE_COL ", Supplier_No" TXT
        ", Status" TXT ", Checked" TXT ", Net" MONEY ", Tax" MONEY ", Carriage_Net" MONEY ", Carriage_Tax" MONEY
        ", Gross" MONEY ", Surcharge" TXT ", Surcharge_Percent" MONEY ", Surcharge_Amount" MONEY ", Tax_Code" TXT
        ", CarrTax_Code" TXT ", Currency" TXT ", Payment_Type" TXT ", Payment_Terms" TXT ", Ordered_By" TXT ", Notes" TXT
        ", Sales_Order_No" INTEGER_COL ", Customer_No" TXT ", Direct" TXT ")")
      << QStringLiteral("CREATE INDEX purchase_order_Supplier_No ON purchase_order (Supplier_No)")
      << QStringLiteral("CREATE INDEX purchase_order_Sales_Order_No ON purchase_order (Sales_Order_No)");
    s << QStringLiteral(
        "CREATE TABLE purchase_order_items (id" COUNTER ", PO_No" INTEGER_COL ", Category" TXT ", SubCategory" TXT
        ", Stock_Code" TXT ", Manufacturer" TXT ", Model_No" TXT ", Specification" TXT ", Quantity" INTEGER_COL
        ", Unit_Price" MONEY ", Total_Price" MONEY ", Received" FLAG_FALSE ", Batch_Code" INTEGER_COL ")")
      << QStringLiteral("CREATE INDEX purchase_order_items_PO_No ON purchase_order_items (PO_No)");

    s << QStringLiteral(
        "CREATE TABLE sales_order (Sales_Order_No" COUNTER ", Order_Date" DATE_COL ", Time" TXT ", Sales_Person" TXT
        ", Status" TXT ", Customer_No" TXT ", Delivery_Address" TXT ", Notes" TXT ", Tax_Code" TXT ", CarrTax_Code" TXT
        ", Currency" TXT ", Payment_Type" TXT ", Surcharge" MONEY ", Surcharge_Percent" MONEY ", Ref_No" TXT
        ", Card_Type" TXT ", Card_Holder" TXT ", Card_Details" TXT ", Issue_No" TXT ", Security_Code" TXT ", Valid_Date" TXT
        ", Expire_Date" TXT ", Issuing_Bank" TXT ", Net" MONEY ", Tax" MONEY ", Carriage_Net" MONEY
        ", Carriage_Tax" MONEY ", Gross" MONEY ", Margin" MONEY ", Due_Date" DATE_COL ")")
      << QStringLiteral("CREATE INDEX sales_order_Customer_No ON sales_order (Customer_No)")
      << QStringLiteral("CREATE INDEX sales_order_Status ON sales_order (Status)");

    s << QStringLiteral(
        "CREATE TABLE invoice (Invoice_No" COUNTER ", Sales_Order_No" INTEGER_COL ", Status" TXT ", Invoice_Date" DATE_COL
        ", Customer_No" TXT ", Despatch_No" INTEGER_COL ", Delivery_Reference" TXT ", Company_Name" TXT ", Paid" TXT ")")
      << QStringLiteral("CREATE INDEX invoice_Sales_Order_No ON invoice (Sales_Order_No)")
      << QStringLiteral("CREATE INDEX invoice_Customer_No ON invoice (Customer_No)")
      << QStringLiteral("CREATE INDEX invoice_Despatch_No ON invoice (Despatch_No)");
    s << QStringLiteral(
        "CREATE TABLE invoice_items (Sales_Order_No" INTEGER_COL ", Barcode_No" TXT ", Manufacturer" TXT ", Model_Name" TXT
        ", Specification" TXT ", Serial_No" TXT ", Unit_Price" MONEY ", Sales_Price" MONEY ", Return_No" INTEGER_COL
        ", Quantity" INTEGER_COL ", Value" MONEY ", Batch_Code" INTEGER_COL ")")
      << QStringLiteral("CREATE UNIQUE INDEX invoice_items_key ON invoice_items (Sales_Order_No, Barcode_No)")
      << QStringLiteral("CREATE INDEX invoice_items_Barcode_No ON invoice_items (Barcode_No)");

    s << QStringLiteral(
        "CREATE TABLE despatch (Despatch_No" COUNTER ", Sales_Order_No" INTEGER_COL ", Return_No" INTEGER_COL ", \"Return\"" TXT
        ", Customer_No" TXT ", Status" TXT ", Sales_Person" TXT ", Time" TXT ", Despatcher" TXT ", Despatch_Date" DATE_COL
        ", Invoice_No" INTEGER_COL ")")
      << QStringLiteral("CREATE INDEX despatch_Sales_Order_No ON despatch (Sales_Order_No)")
      << QStringLiteral("CREATE INDEX despatch_Return_No ON despatch (Return_No)")
      << QStringLiteral("CREATE INDEX despatch_Customer_No ON despatch (Customer_No)")
      << QStringLiteral("CREATE INDEX despatch_Invoice_No ON despatch (Invoice_No)");

    s << QStringLiteral(
        "CREATE TABLE return_s (Return_No" COUNTER ", RMA_No" INTEGER_COL ", Return_Date" DATE_COL ", Engineer" TXT ", Status" TXT
        ", Customer_No" TXT ", Sales_Order_No" INTEGER_COL ", Despatch_No" INTEGER_COL ", Invoice_No" INTEGER_COL ", Notes" TXT
        ", return_address" TXT ", Priority" TXT ")")
      << QStringLiteral("CREATE INDEX return_s_Customer_No ON return_s (Customer_No)")
      << QStringLiteral("CREATE INDEX return_s_Sales_Order_No ON return_s (Sales_Order_No)")
      << QStringLiteral("CREATE INDEX return_s_Despatch_No ON return_s (Despatch_No)")
      << QStringLiteral("CREATE INDEX return_s_Invoice_No ON return_s (Invoice_No)");
    s << QStringLiteral(
        "CREATE TABLE returned_items (Return_No" INTEGER_COL ", Barcode_No" TXT ", Manufacturer" TXT ", Model_Name" TXT
        ", Specification" TXT ", Customer_No" TXT ", Sales_Price" MONEY ", Quantity" INTEGER_COL ", Batch_Code" INTEGER_COL
        ", Fault_Report" TXT ", Status" TXT ", Length_Of_Time" TXT ", Warranty" TXT ", Parts_Used" TXT ", Labour" TXT
        ", Cost_Of_Time" MONEY ", Cost_Of_Parts" MONEY ", Return_Date" DATE_COL ", Location" TXT ")")
      << QStringLiteral("CREATE INDEX returned_items_key ON returned_items (Return_No, Barcode_No)")
      << QStringLiteral("CREATE INDEX returned_items_Barcode_No ON returned_items (Barcode_No)");

    s << QStringLiteral(
        "CREATE TABLE credits (Credit_No" COUNTER ", Return_No" INTEGER_COL ", RMA_No" INTEGER_COL ", Status" TXT
        ", Credit_Date" DATE_COL ", Customer_No" TXT ", Sales_Person" TXT ", Despatch_No" INTEGER_COL ", Sales_Order_No" INTEGER_COL
        ", Tax_Code" TXT ", Net" MONEY ", Tax" MONEY ", Carriage_Net" MONEY ", Carriage_Tax" MONEY
        ", Gross" MONEY ", Description" TXT ", Currency" TXT ", Margin" MONEY ")")
      << QStringLiteral("CREATE INDEX credits_Return_No ON credits (Return_No)")
      << QStringLiteral("CREATE INDEX credits_Customer_No ON credits (Customer_No)");
    s << QStringLiteral(
        "CREATE TABLE credit_items (Credit_No" INTEGER_COL ", Barcode_No" TXT ", Manufacturer" TXT ", Model_Name" TXT
        ", Unit_Price" MONEY ", Sales_Price" MONEY ", Quantity" INTEGER_COL ", Value" MONEY ", Specification" TXT ")")
      << QStringLiteral("CREATE INDEX credit_items_Credit_No ON credit_items (Credit_No)")
      << QStringLiteral("CREATE INDEX credit_items_Barcode_No ON credit_items (Barcode_No)");

    s << QStringLiteral(
        "CREATE TABLE Contacts (IDREF" TXT " PRIMARY KEY, Account_No" TXT ", Account_Name" TXT ", Status" TXT
        ", VAT_Number" TXT ", Street" TXT ", Street_1" TXT ", Town" TXT ", County" TXT ", Country" TXT ", Post_Code" TXT
        ", Contact_Name" TXT ", Phone_No" TXT ", Mobile" TXT ", Fax" TXT ", Email" TXT ", www" TXT ", Contact_Name_2" TXT
        ", Phone_No_2" TXT ", Notes" TXT ", Last_Payment" DATE_COL ", Balance" MONEY ", Credit_Terms" TXT
        ", Credit_Limit" MONEY ", Account_Ref_Name" TXT ", Tax_Code" TXT ")")
      << QStringLiteral("CREATE INDEX Contacts_Account_No ON Contacts (Account_No)");

    // User names and passwords are cipher text: they compare exactly.
    s << QStringLiteral(
        "CREATE TABLE users (User_Name TEXT PRIMARY KEY, Password TEXT, Initials" TXT ", admin" FLAG_FALSE
        ", toolbar_value" INTEGER_COL " DEFAULT 0, Online" FLAG_FALSE ", ComputerName" TXT ")");

    s << QStringLiteral(
        "CREATE TABLE company_details (Name" TXT ", Street_1" TXT ", Street_2" TXT ", Town" TXT ", County" TXT ", Country" TXT
        ", Post_Code" TXT ", Tel" TXT ", Tel_2" TXT ", Fax" TXT ", VAT_No" TXT ", Co_Reg" TXT ", Invoice_Disclaimer" TXT
        ", Purchase_Disclaimer" TXT ", Email" TXT ", Registered_Address" TXT ", Logo BLOB, Logo_Name" TXT
        ", Logo_Size" INTEGER_COL ")");

    // Label templates keep several rows under one Type and Name, so only the
    // list types refuse a repeated Name.
    s << QStringLiteral("CREATE TABLE Global_Constants (Type" TXT ", Name" TXT ", Value" TXT ")")
      << QStringLiteral("CREATE INDEX Global_Constants_key ON Global_Constants (Type, Name)")
      << QStringLiteral(
             "CREATE UNIQUE INDEX Global_Constants_list ON Global_Constants (Type, Name) WHERE Type IN "
             "('Tax_Code', 'Payment', 'Card', 'Currency', 'Credit_Term', 'SURCHARGE', 'SageODBC', 'Intermec')");
    return s;
}

#undef TXT
#undef FLAG_FALSE
#undef INTEGER_COL
#undef MONEY
#undef DATE_COL
#undef COUNTER

// Categories get a lasting id (batch codes of several-unit bookings start with it),
// each row keeping its old row number; the order list reads by status, newest first.
QStringList CategoryIdsAndOrderListIndex()
{
    return {QStringLiteral("CREATE TABLE categories_new (Category TEXT COLLATE NOCASE, id INTEGER PRIMARY KEY AUTOINCREMENT)"),
            QStringLiteral("INSERT INTO categories_new (Category, id) SELECT Category, rowid FROM categories"),
            QStringLiteral("DROP TABLE categories"),
            QStringLiteral("ALTER TABLE categories_new RENAME TO categories"),
            QStringLiteral("CREATE UNIQUE INDEX categories_key ON categories (Category)"),
            QStringLiteral("CREATE INDEX purchase_order_Status ON purchase_order (Status, PO_No)")};
}

// A barcode stands once on a return; a return has at most one credit.
QStringList ReturnKeys()
{
    return {QStringLiteral("DROP INDEX IF EXISTS returned_items_key"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS returned_items_key ON returned_items (Return_No, Barcode_No)"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS credits_one_per_return ON credits (Return_No) WHERE Return_No IS NOT NULL")};
}

// An order has at most one invoice.
QStringList OneInvoicePerOrder()
{
    return {QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS invoice_one_per_order ON invoice (Sales_Order_No) "
                           "WHERE Sales_Order_No IS NOT NULL")};
}

// A line's batch code is its key: it becomes unique. A file may already hold a code on
// several lines; the first line keeps it and each later one is given a fresh code (its
// own number where no line holds that, else one above every number in use, which new
// lines' numbers then pass). No row is removed; units keep the code they carry.
QStringList UniqueBatchCodes()
{
    return {QStringLiteral(
                "CREATE TEMP TABLE batch_code_fix AS "
                "WITH later AS (SELECT s.id, NOT EXISTS (SELECT 1 FROM stock_batch AS o WHERE o.Batch_Code = s.id) AS own "
                "FROM stock_batch AS s WHERE s.Batch_Code IS NOT NULL AND EXISTS (SELECT 1 FROM stock_batch AS e "
                "WHERE e.Batch_Code = s.Batch_Code AND e.id < s.id)), "
                "top AS (SELECT max(coalesce((SELECT max(id) FROM stock_batch), 0), "
                "coalesce((SELECT max(Batch_Code) FROM stock_batch), 0), "
                "coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'stock_batch'), 0)) AS n) "
                "SELECT id, CASE WHEN own THEN id ELSE (SELECT n FROM top) + row_number() OVER (PARTITION BY own ORDER BY id) "
                "END AS code FROM later"),
            QStringLiteral("UPDATE stock_batch SET Batch_Code = (SELECT code FROM temp.batch_code_fix AS f "
                           "WHERE f.id = stock_batch.id) WHERE id IN (SELECT id FROM temp.batch_code_fix)"),
            QStringLiteral("UPDATE sqlite_sequence SET seq = (SELECT max(code) FROM temp.batch_code_fix) "
                           "WHERE name = 'stock_batch' AND seq < (SELECT max(code) FROM temp.batch_code_fix)"),
            QStringLiteral("DROP TABLE temp.batch_code_fix"),
            QStringLiteral("DROP INDEX IF EXISTS stock_batch_Batch_Code"),
            QStringLiteral("CREATE UNIQUE INDEX stock_batch_Batch_Code ON stock_batch (Batch_Code)")};
}

// Booking in finds a unit's line by its model: without this it read every line.
QStringList LineModelIndex()
{
    return {QStringLiteral("CREATE INDEX IF NOT EXISTS stock_batch_Model_Name ON stock_batch (Model_Name)")};
}

// A returned item goes back into stock once, whatever is done with it between: its
// status cannot tell, since every later disposal and picking rewrites it.
QStringList RestockedItems()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS restocked_items (Return_No INTEGER, Barcode_No TEXT COLLATE NOCASE)"),
            QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS restocked_items_key ON restocked_items (Return_No, Barcode_No)"),
            QStringLiteral("INSERT OR IGNORE INTO restocked_items (Return_No, Barcode_No) "
                           "SELECT Return_No, Barcode_No FROM returned_items WHERE Status = 'Restocked'")};
}

// The transactions export under way on a computer: its file is written whole under a
// working name, then this row is committed with the documents' marks, and the file
// takes its name. A row still standing is an export to finish.
QStringList ExportInFlight()
{
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS export_in_flight (id INTEGER PRIMARY KEY AUTOINCREMENT, Computer TEXT COLLATE NOCASE, "
                           "Working_File TEXT COLLATE NOCASE, Final_File TEXT COLLATE NOCASE)")};
}

// A claim holds the quantity that went back, so that the rows of one quantity sale
// never give back more than it sold; a return that was only closed by another path
// (the unit went back without it) holds 0. Every claim so far was a return's own
// restock of its item. Rebuilt rather than altered, so that the step reads the same
// on any earlier file.
QStringList RestockedQuantities()
{
    return {QStringLiteral("CREATE TABLE restocked_items_with_quantity (Return_No INTEGER, Barcode_No TEXT COLLATE NOCASE, "
                           "Quantity INTEGER)"),
            QStringLiteral("INSERT INTO restocked_items_with_quantity (Return_No, Barcode_No, Quantity) "
                           "SELECT c.Return_No, c.Barcode_No, COALESCE((SELECT i.Quantity FROM returned_items i "
                           "WHERE i.Return_No = c.Return_No AND i.Barcode_No = c.Barcode_No), 0) FROM restocked_items c"),
            QStringLiteral("DROP TABLE restocked_items"),
            QStringLiteral("ALTER TABLE restocked_items_with_quantity RENAME TO restocked_items"),
            QStringLiteral("CREATE UNIQUE INDEX restocked_items_key ON restocked_items (Return_No, Barcode_No)"),
            QStringLiteral("CREATE INDEX restocked_items_Barcode_No ON restocked_items (Barcode_No)")};
}

// An export's row is committed before its file is written ('Writing': the next export
// undoes it) and carries the documents it marked, so that an export whose files have
// gone can give them back to the next one. Rows standing from before were committed.
// The table is rebuilt with its counter, so that the step also runs on a current file.
QStringList ExportDocuments()
{
    return {QStringLiteral("CREATE TABLE export_in_flight_new (id INTEGER PRIMARY KEY AUTOINCREMENT, Computer TEXT COLLATE NOCASE, "
                           "Working_File TEXT COLLATE NOCASE, Final_File TEXT COLLATE NOCASE, State TEXT COLLATE NOCASE, "
                           "File_Size INTEGER)"),
            QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'export_in_flight_new', seq FROM sqlite_sequence "
                           "WHERE name = 'export_in_flight'"),
            QStringLiteral("INSERT INTO export_in_flight_new (id, Computer, Working_File, Final_File, State) "
                           "SELECT id, Computer, Working_File, Final_File, 'Marked' FROM export_in_flight"),
            QStringLiteral("DROP TABLE export_in_flight"),
            QStringLiteral("ALTER TABLE export_in_flight_new RENAME TO export_in_flight"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS export_documents (Export_Id INTEGER, Document TEXT COLLATE NOCASE, "
                           "Document_No INTEGER, Previous_Status TEXT COLLATE NOCASE)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS export_documents_Export_Id ON export_documents (Export_Id)")};
}

// The content of an export's written file, so that a computer other than the one that
// wrote it tells that file from another of the same name and size (a folder of its own
// under the same path). Rows from before keep the size alone.
QStringList ExportFileHash()
{
    return {QStringLiteral("ALTER TABLE export_in_flight ADD COLUMN File_Hash TEXT")};
}

// Each step moves the file one version on. Never edit a step that has shipped:
// add a new one.
const QList<QStringList> &Steps()
{
    static const QList<QStringList> steps = {InitialSchema(), CategoryIdsAndOrderListIndex(), ReturnKeys(), OneInvoicePerOrder(),
                                              UniqueBatchCodes(), LineModelIndex(), RestockedItems(), ExportInFlight(),
                                              RestockedQuantities(), ExportDocuments(), ExportFileHash()};
    return steps;
}

} // namespace

int SchemaVersion() { return Steps().size(); }

QStringList SchemaTables()
{
    return {QStringLiteral("stock_batch"),     QStringLiteral("stock_items"),
            QStringLiteral("released_items"),  QStringLiteral("Stock_Attributes"),
            QStringLiteral("category_attributes"), QStringLiteral("categories"),
            QStringLiteral("sub_cat"),         QStringLiteral("grade"),
            QStringLiteral("condition"),       QStringLiteral("barcode"),
            QStringLiteral("purchase_order"),  QStringLiteral("purchase_order_items"),
            QStringLiteral("sales_order"),     QStringLiteral("invoice"),
            QStringLiteral("invoice_items"),   QStringLiteral("despatch"),
            QStringLiteral("return_s"),        QStringLiteral("returned_items"),
            QStringLiteral("credits"),         QStringLiteral("credit_items"),
            QStringLiteral("Contacts"),        QStringLiteral("users"),
            QStringLiteral("company_details"), QStringLiteral("Global_Constants"),
            QStringLiteral("restocked_items"), QStringLiteral("export_in_flight"),
            QStringLiteral("export_documents")};
}

QStringList MoneyColumns(const QString &table)
{
    static const QMap<QString, QStringList> money = [] {
        const QStringList units{QStringLiteral("Unit_Price"), QStringLiteral("Sales_Price")};
        const QStringList totals{QStringLiteral("Net"), QStringLiteral("Tax"), QStringLiteral("Carriage_Net"),
                                 QStringLiteral("Carriage_Tax"), QStringLiteral("Gross")};
        const QStringList items{QStringLiteral("Unit_Price"), QStringLiteral("Sales_Price"), QStringLiteral("Value")};
        QMap<QString, QStringList> m;
        m[QStringLiteral("stock_batch")] = {QStringLiteral("Cost_Price"), QStringLiteral("Sales_Price"),
                                            QStringLiteral("Bundle_Price")};
        m[QStringLiteral("stock_items")] = units;
        m[QStringLiteral("released_items")] = units;
        m[QStringLiteral("purchase_order")] =
            totals + QStringList{QStringLiteral("Surcharge_Percent"), QStringLiteral("Surcharge_Amount")};
        m[QStringLiteral("purchase_order_items")] = {QStringLiteral("Unit_Price"), QStringLiteral("Total_Price")};
        m[QStringLiteral("sales_order")] = QStringList{QStringLiteral("Surcharge"), QStringLiteral("Surcharge_Percent")} +
                                           totals + QStringList{QStringLiteral("Margin")};
        m[QStringLiteral("invoice_items")] = items;
        m[QStringLiteral("returned_items")] = {QStringLiteral("Sales_Price"), QStringLiteral("Cost_Of_Time"),
                                               QStringLiteral("Cost_Of_Parts")};
        m[QStringLiteral("credits")] = totals + QStringList{QStringLiteral("Margin")};
        m[QStringLiteral("credit_items")] = items;
        m[QStringLiteral("contacts")] = {QStringLiteral("Balance"), QStringLiteral("Credit_Limit")};
        return m;
    }();
    return money.value(table.toLower());
}

bool IsMoneyColumn(const QString &table, const QString &column)
{
    return MoneyColumns(table).contains(column, Qt::CaseInsensitive);
}

void EnsureSchema(QSqlDatabase db)
{
    int version = Scalar(QStringLiteral("PRAGMA user_version"), {}, db).toInt();
    const auto &steps = Steps();
    if (version > steps.size())
        throw AppError(ErrorNumber::UnknownServer,
                       QStringLiteral("The database file is newer than this program (version %1)").arg(version));
    while (version < steps.size()) {
        TransactionGuard tx(db);
        // Read again under the write lock: another workstation starting at the same
        // moment may have run this step while we waited.
        version = Scalar(QStringLiteral("PRAGMA user_version"), {}, db).toInt();
        if (version >= steps.size()) break;
        for (const QString &sql : steps.at(version)) Exec(sql, {}, db);
        ++version;
        Exec(QStringLiteral("PRAGMA user_version = %1").arg(version), {}, db);
        tx.commit();
    }
}

} // namespace Db
