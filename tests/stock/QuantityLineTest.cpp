/*
 * Exercises the quantity stock line functions: reading typed numbers, saving, adjusting,
 * correcting and removing a line, the checks made before a save, and the lookups the window uses.
 * The tests that write start from one sample line, keep the batch code SaveNewLine returns, and
 * read the stock_batch row back by that code, so the stored columns are checked and not just the
 * return values. The refusal, price text, order and list tests work on values in memory, where the
 * result depends on the order of checks or entries.
 */
#include "stock/QuantityLine.h"
#include "core/Lookups.h"
#include "StockFixture.h"

#include <QThread>
#include <functional>

using namespace QuantityLine;
using QuantityLines = StockTest;

namespace {

// Passes NewLineRefusal as it stands, so a test changes just the field it is about. The outer
// spaces and lower-case words are deliberate: a save has to trim the first and upper-case names,
// category and location. The order number is text here but is stored as the number 7.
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

// A missing row becomes an empty map, whose values read as null, 0 or empty text. A check for null
// or 0 therefore needs another check beside it that proves the row exists.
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
    // Quantities round halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
    // The eleven-digit value is a valid price but exceeds the int range, so it has no quantity. A
    // lone minus sign is no number at all, while "12." is accepted as 12.
    const Case cases[] = {
        {"12.5", "12.5", 12},      {"12.", "12", 12},        {"-", std::nullopt, std::nullopt},
        {" \u00a31,234.50 ", "1234.5", 1234}, {"1e3", "1000", 1000}, {"-\u00a33", "-3", -3},
        {"abc", std::nullopt, std::nullopt}, {"2.5", "2.5", 2},   {"3.5", "3.5", 4},
        {"-2.5", "-2.5", -2},      {"99999999999", "99999999999", std::nullopt},
    };
    for (const Case &c : cases) {
        // The pound sign takes two bytes in UTF-8, so the text must be decoded as such before it
        // is parsed.
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const auto p = ReadPrice(text);
        EXPECT_EQ(p.has_value(), c.price.has_value());
        // The check above does not stop the test when it fails, so both optionals are tested
        // before they are read.
        if (p && c.price) { EXPECT_EQ(p->toDbText(), *c.price); }
        EXPECT_EQ(ReadQuantity(text), c.quantity);
    }
    // Digits are read up to the first other character, and a text that starts with none gives 0
    // and not an error.
    EXPECT_EQ(LeadingNumber(QStringLiteral("15 units")), 15);
    EXPECT_EQ(LeadingNumber(QStringLiteral("units")), 0);
}

TEST_F(QuantityLines, TheCreationMarkerKeepsNineLettersOfTheName)
{
    // The marker is the time as two digits each for hour, minute and second, then at most nine
    // letters of the name: 9:03:07 and "stockroom12" give "090307stockroom". Shorter names are not
    // padded.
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
    // Numbers and texts can be mixed here because both sides are compared as text. The sales price
    // 19.995 comes back as 20, whereas a correction through UpdateLine keeps 19.999 unrounded.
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
    // Reorder is ticked but no level is given, and then neither counts: the Reorder column stays
    // null as well.
    d.reorder = true;
    d.direct = true;
    d.quantity = 999999;
    d.location = QStringLiteral("DIRECT");
    // The first line left this field at its default and got an empty Stock_Code; given the earlier
    // batch's number, this one stores that number.
    d.batchCodeText = QString::number(batch);
    d.costPrice.clear();
    const QVariantMap dr = lineRow(SaveNewLine(d));
    // These null checks would also hold for a missing row; the Direct and quantity checks below
    // show that the row is there.
    EXPECT_TRUE(dr.value(QStringLiteral("PO_No")).isNull());
    EXPECT_TRUE(dr.value(QStringLiteral("Supplier")).isNull());
    EXPECT_TRUE(dr.value(QStringLiteral("Reorder")).isNull());
    EXPECT_EQ(dr.value(QStringLiteral("Direct")).toString(), QStringLiteral("TRUE"));
    EXPECT_EQ(dr.value(QStringLiteral("Quantity_available")).toInt(), 999999);
    EXPECT_EQ(dr.value(QStringLiteral("Stock_Code")).toString(), QString::number(batch));
    EXPECT_EQ(dr.value(QStringLiteral("Cost_Price")).toString(), QStringLiteral("0"));
}

