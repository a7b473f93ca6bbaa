#include "stock/StockCount.h"
#include "stock/UnitRelease.h"
#include "StockFixture.h"

using namespace Stock;
using Release = StockTest;
using Seams::Answer;

TEST_F(Release, ReleaseWithACauseAddsTheInvoiceLineOnlyForSold)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("R1"), line, {{QStringLiteral("Fault_Report"), QVariant()}});
    addUnit(QStringLiteral("stock_items"), QStringLiteral("R2"), line, {{QStringLiteral("Sales_Order_No"), 3}});
    Stock::CheckItemQty(line);
    EXPECT_EQ(counts(line), QStringLiteral("2/0/0"));

    seams->answers << Answer::Yes;
    seams->inputs << QStringLiteral("dropped");
    bool refreshed = false;
    EXPECT_EQ(ReleaseUnit(QStringLiteral(" R1 "), QStringLiteral("In Stock"), QStringLiteral("FAULTY"), [&] { refreshed = true; }),
              UnitAction::Done);
    EXPECT_TRUE(refreshed);
    const QVariantMap r = unit(QStringLiteral("released_items"), QStringLiteral("R1"));
    EXPECT_EQ(r.value(QStringLiteral("Status")).toString(), QStringLiteral("Released"));
    EXPECT_EQ(r.value(QStringLiteral("Fault_Report")).toString(), QStringLiteral("- RELEASED - dropped"));
    EXPECT_EQ(r.value(QStringLiteral("Item_Picker")).toString(), QStringLiteral("stores1"));
    EXPECT_EQ(r.value(QStringLiteral("Condition")).toString(), QStringLiteral("FAULTY"));
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Confirm Stock Release"));
    EXPECT_EQ(seams->prompts.first().prompt, QStringLiteral("Please enter cause for release\n\nA blank entry is invalid"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This item has been Released from current stock"));
    EXPECT_EQ(counts(line), QStringLiteral("1/0/0"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 0);

    seams->answers << Answer::Yes;
    seams->inputs << QStringLiteral("sold off");
    EXPECT_EQ(ReleaseUnit(QStringLiteral("R2"), QStringLiteral("Sold"), QStringLiteral("NEW")), UnitAction::Done);
    EXPECT_EQ(unit(QStringLiteral("released_items"), QStringLiteral("R2")).value(QStringLiteral("Fault_Report")).toString(),
              QStringLiteral("ok - RELEASED - sold off"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items WHERE Sales_Order_No = 3")).toInt(), 1);
    EXPECT_EQ(counts(line), QStringLiteral("0/0/0"));
}

TEST_F(Release, StopsOnNoBlankCauseMissingUnitOrMissingRight)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("S1"), line);

    EXPECT_EQ(ReleaseUnit(QStringLiteral("S1"), QString(), QStringLiteral("NEW")), UnitAction::Stopped); // answered No
    seams->answers << Answer::Yes;
    seams->inputs << QString();
    EXPECT_EQ(ReleaseUnit(QStringLiteral("S1"), QString(), QStringLiteral("NEW")), UnitAction::Stopped);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This Unit will NOT be released!"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Cancel Release"));
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("S1")), 1);

    EXPECT_EQ(ReleaseUnit(QStringLiteral("GONE"), QString(), QString()), UnitAction::NotFound);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This machine is not in the Stock Database and is already Released/Sold"));
    EXPECT_EQ(RestockUnit(QStringLiteral("S1")), UnitAction::NotFound);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This machine is not in the Released Database"));

    OstrevanBas::IsAdmin = false;
    EXPECT_EQ(ReleaseUnit(QStringLiteral("S1"), QString(), QStringLiteral("NEW")), UnitAction::NotAllowed);
    EXPECT_EQ(RestockUnit(QStringLiteral("S1")), UnitAction::NotAllowed);
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Access"));
}

TEST_F(Release, SecondWorkstationReleasingMeanwhileIsReportedNotSuccess)
{
    QSqlDatabase other = secondWorkstation();
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("X1"), line);
    // While this workstation's cause box is up, the other one releases the unit.
    seams->answers << Answer::Yes << Answer::OK << Answer::Yes; // other: confirm, its closing box; then this one
    seams->inputs << QStringLiteral("first") << QStringLiteral("second");
    bool otherDone = false;
    seams->onMessage = [&](const ShownMessage &m) {
        if (m.title == QStringLiteral("Confirm Stock Release") && !otherDone) {
            otherDone = true;
            EXPECT_EQ(ReleaseUnit(QStringLiteral("X1"), QString(), QStringLiteral("NEW"), {}, other), UnitAction::Done);
        }
    };
    EXPECT_EQ(ReleaseUnit(QStringLiteral("X1"), QString(), QStringLiteral("NEW")), UnitAction::NotFound);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This machine is not in the Stock Database and is already Released/Sold"));
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("X1")), 1);
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("X1")), 0);
    EXPECT_EQ(unit(QStringLiteral("released_items"), QStringLiteral("X1")).value(QStringLiteral("Fault_Report")).toString(),
              QStringLiteral("ok - RELEASED - first"));
}

