/*
 * Exercises the repair of a sales order whose rows are still in stock. FixInvoiceItems moves what
 * the order holds from stock_items to released_items and corrects the stock line's counts;
 * FixReleasedInvoiceItems then works from the released rows and writes their invoice_items rows,
 * so it comes second. The tests build orders, despatches and units straight in the database, call
 * the tool with an order number, then compare the tables and the exact list of messages the seams
 * recorded. Rows the tool leaves in place are named with a reason in the same message that gives
 * the result.
 */
#include "stock/SalesOrderRepair.h"
#include "stock/StockCount.h"
#include "stock/UnitRelease.h"
#include "StockFixture.h"

using namespace Stock;
using Repair = StockTest;

namespace {
// The order number is fixed at 12 in the query, so this can't be used to check another order's
// lines.
int invoiceLines(const QString &barcode)
{
    return Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items WHERE Sales_Order_No = 12 AND Barcode_No = ?"),
                      {barcode})
        .toInt();
}
} // namespace

TEST_F(Repair, AnOrderStillInStockIsReleasedThenGivenOneInvoiceLineEach)
{
    const qint64 line = addLine();
    // Wrong on purpose: taking the two released units off 7 would give 5, so the 1 expected below
    // can come only from counting the units again.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 7 WHERE Batch_Code = ?"), {line});
    for (const char *b : {"R1", "R2"}) addUnit(QStringLiteral("stock_items"), QString::fromLatin1(b), line, {{QStringLiteral("Sales_Order_No"), 12}});
    // Shares the stock line but belongs to order 13, which shows that units are picked by order
    // and not by line.
    addUnit(QStringLiteral("stock_items"), QStringLiteral("OTHER"), line, {{QStringLiteral("Sales_Order_No"), 13}});

    FixInvoiceItems(12);
    // The whole list is compared, so a second message, or a list of units left behind, would fail
    // here too.
    EXPECT_EQ(seams->messageTexts(), QStringList{"Success"});
    for (const char *b : {"R1", "R2"}) {
        EXPECT_EQ(count(QStringLiteral("released_items"), QString::fromLatin1(b)), 1) << b;
        // Releasing writes no invoice line by itself; that is left to FixReleasedInvoiceItems.
        EXPECT_EQ(invoiceLines(QString::fromLatin1(b)), 0) << b;
    }
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("OTHER")), 1);
    // The line is recounted: only OTHER is left on it.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {line}).toInt(), 1);

    // Twice over: the second run adds nothing and still succeeds.
    for (int run = 0; run < 2; ++run) {
        // Without this the second run would be compared with the messages of both.
        seams->clear();
        FixReleasedInvoiceItems(12);
        EXPECT_EQ(seams->messageTexts(), QStringList{"Success"});
        EXPECT_EQ(invoiceLines(QStringLiteral("R1")), 1);
        EXPECT_EQ(invoiceLines(QStringLiteral("R2")), 1);
    }
}

TEST_F(Repair, AnOrderWithNoUnitsOnlySaysSo)
{
    FixInvoiceItems(99);
    FixReleasedInvoiceItems(99);
    // The extra parentheses are needed: the macro would otherwise split its arguments at the comma
    // inside the braces.
    EXPECT_EQ(seams->messageTexts(), (QStringList{"No such items with Sales Order No : 99",
                                                 "No such items with Sales Order No : 99"}));
    // Counts the whole table, not just order 99, so a line written against another order would
    // show as well.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 0);
}

