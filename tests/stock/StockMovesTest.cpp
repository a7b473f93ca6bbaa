/*
 * Checks the moves of a unit between stock_items and released_items, and the invoice line a
 * release can write. Each test writes a line and its units, calls ReleaseStockItem or ReturnItem,
 * and compares the rows in both tables with what the move should leave. The flag passed to
 * ReleaseStockItem decides whether invoice_items gets a row. Failures are checked from both sides:
 * the message shown, and the tables left as they were.
 */
#include "stock/StockMoves.h"
#include "StockFixture.h"
#include "support/ScopedEnv.h"
#include "support/TestRows.h"

using namespace Stock;
using Moves = StockTest;

// Takes one unit out, back and out again. The starting values are chosen so that a plain copy
// would fail: nulls, outer blanks, quotes, a slash and flags in mixed case.
TEST_F(Moves, ReleaseAndReturnCopyEachColumnByItsRule)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("B1"), line,
            {{QStringLiteral("Stock_Code"), QVariant()},
             {QStringLiteral("Fault_Report"), QVariant()},
             {QStringLiteral("Location"), QStringLiteral(" Bay 'A'/2 ")},
             {QStringLiteral("Allocated"), QStringLiteral("TRUE")},
             {QStringLiteral("Sales_Order_No"), 77},
             {QStringLiteral("Quantity"), QVariant()},
             {QStringLiteral("Notes"), QVariant()},
             {QStringLiteral("Direct"), QStringLiteral("True")},
             {QStringLiteral("Cosmetic_Damage"), QStringLiteral("true")},
             {QStringLiteral("Despatch_Status"), QStringLiteral("TRUE")},
             {QStringLiteral("Item_Picker"), QStringLiteral("  ")},
             {QStringLiteral("Model_Name"), QStringLiteral("  QX9  ")}});
    // Read before the release, because the stock row and its id are gone afterwards.
    const qint64 oldId = unit(QStringLiteral("stock_items"), QStringLiteral("B1")).value(QStringLiteral("id")).toLongLong();

    // With false no invoice line is written, which the count of invoice_items below confirms.
    ASSERT_TRUE(ReleaseStockItem(QStringLiteral("B1"), false));
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("B1")), 0);
    QVariantMap r = unit(QStringLiteral("released_items"), QStringLiteral("B1"));
    // The unit had no Stock_Code, so the release fills it with the line's code, which addLine made
    // equal to the line's id.
    EXPECT_EQ(r.value(QStringLiteral("Stock_Code")).toString(), QString::number(line));
    // A missing report becomes a single blank, unlike a report that is cleaned down to nothing,
    // which ends as empty text at the end of this test.
    EXPECT_EQ(r.value(QStringLiteral("Fault_Report")).toString(), QStringLiteral(" "));
    // The outer blanks, both quotes and the slash go, while the inner blank stays: " Bay 'A'/2 "
    // becomes "Bay A2".
    EXPECT_EQ(r.value(QStringLiteral("Location")).toString(), QStringLiteral("Bay A2"));
    // The allocation flag is reset although the order number is kept.
    EXPECT_EQ(r.value(QStringLiteral("Allocated")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(r.value(QStringLiteral("Sales_Order_No")).toInt(), 77);
    EXPECT_TRUE(r.value(QStringLiteral("Despatch_No")).isNull());
    EXPECT_EQ(r.value(QStringLiteral("Quantity")).toInt(), 1);
    // Both checks are needed, since toString() gives an empty string for a null as well.
    EXPECT_FALSE(r.value(QStringLiteral("Notes")).isNull());
    EXPECT_EQ(r.value(QStringLiteral("Notes")).toString(), QString());
    EXPECT_EQ(r.value(QStringLiteral("Direct")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(r.value(QStringLiteral("Cosmetic_Damage")).toString(), QStringLiteral("TRUE"));
    // Blank text turns into null here, while a null in Notes turns into empty text: the rule
    // depends on the column.
    EXPECT_TRUE(r.value(QStringLiteral("Item_Picker")).isNull());
    EXPECT_EQ(r.value(QStringLiteral("Model_Name")).toString(), QStringLiteral("QX9"));
    EXPECT_EQ(r.value(QStringLiteral("Entry_Date")).toString(), QStringLiteral("2026-01-02 03:04:05")); // stored in the one form
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 0);

    // Puts a quote and a slash into Location, and a double quote and outer blanks into the report,
    // to show that the return cleans the report but leaves the location alone.
    Db::Exec(QStringLiteral("UPDATE released_items SET Location = 'It''s/here', Fault_Report = ' a\"b ' WHERE Barcode_No = 'B1'"));
    ASSERT_TRUE(ReturnItem(QStringLiteral("B1")));
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("B1")), 0);
    QVariantMap s = unit(QStringLiteral("stock_items"), QStringLiteral("B1"));
    EXPECT_EQ(s.value(QStringLiteral("Stock_Code")).toString(), QString::number(line)); // kept from the release
    EXPECT_EQ(s.value(QStringLiteral("Location")).toString(), QStringLiteral("It's/here")); // not stripped on return
    EXPECT_EQ(s.value(QStringLiteral("Fault_Report")).toString(), QStringLiteral("ab"));
    EXPECT_TRUE(s.value(QStringLiteral("Notes")).isNull()); // empty text becomes null on return
    // The unit started with TRUE here; coming back into stock resets it.
    EXPECT_EQ(s.value(QStringLiteral("Despatch_Status")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(s.value(QStringLiteral("Entry_Date")).toString(), QStringLiteral("2026-01-02 03:04:05")); // stored in the one form
    EXPECT_EQ(s.value(QStringLiteral("Direct")).toString(), QStringLiteral("TRUE"));
    EXPECT_NE(s.value(QStringLiteral("id")).toLongLong(), oldId); // a new row; the barcode is the lasting key

    // A report of quotes alone is cleaned to empty text, never to a missing value.
    Db::Exec(QStringLiteral("UPDATE stock_items SET Fault_Report = '\"/''' WHERE Barcode_No = 'B1'"));
    // The stored report is a double quote, a slash and an apostrophe, all of which the release
    // strips.
    ASSERT_TRUE(ReleaseStockItem(QStringLiteral("B1"), false));
    r = unit(QStringLiteral("released_items"), QStringLiteral("B1"));
    EXPECT_FALSE(r.value(QStringLiteral("Fault_Report")).isNull());
    EXPECT_EQ(r.value(QStringLiteral("Fault_Report")).toString(), QString());
    // None of the three moves showed a message.
    EXPECT_TRUE(seams->messages.isEmpty());
}

// A move either happens whole or leaves both tables as they were. Engineer and Grade stand for the
// columns that have no substitute when null, unlike Quantity or Notes in the test above.
TEST_F(Moves, MissingRequiredValueOrUnknownUnitWritesNothing)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("B2"), line, {{QStringLiteral("Engineer"), QVariant()}});
    EXPECT_FALSE(ReleaseStockItem(QStringLiteral("B2"), true));
    // The spacing around the number differs between the release's and the return's message, and
    // the two checks pin each as it is.
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in ReleaseStockItem : 94 : ")));
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("B2")), 1);
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("B2")), 0);
    // An invoice line was asked for with true, so this shows that the failed release left none
    // behind.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 0);

    EXPECT_FALSE(ReleaseStockItem(QStringLiteral("NOPE"), true));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("NOPE : this item could not be found!"));
    // B2 is still in stock_items, but a return looks for the unit among the released ones and so
    // does not find it.
    EXPECT_FALSE(ReturnItem(QStringLiteral("B2")));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("B2 : this item could not be found!"));

    addUnit(QStringLiteral("released_items"), QStringLiteral("B3"), line, {{QStringLiteral("Grade"), QVariant()}});
    EXPECT_FALSE(ReturnItem(QStringLiteral("B3")));
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in ReturnItem: 94:")));
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("B3")), 1);
}

