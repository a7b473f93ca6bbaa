/*
 * Checks how units come into stock, singly through AddUnit and by number through AddSeveralUnits,
 * and how their barcodes and serial numbers are chosen or refused. The tests queue answers in
 * seams->inputs for the boxes the code opens, then read the prompts and messages it produced; when
 * the queue is empty the box counts as cancelled. The rows and the line's counts are compared
 * afterwards. One test also sends an added unit out and back, to show that what the add stores is
 * enough for both moves.
 */
#include "stock/StockValues.h"
#include "core/ui/WindowEntries.h"
#include "stock/UnitAdd.h"
#include "stock/StockMoves.h"
#include "StockFixture.h"

using namespace Stock;
using AddUnits = StockTest;

namespace {
// A complete entry that passes the checks, so a test changes just the field it is about. The
// lower-case maker and serial number and the long supplier are there to show what the add does to
// them. The fault is left empty, which means no cosmetic damage.
NewUnitEntry entryFor(qint64 line)
{
    NewUnitEntry e;
    e.batchCode = QString::number(line);
    e.category = QStringLiteral("LAPTOP");
    e.manufacturer = QStringLiteral("acme");
    e.modelName = QStringLiteral("QX9");
    e.specification = QStringLiteral("SPEC");
    e.supplier = QStringLiteral("SUPPLIER123");
    e.poNo = QStringLiteral("5");
    e.engineer = QStringLiteral("stores1");
    e.cost = QStringLiteral("4.00");
    e.sales = QStringLiteral("10.00");
    e.serialNo = QStringLiteral("sn1");
    e.location = QStringLiteral("SHELF");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    return e;
}
} // namespace

TEST_F(AddUnits, GeneratedBarcodes)
{
    EXPECT_EQ(GeneratedBarcode(57, 1234), QStringLiteral("57-4D2"));
    EXPECT_EQ(GeneratedBarcode(12, 255), QStringLiteral("12-FF"));
    EXPECT_EQ(GeneratedBarcode(3, 16), QStringLiteral("3-10"));
}

// Any line code and row number, signs and extremes too: the decimal code, "-" and the
// row in upper-case hexadecimal, as the numbers' own texts give them.
TEST_F(AddUnits, GeneratedBarcodesOfAnyNumbers)
{
    // Each number serves as code and as row, which makes 100 pairs. INT64_MIN has no positive
    // counterpart in 64 bits, so code that negates first and formats afterwards would overflow on
    // it. The expected text is built with Qt's own conversion, so negative rows follow whatever
    // that gives.
    const qint64 numbers[] = {0, 1, 9, 10, 0xABCDEF, -1, -0xFA, 3125, INT64_MAX, INT64_MIN};
    for (const qint64 code : numbers)
        for (const qint64 row : numbers)
            EXPECT_EQ(GeneratedBarcode(code, row), QString::number(code) + QLatin1Char('-') + QString::number(row, 16).toUpper())
                << code << " " << row;
}

