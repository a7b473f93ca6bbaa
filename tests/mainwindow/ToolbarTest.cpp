#include "MainMenuTestSupport.h"

#include "data/AppError.h"
#include "core/Lookups.h"
#include "core/ui/Forms.h"
#include "mainwindow/MainMenuBas.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>

using namespace OstrevanBas;

namespace {
// One sign-in with its expected result. The order of words matters, because it is compared as a
// list with the button texts.
struct ToolbarCase {
    int mask;
    QStringList words;
    bool canBookIn;
    bool canSell;
};
} // namespace

TEST_F(MainMenuTest, ToolbarFollowsTheRightsMask)
{
    const QStringList all = MainMenuBas::RightWords();
    // Higher bits come first: 512 + 32 + 2 gives Sales, Booking In, Item Check. The mask 8192 +
    // 4096 + 1 has three bits set but yields one button, so a set bit does not always bring one.
    // In -1 every bit is set, yet a negative mask grants nothing.
    const ToolbarCase cases[] = {
        {0, {}, false, false},
        {8191, all, true, true},
        {8192 + 4096 + 1, {"Despatch"}, false, false},
        {512 + 32 + 2, {"Sales", "Booking In", "Item Check"}, true, true},
        {-1, {}, false, false},
    };
    for (const ToolbarCase &c : cases) {
        SCOPED_TRACE(c.mask);
        signIn(QStringLiteral("ada"), false, c.mask);
        EXPECT_EQ(buttons(), c.words);
        EXPECT_EQ(CanBookIn, c.canBookIn);
        EXPECT_EQ(CanSell, c.canSell);
        // isHidden tells whether the bar itself was hidden, whatever the state of its parent
        // window; isVisible would also depend on the parent being shown.
        EXPECT_EQ(w->CoolBar1->isHidden(), c.words.isEmpty());
        EXPECT_TRUE(w->statusText().isEmpty());
        for (QAction *a : w->Toolbar1->actions()) {
            EXPECT_EQ(a->text(), a->objectName());
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    }
}

// Signing in again must clear flags as well as set them. 544 is 512 + 32, so the first user has
// both rights; the next two keep one each, and the flag of the missing right has to fall back to
// false.
TEST_F(MainMenuTest, RebuildReplacesTheButtonsAndFlagsOfTheLastUser)
{
    signIn(QStringLiteral("one"), false, 544);
    EXPECT_TRUE(CanBookIn);
    signIn(QStringLiteral("two"), false, 512);
    EXPECT_EQ(buttons(), QStringList{"Sales"});
    EXPECT_FALSE(CanBookIn);
    EXPECT_TRUE(CanSell);
    signIn(QStringLiteral("three"), false, 32);
    EXPECT_FALSE(CanSell);
    EXPECT_TRUE(CanBookIn);
}

// Positions count from 1, which leaves 0 free to mean that no image has this key.
TEST_F(MainMenuTest, ImageIndexIsThePositionOfTheKey)
{
    EXPECT_EQ(w->GetImageIndex(QStringLiteral("Customer")), 1);
    EXPECT_EQ(w->GetImageIndex(QStringLiteral("Despatch")), 13);
    EXPECT_EQ(w->GetImageIndex(QStringLiteral("barcode")), 14);
    EXPECT_EQ(w->GetImageIndex(QStringLiteral("customer")), 0); // letter case counts
    EXPECT_EQ(w->GetImageIndex(QStringLiteral("Nothing")), 0);
}

TEST_F(MainMenuTest, ButtonsOpenThroughTheOpenersAndSayWhenNothingIsBuilt)
{
    signIn(QStringLiteral("ada"), false, 8191);
    {
        RecordedOpener customer(QStringLiteral("Customer"));
        RecordedOpener itemCheck(QStringLiteral("Item Check"));
        button(QStringLiteral("Customer"))->trigger();
        button(QStringLiteral("Item Check"))->trigger();
        EXPECT_EQ(customer.calls.size(), 1);
        EXPECT_EQ(itemCheck.calls.size(), 1);
    }
    {
        const MissingOpener sales(QStringLiteral("Sales"));
        button(QStringLiteral("Sales"))->trigger();
        EXPECT_EQ(w->statusText(), QStringLiteral("Sales is not available yet."));
        EXPECT_TRUE(seams->messages.isEmpty());
    }

    // A failure is reported under the toolbar's name and the pointer is normal again.
    RecordedOpener failing(QStringLiteral("Despatch"), [] { throw AppError(91, QStringLiteral("Object not set")); });
    // The AppError thrown by the opener must be caught inside the toolbar's handler; the test has
    // no try block of its own.
    button(QStringLiteral("Despatch"))->trigger();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Error in MainMenuFrm.Toolbar1 : 91 : Object not set"));
    EXPECT_NE(w->cursor().shape(), Qt::WaitCursor);
}

TEST_F(MainMenuTest, ASecondContactsOpeningReplacesTheFirst)
{
    signIn(QStringLiteral("ada"), false, 8191);
    button(QStringLiteral("Customer"))->trigger();
    // Customer and Prospect share the form name ContactsFrm, so the name alone cannot tell the two
    // windows apart. The QPointer turns null when its window is destroyed, which shows that the
    // first one really went.
    QPointer<QWidget> first = Forms::Find(QStringLiteral("ContactsFrm"));
    ASSERT_NE(first, nullptr);
    button(QStringLiteral("Prospect"))->trigger();
    // A widget released with deleteLater lives until its DeferredDelete event is handled. No event
    // loop runs here, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    QWidget *second = Forms::Find(QStringLiteral("ContactsFrm"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Prospect"));
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(MainMenuTest, StockAndBookingInPopUpTheirMenus)
{
    signIn(QStringLiteral("ada"), false, 8191);
    QStringList shown;
    auto previous = Openers::PopupMenu;
    // The replacement records the menu's name instead of showing the menu.
    Openers::PopupMenu = [&shown](QMenu *menu, const QPoint &) { shown << menu->objectName(); };
    // Set to true beforehand so that the change shows: Stock leaves the flag alone, Booking In
    // clears it.
    BookForSalesOrder = true;
    button(QStringLiteral("Stock"))->trigger();
    EXPECT_TRUE(BookForSalesOrder);
    button(QStringLiteral("Booking In"))->trigger();
    EXPECT_FALSE(BookForSalesOrder);
    // The replacement holds a reference to the local list shown, so it must be taken out before
    // this test returns.
    Openers::PopupMenu = previous;
    EXPECT_EQ(shown, (QStringList{"stockPopupMnu", "mnuBookStockPop"}));

    RecordedOpener multi(QStringLiteral("Multiple Items"));
    RecordedOpener direct(QStringLiteral("Direct Items"));
    RecordedOpener single(QStringLiteral("Single Barcoded Item"));
    click("mnuMultiItems");
    click("mnuDirectItems");
    click("mnuSingleItem");
    EXPECT_EQ(multi.calls.size() + direct.calls.size() + single.calls.size(), 3);
}

TEST_F(MainMenuTest, StockPopupListsTheCategoriesAndOpensTheChosenOne)
{
    CategoryList.clear(1);
    for (const char *c : {"DESKTOPS", "LAPTOPS", "MONITORS"}) CategoryList.appendRow({QString::fromLatin1(c)});
    w->PopStockMenu();
    auto captions = [this] {
        QStringList out;
        for (QAction *a : w->menu(QStringLiteral("stockPopupMnu"))->actions()) out << a->text();
        return out;
    };
    EXPECT_EQ(captions(), (QStringList{"DESKTOPS", "LAPTOPS", "MONITORS"}));

    RecordedOpener stock(QStringLiteral("Stock"));
    w->menuItem(QStringLiteral("stockCategoryMnu(2)"))->trigger();
    w->menuItem(QStringLiteral("stockCategoryMnu(0)"))->trigger();
    // The opener receives the index of the category, not its caption: 2 for MONITORS, then 0 for
    // DESKTOPS.
    EXPECT_EQ(stock.calls, (QVariantList{2, 0}));

    // No categories: one item, without a caption.
    CategoryList.clear(1);
    CategoryList.appendRow({QString()});
    w->PopStockMenu();
    EXPECT_EQ(captions(), QStringList{QString()});
    w->menuItem(QStringLiteral("stockCategoryMnu(0)"))->trigger();
    EXPECT_EQ(stock.calls.size(), 3); // item 0 stays wired after a rebuild
}

// The same error gives two messages in a fixed order: first under the menu's own name, then under
// an empty one, hence the bare "MainMenuFrm." in the second text. Both are expected, so dropping
// either report breaks this test.
TEST_F(MainMenuTest, StockPopupFailureIsReportedTwice)
{
    RecordedOpener stock(QStringLiteral("Stock"), [] { throw AppError(9, QStringLiteral("Subscript out of range")); });
    w->menuItem(QStringLiteral("stockCategoryMnu(0)"))->trigger();
    EXPECT_EQ(seams->messageTexts(),
              (QStringList{"Error in MainMenuFrm.stockCategoryMnu : 9 : Subscript out of range",
                           "Error in MainMenuFrm. : 9 : Subscript out of range"}));
}
