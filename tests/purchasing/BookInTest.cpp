/*
 * Tests booking units into stock, from the checks on the typed entry to the rows written for line,
 * unit and barcode. BookUnit books one unit and BookSeveralUnits a number of them; both find or
 * create the stock line, write the units and recount the line in one transaction, so a refusal or
 * failure leaves no rows behind. Expected refusals come back as an outcome, while other failures
 * are thrown as AppError. The rights are global flags that the fixture sets and clears, and
 * numbers are made predictable by setting the table sequences first.
 */
#include "purchasing/BookIn.h"

#include "data/AppError.h"
#include "core/OstrevanBas.h"
#include "support/StockRows.h"
#include "support/TestDatabase.h"
#include "support/TestRows.h"
#include "stock/UnitAdd.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace Purchasing;

namespace {

// A complete entry that passes CheckEntry; tests change only the field they are about. The
// trailing blank in the manufacturer and the small x in the model are deliberate, since the stored
// values are expected as ACME and X100. The sell price, fault and sales order are left at their
// defaults.
BookInEntry unit(const char *serial)
{
    BookInEntry e;
    e.poNo = QStringLiteral("1234");
    e.supplier = QStringLiteral("ACME01");
    e.user = QStringLiteral("stores1");
    e.category = QStringLiteral("MEMORY");
    e.manufacturer = QStringLiteral("Acme ");
    e.model = QStringLiteral("x100");
    e.cost = QStringLiteral("12.5");
    e.specification = QStringLiteral("8GB DIMM");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    e.serial = QString::fromLatin1(serial);
    e.location = QStringLiteral("A1");
    return e;
}

// The row must exist, because the result is dereferenced without a check.
QVariantMap unitRow(qint64 id)
{
    return *Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE id = ?"), {id});
}

// Returns the first value of the query as a number, so it also serves to read a quantity or a
// batch code. A null value reads as 0.
int count(const char *sql, const QVariantList &binds = {})
{
    return Db::Scalar(QString::fromLatin1(sql), binds).toInt();
}

// Starts each test with the booking-in right alone. The flags are globals that outlive a test, so
// TearDown clears the two that may have been switched on.
class BookInRows : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        OstrevanBas::IsAdmin = false;
        OstrevanBas::CanBookIn = true;
        OstrevanBas::CanSell = false;
    }
    void TearDown() override
    {
        OstrevanBas::CanBookIn = false;
        OstrevanBas::CanSell = false;
        DatabaseTest::TearDown();
    }
    // A sales order of stores1, who then signs in with the Sales right.
    static void salesOrder(qint64 number, const char *status = "Pending", const char *salesPerson = "stores1")
    {
        // The order's sales person defaults to this same user; passing another name makes it
        // someone else's order. CanSell stays on until a test or TearDown clears it.
        OstrevanBas::CurrentUser = QStringLiteral("stores1");
        OstrevanBas::CanSell = true;
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status, Sales_Person) VALUES (?, ?, ?)"),
                 {number, QString::fromLatin1(status), QString::fromLatin1(salesPerson)});
    }
    // Makes the next row of an AUTOINCREMENT table get the given id. SQLite keeps the last number
    // used in sqlite_sequence, so next - 1 is stored: 57 is written as 56. The old entry is
    // deleted first because that table does not prevent two rows with the same name. The number
    // only holds while the table has no higher id.
    static void nextNumber(const char *table, qint64 next)
    {
        Db::Exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {QString::fromLatin1(table)});
        Db::Exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                 {QString::fromLatin1(table), next - 1});
    }
};

} // namespace