TEST_F(AddUnits, OneUnitWithGeneratedOrScannedBarcode)
{
    const qint64 line = addLine();
    NewUnitEntry e = entryFor(line);
    const AddResult r = AddUnit(e, OstrevanBas::DoubleLabelCarries); // no answer in the barcode box: generated
    ASSERT_TRUE(r.added);
    // The barcode is made from the new row's own id, so it cannot be known until the row has one.
    EXPECT_EQ(r.barcode, GeneratedBarcode(line, r.unitId));
    EXPECT_EQ(seams->prompts.last().title, QStringLiteral("Info"));
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("Unit has been successfully entered into database\nThe barcode number is: ") + r.barcode);
    const QVariantMap u = unit(QStringLiteral("stock_items"), r.barcode);
    // The entry held sn1, acme and SUPPLIER123: the first two are stored in upper case and the
    // supplier is cut to its first eight characters.
    EXPECT_EQ(u.value(QStringLiteral("Serial_No")).toString(), QStringLiteral("SN1"));
    EXPECT_EQ(u.value(QStringLiteral("Manufacturer")).toString(), QStringLiteral("ACME"));
    EXPECT_EQ(u.value(QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUPPLIER"));
    EXPECT_EQ(u.value(QStringLiteral("Cosmetic_Damage")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(u.value(QStringLiteral("Multi_Item")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(u.value(QStringLiteral("Quantity")).toInt(), 1);
    // The add brings the line's counts up to date, which a unit written by the fixture's addUnit
    // does not.
    EXPECT_EQ(counts(line), QStringLiteral("1/0/0"));

    // The same serial on the line in another case, or with blanks around it, is refused.
    for (const char *serial : {"SN1", " sn1 "}) {
        e.serialNo = QString::fromLatin1(serial);
        // The refusal names the entry field at fault, and the add stops there.
        EXPECT_EQ(AddUnit(e, OstrevanBas::DoubleLabelCarries).refusedField, QStringLiteral("txtSerialNo"));
        EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Entry"));
    }
    // A scanned barcode that a released unit holds is refused and asked again.
    addUnit(QStringLiteral("released_items"), QStringLiteral("TAKEN"), line);
    // A new serial number is needed, as sn1 would be refused before the barcode came up. The fault
    // text makes the unit count as cosmetically damaged and is stored in upper case.
    e.serialNo = QStringLiteral("SN2");
    e.fault = QStringLiteral("scratch");
    // The first answer is refused and the second is used for the repeated question.
    seams->inputs << QStringLiteral("TAKEN") << QStringLiteral("NEWCODE");
    const AddResult s = AddUnit(e, OstrevanBas::DoubleLabelCarries);
    ASSERT_TRUE(s.added);
    EXPECT_EQ(s.barcode, QStringLiteral("NEWCODE"));
    // One prompt from the first add and two from this one: the refused serial numbers never got as
    // far as the barcode box.
    EXPECT_EQ(seams->prompts.size(), 3);
    EXPECT_EQ(unit(QStringLiteral("stock_items"), QStringLiteral("NEWCODE")).value(QStringLiteral("Fault_Report")).toString(),
              QStringLiteral("SCRATCH"));
    EXPECT_EQ(unit(QStringLiteral("stock_items"), QStringLiteral("NEWCODE")).value(QStringLiteral("Cosmetic_Damage")).toString(),
              QStringLiteral("TRUE"));
    // The scratched unit still counts as available, and the released TAKEN is not counted.
    EXPECT_EQ(counts(line), QStringLiteral("2/0/0"));
}

TEST_F(AddUnits, EntryChecksInOrderAndRights)
{
    const qint64 line = addLine();
    // Each case empties one field of an otherwise complete entry, so the message and the field can
    // come from that check alone. A serial number of blanks counts as empty.
    struct Case {
        void (*blank)(NewUnitEntry &);
        const char *message;
        const char *field;
    } cases[] = {
        {[](NewUnitEntry &e) { e.serialNo = QStringLiteral("  "); }, "Serial No cannot be empty!", "txtSerialNo"},
        {[](NewUnitEntry &e) { e.location.clear(); }, "Location cannot be empty!", "txtLocation"},
        {[](NewUnitEntry &e) { e.condition.clear(); }, "Condition cannot be empty!", "cboCondition"},
        {[](NewUnitEntry &e) { e.grade.clear(); }, "Grade cannot be empty!", "cboGrade"},
    };
    for (const auto &c : cases) {
        // Made anew for each case, so that a field emptied earlier does not trip the check first.
        NewUnitEntry e = entryFor(line);
        c.blank(e);
        EXPECT_EQ(AddUnit(e, OstrevanBas::DoubleLabelCarries).refusedField, QString::fromLatin1(c.field));
        EXPECT_EQ(seams->lastMessage(), QString::fromLatin1(c.message));
    }
    // Both rights are taken away, since this test does not tell which of them would be enough.
    OstrevanBas::IsAdmin = false;
    OstrevanBas::CanBookIn = false;
    EXPECT_FALSE(AddUnit(entryFor(line), OstrevanBas::DoubleLabelCarries).added);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("You do not have privileges to add stock"));
    // Covers the four refused entries as well as the one refused for want of rights.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), 0);
}

// The second connection must see the barcode the first one stored. The refusal costs the second
// workstation the scanned code but not its unit, which gets a generated barcode instead.
TEST_F(AddUnits, SameScannedBarcodeFromTwoWorkstationsWinsOnce)
{
    QSqlDatabase other = secondWorkstation();
    const qint64 line = addLine();
    NewUnitEntry e = entryFor(line);
    seams->inputs << QStringLiteral("SCAN1");
    ASSERT_TRUE(AddUnit(e, OstrevanBas::DoubleLabelCarries).added);
    // Both units go onto the same line, where a repeated serial number would be refused before the
    // barcode was looked at.
    e.serialNo = QStringLiteral("SN9");
    seams->inputs << QStringLiteral("SCAN1"); // refused, then Cancel: generated
    const AddResult r = AddUnit(e, OstrevanBas::DoubleLabelCarries, other);
    ASSERT_TRUE(r.added);
    EXPECT_NE(r.barcode, QStringLiteral("SCAN1"));
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("SCAN1")), 1);
    // Two units in all, one of them under SCAN1.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), 2);
}

// Where the two-across label is printed it must carry a scanned barcode: one it cannot
// is refused before anything is written and asked again.
TEST_F(AddUnits, AScannedBarcodeTheLabelCannotCarryIsAskedAgain)
{
    // This row turns the label printer on; without it the length of a barcode is not limited, as
    // the next test shows.
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'Intermec', 'TRUE')"));
    const qint64 line = addLine();
    // A tab inside the code, then 15 characters, then 14: the last is the longest of these that
    // the label takes.
    seams->inputs << QStringLiteral("AB\tC") << QStringLiteral("ABCDEFGHIJKLMNO") << QStringLiteral("ABCDEFGHIJKLMN");
    const AddResult r = AddUnit(entryFor(line), OstrevanBas::DoubleLabelCarries);
    ASSERT_TRUE(r.added);
    EXPECT_EQ(r.barcode, QStringLiteral("ABCDEFGHIJKLMN"));
    EXPECT_EQ(seams->prompts.size(), 3);
    // Two refusals and the report of the unit added.
    ASSERT_EQ(seams->messages.size(), 3);
    EXPECT_EQ(seams->messages[0].text,
              QStringLiteral("The barcode holds a control character, which no label can carry. Scan or type it again."));
    EXPECT_EQ(seams->messages[1].text, QStringLiteral("The barcode is too long for a label. Scan or type it again."));
    EXPECT_EQ(seams->messages[1].title, QStringLiteral("Invalid Entry"));
    // A single barcode in the list shows that the refused answers left no row behind.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(Barcode_No) FROM stock_items")).toString(),
              QStringLiteral("ABCDEFGHIJKLMN"));
}

