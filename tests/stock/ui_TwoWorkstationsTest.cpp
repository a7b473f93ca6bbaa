// Two workstations on one unit or stock line: a window filled here, the record changed
// and saved on the other workstation, then saved here. A change here over a column the
// other left alone keeps both; a change over the other's own column writes nothing and
// says so, once the save's transaction is over.
#include "QuantityWindowSupport.h"

#include "core/WriteBack.h"
#include "core/ui/ItemCheck.h"
#include "stock/StockItemEdit.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/StockItemListFrm.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/StockCount.h"
#include "support/LockWait.h"
#include "support/StockRows.h"
#include "support/TestRows.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QSet>
#include <functional>
#include <iostream>
#include <random>

namespace {

QVariantMap unitRow(const QString &barcode)
{
    return StockItemEdit::StockUnit(barcode).value_or(QVariantMap());
}

QString storedForm(const QVariant &v, bool money)
{
    if (money) return Currency::fromVariant(v).toDbText();
    return v.toString();
}

QString refusal(const QString &record)
{
    return WriteBack::ChangedElsewhereOutcome(record).text;
}

class TwoWorkstations : public QuantityWindow {
protected:
    void SetUp() override
    {
        QuantityWindow::SetUp();
        // No box while a transaction is open on this workstation.
        seams->onMessage = [this](const ShownMessage &) {
            if (Db::EngineInTransaction(Db::ControlCN())) ++boxesInTransaction;
        };
    }
    void TearDown() override
    {
        EXPECT_EQ(boxesInTransaction, 0);
        QuantityWindow::TearDown();
    }
    // The other workstation's save of the record.
    void elsewhere(const QString &sql, const QVariantList &binds = {})
    {
        // Its unit place's step where the statement changes what only the place may.
        const Db::UnitWriteScope place;
        Db::Run(sql, binds, secondWorkstation());
    }
    int boxesInTransaction = 0;
};

} // namespace

// The issue's own road: both open unit PF2ABC03; the other moves it to SHELF-B9, this one
// adds a battery serial. Both are kept, and the window shows the other's location after.
TEST_F(TwoWorkstations, TheUnitWindowKeepsAnotherWorkstationsChangeOfAnotherColumn)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"),
                       {{QStringLiteral("Location"), QStringLiteral("SHELF-A2")}});
    StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
    ASSERT_TRUE(w);
    elsewhere(QStringLiteral("UPDATE stock_items SET Location = 'SHELF-B9' WHERE Barcode_No = 'PF2ABC03'"));
    w->txtBattSerial->setText(QStringLiteral("BATT7"));
    seams->clear();
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Update successful!")});
    QVariantMap stored = unitRow(QStringLiteral("PF2ABC03"));
    EXPECT_EQ(stored.value(QStringLiteral("Location")).toString(), QStringLiteral("SHELF-B9"));
    EXPECT_EQ(stored.value(QStringLiteral("Extra1")).toString(), QStringLiteral("BATT7"));
    EXPECT_EQ(w->locationTxt->text(), QStringLiteral("SHELF-B9"));

    // A second save from the same window starts from what it holds now.
    elsewhere(QStringLiteral("UPDATE stock_items SET Grade = 'C' WHERE Barcode_No = 'PF2ABC03'"));
    w->locationTxt->setText(QStringLiteral("SHELF-A2"));
    seams->clear();
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Update successful!"));
    stored = unitRow(QStringLiteral("PF2ABC03"));
    EXPECT_EQ(stored.value(QStringLiteral("Location")).toString(), QStringLiteral("SHELF-A2"));
    EXPECT_EQ(stored.value(QStringLiteral("Grade")).toString(), QStringLiteral("C"));
    EXPECT_EQ(stored.value(QStringLiteral("Extra1")).toString(), QStringLiteral("BATT7"));
}

