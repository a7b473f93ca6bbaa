#include "purchasing/BookIn.h"
#include "data/AppError.h"
#include "stock/LineCode.h"
#include "stock/QuantityLine.h"
#include "stock/UnitAdd.h"

#include "stock/StockFixture.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <vector>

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

std::vector<Way> everyWay(ScriptedSeams &seams)
{
    return {
        {"quantity line", quantityLine},
        {"book-in of a new model", bookInUnit},
        {"unit add onto a new line", [&seams](const QString &m) { return unitAddSeveral(seams, m); }},
        {"multiple add", multipleAdd},
    };
}

// An empty stock file but for line 1 (row 1, its code as the SQL text gives it) and
// category 2 (MEMORY, which the multiple add books into); the next line's row is 21.
void startFile(const QString &lineOneCode)
{
    TestRows::Write(QStringLiteral("DELETE FROM stock_items"));
    TestRows::Write(QStringLiteral("DELETE FROM released_items"));
    for (const char *table : {"stock_batch", "barcode", "categories", "sqlite_sequence"})
        Db::Exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    Db::Exec(QStringLiteral("INSERT INTO categories (Category, id) VALUES ('MEMORY', 2)"));
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Model_Name, Status) VALUES (1, ") + lineOneCode +
             QStringLiteral(", 'OLD', 'Complete')"));
    Db::Exec(QStringLiteral("UPDATE sqlite_sequence SET seq = 20 WHERE name = 'stock_batch'"));
}

void holdCode(qint64 id, qint64 code)
{
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (id, Batch_Code, Model_Name, Status) VALUES (?, ?, 'OLDER', 'Complete')"),
             {id, code});
}

// A unit of a line no longer in the file, carrying its code.
void addOrphanUnit(const QString &table, const QString &barcode, qint64 code)
{
    TestRows::Insert(table, {{QStringLiteral("Barcode_No"), barcode}, {QStringLiteral("Batch_Code"), code},
                             {QStringLiteral("Status"), QStringLiteral("Sold")}, {QStringLiteral("Quantity"), 1}});
}

// Each way's new line and the one after it (models NEW1, NEW2) take these codes, once
// each, with their units; line 1 keeps its code as stored.
void expectCodes(const Way &way, qint64 first, qint64 next)
{
    const QVariant lineOne = Db::Scalar(QStringLiteral("SELECT quote(Batch_Code) FROM stock_batch WHERE id = 1"));
    EXPECT_NO_THROW(EXPECT_EQ(way.make(QStringLiteral("NEW1")), first));
    EXPECT_NO_THROW(EXPECT_EQ(way.make(QStringLiteral("NEW2")), next));
    const bool units = std::string(way.name) != "quantity line";
    for (const auto &[model, code] : {std::pair{"NEW1", first}, std::pair{"NEW2", next}}) {
        SCOPED_TRACE(model);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT quote(Batch_Code) FROM stock_batch WHERE Model_Name = ?"),
                             {QString::fromLatin1(model)}).toString(),
                  QString::number(code));
        if (units) {
            EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat(DISTINCT quote(Batch_Code)) FROM stock_items "
                                                "WHERE Model_Name = ?"), {QString::fromLatin1(model)}).toString(),
                      QString::number(code));
        }
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT quote(Batch_Code) FROM stock_batch WHERE id = 1")), lineOne);
}

} // namespace

// A file whose codes run ahead of its row numbers: line 1 carries 21 (as the multiple
// add gives line 1 of category 2), and the next row number is 21. Every way of making a
// line makes it all the same, with a code no other line holds: its own number while
// free, else one above every code in use, after which the row numbers pass that code.
// The multiple add keeps its category-and-line form while no line holds that.
TEST_F(LineCodes, ANewLineTakesACodeNoOtherLineHolds)
{
    const std::vector<Way> ways = everyWay(*seams);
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
        startFile(QStringLiteral("21"));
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

// Line 1's code as another tool may have stored it, with the new line's row number (21)
// and the multiple add's form (221) held, so that every way counts up from the codes in
// use: only whole-number codes count. At the largest whole number no code is left, and
// no way makes its line: it says so, and nothing is written.
TEST_F(LineCodes, OnlyWholeNumberCodesAreCountedAndNoneIsGivenPastTheLargest)
{
    const qint64 top = std::numeric_limits<qint64>::max();
    const struct {
        const char *form;
        QString lineOne;                  // SQL giving line 1's code
        qint64 first, next, multipleNext; // first 0: refused
    } forms[] = {
        {"text", QStringLiteral("'SEVEN'"), 222, 223, 2223},
        {"blob", QStringLiteral("x'35'"), 222, 223, 2223},
        {"empty text", QStringLiteral("''"), 222, 223, 2223},
        {"digit and no-break space", QStringLiteral("'5' || char(160)"), 222, 223, 2223},
        {"a real", QStringLiteral("9.5"), 222, 223, 2223},
        {"the largest number", QString::number(top), 0, 0, 0},
        // The largest given: the counter keeps numbers to give, and the next line its own.
        {"one below the largest", QString::number(top - 1), top, 22, 222},
    };
    const std::vector<Way> ways = everyWay(*seams);
    for (const auto &f : forms) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(f.form) + ", " + way.name);
            startFile(f.lineOne);
            holdCode(2, 21);
            holdCode(3, 221);
            seams->clear();
            const qint64 first = f.first;
            const qint64 next = std::string(way.name) == "multiple add" ? f.multipleNext : f.next;
            if (first) {
                expectCodes(way, first, next);
            } else {
                const QStringList before = TestRows::DumpAll();
                try {
                    way.make(QStringLiteral("NEW1"));
                    ADD_FAILURE() << "a line was made";
                } catch (const AppError &e) {
                    EXPECT_EQ(e.description(), QStringLiteral("No new stock line can be made: the stock line codes in use "
                                                              "have reached the largest number the database can hold. "
                                                              "Nothing has been saved."));
                }
                EXPECT_FALSE(Db::InTransaction());
                EXPECT_EQ(TestRows::DumpAll(), before);
            }
            for (const QString &msg : seams->messageTexts()) EXPECT_FALSE(msg.contains(QStringLiteral("UNIQUE"))) << msg.toStdString();
        }
    }
}

// A line gone from the file, whose units (sold, or left in stock) still carry its code:
// the code is still that line's. Row 21 and the multiple add's form 221 are such codes,
// and 300 the highest: every way gives its line one above that.
TEST_F(LineCodes, ACodeTheUnitsOfALineGoneStillCarryIsNotGivenAgain)
{
    const std::vector<Way> ways = everyWay(*seams);
    for (const char *table : {"released_items", "stock_items"}) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(table) + ", " + way.name);
            startFile(QStringLiteral("1"));
            for (const qint64 code : {21, 221, 300})
                addOrphanUnit(QString::fromLatin1(table), QStringLiteral("GONE") + QString::number(code), code);
            seams->clear();
            expectCodes(way, 301, std::string(way.name) == "multiple add" ? 2302 : 302);
        }
    }
}

// A row that is not there is not a line at the top of the codes.
TEST_F(LineCodes, ALineThatIsNotThereIsNotFound)
{
    startFile(QString::number(std::numeric_limits<qint64>::max()));
    try {
        Stock::GiveLineCode(999, Db::ControlCN());
        ADD_FAILURE() << "a code was given";
    } catch (const AppError &e) {
        EXPECT_EQ(e.description(), QStringLiteral("The new stock line could not be found"));
    }
}
