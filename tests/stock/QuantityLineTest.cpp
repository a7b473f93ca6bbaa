#include "stock/QuantityLine.h"
#include "StockFixture.h"

#include <QThread>

using namespace QuantityLine;
using QuantityLines = StockTest;

namespace {

NewLine sampleLine()
{
    NewLine l;
    l.modelName = QStringLiteral("usb hub");
    l.manufacturer = QStringLiteral("acme");
    l.specification = QStringLiteral("  4 Port, Black  ");
    l.category = QStringLiteral("cables");
    l.quantity = 10;
    l.supplier = QStringLiteral(" SUP7 ");
    l.poNo = QStringLiteral("7");
    l.location = QStringLiteral("shelf a");
    l.costPrice = QStringLiteral("12.5");
    l.condition = QStringLiteral(" NEW ");
    return l;
}

QVariantMap lineRow(qint64 batch, QSqlDatabase db = Db::ControlCN())
{
    return Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ?"), {batch}, db).value_or(QVariantMap());
}

} // namespace

TEST_F(QuantityLines, TypedNumbersAreReadExactly)
{
    struct Case {
        const char *text;
        std::optional<QString> price; // as stored
        std::optional<int> quantity;
    };
    const Case cases[] = {
        {"12.5", "12.5", 12},      {"12.", "12", 12},        {"-", std::nullopt, std::nullopt},
        {" \u00a31,234.50 ", "1234.5", 1234}, {"1e3", "1000", 1000}, {"-\u00a33", "-3", -3},
        {"abc", std::nullopt, std::nullopt}, {"2.5", "2.5", 2},   {"3.5", "3.5", 4},
        {"-2.5", "-2.5", -2},      {"99999999999", "99999999999", std::nullopt},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const auto p = ReadPrice(text);
        EXPECT_EQ(p.has_value(), c.price.has_value());
        if (p && c.price) EXPECT_EQ(p->toDbText(), *c.price);
        EXPECT_EQ(ReadQuantity(text), c.quantity);
    }
    EXPECT_EQ(LeadingNumber(QStringLiteral("15 units")), 15);
    EXPECT_EQ(LeadingNumber(QStringLiteral("units")), 0);
}

TEST_F(QuantityLines, TheCreationMarkerKeepsNineLettersOfTheName)
{
    EXPECT_EQ(CreationMarker(QTime(9, 3, 7), QStringLiteral("stockroom12")), QStringLiteral("090307stockroom"));
    EXPECT_EQ(CreationMarker(QTime(9, 3, 7), QStringLiteral("ann")), QStringLiteral("090307ann"));
}