// A change here over a column the other workstation changed since the fill: nothing of
// it is written, whichever step of the save writes the column, and the box names the unit.
TEST_F(TwoWorkstations, TheUnitWindowRefusesAChangeOverAnotherWorkstationsChange)
{
    const struct Case {
        const char *name;
        const char *elsewhere;                   // the other workstation's save
        std::function<void(StockItemFrm *)> here; // this user's change
    } cases[] = {
        {"the location, saved with the line's recount",
         "UPDATE stock_items SET Location = 'SHELF-B9' WHERE Barcode_No = 'PF2ABC03'",
         [](StockItemFrm *w) { w->locationTxt->setText(QStringLiteral("SHELF-C1")); }},
        {"the model name", "UPDATE stock_items SET Model_Name = 'QX10' WHERE Barcode_No = 'PF2ABC03'",
         [](StockItemFrm *w) { w->modelTxt->setText(QStringLiteral("QX11")); }},
        {"an accessory serial", "UPDATE stock_items SET Extra1 = 'BATT1' WHERE Barcode_No = 'PF2ABC03'",
         [](StockItemFrm *w) { w->txtBattSerial->setText(QStringLiteral("BATT2")); }},
        {"the cost, saved by the place's step", "UPDATE stock_items SET Unit_Price = '13' WHERE Barcode_No = 'PF2ABC03'",
         [](StockItemFrm *w) { w->costTxt->setText(QStringLiteral("14")); }},
        {"the sell price, saved by the place's step",
         "UPDATE stock_items SET Sales_Price = '25' WHERE Barcode_No = 'PF2ABC03'",
         [](StockItemFrm *w) { w->sellTxt->setText(QStringLiteral("26")); }},
        {"the condition, with a change of another column",
         "UPDATE stock_items SET Condition = 'USED' WHERE Barcode_No = 'PF2ABC03'",
         [](StockItemFrm *w) {
             w->conditionCbo->setEditText(QStringLiteral("FAULTY"));
             w->serialTxt->setText(QStringLiteral("S2"));
         }},
        {"an emptied report, over a damage mark set elsewhere",
         "UPDATE stock_items SET Cosmetic_Damage = 'TRUE' WHERE Barcode_No = 'PF2ABC03'",
         [](StockItemFrm *w) { w->faultTxt->clear(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"),
                           {{QStringLiteral("Location"), QStringLiteral("SHELF-A2")},
                            {QStringLiteral("Fault_Report"), QStringLiteral("scratched")}});
        ASSERT_TRUE(Stock::CheckItemQty(line));
        StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
        ASSERT_TRUE(w);
        elsewhere(QString::fromLatin1(c.elsewhere));
        const QStringList before = TestRows::DumpAll();
        c.here(w);
        const StockItemEdit::UnitEdits typed = w->boxEdits();
        seams->clear();
        w->cbtUpdate_Click();
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_EQ(seams->messages[0].text, refusal(QStringLiteral("Unit PF2ABC03")));
        EXPECT_EQ(seams->messages[0].title, QStringLiteral("Changed on Another Workstation"));
        EXPECT_EQ(TestRows::DumpAll(), before);
        // The boxes stay as the user typed them.
        EXPECT_EQ(w->boxEdits().location, typed.location);
        EXPECT_EQ(w->boxEdits().modelName, typed.modelName);
        Forms::Unload(w);
        settle();
    }
}

// A unit that left stock between the fill and the save: nothing is written, as before.
TEST_F(TwoWorkstations, TheUnitWindowSavesNothingOntoAUnitReleasedSinceItsFill)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"));
    StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
    ASSERT_TRUE(w);
    {
        QSqlDatabase other = secondWorkstation();
        Db::TransactionGuard tx(other);
        ASSERT_TRUE(Stock::ReleaseByHand(QStringLiteral("PF2ABC03"), QStringLiteral("scrapped"), QStringLiteral("ann"),
                                         QStringLiteral("NEW"), false, other));
        tx.commit();
    }
    const QStringList before = TestRows::DumpAll();
    w->modelTxt->setText(QStringLiteral("QX10"));
    seams->clear();
    w->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("This Unit is not in the Stock Database; no changes have been saved."));
    EXPECT_EQ(TestRows::DumpAll(), before);
}

