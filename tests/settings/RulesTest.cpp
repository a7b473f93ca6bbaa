// Rules of the settings window that need no database.
#include "data/AppError.h"
#include "settings/DataMisc.h"
#include "settings/FinanceAdmin.h"
#include "settings/Layout.h"
#include "settings/ProductAdmin.h"
#include "settings/Rights.h"

#include <gtest/gtest.h>

using namespace Settings;

namespace {
// Starts with every box clear and ticks the given ones. The numbers are box indexes, not bit
// values, and are not range-checked here.
RightTicks Ticks(std::initializer_list<int> indexes)
{
    RightTicks t{};
    for (int i : indexes) t[i] = true;
    return t;
}
} // namespace

// The bits run against the box order: box 0 is worth 4096, box 3 is 512 and box 11 is 1, which
// makes 4609. A mask is stored with the user, so changing a box's bit would change the rights of
// existing users.
TEST(SettingsRights, MaskRoundTrip)
{
    // Customers, Sales, Despatch
    EXPECT_EQ(MaskFromTicks(Ticks({0, 3, 11})), 4609);
    EXPECT_EQ(TicksFromMask(4609), Ticks({0, 3, 11}));
    RightTicks all;
    all.fill(true);
    EXPECT_EQ(MaskFromTicks(all), 8191);
    EXPECT_EQ(TicksFromMask(8191), all);
    EXPECT_EQ(MaskFromTicks(RightTicks{}), 0);
    EXPECT_EQ(TicksFromMask(0), RightTicks{});
    // A negative mask grants nothing, although its low bits are set in two's complement.
    EXPECT_EQ(TicksFromMask(-5), RightTicks{});
    // Invoices is box 12 but sits between Sales and Purchases.
    EXPECT_EQ(MaskFromTicks(Ticks({12})), 256);
    // Beyond the thirteen bits "Customers" stays clear, the rest show.
    EXPECT_EQ(TicksFromMask(8192 + 512 + 1), Ticks({3, 11}));
    // Covers every combination of the thirteen rights. ASSERT stops at the first mismatch instead
    // of reporting thousands.
    for (int mask = 0; mask <= 8191; ++mask) ASSERT_EQ(MaskFromTicks(TicksFromMask(mask)), mask);
}

TEST(SettingsLayout, PageSizes)
{
    const struct { int page; int w, h; } sizes[] = {
        {1, 5635, 6165}, {2, 11635, 7125}, {3, 6595, 8085}, {4, 5755, 9405},
        {5, 5995, 7965}, {6, 5635, 7485}, {7, 5635, 7485},
    };
    for (const auto &s : sizes) EXPECT_EQ(PageWindowSize(s.page), QSize(s.w, s.h)) << s.page;
    EXPECT_EQ(LoadedWindowSize(), QSize(5635, 6165));
    // The rule follows the toolbar's real height.
    EXPECT_EQ(PageWindowSize(5, 600), QSize(5995, 7785));
    // Pages run from 1 to 7; these are the nearest numbers outside on either side.
    EXPECT_THROW(PageWindowSize(0), AppError);
    EXPECT_THROW(PageWindowSize(8), AppError);
    const ProductFrameLayout grades = ProductFrameSize(2);
    EXPECT_EQ(grades.tabHeight, 2735);
    EXPECT_EQ(grades.closeTop, 2235);
    // The window height is built on the tab height: 2735 + 780 + 600 = 4115.
    EXPECT_EQ(grades.windowHeight, 2735 + 780 + 600);
}

// The longer side becomes 3975 and the other keeps the proportion, with the fraction dropped: 2000
// * 3975 / 4000 = 1987.5 gives 1987. Smaller pictures are enlarged too. An empty size has no side
// to divide by and stays empty.
TEST(SettingsLayout, ScaleToFit)
{
    EXPECT_EQ(ScaleToFit(QSize(4000, 2000)), QSize(3975, 1987));
    EXPECT_EQ(ScaleToFit(QSize(2000, 4000)), QSize(1987, 3975));
    EXPECT_EQ(ScaleToFit(QSize(1000, 1000)), QSize(3975, 3975));
    EXPECT_EQ(ScaleToFit(QSize(0, 0)), QSize(0, 0));
}

