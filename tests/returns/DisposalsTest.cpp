/*
 * Checks what the database holds after an item on a return is restocked, repaired, sent back to
 * the customer or sent to the supplier. The tests run a disposal on rows the fixture has written,
 * then read the tables back instead of relying on the returned Outcome alone. Restocking moves a
 * single unit's row from released_items to stock_items, whereas a quantity sale keeps its sale row
 * and raises the count on its stock_batch line. The tests also repeat disposals, change rows
 * between calls and make a write fail, to show that stock goes back once or not at all.
 */
#include "returns/Disposals.h"

#include "data/Database.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"

using namespace Returns;


namespace {

class Disposals : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (Batch_Code, Multi_Item, Quantity_available, Allocated, Faulty) VALUES (57, 'FALSE', 0, 0, 0)"));
        // The 10 is what is on the shelf. Writing Q1's sale row does not take its 5 from it, so
        // expected counts start from 10.
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (Batch_Code, Multi_Item, Quantity_available, Allocated, Faulty) VALUES (88, 'TRUE', 10, 0, 0)"));
        Db::Exec(QStringLiteral("INSERT INTO return_s (Return_No, Status) VALUES (1, 'Pending')"));
        unit("released_items", "R1", 57, "FALSE", 1, "Sold", "dead;");
        unit("released_items", "Q1", 88, "TRUE", 5, "Sold", nullptr);
        item("R1", 1);
        // The returned 3 differs from the 5 sold on purpose: a restock that used the sale's
        // quantity would give 15 instead of 13.
        item("Q1", 3);
    }
    // Writes one unit or sale row to the given table, already tied to return 1 and at location A1.
    // The barcode serves for both text arguments of AddUnit, and a null fault is stored as NULL,
    // not as empty text.
    static void unit(const char *table, const char *barcode, int line, const char *multi, int quantity, const char *status, const char *fault,
                     const QVariantMap &extra = {})
    {
        QVariantMap cols{{QStringLiteral("Multi_Item"), QString::fromLatin1(multi)}, {QStringLiteral("Quantity"), quantity},
                         {QStringLiteral("Status"), QString::fromLatin1(status)},
                         {QStringLiteral("Fault_Report"), fault ? QVariant(QString::fromLatin1(fault)) : QVariant()},
                         {QStringLiteral("Location"), QStringLiteral("A1")}, {QStringLiteral("Return_No"), 1},
                         {QStringLiteral("Condition"), QStringLiteral("FAULTY")}, {QStringLiteral("Allocated"), QStringLiteral("FALSE")}};
        // Inserting a map replaces values under keys already present, so extra can override a
        // default as well as add a column.
        cols.insert(extra);
        StockRows::AddUnit(QString::fromLatin1(table), line, QString::fromLatin1(barcode), QString::fromLatin1(barcode), cols);
    }
    // Leaves Status unset, which is why an empty itemStatus later means that no disposal has
    // marked the item.
    static void item(const char *barcode, int quantity)
    {
        Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No, Quantity) VALUES (1, ?, ?)"), {QString::fromLatin1(barcode), quantity});
    }
    // Table and column names cannot be bound as SQL parameters, so they are put into the text and
    // only the barcode is bound. A missing row gives an empty map, so a test can check that a row
    // is gone with isEmpty.
    static QVariantMap row(const char *table, const char *barcode, const char *columns)
    {
        return Db::FirstRow(QStringLiteral("SELECT %1 FROM %2 WHERE Barcode_No = ?").arg(QLatin1String(columns), QLatin1String(table)),
                            {QString::fromLatin1(barcode)}).value_or(QVariantMap());
    }
    // Gives an empty string both for an item with no status and for one that is not listed, so a
    // test expecting empty must have added the item itself.
    static QString itemStatus(const char *barcode) { return row("returned_items", barcode, "Status").value("Status").toString(); }
    // The text starts with the available quantity and ends with the faulty one: 13/0/0 is 13
    // available, 0/0/1 is one faulty.
    static QString counts(int line) { return StockRows::Counts(line); }
};

} // namespace