// An order handed over to despatch takes the unit between the fill and the save: a new
// sell price is refused as the place refuses it, with nothing written; a new location,
// which the order does not hold, is saved.
TEST_F(TwoWorkstations, TheUnitWindowAfterAnOrderPastPendingTookTheUnit)
{
    const struct {
        const char *name;
        std::function<void(StockItemFrm *)> here;
        bool saved;
    } cases[] = {
        {"a new sell price", [](StockItemFrm *w) { w->sellTxt->setText(QStringLiteral("26")); }, false},
        {"a new location", [](StockItemFrm *w) { w->locationTxt->setText(QStringLiteral("SHELF-B9")); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        TestRows::Write(QStringLiteral("DELETE FROM sales_order"));
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"));
        StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
        ASSERT_TRUE(w);
        elsewhere(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status) VALUES (71, 'Despatch')"));
        elsewhere(QStringLiteral("UPDATE stock_items SET Sales_Order_No = 71, Allocated = 'TRUE' "
                                 "WHERE Barcode_No = 'PF2ABC03'"));
        const QStringList before = TestRows::DumpAll();
        c.here(w);
        seams->clear();
        w->cbtUpdate_Click();
        if (c.saved) {
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("Update successful!"));
            EXPECT_EQ(unitRow(QStringLiteral("PF2ABC03")).value(QStringLiteral("Location")).toString(),
                      QStringLiteral("SHELF-B9"));
            EXPECT_EQ(unitRow(QStringLiteral("PF2ABC03")).value(QStringLiteral("Sales_Order_No")).toInt(), 71);
        } else {
            EXPECT_TRUE(seams->lastMessage().contains(QLatin1String("its sell price cannot change")))
                << seams->lastMessage().toStdString();
            EXPECT_EQ(TestRows::DumpAll(), before);
        }
        Forms::Unload(w);
        settle();
    }
}

// The condition and the location are saved by one step of the place: the one this user
// changed is written, the other stays as the other workstation stored it since the fill.
TEST_F(TwoWorkstations, TheUnitWindowsConditionAndLocationEachKeepTheOthersChangeOfTheOther)
{
    const struct {
        const char *name, *elsewhere;
        std::function<void(StockItemFrm *)> here;
        const char *condition, *location; // as stored after
    } cases[] = {
        {"the condition here, the location elsewhere", "UPDATE stock_items SET Location = 'SHELF-B9'",
         [](StockItemFrm *w) { w->conditionCbo->setEditText(QStringLiteral("FAULTY")); }, "FAULTY", "SHELF-B9"},
        {"the location here, the condition elsewhere", "UPDATE stock_items SET Condition = 'USED'",
         [](StockItemFrm *w) { w->locationTxt->setText(QStringLiteral("SHELF-C1")); }, "USED", "SHELF-C1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"),
                           {{QStringLiteral("Location"), QStringLiteral("SHELF-A2")}});
        StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
        ASSERT_TRUE(w);
        elsewhere(QString::fromLatin1(c.elsewhere));
        c.here(w);
        seams->clear();
        w->cbtUpdate_Click();
        EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Update successful!")});
        const QVariantMap stored = unitRow(QStringLiteral("PF2ABC03"));
        EXPECT_EQ(stored.value(QStringLiteral("Condition")).toString(), QString::fromLatin1(c.condition));
        EXPECT_EQ(stored.value(QStringLiteral("Location")).toString(), QString::fromLatin1(c.location));
        EXPECT_EQ(w->locationTxt->text(), QString::fromLatin1(c.location));
        StockRows::ExpectCountsAreARecount({{QStringLiteral("PF2ABC03"), line}});
        Forms::UnloadAllForms();
        settle();
    }
}

// An Update that changes nothing only reads: beside another workstation's open write it
// does not wait for the lock, writes nothing and still says it saved.
TEST_F(TwoWorkstations, TheUnitWindowsUpdateOfNothingTakesNoWriteLock)
{
    // A line with its part number: the list's refresh has nothing to put there.
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1, {{QStringLiteral("Part_Number"), QStringLiteral("PN1")}});
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("PF2ABC03"), QStringLiteral("S1"));
    ASSERT_TRUE(Stock::CheckItemQty(line));
    StockItemFrm *w = openUnit(line, QStringLiteral("PF2ABC03"));
    ASSERT_TRUE(w);
    const QStringList before = TestRows::DumpAll();
    seams->clear();
    ExpectNoWriteBeside(secondWorkstation(), [&] { w->cbtUpdate_Click(); });
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Update successful!")});
    EXPECT_EQ(TestRows::DumpAll(), before);
}