// With the label printer off no two-across label is printed: a serial number of any
// length is taken as the barcode at the first asking.
TEST_F(AddUnits, WithoutTheLabelPrinterALongScannedSerialIsTaken)
{
    const qint64 line = addLine();
    int n = 0;
    // The last two are 17 and 36 characters long, well over the 14 that pass with the printer on.
    for (const char *scanned : {"5CG1234XYZ", "C02XK0ABJGH5", "SN4CE0460D0G", "12345678901234567",
                                "SN4CE0460D0G-5CG1234XYZ-C02XK0ABJGH5"}) {
        SCOPED_TRACE(scanned);
        // Clears the previous turn's prompts, so that the count at the end of the loop is for this
        // unit alone.
        seams->clear();
        NewUnitEntry e = entryFor(line);
        // All turns use one line, which refuses a serial number it already has.
        e.serialNo = QStringLiteral("sn%1").arg(++n);
        seams->inputs << QString::fromLatin1(scanned);
        const AddResult r = AddUnit(e, OstrevanBas::DoubleLabelCarries);
        ASSERT_TRUE(r.added);
        EXPECT_EQ(r.barcode, QString::fromLatin1(scanned));
        EXPECT_EQ(seams->prompts.size(), 1);
    }
}

// Serial numbers are the model, the line's code and a counter that starts one above the line's
// stored available quantity. With 10 stored the counter starts at 11; OLD holds that one, so three
// units get 12, 13 and 14.
TEST_F(AddUnits, SeveralUnitsOnAFoundLine)
{
    const qint64 line = addLine();
    // Set by hand and not backed by ten units, so the counter's start and the recount at the end
    // can be told apart.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 10 WHERE id = ?"), {line});
    // An existing unit already holds the serial the counter reaches first.
    addUnit(QStringLiteral("stock_items"), QStringLiteral("OLD"), line,
            {{QStringLiteral("Serial_No"), QStringLiteral("QX9") + QString::number(line) + QStringLiteral("11")}});
    NewUnitEntry e = entryFor(line);
    // The word none counts as no fault, so the units are stored without cosmetic damage.
    e.fault = QStringLiteral("none");
    // The answer to how many units to add.
    seams->inputs << QStringLiteral("3");
    QStringList serials;
    // Of the three members just the middle one is given, to collect each serial number as it is
    // reported; the add has to cope with the empty ones.
    Progress p{nullptr, [&](int, const QString &serial) { serials << serial; }, nullptr};
    const AddResult r = AddSeveralUnits(e, p);
    ASSERT_TRUE(r.added);
    EXPECT_EQ(r.batchCode, line);
    const QString base = QStringLiteral("QX9") + QString::number(line);
    EXPECT_EQ(serials, (QStringList{base + QStringLiteral("12"), base + QStringLiteral("13"), base + QStringLiteral("14")}));
    const auto rows = Db::Rows(QStringLiteral("SELECT id, Barcode_No, Supplier_No, Cosmetic_Damage FROM stock_items "
                                              "WHERE Barcode_No <> 'OLD'"));
    ASSERT_EQ(rows.size(), 3);
    for (const auto &row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("Barcode_No")).toString(),
                  GeneratedBarcode(line, row.value(QStringLiteral("id")).toLongLong()));
        EXPECT_EQ(row.value(QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUPPLIER"));
        EXPECT_EQ(row.value(QStringLiteral("Cosmetic_Damage")).toString(), QStringLiteral("FALSE"));
    }
    // OLD and the three new units. Adding 3 to the stored 10 would have given 13.
    EXPECT_EQ(counts(line), QStringLiteral("4/0/0")); // recounted at the end
}

