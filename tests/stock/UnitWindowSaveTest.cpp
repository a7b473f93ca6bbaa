#include "stock/StockCount.h"
#include "stock/StockItemEdit.h"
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
