#include "stock/ItemLookup.h"
#include "StockFixture.h"

using namespace Stock;
using Lookup = StockTest;

TEST_F(Lookup, SearchOrder)
{
    const qint64 line = addLine();
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Stock_Code = 'LINECODE' WHERE id = ?"), {line});
    Db::Exec(QStringLiteral("INSERT INTO purchase_order (PO_No, Delivery_Date, Supplier_No) VALUES (5, '2026-03-01', 'SUPP01')"));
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
        if (c.barcode) {
            EXPECT_EQ(f.row.value(QStringLiteral("Barcode_No")).toString(), QString::fromLatin1(c.barcode)) << c.text;
        }
    }
    const ItemFound byLine = FindItem(QString::number(line));
    EXPECT_EQ(byLine.kind, ItemKind::StockLine);
    EXPECT_EQ(byLine.row.value(QStringLiteral("id")).toLongLong(), line);

    const ItemFound sold = FindItem(QStringLiteral("SOLD1"));
    EXPECT_EQ(sold.despatchNo, 12);
    ASSERT_TRUE(sold.purchaseOrder);
    EXPECT_EQ(sold.purchaseOrder->value(QStringLiteral("Supplier_No")).toString(), QStringLiteral("SUPP01"));
}

TEST_F(Lookup, NotFoundMessageOnlyForNonNumericText)
{
    EXPECT_EQ(FindItem(QStringLiteral("98765")).kind, ItemKind::Nothing);
    EXPECT_TRUE(seams->messages.isEmpty());
    EXPECT_EQ(FindItem(QStringLiteral("it's \"odd\"")).kind, ItemKind::Nothing);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.first().text, QStringLiteral("This Item cannot be found either by Barcode or Serial Number"));
    EXPECT_EQ(seams->messages.first().title, QStringLiteral("Invalid Result"));
    EXPECT_TRUE(IsNumericText(QStringLiteral("12")));
    EXPECT_TRUE(IsNumericText(QStringLiteral("-1.5")));
    EXPECT_FALSE(IsNumericText(QStringLiteral("12A")));
    EXPECT_FALSE(IsNumericText(QStringLiteral("57-4D2")));
}
