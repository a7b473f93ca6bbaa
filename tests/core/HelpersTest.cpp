#include "data/AppError.h"
#include "core/Helpers.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/GridHelpers.h"
#include "support/ScriptedSeams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace OstrevanBas;

namespace {

// A grid with header labels and rows of cell texts.
std::unique_ptr<QTableWidget> makeGrid(const QStringList &headers, const QList<QStringList> &rows)
{
    auto grid = std::make_unique<QTableWidget>(int(rows.size()), int(headers.size()));
    grid->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    return grid;
}

QStringList column(QTableWidget *grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, c)->text();
    return out;
}

QString header(QTableWidget *grid, int c) { return grid->horizontalHeaderItem(c)->text(); }

} // namespace

TEST(TextCleaners, StripCharacters)
{
    EXPECT_EQ(StripQuotes(QStringLiteral("O'Brien \"A/B\" Ltd")), QStringLiteral("OBrien AB Ltd"));
    EXPECT_EQ(StripQuotes(QString()), QString());
    EXPECT_EQ(StripQuotes(QStringLiteral("plain, text")), QStringLiteral("plain, text"));
    EXPECT_EQ(StripCommas(QStringLiteral("1,234,5 a,b")), QStringLiteral("12345 ab"));
    EXPECT_EQ(SpacesToUnderscores(QStringLiteral(" a b  c")), QStringLiteral("_a_b__c"));
    const QString longText(40000, QLatin1Char('x'));
    EXPECT_EQ(StripQuotes(longText).size(), 40000);
}

TEST(FileExists, OnlyNormalFilesCount)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto touch = [&](const QString &name) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    touch(QStringLiteral("logo.dat"));
    touch(QStringLiteral(".hidden"));
    QDir(dir.path()).mkdir(QStringLiteral("image"));

    struct Case { QString path; bool expected; };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("logo.dat")), true},
        {dir.filePath(QStringLiteral("missing.dat")), false},
        {dir.filePath(QStringLiteral("image")), false},
        {dir.filePath(QStringLiteral("image")) + QLatin1Char('/'), false},
        {dir.filePath(QStringLiteral(".hidden")), false},
        {dir.filePath(QStringLiteral("*.dat")), true},
        {dir.filePath(QStringLiteral("l?go.*")), true},
        {dir.filePath(QStringLiteral("*.txt")), false},
        {dir.filePath(QStringLiteral(".hid*")), false},
        {dir.filePath(QStringLiteral("ima*")), false},
        {QString(), false},
    };
    for (const auto &c : cases) EXPECT_EQ(FileExists(c.path), c.expected) << c.path.toStdString();
}

TEST(NumberFromText, AcceptsThousandsSeparators)
{
    EXPECT_EQ(NumberFromText(QStringLiteral("1,234.50")), 1234.5);
    EXPECT_EQ(NumberFromText(QStringLiteral(" -10 ")), -10.0);
    EXPECT_FALSE(NumberFromText(QStringLiteral("B10")));
    EXPECT_FALSE(NumberFromText(QString()));
}