// The units list's line and, on request, its units: the other workstation's change of
// another column stays; a change over one of its changes, on the line or on one unit,
// writes nothing anywhere.
TEST_F(TwoWorkstations, TheUnitsListGuardsTheLineAndEveryUnitItWrites)
{
    const struct Case {
        const char *name;
        const char *elsewhere;
        std::function<void(StockItemListFrm *)> here;
        bool allUnits;
        bool refused;
        const char *lineModel, *linePart, *unitMaker, *unitModel; // as stored after
    } cases[] = {
        {"another column of the line", "UPDATE stock_batch SET Model_Name = 'QX9B'",
         [](StockItemListFrm *l) { l->txtPartNo->setText(QStringLiteral("PN-7")); }, false, false, "QX9B", "PN-7",
         "ACME", "QX9"},
        {"the same column of the line", "UPDATE stock_batch SET Model_Name = 'QX9B'",
         [](StockItemListFrm *l) {
             l->txtModelName->setText(QStringLiteral("QX10"));
             l->txtPartNo->setText(QStringLiteral("PN-7"));
         },
         false, true, "QX9B", "", "ACME", "QX9"},
        {"another column of a unit, for all units", "UPDATE stock_items SET Manufacturer = 'HP' WHERE Barcode_No = 'B1'",
         [](StockItemListFrm *l) { l->txtModelName->setText(QStringLiteral("QX10")); }, true, false, "QX10", "",
         "HP", "QX10"},
        {"the same column of a unit, for all units", "UPDATE stock_items SET Model_Name = 'QX9X' WHERE Barcode_No = 'B1'",
         [](StockItemListFrm *l) { l->txtModelName->setText(QStringLiteral("QX10")); }, true, true, "QX9", "", "ACME",
         "QX9X"},
        {"a unit's price changed elsewhere, the price changed here",
         "UPDATE stock_items SET Unit_Price = '13' WHERE Barcode_No = 'B1'",
         [](StockItemListFrm *l) { l->txtCostPrice->setText(QStringLiteral("101")); }, true, true, "QX9", "", "ACME",
         "QX9"},
        {"a unit's price changed elsewhere, only the line here",
         "UPDATE stock_items SET Unit_Price = '13' WHERE Barcode_No = 'B1'",
         [](StockItemListFrm *l) { l->txtCostPrice->setText(QStringLiteral("101")); }, false, false, "QX9", "",
         "ACME", "QX9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        TestRows::Write(QStringLiteral("DELETE FROM stock_batch"));
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 2);
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B2"), QStringLiteral("S2"));
        ASSERT_TRUE(OpenUnitsList(int(line)));
        StockItemListFrm *list = unitsList();
        elsewhere(QString::fromLatin1(c.elsewhere));
        const QStringList before = TestRows::DumpAll();
        c.here(list);
        seams->clear();
        seams->answers << (c.allUnits ? Seams::Answer::Yes : Seams::Answer::No);
        list->cbtUpdate_Click();
        const QString told = seams->lastMessage();
        if (c.refused) {
            EXPECT_EQ(told, refusal(c.allUnits ? QStringLiteral("Unit B1") : QStringLiteral("Stock line %1").arg(line)));
            EXPECT_EQ(TestRows::DumpAll(), before);
        } else {
            EXPECT_FALSE(told.contains(QLatin1String("another workstation"))) << told.toStdString();
        }
        const QVariantMap l = *StockItemEdit::StockBatchRow(int(line));
        // Saved, the list shows the line as stored, the other's change with its own.
        if (!c.refused) {
            EXPECT_EQ(list->txtModelName->text(), l.value(QStringLiteral("Model_Name")).toString());
        }
        EXPECT_EQ(l.value(QStringLiteral("Model_Name")).toString(), QString::fromLatin1(c.lineModel));
        EXPECT_EQ(l.value(QStringLiteral("Part_Number")).toString(), QString::fromLatin1(c.linePart));
        const QVariantMap u = unitRow(QStringLiteral("B1"));
        EXPECT_EQ(u.value(QStringLiteral("Manufacturer")).toString(), QString::fromLatin1(c.unitMaker));
        EXPECT_EQ(u.value(QStringLiteral("Model_Name")).toString(), QString::fromLatin1(c.unitModel));
        Forms::Unload(list);
        settle();
    }
}

// A line deleted elsewhere since the fill: "Batch was not found!", and its units, when
// asked for, still take the change.
TEST_F(TwoWorkstations, TheUnitsListOfALineGoneStillSetsItsUnits)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));
    ASSERT_TRUE(OpenUnitsList(int(line)));
    elsewhere(QStringLiteral("DELETE FROM stock_batch WHERE Batch_Code = ?"), {line});
    StockItemListFrm *list = unitsList();
    list->txtModelName->setText(QStringLiteral("QX10"));
    seams->clear();
    seams->answers << Seams::Answer::Yes;
    list->cbtUpdate_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Batch was not found!"));
    EXPECT_EQ(unitRow(QStringLiteral("B1")).value(QStringLiteral("Model_Name")).toString(), QStringLiteral("QX10"));
}

