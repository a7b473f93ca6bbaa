/*
 * Checks what becomes of the units of a credited return: the margin written to the credit, and the
 * two commands that move a released unit back into stock. The tests seed credits, returned and
 * released rows, call CreditMargin or ReturnCreditedUnit, and read the tables back. In the texts
 * from counts the first figure is the units for sale and the last the faulty ones. The closing
 * test goes through StockUi::RunCreditReturn, where a failed outcome becomes a message.
 */
#include "stock/CreditReturns.h"
#include "stock/StockCount.h"
#include "stock/ui/CreditsPopup.h"
#include "StockFixture.h"

using namespace Stock;
using CreditReturns = StockTest;

namespace {

// The margin starts at 5 so that a credit left alone can be told from one computed as 0. The
// returned id is the Credit_No that margin looks up, so it has to be taken right after the insert.
qint64 addCredit(const QVariant &returnNo, const QString &margin = QStringLiteral("5"))
{
    Db::Exec(QStringLiteral("INSERT INTO credits (Return_No, Margin) VALUES (?, ?)"), {returnNo, margin});
    return Db::LastInsertId();
}

void addReturned(qint64 returnNo, const QVariant &barcode)
{
    Db::Exec(QStringLiteral("INSERT INTO returned_items (Return_No, Barcode_No) VALUES (?, ?)"), {returnNo, barcode});
}

QString margin(qint64 credit)
{
    return Db::Scalar(QStringLiteral("SELECT Margin FROM credits WHERE Credit_No = ?"), {credit}).toString();
}

} // namespace

TEST_F(CreditReturns, TheMarginSumsCostLessPriceOverTheReturnsUnits)
{
    const qint64 line = addLine();
    auto prices = [](const char *cost, const char *price) {
        return QVariantMap{{QStringLiteral("Unit_Price"), QString::fromLatin1(cost)},
                           {QStringLiteral("Sales_Price"), QString::fromLatin1(price)}};
    };
    addUnit(QStringLiteral("released_items"), QStringLiteral("R1"), line, prices("80.00", "100.00"));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("S1"), line, prices("10.004", "4"));
    // The Null sales price makes the sum impossible for a return that lists this unit.
    addUnit(QStringLiteral("released_items"), QStringLiteral("NULLP"), line, {{QStringLiteral("Sales_Price"), QVariant()}});

    struct Case {
        const char *name;
        QList<QVariant> barcodes; // of return 1..; empty list: a return with no units
        QVariant returnNo;
        bool ok;
        QString margin;
    };
    // R1 gives 80 - 100 = -20. S1 gives 10.004 - 4 = 6.004, stored as 6. Listed twice, R1 counts
    // twice, -40, and the Null barcode adds nothing, as does GONE, which is in neither table. A
    // return without units stores 0, but a credit without a return keeps its 5.
    const Case cases[] = {
        {"released unit", {"R1"}, 1, true, "-20"},
        {"unit back in stock", {" S1 "}, 2, true, "6"},
        {"no units", {}, 3, true, "0"},
        {"in neither table", {"GONE", "R1"}, 4, true, "-20"},
        // A return lists a barcode once; padded, it can still stand twice.
        {"listed twice", {"R1", " R1 ", QVariant()}, 5, true, "-40"},
        {"no return", {}, QVariant(), true, "5"},
        {"null price", {"R1", "NULLP"}, 6, false, "5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QVariant &b : c.barcodes) addReturned(c.returnNo.toLongLong(), b);
        const qint64 credit = addCredit(c.returnNo);
        const Outcome o = CreditMargin(credit);
        EXPECT_EQ(o.ok(), c.ok);
        // In the Null price case R1 alone would give -20; the 5 shows that no partial sum is
        // written.
        EXPECT_EQ(margin(credit), c.margin);
        if (!c.ok) { EXPECT_TRUE(o.text.startsWith(QStringLiteral("Error in CreditMargin : 94 : "))) << o.text.toStdString(); }
    }
    // A credit number that does not exist is not an error.
    EXPECT_TRUE(CreditMargin(999).ok());
    // CreditMargin hands its failure back in the outcome and shows no message itself.
    EXPECT_TRUE(seams->messages.isEmpty());
}

