// Each box of a stock window that saves a row, changed alone and saved through the
// window: its column reads back in the form the save stores, and every other column
// stays as it was. A box whose column the save leaves out shows here, not as a window
// that said it saved.
#include "QuantityWindowSupport.h"

#include "core/ui/ItemCheck.h"
#include "stock/StockItemEdit.h"
#include "support/LockWait.h"
#include "support/StockRows.h"
#include "support/TestRows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <functional>
#include <vector>

using TestRows::Stored;
using TestRows::ExpectOnly;

namespace {

// One edit on an open window. A case calls it only after the row has been read for comparison, so
// whatever the edit and the save do shows up as a difference.
template <class W> using Typing = std::function<void(W *)>;

// Takes a member pointer instead of a box, so the table of cases can be built before any window
// exists and each entry works on whichever window the loop opens. The text pointer is captured as
// it is, so it must outlive the returned function, as a string literal does.
template <class W, class Box> Typing<W> typed(Box *W::*box, const char *text)
{
    return [box, text](W *w) {
        Box *b = w->*box;
        const QString t = QString::fromLatin1(text);
        // The setter is chosen at compile time, because the three kinds of box share no common
        // one: QPlainTextEdit has no setText, so a plain if would not compile. A combo box gets
        // its edit text and not an index, so a value missing from its list can be typed too.
        if constexpr (std::is_same_v<Box, QPlainTextEdit>) b->setPlainText(t);
        else if constexpr (std::is_same_v<Box, QComboBox>) b->setEditText(t);
        else b->setText(t);
    };
}

// Adds nothing to the fixture; it gives these tests a suite name of their own while they use the
// window helpers of QuantityWindow.
class StockWindowColumns : public QuantityWindow {};

// A barcode that is not found gives an empty map instead of stopping the test.
QVariantMap unitRow(const QString &barcode) { return StockItemEdit::StockUnit(barcode).value_or(QVariantMap()); }
QVariantMap lineRow(qint64 batch) { return StockItemEdit::StockBatchRow(batch).value_or(QVariantMap()); }

} // namespace