// Covers the amount of an invoice line and the rule that one order and barcode get a single line,
// whether it was there before the release or came from it.
TEST_F(Moves, InvoiceLineValueAndItsDedupe)
{
    // The product is rounded, not the price: 3 x 0.335 = 1.005 gives 1.01, where a price rounded
    // first to 0.34 would give 1.02. Likewise 2 x 10.555 is 21.11 and not 21.12.
    EXPECT_EQ(InvoiceLineValue(3, *Currency::parse(QStringLiteral("0.335"))).toDbText(), QStringLiteral("1.01"));
    EXPECT_EQ(InvoiceLineValue(2, *Currency::parse(QStringLiteral("10.555"))).toDbText(), QStringLiteral("21.11"));

    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("C1"), line,
            {{QStringLiteral("Sales_Order_No"), 9}, {QStringLiteral("Quantity"), 3}, {QStringLiteral("Sales_Price"), QStringLiteral("0.335")}});
    addUnit(QStringLiteral("stock_items"), QStringLiteral("C2"), line);
    // The line for order 9 and C1 is there already, with a value the release would not work out
    // itself: 3 at 0.335 would be 1.01. A value still at 5 afterwards proves that the line was
    // neither doubled nor rewritten.
    Db::Exec(QStringLiteral("INSERT INTO invoice_items (Sales_Order_No, Barcode_No, Value) VALUES (9, 'C1', '5')"));
    ASSERT_TRUE(ReleaseStockItem(QStringLiteral("C1"), true));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items WHERE Barcode_No = 'C1'")).toInt(), 1);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Value FROM invoice_items WHERE Barcode_No = 'C1'")).toString(), QStringLiteral("5"));

    // No order: the line carries -1; adding it again from the released row adds nothing.
    ASSERT_TRUE(ReleaseStockItem(QStringLiteral("C2"), true));
    const auto inv = Db::FirstRow(QStringLiteral("SELECT * FROM invoice_items WHERE Barcode_No = 'C2'"));
    ASSERT_TRUE(inv);
    EXPECT_EQ(inv->value(QStringLiteral("Sales_Order_No")).toInt(), -1);
    // The fixture's default price of 10 times its quantity of 1.
    EXPECT_EQ(inv->value(QStringLiteral("Value")).toString(), QStringLiteral("10"));
    EXPECT_EQ(inv->value(QStringLiteral("Serial_No")).toString(), QStringLiteral("S-C2"));
    // Gives the released row the same -1 that the invoice line carries, so that the order and
    // barcode of the two match when the line is added again.
    TestRows::Write(QStringLiteral("UPDATE released_items SET Sales_Order_No = -1 WHERE Barcode_No = 'C2'"));
    EXPECT_TRUE(SetInvoiceItems(QStringLiteral("C2")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items WHERE Barcode_No = 'C2'")).toInt(), 1);
}

// The release must join a transaction that is already open. If it committed by itself, the unit
// would stay in released_items after the caller gave up.
TEST_F(Moves, RunsInsideTheCallersTransaction)
{
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("T1"), line);
    {
        // Never committed, so the guard rolls back when the block closes; the checks have to stand
        // after that brace.
        Db::TransactionGuard outer;
        ASSERT_TRUE(ReleaseStockItem(QStringLiteral("T1"), true));
        // the caller's failure afterwards undoes the move with everything else
    }
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("T1")), 1);
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("T1")), 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 0);
}