// The unit window's Update puts the line as stored into an open units list of it: the
// list then holds that as filled, and its user's change over it is no change over another's.
TEST_F(TwoWorkstations, TheUnitsListHoldsWhatTheUnitWindowPutIntoIt)
{
    const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));
    ASSERT_TRUE(OpenUnitsList(int(line)));
    elsewhere(QStringLiteral("UPDATE stock_batch SET Manufacturer = 'OTHERCO'"));
    // The unit opened from the list as it was filled, before the other's change.
    StockItemListFrm *list = unitsList();
    ASSERT_EQ(list->ItemListGrd->rowCount(), 1);
    list->ItemListGrd_DblClick(0);
    StockItemFrm *w = unitWindow();
    ASSERT_TRUE(w);
    w->cbtUpdate_Click();
    w->locationTxt->setText(QStringLiteral("SHELF-B9"));
    w->cbtUpdate_Click();
    EXPECT_EQ(list->txtManufacturer->text(), QStringLiteral("OTHERCO"));
    list->txtManufacturer->setText(QStringLiteral("NEWCO"));
    seams->clear();
    seams->answers << Seams::Answer::No;
    list->cbtUpdate_Click();
    EXPECT_FALSE(seams->lastMessage().contains(QLatin1String("another workstation"))) << seams->lastMessage().toStdString();
    EXPECT_EQ(StockItemEdit::StockBatchRow(int(line))->value(QStringLiteral("Manufacturer")).toString(),
              QStringLiteral("NEWCO"));
}