// Each case starts from a fresh unit, so the edit of one case cannot hide or cause a difference in
// the next.
TEST_F(StockWindowColumns, EachBoxOfTheUnitWindowIsSavedIntoItsOwnColumn)
{
    using W = StockItemFrm;
    // The expected value is what the column holds after the save, not what was typed: " newco " is
    // stored trimmed and in capitals as NEWCO, and the fault text loses its double quotes. The
    // five Extra columns keep small letters, so "b-2" stays "b-2".
    const struct Case {
        Typing<W> type;
        std::vector<Stored> after;
    } cases[] = {
        {typed(&W::manufacturerTxt, " newco "), {{"Manufacturer", "NEWCO"}}},
        {typed(&W::modelTxt, "qx10"), {{"Model_Name", "QX10"}}},
        {typed(&W::faultTxt, "dented \"lid\""), {{"Fault_Report", "dented lid"}}},
        {typed(&W::gradeCbo, "B"), {{"Grade", "B"}}},
        {typed(&W::conditionCbo, "USED"), {{"Condition", "USED"}}},
        {typed(&W::locationTxt, " bay 4 "), {{"Location", "BAY 4"}}},
        {typed(&W::txtStockCode, "sc-9"), {{"Stock_Code", "SC-9"}}},
        {typed(&W::cboSubCategory, "tower"), {{"Sub_Category", "TOWER"}}},
        {typed(&W::txtPartNumber, "pn-2"), {{"Part_Number", "PN-2"}}},
        {typed(&W::txtInterface, "sata"), {{"Interface", "SATA"}}},
        {typed(&W::specTxt, "4gb ram"), {{"Specification", "4GB RAM"}}},
        {typed(&W::serialTxt, " s2x "), {{"Serial_No", "S2X"}}},
        {typed(&W::txtBattSerial, "b-2"), {{"Extra1", "b-2"}}},
        {typed(&W::txtFDDSerial, "f-2"), {{"Extra2", "f-2"}}},
        {typed(&W::txtHDDSerial, "h-2"), {{"Extra3", "h-2"}}},
        {typed(&W::txtCDSerial, "c-2"), {{"Extra4", "c-2"}}},
        {typed(&W::txtPSUSerial, "p-2"), {{"Extra5", "p-2"}}},
        {typed(&W::sellTxt, "26.5"), {{"Sales_Price", "26.5", true}}},
        {typed(&W::costTxt, "14"), {{"Unit_Price", "14", true}}},
    };
    for (const Case &c : cases) {
        // The first expected column names the case in a failure, so every case must expect at
        // least one column; front() on an empty list is undefined.
        SCOPED_TRACE(c.after.front().column);
        // Removes the unit of the round before, since every round adds the same barcode again. Its
        // stock line is left alone, and the new unit hangs on the line AddLine returns next.
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
        // The starting values differ from the typed ones, for example E1 against "b-2" in Extra1.
        // A save that leaves a column out therefore keeps the old value and fails, and one that
        // blanks a neighbouring column is seen as well.
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"),
                           {{QStringLiteral("Fault_Report"), QStringLiteral("scratched")},
                            {QStringLiteral("Stock_Code"), QStringLiteral("SC1")},
                            {QStringLiteral("Sub_Category"), QStringLiteral("DESKTOP")},
                            {QStringLiteral("Part_Number"), QStringLiteral("PN1")},
                            {QStringLiteral("Interface"), QStringLiteral("USB")},
                            {QStringLiteral("Extra1"), QStringLiteral("E1")},
                            {QStringLiteral("Extra2"), QStringLiteral("E2")},
                            {QStringLiteral("Extra3"), QStringLiteral("E3")},
                            {QStringLiteral("Extra4"), QStringLiteral("E4")},
                            {QStringLiteral("Extra5"), QStringLiteral("E5")}});
        StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
        // Ends the whole test and not just this case, because the steps below use the pointer.
        ASSERT_TRUE(w);
        // Read after the window has opened, so a change made by the opening would not be blamed on
        // the save.
        const QVariantMap before = unitRow(QStringLiteral("PF2ABC03"));
        c.type(w);
        seams->clear();
        w->cbtUpdate_Click();
        // The whole list is compared, so a further warning or question fails the case even when
        // the row was saved correctly.
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Update successful!")});
        ExpectOnly(before, unitRow(QStringLiteral("PF2ABC03")), c.after);
        Forms::UnloadAllForms();
        settle();
    }
}