TEST_F(QuantityLines, ANewLineIsStoredColumnByColumn)
{
    NewLine l = sampleLine();
    l.salesPrice = QStringLiteral("19.995");
    l.subCategory = QStringLiteral("usb");
    l.partNumber = QStringLiteral("pn-1");
    l.serialNo = QStringLiteral("ref9");
    l.reorder = true;
    l.reorderLevel = QStringLiteral("3");
    const qint64 batch = SaveNewLine(l);
    const QVariantMap r = lineRow(batch);
    const QList<QPair<const char *, QVariant>> expected = {
        {"id", batch},
        {"Model_Name", "USB HUB"},
        {"Manufacturer", "ACME"},
        {"Model_Specification", "4 Port, Black"},
        {"Category", "CABLES"},
        {"Quantity_available", 10},
        {"Allocated", 0},
        {"Faulty", 0},
        {"Supplier", "SUP7"},
        {"PO_No", 7},
        {"Location", "SHELF A"},
        {"Sub_Category", "USB"},
        {"Part_Number", "PN-1"},
        {"Serial_No", "REF9"},
        {"Sales_Price", "20"},
        {"Cost_Price", "12.5"},
        {"Stock_Code", ""},
        {"Status", "Complete"},
        {"Multi_Item", "TRUE"},
        {"Direct", "FALSE"},
        {"Reorder", "TRUE"},
        {"Reorder_Level", 3},
        {"Condition", "NEW"},
    };
    for (const auto &[column, value] : expected)
        EXPECT_EQ(r.value(QString::fromLatin1(column)).toString(), value.toString()) << column;

    // Without an order, a supplier or a reorder level those columns stay unwritten;
    // the stock code falls back to the batch code shown; a drop-shipped line says so.
    NewLine d = sampleLine();
    d.poNo.clear();
    d.supplier.clear();
    d.reorder = true;
    d.direct = true;
    d.quantity = 999999;
    d.location = QStringLiteral("DIRECT");
    d.batchCodeText = QString::number(batch);
    d.costPrice.clear();
    const QVariantMap dr = lineRow(SaveNewLine(d));
    EXPECT_TRUE(dr.value(QStringLiteral("PO_No")).isNull());
    EXPECT_TRUE(dr.value(QStringLiteral("Supplier")).isNull());
    EXPECT_TRUE(dr.value(QStringLiteral("Reorder")).isNull());
    EXPECT_EQ(dr.value(QStringLiteral("Direct")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(dr.value(QStringLiteral("Quantity_available")).toInt(), 999999);
    EXPECT_EQ(dr.value(QStringLiteral("Stock_Code")).toString(), QString::number(batch));
    EXPECT_EQ(dr.value(QStringLiteral("Cost_Price")).toString(), QStringLiteral("0"));
}

TEST_F(QuantityLines, SavesWithTheSameMarkerOnTwoWorkstationsGetTheirOwnNumbers)
{
    QSqlDatabase other = secondWorkstation();
    OstrevanBas::CurrentUser = QStringLiteral("stockroom12");
    const qint64 first = SaveNewLine(sampleLine());
    OstrevanBas::CurrentUser = QStringLiteral("stockroom99"); // same nine letters, same second
    const qint64 second = SaveNewLine(sampleLine(), other);
    EXPECT_NE(first, second);
    for (qint64 b : {first, second}) {
        const QVariantMap r = lineRow(b);
        EXPECT_EQ(r.value(QStringLiteral("id")).toLongLong(), b);
        EXPECT_EQ(r.value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    }
}

TEST_F(QuantityLines, AdjustmentsCountFromEveryWorkstationAndNeverGoBelowZero)
{
    const qint64 batch = SaveNewLine(sampleLine());
    QSqlDatabase other = secondWorkstation();
    EXPECT_TRUE(AdjustAvailable(batch, -3));
    EXPECT_TRUE(AdjustAvailable(batch, 5, other));
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Quantity_available")).toInt(), 12);
    EXPECT_FALSE(AdjustAvailable(batch, -13));
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Quantity_available")).toInt(), 12);
    EXPECT_TRUE(AdjustAvailable(batch, -12));
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Quantity_available")).toInt(), 0);
    EXPECT_FALSE(AdjustAvailable(batch + 100, 1));
}

TEST_F(QuantityLines, UpdateWritesTrimmedTextsAndLeavesWhatIsNotGiven)
{
    const qint64 batch = SaveNewLine(sampleLine());
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Reorder = 'TRUE', Reorder_Level = 4 WHERE Batch_Code = ?"), {batch});
    LineEdits e;
    e.specification = QStringLiteral(" New spec ");
    e.location = QStringLiteral(" Bay 2 ");
    e.manufacturer = QStringLiteral("Acme ");
    e.modelName = QStringLiteral("Hub");
    e.category = QStringLiteral("Cables");
    e.costPrice = QStringLiteral("12.50");
    e.salesPrice = QStringLiteral("19.999");
    e.reorder = false;
    e.reorderLevel = QStringLiteral("9");
    QString step;
    EXPECT_EQ(UpdateLine(batch, e, step), 1);
    QVariantMap r = lineRow(batch);
    EXPECT_EQ(r.value(QStringLiteral("Model_Specification")).toString(), QStringLiteral("New spec"));
    EXPECT_EQ(r.value(QStringLiteral("Location")).toString(), QStringLiteral("Bay 2"));
    EXPECT_EQ(r.value(QStringLiteral("Manufacturer")).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(r.value(QStringLiteral("Cost_Price")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(r.value(QStringLiteral("Sales_Price")).toString(), QStringLiteral("19.999"));
    EXPECT_EQ(r.value(QStringLiteral("Reorder_Level")).toInt(), 4);
    EXPECT_EQ(r.value(QStringLiteral("Supplier")).toString(), QStringLiteral("SUP7"));
    EXPECT_EQ(r.value(QStringLiteral("Quantity_available")).toInt(), 10);
    EXPECT_EQ(step, QStringLiteral(" (Part_Number) "));

    e.reorder = true;
    e.reorderLevel = QStringLiteral("15 units");
    EXPECT_EQ(UpdateLine(batch, e, step), 1);
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Reorder_Level")).toInt(), 15);
}

TEST_F(QuantityLines, RemoveNeedsTheLinesIdAndBatchCode)
{
    const qint64 batch = SaveNewLine(sampleLine());
    EXPECT_FALSE(RemoveLine(batch + 1, batch));
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_TRUE(RemoveLine(batch, batch));
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Status")).toString(), QStringLiteral("Deleted"));
}