// Each command puts the unit back with the condition its command gives it (Return to
// Stock keeps the one it came back with, a fault typed at the return's scan among them)
// and the line counts it as a recount does: a faulty unit is never for sale.
TEST_F(CreditReturns, BothCommandsPutTheUnitBackCountedAsWhatItIs)
{
    const qint64 line = addLine();
    for (const char *b : {"A1", "A2"}) addUnit(QStringLiteral("stock_items"), QString::fromLatin1(b), line);
    addUnit(QStringLiteral("stock_items"), QStringLiteral("F1"), line, {{QStringLiteral("Condition"), QStringLiteral("FAULTY")}});
    // Sets the line's figures from its units, giving the starting point 2/0/1: A1 and A2 for sale,
    // F1 faulty.
    ASSERT_TRUE(CheckItemQty(line));
    ASSERT_EQ(counts(line), QStringLiteral("2/0/1"));
    const QVariantMap sold = {{QStringLiteral("Status"), QStringLiteral("Sold")}, {QStringLiteral("Return_No"), 31}};
    addUnit(QStringLiteral("released_items"), QStringLiteral("U1"), line, sold);
    addUnit(QStringLiteral("released_items"), QStringLiteral("U2"), line, sold);
    QVariantMap dead = sold;
    dead.insert(QStringLiteral("Condition"), QStringLiteral("FAULTY"));
    dead.insert(QStringLiteral("Fault_Report"), QStringLiteral("ok - DEAD ON ARRIVAL"));
    addUnit(QStringLiteral("released_items"), QStringLiteral("U3"), line, dead);
    for (const char *b : {"U1", "U2", "U3"}) addReturned(31, QString::fromLatin1(b));

    // The figures build on one another, so the order of the rows matters: 2/0/1 becomes 3/0/1 with
    // U1, 3/0/2 with U2 and 3/0/3 with U3. U3 goes back by ToStock but stays FAULTY, so it adds to
    // the last figure.
    const struct {
        const char *barcode;
        CreditReturn kind;
        const char *condition, *counts;
    } cases[] = {
        {"U1", CreditReturn::ToStock, "NEW", "3/0/1"},
        {"U2", CreditReturn::AsFaulty, "FAULTY", "3/0/2"},
        {"U3", CreditReturn::ToStock, "FAULTY", "3/0/3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        const QString b = QString::fromLatin1(c.barcode);
        const CreditReturnResult r = ReturnCreditedUnit(b, c.kind, 31);
        ASSERT_TRUE(r.outcome.ok()) << r.outcome.text.toStdString();
        EXPECT_EQ(r.returnNo, 31);
        const QVariantMap back = unit(QStringLiteral("stock_items"), b);
        EXPECT_EQ(back.value(QStringLiteral("Condition")).toString(), QString::fromLatin1(c.condition));
        EXPECT_EQ(back.value(QStringLiteral("Status")).toString(), QStringLiteral("In Stock"));
        EXPECT_EQ(counts(line), QString::fromLatin1(c.counts));
        // The command adjusts the line itself; counting the units afresh must come to the same
        // figures, or the two ways of counting have drifted apart.
        ASSERT_TRUE(CheckItemQty(line));
        EXPECT_EQ(counts(line), QString::fromLatin1(c.counts)) << "a recount";
    }
    EXPECT_EQ(ReturnUnitsInStock(31).size(), 3);

    // Returned already: nothing changes.
    const CreditReturnResult again = ReturnCreditedUnit(QStringLiteral("U1"), CreditReturn::ToStock, 31);
    EXPECT_FALSE(again.outcome.ok());
    EXPECT_EQ(again.outcome.text, QStringLiteral("Item could not be found in Sold Items database"));
    EXPECT_EQ(counts(line), QStringLiteral("3/0/3"));
}

// A credit not raised from a return brought nothing back: neither command puts its
// unit into stock.
TEST_F(CreditReturns, ACreditWithoutAReturnPutsNothingBack)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("released_items"), QStringLiteral("U1"), line, {{QStringLiteral("Status"), QStringLiteral("Sold")}});
    // A copy of the tables' contents, so that a change outside the unit's own row would show as
    // well.
    const QStringList before = TestRows::DumpAll();
    for (const auto kind : {CreditReturn::ToStock, CreditReturn::AsFaulty}) {
        // Return number 0 stands for a credit without a return.
        const CreditReturnResult r = ReturnCreditedUnit(QStringLiteral("U1"), kind, 0);
        EXPECT_FALSE(r.outcome.ok());
        EXPECT_EQ(r.outcome.text, QStringLiteral("This credit was not raised from a return, so nothing of item U1 came back to go "
                                                 "into stock. Nothing has been changed."));
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
}