// The units list writes its boxes onto the line and, when asked, the same onto every
// unit of the line (the prices too, for an administrator).
TEST_F(StockWindowColumns, EachBoxOfTheUnitsListIsSavedIntoTheLinesColumnAndItsUnits)
{
    using W = StockItemListFrm;
    // The line and its units are expected separately because their columns can differ in name: the
    // cost goes to Cost_Price on the line but to Unit_Price on a unit, and the specification to
    // Model_Specification and Specification. The case has a name of its own, and the reorder case
    // expects nothing on the units.
    const struct Case {
        const char *name;
        Typing<W> type;
        std::vector<Stored> line, unit;
    } cases[] = {
        {"maker", typed(&W::txtManufacturer, " NEWCO "), {{"Manufacturer", "NEWCO"}}, {{"Manufacturer", "NEWCO"}}},
        {"model", typed(&W::txtModelName, "QX10"), {{"Model_Name", "QX10"}}, {{"Model_Name", "QX10"}}},
        {"specification", typed(&W::txtModelSpecification, "Fast 'one'"), {{"Model_Specification", "Fast one"}},
         {{"Specification", "Fast one"}}},
        {"reorder",
         [](W *w) {
             // The tick and the level are set together, so this one case expects two columns of
             // the line to change: Reorder as the text TRUE and Reorder_Level as 5.
             w->chkReorder->setChecked(true);
             w->txtReorder->setText(QStringLiteral("5"));
         },
         {{"Reorder", "TRUE"}, {"Reorder_Level", "5"}},
         {}},
        {"part number", typed(&W::txtPartNo, "PN-7"), {{"Part_Number", "PN-7"}}, {{"Part_Number", "PN-7"}}},
        {"cost", typed(&W::txtCostPrice, "101.25"), {{"Cost_Price", "101.25", true}}, {{"Unit_Price", "101.25", true}}},
        {"sell price", typed(&W::txtSalesPrice, "151"), {{"Sales_Price", "151", true}}, {{"Sales_Price", "151", true}}},
    };
    // Each of the seven edits runs once for the line alone and once for all units, which makes
    // fourteen rounds.
    for (const Case &c : cases)
        for (const bool allUnits : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (allUnits ? ", all units" : ", the line only"));
            TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
            const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 2, {{QStringLiteral("Part_Number"), QStringLiteral("PN1")}});
            // Two units, so that a save reaching only the first or only the last of them is
            // noticed.
            for (const char *barcode : {"B1", "B2"})
                StockRows::AddUnit(QStringLiteral("stock_items"), line, QString::fromLatin1(barcode), QString::fromLatin1(barcode),
                                   {{QStringLiteral("Part_Number"), QStringLiteral("PN1")}});
            ASSERT_TRUE(OpenUnitsList(line));
            const QVariantMap lineBefore = lineRow(line);
            const QVariantMap b1 = unitRow(QStringLiteral("B1")), b2 = unitRow(QStringLiteral("B2"));
            c.type(unitsList());
            seams->clear();
            // The answer has to be queued before the click, because the question about all items
            // of the batch is asked while cbtUpdate_Click runs.
            seams->answers << (allUnits ? Seams::Answer::Yes : Seams::Answer::No);
            unitsList()->cbtUpdate_Click();
            // Only the message about another workstation is ruled out here; the columns compared
            // below decide whether the save was right.
            EXPECT_FALSE(seams->lastMessage().contains(QLatin1String("another workstation"))) << seams->lastMessage().toStdString();
            ExpectOnly(lineBefore, lineRow(line), c.line);
            // After No the expected list is empty, which means that the unit must be exactly as it
            // was. After Yes both units must show the same change.
            ExpectOnly(b1, unitRow(QStringLiteral("B1")), allUnits ? c.unit : std::vector<Stored>{});
            ExpectOnly(b2, unitRow(QStringLiteral("B2")), allUnits ? c.unit : std::vector<Stored>{});
            Forms::UnloadAllForms();
            settle();
        }
}