// A unit booked into the line after the list was filled takes the change of all units
// with the others: it holds what the line held, and its own prices are what it is
// guarded by.
TEST_F(TwoWorkstations, TheUnitsListSetsAUnitBookedInSinceItsFill)
{
    const struct {
        const char *name;
        std::function<void(StockItemListFrm *)> here;
        const char *column, *value;
    } cases[] = {
        {"the model", [](StockItemListFrm *l) { l->txtModelName->setText(QStringLiteral("QX10")); }, "Model_Name", "QX10"},
        {"the sell price", [](StockItemListFrm *l) { l->txtSalesPrice->setText(QStringLiteral("175")); }, "Sales_Price", "175"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        const qint64 line = StockRows::AddLine(QStringLiteral("QX9"), 1);
        StockRows::AddUnit(QStringLiteral("stock_items"), line, QStringLiteral("B1"), QStringLiteral("S1"));
        ASSERT_TRUE(OpenUnitsList(line));
        {
            const Db::UnitWriteScope bookIn(Db::UnitWriter::BookIn);
            TestRows::Insert(QStringLiteral("stock_items"),
                             {{QStringLiteral("Barcode_No"), QStringLiteral("B2")}, {QStringLiteral("Batch_Code"), line},
                              {QStringLiteral("Manufacturer"), QStringLiteral("ACME")}, {QStringLiteral("Model_Name"), QStringLiteral("QX9")},
                              {QStringLiteral("Specification"), QStringLiteral("2GB RAM")}, {QStringLiteral("Status"), QStringLiteral("In Stock")},
                              {QStringLiteral("Allocated"), QStringLiteral("FALSE")}, {QStringLiteral("Unit_Price"), QStringLiteral("13")},
                              {QStringLiteral("Sales_Price"), QStringLiteral("21")}},
                             secondWorkstation());
        }
        c.here(unitsList());
        seams->clear();
        seams->answers << Seams::Answer::Yes;
        unitsList()->cbtUpdate_Click();
        EXPECT_FALSE(seams->lastMessage().contains(QLatin1String("another workstation"))) << seams->lastMessage().toStdString();
        for (const char *barcode : {"B1", "B2"}) {
            const QVariant v = unitRow(QString::fromLatin1(barcode)).value(QString::fromLatin1(c.column));
            EXPECT_EQ(storedForm(v, qstrcmp(c.column, "Sales_Price") == 0), QString::fromLatin1(c.value)) << barcode;
        }
        Forms::UnloadAllForms();
        settle();
    }
}

// The quantity line window: the other workstation's change of another column stays and
// shows; a change over one of its changes writes nothing.
TEST_F(TwoWorkstations, TheQuantityLineWindowKeepsTheOtherChangeOrRefusesOverIt)
{
    const struct Case {
        const char *name;
        const char *elsewhere;
        std::function<void(AddStockFrm *)> here;
        bool refused;
    } cases[] = {
        {"another column", "UPDATE stock_batch SET Location = 'BIN9'",
         [](AddStockFrm *w) { w->specTxt->setPlainText(QStringLiteral("Corrected spec")); }, false},
        {"the same column", "UPDATE stock_batch SET Location = 'BIN9'",
         [](AddStockFrm *w) { w->txtLocation2->setText(QStringLiteral("BIN4")); }, true},
        {"a price", "UPDATE stock_batch SET Sales_Price = '21'",
         [](AddStockFrm *w) { w->txtSellPrice2->setText(QStringLiteral("22")); }, true},
        {"a box filled in only here", "UPDATE stock_batch SET Part_Number = 'PN-1'",
         [](AddStockFrm *w) { w->txtPartNumber->setText(QStringLiteral("PN-2")); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 batch = addQuantityLine();
        ItemCheck(QString::number(batch));
        AddStockFrm *w = window();
        ASSERT_TRUE(w);
        w->cbtUpdate_Click();
        ASSERT_EQ(w->cbtUpdate->text(), QStringLiteral("Update"));
        elsewhere(QString::fromLatin1(c.elsewhere));
        const QStringList before = TestRows::DumpAll();
        c.here(w);
        seams->clear();
        w->cbtUpdate_Click();
        if (c.refused) {
            EXPECT_EQ(seams->messageTexts(), QStringList{refusal(QStringLiteral("Stock line %1").arg(batch))});
            EXPECT_EQ(TestRows::DumpAll(), before);
            EXPECT_EQ(w->cbtUpdate->text(), QStringLiteral("Update"));
        } else {
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("Update successful"));
            EXPECT_EQ(line(batch).value(QStringLiteral("Location")).toString(), QStringLiteral("BIN9"));
            EXPECT_EQ(line(batch).value(QStringLiteral("Model_Specification")).toString(),
                      QStringLiteral("Corrected spec"));
            EXPECT_EQ(w->txtLocation2->text(), QStringLiteral("BIN9"));
        }
        Forms::Unload(w);
        settle();
    }
}

namespace {

// One column of the walk: how the window's user types it, how the other workstation's
// edits hold it, and the value as stored for comparing.
struct WalkColumn {
    const char *column;
    std::function<void(QWidget *, const QString &)> type;
    std::function<void(void *, const QString &)> edit;
    bool money;
};

template <class W, class Box> std::function<void(QWidget *, const QString &)> typeInto(Box *W::*box)
{
    return [box](QWidget *w, const QString &text) {
        Box *b = static_cast<W *>(w)->*box;
        if constexpr (std::is_same_v<Box, QPlainTextEdit>) b->setPlainText(text);
        else b->setText(text);
    };
}

} // namespace

// A seeded walk of pairs of saves of one record, one from a window here and one of the
// other workstation's, their fills and saves interleaved at random. After each save the
// stored columns are what each user was told: a save told done holds its changes, a
// refused one wrote nothing, and a save is refused exactly when it changed a column the
// other saved since its fill.
TEST_F(TwoWorkstations, AWalkOfPairedSavesLeavesWhatEachUserWasTold)
{
    const unsigned seed = qEnvironmentVariableIsSet("OSTREVAN_WALK_SEED")
                              ? qEnvironmentVariable("OSTREVAN_WALK_SEED").toUInt()
                              : 20261217u;
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::cout << "walk seed " << seed << std::endl;

    const qint64 unitLine = StockRows::AddLine(QStringLiteral("QX9"), 1);
    StockRows::AddUnit(QStringLiteral("stock_items"), unitLine, QStringLiteral("PF2ABC03"), QStringLiteral("S1"));
    ASSERT_TRUE(Stock::CheckItemQty(unitLine));
    const qint64 listLine = StockRows::AddLine(QStringLiteral("QX7"), 0);
    const qint64 quantity = addQuantityLine();
    using UnitE = StockItemEdit::UnitEdits;
    using LineE = StockItemEdit::LineEdits;
    using QtyE = QuantityLine::LineEdits;
    auto unitEdit = [](auto field) {
        return [field](void *e, const QString &v) { field(*static_cast<UnitE *>(e), v); };
    };
    auto lineEdit = [](auto field) {
        return [field](void *e, const QString &v) { field(*static_cast<LineE *>(e), v); };
    };
    auto qtyEdit = [](auto field) { return [field](void *e, const QString &v) { field(*static_cast<QtyE *>(e), v); }; };
    const std::vector<WalkColumn> unitColumns{
        {"Location", typeInto(&StockItemFrm::locationTxt), unitEdit([](UnitE &e, const QString &v) { e.location = v; }), false},
        {"Model_Name", typeInto(&StockItemFrm::modelTxt), unitEdit([](UnitE &e, const QString &v) { e.modelName = v; }), false},
        {"Extra1", typeInto(&StockItemFrm::txtBattSerial), unitEdit([](UnitE &e, const QString &v) { e.extras[0] = v; }), false},
        {"Unit_Price", typeInto(&StockItemFrm::costTxt),
         unitEdit([](UnitE &e, const QString &v) { e.unitPrice = *Currency::parse(v); }), true},
    };
    const std::vector<WalkColumn> lineColumns{
        {"Manufacturer", typeInto(&StockItemListFrm::txtManufacturer),
         lineEdit([](LineE &e, const QString &v) { e.manufacturer = v; }), false},
        {"Part_Number", typeInto(&StockItemListFrm::txtPartNo), lineEdit([](LineE &e, const QString &v) { e.partNumber = v; }), false},
        {"Cost_Price", typeInto(&StockItemListFrm::txtCostPrice),
         lineEdit([](LineE &e, const QString &v) { e.costPrice = *Currency::parse(v); }), true},
    };
    const std::vector<WalkColumn> quantityColumns{
        {"Location", typeInto(&AddStockFrm::txtLocation2), qtyEdit([](QtyE &e, const QString &v) { e.location = v; }), false},
        {"Part_Number", typeInto(&AddStockFrm::txtPartNumber), qtyEdit([](QtyE &e, const QString &v) { e.partNumber = v; }), false},
        {"Sales_Price", typeInto(&AddStockFrm::txtSellPrice2), qtyEdit([](QtyE &e, const QString &v) { e.salesPrice = v; }), true},
    };
    struct Kind {
        const char *name;
        const std::vector<WalkColumn> *columns;
        std::function<QVariantMap()> row;
    };
    const Kind kinds[] = {
        {"unit window", &unitColumns, [] { return unitRow(QStringLiteral("PF2ABC03")); }},
        {"units list", &lineColumns, [&] { return *StockItemEdit::StockBatchRow(int(listLine)); }},
        {"quantity line window", &quantityColumns, [&] { return this->line(quantity); }},
    };
    // What one user means to change, and what it was told.
    struct User {
        QMap<QString, QString> changes; // column -> typed value
        QSet<QString> savedSinceFill;   // the other's columns saved after this fill
        QVariantMap filled;
        UnitE unitEdits;
        LineE lineEdits;
        QtyE qtyEdits;
        QWidget *window = nullptr;
    };
    int serial = 0;
    int refusals = 0, saves = 0;
    for (int step = 0; step < 200; ++step) {
        const Kind &k = kinds[rng() % 3];
        SCOPED_TRACE(std::string("step ") + std::to_string(step) + " " + k.name);
        const std::vector<WalkColumn> &cols = *k.columns;
        User here, other;
        for (User *u : {&here, &other})
            for (const WalkColumn &c : cols)
                if (rng() % 2) u->changes.insert(QString::fromLatin1(c.column), c.money ? QString::number(100 + ++serial % 900) + QStringLiteral(".5")
                                                                                         : QStringLiteral("V%1").arg(++serial));
        auto fillHere = [&] {
            here.savedSinceFill.clear();
            if (k.columns == &unitColumns) here.window = openUnit(unitLine, QStringLiteral("PF2ABC03"));
            if (k.columns == &lineColumns) {
                EXPECT_TRUE(OpenUnitsList(int(listLine)));
                here.window = unitsList();
            }
            if (k.columns == &quantityColumns) {
                ItemCheck(QString::number(quantity));
                here.window = window();
                static_cast<AddStockFrm *>(here.window)->cbtUpdate_Click();
            }
            here.filled = k.row();
        };
        auto fillOther = [&] {
            other.savedSinceFill.clear();
            other.filled = k.row();
            if (k.columns == &unitColumns) other.unitEdits = *StockRows::StoredUnitEdits(QStringLiteral("PF2ABC03"));
            if (k.columns == &lineColumns) other.lineEdits = StockRows::StoredLineEdits(other.filled);
            if (k.columns == &quantityColumns) {
                other.qtyEdits.location = other.filled.value(QStringLiteral("Location")).toString();
                other.qtyEdits.partNumber = other.filled.value(QStringLiteral("Part_Number")).toString();
                other.qtyEdits.salesPrice = QuantityLine::PriceBoxText(other.filled.value(QStringLiteral("Sales_Price")));
            }
        };
        // Saves one user's changes and checks the stored row against what it was told.
        auto save = [&](User &u, User &peer, bool inWindow) {
            const QVariantMap before = k.row();
            bool refused = false;
            if (inWindow) {
                if (!u.window) {
                    ADD_FAILURE() << "the window did not open";
                    return;
                }
                for (const WalkColumn &c : cols)
                    if (u.changes.contains(QString::fromLatin1(c.column)))
                        c.type(u.window, u.changes.value(QString::fromLatin1(c.column)));
                seams->clear();
                seams->answers << Seams::Answer::No; // the units list: the line only
                if (auto *w = qobject_cast<StockItemFrm *>(u.window)) w->cbtUpdate_Click();
                if (auto *w = qobject_cast<StockItemListFrm *>(u.window)) w->cbtUpdate_Click();
                if (auto *w = qobject_cast<AddStockFrm *>(u.window)) w->cbtUpdate_Click();
                refused = seams->lastMessage().contains(QLatin1String("was changed on another workstation"));
                Forms::Unload(u.window);
                settle();
            } else {
                void *edits = k.columns == &unitColumns ? static_cast<void *>(&u.unitEdits)
                              : k.columns == &lineColumns ? static_cast<void *>(&u.lineEdits)
                                                          : static_cast<void *>(&u.qtyEdits);
                const UnitE unitWas = u.unitEdits;
                const LineE lineWas = u.lineEdits;
                const QtyE qtyWas = u.qtyEdits;
                for (const WalkColumn &c : cols)
                    if (u.changes.contains(QString::fromLatin1(c.column)))
                        c.edit(edits, u.changes.value(QString::fromLatin1(c.column)));
                Outcome o;
                qint64 batch = 0;
                QString marker;
                if (k.columns == &unitColumns)
                    o = StockItemEdit::SaveUnitEdits(QStringLiteral("PF2ABC03"), {u.filled, unitWas}, u.unitEdits, batch);
                if (k.columns == &lineColumns)
                    o = StockItemEdit::SaveLineEdits(listLine, {u.filled, lineWas}, u.lineEdits, {}, false, true);
                if (k.columns == &quantityColumns) o = QuantityLine::UpdateLine(quantity, {u.filled, qtyWas}, u.qtyEdits, marker);
                EXPECT_TRUE(o.ok() || o.number == WriteBack::ChangedElsewhere) << o.text.toStdString();
                refused = o.number == WriteBack::ChangedElsewhere;
            }
            bool overlaps = false;
            for (const QString &c : u.changes.keys()) overlaps = overlaps || u.savedSinceFill.contains(c);
            EXPECT_EQ(refused, overlaps);
            ++saves;
            if (refused) ++refusals;
            const QVariantMap after = k.row();
            for (const WalkColumn &c : cols) {
                const QString name = QString::fromLatin1(c.column);
                QString expected = storedForm(before.value(name), c.money);
                // The walk's values are stored as typed (capitals, no blanks).
                if (!refused && u.changes.contains(name))
                    expected = c.money ? Currency::parse(u.changes.value(name))->toDbText() : u.changes.value(name);
                EXPECT_EQ(storedForm(after.value(name), c.money), expected) << name.toStdString();
            }
            if (!refused) peer.savedSinceFill.unite(QSet<QString>(u.changes.keyBegin(), u.changes.keyEnd()));
        };
        // The orders of the two fills and saves, each fill before its save.
        switch (rng() % 6) {
        case 0: fillHere(); fillOther(); save(here, other, true); save(other, here, false); break;
        case 1: fillHere(); fillOther(); save(other, here, false); save(here, other, true); break;
        case 2: fillOther(); fillHere(); save(here, other, true); save(other, here, false); break;
        case 3: fillOther(); fillHere(); save(other, here, false); save(here, other, true); break;
        case 4: fillHere(); save(here, other, true); fillOther(); save(other, here, false); break;
        default: fillOther(); save(other, here, false); fillHere(); save(here, other, true); break;
        }
        if (HasFailure()) break;
    }
    // The walk met both answers.
    EXPECT_GT(refusals, 0);
    EXPECT_GT(saves - refusals, 0);
}