// The calls run one after the other on two connections. The second finds the unit gone from stock
// and returns false, so the unit is neither moved nor invoiced twice.
TEST_F(Moves, SameUnitReleasedFromTwoWorkstationsMovesOnce)
{
    QSqlDatabase other = secondWorkstation();
    const qint64 line = addLine();
    addUnit(QStringLiteral("stock_items"), QStringLiteral("W1"), line, {{QStringLiteral("Sales_Order_No"), 4}});
    EXPECT_TRUE(ReleaseStockItem(QStringLiteral("W1"), true));
    EXPECT_FALSE(ReleaseStockItem(QStringLiteral("W1"), true, other));
    EXPECT_EQ(count(QStringLiteral("released_items"), QStringLiteral("W1")), 1);
    EXPECT_EQ(count(QStringLiteral("stock_items"), QStringLiteral("W1")), 0);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM invoice_items")).toInt(), 1);
}

// A stored date and time of either form (or a day alone) moves in the one form.
TEST_F(Moves, EntryDateMovesInTheOneStoredForm)
{
    const qint64 line = addLine();
    // A fraction of a second is cut off, as with .250, and a day alone stays a day with no time
    // added to it.
    const struct {
        const char *stored, *moved;
    } cases[] = {
        {"2020-05-06 07:08:09", "2020-05-06 07:08:09"},
        {"2020-05-06T07:08:09", "2020-05-06 07:08:09"},
        {"2020-05-06T07:08:09.250", "2020-05-06 07:08:09"},
        {"2020-05-06", "2020-05-06"},
    };
    // The counter is raised before use, so the cases take D1 to D4 and leave D0 free for the unit
    // without a date.
    int n = 0;
    for (const auto &c : cases) {
        const QString barcode = QStringLiteral("D%1").arg(++n);
        addUnit(QStringLiteral("stock_items"), barcode, line, {{QStringLiteral("Entry_Date"), QString::fromLatin1(c.stored)}});
        ASSERT_TRUE(ReleaseStockItem(barcode, false));
        EXPECT_EQ(unit(QStringLiteral("released_items"), barcode).value(QStringLiteral("Entry_Date")).toString(),
                  QString::fromLatin1(c.moved))
            << c.stored;
    }
    // Written anew (no date stored): the clock in the same form.
    addUnit(QStringLiteral("stock_items"), QStringLiteral("D0"), line, {{QStringLiteral("Entry_Date"), QVariant()}});
    ASSERT_TRUE(ReleaseStockItem(QStringLiteral("D0"), false));
    // The expected text is a constant, so this holds only while the test clock stands at that
    // moment.
    EXPECT_EQ(unit(QStringLiteral("released_items"), QStringLiteral("D0")).value(QStringLiteral("Entry_Date")).toString(),
              QStringLiteral("2026-12-15 10:00:00"));
    // A date and time bound as such is stored in that form too.
    Db::Run(QStringLiteral("UPDATE stock_items SET Entry_Date = ? WHERE Barcode_No = 'D0'"),
            {QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6, 789))});
    // D1 was released in the loop above, so its row is in released_items. The bound value carries
    // 789 milliseconds, which the stored text drops.
    Db::Exec(QStringLiteral("UPDATE released_items SET Entry_Date = ? WHERE Barcode_No = 'D1'"),
             {QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6, 789))});
    EXPECT_EQ(unit(QStringLiteral("released_items"), QStringLiteral("D1")).value(QStringLiteral("Entry_Date")).toString(),
              QStringLiteral("2021-02-03 04:05:06"));
}