TEST_F(Release, RestockOnceFromTwoWorkstations)
{
    QSqlDatabase other = secondWorkstation();
    const qint64 line = addLine();
    addUnit(QStringLiteral("released_items"), QStringLiteral("K1"), line, {{QStringLiteral("Status"), QStringLiteral("Sold")}});
    seams->answers << Answer::Yes << Answer::Yes;
    EXPECT_EQ(RestockUnit(QStringLiteral("K1")), UnitAction::Done);
    EXPECT_EQ(RestockUnit(QStringLiteral("K1"), other), UnitAction::NotFound);
    EXPECT_EQ(unit(QStringLiteral("stock_items"), QStringLiteral("K1")).value(QStringLiteral("Status")).toString(),
              QStringLiteral("In Stock"));
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("K1")), 1);
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("K1")), 0);
    EXPECT_EQ(counts(line), QStringLiteral("1/0/0"));

    // A quantity line's sale row: out of released_items, its quantity back on its line, once.
    const qint64 qline = addLine(QStringLiteral("CABLES"), QStringLiteral("TRUE"));
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 10 WHERE id = ?"), {qline});
    addUnit(QStringLiteral("released_items"), QStringLiteral("Q1"), qline,
            {{QStringLiteral("Multi_Item"), QStringLiteral("True")}, {QStringLiteral("Quantity"), 4}});
    seams->answers << Answer::Yes << Answer::Yes;
    EXPECT_EQ(RestockUnit(QStringLiteral("Q1")), UnitAction::Done);
    EXPECT_EQ(RestockUnit(QStringLiteral("Q1"), other), UnitAction::NotFound);
    EXPECT_EQ(counts(qline), QStringLiteral("14/0/0"));
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("Q1")), 0);
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("Q1")), 0);
}

TEST_F(Release, RestockMeanwhileByAnotherWorkstationIsReportedNotSuccess)
{
    QSqlDatabase other = secondWorkstation();
    const qint64 line = addLine();
    const qint64 qline = addLine(QStringLiteral("CABLES"), QStringLiteral("TRUE"));
    addUnit(QStringLiteral("released_items"), QStringLiteral("K1"), line, {{QStringLiteral("Status"), QStringLiteral("Sold")}});
    addUnit(QStringLiteral("released_items"), QStringLiteral("Q1"), qline,
            {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 4}});
    for (const char *code : {"K1", "Q1"}) {
        const QString barcode = QString::fromLatin1(code);
        // While this workstation's question is up, the other one restocks the same row.
        bool otherDone = false;
        seams->onMessage = [&](const ShownMessage &m) {
            if (m.title == QStringLiteral("Confirm Restock") && !otherDone) {
                otherDone = true;
                EXPECT_EQ(RestockUnit(barcode, other), UnitAction::Done) << code;
            }
        };
        seams->answers << Answer::Yes << Answer::Yes;
        EXPECT_EQ(RestockUnit(barcode), UnitAction::NotFound) << code;
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("This machine is not in the Released Database"));
        EXPECT_EQ(count(QStringLiteral("released_items"), barcode), 0);
    }
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("K1")), 1);
    EXPECT_EQ(counts(line), QStringLiteral("1/0/0"));
    EXPECT_EQ(counts(qline), QStringLiteral("4/0/0")); // the quantity came back once
}

// A restock that would be refused is refused before anything is asked: the question
// comes only when the answer Yes would put the item back.
TEST_F(Release, RestockAsksNothingItWouldRefuse)
{
    const qint64 line = addLine(QStringLiteral("CABLES"), QStringLiteral("TRUE"));
    const qint64 removed = addLine(QStringLiteral("CABLES"), QStringLiteral("TRUE"));
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Status = 'Deleted' WHERE id = ?"), {removed});
    const qint64 gone = 999;
    const QVariantMap saleRow = {{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 3},
                                 {QStringLiteral("Status"), QStringLiteral("Sold")}};
    addUnit(QStringLiteral("released_items"), QStringLiteral("BACK"), line, saleRow);
    Db::Exec(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No, Quantity) VALUES (1, 'BACK', 3)"));
    addUnit(QStringLiteral("released_items"), QStringLiteral("REMOVED"), removed, saleRow);
    addUnit(QStringLiteral("released_items"), QStringLiteral("NOLINE"), gone, saleRow);
    const struct {
        const char *barcode;
        QString refusal;
    } cases[] = {
        {"BACK", QStringLiteral("All 3 of this sale have gone back into stock through its returns already. Nothing has been changed.")},
        {"REMOVED", QStringLiteral("Stock line %1 has been removed, so nothing can go back into it. Nothing has been changed.").arg(removed)},
        {"NOLINE", QStringLiteral("The Stock Batch was not found in the Database!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        seams->clear();
        seams->answers << Answer::Yes;
        const QStringList before = TestRows::DumpAll();
        EXPECT_EQ(RestockUnit(QString::fromLatin1(c.barcode)), UnitAction::Failed);
        EXPECT_EQ(seams->messages.size(), 1);
        EXPECT_EQ(seams->lastMessage(), c.refusal);
        EXPECT_EQ(TestRows::DumpAll(), before);
    }
    // The same sale row with something still out: asked, and put back.
    Db::Exec(QStringLiteral("UPDATE restocked_items SET Quantity = 1 WHERE Barcode_No = 'BACK'"));
    seams->clear();
    seams->answers << Answer::Yes;
    EXPECT_EQ(RestockUnit(QStringLiteral("BACK")), UnitAction::Done);
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Confirm Restock"));
    EXPECT_EQ(counts(line), QStringLiteral("2/0/0"));
}