// Both user names shorten to "stockroom", so two saves within one second carry the same marker and
// it cannot tell them apart. Each save must still return the number of its own row, and both rows
// must reach the Complete status.
TEST_F(QuantityLines, SavesWithTheSameMarkerOnTwoWorkstationsGetTheirOwnNumbers)
{
    QSqlDatabase other = secondWorkstation();
    OstrevanBas::CurrentUser = QStringLiteral("stockroom12");
    const qint64 first = SaveNewLine(sampleLine());
    OstrevanBas::CurrentUser = QStringLiteral("stockroom99"); // same nine letters, same second
    const qint64 second = SaveNewLine(sampleLine(), other);
    EXPECT_NE(first, second);
    // The id and the batch code of a saved line are the same number, which is why one value can be
    // checked against both.
    for (qint64 b : {first, second}) {
        const QVariantMap r = lineRow(b);
        EXPECT_EQ(r.value(QStringLiteral("id")).toLongLong(), b);
        EXPECT_EQ(r.value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    }
}

// The stored quantity goes 10 - 3 + 5 = 12 over two connections, so a change must apply to what
// the database holds and not to a figure read earlier. Taking 13 from 12 is refused and changes
// nothing, while taking exactly 12 is allowed and leaves 0.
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
    // An unknown batch code is reported as false, the same answer as for too large a withdrawal.
    EXPECT_FALSE(AdjustAvailable(batch + 100, 1));
}