TEST_F(StockWindowColumns, EachBoxOfTheQuantityLineWindowIsSavedIntoItsOwnColumn)
{
    // Puts the template "Small" in place before any window of this test opens. The template case
    // picks it with findText, which gives -1 for an unknown text, and that index would select
    // nothing.
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Template', 'Small', '')"));
    using W = AddStockFrm;
    const struct Case {
        Typing<W> type;
        std::vector<Stored> after;
    } cases[] = {
        {typed(&W::specTxt, " Corrected spec "), {{"Model_Specification", "Corrected spec"}}},
        {typed(&W::txtLocation2, " BIN4 "), {{"Location", "BIN4"}}},
        {typed(&W::cboManufacturer, "NEWCO"), {{"Manufacturer", "NEWCO"}}},
        {typed(&W::cboModelName, "LEAD2"), {{"Model_Name", "LEAD2"}}},
        // The category alone, without the lists that follow it.
        {[](W *w) {
             // The blocker lasts until the lambda returns, so the text changes without the combo
             // box emitting a signal.
             const QSignalBlocker quiet(w->cboCategory);
             w->cboCategory->setEditText(QStringLiteral("MONITOR"));
         },
         {{"Category", "MONITOR"}}},
        {typed(&W::txtCostPrice2, "3.25"), {{"Cost_Price", "3.25", true}}},
        {typed(&W::txtSellPrice2, "9.5"), {{"Sales_Price", "9.5", true}}},
        {[](W *w) {
             w->chkReorder2->setChecked(true);
             w->txtReorderLevel2->setText(QStringLiteral("4"));
         },
         {{"Reorder", "TRUE"}, {"Reorder_Level", "4"}}},
        {typed(&W::txtInterface, " SN-9 "), {{"Serial_No", "SN-9"}}},
        {typed(&W::cboSubCategory, "TOWER"), {{"Sub_Category", "TOWER"}}},
        {typed(&W::cboStockCode, "SC-2"), {{"Stock_Code", "SC-2"}}},
        {typed(&W::txtPartNumber, "PN-2"), {{"Part_Number", "PN-2"}}},
        {[](W *w) { w->cboTemplate->setCurrentIndex(w->cboTemplate->findText(QStringLiteral("Small"))); },
         {{"Template", "Small"}}},
        {[](W *w) { w->cboCondition->setCurrentIndex(w->cboCondition->findText(QStringLiteral("USED"))); },
         {{"Condition", "USED"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.after.front().column);
        // Each round adds a line of its own and follows it by its batch number, so nothing has to
        // be deleted between the cases.
        const qint64 batch = addQuantityLine({{QStringLiteral("Sub_Category"), QStringLiteral("DESKTOP")},
                                               {QStringLiteral("Serial_No"), QStringLiteral("SN-1")},
                                               {QStringLiteral("Stock_Code"), QStringLiteral("SC-1")},
                                               {QStringLiteral("Part_Number"), QStringLiteral("PN-1")},
                                               {QStringLiteral("Condition"), QStringLiteral("NEW")}});
        ItemCheck(QString::number(batch));
        AddStockFrm *w = window();
        ASSERT_TRUE(w);
        // The button is clicked twice in a round. After this first click it must read Update; only
        // then is the row read and the box changed, so whatever the first click does stays out of
        // the comparison.
        w->cbtUpdate_Click();
        ASSERT_EQ(w->cbtUpdate->text(), QStringLiteral("Update"));
        const QVariantMap before = line(batch);
        c.type(w);
        seams->clear();
        w->cbtUpdate_Click();
        // This window's message has no exclamation mark, unlike that of the unit window, and the
        // comparison is exact.
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Update successful")});
        ExpectOnly(before, line(batch), c.after);
        Forms::Unload(w);
        settle();
    }
}

// A unit with the supplier stays there through a change of its condition alone.
TEST_F(StockWindowColumns, AUnitWithTheSupplierTakesAChangeOfItsCondition)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"),
                       {{QStringLiteral("Location"), QStringLiteral("SUPPLIER")}});
    StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
    ASSERT_TRUE(w);
    const QVariantMap before = unitRow(QStringLiteral("PF2ABC03"));
    // The location is not touched, and the comparison below allows no column but Condition to
    // differ, so the unit must still be at SUPPLIER afterwards.
    w->conditionCbo->setEditText(QStringLiteral("FAULTY"));
    seams->clear();
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Update successful!")});
    ExpectOnly(before, unitRow(QStringLiteral("PF2ABC03")), {{"Condition", "FAULTY"}});
}

// An Update that changes nothing only reads: beside another workstation's open write
// neither the units list (for the line or all its units) nor the quantity line window
// waits for the lock or writes, and each still says it saved.
TEST_F(StockWindowColumns, AnUpdateOfNothingInTheListAndTheQuantityWindowTakesNoWriteLock)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1, {{QStringLiteral("Part_Number"), QStringLiteral("PN1")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));
    // Both answers use the same line and unit, which works because neither round may change
    // anything.
    for (const Seams::Answer allUnits : {Seams::Answer::No, Seams::Answer::Yes}) {
        ASSERT_TRUE(OpenUnitsList(line));
        // The dump is taken once the window is open, so only the click lies between the two dumps.
        const QStringList before = TestRows::DumpAll();
        seams->clear();
        seams->answers << allUnits;
        ExpectNoWriteBeside(secondWorkstation(), [&] { unitsList()->cbtUpdate_Click(); });
        // The question is the only message expected from the units list, whether the answer is No
        // or Yes.
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Do you wish to set the changes for all items in this Batch?")});
        EXPECT_EQ(TestRows::DumpAll(), before);
        Forms::UnloadAllForms();
        settle();
    }
    const qint64 batch = addQuantityLine();
    ItemCheck(QString::number(batch));
    ASSERT_TRUE(window());
    // Brings the button to its Update state, as in the column test above. This must happen before
    // the dump and before the other workstation takes the lock, so that only the second click is
    // judged.
    window()->cbtUpdate_Click();
    const QStringList before = TestRows::DumpAll();
    seams->clear();
    ExpectNoWriteBeside(secondWorkstation(), [&] { window()->cbtUpdate_Click(); });
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Update successful")});
    EXPECT_EQ(TestRows::DumpAll(), before);
}
