/*
 * Tests the helpers behind order entry. The first three tests are pure text work on card groups,
 * addresses and dates; the last reads an order's status and a unit's notes back from rows it has
 * just added, and so needs the sales fixture.
 */
#include "sales/OrderEntry.h"
#include "sales/SalesFixture.h"

#include <gtest/gtest.h>

TEST(OrderEntry, CardGroupIsFourDigitsOnceDotsAreDropped)
{
    struct Case {
        const char *typed, *text;
        bool valid;
    };
    // Dots go first, then exactly four digits must remain: "12.34" passes as 1234. A refused group
    // still returns its text, and spaces are not dropped.
    const Case cases[] = {{"1234", "1234", true},  {"12.34", "1234", true},  {"1.2.3.4", "1234", true},
                          {"123", "123", false},   {"12345", "12345", false}, {"-123", "-123", false},
                          {"12a4", "12a4", false}, {"1 34", "1 34", false},   {"", "", false}};
    for (const Case &c : cases) {
        const Sales::CardGroup g = Sales::CheckCardGroup(QString::fromLatin1(c.typed));
        EXPECT_EQ(g.text, QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(g.valid, c.valid) << c.typed;
    }
}

TEST(OrderEntry, AddressBlockEndsEachLineButAClosingPostCode)
{
    const QString street = QStringLiteral("1 Quay Road"), town = QStringLiteral("Porthaven");
    // Blank parts leave no empty line. Each other line ends in CR LF except the post code, so
    // without one the block ends in a line break.
    EXPECT_EQ(Sales::AddressBlock({street, QString(), town, QString(), QString(), QStringLiteral("PH1 2AB")}),
              QStringLiteral("1 Quay Road\r\nPorthaven\r\nPH1 2AB"));
    EXPECT_EQ(Sales::AddressBlock({street, QString(), town, QString(), QString(), QString()}),
              QStringLiteral("1 Quay Road\r\nPorthaven\r\n"));
    EXPECT_EQ(Sales::AddressBlock({}), QString());
}

TEST(OrderEntry, ListedDateTimeIsDayFirst)
{
    // Accepts a space or a T between date and time; a null value lists as empty text.
    EXPECT_EQ(Sales::ListedDateTime(QStringLiteral("2026-12-15 09:05:03")), QStringLiteral("15/12/2026 09:05:03"));
    EXPECT_EQ(Sales::ListedDateTime(QStringLiteral("2026-12-15T09:05:03")), QStringLiteral("15/12/2026 09:05:03"));
    EXPECT_EQ(Sales::ListedDateTime(QVariant()), QString());
}

class OrderEntryReads : public SalesTest {};

TEST_F(OrderEntryReads, StatusAndNotesOfWhatExists)
{
    // The status is stored with spaces to show that reading trims it. The order is the newest, so
    // the next number does not exist.
    const qint64 order = addOrder(QStringLiteral("ann"), QStringLiteral(" Complete "));
    EXPECT_EQ(Sales::StoredOrderStatus(order), QStringLiteral("Complete"));
    EXPECT_EQ(Sales::StoredOrderStatus(order + 1), QString());
    EXPECT_EQ(Sales::StoredOrderStatus(0), QString());

    const qint64 batch = StockRows::AddLine(QStringLiteral("QX9"), 0);
    StockRows::AddUnit(QStringLiteral("stock_items"), batch, QStringLiteral("N1"), QStringLiteral("S1"),
                       {{QStringLiteral("Notes"), QStringLiteral("boxed")}});
    EXPECT_EQ(Sales::UnitNotes(QStringLiteral("N1")), std::optional<QString>(QStringLiteral("boxed")));
    // An unknown barcode gives no value at all, which keeps it apart from a unit whose notes are
    // empty.
    EXPECT_FALSE(Sales::UnitNotes(QStringLiteral("N2")).has_value());
}