// The tool moves only what its order still holds: a unit back from a return (carrying it,
// or restocked by it once repaired where it stood), one at the supplier and one a
// despatch not yet gone holds stay where they are, named with the reason; the unit and
// the quantity rows the order really left in stock go, their lines' counts following (a
// row supplied direct took nothing from its line). An order still pending keeps every line.
TEST_F(Repair, OnlyWhatTheOrderStillHoldsIsReleased)
{
    const qint64 line = addLine();
    const qint64 cables = addLine(QStringLiteral("CABLES"), QStringLiteral("TRUE"));
    // The 5 allocated are ROW's 3 and OPENROW's 2. DIRECT's 2 are left out, as that row took
    // nothing from the line.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 5, Allocated = 5 WHERE Batch_Code = ?"), {cables});
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status) VALUES (12, 'Complete'), (13, 'Pending')"));
    Db::Exec(QStringLiteral("INSERT INTO despatch (Despatch_No, Sales_Order_No, Status) VALUES (40, 12, 'Pending')"));
    const QVariantMap sold = {{QStringLiteral("Sales_Order_No"), 12}, {QStringLiteral("Status"), QStringLiteral("Sold")},
                              {QStringLiteral("Allocated"), QStringLiteral("TRUE")}};
    // Fills in the sold values only where the caller gave none, since insert would overwrite: BACK
    // keeps its own "In Stock" and still gets order 12.
    auto with = [&](QVariantMap extra) {
        for (auto it = sold.begin(); it != sold.end(); ++it)
            if (!extra.contains(it.key())) extra.insert(it.key(), it.value());
        return extra;
    };
    addUnit(QStringLiteral("stock_items"), QStringLiteral("BACK"), line,
            with({{QStringLiteral("Status"), QStringLiteral("In Stock")}, {QStringLiteral("Allocated"), QStringLiteral("FALSE")},
                  {QStringLiteral("Return_No"), 5}}));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("MENDED"), line,
            with({{QStringLiteral("Status"), QStringLiteral("In Stock")}, {QStringLiteral("Allocated"), QStringLiteral("FALSE")}}));
    // MENDED has no Return_No of its own, so this row is its one link to Return 6.
    Db::Exec(QStringLiteral("INSERT INTO restocked_items (Return_No, Barcode_No, Quantity) VALUES (6, 'MENDED', 1)"));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("SUP"), line,
            with({{QStringLiteral("Location"), QStringLiteral("SUPPLIER")}, {QStringLiteral("Allocated"), QStringLiteral("FALSE")}}));
    // Sent there by its return: where it is comes first.
    addUnit(QStringLiteral("stock_items"), QStringLiteral("SENT"), line,
            with({{QStringLiteral("Location"), QStringLiteral("SUPPLIER")}, {QStringLiteral("Allocated"), QStringLiteral("FALSE")},
                  {QStringLiteral("Status"), QStringLiteral("In Stock")}, {QStringLiteral("Return_No"), 7}}));
    // Differs from LEFT only in its despatch number, and Despatch 40 is still pending; that alone
    // keeps it in stock.
    addUnit(QStringLiteral("stock_items"), QStringLiteral("GOING"), line, with({{QStringLiteral("Despatch_No"), 40}}));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("LEFT"), line, with({}));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("ROW"), cables,
            with({{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 3}}));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("DIRECT"), cables,
            with({{QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 2},
                  {QStringLiteral("Direct"), QStringLiteral("TRUE")}}));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("OPEN"), line,
            {{QStringLiteral("Sales_Order_No"), 13}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")}});
    addUnit(QStringLiteral("stock_items"), QStringLiteral("OPENROW"), cables,
            {{QStringLiteral("Sales_Order_No"), 13}, {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
             {QStringLiteral("Multi_Item"), QStringLiteral("TRUE")}, {QStringLiteral("Quantity"), 2}});
    // Sets the serialised line's counts from its units. The cables line had to be given its counts
    // by hand, because CheckItemQty leaves quantity lines alone.
    ASSERT_TRUE(CheckItemQty(line));

    FixInvoiceItems(12);
    // The units left behind are named in the order they were added, and the released ones are not
    // mentioned.
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Success\n\nLeft where they are:\nBACK came back by Return 5\n"
                                                                "MENDED came back by Return 6\nSUP is with the supplier\n"
                                                                "SENT is with the supplier, sent by Return 7\n"
                                                                "GOING is on Despatch 40, which has not gone yet")});
    for (const char *b : {"BACK", "MENDED", "SUP", "SENT", "GOING", "OPEN", "OPENROW"})
        EXPECT_EQ(count(QStringLiteral("stock_items"), QString::fromLatin1(b)), 1) << b;
    for (const char *b : {"LEFT", "ROW", "DIRECT"}) EXPECT_EQ(count(QStringLiteral("released_items"), QString::fromLatin1(b)), 1) << b;
    // Allocated drops by ROW's 3, from 5 to 2, which is OPENROW's share. Taking off DIRECT's 2 as
    // well would leave 0.
    EXPECT_EQ(counts(cables), QStringLiteral("5/2/0"));
    // The counts are read before the recount, which must then change nothing: the tool itself has
    // to take LEFT off the allocated units, from 3 to 2.
    const QString shown = counts(line);
    ASSERT_TRUE(CheckItemQty(line));
    EXPECT_EQ(counts(line), shown);

    seams->clear();
    const QString before = counts(line);
    FixInvoiceItems(13);
    // With nothing released the message opens with "Nothing was changed." in place of "Success".
    EXPECT_EQ(seams->messageTexts(),
              QStringList{QStringLiteral("Nothing was changed.\n\nLeft where they are:\nOPEN is on Sales Order 13, which is still pending\n"
                                         "OPENROW is on Sales Order 13, which is still pending")});
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("OPEN")), 1);
    EXPECT_EQ(counts(line), before);
}

// A sold unit the unit window's Restock put back is the shop's again: the tool leaves it
// where it is, named, and still releases what the order really left in stock.
TEST_F(Repair, AUnitPutBackByHandIsLeftWhereItIs)
{
    const qint64 line = addLine();
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status) VALUES (12, 'Complete')"));
    // Complete, unlike the pending despatch in the test above, so carrying number 41 does not keep
    // LEFT in stock.
    Db::Exec(QStringLiteral("INSERT INTO despatch (Despatch_No, Sales_Order_No, Status) VALUES (41, 12, 'Complete')"));
    const QVariantMap onOrder = {{QStringLiteral("Sales_Order_No"), 12}, {QStringLiteral("Despatch_No"), 41}};
    QVariantMap sold = onOrder;
    sold.insert(QStringLiteral("Status"), QStringLiteral("Sold"));
    addUnit(QStringLiteral("released_items"), QStringLiteral("HAND"), line, sold);
    QVariantMap left = onOrder;
    left.insert(QStringLiteral("Allocated"), QStringLiteral("TRUE"));
    addUnit(QStringLiteral("stock_items"), QStringLiteral("LEFT"), line, left);
    // Has to be queued before RestockUnit, which takes its answer from here.
    seams->answers << Seams::Answer::Yes;
    ASSERT_EQ(RestockUnit(QStringLiteral("HAND")), UnitAction::Done);
    // HAND is the one available and LEFT the one allocated.
    ASSERT_EQ(counts(line), QStringLiteral("1/1/0"));

    seams->clear();
    FixInvoiceItems(12);
    // HAND still differs from LEFT after the restock though both came from order 12 and Despatch
    // 41, and no return is involved, so the reason given is the restock by hand.
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Success\n\nLeft where they are:\nHAND was put back into stock by hand")});
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("HAND")), 1);
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("LEFT")), 1);
    // Only LEFT's allocation has gone; HAND still counts as available.
    EXPECT_EQ(counts(line), QStringLiteral("1/0/0"));
}
