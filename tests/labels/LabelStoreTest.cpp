/*
 * Checks how label designs are stored in Global_Constants and read back, how typed millimetres
 * become twips, and how barcode numbers are issued. Many tests save a variant of ShelfDesign() and
 * compare the whole table with kShelfRows, so a stray, doubled or reordered row fails as well as a
 * wrong value. That comparison needs the table to be empty when the test starts. A connection from
 * secondWorkstation() plays another computer working on the same data.
 */
#include "LabelFixture.h"
#include "data/AppError.h"
#include "labels/LabelSheet.h"
#include "support/TestDatabase.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace Labels;

namespace {

// Changes the default locale of the whole program until the end of the block, so a failed
// assertion that leaves the test early still restores it.
class LocaleScope {
public:
    // The member is initialised before the body runs, so it holds the locale in force before
    // setDefault().
    explicit LocaleScope(const QLocale &l) : m_saved(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

class LabelStoreTest : public DatabaseTest {};

} // namespace

TEST_F(LabelStoreTest, ShelfWritesItsRowsInOrderAndASecondSaveOnlyOverwrites)
{
    SaveTemplate(ShelfDesign());
    EXPECT_EQ(AllSettingRows(), kShelfRows);

    // One coordinate of each field moves, so just entries 3 and 7 may differ. A save that added
    // rows instead of overwriting them would make the list longer than 14.
    Design moved = ShelfDesign();
    moved.fields[0].x = 300;
    moved.fields[1].y = -45;
    SaveTemplate(moved);
    QStringList expected = kShelfRows;
    expected[3] = QStringLiteral("SHELF|BarcodeX|300");
    expected[7] = QStringLiteral("SHELF|Stock CodeY|-45");
    EXPECT_EQ(AllSettingRows(), expected);

    const auto read = ReadTemplate(QStringLiteral("shelf"));  // names match without letter case
    ASSERT_TRUE(read);
    EXPECT_EQ(read->sizeText, kL7654);
    ASSERT_EQ(read->fields.size(), 2);
    EXPECT_EQ(read->fields[1].name, QStringLiteral("Stock Code"));
    // A position is read back as optional text; a missing one becomes empty here and fails the
    // comparison.
    EXPECT_EQ(read->fields[1].y.value_or(QString()), QStringLiteral("-45"));
    EXPECT_EQ(TemplateNames(), QStringList{QStringLiteral("SHELF")});
}

TEST_F(LabelStoreTest, ASecondTemplateOfTheSizeOverwritesItsLayoutAndRemovedFieldsGo)
{
    SaveTemplate(ShelfDesign());
    Design bin = ShelfDesign();
    bin.name = QStringLiteral("BIN");
    bin.leftOffset = QStringLiteral("7");
    bin.fields = {{QStringLiteral("Manufacturer"), 10, 20}};
    SaveTemplate(bin);
    // The layout belongs to the sheet size, not to the template, so BIN's 7 mm replaces SHELF's 5
    // mm: 7 x 56.7 = 396.90.
    EXPECT_EQ(ReadSheetLayout(kL7654).value(QStringLiteral("BorderX")), QStringLiteral("396.90"));
    EXPECT_EQ(AllSettingRows().filter(QStringLiteral("|BorderX|")).size(), 1);

    Design shelf = ShelfDesign();
    shelf.fields.removeLast();  // "Stock Code" taken off
    SaveTemplate(shelf);
    const QStringList rows = AllSettingRows();
    // The search covers Name and Value alike: the field's own row has "Stock Code" as its value,
    // its position rows have it within their names.
    EXPECT_TRUE(rows.filter(QStringLiteral("Stock Code")).isEmpty());
    EXPECT_EQ(ReadTemplate(QStringLiteral("SHELF"))->fields.size(), 1);
    EXPECT_EQ(ReadTemplate(QStringLiteral("BIN"))->fields.size(), 1);

    DeleteTemplate(QStringLiteral("SHELF"));
    EXPECT_FALSE(ReadTemplate(QStringLiteral("SHELF")));
    // The name stands in the Name column of some rows and in the Type column of others, and both
    // kinds must go.
    EXPECT_TRUE(AllSettingRows().filter(QStringLiteral("SHELF")).isEmpty());
    EXPECT_EQ(TemplateNames(), QStringList{QStringLiteral("BIN")});
    EXPECT_EQ(ReadSheetLayout(kL7654).size(), 6);  // the size's layout stays
}

TEST(LabelNumbers, TextsBecomeTwipsAndMillimetres)
{
    // Halves go to the even neighbour: 283.50 becomes 284, 3600.5 becomes 3600 and -12.5 becomes
    // -12. A comma is read as a decimal point, and text that is no number gives no value rather
    // than zero.
    struct Whole {
        const char *text;
        std::optional<qint64> twips;
    };
    for (const Whole &c : {Whole{"283.50", 284}, Whole{"708.75", 709}, Whole{"3600.5", 3600}, Whole{"3601.5", 3602},
                           Whole{"1445,9", 1446}, Whole{"-12.5", -12}, Whole{"120", 120}, Whole{"", std::nullopt},
                           Whole{"abc", std::nullopt}, Whole{"1.2.3", std::nullopt}})
        EXPECT_EQ(WholeTwips(QString::fromLatin1(c.text)), c.twips) << c.text;

    // The factor is 56.7 twips a millimetre, and the result keeps a fixed number of decimals: 25.5
    // mm is 1445.85, written with one decimal as 1445.9. Zero and negative offsets are converted
    // too.
    struct Mm {
        const char *mm;
        int decimals;
        const char *text;
    };
    for (const Mm &c : {Mm{"5", 2, "283.50"}, Mm{"12.5", 2, "708.75"}, Mm{"12,5", 2, "708.75"}, Mm{"25.5", 1, "1445.9"},
                        Mm{"45.7", 1, "2591.2"}, Mm{"0", 2, "0.00"}, Mm{"-1", 2, "-56.70"}})
        EXPECT_EQ(MmToTwipsText(QString::fromLatin1(c.mm), c.decimals).value_or(QString()), QString::fromLatin1(c.text)) << c.mm;
    EXPECT_EQ(MmToWholeTwips(QStringLiteral("63.5")), 3600);  // 3600.45
    EXPECT_EQ(MmToWholeTwips(QStringLiteral("33.9")), 1922);
    EXPECT_EQ(MmToWholeTwips(QStringLiteral("5")), 284);      // 283.5, the even neighbour
    // One decimal hides the rounding to whole twips: 284 / 56.7 is about 5.009, shown as 5.0, so 5
    // mm survives the way there and back.
    EXPECT_EQ(TwipsToMmText(284), QStringLiteral("5.0"));
    EXPECT_EQ(TwipsToMmText(709), QStringLiteral("12.5"));
    // A count is a whole number from 1 up. Spaces around it are dropped, but a space inside
    // refuses it, so "3 4" is not taken for 34.
    for (const char *bad : {"2.5", "0", "-1", "", "x", "3 4"}) EXPECT_FALSE(WholeCount(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(WholeCount(QStringLiteral(" 27 ")), 27);
}

TEST_F(LabelStoreTest, NumbersAreWrittenWithAPointUnderADecimalCommaLocale)
{
    {
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
        Design d = ShelfDesign();
        d.topOffset = QStringLiteral("12,5");  // typed the local way
        SaveTemplate(d);
    }
    EXPECT_EQ(AllSettingRows(), kShelfRows);
    LocaleScope french(QLocale(QLocale::French, QLocale::France));
    const auto layout = ReadSheetLayout(kL7654);
    EXPECT_EQ(WholeTwips(layout.value(QStringLiteral("BorderY"))), 709);
    SetSetting(kL7654, QStringLiteral("BorderX"), QStringLiteral("283,50"));  // an older row with a comma
    // 283,50 is read as 283.5 and rounds to the even 284, the same as the text with a point.
    EXPECT_EQ(StockSheet::ReadGeometry(kL7654).left, 284);
}

TEST_F(LabelStoreTest, ReservedNamesAndBadNumbersAreRefusedAndWriteNothing)
{
    // A template's name becomes the Type of its position rows, so a name that is already a Type,
    // such as Template or a sheet size, would mix its rows with others. The changed letter case
    // shows that the match ignores it.
    for (const char *name : {"Tax_Code", "payment", "CARD", "Currency", "credit_term", "Surcharge", "SageODBC",
                             "intermec", "Maintenance", "Template", "labelsize", "LabelField",
                             "avery l7654 45.7 x 25.5mm", "Avery L4731REV 25.4 x 10mm", "", "   "}) {
        Design d = ShelfDesign();
        d.name = QString::fromLatin1(name);
        EXPECT_FALSE(NameRefusal(d.name).isEmpty()) << name;
        // SaveTemplate() has to refuse by itself, even when the caller did not ask NameRefusal()
        // first.
        EXPECT_THROW(SaveTemplate(d), AppError) << name;
    }
    struct Bad {
        const char *left, *across, *down;
    };
    // Each case breaks one value: an offset that is no number, then a count that is a fraction,
    // zero or empty.
    for (const Bad &b : {Bad{"x", "4", "10"}, Bad{"5", "2.5", "10"}, Bad{"5", "4", "0"}, Bad{"5", "", "10"}}) {
        Design d = ShelfDesign();
        d.leftOffset = QString::fromLatin1(b.left);
        d.across = QString::fromLatin1(b.across);
        d.down = QString::fromLatin1(b.down);
        EXPECT_FALSE(DesignRefusal(d).isEmpty()) << b.left << b.across << b.down;
        EXPECT_THROW(SaveTemplate(d), AppError);
    }
    EXPECT_TRUE(AllSettingRows().isEmpty());
}

TEST_F(LabelStoreTest, ASaveFailingHalfWayLeavesTheTableAsItWas)
{
    SaveTemplate(ShelfDesign());
    // The trigger fires on updates, not on inserts, so SHELF has to be saved once beforehand for
    // the next save to reach it.
    Db::Exec(QStringLiteral("CREATE TEMP TRIGGER fail_layout BEFORE UPDATE ON Global_Constants WHEN NEW.Name = 'Width' "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    Design d = ShelfDesign();
    // A new field, a moved field and a changed border: none of the three may remain once the Width
    // row fails.
    d.fields.append({QStringLiteral("Manufacturer"), 1, 2});
    d.fields[0].x = 999;
    d.leftOffset = QStringLiteral("9");
    EXPECT_THROW(SaveTemplate(d), AppError);
    EXPECT_EQ(AllSettingRows(), kShelfRows);
}

TEST_F(LabelStoreTest, TwoWorkstationsSavingShelfLeaveOneSetOfRows)
{
    QSqlDatabase second = secondWorkstation();
    SaveTemplate(ShelfDesign());
    // The second connection has to find the rows of the first and overwrite them; plain inserts
    // would leave 28 rows.
    SaveTemplate(ShelfDesign(), second);
    EXPECT_EQ(AllSettingRows(), kShelfRows);
    // Inside a caller's transaction the save nests and still leaves one set.
    {
        // SQLite refuses a second BEGIN on a connection already in a transaction, so the save has
        // to work within this one. The first connection sees the result after hold.commit().
        Db::TransactionGuard hold(second);
        Design d = ShelfDesign();
        d.fields[0].x = 1;
        SaveTemplate(d, second);
        hold.commit();
    }
    // BarcodeX is now 1, so the number of rows is compared, not their text.
    EXPECT_EQ(AllSettingRows().size(), kShelfRows.size());
}

TEST_F(LabelStoreTest, TheLabelPrinterSettingReadsTheFirstRowInAnyCase)
{
    // With no row at all the setting counts as off.
    EXPECT_FALSE(OstrevanBas::IsIntermecPrinter());
    for (const char *value : {"TRUE", "FALSE", "True", "yes"}) {
        Db::Exec(QStringLiteral("DELETE FROM Global_Constants"));
        Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', '', ?)"),
                 {QString::fromLatin1(value)});
        EXPECT_EQ(OstrevanBas::IsIntermecPrinter(), QString::fromLatin1(value).toUpper() == QLatin1String("TRUE")) << value;
    }
    // Two rows: the first by rowid counts.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants"));
    // Row 'a' gets the lower rowid, so its FALSE decides; a search for any TRUE row would answer
    // wrongly.
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'a', 'FALSE'), "
                            "('Intermec', 'b', 'TRUE')"));
    EXPECT_FALSE(OstrevanBas::IsIntermecPrinter());
}

TEST_F(LabelStoreTest, IssuedNumbersAreThisCallsOwnUnderASharedTag)
{
    // The tag is the number 57 followed by hour, minute and second. A barcode number is day, month
    // and the row id in hex: 14, 03 and 6700 = 1A2C.
    EXPECT_EQ(MakeTag(57, QTime(14, 30, 59)), QStringLiteral("57143059"));
    EXPECT_EQ(BarcodeNumber(QDate(2026, 3, 14), 6700), QStringLiteral("14031A2C"));
    QSqlDatabase second = secondWorkstation();
    const QDate day(2026, 3, 14);
    // Both calls use the same tag, so rows looked up by tag alone would give the second call five
    // numbers instead of its own three.
    const auto theirs = IssueBarcodeNumbers(2, QStringLiteral("57143059"), day, second);
    const auto ours = IssueBarcodeNumbers(3, QStringLiteral("57143059"), day);
    ASSERT_EQ(ours.size(), 3);
    for (const IssuedBarcode &b : ours) {
        EXPECT_EQ(b.number, BarcodeNumber(day, b.id));
        for (const IssuedBarcode &t : theirs) EXPECT_NE(b.id, t.id);
    }
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(DISTINCT Barcode) FROM barcode WHERE Time = '57143059'")).toInt(), 5);
}
