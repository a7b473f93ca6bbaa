#include "purchasing/BookIn.h"
#include "stock/QuantityLine.h"
#include "stock/UnitAdd.h"

#include "stock/StockFixture.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

class LineCodes : public StockTest {
protected:
    void TearDown() override
    {
        OstrevanBas::IsAdmin = false;
        OstrevanBas::CanBookIn = false;
        StockTest::TearDown();
    }
};

Purchasing::BookInEntry bookIn(const QString &model)
{
    Purchasing::BookInEntry e;
    e.poNo = QStringLiteral("1234");
    e.user = QStringLiteral("stores1");
    e.category = QStringLiteral("MEMORY");
    e.manufacturer = QStringLiteral("ACME");
    e.model = model;
    e.specification = QStringLiteral("8GB DIMM");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    e.serial = model + QStringLiteral("-1");
    e.location = QStringLiteral("A1");
    return e;
}

// Each way of making a line, for a model no line has yet: the new line's code (0 when
// none was made).
struct Way {
    const char *name;
    std::function<qint64(const QString &model)> make;
};

qint64 quantityLine(const QString &model)
{
    QuantityLine::NewLine l;
    l.modelName = model;
    l.manufacturer = QStringLiteral("ACME");
    l.specification = QStringLiteral("CABLE");
    l.category = QStringLiteral("CABLES");
    l.quantity = 5;
    l.poNo = QStringLiteral("7");
    l.location = QStringLiteral("SHELF");
    return QuantityLine::SaveNewLine(l);
}

qint64 bookInUnit(const QString &model)
{
    const Purchasing::BookResult r = Purchasing::BookUnit(bookIn(model), QString());
    return r.outcome == Purchasing::BookOutcome::Booked ? r.batchCode : 0;
}

qint64 unitAddSeveral(ScriptedSeams &seams, const QString &model)
{
    Stock::NewUnitEntry e;
    e.category = QStringLiteral("LAPTOP");
    e.manufacturer = QStringLiteral("ACME");
    e.modelName = model;
    e.specification = QStringLiteral("SPEC");
    e.poNo = QStringLiteral("5");
    e.engineer = QStringLiteral("stores1");
    e.location = QStringLiteral("SHELF");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    seams.inputs << QStringLiteral("2");
    const Stock::AddResult r = Stock::AddSeveralUnits(e);
    return r.added ? r.batchCode : 0;
}

qint64 multipleAdd(const QString &model)
{
    const Purchasing::MultiResult r = Purchasing::BookSeveralUnits(bookIn(model), 2);
    return r.outcome == Purchasing::MultiOutcome::Booked ? r.batchCode : 0;
}

} // namespace

// A file whose codes run ahead of its row numbers: line 1 carries 21 (as the multiple
// add gives line 1 of category 2), and the next row number is 21. Every way of making a
// line makes it all the same, with a code no other line holds: its own number while
// free, else one above every code in use, after which the row numbers pass that code.
// The multiple add keeps its category-and-line form while no line holds that.
TEST_F(LineCodes, ANewLineTakesACodeNoOtherLineHolds)
{
    const Way ways[] = {
        {"quantity line", quantityLine},
        {"book-in of a new model", bookInUnit},
        {"unit add onto a new line", [this](const QString &m) { return unitAddSeveral(*seams, m); }},
        {"multiple add", multipleAdd},
    };
    const struct {
        int way;
        qint64 heldToo;    // a further line's code, 0 for none
        qint64 code;       // the new line's (its row is 21)
        qint64 nextRow, nextCode; // the line made after it
    } cases[] = {
        {0, 0, 22, 23, 23},
        {1, 0, 22, 23, 23},
        {2, 0, 22, 23, 23},
        {3, 0, 221, 22, 222},     // the form is free: 2 and 21
        {3, 221, 222, 223, 2223}, // the form is held: one above every code
    };
    for (const auto &c : cases) {
        const Way &way = ways[c.way];
        SCOPED_TRACE(std::string(way.name) + " " + std::to_string(c.heldToo));
        TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
        for (const char *table : {"stock_batch", "barcode", "categories", "sqlite_sequence"})
            Db::Exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('MEMORY', 2)"));
        Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Model_Name, Status) VALUES (1, 21, 'OLD', 'Complete')"));
        if (c.heldToo)
            Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Model_Name, Status) VALUES (2, ?, 'OLDER', 'Complete')"),
                     {c.heldToo});
        Db::Exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 20 WHERE name = 'stock_batch'"));
        seams->clear();

        qint64 code = 0;
        EXPECT_NO_THROW(code = way.make(QStringLiteral("NEW1")));
        EXPECT_EQ(code, c.code);
        EXPECT_NO_THROW(EXPECT_EQ(way.make(QStringLiteral("NEW2")), c.nextCode));
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT id FROM stock_batch WHERE Model_Name = 'NEW2'")).toLongLong(), c.nextRow);
        for (const QString &msg : seams->messageTexts()) EXPECT_FALSE(msg.contains(QStringLiteral("UNIQUE"))) << msg.toStdString();
        // Each line made, once, under its own code, and its units with it.
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch WHERE Batch_Code = ?"), {c.code}).toInt(), 1);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Model_Name FROM stock_batch WHERE Batch_Code = ?"), {c.code}).toString(),
                  QStringLiteral("NEW1"));
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_batch GROUP BY Batch_Code ORDER BY count(*) DESC LIMIT 1"))
                      .toInt(),
                  1);
        if (c.way != 0) {
            EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Batch_Code = ?"), {c.code}).toInt(),
                      c.way == 1 ? 1 : 2);
        }
    }
}