// Goes through the answers that add nothing, then has a new line made because the line in the
// entry is deleted, and last tries a blank location.
TEST_F(AddUnits, SeveralUnitsNewLineFaultyAnyCaseAndNothingOnCancel)
{
    const qint64 deleted = addLine();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Status = 'Deleted' WHERE id = ?"), {deleted});
    NewUnitEntry e = entryFor(deleted);
    // Mixed case on purpose: the units must still be counted as faulty, which the 0/0/2 below
    // confirms.
    e.condition = QStringLiteral("Faulty");

    // No answer, empty text and zero each end the procedure with nothing added.
    for (const std::optional<QString> &answer : {std::optional<QString>(), std::optional<QString>(QString()),
                                                 std::optional<QString>(QStringLiteral("0"))}) {
        seams->inputs << answer;
        EXPECT_FALSE(AddSeveralUnits(e).added);
    }
    // Text that is no number shows the error and is asked again; 2.5 is accepted and gives two
    // units.
    seams->inputs << QStringLiteral("abc") << QStringLiteral("2.5");
    const AddResult r = AddSeveralUnits(e);
    ASSERT_TRUE(r.added);
    // Still the last message after the units were added, so this procedure reports success through
    // its result and not in a message box.
    EXPECT_EQ(seams->messages.last().text, QStringLiteral("Error in frmAnotherModel.cbtMultiAdd : 13 : Type mismatch"));
    EXPECT_NE(r.batchCode, deleted); // a deleted line is never matched
    EXPECT_EQ(r.unitsAdded, 2);
    const auto lineRow = Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE id = ?"), {r.batchCode});
    EXPECT_EQ(lineRow->value(QStringLiteral("Batch_Code")).toLongLong(), r.batchCode);
    EXPECT_EQ(lineRow->value(QStringLiteral("Status")).toString(), QStringLiteral("Pending"));
    EXPECT_EQ(counts(r.batchCode), QStringLiteral("0/0/2"));
    // The new line had nothing available, so its counter starts at 1.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT min(Serial_No) FROM stock_items")).toString(),
              QStringLiteral("QX9") + QString::number(r.batchCode) + QStringLiteral("1"));

    e.location = QStringLiteral("  ");
    EXPECT_EQ(AddSeveralUnits(e).refusedField, QStringLiteral("txtLocation"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Please enter a Location for these Items"));
}

// A quantity line of the same model and order never takes serialised units; a released
// unit's serial number (any letter case) is passed over like one in stock.
TEST_F(AddUnits, SeveralUnitsMatchOnlyASerialisedLine)
{
    // Made before the serialised line and flagged in lower case with blanks around it, so a search
    // that takes the first match or compares the flag literally would pick it wrongly.
    const qint64 quantityLine = addLine(QStringLiteral("LAPTOP"), QStringLiteral(" true "));
    const qint64 serialised = addLine();
    // Takes counter 1 with a lower-case serial number on a unit that is no longer in stock, so the
    // two new units must get 2 and 3.
    addUnit(QStringLiteral("released_items"), QStringLiteral("GONE"), serialised,
            {{QStringLiteral("Serial_No"), QStringLiteral("qx9") + QString::number(serialised) + QStringLiteral("1")}});
    seams->inputs << QStringLiteral("2");
    // The entry names the quantity line's code, yet the units go to the serialised line with the
    // same model and order.
    const AddResult r = AddSeveralUnits(entryFor(quantityLine));
    ASSERT_TRUE(r.added);
    EXPECT_EQ(r.batchCode, serialised);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Batch_Code = ?"), {quantityLine}).toInt(), 0);
    const QString base = QStringLiteral("QX9") + QString::number(serialised);
    // The inner query sorts by id so that the joined text lists the serial numbers in the order
    // the units were added.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(Serial_No) FROM (SELECT Serial_No FROM stock_items "
                                        "WHERE Batch_Code = ? ORDER BY id)"),
                         {serialised})
                  .toString(),
              base + QStringLiteral("2,") + base + QStringLiteral("3"));
}

