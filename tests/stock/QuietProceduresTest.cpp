/*
 * Checks what the release, return, add and repair procedures leave behind when a step fails: the
 * outcome, the exact message and unchanged tables. Failures are provoked by a trigger that refuses
 * recounts and by units with a null in a column the procedure needs. Quiet forms run inside the
 * caller's transaction and only hand back their text; plain forms show it, and must do so after
 * the transaction has ended, since a waiting box would keep other workstations from writing.
 * Answers and inputs for the scripted desktop are queued before the call that uses them.
 */
#include "data/AppError.h"
#include "stock/SalesOrderRepair.h"
#include "stock/StockCount.h"
#include "stock/StockMoves.h"
#include "core/ui/WindowEntries.h"
#include "stock/UnitAdd.h"
#include "stock/UnitRelease.h"
#include "StockFixture.h"

#include <gtest/gtest-spi.h>

using namespace Stock;
using Quietly = StockTest;

namespace {
// Makes every recount of the line fail with the engine's "recount refused".
void refuseRecounts()
{
    // The trigger fires for any update that names Faulty, even if the value stays the same, and
    // for all lines. ABORT undoes the refused statement but leaves an open transaction open, so
    // earlier writes vanish only if the code rolls back.
    Db::Run(QStringLiteral("CREATE TRIGGER no_recount BEFORE UPDATE OF Faulty ON stock_batch "
                           "BEGIN SELECT RAISE(ABORT, 'recount refused'); END"));
}
} // namespace

// The quiet forms show nothing: they hand back the outcome and the very text the
// plain forms show, and what they wrote goes with the caller's rollback.
TEST_F(Quietly, ProceduresHandBackTheirOutcomeAndMessage)
{
    const qint64 line = addLine();
    // The null Engineer makes the release of this unit fail with error 94, which names the column.
    addUnit(QStringLiteral("stock_items"), QStringLiteral("NOENG"), line, {{QStringLiteral("Engineer"), QVariant()}});
    addUnit(QStringLiteral("stock_items"), QStringLiteral("GOOD"), line);
    refuseRecounts();
    struct Case {
        const char *what;
        std::function<Outcome()> run;
        Outcome::Kind kind;
        QString text;
    };
    // The plain forms are compared with entries 3 and 4 of this list at the end of the test, so a
    // new case belongs after them.
    const QList<Case> cases = {
        {"release of no unit", [] { return Quiet::ReleaseStockItem(QStringLiteral("NONE"), true); },
         Outcome::Kind::NotFound, QStringLiteral("NONE : this item could not be found!")},
        {"return of no unit", [] { return Quiet::ReturnItem(QStringLiteral("NONE")); }, Outcome::Kind::NotFound,
         QStringLiteral("NONE : this item could not be found!")},
        {"invoice line of no unit", [] { return Quiet::SetInvoiceItems(QStringLiteral("NONE")); },
         Outcome::Kind::NotFound, QStringLiteral("NONE : this item could not be found!")},
        {"release missing a value", [] { return Quiet::ReleaseStockItem(QStringLiteral("NOENG"), false); },
         Outcome::Kind::Failed, QStringLiteral("Error in ReleaseStockItem : 94 : Invalid use of Null (Engineer)")},
        {"recount refused", [line] { return Quiet::CheckItemQty(line); }, Outcome::Kind::Failed,
         QStringLiteral("Error in OstrevanBas.CheckItemQty : %1 : recount refused").arg(ErrorNumber::Database)},
    };
    for (const Case &c : cases) {
        Outcome o;
        {
            // The guard is never committed, so leaving the block rolls everything back. The
            // outcome is declared outside it because the checks run afterwards.
            Db::TransactionGuard tx;
            // Releasing GOOD first gives each case an earlier write to lose; finding the unit back
            // in stock_items afterwards shows that the failed procedure did not commit it.
            ASSERT_TRUE(Quiet::ReleaseStockItem(QStringLiteral("GOOD"), false).ok());
            o = c.run();
        } // the caller rolls back
        EXPECT_EQ(o.kind, c.kind) << c.what;
        EXPECT_EQ(o.text, c.text) << c.what;
        EXPECT_FALSE(o.ok()) << c.what;
        EXPECT_TRUE(seams->messages.isEmpty()) << c.what;
        EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("GOOD")), 1) << c.what;
    }
    // The plain forms show that same text.
    EXPECT_FALSE(ReleaseStockItem(QStringLiteral("NOENG"), false));
    EXPECT_FALSE(CheckItemQty(line));
    EXPECT_EQ(seams->messageTexts(), (QStringList{cases[3].text, cases[4].text}));
}