TEST_F(Disposals, RepairAndRestockPutsAUnitOrTheReturnedQuantityBackOnce)
{
    const Outcome first = RepairAndRestock(1, QStringLiteral("R1"));
    ASSERT_TRUE(first.ok()) << first.text.toStdString();
    EXPECT_EQ(row("stock_items", "R1", "Status, Allocated, Fault_Report"),
              (QVariantMap{{"Status", "In Stock"}, {"Allocated", "FALSE"}, {"Fault_Report", "dead; - ITEM RESTOCKED"}}));
    EXPECT_TRUE(row("released_items", "R1", "id").isEmpty());
    EXPECT_EQ(itemStatus("R1"), QStringLiteral("Restocked"));
    EXPECT_EQ(counts(57), QStringLiteral("0/0/1")); // back in stock, still faulty

    ASSERT_TRUE(RepairAndRestock(1, QStringLiteral("Q1")).ok());
    EXPECT_EQ(counts(88), QStringLiteral("13/0/0")); // the returned 3, not the 5 sold
    const Outcome again = RepairAndRestock(1, QStringLiteral("Q1"));
    EXPECT_FALSE(again.ok());
    EXPECT_EQ(again.text, QStringLiteral("This item has already been set as Restocked."));
    // The same restock over a second connection is refused too, so the refusal rests on stored
    // data and not on anything the first connection remembers.
    EXPECT_FALSE(RepairAndRestock(1, QStringLiteral("Q1"), secondWorkstation()).ok());
    EXPECT_EQ(counts(88), QStringLiteral("13/0/0"));
    EXPECT_EQ(RepairAndRestock(1, QStringLiteral("NONE")).text, QStringLiteral("This item could not be found in the database!"));
}

TEST_F(Disposals, AnItemGoesBackIntoStockOnceWhateverWasDoneWithItBetween)
{
    const QDateTime now(QDate(2006, 1, 5), QTime(14, 5));
    // Each step runs between two restocks of the same item. An ASSERT inside a lambda leaves only
    // that lambda, so the loop still goes on to its own checks.
    const std::pair<const char *, std::function<void(const QString &)>> between[] = {
        {"Q1", [&](const QString &b) { ASSERT_TRUE(DespatchToCustomer(1, b, QString(), true, QStringLiteral("ACC001"), QStringLiteral("ann"), now).ok()); }},
        // Its returned quantity is on the shelf again: none of it is left to go to the supplier.
        {"Q2", [](const QString &b) { EXPECT_EQ(SendToSupplier(1, b).text, QStringLiteral("This item has already been set as Restocked.")); }},
        {"Q3", [](const QString &b) { Db::Exec(QStringLiteral("UPDATE returned_items SET Status = 'Picked' WHERE Barcode_No = ?"), {b}); }},
    };
    int available = 10;
    for (const auto &[barcode, step] : between) {
        SCOPED_TRACE(barcode);
        const QString b = QString::fromLatin1(barcode);
        // SetUp has already written Q1 and its returned item; the other two barcodes need their
        // rows made here.
        if (b != QLatin1String("Q1")) {
            unit("released_items", barcode, 88, "TRUE", 5, "Sold", nullptr);
            item(barcode, 3);
        }
        ASSERT_TRUE(RepairAndRestock(1, b).ok());
        available += 3;
        step(b);
        // Must be refused even for Q3, whose item status was overwritten with Picked, so the
        // item's status alone cannot be what prevents a second restock.
        const Outcome again = RepairAndRestock(1, b);
        EXPECT_FALSE(again.ok());
        EXPECT_EQ(again.text, QStringLiteral("This item has already been set as Restocked."));
        EXPECT_EQ(counts(88), QStringLiteral("%1/0/0").arg(available));
    }
    // A unit restocked and then sent back to the customer stays sold.
    ASSERT_TRUE(RepairAndRestock(1, QStringLiteral("R1")).ok());
    // The restock moved R1 to stock_items, so the despatch finds it there and marks that row Sold.
    ASSERT_TRUE(DespatchToCustomer(1, QStringLiteral("R1"), QString(), true, QStringLiteral("ACC001"), QStringLiteral("ann"), now).ok());
    EXPECT_FALSE(RepairAndRestock(1, QStringLiteral("R1")).ok());
    EXPECT_EQ(row("stock_items", "R1", "Status").value("Status").toString(), QStringLiteral("Sold"));
}

TEST_F(Disposals, UnitRepairedSellsItAsSecondUserWhereItStands)
{
    const Outcome o = UnitRepaired(1, QStringLiteral("R1"));
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(o.text, QStringLiteral("This Unit has been set as Repaired."));
    EXPECT_EQ(row("released_items", "R1", "Status, Condition, Fault_Report"),
              (QVariantMap{{"Status", "Sold"}, {"Condition", "SECOND USER"}, {"Fault_Report", "dead; - UNIT REPAIRED"}}));
    // A missing row would also read as null here; the check just above has already shown that the
    // row exists.
    EXPECT_TRUE(row("released_items", "R1", "Return_No").value("Return_No").isNull());
    EXPECT_EQ(itemStatus("R1"), QStringLiteral("Repaired"));
    EXPECT_FALSE(UnitRepaired(1, QStringLiteral("R1")).ok());
    EXPECT_EQ(UnitRepaired(1, QStringLiteral("NONE")).text, QStringLiteral("Item was not found in either Database!"));

    // A quantity sale row is the sale's record: it stays as it was sold.
    const QVariantMap sale = row("released_items", "Q1", "Status, Condition, Fault_Report, Return_No");
    // Only the returned item is marked. The row read beforehand is compared whole, so a change to
    // its condition, fault text or return number would fail.
    ASSERT_TRUE(UnitRepaired(1, QStringLiteral("Q1")).ok());
    EXPECT_EQ(row("released_items", "Q1", "Status, Condition, Fault_Report, Return_No"), sale);
    EXPECT_EQ(itemStatus("Q1"), QStringLiteral("Repaired"));
}

