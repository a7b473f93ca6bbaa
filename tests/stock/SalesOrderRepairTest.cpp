#include "stock/SalesOrderRepair.h"
#include "StockFixture.h"

using namespace Stock;
using Repair = StockTest;

namespace {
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
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Quantity_available = 7 WHERE Batch_Code = ?"), {line});
    for (const char *b : {"R1", "R2"}) addUnit(QStringLiteral("stock_items"), QString::fromLatin1(b), line, {{QStringLiteral("Sales_Order_No"), 12}});
    addUnit(QStringLiteral("stock_items"), QStringLiteral("OTHER"), line, {{QStringLiteral("Sales_Order_No"), 13}});

    FixInvoiceItems(12);
    EXPECT_EQ(seams->messageTexts(), QStringList{"Success"});
    for (const char *b : {"R1", "R2"}) {
        EXPECT_EQ(count(QStringLiteral("released_items"), QString::fromLatin1(b)), 1) << b;
        EXPECT_EQ(invoiceLines(QString::fromLatin1(b)), 0) << b;
    }
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("OTHER")), 1);
    // The line is recounted: only OTHER is left on it.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?"), {line}).toInt(), 1);

    // Twice over: the second run adds nothing and still succeeds.
    for (int run = 0; run < 2; ++run) {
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
    EXPECT_EQ(seams->messageTexts(), (QStringList{"No such items with Sales Order No : 99",
                                                 "No such items with Sales Order No : 99"}));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 0);
}