TEST_F(QuantityLines, UpdateWritesTrimmedTextsAndLeavesWhatIsNotGiven)
{
    const qint64 batch = SaveNewLine(sampleLine());
    // Gives the line a reorder level to lose, since the sample line has none.
    Db::Exec(QStringLiteral("UPDATE stock_batch SET Reorder = 'TRUE', Reorder_Level = 4 WHERE Batch_Code = ?"), {batch});
    LineEdits e;
    e.specification = QStringLiteral(" New spec ");
    e.location = QStringLiteral(" Bay 2 ");
    e.manufacturer = QStringLiteral("Acme ");
    e.modelName = QStringLiteral("Hub");
    e.category = QStringLiteral("Cables");
    e.costPrice = QStringLiteral("12.50");
    e.salesPrice = QStringLiteral("19.999");
    // With reorder off the typed level 9 is ignored and the stored 4 stays. Once reorder is on,
    // "15 units" is stored as its leading number, 15.
    e.reorder = false;
    e.reorderLevel = QStringLiteral("9");
    QString step;
    // Filled with empty boxes: every box filled in since is a change.
    EXPECT_EQ(UpdateLine(batch, {lineRow(batch), {}}, e, step).kind, Outcome::Kind::Done);
    QVariantMap r = lineRow(batch);
    EXPECT_EQ(r.value(QStringLiteral("Model_Specification")).toString(), QStringLiteral("New spec"));
    EXPECT_EQ(r.value(QStringLiteral("Location")).toString(), QStringLiteral("Bay 2"));
    // Unlike a new line, a correction keeps the typed case: "Acme " is trimmed but not turned into
    // ACME.
    EXPECT_EQ(r.value(QStringLiteral("Manufacturer")).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(r.value(QStringLiteral("Cost_Price")).toString(), QStringLiteral("12.5"));
    EXPECT_EQ(r.value(QStringLiteral("Sales_Price")).toString(), QStringLiteral("19.999"));
    EXPECT_EQ(r.value(QStringLiteral("Reorder_Level")).toInt(), 4);
    EXPECT_EQ(r.value(QStringLiteral("Supplier")).toString(), QStringLiteral("SUP7"));
    EXPECT_EQ(r.value(QStringLiteral("Quantity_available")).toInt(), 10);
    // The step text is filled in by UpdateLine and holds a column name even after a successful
    // update, so it is no sign of failure by itself. The outcome's kind tells that.
    EXPECT_EQ(step, QStringLiteral(" (Part_Number) "));

    e.reorder = true;
    e.reorderLevel = QStringLiteral("15 units");
    // The row is read again here, so that this update starts from the values the first one stored.
    EXPECT_EQ(UpdateLine(batch, {lineRow(batch), {}}, e, step).kind, Outcome::Kind::Done);
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Reorder_Level")).toInt(), 15);
}

// Both numbers must match the same row. Removing keeps the row and sets its Status to Deleted, so
// it can still be read afterwards.
TEST_F(QuantityLines, RemoveNeedsTheLinesIdAndBatchCode)
{
    const qint64 batch = SaveNewLine(sampleLine());
    EXPECT_FALSE(RemoveLine(batch + 1, batch));
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Status")).toString(), QStringLiteral("Complete"));
    EXPECT_TRUE(RemoveLine(batch, batch));
    EXPECT_EQ(lineRow(batch).value(QStringLiteral("Status")).toString(), QStringLiteral("Deleted"));
}

TEST_F(QuantityLines, EntriesAreRefusedAtTheirFirstFailingCheck)
{
    const QString location =
        QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item.");
    const QString unitPrice = QStringLiteral("Unit Price should be numeric in currency format");
    const QString salesPrice = QStringLiteral("Sales Price should be numeric in currency format");
    const QString noOrder = QStringLiteral("You have not selected a PO Number!");
    struct Case {
        const char *name;
        std::function<void(NewLine &)> change;
        // An order number shown in the window counts when the line itself has none; the "order
        // shown" case passes for that reason.
        QString shownPONo;
        QString message; // empty: the line may be saved
        EntryBox box;
    };
    // A line with two faults fixes the order of the checks: without location and model, the
    // location is reported. A drop-shipped line needs neither location nor order. The missing
    // order is refused with EntryBox::None, so acceptance has to be read from the absent result
    // and not from the box.
    const Case cases[] = {
        {"complete", [](NewLine &) {}, {}, {}, EntryBox::None},
        {"no location", [](NewLine &l) { l.location.clear(); }, {}, location, EntryBox::Location},
        {"no location nor model", [](NewLine &l) { l.location.clear(); l.modelName.clear(); }, {}, location,
         EntryBox::Location},
        {"drop-shipped: no location, no order", [](NewLine &l) { l.direct = true; l.location.clear(); l.poNo.clear(); },
         {}, {}, EntryBox::None},
        {"no model", [](NewLine &l) { l.modelName.clear(); }, {}, QStringLiteral("Model has not been entered."),
         EntryBox::ModelName},
        {"no maker", [](NewLine &l) { l.manufacturer.clear(); }, {}, QStringLiteral("Manufacturer has not been entered."),
         EntryBox::Manufacturer},
        {"cost no price", [](NewLine &l) { l.costPrice = QStringLiteral("12,5x"); }, {}, unitPrice, EntryBox::CostPrice},
        {"sale no price", [](NewLine &l) { l.salesPrice = QStringLiteral("abc"); }, {}, salesPrice, EntryBox::SalesPrice},
        {"empty prices", [](NewLine &l) { l.costPrice.clear(); l.salesPrice.clear(); }, {}, {}, EntryBox::None},
        {"no order", [](NewLine &l) { l.poNo.clear(); }, {}, noOrder, EntryBox::None},
        {"order shown", [](NewLine &l) { l.poNo.clear(); }, QStringLiteral("7"), {}, EntryBox::None},
        {"no specification", [](NewLine &l) { l.specification.clear(); }, {},
         QStringLiteral("Specification has not been entered."), EntryBox::Specification},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewLine l = sampleLine();
        c.change(l);
        const auto r = NewLineRefusal(l, c.shownPONo);
        // Stops the test on a mismatch, because the lines below read the refusal's fields.
        ASSERT_EQ(r.has_value(), !c.message.isEmpty());
        if (!r) continue;
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(r->title, QStringLiteral("Invalid Entry"));
        EXPECT_EQ(r->box, c.box);
    }

    // A correction asks for its specification first, in a box with no title.
    LineEdits e;
    // The bad price is set from the start and the faults are then mended one at a time, which
    // shows the order: specification, location, cost price, sales price. An empty sales price is
    // accepted, but "-" is not.
    e.location = QStringLiteral("Bay 2");
    e.costPrice = QStringLiteral("x");
    auto r = UpdateRefusal(e);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->message, QStringLiteral("Specification must not be empty."));
    EXPECT_TRUE(r->title.isEmpty());
    EXPECT_EQ(r->box, EntryBox::Specification);
    e.specification = QStringLiteral("spec");
    e.location.clear();
    ASSERT_TRUE(r = UpdateRefusal(e));
    EXPECT_EQ(r->box, EntryBox::Location);
    e.location = QStringLiteral("Bay 2");
    ASSERT_TRUE(r = UpdateRefusal(e));
    EXPECT_EQ(r->message, unitPrice);
    e.costPrice = QStringLiteral("\u00a31,200.00");
    e.salesPrice = QStringLiteral("-");
    ASSERT_TRUE(r = UpdateRefusal(e));
    EXPECT_EQ(r->box, EntryBox::SalesPrice);
    e.salesPrice.clear();
    EXPECT_FALSE(UpdateRefusal(e));
}

