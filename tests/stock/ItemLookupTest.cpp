/*
 * Checks how a typed text is resolved to a unit in stock, a sold unit or a stock line, and what
 * comes back with it. Rows are set up through the fixture's addLine and addUnit and by direct SQL;
 * FindItem is then called and its kind, row, despatch number and purchase order are read. Whether
 * the text is numeric steers the search: it decides between stock lines and sold units, and
 * whether a miss shows a message. Messages gather in the fixture's seams, so their count depends
 * on the lookups made before it is read.
 */
#include "stock/ItemLookup.h"
#include "StockFixture.h"

using namespace Stock;
using Lookup = StockTest;

TEST_F(Lookup, SearchOrder)
{
    const qint64 line = addLine();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Stock_Code = 'LINECODE' WHERE id = ?"), {line});
    // Units added without a PO_No carry 5, so this is the order SOLD1 must bring back below.
    Db::Exec(QStringLiteral("INSERT INTO purchase_order (PO_No, Delivery_Date, Supplier_No) VALUES (5, '2026-03-01', 'SUPP01')"));
    // AB1's serial equals the next unit's barcode, so a search by serial first would return AB1
    // for "XY2".
    addUnit(QStringLiteral("stock_items"), QStringLiteral("AB1"), line, {{QStringLiteral("Serial_No"), QStringLiteral("XY2")}});
    addUnit(QStringLiteral("stock_items"), QStringLiteral("XY2"), line, {{QStringLiteral("Stock_Code"), QStringLiteral("SC7")}});
    addUnit(QStringLiteral("released_items"), QStringLiteral("SOLD1"), line,
            {{QStringLiteral("Serial_No"), QStringLiteral("SOLDSER")}, {QStringLiteral("Despatch_No"), 12}});
    addUnit(QStringLiteral("released_items"), QStringLiteral("123456"), line);

    struct Case {
        const char *text;
        ItemKind kind;
        const char *barcode; // unit found, or nullptr
    } cases[] = {
        {"XY2", ItemKind::StockUnit, "XY2"},   // a barcode that is another unit's serial: the barcode wins
        {"xy2", ItemKind::StockUnit, "XY2"},
        {"SC7", ItemKind::StockUnit, "XY2"},   // stock code of a unit
        {"SOLD1", ItemKind::SoldUnit, "SOLD1"},
        {"SOLDSER", ItemKind::SoldUnit, "SOLD1"},
        {"123456", ItemKind::Nothing, nullptr}, // numeric: sold units are not searched
        {"LINECODE", ItemKind::Nothing, nullptr}, // not numeric: stock lines are not searched
        {"0", ItemKind::Nothing, nullptr},
        {"", ItemKind::Nothing, nullptr},
    };
    for (const auto &c : cases) {
        const ItemFound f = FindItem(QString::fromLatin1(c.text));
        EXPECT_EQ(f.kind, c.kind) << c.text;
        // A miss has no unit to compare, so only its kind is checked.
        if (c.barcode) {
            EXPECT_EQ(f.row.value(QStringLiteral("Barcode_No")).toString(), QString::fromLatin1(c.barcode)) << c.text;
        }
    }
    // The line's own id typed as a number finds the line, since no unit in stock answers to it;
    // "123456" and "0" above match no line's id and find nothing.
    const ItemFound byLine = FindItem(QString::number(line));
    EXPECT_EQ(byLine.kind, ItemKind::StockLine);
    EXPECT_EQ(byLine.row.value(QStringLiteral("id")).toLongLong(), line);

    const ItemFound sold = FindItem(QStringLiteral("SOLD1"));
    EXPECT_EQ(sold.despatchNo, 12);
    // Stops the test here when there is no order, because the next check dereferences it.
    ASSERT_TRUE(sold.purchaseOrder);
    EXPECT_EQ(sold.purchaseOrder->value(QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUPP01"));
}

TEST_F(Lookup, NotFoundMessageOnlyForNonNumericText)
{
    EXPECT_EQ(FindItem(QStringLiteral("98765")).kind, ItemKind::Nothing);
    // Must be read before the next lookup, which adds a message of its own.
    EXPECT_TRUE(seams->messages.isEmpty());
    // Both kinds of quote are in the text, so it must reach the search as plain data.
    EXPECT_EQ(FindItem(QStringLiteral("it's \"odd\"")).kind, ItemKind::Nothing);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.first().text, QStringLiteral("This Item cannot be found either by Barcode or Serial Number"));
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Invalid Result"));
    EXPECT_TRUE(IsNumericText(QStringLiteral("12")));
    // A leading sign and a decimal point still count as numeric; a letter, as in the next two,
    // does not.
    EXPECT_TRUE(IsNumericText(QStringLiteral("-1.5")));
    EXPECT_FALSE(IsNumericText(QStringLiteral("12A")));
    EXPECT_FALSE(IsNumericText(QStringLiteral("57-4D2")));
}

// A unit found carries every column the unit window shows, as stored (numbers as numbers,
// empty cells null), and its order's details only when the order is there.
TEST_F(Lookup, FoundUnitCarriesEveryColumnAndItsOrder)
{
    const qint64 line = addLine();
    Db::Exec(QStringLiteral("INSERT INTO purchase_order (PO_No, Delivery_Date, Supplier_No) VALUES (5, '2026-03-01', 'SUPP01')"));
    const QStringList texts = {QStringLiteral("Category"),  QStringLiteral("Sub_Category"), QStringLiteral("Manufacturer"),
                               QStringLiteral("Model_Name"), QStringLiteral("Part_Number"), QStringLiteral("Interface"),
                               QStringLiteral("Stock_Code"), QStringLiteral("Specification"), QStringLiteral("Location"),
                               QStringLiteral("Grade"),     QStringLiteral("Condition"),    QStringLiteral("Fault_Report"),
                               QStringLiteral("Engineer"),  QStringLiteral("Status"),       QStringLiteral("Supplier_No"),
                               QStringLiteral("Unit_Price"), QStringLiteral("Sales_Price"), QStringLiteral("Extra1"),
                               QStringLiteral("Extra2"),    QStringLiteral("Extra3"),       QStringLiteral("Extra4")};
    QVariantMap stored = {{QStringLiteral("Serial_No"), QStringLiteral("SER-é1")}, {QStringLiteral("Despatch_No"), 77}};
    // Each column gets a value made from its own name, such as "category-v" for Category, so two
    // columns swapped in the result would show.
    for (const QString &c : texts) stored.insert(c, c.toLower() + QStringLiteral("-v"));
    const qint64 id = addUnit(QStringLiteral("stock_items"), QStringLiteral("FULL1"), line, stored);

    // What was passed in, plus the columns filled without being asked for: 23 stored and 5 added
    // make 28.
    QVariantMap expected = stored;
    expected.insert(QStringLiteral("id"), id);
    expected.insert(QStringLiteral("Barcode_No"), QStringLiteral("FULL1"));
    expected.insert(QStringLiteral("Batch_Code"), line);
    expected.insert(QStringLiteral("PO_No"), 5);
    expected.insert(QStringLiteral("Extra5"), QVariant()); // never written
    const ItemFound f = FindItem(QStringLiteral("FULL1"));
    ASSERT_EQ(f.kind, ItemKind::StockUnit);
    // A QVariantMap keeps its keys sorted, so this compares the set of columns whatever order they
    // were read in; one missing or extra fails.
    EXPECT_EQ(f.row.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant got = f.row.value(it.key());
        const char *name = qPrintable(it.key());
        // Comes first because an empty cell must be null and still typed as a string.
        if (it.value().isNull()) {
            EXPECT_TRUE(got.isNull()) << name;
            EXPECT_EQ(got.typeId(), QMetaType::QString) << name;
        } else if (it.value().typeId() == QMetaType::QString) {
            EXPECT_EQ(got.typeId(), QMetaType::QString) << name;
            EXPECT_EQ(got.toString(), it.value().toString()) << name;
        } else {
            // The expected numbers are a mix of int and qint64, but each comes back as a 64-bit
            // integer, so the type is checked against that.
            EXPECT_EQ(got.typeId(), QMetaType::LongLong) << name;
            EXPECT_EQ(got.toLongLong(), it.value().toLongLong()) << name;
        }
    }
    EXPECT_EQ(f.despatchNo, 77);
    ASSERT_TRUE(f.purchaseOrder);
    EXPECT_EQ(f.purchaseOrder->keys(), QStringList({QStringLiteral("Delivery_Date"), QStringLiteral("PO_No"),
                                                    QStringLiteral("Supplier_No")}));
    EXPECT_EQ(f.purchaseOrder->value(QStringLiteral("PO_No")).toLongLong(), 5);
    EXPECT_EQ(f.purchaseOrder->value(QStringLiteral("Delivery_Date")).toString(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(f.purchaseOrder->value(QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUPP01"));

    // An order number with no order, none at all, or blank: no order's details.
    const struct {
        const char *barcode;
        // Replaces the usual 5: only order 5 exists, so 9 points at nothing.
        QVariant po;
    } noOrder[] = {{"NOPO1", 9}, {"NOPO2", QVariant()}, {"NOPO3", QStringLiteral("  ")}};
    for (const auto &c : noOrder) {
        addUnit(QStringLiteral("stock_items"), QString::fromLatin1(c.barcode), line, {{QStringLiteral("PO_No"), c.po}});
        const ItemFound u = FindItem(QString::fromLatin1(c.barcode));
        EXPECT_EQ(u.kind, ItemKind::StockUnit) << c.barcode;
        EXPECT_FALSE(u.purchaseOrder) << c.barcode;
        // No Despatch_No was given to these units, and that reads as 0.
        EXPECT_EQ(u.despatchNo, 0) << c.barcode;
        // Columns left unfilled still appear in the row, so it has the same 28 as the full unit.
        EXPECT_EQ(u.row.size(), expected.size()) << c.barcode;
    }
}