TEST(ColWidthsTwips, SharesTheWidth)
{
    using W = QMap<int, int>;
    struct Case { const char *what; int cols, a; float sa; int b; float sb; int hidden; W expected; };
    const Case cases[] = {
        {"even", 4, 0, 0, 0, 0, 0, W{{0, 2220}, {1, 2220}, {2, 2220}, {3, 2220}}},
        {"first wide", 4, 2, 0.5f, 0, 0, 0, W{{0, 1460}, {1, 4470}, {2, 1460}, {3, 1460}}},
        {"hidden last", 5, 0, 0, 0, 0, 5, W{{0, 2220}, {1, 2220}, {2, 2220}, {3, 2220}, {4, 7}}},
        {"two wide", 4, 1, 0.25f, 4, 0.25f, 0, W{{0, 2220}, {1, 2230}, {2, 2230}, {3, 2220}}},
        {"a wins when a = b", 3, 2, 0.5f, 2, 0.25f, 0, W{{0, 2260}, {1, 4470}, {2, 2260}}},
        {"one column shared as two", 1, 0, 0, 0, 0, 0, W{{0, 4470}}},
        {"negative first sets only the hidden", 3, -1, 0.5f, 0, 0, 3, W{{2, 7}}},
        {"negative second", 3, 1, 0.5f, -1, 0.5f, 0, W{}},
        // the hidden column keeps its 7 twips and the last column takes its place in the share
        {"hidden in the middle", 3, 0, 0, 0, 0, 2, W{{0, 4470}, {1, 7}, {2, 4470}}},
    };
    for (const auto &c : cases) EXPECT_EQ(ColWidthsTwips(9000, c.cols, c.a, c.sa, c.b, c.sb, c.hidden), c.expected) << c.what;

    // (9001 - 0) / 2 - 30 = 4470.5 goes down to 4470; 9003 / 2 - 30 = 4471.5 goes up to 4472
    EXPECT_EQ(ColWidthsTwips(9001, 2, 0, 0, 0, 0, 0).value(0), 4470);
    EXPECT_EQ(ColWidthsTwips(9003, 2, 0, 0, 0, 0, 0).value(0), 4472);

    try {
        ColWidthsTwips(9000, 2, 1, 0.5f, 2, 0.5f, 0);
        ADD_FAILURE() << "two wide columns on two columns must fail";
    } catch (const AppError &e) {
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_THROW(ColWidthsTwips(9000, 2, 1, 100.0f, 0, 0, 0), AppError); // beyond 16 bits
}

TEST(SetColWidths, AppliesPixels)
{
    auto grid = makeGrid({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                          QStringLiteral("ID")},
                         {});
    grid->resize(600, 200); // 9000 twips
    SetColWidths(grid.get(), 2, 0.5f, 0, 0, 5);
    EXPECT_EQ(grid->columnWidth(1), 298); // 4470 twips
    EXPECT_EQ(grid->columnWidth(0), 97);  // (9000 - 4470) / 3 - 50 = 1460 twips
    EXPECT_EQ(grid->columnWidth(4), 0);   // 7 twips
}

TEST(SetColWidths, ColumnsShowTheirHeadersWholeButTheHiddenOne)
{
    auto grid = makeGrid({QStringLiteral("Multi_Item"), QStringLiteral("Cosmetic_Damage"), QStringLiteral("Account_Name"),
                          QStringLiteral("ID")},
                         {});
    grid->resize(150, 200); // shares far narrower than the headers
    SetColWidths(grid.get(), 0, 0, 0, 0, 4);
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << c;
    EXPECT_EQ(grid->columnWidth(3), 0);
    // A share meant to hide a column leaves it hidden, not cut.
    SetColWidths(grid.get(), 1, 0.003f, 0, 0, 4);
    EXPECT_LT(grid->columnWidth(0), 2);
    EXPECT_GE(grid->columnWidth(1), grid->horizontalHeader()->sectionSizeHint(1));
}

TEST(SetColWidths, AShareOfAlmostNoWidthKeepsItsColumnHiddenAtAnyWidth)
{
    auto grid = makeGrid({QStringLiteral("Model_Name"), QStringLiteral("Multi_Item"), QStringLiteral("Status")}, {});
    for (const int width : {150, 1280, 1900}) {
        grid->resize(width, 200);
        SetColWidths(grid.get(), 1, 0.42f, 2, 0.003f, 0);
        EXPECT_TRUE(grid->isColumnHidden(1)) << width;
        for (const int c : {0, 2}) {
            EXPECT_FALSE(grid->isColumnHidden(c)) << width;
            EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)) << width;
        }
    }
    // Given a share that shows it, the same column comes back.
    SetColWidths(grid.get(), 2, 0.42f, 0, 0, 0);
    EXPECT_FALSE(grid->isColumnHidden(1));
    EXPECT_GE(grid->columnWidth(1), grid->horizontalHeader()->sectionSizeHint(1));
}

TEST(SortGrid, ClicksMarkAndSort)
{
    auto grid = makeGrid({QStringLiteral("Name"), QStringLiteral("Qty")},
                         {{QStringLiteral("b"), QStringLiteral("10")},
                          {QStringLiteral("C"), QStringLiteral("9")},
                          {QStringLiteral("a"), QStringLiteral("1,200.50")},
                          {QStringLiteral("B"), QStringLiteral("2")}});
    int sorted = -1;
    bool asc = false;

    SortGrid(grid.get(), 0, sorted, asc);
    EXPECT_EQ(header(grid.get(), 0), QStringLiteral("> Name"));
    EXPECT_EQ(sorted, 0);
    EXPECT_TRUE(asc);
    EXPECT_EQ(column(grid.get(), 0), QStringList({"B", "C", "a", "b"})); // letter case counts
    EXPECT_EQ(column(grid.get(), 1), QStringList({"2", "9", "1,200.50", "10"})); // rows move whole

    SortGrid(grid.get(), 0, sorted, asc);
    EXPECT_EQ(header(grid.get(), 0), QStringLiteral("< Name"));
    EXPECT_FALSE(asc);
    EXPECT_EQ(column(grid.get(), 0), QStringList({"b", "a", "C", "B"}));

    SortGrid(grid.get(), 0, sorted, asc);
    EXPECT_EQ(header(grid.get(), 0), QStringLiteral("> Name"));
    EXPECT_TRUE(asc);

    SortGrid(grid.get(), 1, sorted, asc);
    EXPECT_EQ(header(grid.get(), 0), QStringLiteral("Name"));
    EXPECT_EQ(header(grid.get(), 1), QStringLiteral("> Qty"));
    EXPECT_EQ(sorted, 1);
    EXPECT_TRUE(asc);
    EXPECT_EQ(column(grid.get(), 1), QStringList({"2", "9", "10", "1,200.50"})); // numeric: first cell is 2
}