// A stored time moves as the machine's clock reads it, in the zone set at the time of the
// move: a time the clocks skip cannot be read and is kept as stored, as are a day or a
// time that does not exist; midnight at the day's end is the next day's start.
TEST_F(Moves, AStoredTimeMovesAsTheClockReadsIt)
{
    const qint64 line = addLine();
    // In London the clocks jump from 01:00 to 02:00 on 2026-03-29, so 01:30 is never shown and the
    // text stays exactly as stored, T and outer blanks included, while 02:30 is rewritten. 01:30
    // on 2026-10-25 comes twice but reads the same both times. Apia left out the whole of
    // 2011-12-30. Under UTC, 24:00:00 on 1 January becomes 00:00:00 on the 2nd, and a missing
    // seconds part becomes :00.
    const struct {
        const char *zone, *stored, *moved;
    } cases[] = {
        {"Europe/London", "2026-03-29T01:30:00", "2026-03-29T01:30:00"},
        {"Europe/London", "2026-03-29 01:30:00", "2026-03-29 01:30:00"},
        {"Europe/London", "2026-03-29T02:30:00", "2026-03-29 02:30:00"},
        {"Europe/London", "2026-10-25T01:30:00", "2026-10-25 01:30:00"},
        {"Europe/London", " 2026-03-29T01:30:00 ", " 2026-03-29T01:30:00 "},
        {"UTC", "2026-03-29T01:30:00", "2026-03-29 01:30:00"},
        {"America/New_York", "2026-03-08T02:30:00", "2026-03-08T02:30:00"},
        {"America/New_York", "2026-03-29T01:30:00", "2026-03-29 01:30:00"},
        {"Pacific/Apia", "2011-12-30T12:00:00", "2011-12-30T12:00:00"},
        {"Pacific/Apia", "2011-12-31T00:00:00", "2011-12-31 00:00:00"},
        {"UTC", "2026-02-30T10:00:00", "2026-02-30T10:00:00"},
        {"UTC", "2026-01-01T10:00:60", "2026-01-01T10:00:60"},
        {"UTC", "2026-01-01T24:00:00", "2026-01-02 00:00:00"},
        {"UTC", " 2026-01-01T10:00:00 ", "2026-01-01 10:00:00"},
        {"UTC", "2026-01-01T10:00:00Z", "2026-01-01 10:00:00"},
        {"UTC", "1970-01-01T00:30:00", "1970-01-01 00:30:00"},
        {"UTC", "2026-01-01T10:00", "2026-01-01 10:00:00"},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The barcodes Z1, Z2 and so on say nothing about the case, so a failure names the zone
        // and the stored text.
        SCOPED_TRACE(std::string(c.zone) + " " + c.stored);
        // Has to be set before the release, which reads the stored time in the zone of that
        // moment.
        const ScopedEnv zone("TZ", c.zone);
        const QString barcode = QStringLiteral("Z%1").arg(++n);
        addUnit(QStringLiteral("stock_items"), barcode, line, {{QStringLiteral("Entry_Date"), QString::fromLatin1(c.stored)}});
        ASSERT_TRUE(ReleaseStockItem(barcode, false));
        EXPECT_EQ(unit(QStringLiteral("released_items"), barcode).value(QStringLiteral("Entry_Date")).toString(),
                  QString::fromLatin1(c.moved));
    }
}
