// The first start of an empty database, and the list pages, through the real windows.
#include "core/Cipher.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "data/Database.h"
#include "support/MainWindowFixture.h"
#include "settings/UserAdmin.h"
#include "settings/ui/frmOptions.h"
#include "support/TestDatabase.h"
#include "SettingsFixture.h"
#include "WindowHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

// Selects exactly one row: the old selection is cleared first, so a following Remove click acts on
// this row alone, and a repeated text gives its topmost match. The match is on the whole text, so
// T1 does not find T10. The assertion stops the helper before first() is taken from an empty list,
// but control then returns to the calling test, which carries on.
void Select(QListWidget *l, const QString &text)
{
    const auto items = l->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    l->clearSelection();
    items.first()->setSelected(true);
}
// Returns the row texts from top to bottom, so comparing the result with a list checks order and
// count as well as content.
QStringList Items(QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

} // namespace

// Shared ground for the tests that work the options window through named child widgets. They type
// into a box, click a button, then compare the widget contents, the recorded messages in seams, or
// the database itself.
class SettingsPages : public SettingsFixture {
protected:
    // The user is stored and the signed-in globals are set before the window is loaded, so it
    // never opens without an administrator. The mask 8191 is 4096 + 2048 + ... + 1, that is, all
    // thirteen right bits. EXPECT is used because the fatal ASSERT macros need a function
    // returning void.
    frmOptions *OpenAsAdmin()
    {
        EXPECT_EQ(Settings::AddUser({QStringLiteral("boss"), QStringLiteral("pw"), QStringLiteral("BS"), true, 8191}),
                  Settings::UserResult::Done);
        // These globals take the place of the sign-in window, which this path does not go through.
        OstrevanBas::CurrentUser = QStringLiteral("boss");
        OstrevanBas::IsAdmin = true;
        auto *w = Forms::Load<frmOptions>(QStringLiteral("frmOptions"));
        Forms::ShowChild(w);
        return w;
    }
};

TEST_F(SettingsPages, FirstStartCreatesTheAdministratorThenSignsIn)
{
    frmOptions *w = frmOptions::OpenForFirstUser();
    EXPECT_EQ(w->currentPage(), 5);
    EXPECT_TRUE(w->addUserTrue);
    // The tick is set and locked, so the first user cannot be created without administrator
    // rights.
    EXPECT_TRUE(w->adminChk->isChecked());
    EXPECT_FALSE(w->adminChk->isEnabled());
    EXPECT_EQ(Child<QPushButton>(w, QStringLiteral("addUserCbt"))->text(), QStringLiteral("Add"));
    // Only the User page is open until an administrator exists.
    w->ClickToolbar(2);
    EXPECT_EQ(w->currentPage(), 5);

    Type(w, QStringLiteral("usernameTxt"), QStringLiteral("Admin"));
    Type(w, QStringLiteral("txtInitials"), QStringLiteral("ad"));
    Type(w, QStringLiteral("pwdTxt1"), QStringLiteral("s3cret"));
    Type(w, QStringLiteral("pwdTxt2"), QStringLiteral("s3cret"));
    Click(w, QStringLiteral("addUserCbt"));
    // Refusals are recorded in seams instead of being shown, so an empty list means the entries
    // were accepted. On failure the last message gives the reason.
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    // A successful first add closes the options window by itself; the test never closes it.
    EXPECT_EQ(Forms::Find(QStringLiteral("frmOptions")), nullptr);
    // Reads the user back from storage, because the window that created it is gone. The assertion
    // must come before the optional is dereferenced below.
    const auto admin = Settings::FindUser(QStringLiteral("Admin"));
    ASSERT_TRUE(admin.has_value());
    EXPECT_TRUE(admin->admin);
    EXPECT_EQ(admin->mask, 8191);

    // The sign-in window has to appear as a result of the add, as nothing here opens it. The
    // password typed next must match the one just stored.
    QWidget *login = Forms::Find(QStringLiteral("frmLogin"));
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isVisible());
    Type(login, QStringLiteral("txtUserName"), QStringLiteral("Admin"));
    Type(login, QStringLiteral("txtPassword"), QStringLiteral("s3cret"));
    Click(login, QStringLiteral("cmdOK"));
    EXPECT_EQ(OstrevanBas::CurrentUser, QStringLiteral("Admin"));
    EXPECT_TRUE(OstrevanBas::IsAdmin);
    EXPECT_TRUE(main->isVisible());
}