TEST_F(CreditReturns, AMissingLineOrAFailedMoveChangesNothing)
{
    addUnit(QStringLiteral("released_items"), QStringLiteral("ORPHAN"), 777);
    addReturned(5, QStringLiteral("ORPHAN"));
    CreditReturnResult r = ReturnCreditedUnit(QStringLiteral("ORPHAN"), CreditReturn::AsFaulty, 5);
    EXPECT_FALSE(r.outcome.ok());
    EXPECT_EQ(r.outcome.text, QStringLiteral("The Stock Batch was not found in the Database!"));
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("ORPHAN")), 1);
    // The command was AsFaulty, yet the condition is still NEW: marking the unit and moving it
    // succeed or fail together.
    EXPECT_EQ(unit(QStringLiteral("released_items"), QStringLiteral("ORPHAN")).value(QStringLiteral("Condition")).toString(),
              QStringLiteral("NEW"));

    // A unit the move refuses (no engineer) stays released and unmarked.
    const qint64 line = addLine();
    addUnit(QStringLiteral("released_items"), QStringLiteral("BROKEN"), line, {{QStringLiteral("Engineer"), QVariant()}});
    addReturned(5, QStringLiteral("BROKEN"));
    r = ReturnCreditedUnit(QStringLiteral("BROKEN"), CreditReturn::AsFaulty, 5);
    EXPECT_FALSE(r.outcome.ok());
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("BROKEN")), 1);
    EXPECT_EQ(unit(QStringLiteral("released_items"), QStringLiteral("BROKEN")).value(QStringLiteral("Condition")).toString(),
              QStringLiteral("NEW"));
    EXPECT_EQ(counts(line), QStringLiteral("0/0/0"));
}

TEST_F(CreditReturns, TwoWorkstationsReturningOneUnitCountItOnce)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("released_items"), QStringLiteral("ONE"), line);
    addReturned(8, QStringLiteral("ONE"));
    QSqlDatabase other = secondWorkstation();
    // The calls run one after the other on two connections; the second comes when the unit has
    // already moved. Which of them wins is left open, but exactly one must.
    const bool first = ReturnCreditedUnit(QStringLiteral("ONE"), CreditReturn::ToStock, 8).outcome.ok();
    const bool second = ReturnCreditedUnit(QStringLiteral("ONE"), CreditReturn::ToStock, 8, other).outcome.ok();
    EXPECT_NE(first, second);
    EXPECT_EQ(counts(line), QStringLiteral("1/0/0"));
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("ONE")), 1);
}

TEST_F(CreditReturns, AFailureIsReportedUnderTheCommandsMenuName)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("released_items"), QStringLiteral("R1"), line, {{QStringLiteral("Return_No"), 4}});
    addReturned(4, QStringLiteral("R1"));
    // Makes an update of released_items fail in the database itself, a failure that is not one of
    // the refusals tested above.
    Db::Run(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON released_items BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const struct {
        CreditReturn kind;
        const char *procedure;
    } cases[] = {{CreditReturn::AsFaulty, "mnuFaultyStock"}, {CreditReturn::ToStock, "mnuReturnStock"}};
    // Both rounds use the same unit, which is possible because the failed first command leaves it
    // released.
    for (const auto &c : cases) {
        seams->clear();
        EXPECT_FALSE(StockUi::RunCreditReturn(QStringLiteral("R1"), 4, c.kind));
        // The prefix carries the menu entry's name, which depends on the kind passed in, so the
        // two commands can be told apart in a reported error.
        EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in MainMenuFrm.") +
                                                    QString::fromLatin1(c.procedure) + QStringLiteral(" : ")))
            << seams->lastMessage().toStdString();
    }
}