// While any message of a failed action is up, another workstation can write.
TEST_F(Quietly, NoFailureBoxWaitsWhileTheWriteLockIsHeld)
{
    QSqlDatabase other = secondWorkstation();
    // A limited wait makes a write that meets a held lock give up soon, so the test does not hang.
    Db::SetBusyTimeout(300, other);
    int writes = 0;
    // Runs while a message is up and writes through the second connection, which needs the write
    // lock to be free. The running number gives every inserted category its own name.
    seams->onMessage = [&](const ShownMessage &) {
        Db::Run(QStringLiteral("INSERT INTO categories (Category) VALUES (?)"), {QString::number(++writes)}, other);
    };
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("U1"), line);
    addUnit(QStringLiteral("released_items"), QStringLiteral("U2"), line);
    refuseRecounts();

    // Release and restock: confirm, cause, then the recount fails after the move.
    seams->answers << Seams::Answer::Yes;
    // The release asks for a confirmation and a cause, the restock below for a confirmation only.
    seams->inputs << QStringLiteral("cause");
    EXPECT_EQ(ReleaseUnit(QStringLiteral("U1"), QString(), QStringLiteral("NEW")), UnitAction::Failed);
    seams->answers << Seams::Answer::Yes;
    EXPECT_EQ(RestockUnit(QStringLiteral("U2")), UnitAction::Failed);
    // Adding one unit, and several: the recount fails after the write.
    NewUnitEntry e;
    // The entry is filled in completely so that it passes the checks and reaches the write, where
    // the recount then fails.
    e.batchCode = QString::number(line);
    e.serialNo = QStringLiteral("NEW1");
    e.location = QStringLiteral("SHELF");
    e.condition = QStringLiteral("NEW");
    e.grade = QStringLiteral("A");
    e.modelName = QStringLiteral("QX9");
    e.manufacturer = QStringLiteral("ACME");
    e.specification = QStringLiteral("SPEC");
    e.poNo = QStringLiteral("5");
    seams->inputs << QString();
    EXPECT_FALSE(AddUnit(e, OstrevanBas::DoubleLabelCarries).added);
    // The two add calls read their prompts from the queue: an empty text for the single unit, "2"
    // for several.
    seams->inputs << QStringLiteral("2");
    EXPECT_FALSE(AddSeveralUnits(e).added);

    const QString refused =
        QStringLiteral("Error in OstrevanBas.CheckItemQty : %1 : recount refused").arg(ErrorNumber::Database);
    // Four actions failed, the release, the restock and both ways of adding, and each must report
    // the refusal exactly once.
    EXPECT_EQ(seams->messageTexts().count(refused), 4);
    // One write for each recorded message shows that the second workstation had its turn at all of
    // them, the confirmations included.
    EXPECT_EQ(writes, seams->messages.size());
    // Nothing of the failed actions stayed.
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("U1")), 1);
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("U2")), 1);
    // U1 is the only unit in stock, so neither the restocked U2 nor a newly added unit was left
    // behind.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), 1);
}

// The scripted desktop itself fails a test that shows a box inside a transaction.
TEST_F(Quietly, ABoxInsideATransactionFailsTheTest)
{
    // Passes only if the block causes exactly one non-fatal failure containing the given text;
    // that failure is then not counted against this test.
    EXPECT_NONFATAL_FAILURE(
        {
            Db::TransactionGuard tx;
            Seams::MsgBox(QStringLiteral("inside"));
        },
        "holds a transaction: inside");
}

TEST_F(Quietly, RepairRollsTheWholeOrderBackOnTheFirstFailure)
{
    const qint64 line = addLine();
    for (const char *b : {"R1", "R2", "R3"})
        addUnit(QStringLiteral("stock_items"), QString::fromLatin1(b), line, {{QStringLiteral("Sales_Order_No"), 12}});
    // R2 lies between two units that could be released, so whichever end the repair starts from,
    // one unit has been moved before the failure and has to come back.
    Db::Run(QStringLiteral("UPDATE stock_items SET Engineer = NULL WHERE Barcode_No = 'R2'"));
    FixInvoiceItems(12);
    ASSERT_EQ(seams->messages.size(), 1);
    // The failed procedure's own text comes first, followed by the unit and the order it belongs
    // to.
    EXPECT_EQ(seams->lastMessage(),
              QStringLiteral("Error in ReleaseStockItem : 94 : Invalid use of Null (Engineer)\n\n"
                             "Unit R2 of Sales Order No : 12 failed; nothing was changed."));
    for (const char *b : {"R1", "R2", "R3"}) EXPECT_EQ(count(QStringLiteral("stock_items"), QString::fromLatin1(b)), 1) << b;
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM released_items")).toInt(), 0);

    // Released units without a sales order cannot be given a line: the same rule.
    seams->clear();
    // With the engineer back the same repair succeeds and moves the units to released_items, which
    // the next part needs as its starting point.
    Db::Run(QStringLiteral("UPDATE stock_items SET Engineer = 'e' WHERE Barcode_No = 'R2'"));
    FixInvoiceItems(12);
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Success")});
    Db::Run(QStringLiteral("UPDATE released_items SET Specification = NULL WHERE Barcode_No = 'R3'"));
    // Clears the earlier Success message, so the list below holds only what the second repair
    // shows.
    seams->clear();
    FixReleasedInvoiceItems(12);
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Error in SetInvoiceItems : 94 : Invalid use of Null (Specification)\n\n"
                                         "Unit R3 of Sales Order No : 12 failed; nothing was changed.")});
    // R1 and R2 have all their values, yet they get no invoice lines either: one failing unit
    // undoes the whole order.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 0);
}