// The next code is one above the highest number in use, and gaps are left open. Numbers are
// compared as numbers, so T10 beats T2 and gives T11. Entries such as X do not count, a lower-case
// t does, and an empty list starts at T0.
TEST(SettingsFinance, NextTaxCode)
{
    const struct { QStringList codes; const char *next; } cases[] = {
        {{}, "T0"},
        {{"T0"}, "T1"},
        {{"T0", "T1", "T2", "T3"}, "T4"},
        {{"T1", "T2", "T3"}, "T4"},
        {{"T0", "T1", "T3"}, "T4"},  // T2 removed from the middle
        {{"T1", "T2"}, "T3"},
        {{"T10", "T2"}, "T11"},
        {{"X", "t4"}, "T5"},
    };
    for (const auto &c : cases) EXPECT_EQ(NextTaxCode(c.codes), QString::fromLatin1(c.next)) << c.codes.join(',').toStdString();
}

TEST(SettingsFinance, ApplyChecksBeforeWriting)
{
    // The percentage is the lenient one: empty or plain text passes, but a number with letters
    // after it is refused. The surcharge must be a plain decimal, so even an empty box or an
    // exponent fails.
    const struct { const char *surcharge, *percent; ApplyCheck check; } cases[] = {
        {"2.5", "0", ApplyCheck::Ok},
        {"0", "", ApplyCheck::Ok},
        {"0", "abc", ApplyCheck::Ok},  // reads as 0: prices stay
        {"0", "-10", ApplyCheck::Ok},
        {"0", "10abc", ApplyCheck::PercentNotNumeric},
        {"", "10", ApplyCheck::SurchargeNotNumeric},
        {"x", "10", ApplyCheck::SurchargeNotNumeric},
        {"1e1", "0", ApplyCheck::SurchargeNotNumeric},  // money needs a plain decimal
        {"0", " 1,000.5 ", ApplyCheck::Ok},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckFinanceApply(QString::fromLatin1(c.surcharge), QString::fromLatin1(c.percent)), c.check)
            << c.surcharge << " / " << c.percent;
}

// Categories, grades and conditions go to upper case and attributes to lower case, while
// sub-categories keep the case as typed.
TEST(SettingsProduct, CaseRules)
{
    EXPECT_EQ(ProductEntryCase(ProductKind::Category, QStringLiteral("laptops")), QStringLiteral("LAPTOPS"));
    EXPECT_EQ(ProductEntryCase(ProductKind::Grade, QStringLiteral("a")), QStringLiteral("A"));
    EXPECT_EQ(ProductEntryCase(ProductKind::Condition, QStringLiteral("faulty")), QStringLiteral("FAULTY"));
    EXPECT_EQ(ProductEntryCase(ProductKind::Attribute, QStringLiteral("CPU Speed")), QStringLiteral("cpu speed"));
    EXPECT_EQ(ProductEntryCase(ProductKind::SubCategory, QStringLiteral("Slim Line")), QStringLiteral("Slim Line"));
}

TEST(SettingsData, DataSourceNameIsQuoted)
{
    // An accepted name comes back unchanged, with nothing added around it even when it contains a
    // space.
    EXPECT_EQ(DataSourceConnectString(QStringLiteral("SageLine50")), QStringLiteral("SageLine50"));
    EXPECT_EQ(DataSourceConnectString(QStringLiteral("Acc Ledger")), QStringLiteral("Acc Ledger"));
    EXPECT_EQ(DataSourceNameRefusal(QStringLiteral("a}b")), QStringLiteral("The Sage ODBC name cannot contain }"));
    // A semicolon or equals sign would be read as further keywords in an ODBC connect string. The
    // .dsn ending is refused in either case. The check, the builder and the message must agree on
    // each name.
    for (const char *bad : {"x;UID=admin", "DRIVER=SQLite3", "x;driver=y", "Server=host", "ledger.DSN", "c:\\a.dsn", "{x"}) {
        EXPECT_FALSE(IsValidDataSourceName(QString::fromLatin1(bad))) << bad;
        EXPECT_THROW(DataSourceConnectString(QString::fromLatin1(bad)), AppError) << bad;
        EXPECT_EQ(DataSourceNameRefusal(QString::fromLatin1(bad)), QStringLiteral("The Sage ODBC name cannot contain ;, {, = or .dsn"));
    }
    // A name of blanks only passes the check.
    EXPECT_TRUE(IsValidDataSourceName(QStringLiteral("   ")));
}
