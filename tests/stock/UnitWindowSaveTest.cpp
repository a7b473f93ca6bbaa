#include "stock/StockCount.h"
#include "stock/StockItemEdit.h"
#include "stock/unitplace/UnitPlace.h"
#include "StockFixture.h"

using UnitWindowSave = StockTest;

// The unit window's Save carries the line's counts with it: a unit made faulty or
// taken in for internal use leaves the line counted as it stands, in the save itself.
TEST_F(UnitWindowSave, TheLineIsRecountedInTheSave)
{
    const struct {
        const char *condition, *location, *counts;
    } cases[] = {
        {"FAULTY", "SHELF", "1/0/1"},
        {"NEW", "internal", "1/0/0"},
        {"FAULTY", "INTERNAL", "1/0/0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.condition + std::string(" ") + c.location);
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        const qint64 line = addLine();
        addUnit(QStringLiteral("stock_items"), QStringLiteral("U1"), line);
        addUnit(QStringLiteral("stock_items"), QStringLiteral("U2"), line);
        ASSERT_TRUE(Stock::CheckItemQty(line));
        ASSERT_EQ(counts(line), QStringLiteral("2/0/0"));

        const auto stored = StockRows::StoredUnitEdits(QStringLiteral("U1"));
        ASSERT_TRUE(stored);
        StockItemEdit::UnitEdits e = *stored;
        e.condition = QString::fromLatin1(c.condition);
        e.location = QString::fromLatin1(c.location);
        qint64 batch = 0;
        ASSERT_TRUE(StockRows::SaveUnitNow(QStringLiteral("U1"), e, batch).ok());
        EXPECT_EQ(batch, line);
        EXPECT_EQ(counts(line), QString::fromLatin1(c.counts));
        StockRows::ExpectCountsAreARecount({{QStringLiteral("U1"), line}});
    }
}

// One transaction: a recount refused after the unit's row was written leaves the unit
// as it was, and says why.
TEST_F(UnitWindowSave, ARefusedRecountSavesNothing)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("U1"), line);
    ASSERT_TRUE(Stock::CheckItemQty(line));
    Db::Exec(QStringLiteral("CREATE TRIGGER no_recount BEFORE UPDATE OF Faulty ON stock_batch "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const QStringList before = TestRows::DumpAll();
    const auto stored = StockRows::StoredUnitEdits(QStringLiteral("U1"));
    ASSERT_TRUE(stored);
    StockItemEdit::UnitEdits e = *stored;
    e.condition = QStringLiteral("FAULTY");
    e.location = QStringLiteral("INTERNAL");
    e.modelName = QStringLiteral("QX10");
    qint64 batch = 0;
    const Outcome saved = StockRows::SaveUnitNow(QStringLiteral("U1"), e, batch);
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.text.startsWith(QStringLiteral("Error in OstrevanBas.CheckItemQty : "))) << saved.text.toStdString();
    EXPECT_FALSE(Db::InTransaction());
    EXPECT_EQ(TestRows::DumpAll(), before);
}

// A line's code past 32 bits is kept whole through the save and the units list's look-ups.
TEST_F(UnitWindowSave, ALineCodePastThirtyTwoBitsIsKeptWhole)
{
    const qint64 code = 1000000000000;
    const qint64 line = addLine();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Batch_Code = ? WHERE id = ?"), {code, line});
    addUnit(QStringLiteral("stock_items"), QStringLiteral("U1"), code);
    addUnit(QStringLiteral("released_items"), QStringLiteral("R1"), code);
    const auto stored = StockRows::StoredUnitEdits(QStringLiteral("U1"));
    ASSERT_TRUE(stored);
    StockItemEdit::UnitEdits e = *stored;
    e.condition = QStringLiteral("FAULTY");
    qint64 batch = 0;
    ASSERT_TRUE(StockRows::SaveUnitNow(QStringLiteral("U1"), e, batch).ok());
    EXPECT_EQ(batch, code);
    EXPECT_EQ(counts(code), QStringLiteral("0/0/1"));
    ASSERT_TRUE(StockItemEdit::StockBatchRow(code));
    EXPECT_EQ(StockItemEdit::LineUnitsInStock(code, true).size(), 1);
    EXPECT_EQ(StockItemEdit::LineUnitsForBrowser(code, true).size(), 1);
    EXPECT_EQ(StockItemEdit::LineReleasedUnits(code, true).size(), 1);
}

// Only Send to Supplier puts a unit with the supplier (with its return behind it): the
// unit window refuses the place typed, in any letter case, and writes nothing. A unit
// already there keeps the place through a save of its other details.
TEST_F(UnitWindowSave, OnlySendToSupplierPutsAUnitWithTheSupplier)
{
    const QString refusal = QStringLiteral("A unit is put with the supplier only by Send to Supplier on its return: "
                                           "the Location SUPPLIER cannot be typed here. No changes have been saved.");
    const struct {
        const char *stored, *typed;
        bool refused;
        const char *after; // the Location stored after a save that is not refused
    } cases[] = {
        {"SHELF", "SUPPLIER", true, ""},
        {"SHELF", " supplier ", true, ""},
        {"SHELF", "SUPPLIER 2", false, "SUPPLIER 2"},
        {"SUPPLIER", "SUPPLIER", false, "SUPPLIER"},
        // The box saves what it was filled with: the place is not the user's change.
        {"supplier", "Supplier", false, "supplier"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " -> " + c.typed);
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        const qint64 line = addLine();
        addUnit(QStringLiteral("stock_items"), QStringLiteral("U1"), line, {{QStringLiteral("Location"), QString::fromLatin1(c.stored)}});
        ASSERT_TRUE(Stock::CheckItemQty(line));
        const QStringList before = TestRows::DumpAll();
        const auto stored = StockRows::StoredUnitEdits(QStringLiteral("U1"));
        ASSERT_TRUE(stored);
        StockItemEdit::UnitEdits e = *stored;
        e.location = QString::fromLatin1(c.typed);
        e.modelName = QStringLiteral("QX10");
        e.salesPrice = Currency::fromUnits(99);
        qint64 batch = 0;
        const Outcome saved = StockRows::SaveUnitNow(QStringLiteral("U1"), e, batch);
        EXPECT_FALSE(Db::InTransaction());
        if (c.refused) {
            EXPECT_EQ(saved.kind, Outcome::Kind::Failed);
            EXPECT_EQ(saved.text, refusal);
            EXPECT_EQ(saved.title, QStringLiteral("Invalid Entry"));
            EXPECT_EQ(TestRows::DumpAll(), before);
        } else {
            ASSERT_TRUE(saved.ok()) << saved.text.toStdString();
            EXPECT_EQ(unit(QStringLiteral("stock_items"), QStringLiteral("U1")).value(QStringLiteral("Model_Name")).toString(),
                      QStringLiteral("QX10"));
            EXPECT_EQ(unit(QStringLiteral("stock_items"), QStringLiteral("U1")).value(QStringLiteral("Location")).toString(),
                      QString::fromLatin1(c.after));
        }
    }
    // A unit not in stock is not found, whatever the place.
    EXPECT_EQ(Stock::SetConditionAndLocation(999999, QStringLiteral("NEW"), QStringLiteral("SUPPLIER")).kind,
              Outcome::Kind::NotFound);
}