TEST(SortGrid, TextWhenFirstCellIsNotANumberAndNothingWithoutRows)
{
    auto grid = makeGrid({QStringLiteral("Code")},
                         {{QStringLiteral("B9")}, {QStringLiteral("B10")}, {QStringLiteral("10")}});
    int sorted = -1;
    bool asc = false;
    SortGrid(grid.get(), 0, sorted, asc);
    EXPECT_EQ(column(grid.get(), 0), QStringList({"10", "B10", "B9"}));

    auto empty = makeGrid({QStringLiteral("Code")}, {});
    sorted = 3;
    asc = false;
    SortGrid(empty.get(), 0, sorted, asc);
    EXPECT_EQ(sorted, 3);
    EXPECT_FALSE(asc);
    EXPECT_EQ(header(empty.get(), 0), QStringLiteral("Code"));
}

TEST(FormatMoneyColumn, FormatsNumbersOnly)
{
    auto grid = makeGrid({QStringLiteral("Item"), QStringLiteral("Price")},
                         {{QStringLiteral("12.5"), QStringLiteral("12.5")},
                          {QStringLiteral("x"), QStringLiteral("N/A")},
                          {QStringLiteral("y"), QString()},
                          {QStringLiteral("z"), QStringLiteral("1234567.125")}});
    FormatMoneyColumn(grid.get(), 1);
    EXPECT_EQ(column(grid.get(), 1), QStringList({"12.50", "N/A", "", "1,234,567.13"}));
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("12.5"));

    auto empty = makeGrid({QStringLiteral("Price")}, {});
    FormatMoneyColumn(empty.get(), 0);
    EXPECT_EQ(empty->rowCount(), 0);
}

TEST(WindowLock, ReleasesOnEveryWayOut)
{
    QWidget w;
    try {
        WindowLock lock(&w);
        HourGlass busy;
        EXPECT_FALSE(w.updatesEnabled());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        throw AppError(5, QStringLiteral("fails"));
    } catch (const AppError &) {
    }
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QWidget other;
    LockWindow(&w);
    LockWindow(&other); // one locked window at a time
    EXPECT_TRUE(w.updatesEnabled());
    EXPECT_FALSE(other.updatesEnabled());
    UnlockWindow();
    EXPECT_TRUE(other.updatesEnabled());
}

TEST(ReportError, ShowsTheCommonBox)
{
    ScopedSeams seams;
    ReportError(QStringLiteral("OstrevanBas"), QStringLiteral("GetStock"), 94, QStringLiteral("Invalid use of Null"));
    ReportError(QStringLiteral("frmOptions"), QStringLiteral("cbtOK"), -2147467259, QStringLiteral("Refused"));
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_EQ(seams->messages[0].text, QStringLiteral("Error in OstrevanBas.GetStock : 94 : Invalid use of Null"));
    EXPECT_EQ(seams->messages[0].buttons, Seams::Buttons::OK);
    EXPECT_EQ(seams->messages[0].icon, Seams::Icon::None);
    EXPECT_EQ(seams->messages[0].title, QStringLiteral("Ostrevan"));
    EXPECT_EQ(seams->messages[1].text, QStringLiteral("Error in frmOptions.cbtOK : -2147467259 : Refused"));
}

TEST(WindowLock, AGridFilledInsideAFrozenWindowPaintsAgainAfterwards)
{
    QWidget window;
    auto *grid = new QTableWidget(&window);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("frozen-fill"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT 1 AS Return_No")));
        WindowLock outer(&window);
        FillGridFromQuery(grid, q);
        { WindowLock inner(grid); }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("frozen-fill"));
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_TRUE(grid->updatesEnabled());
}

TEST(OfferedPrintFile, TheDocumentsOwnNameInTheLastFolder)
{
    const struct {
        const char *last, *document, *offered;
    } cases[] = {
        {"/out/Invoice 517.pdf", "Credit Note 1", "/out/Credit Note 1.pdf"},
        {"/out/Invoice 517.pdf", "Preview: A/B", "/out/Preview- A-B.pdf"},
        {"/out/Invoice 517.pdf", "", "/out/Invoice 517.pdf"},
        {"", "Credit Note 1", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Seams::OfferedPrintFile(QString::fromUtf8(c.last), QString::fromUtf8(c.document)), QString::fromUtf8(c.offered))
            << c.document;
}