// CheckEntry reports the first problem only. Several cases spoil two fields at once, which fixes
// the order: with model and manufacturer both empty, the model is reported. An empty focus means
// that no field is to be selected.
TEST_F(BookInRows, ChecksInTheirOrder)
{
    struct Case { std::function<void(BookInEntry &)> change; const char *text; const char *focus; };
    const Case cases[] = {
        {[](BookInEntry &e) { e.model.clear(); e.manufacturer.clear(); }, "Model has not been entered.", "modelTxt"},
        {[](BookInEntry &e) { e.manufacturer.clear(); e.grade.clear(); }, "Manufacturer has not been entered.", "manufacturerTxt"},
        {[](BookInEntry &e) { e.grade.clear(); e.condition.clear(); }, "Grade has not been specified.", "gradeCbo"},
        {[](BookInEntry &e) { e.condition.clear(); }, "Condition has not been specified.", "conditionCbo"},
        {[](BookInEntry &e) { e.cost = QStringLiteral("12,5p"); }, "Unit Price should be numeric in currency format", "costTxt"},
        {[](BookInEntry &e) { e.sell = QStringLiteral("lots"); }, "Sales Price should be numeric in currency format", "sellTxt"},
        {[](BookInEntry &e) { e.poNo.clear(); e.specification.clear(); }, "You have not selected a PO Number!", ""},
        {[](BookInEntry &e) { e.specification.clear(); e.location.clear(); }, "Specification has not been entered.", "specTxt"},
        {[](BookInEntry &e) { e.location.clear(); }, "Location has not been provided.\nPlease make sure a location exists for this item.", "locationTxt"},
        // The open sales order stands in for the purchase order; a closed one does not.
        {[](BookInEntry &e) { e.poNo.clear(); e.salesOrderNo = 0; }, "You have not selected a PO Number!", ""},
    };
    for (const Case &c : cases) {
        // A fresh entry for each case, so that one change does not carry over into the next.
        BookInEntry e = unit("SN1");
        c.change(e);
        const auto r = CheckEntry(e);
        ASSERT_TRUE(r) << c.text;
        EXPECT_EQ(r->text, QString::fromLatin1(c.text));
        EXPECT_EQ(r->focus, QString::fromLatin1(c.focus));
    }
    // An empty result from CheckEntry means the entry may be booked. Here sales order 7 stands in
    // for the missing purchase order, whereas 0 in the table above did not.
    BookInEntry forSale = unit("SN1");
    forSale.poNo.clear();
    forSale.salesOrderNo = 7;
    EXPECT_FALSE(CheckEntry(forSale));
    BookInEntry blanks = unit("SN1");
    blanks.specification = QStringLiteral(" "); // a blank counts as typed
    // An empty cost passes; only a cost that was typed is tested for being a number.
    blanks.cost.clear();
    EXPECT_FALSE(CheckEntry(blanks));
}