TEST_F(Disposals, DespatchToCustomerJoinsOnlyAPendingReturnDespatch)
{
    unit("released_items", "R2", 57, "FALSE", 1, "Sold", nullptr);
    item("R2", 1);
    const QDateTime now(QDate(2006, 1, 5), QTime(14, 5));
    // The account is given with spaces around it and is expected without them in the despatch row.
    ASSERT_TRUE(DespatchToCustomer(1, QStringLiteral("R1"), QStringLiteral("BAY 2"), true, QStringLiteral(" ACC001 "), QStringLiteral("ann"), now).ok());
    const auto d = Db::FirstRow(QStringLiteral("SELECT Despatch_No, Customer_No, Status, Sales_Person, Time, Return FROM despatch"));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->value("Customer_No").toString(), QStringLiteral("ACC001"));
    EXPECT_EQ(d->value("Time").toString(), QStringLiteral("14:05"));
    EXPECT_EQ(d->value("Return").toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(row("released_items", "R1", "Location, Fault_Report, Status"),
              (QVariantMap{{"Location", "BAY 2"}, {"Fault_Report", "dead; - ITEM RETURNED TO CUSTOMER"}, {"Status", "Sold"}}));
    EXPECT_EQ(itemStatus("R1"), QStringLiteral("Returned to Customer"));
    EXPECT_FALSE(DespatchToCustomer(1, QStringLiteral("R1"), QString(), true, QStringLiteral("ACC001"), QStringLiteral("ann"), now).ok());

    // The first despatch has gone: the next unit gets a despatch of its own.
    Db::Exec(QStringLiteral("UPDATE despatch SET Status = 'Complete'"));
    // R2 is on the same return as R1, but that return's despatch is now Complete. The count of 2
    // shows that a new one was raised instead of R2 joining it.
    ASSERT_TRUE(DespatchToCustomer(1, QStringLiteral("R2"), QString(), true, QStringLiteral("ACC001"), QStringLiteral("ann"), now).ok());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM despatch")).toInt(), 2);
    // No: the unit is marked, no despatch and no item status.
    unit("stock_items", "S3", 57, "FALSE", 1, "In Stock", nullptr);
    item("S3", 1);
    ASSERT_TRUE(DespatchToCustomer(1, QStringLiteral("S3"), QString(), false, QStringLiteral("ACC001"), QStringLiteral("ann"), now).ok());
    // With an empty location passed and no despatch raised, the unit keeps the A1 it was written
    // with.
    EXPECT_EQ(row("stock_items", "S3", "Status, Location").value("Location").toString(), QStringLiteral("A1"));
    EXPECT_EQ(itemStatus("S3"), QString());
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM despatch")).toInt(), 2);
}

// A unit back in stock still carries the despatch it went out on; answered No, it keeps
// it, and answered Yes it joins the return's despatch.
TEST_F(Disposals, DespatchToCustomerKeepsTheUnitsDespatchUnlessItJoinsANewOne)
{
    const QDateTime now(QDate(2006, 1, 5), QTime(14, 5));
    Db::Exec(QStringLiteral("INSERT INTO despatch (Despatch_No, Status, Return) VALUES (7, 'Complete', 'FALSE')"));
    // No has to run before Yes: the Yes pass leaves a pending despatch for return 1, which would
    // make the lookup valid in the No pass as well.
    for (const bool raise : {false, true}) {
        SCOPED_TRACE(raise ? "Yes" : "No");
        const char *barcode = raise ? "S5" : "S4";
        unit("stock_items", barcode, 57, "FALSE", 1, "In Stock", nullptr, {{QStringLiteral("Despatch_No"), 7}});
        item(barcode, 1);
        ASSERT_TRUE(DespatchToCustomer(1, QString::fromLatin1(barcode), QString(), raise, QStringLiteral("ACC001"), QStringLiteral("ann"), now).ok());
        // Despatch 7 is Complete and carries no return number, so this finds only a despatch
        // raised for the return. With none, the value is invalid.
        const QVariant joined = Db::Scalar(QStringLiteral("SELECT Despatch_No FROM despatch WHERE Return_No = 1 AND Status = 'Pending'"));
        EXPECT_EQ(joined.isValid(), raise);
        EXPECT_EQ(row("stock_items", barcode, "Despatch_No, Status"),
                  (QVariantMap{{"Despatch_No", raise ? joined.toLongLong() : 7}, {"Status", "Sold"}}));
    }
}