// An add may leave the order and supplier empty, and what it stores then has to satisfy both
// moves, which refuse a null in a required column.
TEST_F(AddUnits, AUnitWithoutOrderOrSupplierMovesOutAndBack)
{
    const qint64 line = addLine();
    NewUnitEntry e = entryFor(line);
    e.poNo.clear();
    e.supplier.clear();
    e.fault = QStringLiteral("scratched");
    const AddResult r = AddUnit(e, OstrevanBas::DoubleLabelCarries);
    ASSERT_TRUE(r.added);
    // Gives order and supplier as one text. The null check comes separately because toString()
    // would show a null supplier and an empty one alike.
    auto orderAndSupplier = [&](const QString &table) {
        const QVariantMap u = unit(table, r.barcode);
        EXPECT_FALSE(u.value(QStringLiteral("Supplier_No")).isNull()) << table.toStdString();
        return u.value(QStringLiteral("PO_No")).toString() + QLatin1Char('/') + u.value(QStringLiteral("Supplier_No")).toString();
    };
    // An empty order number is stored as 0 and an empty supplier as empty text, hence 0 and
    // nothing after the slash.
    EXPECT_EQ(orderAndSupplier(QStringLiteral("stock_items")), QStringLiteral("0/"));
    ASSERT_TRUE(ReleaseStockItem(r.barcode, false));
    EXPECT_EQ(orderAndSupplier(QStringLiteral("released_items")), QStringLiteral("0/"));
    ASSERT_TRUE(ReturnItem(r.barcode));
    EXPECT_EQ(orderAndSupplier(QStringLiteral("stock_items")), QStringLiteral("0/"));
    EXPECT_TRUE(seams->messages.size() == 1); // only the add's own report

    // A unit stored with no supplier at all moves too.
    addUnit(QStringLiteral("stock_items"), QStringLiteral("NOSUP"), line, {{QStringLiteral("Supplier_No"), QVariant()}});
    // Unlike Engineer or Grade, a null supplier does not stop the move.
    EXPECT_TRUE(ReleaseStockItem(QStringLiteral("NOSUP"), false));
    EXPECT_EQ(unit(QStringLiteral("released_items"), QStringLiteral("NOSUP")).value(QStringLiteral("Supplier_No")).toString(),
              QString());
}

// Both flags must be written as FALSE on a line the procedure makes itself; a column left null
// would read as empty text and fail the comparison.
TEST_F(AddUnits, ANewLineOfSeveralUnitsWritesBothFlags)
{
    // Code 0 belongs to no line and the model is new, so no line can match and one has to be made.
    NewUnitEntry e = entryFor(0);
    e.modelName = QStringLiteral("BRANDNEW");
    seams->inputs.enqueue(QStringLiteral("2"));
    const AddResult r = AddSeveralUnits(e);
    // Stops the test if no line was made, since the row read next is used without a check.
    ASSERT_GT(r.batchCode, 0);
    const auto line = Db::FirstRow(QStringLiteral("SELECT Multi_Item, Direct FROM stock_batch WHERE Batch_Code = ?"),
                                   {r.batchCode});
    EXPECT_EQ(line->value(QStringLiteral("Multi_Item")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(line->value(QStringLiteral("Direct")).toString(), QStringLiteral("FALSE"));
}