TEST_F(QuantityLines, ALineItsPricesAndItsOrderAreFoundForTheWindow)
{
    const qint64 batch = SaveNewLine(sampleLine());
    const auto row = LineRow(batch);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("Model_Name")).toString(), QStringLiteral("USB HUB"));
    EXPECT_FALSE(LineRow(batch + 100));

    // An invalid value and a null text both show as 0.00, and other prices get two decimals.
    for (const auto &[price, shown] : QList<QPair<QVariant, QString>>{
             {QVariant(), "0.00"}, {QVariant(QMetaType(QMetaType::QString)), "0.00"}, {"12.5", "12.50"}, {3, "3.00"}})
        EXPECT_EQ(PriceBoxText(price), shown) << price.toString().toStdString();

    LookupList orders(3);
    orders.appendRow({QStringLiteral(" 7 "), QStringLiteral("2026-11-30"), QStringLiteral("SUP7")});
    orders.appendRow({QStringLiteral("none"), QVariant(), QVariant()});
    orders.appendRow({12, QVariant(), QStringLiteral("SUP12")});
    orders.appendRow({7, QVariant(), QStringLiteral("later")});
    // Both sides are compared as trimmed whole numbers: " 012" finds 12 at index 2, but "12.0"
    // finds nothing. Order 7 is listed twice and the first, index 0, wins. The "none" entry is
    // passed over without failing.
    for (const auto &[typed, at] : QList<QPair<QString, std::optional<int>>>{
             {"7", 0}, {" 012", 2}, {"12.0", std::nullopt}, {"99", std::nullopt}, {"", std::nullopt}})
        EXPECT_EQ(FindOrder(orders, typed), at) << typed.toStdString();
}

TEST_F(QuantityLines, TheMakerAndModelListsHoldEachEntryOnceInAlphabeticalOrder)
{
    auto row = [](const QVariant &maker, const QVariant &model) {
        return QVariantMap{{QStringLiteral("Manufacturer"), maker}, {QStringLiteral("Model_No"), model}};
    };
    // Entries are trimmed and null ones dropped, so " Beta " is listed as Beta and alpha has no
    // models.
    const QList<QVariantMap> rows = {
        row(QStringLiteral("acme"), QStringLiteral("x2")), row(QStringLiteral(" Beta "), QStringLiteral("b1")),
        row(QVariant(), QStringLiteral("orphan")),         row(QStringLiteral("ACME"), QStringLiteral("y1")),
        row(QStringLiteral("acme "), QStringLiteral(" X1 ")), row(QStringLiteral("alpha"), QVariant()),
        row(QStringLiteral("acme"), QStringLiteral("x2")), row(QStringLiteral("acme"), QVariant()),
    };
    // Sorting ignores case but duplicates are judged with it, so acme and ACME both stay.
    EXPECT_EQ(MakersOf(rows), (QStringList{"acme", "ACME", "alpha", "Beta"}));
    // The maker is trimmed but matched by case: y1 belongs to ACME and is left out, while X1 comes
    // from the row with "acme ".
    EXPECT_EQ(ModelsOf(rows, QStringLiteral(" acme")), (QStringList{"X1", "x2"}));
    EXPECT_EQ(ModelsOf(rows, QStringLiteral("Beta")), QStringList{"b1"});
    EXPECT_TRUE(ModelsOf(rows, QStringLiteral("alpha")).isEmpty());
}