TEST_F(Disposals, SendToSupplierPutsItInStockAtTheSupplier)
{
    const Outcome sent = SendToSupplier(1, QStringLiteral("R1"));
    ASSERT_TRUE(sent.ok()) << sent.text.toStdString() << seams->lastMessage().toStdString();
    EXPECT_EQ(row("stock_items", "R1", "Location, Status, Fault_Report"),
              (QVariantMap{{"Location", "SUPPLIER"}, {"Status", "In Stock"}, {"Fault_Report", "dead;- Returned to Supplier under Warranty"}}));
    EXPECT_EQ(itemStatus("R1"), QStringLiteral("Returned to Supplier"));
    EXPECT_FALSE(SendToSupplier(1, QStringLiteral("R1")).ok());
    EXPECT_FALSE(SendToSupplier(1, QStringLiteral("NONE")).ok());

    // Taken before Warranty is changed further down, so it stands for a sheet opened earlier. The
    // dereference relies on R1 being listed on return 1.
    const Loaded<RepairSheet> filled{*Db::FirstRow(QStringLiteral("SELECT * FROM returned_items WHERE Return_No = 1 AND Barcode_No = 'R1'")),
                                     {}};
    RepairSheet sheet{QStringLiteral("ACC9"), QString(), QStringLiteral("abc"), QString(), QStringLiteral("0"), QString(), QString()};
    // The cost of time is not a number, and the refusal's text is the name of the column at fault.
    EXPECT_EQ(SaveRepairSheet(1, QStringLiteral("R1"), filled, sheet).text, QStringLiteral("Cost_Of_Time"));
    sheet.costOfTime = QStringLiteral("12.5");
    // Changes the row behind the loaded sheet. The save must still write its own columns and leave
    // this one alone, so a stale load does not wipe a newer value.
    Db::Exec(QStringLiteral("UPDATE returned_items SET Warranty = 'kept' WHERE Barcode_No = 'R1'"));
    ASSERT_TRUE(SaveRepairSheet(1, QStringLiteral("R1"), filled, sheet).ok());
    EXPECT_EQ(row("returned_items", "R1", "Customer_No, Cost_Of_Time, Warranty"),
              (QVariantMap{{"Customer_No", "ACC9"}, {"Cost_Of_Time", "12.5"}, {"Warranty", "kept"}}));
}

// A quantity sale whose line is gone has nowhere to go back to: nothing is claimed or marked.
TEST_F(Disposals, ARestockToALineThatIsGoneChangesNothing)
{
    unit("released_items", "Q9", 99, "TRUE", 5, "Sold", nullptr);
    item("Q9", 2);
    const Outcome o = RepairAndRestock(1, QStringLiteral("Q9"));
    EXPECT_FALSE(o.ok());
    EXPECT_EQ(o.text, QStringLiteral("The Stock Batch was not found in the Database!"));
    EXPECT_EQ(itemStatus("Q9"), QString());
    // A restock records its claim in restocked_items; a refused one must not leave a row there.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM restocked_items WHERE Barcode_No = 'Q9'")).toInt(), 0);
}

TEST_F(Disposals, AMoveTheDatabaseRefusesUndoesTheWholeDisposal)
{
    // ABORT undoes only the failing insert and leaves an open transaction as it was, so earlier
    // writes of the disposal disappear only if the disposal rolls them back itself. The WHEN
    // clause limits the failure to R1.
    Db::Exec(QStringLiteral("CREATE TEMP TRIGGER refuse_move BEFORE INSERT ON stock_items WHEN NEW.Barcode_No = 'R1' "
                            "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    // The lambdas have different types, so both are wrapped in std::function to share one list.
    // The second disposal works on the same R1, so it also depends on the first having left
    // nothing behind.
    for (const auto &dispose : {std::function<Outcome()>([] { return RepairAndRestock(1, QStringLiteral("R1")); }),
                                std::function<Outcome()>([] { return SendToSupplier(1, QStringLiteral("R1")); })}) {
        const Outcome o = dispose();
        EXPECT_FALSE(o.ok());
        // The move's own report, not a second wording of it.
        EXPECT_TRUE(o.text.contains(QStringLiteral("disk is full"))) << o.text.toStdString();
        EXPECT_EQ(itemStatus("R1"), QString());
        // The fault text, location and status must all be as SetUp wrote them, with no restock or
        // supplier note added to the text.
        EXPECT_EQ(row("released_items", "R1", "Fault_Report, Location, Status"),
                  (QVariantMap{{"Fault_Report", "dead;"}, {"Location", "A1"}, {"Status", "Sold"}}));
        EXPECT_EQ(StockRows::Count(QStringLiteral("stock_items"), QStringLiteral("R1")), 0);
    }
}