TEST_F(SettingsPages, FinancialPage)
{
    OstrevanBas::GetTaxCodes();  // as the start-up loads them
    OstrevanBas::GetPaymentTypes();
    OstrevanBas::GetCardTypes();
    frmOptions *w = OpenAsAdmin();
    w->ClickToolbar(3);
    // With no tax codes stored, numbering starts at T0.
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtTaxCode"))->text(), QStringLiteral("T0"));
    // Only the percentage is typed. The code box has to move on by itself after each add,
    // otherwise the three rates could not end up under T0, T1 and T2.
    for (const char *rate : {"17.5", "5", "0"}) {
        Type(w, QStringLiteral("txtTaxPercent"), QString::fromLatin1(rate));
        Click(w, QStringLiteral("OKButton"));
    }
    auto *codes = Child<QListWidget>(w, QStringLiteral("lstTaxCode"));
    EXPECT_EQ(Items(codes), (QStringList{"T0", "T1", "T2"}));
    // Taking T1 out of the middle leaves T0 and T2. The next code offered is one above the
    // highest, T3, and the gap at T1 is not filled again.
    Select(codes, QStringLiteral("T1"));
    Click(w, QStringLiteral("cbtRemove"));
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtTaxCode"))->text(), QStringLiteral("T3"));

    Type(w, QStringLiteral("txtTaxPercent"), QStringLiteral("abc"));
    Click(w, QStringLiteral("OKButton"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Tax Percent should be numeric!"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Entry"));

    // Card types are listed in upper case whatever was typed, so Visa meets the existing VISA and
    // is refused as a duplicate.
    Type(w, QStringLiteral("txtCardTypes"), QStringLiteral("visa"));
    Click(w, QStringLiteral("cbtAddCard"));
    EXPECT_EQ(Items(Child<QListWidget>(w, QStringLiteral("lstCardTypes"))), QStringList{"VISA"});
    Type(w, QStringLiteral("txtCardTypes"), QStringLiteral("Visa"));
    Click(w, QStringLiteral("cbtAddCard"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Card type already exists!"));

    // An empty kind shows one blank line; removing it says nothing is selected.
    auto *payments = Child<QListWidget>(w, QStringLiteral("lstPayment"));
    // The count is asserted because item(0) returns null on an empty list and would be
    // dereferenced on the next line.
    ASSERT_EQ(payments->count(), 1);
    payments->item(0)->setSelected(true);
    Click(w, QStringLiteral("cbtPayRemove"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Nothing is selected"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Option"));

    // Apply: the percentage box goes back to 0 after the change.
    Db::Exec(QStringLiteral("INSERT INTO stock_batch (Status, Sales_Price) VALUES ('Complete', '20')"));
    // The price of 20 raised by 10 percent gives 22.
    Type(w, QStringLiteral("txtSurcharge"), QStringLiteral("2.5"));
    Type(w, QStringLiteral("txtSalesPercent"), QStringLiteral("10"));
    Click(w, QStringLiteral("cbtFinanceApply"));
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtSalesPercent"))->text(), QStringLiteral("0"));
    // The second Apply runs with the percentage at 0 and must leave 22 alone. Had the box kept its
    // 10, the price would have gone up again to 24.2.
    Click(w, QStringLiteral("cbtFinanceApply"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT Sales_Price FROM stock_batch")).toString(), QStringLiteral("22"));
    w->ClickToolbar(3);
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtSurcharge"))->text(), QStringLiteral("2.5"));
}

TEST_F(SettingsPages, ProductPage)
{
    frmOptions *w = OpenAsAdmin();
    // The page is selected twice in a row, so the checks below also cover a page that was already
    // showing.
    w->ClickToolbar(4);
    w->ClickToolbar(4);
    Type(w, QStringLiteral("stockTxt"), QStringLiteral("laptops"));
    // The text is upper case before Add is clicked, so the change happens in the entry box and not
    // on saving.
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("stockTxt"))->text(), QStringLiteral("LAPTOPS"));
    Click(w, QStringLiteral("addCmd"));
    auto *subCats = Child<QComboBox>(w, QStringLiteral("subCatCbo"));
    // A new category must also reach the combo of the sub-category part, as its last entry.
    EXPECT_EQ(subCats->findText(QStringLiteral("LAPTOPS")), subCats->count() - 1);
    EXPECT_EQ(Items(Child<QListWidget>(w, QStringLiteral("stockLst"))), QStringList{"LAPTOPS"});
    // The main window's Stock popup follows the categories.
    auto popup = [this] {
        // The actions are read from the menu again on each call, so the result shows the popup as
        // it stands after the latest add or remove.
        QStringList out;
        for (QAction *a : MainWindowPart<QMenu>("stockPopupMnu")->actions()) out << a->text();
        return out;
    };
    EXPECT_EQ(popup(), QStringList{"LAPTOPS"});
    Type(w, QStringLiteral("stockTxt"), QStringLiteral("desktops"));
    Click(w, QStringLiteral("addCmd"));
    // DESKTOPS was added second but comes first: the popup is in alphabetical order, not in order
    // of entry.
    EXPECT_EQ(popup(), (QStringList{"DESKTOPS", "LAPTOPS"}));
    Select(Child<QListWidget>(w, QStringLiteral("stockLst")), QStringLiteral("DESKTOPS"));
    Click(w, QStringLiteral("removeCmd"));
    EXPECT_EQ(popup(), QStringList{"LAPTOPS"});
    // Differs from the stored LAPTOPS in case only, so it counts as the same category. The refusal
    // also empties the entry box.
    Type(w, QStringLiteral("stockTxt"), QStringLiteral("Laptops"));
    Click(w, QStringLiteral("addCmd"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Category already exists!"));
    EXPECT_TRUE(Child<QLineEdit>(w, QStringLiteral("stockTxt"))->text().isEmpty());

    Child<QTabBar>(w, QStringLiteral("optionsTab"))->setCurrentIndex(2);
    EXPECT_TRUE(Child<QWidget>(w, QStringLiteral("fraProd(2)"))->isVisible());
    // The Close button moves with the chosen tab; 2235 is the closeTop that ProductFrameSize gives
    // for frame 2.
    EXPECT_EQ(Child<QPushButton>(w, QStringLiteral("closeCmd"))->property("topTwips").toInt(), 2235);
    Type(w, QStringLiteral("gradeTxt"), QStringLiteral("ab"));
    Click(w, QStringLiteral("addGCbt"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Grades should only consist of single characters.\r\ne.g. A, B, C, D or 1, 2, 3, 4 etc"));
    EXPECT_EQ(seams->messages.last().icon, Seams::Icon::Information);

    Child<QTabBar>(w, QStringLiteral("optionsTab"))->setCurrentIndex(4);
    auto *attribCat = Child<QComboBox>(w, QStringLiteral("attribSelCbo"));
    // Attributes belong to a category, so one is chosen before adding. Unlike categories, they are
    // listed in lower case.
    attribCat->setCurrentText(QStringLiteral("LAPTOPS"));
    Type(w, QStringLiteral("attribTxt"), QStringLiteral("CPU Speed"));
    Click(w, QStringLiteral("addACbt"));
    EXPECT_EQ(Items(Child<QListWidget>(w, QStringLiteral("attribLst"))), QStringList{"cpu speed"});
    // The first add emptied the entry box, so a second click with nothing typed is refused.
    Click(w, QStringLiteral("addACbt"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Field is Empty!"));
}

TEST_F(SettingsPages, DataAndMiscPages)
{
    frmOptions *w = OpenAsAdmin();
    w->ClickToolbar(6);
    EXPECT_TRUE(Child<QLineEdit>(w, QStringLiteral("txtSageODBC"))->text().isEmpty());
    Type(w, QStringLiteral("txtSageODBC"), QStringLiteral("Sage50"));
    Click(w, QStringLiteral("cbtSaveData"));
    // A refused name must not replace the stored one. Selecting the page again reloads it from
    // storage, which brings back Sage50.
    Type(w, QStringLiteral("txtSageODBC"), QStringLiteral("Sage}X"));
    Click(w, QStringLiteral("cbtSaveData"));
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("The Sage ODBC name cannot contain }"));
    w->ClickToolbar(6);
    EXPECT_EQ(Child<QLineEdit>(w, QStringLiteral("txtSageODBC"))->text(), QStringLiteral("Sage50"));

    w->ClickToolbar(7);
    auto *chk = Child<QCheckBox>(w, QStringLiteral("chkIntermec"));
    EXPECT_FALSE(chk->isChecked());
    chk->setChecked(true);
    Click(w, QStringLiteral("cbtSaveMisc"));
    // This change is not saved, so selecting the page again has to restore the stored tick.
    chk->setChecked(false);
    w->ClickToolbar(7);
    EXPECT_TRUE(chk->isChecked());
    chk->setChecked(false);
    Click(w, QStringLiteral("cbtSaveMisc"));
    // group_concat joins the values of all matching rows, so plain FALSE also proves that saving
    // replaced the earlier row. A second row would add another value after a comma.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT group_concat([Value]) FROM Global_Constants WHERE Type = 'Intermec'")).toString(),
              QStringLiteral("FALSE"));
    // The Esc key closes the window on the User page.
    w->ClickToolbar(5);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(Forms::Find(QStringLiteral("frmOptions")), nullptr);
}