TEST_F(BookInRows, FinishWritesLineUnitGeneratedBarcodeAndRecount)
{
    // With the next line at 57 and the next unit at 255, the generated barcode is the line's code,
    // a dash and the unit's id in capital hexadecimal: 255 is FF, hence 57-FF.
    nextNumber("stock_batch", 57);
    nextNumber("stock_items", 255);
    BookInEntry e = unit("sn1");
    // NONE stands for no fault here, so the unit is stored with Cosmetic_Damage FALSE and a null
    // Fault_Report.
    e.fault = QStringLiteral("NONE");
    const BookResult r = BookUnit(e, QString());
    ASSERT_EQ(r.outcome, BookOutcome::Booked);
    EXPECT_EQ(r.batchCode, 57);
    EXPECT_EQ(r.unitId, 255);
    EXPECT_EQ(r.barcode, QStringLiteral("57-FF"));
    const QVariantMap u = unitRow(255);
    EXPECT_EQ(u.value(QStringLiteral("Barcode_No")).toString(), QStringLiteral("57-FF"));
    EXPECT_EQ(u.value(QStringLiteral("Serial_No")).toString(), QStringLiteral("SN1"));
    EXPECT_EQ(u.value(QStringLiteral("Manufacturer")).toString(), QStringLiteral("ACME"));
    EXPECT_EQ(u.value(QStringLiteral("Model_Name")).toString(), QStringLiteral("X100"));
    EXPECT_EQ(u.value(QStringLiteral("Unit_Price")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(u.value(QStringLiteral("Cosmetic_Damage")).toString(), QStringLiteral("FALSE"));
    EXPECT_TRUE(u.value(QStringLiteral("Fault_Report")).isNull());
    // Booking a single unit stores the date alone; the multiple add stores the time of day as
    // well.
    EXPECT_EQ(u.value(QStringLiteral("Entry_Date")).toString(), QStringLiteral("2026-12-15"));
    EXPECT_EQ(u.value(QStringLiteral("PO_No")).toInt(), 1234);
    EXPECT_TRUE(u.value(QStringLiteral("Sales_Order_No")).isNull());
    EXPECT_EQ(count("SELECT count(*) FROM barcode WHERE Barcode = '57-FF'"), 1);
    const auto line = Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE id = 57"));
    EXPECT_EQ(line->value(QStringLiteral("Batch_Code")).toInt(), 57);
    EXPECT_EQ(line->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_EQ(line->value(QStringLiteral("Cost_Price")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(line->value(QStringLiteral("Quantity_available")).toInt(), 1);
    EXPECT_EQ(line->value(QStringLiteral("Multi_Item")).toString(), QStringLiteral("FALSE"));

    // The next unit of the same model, description and order joins the line; a scanned
    // barcode is kept and adds no barcode row.
    const BookResult second = BookUnit(unit("SN2"), QStringLiteral("SCAN-1"));
    ASSERT_EQ(second.outcome, BookOutcome::Booked);
    EXPECT_EQ(second.batchCode, 57);
    EXPECT_EQ(second.barcode, QStringLiteral("SCAN-1"));
    EXPECT_EQ(count("SELECT count(*) FROM barcode"), 1);
    // Two units on the line after the second booking, which shows that the recount also runs when
    // an existing line is joined.
    EXPECT_EQ(count("SELECT Quantity_available FROM stock_batch WHERE id = 57"), 2);
}

// Covers which serials and barcodes count as taken. Serials are compared after trimming and
// capitalising, so "abc " blocks "ABC". The text 0 is a serial like any other and is refused the
// second time, while an empty one may be repeated.
TEST_F(BookInRows, DuplicatesHeldBarcodesAndTheirExceptions)
{
    ASSERT_EQ(BookUnit(unit("abc "), QString()).outcome, BookOutcome::Booked);
    EXPECT_TRUE(SerialBooked(QStringLiteral(" acme"), QStringLiteral("X100 "), QStringLiteral("ABC")));
    EXPECT_EQ(BookUnit(unit("ABC"), QString()).outcome, BookOutcome::SerialBooked);
    EXPECT_EQ(BookUnit(unit("0"), QString()).outcome, BookOutcome::Booked);
    EXPECT_EQ(BookUnit(unit("0"), QString()).outcome, BookOutcome::SerialBooked);
    // No serial is never a duplicate.
    EXPECT_EQ(BookUnit(unit(""), QString()).outcome, BookOutcome::Booked);
    EXPECT_EQ(BookUnit(unit(""), QString()).outcome, BookOutcome::Booked);
    // A sold unit's serial comes in again.
    const qint64 batch = StockRows::AddLine(QStringLiteral("X100"));
    // Being in released_items does not block a serial number, but it does block a barcode, as the
    // checks on OLD-1 below show.
    StockRows::AddUnit(QStringLiteral("released_items"), batch, QStringLiteral("OLD-1"), QStringLiteral("SOLD1"),
                       {{QStringLiteral("Model_Name"), QStringLiteral("X100")}});
    EXPECT_EQ(BookUnit(unit("SOLD1"), QString()).outcome, BookOutcome::Booked);
    // A barcode held in either table is refused and nothing is written.
    const int units = count("SELECT count(*) FROM stock_items");
    // The look-up ignores letter case: old-1 finds OLD-1.
    EXPECT_TRUE(BarcodeHeld(QStringLiteral("old-1")));
    EXPECT_EQ(BookUnit(unit("NEW9"), QStringLiteral("OLD-1")).outcome, BookOutcome::BarcodeHeld);
    EXPECT_EQ(count("SELECT count(*) FROM stock_items"), units);
    // A generated barcode that a unit already carries refuses the booking whole.
    nextNumber("stock_items", 500);
    const qint64 line = count("SELECT Batch_Code FROM stock_batch WHERE Manufacturer = 'ACME' AND PO_No = 1234");
    // This helper row itself takes id 500, so the next booking gets 501, which is 1F5 in
    // hexadecimal. That is why the barcode planted here ends in 1F5 and not 1F4.
    StockRows::AddUnit(QStringLiteral("stock_items"), 999, QStringLiteral("%1-1F5").arg(line), QStringLiteral("Z"));
    const int lines = count("SELECT count(*) FROM stock_batch");
    EXPECT_EQ(BookUnit(unit("NEW9"), QString()).outcome, BookOutcome::BarcodeHeld);
    EXPECT_EQ(count("SELECT count(*) FROM stock_items WHERE Serial_No = 'NEW9'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM stock_batch"), lines);
}

TEST_F(BookInRows, ForTheOpenSalesOrderWithoutAnOrderLineZeroIsReused)
{
    salesOrder(42);
    BookInEntry e = unit("S1");
    // With the purchase order empty, only the sales order makes this entry bookable. The line is
    // then stored under purchase order 0, and the second unit has to find that same line again.
    e.poNo.clear();
    e.salesOrderNo = 42;
    const BookResult a = BookUnit(e, QString());
    e.serial = QStringLiteral("S2");
    const BookResult b = BookUnit(e, QString());
    ASSERT_EQ(a.outcome, BookOutcome::Booked);
    EXPECT_EQ(a.batchCode, b.batchCode);
    const QVariantMap u = unitRow(a.unitId);
    EXPECT_EQ(u.value(QStringLiteral("Sales_Order_No")).toInt(), 42);
    // Carrying the sales order's number does not make the unit allocated.
    EXPECT_EQ(u.value(QStringLiteral("Allocated")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(u.value(QStringLiteral("PO_No")).toInt(), 0);
    EXPECT_EQ(count("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {a.batchCode}), 2);
    // A deleted line is never booked into.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Status = 'Deleted' WHERE Batch_Code = ?"), {a.batchCode});
    e.serial = QStringLiteral("S3");
    // The same entry would have joined the line before it was marked deleted; now another line
    // must take the unit.
    EXPECT_NE(BookUnit(e, QString()).batchCode, a.batchCode);
}

// An administrator or a user with the booking-in right may book in whether or not it is for a
// sales order. The Sales right is enough only when it is, and being for a sales order gives no
// right by itself.
TEST_F(BookInRows, RightsAndAFailureMidwayLeaveNothing)
{
    struct Case { bool admin, bookIn, sell, forSale, allowed; };
    for (const Case &c : {Case{true, false, false, false, true}, Case{false, true, false, false, true},
                          Case{false, false, true, true, true}, Case{false, false, true, false, false},
                          Case{false, false, false, true, false}}) {
        OstrevanBas::IsAdmin = c.admin;
        OstrevanBas::CanBookIn = c.bookIn;
        OstrevanBas::CanSell = c.sell;
        EXPECT_EQ(MayBookIn(c.forSale), c.allowed) << c.admin << c.bookIn << c.sell << c.forSale;
    }
    OstrevanBas::IsAdmin = false;

    // The barcode row cannot be written: the line, the unit and the recount go too.
    Db::Exec(QStringLiteral("CREATE TRIGGER no_barcodes BEFORE INSERT ON barcode BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(BookUnit(unit("SN1"), QString()), AppError);
    EXPECT_EQ(count("SELECT count(*) FROM stock_items"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM stock_batch"), 0);
    // The failed booking must also end its transaction, or the next write on this connection would
    // fall into it.
    EXPECT_FALSE(Db::InTransaction());
}

// A serial that was free when first tested may be taken before the write, so BookUnit has to test
// it again itself. The earlier SerialBooked answer is false, yet the booking from this connection
// is refused.
TEST_F(BookInRows, TwoWorkstationsBookingOneSerialOnlyOneSucceeds)
{
    QSqlDatabase other = secondWorkstation();
    // The other workstation books the serial between this one's first test and its write.
    ASSERT_FALSE(SerialBooked(QStringLiteral("Acme"), QStringLiteral("X100"), QStringLiteral("SN1")));
    ASSERT_EQ(BookUnit(unit("SN1"), QString(), other).outcome, BookOutcome::Booked);
    EXPECT_EQ(BookUnit(unit("SN1"), QString()).outcome, BookOutcome::SerialBooked);
    EXPECT_EQ(count("SELECT count(*) FROM stock_items WHERE Serial_No = 'SN1'"), 1);
}

TEST_F(BookInRows, ReservationsAreDistinctAndHex)
{
    // The reserved number is the barcode row's id in hexadecimal: 1000 gives 3E8 and, from the
    // second connection, 1001 gives 3E9. Both connections draw on the same sequence, so they
    // cannot get the same number.
    nextNumber("barcode", 1000);
    EXPECT_EQ(ReserveBarcodeNumber(QStringLiteral("stores1")), QStringLiteral("3E8"));
    EXPECT_EQ(ReserveBarcodeNumber(QStringLiteral("stores1"), secondWorkstation()), QStringLiteral("3E9"));
    // No row may be left with a PENDING text once the reservations have returned.
    EXPECT_EQ(count("SELECT count(*) FROM barcode WHERE Barcode LIKE 'PENDING%'"), 0);
}

TEST_F(BookInRows, SeveralUnitsGetSerialsBarcodesAndOneRecount)
{
    Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('MEMORY', 3)"));
    // The code of a new line is the category's id followed by the line's id, written side by side:
    // 3 and 125 give 3125. Without the category row above, that code could not come out.
    nextNumber("stock_batch", 125);
    BookInEntry e = unit("");
    e.model = QStringLiteral("T42");
    e.condition = QStringLiteral("faulty");
    e.fault = QStringLiteral("scratched");
    const auto serials = [] {
        QStringList made;
        for (const QVariantList &row : Db::RowValues(QStringLiteral("SELECT Serial_No FROM stock_items WHERE Batch_Code = 3125 "
                                                                    "ORDER BY id")))
            made << row.at(0).toString();
        return made;
    };
    MultiResult r = BookSeveralUnits(e, 2);
    ASSERT_EQ(r.outcome, MultiOutcome::Booked);
    EXPECT_EQ(r.batchCode, 3125);
    // A generated serial is the model, the line's code and a running number: T42, 3125 and 1 give
    // T4231251.
    EXPECT_EQ(serials(), (QStringList{QStringLiteral("T4231251"), QStringLiteral("T4231252")}));
    EXPECT_EQ(count("SELECT count(*) FROM barcode"), 2);
    auto line = Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = 3125"));
    EXPECT_EQ(line->value(QStringLiteral("Faulty")).toInt(), 2); // recounted from the units
    EXPECT_EQ(line->value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    const QVariantMap u = *Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Serial_No = 'T4231251'"));
    EXPECT_EQ(u.value(QStringLiteral("Fault_Report")).toString(), QStringLiteral("SCRATCHED"));
    // The unit's id is read from the row rather than fixed, because this test does not set the
    // stock_items sequence.
    EXPECT_EQ(u.value(QStringLiteral("Barcode_No")).toString(), QStringLiteral("3125-%1").arg(u.value(QStringLiteral("id")).toLongLong(), 0, 16).toUpper());

    // Again: numbered on from the count, skipping a serial the line already holds.
    StockRows::AddUnit(QStringLiteral("released_items"), 3125, QStringLiteral("R-1"), QStringLiteral("T4231255"));
    r = BookSeveralUnits(e, 2);
    EXPECT_EQ(r.batchCode, 3125);
    // The sold unit holds number 5, and the two new units get 6 and 7. Numbers 3 and 4 stay
    // unused, so running numbers need not be continuous.
    EXPECT_EQ(serials(), (QStringList{QStringLiteral("T4231251"), QStringLiteral("T4231252"), QStringLiteral("T4231256"),
                                      QStringLiteral("T4231257")}));

    // A new line whose category-and-line code another line holds already takes its own
    // number instead: category 31 and line 127 give 31127, which line 126 carries.
    Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('CPU', 31)"));
    // Inserting id 126 explicitly also moves the sequence on, so the next line created is 127.
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Model_Name) VALUES (126, 31127, 'OTHER')"));
    const int before = count("SELECT count(*) FROM stock_items");
    e.category = QStringLiteral("CPU");
    e.model = QStringLiteral("P4");
    const MultiResult clash = BookSeveralUnits(e, 1);
    EXPECT_EQ(clash.outcome, MultiOutcome::Booked);
    EXPECT_EQ(clash.batchCode, 127);
    EXPECT_EQ(count("SELECT count(*) FROM stock_items WHERE Batch_Code = 127"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM stock_items"), before + 1);
    EXPECT_EQ(count("SELECT count(*) FROM stock_batch WHERE Batch_Code = 31127"), 1);
}

// The multiple add gives each unit the barcode of its line and row. One a sold unit
// still holds, for the first unit or a later one, refuses the add whole: no line, no
// unit, no barcode number, and the barcode named.
TEST_F(BookInRows, SeveralUnitsRefuseAGeneratedBarcodeASoldUnitHolds)
{
    // Row 500 is the first unit of the add and 501 the second. The second case matters because one
    // unit has already been handled when the clash turns up, and that work must be undone too.
    for (const qint64 heldRow : {500, 501}) {
        SCOPED_TRACE(heldRow);
        // Both rounds use the same database, so the category, the sold unit and the two sequences
        // are put back to the same start each time.
        Db::Exec(QStringLiteral("DELETE FROM categories"));
        Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('MEMORY', 3)"));
        TestRows::Write(QStringLiteral("DELETE FROM released_items"));
        nextNumber("stock_batch", 125);
        nextNumber("stock_items", 500);
        // In hexadecimal 500 is 1F4 and 501 is 1F5, so the held barcodes are 3125-1F4 and
        // 3125-1F5.
        const QString held = QStringLiteral("3125-") + QString::number(heldRow, 16).toUpper();
        StockRows::AddUnit(QStringLiteral("released_items"), 999, held, QStringLiteral("Z"));
        // Taken after the preparation and just before the add, so any difference found later comes
        // from the add itself.
        const QStringList before = TestRows::DumpAll();
        BookInEntry e = unit("");
        e.model = QStringLiteral("T42");
        // Unlike BookUnit, which returns BarcodeHeld as an outcome, the multiple add throws here.
        // The line after the call fails the test if nothing is thrown.
        try {
            BookSeveralUnits(e, 2);
            ADD_FAILURE() << "the add went ahead";
        } catch (const AppError &error) {
            EXPECT_EQ(error.description(), Stock::BarcodeHeldMessage() + QStringLiteral(" (") + held + QLatin1Char(')'));
        }
        EXPECT_FALSE(Db::InTransaction());
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
}

TEST_F(BookInRows, ARefusedRecountUndoesTheBookingAndLeavesItsMessageToTheCaller)
{
    Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('MEMORY', 3)"));
    // The recount writes the Faulty column of the line, so a trigger on that column makes the
    // recount fail while the earlier inserts still succeed.
    Db::Exec(QStringLiteral("CREATE TRIGGER no_recount BEFORE UPDATE OF Faulty ON stock_batch "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const BookResult one = BookUnit(unit("SN1"), QString());
    BookInEntry e = unit("");
    e.model = QStringLiteral("T42");
    const MultiResult several = BookSeveralUnits(e, 2);
    EXPECT_EQ(one.outcome, BookOutcome::RecountFailed);
    EXPECT_EQ(several.outcome, MultiOutcome::RecountFailed);
    // The recount's error comes back as text inside the result, and showing it is left to the
    // caller. Both kinds of booking must hand it over in the same form.
    for (const Outcome &o : {one.recount, several.recount})
        EXPECT_TRUE(o.text.startsWith(QStringLiteral("Error in OstrevanBas.CheckItemQty : "))) << o.text.toStdString();
    EXPECT_TRUE(seams->messages.isEmpty()); // nothing shown while the booking was open
    EXPECT_EQ(count("SELECT count(*) FROM stock_items"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM stock_batch"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM barcode"), 0);
    EXPECT_FALSE(Db::InTransaction());
}

// While one workstation's long add runs, another's reads go on beside it: the add
// keeps its changes to itself until the commit rather than writing them into the file
// early, which would take the lock that shuts readers out until it ends. The reader is
// given no time to wait, so a held read fails at once. Also on a connection closed and
// opened again.
TEST_F(BookInRows, ALongAddLeavesOtherWorkstationsReading)
{
    // The size matters: a small add could fit in SQLite's page cache and would never need to write
    // early. Reading at every 250th of 20000 units gives 80 reads per round.
    constexpr int kUnits = 20000, kEvery = 250;
    Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('MEMORY', 3)"));
    QSqlDatabase other = secondWorkstation();
    // With no waiting time, a lock fails the read immediately instead of being hidden by a retry.
    Db::SetBusyTimeout(0, other);
    const auto units = [&] { return Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items"), {}, other).toInt(); };
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "connection opened again" : "connection as set up");
        // Settings made on an SQLite connection are lost when it closes. The second round shows
        // that whatever keeps the add from writing early is applied again on reopening.
        if (reopened) Db::Close(Db::ControlCN());
        // Counted through the other connection, like the later counts, so the comparison is about
        // what that workstation can see.
        const int before = units();
        int reads = 0, unchanged = 0;
        QString held;
        Stock::Progress progress;
        progress.step = [&](int piece, const QString &) {
            if (piece % kEvery != 0) return;
            // The error is caught here and not passed into the add, which would otherwise be
            // disturbed by its own observer. Only the first failure is kept, with the unit at
            // which it happened.
            try {
                Db::Scalar(QStringLiteral("SELECT MIN(PO_No) FROM purchase_order"), {}, other);
                // The comparison adds 1 when the count is unchanged and 0 otherwise. reads goes up
                // only after both queries succeed, so equal totals mean that no read saw part of
                // the add.
                unchanged += units() == before; // nothing of the add shows before its commit
                ++reads;
            } catch (const AppError &error) {
                if (held.isEmpty()) held = QStringLiteral("from unit %1: %2").arg(piece).arg(error.description());
            }
        };
        BookInEntry e = unit("");
        // Another model for the second round, so its units go onto a line of their own instead of
        // joining the first round's.
        e.model = reopened ? QStringLiteral("T43") : QStringLiteral("T42");
        const MultiResult r = BookSeveralUnits(e, kUnits, progress);
        ASSERT_EQ(r.outcome, MultiOutcome::Booked);
        EXPECT_EQ(held.toStdString(), "");
        EXPECT_EQ(reads, kUnits / kEvery);
        EXPECT_EQ(unchanged, reads);
        // Once the add has committed, the other connection sees all of its units at once.
        EXPECT_EQ(units(), before + kUnits);
    }
}

// Booked for a sales order only while that order is there, pending and the user's to
// change; otherwise nothing at all is booked, and the reason is given once.
TEST_F(BookInRows, ForASalesOrderThatMayNotChangeNothingIsBooked)
{
    // Order 50 is no longer pending, 51 belongs to bob and 52 is in order. Number 49, used below,
    // is never created.
    salesOrder(50, "In Despatch");
    salesOrder(51, "Pending", "bob");
    salesOrder(52);
    struct Case {
        const char *what;
        int order;
        bool sell;
    };
    for (const Case &c : {Case{"no such order", 49, true}, Case{"no longer pending", 50, true},
                          Case{"another's order", 51, true}, Case{"no Sales right", 52, false}}) {
        SCOPED_TRACE(c.what);
        // Only the last case turns the Sales right off. CanBookIn is still on from SetUp, so the
        // booking-in right alone is not enough to book onto a sales order.
        OstrevanBas::CanSell = c.sell;
        BookInEntry e = unit("S9");
        e.poNo.clear();
        e.salesOrderNo = c.order;
        const BookResult r = BookUnit(e, QString());
        // The four causes share one outcome and one text; the text names the order but does not
        // say which condition failed.
        EXPECT_EQ(r.outcome, BookOutcome::OrderRefused);
        EXPECT_EQ(r.orderRefusal, QStringLiteral("This unit cannot be booked onto Sales Order %1: the order no longer "
                                                 "exists, is no longer pending or may not be changed by you. Nothing "
                                                 "has been booked in.").arg(c.order));
        EXPECT_EQ(count("SELECT count(*) FROM stock_items"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM stock_batch"), 0);
        EXPECT_EQ(count("SELECT count(*) FROM barcode"), 0);
    }
    // The counterpart to the refusals: with the right restored, order 52 accepts the unit. The
    // entry keeps its purchase order this time, so naming both orders is allowed.
    OstrevanBas::CanSell = true;
    BookInEntry e = unit("S9");
    e.salesOrderNo = 52;
    EXPECT_EQ(BookUnit(e, QString()).outcome, BookOutcome::Booked);
}

// Every column of every unit an add writes, as stored, its line and its barcode rows: a new
// line, then units onto it at its prices. The time of each unit is the clock's as it is
// written, to the second.
TEST_F(BookInRows, SeveralUnitsWriteEveryColumnOfEachUnit)
{
    Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('MEMORY', 3)"));
    nextNumber("stock_batch", 125);
    nextNumber("stock_items", 40);
    BookInEntry e = unit("");
    // The blanks are trimmed and the rest capitalised. The sharp s becomes two letters in
    // capitals, so the stored model is T42SS, one character longer than what was typed.
    e.model = QStringLiteral(" t42\u00DF ");
    // Stored on the line as 20, rounded to two decimals.
    e.sell = QStringLiteral("19.999");
    e.fault = QStringLiteral("dent");
    // The unit keeps only the first eight characters, SUPPLIER.
    e.supplier = QStringLiteral("SUPPLIER-LONG");
    const QDateTime start = seams->clock;
    // The units are written at 0, 0.4 and 1.4 seconds after the start. Cut to the second, the
    // first two share 10:00:00 and the third has 10:00:01, so a time taken once for the whole add
    // would fail here.
    const qint64 afterUnit[] = {400, 1000, 0}; // milliseconds the clock moves on after each unit
    Stock::Progress progress;
    // The pieces are numbered from 1, hence the - 1 for the array. The array covers three units
    // only, so the later add runs without this callback.
    progress.step = [&](int piece, const QString &) { seams->clock = seams->clock.addMSecs(afterUnit[piece - 1]); };
    MultiResult r = BookSeveralUnits(e, 3, progress);
    ASSERT_EQ(r.outcome, MultiOutcome::Booked);
    EXPECT_EQ(r.batchCode, 3125);
    // The line's cost is changed so that its source shows: the next unit must get 7.25 from the
    // line, not the 12.5 still in the entry.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Cost_Price = '7.25' WHERE id = 125"));
    e.condition = QStringLiteral("faulty");
    // With the condition faulty, a fault of none is stored as the text NONE and Cosmetic_Damage is
    // TRUE, unlike the single booking in condition NEW above.
    e.fault = QStringLiteral("none");
    // Moving the clock on a day shows that the second add takes its own time.
    seams->clock = start.addDays(1);
    r = BookSeveralUnits(e, 1);
    ASSERT_EQ(r.outcome, MultiOutcome::Booked);
    seams->clock = start;

    // Joins the columns that hold a value as name=value, in table order. Null columns are left
    // out, so a name missing from an expected text means that the column must be null.
    const auto stored = [](const QString &table, qint64 id) {
        QStringList cells;
        QSqlQuery q(Db::ControlCN());
        q.prepare(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec() && q.next());
        for (int c = 0; c < q.record().count(); ++c)
            if (!q.isNull(c)) cells << q.record().fieldName(c) + QLatin1Char('=') + q.value(c).toString();
        return cells.join(QLatin1Char('|')).toStdString();
    };
    const std::string same = "|Batch_Code=3125|Category=MEMORY|Manufacturer=ACME|Model_Name=T42SS|Specification=8GB DIMM|"
                             "Location=A1|Grade=A|";
    // Ids 40 to 43 are 28 to 2B in hexadecimal, which end the barcodes. The first three units have
    // no Unit_Price or Sales_Price, because they came with the new line; the fourth joined an
    // existing line and carries that line's prices.
    const std::string units[] = {
        "id=40|Barcode_No=3125-28|Serial_No=T42SS31251" + same +
            "Condition=NEW|Cosmetic_Damage=TRUE|Fault_Report=DENT|Engineer=stores1|Status=In Stock|Allocated=FALSE|"
            "Despatch_Status=FALSE|PO_No=1234|Supplier_No=SUPPLIER|Entry_Date=2026-12-15 10:00:00|Quantity=1|"
            "Multi_Item=FALSE|Direct=FALSE",
        "id=41|Barcode_No=3125-29|Serial_No=T42SS31252" + same +
            "Condition=NEW|Cosmetic_Damage=TRUE|Fault_Report=DENT|Engineer=stores1|Status=In Stock|Allocated=FALSE|"
            "Despatch_Status=FALSE|PO_No=1234|Supplier_No=SUPPLIER|Entry_Date=2026-12-15 10:00:00|Quantity=1|"
            "Multi_Item=FALSE|Direct=FALSE",
        "id=42|Barcode_No=3125-2A|Serial_No=T42SS31253" + same +
            "Condition=NEW|Cosmetic_Damage=TRUE|Fault_Report=DENT|Engineer=stores1|Status=In Stock|Allocated=FALSE|"
            "Despatch_Status=FALSE|PO_No=1234|Supplier_No=SUPPLIER|Entry_Date=2026-12-15 10:00:01|Quantity=1|"
            "Multi_Item=FALSE|Direct=FALSE",
        "id=43|Barcode_No=3125-2B|Serial_No=T42SS31254" + same +
            "Condition=faulty|Cosmetic_Damage=TRUE|Fault_Report=NONE|Engineer=stores1|Status=In Stock|Allocated=FALSE|"
            "Despatch_Status=FALSE|PO_No=1234|Supplier_No=SUPPLIER|Unit_Price=7.25|Sales_Price=20|"
            "Entry_Date=2026-12-16 10:00:00|Quantity=1|Multi_Item=FALSE|Direct=FALSE",
    };
    for (int i = 0; i < 4; ++i) EXPECT_EQ(stored(QStringLiteral("stock_items"), 40 + i), units[i]) << i;
    EXPECT_EQ(count("SELECT count(*) FROM stock_items"), 4);
    // Of the four units, three count as available and one as faulty, so a faulty unit is left out
    // of Quantity_available. The changed cost of 7.25 survives the second add.
    EXPECT_EQ(stored(QStringLiteral("stock_batch"), 125),
              "id=125|Batch_Code=3125|Status=Complete|Category=MEMORY|Manufacturer=ACME|Model_Name=T42SS|"
              "Model_Specification=8GB DIMM|PO_No=1234|Cost_Price=7.25|Sales_Price=20|Quantity_available=3|Allocated=0|"
              "Faulty=1|Multi_Item=FALSE|Direct=FALSE|Bundle_No=0");
    // Each unit, the later one included, has one barcode row, added in the order of the units.
    EXPECT_EQ(Db::RowValues(QStringLiteral("SELECT Barcode FROM barcode ORDER BY ID")),
              (QList<QVariantList>{{QStringLiteral("3125-28")}, {QStringLiteral("3125-29")}, {QStringLiteral("3125-2A")},
                                   {QStringLiteral("3125-2B")}}));
}
