/*
 * Drives the contact list and the contact record window through their own controls over a test
 * database: rows are stored, a window is opened, boxes are typed into and buttons pressed, and the
 * outcome is read from the widgets, the recorded messages and the stored row. Both windows are
 * looked up by name when needed, so a null result is how a test sees that one has closed. Contacts
 * are addressed by a key made of account number and type in capitals, such as SMITHJ01CUSTOMER.
 * Changes made elsewhere come in through a second connection while a window is open. Answers to
 * questions have to be queued before the click that asks them.
 */
#include "ContactsSupport.h"
#include "contacts/ui/ContactsFrm.h"
#include "contacts/ui/ContactsOpeners.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "mainwindow/ui/MainMenuFrm.h"
#include "support/LockWait.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The helpers find the current window on each call instead of keeping a pointer, because a save, a
// delete or another open may close or replace it. A control pointer taken by a test is good only
// as long as that window lives.
class ContactsWindowTest : public ContactsTest {
protected:
    // The windows are unloaded before the base class takes down what they rest on, so no open form
    // reaches the next test. A test may end with some of these names not open.
    void TearDown() override
    {
        Forms::UnloadFormByName(QStringLiteral("contactDetailsFrm"));
        Forms::UnloadFormByName(QStringLiteral("ContactsFrm"));
        Forms::UnloadFormByName(QStringLiteral("SalesOrderFrm"));
        // Objects released with deleteLater wait for an event loop, and none runs between tests. A
        // null receiver delivers the pending deletions for all objects, so they are destroyed here
        // and not in the middle of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ContactsTest::TearDown();
    }

    // Null when the list is not open; tests check this before they rely on the grid.
    static ContactsFrm *List() { return Forms::Find<ContactsFrm>(QStringLiteral("ContactsFrm")); }
    // Null once a save or a delete has closed the window, which is what the tests compare against.
    static contactDetailsFrm *Record() { return Forms::Find<contactDetailsFrm>(QStringLiteral("contactDetailsFrm")); }
    template <class T>
    static T *Control(QWidget *w, const char *name)
    {
        // The search goes through all descendants and needs both the object name and the widget
        // type to match, so asking for the wrong class gives null just as a wrong name does. A
        // fatal assertion cannot be used in a function that returns a value, hence EXPECT.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QTableWidget *Grid() { return Control<QTableWidget>(List(), "contactsGrd"); }
    // Reads the shown text from top to bottom, so one comparison covers which rows are present,
    // their order and their formatting. A grid without rows gives an empty list.
    static QStringList Column(int c)
    {
        QStringList out;
        for (int r = 0; r < Grid()->rowCount(); ++r) out << Grid()->item(r, c)->text();
        return out;
    }
    // Setting the text sends no key press, so Return is then sent to the combo's inner line edit,
    // as a user would confirm the filter. The combo must be editable, or it has no line edit.
    static void Filter(const QString &text)
    {
        QComboBox *filter = Control<QComboBox>(List(), "cboCustomer");
        filter->setEditText(text);
        QTest::keyClick(filter->lineEdit(), Qt::Key_Return);
    }
    // For line edits only: combo boxes such as the tax code are read through Control with their
    // own type.
    static QString Box(const char *name) { return Control<QLineEdit>(Record(), name)->text(); }
};

} // namespace

// One customer is followed through both windows without resetting anything between the steps, so
// later checks depend on earlier ones: the filter left at "SM" is what the update has to clear,
// and the message count for the new customer starts from none.
TEST_F(ContactsWindowTest, CustomerRoadListNarrowOpenChangeSaveAndCreate)
{
    SignIn(OstrevanBas::Right::Customer);
    // The balance is stored as 1234.5 but shown as 1,234.50, so the test can tell whether the save
    // writes the display text back.
    AddContact(QStringLiteral("SMITHJ01"), QStringLiteral("SMITH J"), Contacts::Customer,
               {{QStringLiteral("Balance"), QStringLiteral("1234.5")}, {QStringLiteral("Tax_Code"), QStringLiteral("T1")},
                {QStringLiteral("www"), QStringLiteral("http://smith.example")},
                {QStringLiteral("Credit_Limit"), QStringLiteral("500")}});
    // The first eight letters of "J. SMITH & SONS LTD" are JSMITHSO. Storing that number under a
    // supplier makes it already taken when a number is proposed for the new customer further down.
    AddContact(QStringLiteral("JSMITHSO"), QStringLiteral("JSMITH OLD"), Contacts::Supplier);
    AddContact(QStringLiteral("BROWN"), QStringLiteral("BROWN & CO"), Contacts::Customer);

    Contacts::OpenContacts(Contacts::Customer);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->windowTitle(), Contacts::Customer);
    // SMITHJ01 was stored first, so this also checks that the list is sorted; the supplier's row
    // must be absent.
    EXPECT_EQ(Column(0), (QStringList{"BROWN", "SMITHJ01"}));
    // Typed in small letters to show that the filter ignores case.
    Filter(QStringLiteral("sm"));
    ASSERT_EQ(Column(0), (QStringList{"SMITHJ01"}));
    EXPECT_EQ(Column(7), (QStringList{"1,234.50"}));
    // A filter that matches nothing takes away the columns as well as the rows, so the next filter
    // has to build the grid again from nothing.
    Filter(QStringLiteral("NOBODY"));
    EXPECT_EQ(Grid()->columnCount(), 0);
    Filter(QStringLiteral("SM"));

    // Open the row: loaded by its key, shown as stored, "Update" enabled.
    List()->contactsGrd_DblClick(0);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Record()->loadedKey(), QStringLiteral("SMITHJ01CUSTOMER"));
    EXPECT_EQ(Record()->windowTitle(), Contacts::Customer);
    QPushButton *save = Control<QPushButton>(Record(), "finishCbt");
    EXPECT_EQ(save->text(), QStringLiteral("Update"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(Box("txtWebsite"), QStringLiteral("http://smith.example"));
    EXPECT_EQ(Box("txtOutstandingBalance"), QStringLiteral("1,234.50"));
    EXPECT_EQ(Box("txtCreditLimit"), QStringLiteral("500"));
    EXPECT_EQ(Control<QComboBox>(Record(), "cboTaxCode")->currentText(), QStringLiteral("T1"));
    // The account number is part of the key the row is stored under, so it cannot be edited on an
    // existing contact.
    EXPECT_TRUE(Control<QLineEdit>(Record(), "txtAccountNumber")->isReadOnly());

    QLineEdit *town = Control<QLineEdit>(Record(), "txtTown");
    town->clear();
    QTest::keyClicks(town, QStringLiteral("Leeds"));
    QTest::mouseClick(save, Qt::LeftButton);
    // An update that succeeds closes the window and says nothing, whereas saving a new contact
    // reports its success in a message.
    EXPECT_EQ(Record(), nullptr);
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    const QVariantMap stored = Row(QStringLiteral("SMITHJ01CUSTOMER"));
    EXPECT_EQ(stored.value("Town").toString(), QStringLiteral("Leeds"));
    // The window showed 1,234.50, yet the column keeps 1234.5: the formatted text of a box nobody
    // touched is not written back.
    EXPECT_EQ(stored.value("Balance").toString(), QStringLiteral("1234.5"));
    EXPECT_EQ(stored.value("Tax_Code").toString(), QStringLiteral("T1"));
    // Saving refills the list and drops the "SM" filter, which is why BROWN is back and two rows
    // are shown.
    EXPECT_EQ(Control<QComboBox>(List(), "cboCustomer")->currentText(), QString());
    EXPECT_EQ(Grid()->rowCount(), 2);

    // A new customer: the proposal skips the supplier's number.
    QTest::mouseClick(Control<QPushButton>(List(), "newCbt"), Qt::LeftButton);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Control<QPushButton>(Record(), "finishCbt")->text(), QStringLiteral("Finish"));
    // The terms depend on the contact type: a customer is offered seven, a prospect three.
    EXPECT_EQ(Control<QComboBox>(Record(), "cmbCreditTerms")->count(), 7);
    QLineEdit *name = Control<QLineEdit>(Record(), "txtAccountName");
    QTest::keyClicks(name, QStringLiteral("j. smith & sons, ltd"));
    // Letters are raised to capitals and the comma is dropped as the name is typed, while the full
    // stop and the ampersand stay.
    EXPECT_EQ(name->text(), QStringLiteral("J. SMITH & SONS LTD"));
    QLineEdit *number = Control<QLineEdit>(Record(), "txtAccountNumber");
    // Clicking the empty number box fills in a proposal made from the name, so the name has to be
    // typed first.
    QTest::mouseClick(number, Qt::LeftButton);
    const QString proposed = number->text();
    // Only the stem, the length and the difference from the taken number are fixed here. JSMITH
    // leaves two characters of the eight to make the number unique.
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("JSMITH")) && proposed.size() == 8 &&
                proposed != QStringLiteral("JSMITHSO"))
        << proposed.toStdString();
    QTest::mouseClick(Control<QPushButton>(Record(), "finishCbt"), Qt::LeftButton);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages.at(0).text, QStringLiteral("This Customer has been successfully entered into database"));
    EXPECT_EQ(seams->messages.at(0).title, QStringLiteral("Successful Entry"));
    EXPECT_EQ(Record(), nullptr);
    // The key is the proposed number followed by CUSTOMER, so finding the row under it proves the
    // proposal was stored unchanged.
    EXPECT_EQ(Row(proposed + QStringLiteral("CUSTOMER")).value("Account_Name").toString(),
              QStringLiteral("J. SMITH & SONS LTD"));
    Filter(QStringLiteral("J."));
    EXPECT_EQ(Column(0), (QStringList{proposed}));
}

// Both contacts have the same name, so anything that looked a record up by name could bring back
// the wrong one; the differing towns show which row was loaded.
TEST_F(ContactsWindowTest, TwoContactsOfOneNameLoadByTheirOwnKeyAndTaxCodeIsCleared)
{
    // Only this contact has a tax code and a mobile number. If the window kept old values when
    // moving to SMITH02, they would show up there.
    AddContact(QStringLiteral("SMITH01"), QStringLiteral("SMITH LTD"), Contacts::Customer,
               {{QStringLiteral("Town"), QStringLiteral("York")}, {QStringLiteral("Tax_Code"), QStringLiteral("T1")},
                {QStringLiteral("Mobile"), QStringLiteral("0777")}});
    AddContact(QStringLiteral("SMITH02"), QStringLiteral("SMITH LTD"), Contacts::Customer,
               {{QStringLiteral("Town"), QStringLiteral("Hull")}});
    Contacts::OpenContacts(Contacts::Customer);
    ASSERT_EQ(Column(0), (QStringList{"SMITH01", "SMITH02"}));
    List()->contactsGrd_DblClick(1);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(Box("txtTown"), QStringLiteral("Hull"));
    EXPECT_EQ(Box("txtAccountNumber"), QStringLiteral("SMITH02"));

    // Opened while the record window still shows SMITH02: the boxes must now hold SMITH01's
    // values.
    List()->contactsGrd_DblClick(0);
    EXPECT_EQ(Box("txtTown"), QStringLiteral("York"));
    EXPECT_EQ(Control<QComboBox>(Record(), "cboTaxCode")->currentText(), QStringLiteral("T1"));

    // The other SMITH LTD from the name list: no tax code and no mobile of its own.
    QComboBox *names = Control<QComboBox>(Record(), "cboAccountName");
    ASSERT_EQ(names->count(), 2); // a fresh window, its list filled once
    // Both entries read SMITH LTD, so the entry is found by the key stored with it; a search by
    // text could not tell them apart.
    const int other = names->findData(QStringLiteral("SMITH02CUSTOMER"));
    names->setCurrentIndex(other);
    // Setting the index in code does not emit activated, which Qt sends only for a choice by the
    // user, so the signal is raised by hand.
    emit names->activated(other);
    EXPECT_EQ(Box("txtTown"), QStringLiteral("Hull"));
    EXPECT_EQ(Box("txtMobile"), QString());
    // SMITH02 has no tax code, so T1 from the contact shown before must have been cleared.
    EXPECT_EQ(Control<QComboBox>(Record(), "cboTaxCode")->currentText(), QString());
}

// Follows one supplier through four states: gone before opening, delete refused, gone before the
// delete, and really deleted. The message and the open window must match what happened to the row
// in each.
TEST_F(ContactsWindowTest, MissingRowsAndDeleteMessages)
{
    SignIn(OstrevanBas::Right::Supplier);
    AddContact(QStringLiteral("ABC123"), QStringLiteral("ABC"), Contacts::Supplier);
    Contacts::OpenContacts(Contacts::Supplier);
    ASSERT_EQ(Grid()->rowCount(), 1);

    // Deleted at another workstation after the list was filled.
    Db::Exec(QStringLiteral("DELETE FROM Contacts"), {}, secondWorkstation());
    // The grid still shows the row although the table is empty, so the open has a key but finds
    // nothing under it.
    List()->contactsGrd_DblClick(0);
    EXPECT_EQ(Record(), nullptr);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This account cannot be found: ABC123SUPPLIER"));
    // A failed open has to undo what it set up: no wait cursor may be left over the application,
    // and the list must repaint again.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(List()->updatesEnabled());

    // The row returns under the same key, so the entry still standing in the grid can be opened
    // without refilling the list.
    AddContact(QStringLiteral("ABC123"), QStringLiteral("ABC"), Contacts::Supplier);
    List()->contactsGrd_DblClick(0);
    ASSERT_NE(Record(), nullptr);
    seams->clear();
    // Queued before the click because the question is answered from this queue while the click is
    // being handled. After No the window must stay open.
    seams->answers.enqueue(Seams::Answer::No);
    QTest::mouseClick(Control<QPushButton>(Record(), "deleteCbt"), Qt::LeftButton);
    ASSERT_NE(Record(), nullptr);
    EXPECT_EQ(seams->messages.at(0).text,
              QStringLiteral("Are you sure you wish to remove this entry\r\nThis is permanent and non-recoverable"));
    EXPECT_EQ(seams->messages.at(0).title, QStringLiteral("Confirm Delete"));

    // Gone elsewhere meanwhile: the window does not claim it deleted anything.
    Db::Exec(QStringLiteral("DELETE FROM Contacts"), {}, secondWorkstation());
    seams->clear();
    seams->answers.enqueue(Seams::Answer::Yes);
    QTest::mouseClick(Control<QPushButton>(Record(), "deleteCbt"), Qt::LeftButton);
    // The delete finds no row to remove, so the success text would be untrue. The window closes
    // all the same, since its contact no longer exists.
    EXPECT_NE(seams->lastMessage(), QStringLiteral("This entry has been deleted"));
    EXPECT_EQ(Record(), nullptr);

    AddContact(QStringLiteral("ABC123"), QStringLiteral("ABC"), Contacts::Supplier);
    // The grid has to be filled from the rows as they are now before row 0 is opened.
    List()->RefreshList();
    List()->contactsGrd_DblClick(0);
    seams->clear();
    seams->answers.enqueue(Seams::Answer::Yes);
    QTest::mouseClick(Control<QPushButton>(Record(), "deleteCbt"), Qt::LeftButton);
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("This entry has been deleted"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM Contacts")).toInt(), 0);
    // A successful delete also refreshes the list behind the record window; no refresh is asked
    // for here.
    EXPECT_EQ(Grid()->rowCount(), 0);

    // A new contact's window has nothing to delete.
    QTest::mouseClick(Control<QPushButton>(List(), "newCbt"), Qt::LeftButton);
    EXPECT_FALSE(Control<QPushButton>(Record(), "deleteCbt")->isEnabled());
    // A supplier's terms start with Wire, a prospect's with COD, so the first entry shows that the
    // new window took its type from the list.
    EXPECT_EQ(Control<QComboBox>(Record(), "cmbCreditTerms")->itemText(0), QStringLiteral("Wire"));
}

TEST_F(ContactsWindowTest, NewCustomerGoesToTheSalesOrderOnlyWhileItIsOpen)
{
    QStringList handed;
    // Number and name are appended one after the other, so one hand-over adds exactly two entries
    // and a second would show up as four.
    Contacts::SetSalesHandOver([&](const QString &no, const QString &name) { handed << no << name; });
    // Goes through the entry point used for sales, then types and saves as a user would. The
    // numbers are typed in small letters and stored in capitals: noorder becomes NOORDERCUSTOMER
    // in the key.
    auto save = [&](const QString &name, const QString &number) {
        Contacts::OpenNewCustomerForSales();
        EXPECT_EQ(Record()->windowTitle(), Contacts::Customer);
        QTest::keyClicks(Control<QLineEdit>(Record(), "txtAccountName"), name);
        QTest::keyClicks(Control<QLineEdit>(Record(), "txtAccountNumber"), number);
        QTest::mouseClick(Control<QPushButton>(Record(), "finishCbt"), Qt::LeftButton);
    };
    save(QStringLiteral("NO ORDER"), QStringLiteral("noorder"));
    // With no sales order open the callback must not run, but the contact is stored all the same.
    EXPECT_TRUE(handed.isEmpty());
    EXPECT_EQ(Row(QStringLiteral("NOORDERCUSTOMER")).value("Status").toString(), Contacts::Customer);

    // A plain widget is enough, because what counts is that a form is registered under this name,
    // not what class it has. TearDown unloads it by the same name.
    auto *sales = new QWidget;
    sales->setObjectName(QStringLiteral("SalesOrderFrm"));
    Forms::Register(sales);
    save(QStringLiteral("ACME"), QStringLiteral("acme"));
    EXPECT_EQ(handed, (QStringList{"ACME", "ACME"}));
}

// The date takes three forms on its way: 2026-01-05 in the column, a QDate in the calendar and
// day/month/year in the box. Saving has to bring it back to the stored form.
TEST_F(ContactsWindowTest, CalendarSetsThePaymentDate)
{
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), Contacts::Customer,
               {{QStringLiteral("Last_Payment"), QStringLiteral("2026-01-05")}, {QStringLiteral("Credit_Limit"), QStringLiteral("0")}});
    Contacts::OpenContacts(Contacts::Customer);
    List()->contactsGrd_DblClick(0);
    QPushButton *dots = Control<QPushButton>(Record(), "cbtPayment");
    QCalendarWidget *cal = Control<QCalendarWidget>(Record(), "PaymentCal");
    QTest::mouseClick(dots, Qt::LeftButton);
    // isHidden reads the calendar's own flag; isVisible would also depend on its parent windows
    // being shown.
    EXPECT_FALSE(cal->isHidden());
    // The calendar opens on the stored payment date and not on today.
    EXPECT_EQ(cal->selectedDate(), QDate(2026, 1, 5));
    // The same button closes the calendar again, so it has to be pressed a third time before a
    // date can be picked.
    QTest::mouseClick(dots, Qt::LeftButton);
    EXPECT_TRUE(cal->isHidden());
    QTest::mouseClick(dots, Qt::LeftButton);
    // Stands in for the user choosing a day. The pick fills the box and closes the calendar;
    // nothing is stored until the save below.
    emit cal->activated(QDate(2010, 3, 3));
    EXPECT_TRUE(cal->isHidden());
    EXPECT_EQ(Box("txtDateLastPayment"), QStringLiteral("03/03/2010"));
    QTest::mouseClick(Control<QPushButton>(Record(), "finishCbt"), Qt::LeftButton);
    EXPECT_EQ(Row(QStringLiteral("ACMECUSTOMER")).value("Last_Payment").toString(), QStringLiteral("2010-03-03"));
}

// The two lists have different sources: tax codes follow the rows of Global_Constants, while
// credit terms follow the contact type.
TEST_F(ContactsWindowTest, TaxCodesComeFromTheSettingsAndCreditTermsAreTheTypesOwn)
{
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Tax_Code', 'T9', '5')"));
    // This row must have no effect on the window: "60 days" is absent from the prospect's terms
    // checked below.
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Credit_Term', '60 days', '')"));
    // The codes are held in memory once read, so a row added to the table counts only after they
    // are read again.
    OstrevanBas::GetTaxCodes();
    OstrevanBas::GetCreditTerms();
    // "30 Days" is spelt with a capital D on purpose, while the list offers "30 days".
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME"), Contacts::Prospect,
               {{QStringLiteral("Tax_Code"), QStringLiteral("T9")}, {QStringLiteral("Credit_Terms"), QStringLiteral("30 Days")}});
    auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    };

    Contacts::OpenContacts(Contacts::Prospect);
    QTest::mouseClick(Control<QPushButton>(List(), "newCbt"), Qt::LeftButton);
    QComboBox *tax = Control<QComboBox>(Record(), "cboTaxCode");
    QComboBox *terms = Control<QComboBox>(Record(), "cmbCreditTerms");
    EXPECT_EQ(items(tax), (QStringList{"T0", "T1", "T9"}));
    // A new contact starts with no code chosen, even though the list has entries and could have
    // defaulted to the first.
    EXPECT_EQ(tax->currentText(), QString());
    EXPECT_EQ(items(terms), (QStringList{"COD", "30 days", "Agreed"}));
    EXPECT_EQ(terms->currentText(), QString());
    EXPECT_EQ(Record()->windowTitle(), Contacts::Prospect);

    List()->contactsGrd_DblClick(0);
    // Looked up again because opening the row may have replaced the window the earlier pointers
    // belonged to.
    tax = Control<QComboBox>(Record(), "cboTaxCode");
    EXPECT_EQ(tax->currentText(), QStringLiteral("T9"));
    // The stored spelling is shown as it is, not swapped for the list's "30 days", so opening a
    // contact does not alter the text.
    EXPECT_EQ(Control<QComboBox>(Record(), "cmbCreditTerms")->currentText(), QStringLiteral("30 Days"));

    // With no tax code rows at all the list offers nothing, not a blank code.
    Db::Exec(QStringLiteral("DELETE FROM Global_Constants"));
    OstrevanBas::GetTaxCodes();
    QTest::mouseClick(Control<QPushButton>(List(), "newCbt"), Qt::LeftButton);
    EXPECT_EQ(Control<QComboBox>(Record(), "cboTaxCode")->count(), 0);
}

TEST_F(ContactsWindowTest, NameBoxCleansPastedAndTypedTextKeepingTheCaret)
{
    Contacts::OpenContacts(Contacts::Customer);
    QTest::mouseClick(Control<QPushButton>(List(), "newCbt"), Qt::LeftButton);
    QLineEdit *name = Control<QLineEdit>(Record(), "txtAccountName");
    // The text arrives in one step, so the cleaning has to handle a whole string and not just the
    // last key. The slash and the quotes go, the space stays.
    name->insert(QStringLiteral("acme/uk \"ltd\"")); // what a paste does
    EXPECT_EQ(name->text(), QStringLiteral("ACMEUK LTD"));
    name->clear();
    QTest::keyClicks(name, QStringLiteral("o'brien, j"));
    EXPECT_EQ(name->text(), QStringLiteral("OBRIEN J"));
    // Ten characters were typed and eight remain, as the apostrophe and the comma were dropped.
    // Replacing the text under the caret must leave it at position 8, or the next letter would
    // land in the wrong place.
    EXPECT_EQ(name->cursorPosition(), name->text().size());
    QLineEdit *number = Control<QLineEdit>(Record(), "txtAccountNumber");
    QTest::keyClicks(number, QStringLiteral("ab12cdefg"));
    // Nine characters typed, eight kept: the number is cut to its full length as well as raised to
    // capitals.
    EXPECT_EQ(number->text(), QStringLiteral("AB12CDEF"));
}

TEST_F(ContactsWindowTest, HeaderPressSortsAndMovesTheMarker)
{
    // Balances of 1000, -5 and 20 tell the two orders apart: by value they run -5, 20, 1000, while
    // as text 1,000.00 would come before 20.00. The names are in yet another order, for the sort
    // on column 1.
    AddContact(QStringLiteral("A1"), QStringLiteral("ZED"), Contacts::Customer, {{QStringLiteral("Balance"), QStringLiteral("1000")}});
    AddContact(QStringLiteral("B1"), QStringLiteral("ALF"), Contacts::Customer, {{QStringLiteral("Balance"), QStringLiteral("-5")}});
    AddContact(QStringLiteral("C1"), QStringLiteral("MAY"), Contacts::Customer, {{QStringLiteral("Balance"), QStringLiteral("20")}});
    Contacts::OpenContacts(Contacts::Customer);
    // Finds the grid at each call, so it can still be used after the list has been refreshed.
    auto header = [](int c) { return Grid()->horizontalHeaderItem(c)->text(); };
    QHeaderView *h = Grid()->horizontalHeader();
    emit h->sectionPressed(7);
    EXPECT_EQ(Column(0), (QStringList{"B1", "C1", "A1"})); // numerically, not as text
    EXPECT_EQ(header(7), QStringLiteral("> Balance"));
    // A second press on the same column reverses it: ">" marks ascending and "<" descending.
    emit h->sectionPressed(7);
    EXPECT_EQ(Column(0), (QStringList{"A1", "C1", "B1"}));
    EXPECT_EQ(header(7), QStringLiteral("< Balance"));
    // A press on another column starts ascending again and takes the marker off the old one, so
    // only one header carries it.
    emit h->sectionPressed(1);
    EXPECT_EQ(Column(1), (QStringList{"ALF", "MAY", "ZED"}));
    EXPECT_EQ(header(7), QStringLiteral("Balance"));
    EXPECT_EQ(header(1), QStringLiteral("> Account_Name"));
    List()->RefreshList();
    // Refreshing rebuilds the headers, and the sort marker goes with them.
    EXPECT_EQ(header(1), QStringLiteral("Account_Name"));
}

TEST_F(ContactsWindowTest, ColumnsShareTheGridOnTheFirstFillAndALongNameWidensNothing)
{
    SignIn(OstrevanBas::Right::Customer);
    AddContact(QStringLiteral("SHORT01"), QStringLiteral("SHORT"), Contacts::Customer);
    // Opens the account by its place in the grid and returns the outer width of the record window.
    // Posted events are delivered first so that pending layout work is included. The key is
    // checked so that the width is known to belong to the account asked for.
    auto recordWidth = [&](const char *account) {
        List()->contactsGrd_DblClick(Column(0).indexOf(QString::fromLatin1(account)));
        EXPECT_NE(Record(), nullptr) << account;
        if (!Record()) return 0;
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Record()->loadedKey(), QString::fromLatin1(account) + QStringLiteral("CUSTOMER"));
        return Record()->window()->frameGeometry().width();
    };
    Contacts::OpenContacts(Contacts::Customer);
    // Both widths are taken while only a short name exists; they are the measure for everything
    // after the long name is added.
    const int listWidth = List()->window()->frameGeometry().width();
    const int recordAlone = recordWidth("SHORT01");

    // 300 capital W's, among the widest letters, would stretch any list or combo that sized itself
    // to its contents.
    AddContact(QStringLiteral("LONG01"), QString(300, QLatin1Char('W')), Contacts::Customer);
    Contacts::OpenContacts(Contacts::Customer);
    // Layout requests are posted, not carried out at once, so the grid reaches its final width
    // only when they are delivered.
    QCoreApplication::sendPostedEvents();
    // The widths follow the grid's laid-out width, not the width it had while filled.
    QTableWidget *grid = Grid();
    ASSERT_EQ(grid->columnCount(), 8);
    // The rule works in twips, 15 to the pixel here: a grid 800 pixels wide goes in as 12000, and
    // each result is divided by 15 to get pixels back.
    const QMap<int, int> rule = OstrevanBas::ColWidthsTwips(grid->width() * 15.0, 8, 0, 0, 0, 0, 0);
    // A column gets its share by the rule, but not less than its header needs to be read. The
    // tolerance of one pixel covers the rounding of the division.
    for (int c = 0; c < 8; ++c)
        EXPECT_NEAR(grid->columnWidth(c), std::max(rule.value(c) / 15, grid->horizontalHeader()->sectionSizeHint(c)), 1) << c;
    // A long name in the lists widens neither window.
    EXPECT_EQ(List()->window()->frameGeometry().width(), listWidth);
    EXPECT_LE(listWidth, QApplication::primaryScreen()->availableSize().width());
    EXPECT_EQ(recordWidth("LONG01"), recordAlone);
    // Going back to the short name is measured too, so a width left over from the long one would
    // be noticed.
    EXPECT_EQ(recordWidth("SHORT01"), recordAlone);
}

TEST_F(ContactsWindowTest, PaymentDatesShowDayFirstAndNoPaymentShowsEmpty)
{
    // Stored with a time of day, which must not appear in the list or the record window.
    AddContact(QStringLiteral("A1"), QStringLiteral("A1"), Contacts::Customer,
               {{QStringLiteral("Last_Payment"), QStringLiteral("2010-03-03 00:00:00")}});
    // 1900-01-01 is the stored form of no payment, so it is shown as an empty box and not as a
    // date.
    AddContact(QStringLiteral("B1"), QStringLiteral("B1"), Contacts::Customer,
               {{QStringLiteral("Last_Payment"), QStringLiteral("1900-01-01")}});
    Contacts::OpenContacts(Contacts::Customer);
    EXPECT_EQ(Column(6), QStringList({QStringLiteral("03/03/2010"), QString()}));
    // The record window formats the date for itself, so both rows are opened and compared with
    // what the list showed.
    for (const auto &[row, shown] : {std::pair{0, "03/03/2010"}, std::pair{1, ""}}) {
        List()->contactsGrd_DblClick(row);
        ASSERT_NE(Record(), nullptr);
        EXPECT_EQ(Box("txtDateLastPayment"), QString::fromLatin1(shown)) << row;
    }
}

TEST_F(ContactsWindowTest, ANewContactCarriesItsTypesPicture)
{
    Contacts::OpenContacts(Contacts::Prospect);
    Control<QPushButton>(List(), "newCbt")->click();
    ASSERT_NE(Record(), nullptr);
    QIcon picture;
    for (const auto &[key, icon] : MainMenuFrm::ImageList1())
        if (key == Contacts::Prospect) picture = icon;
    // Icons have no equality operator. Copies of one icon share a cache key, so equal keys mean
    // the window got the very picture that the main menu's list holds for the type.
    EXPECT_EQ(Record()->windowIcon().cacheKey(), picture.cacheKey());
}

// A contact whose stored amount cannot be read is shown as far as it was read, and
// the window then holds no contact: Update and Delete touch neither it nor the one
// shown before.
TEST_F(ContactsWindowTest, AContactWithAnUnreadableAmountLeavesNothingToUpdateOrDelete)
{
    SignIn(OstrevanBas::Right::Customer);
    // Either amount can stop the load, so the whole course is run once with each of them
    // unreadable.
    for (const char *column : {"Balance", "Credit_Limit"}) {
        SCOPED_TRACE(column);
        // Both rounds store the same two keys, so the rows of the first must be gone before the
        // second.
        Db::Exec(QStringLiteral("DELETE FROM Contacts"));
        AddContact(QStringLiteral("AAA01"), QStringLiteral("AAA"), Contacts::Customer,
                   {{QStringLiteral("Town"), QStringLiteral("York")}});
        // Hull is stored beside the unreadable amount, so the test can see that the town was still
        // filled in although the load failed.
        AddContact(QStringLiteral("BBB01"), QStringLiteral("BBB"), Contacts::Customer,
                   {{QStringLiteral("Town"), QStringLiteral("Hull")}, {QString::fromLatin1(column), QStringLiteral("abc")}});
        Contacts::OpenContacts(Contacts::Customer);
        List()->contactsGrd_DblClick(0);
        ASSERT_NE(Record(), nullptr);
        EXPECT_EQ(Record()->loadedKey(), QStringLiteral("AAA01CUSTOMER"));

        // BBB picked from the name list of AAA's window.
        seams->clear();
        QComboBox *names = Control<QComboBox>(Record(), "cboAccountName");
        const int bbb = names->findData(QStringLiteral("BBB01CUSTOMER"));
        names->setCurrentIndex(bbb);
        emit names->activated(bbb);
        // The list is cleared just before the pick, so this counts the pick alone: one failure
        // gives one message.
        ASSERT_EQ(seams->messages.size(), 1);
        EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in contactDetailsFrm.cboAccountName"))) << seams->lastMessage().toStdString();
        EXPECT_EQ(Box("txtTown"), QStringLiteral("Hull"));
        // The boxes already show BBB, but the key must be neither BBB's nor AAA's. An old key left
        // here would let a save write BBB's boxes over AAA.
        EXPECT_EQ(Record()->loadedKey(), QString());
        EXPECT_FALSE(Control<QPushButton>(Record(), "finishCbt")->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(Record(), "deleteCbt")->isEnabled());
        // Should the delete ask after all, it would be told Yes. The rows therefore survive
        // because the window refuses, not because nobody confirmed.
        seams->answers.enqueue(Seams::Answer::Yes);
        // The handlers are called directly because disabled buttons ignore clicks; they have to
        // hold back by themselves when no contact is loaded.
        Record()->finishCbt_Click();
        Record()->deleteCbt_Click();
        EXPECT_EQ(Row(QStringLiteral("AAA01CUSTOMER")).value(QStringLiteral("Town")).toString(), QStringLiteral("York"));
        EXPECT_EQ(Row(QStringLiteral("BBB01CUSTOMER")).value(QStringLiteral("Town")).toString(), QStringLiteral("Hull"));

        // Opened from the list: shown, reported once, nothing to save or delete.
        seams->clear();
        List()->contactsGrd_DblClick(1);
        EXPECT_EQ(seams->messages.size(), 1);
        ASSERT_NE(Record(), nullptr);
        EXPECT_TRUE(Record()->isVisible());
        EXPECT_EQ(Box("txtTown"), QStringLiteral("Hull"));
        EXPECT_EQ(Record()->loadedKey(), QString());
        EXPECT_FALSE(Control<QPushButton>(Record(), "deleteCbt")->isEnabled());

        // A readable contact loads whole again.
        List()->contactsGrd_DblClick(0);
        // The failed load must leave nothing behind: the next good contact gets its key back and
        // can be deleted again.
        EXPECT_EQ(Record()->loadedKey(), QStringLiteral("AAA01CUSTOMER"));
        EXPECT_TRUE(Control<QPushButton>(Record(), "deleteCbt")->isEnabled());
        // Both windows are closed so that the second round starts without one that still shows
        // this round's rows.
        Forms::UnloadFormByName(QStringLiteral("contactDetailsFrm"));
        Forms::UnloadFormByName(QStringLiteral("ContactsFrm"));
    }
}

// Two workstations on one contact: a box the user changed is written only over what the
// window showed; a column the other changed and this user did not keeps the other's value.
TEST_F(ContactsWindowTest, SaveWritesOnlyTheChangedBoxesAndRefusesOverAnotherWorkstationsChange)
{
    SignIn(OstrevanBas::Right::Customer);
    // One round is one change elsewhere followed by one change here. The save is refused only if
    // both touch the same column.
    struct Case {
        const char *name;
        const char *elsewhereColumn, *elsewhereValue; // stored at the other workstation after the fill
        const char *box, *typed;                      // then typed here and saved
        bool refused;
    };
    // In the balance round the other side stores 40 where the window still shows 100, and only the
    // town is typed: writing back every box would undo the payment. In the last round York becomes
    // YORK, which differs in case alone and must still count as a change.
    const Case cases[] = {
        {"another box", "Town", "Leeds", "txtTelephone", "0113 222", false},
        {"the same box", "Phone_No", "0113 333", "txtTelephone", "0113 444", true},
        {"the balance, by a payment", "Balance", "40", "txtTown", "Hull", false},
        {"only into capitals", "Town", "YORK", "txtTown", "Hull", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Db::Exec(QStringLiteral("DELETE FROM Contacts"));
        AddContact(QStringLiteral("ACME"), QStringLiteral("ACME LTD"), Contacts::Customer,
                   {{QStringLiteral("Town"), QStringLiteral("York")}, {QStringLiteral("Phone_No"), QStringLiteral("0113 111")},
                    {QStringLiteral("Balance"), QStringLiteral("100")}, {QStringLiteral("Credit_Limit"), QStringLiteral("500")}});
        ASSERT_NE(contactDetailsFrm::OpenExisting(QStringLiteral("ACMECUSTOMER"), Contacts::Customer), nullptr);
        // A column name cannot be a bound parameter, so it is put into the text from the fixed
        // table above; the value is bound as usual.
        Db::Exec(QStringLiteral("UPDATE Contacts SET %1 = ? WHERE IDREF = 'ACMECUSTOMER'").arg(QLatin1String(c.elsewhereColumn)),
                 {QString::fromLatin1(c.elsewhereValue)}, secondWorkstation());
        // Read after the other workstation's change, so it already holds that change and is the
        // exact row a refused save must leave.
        const QVariantMap before = Row(QStringLiteral("ACMECUSTOMER"));
        Control<QLineEdit>(Record(), c.box)->setText(QString::fromLatin1(c.typed));
        seams->clear();
        Record()->finishCbt_Click();

        const QVariantMap after = Row(QStringLiteral("ACMECUSTOMER"));
        // Holds in both outcomes: whether the save goes through or not, the other workstation's
        // value stays.
        EXPECT_EQ(after.value(QString::fromLatin1(c.elsewhereColumn)).toString(), QString::fromLatin1(c.elsewhereValue));
        if (c.refused) {
            EXPECT_EQ(after, before); // nothing of this user's
            ASSERT_EQ(seams->messages.size(), 1);
            EXPECT_EQ(seams->lastMessage(), QStringLiteral("Customer ACME was changed on another workstation since you opened it. "
                                                           "Nothing has been saved: open it again to see the other change, then make yours."));
            EXPECT_EQ(seams->messages.last().title, QStringLiteral("Changed on Another Workstation"));
            ASSERT_NE(Record(), nullptr); // still open, as typed
            EXPECT_EQ(Box(c.box), QString::fromLatin1(c.typed));
            // A refused save leaves the window open, so it has to be closed before the next round
            // opens its own.
            Forms::UnloadFormByName(QStringLiteral("contactDetailsFrm"));
        } else {
            EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
            EXPECT_EQ(Record(), nullptr); // saved and closed, as ever
            // The expected row is the one with the other's change plus the single column typed
            // here. Comparing whole rows catches any further column the save may have touched.
            QVariantMap expected = before;
            expected[QString::fromLatin1(qstrcmp(c.box, "txtTown") == 0 ? "Town" : "Phone_No")] = QString::fromLatin1(c.typed);
            EXPECT_EQ(after, expected);
        }
    }
}

// Each box an update writes, changed alone in the record window and saved: its column
// reads back in the form the update stores, and every other column stays as it was.
TEST_F(ContactsWindowTest, EachBoxOfTheRecordWindowIsSavedIntoItsOwnColumn)
{
    SignIn(OstrevanBas::Right::Customer);
    // The typed text and the stored one differ where the update tidies it: "12, Mill Lane" loses
    // its comma, "Unit 'B'" its quotes and " Hull " its outer spaces, and 1,500.00 is stored as
    // 1500. Contact names keep their comma, and notes keep commas and quotes but lose the outer
    // spaces.
    const struct Case {
        const char *box, *typed;
        TestRows::Stored after;
    } cases[] = {
        {"txtVATNumber", "GB 999", {"VAT_Number", "GB 999"}},
        {"txtStreet1", "12, Mill Lane", {"Street", "12 Mill Lane"}},
        {"txtStreet2", "Unit 'B'", {"Street_1", "Unit B"}},
        {"txtTown", " Hull ", {"Town", "Hull"}},
        {"txtCounty", "E Yorks", {"County", "E Yorks"}},
        {"txtCountry", "England", {"Country", "England"}},
        {"txtPostCode", "HU1 1AA", {"Post_Code", "HU1 1AA"}},
        {"txtContactName", "Smith, John", {"Contact_Name", "Smith, John"}},
        {"txtTelephone", "01482 1", {"Phone_No", "01482 1"}},
        {"txtMobile", "07700 1", {"Mobile", "07700 1"}},
        {"txtFax", "01482 2", {"Fax", "01482 2"}},
        {"txtContactName2", "Jones, Ann", {"Contact_Name_2", "Jones, Ann"}},
        {"txtTelephone2", "01482 3", {"Phone_No_2", "01482 3"}},
        {"txtEmail", "sales@acme.example", {"Email", "sales@acme.example"}},
        {"txtWebsite", "www.acme.example", {"www", "www.acme.example"}},
        {"txtAccountNotes", " Ring, \"first\" ", {"Notes", "Ring, \"first\""}},
        {"cmbCreditTerms", "Agreed", {"Credit_Terms", "Agreed"}},
        {"txtCreditLimit", "1,500.00", {"Credit_Limit", "1500", true}},
        {"txtAccountRefName", " ACME REF ", {"Account_Ref_Name", "ACME REF"}},
        {"cboTaxCode", "T1", {"Tax_Code", "T1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        Db::Exec(QStringLiteral("DELETE FROM Contacts"));
        QVariantMap columns;
        // Each text column starts with its own name in it, such as "was Town", so a value saved
        // into the wrong column or a neighbour blanked by the save can be seen and traced.
        for (const char *column : {"VAT_Number", "Street", "Street_1", "Town", "County", "Country", "Post_Code", "Contact_Name",
                                   "Phone_No", "Mobile", "Fax", "Contact_Name_2", "Phone_No_2", "Email", "www", "Notes",
                                   "Account_Ref_Name"})
            columns.insert(QString::fromLatin1(column), QStringLiteral("was %1").arg(QLatin1String(column)));
        // These columns need values the window can read, and their starting values differ from the
        // ones typed, so that the save has a real change to write.
        columns.insert(QStringLiteral("Credit_Terms"), QStringLiteral("30 Days"));
        columns.insert(QStringLiteral("Credit_Limit"), QStringLiteral("500"));
        columns.insert(QStringLiteral("Balance"), QStringLiteral("100"));
        columns.insert(QStringLiteral("Tax_Code"), QStringLiteral("T0"));
        columns.insert(QStringLiteral("Last_Payment"), QStringLiteral("2026-01-05"));
        AddContact(QStringLiteral("ACME"), QStringLiteral("ACME LTD"), Contacts::Customer, columns);
        ASSERT_NE(contactDetailsFrm::OpenExisting(QStringLiteral("ACMECUSTOMER"), Contacts::Customer), nullptr);
        const QVariantMap before = Row(QStringLiteral("ACMECUSTOMER"));
        // Fetched as a plain widget because the named box may be a line edit, the notes editor or
        // a combo box; the casts below pick the right way to fill it.
        QWidget *box = Record()->findChild<QWidget *>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        const QString text = QString::fromLatin1(c.typed);
        if (auto *line = qobject_cast<QLineEdit *>(box)) line->setText(text);
        else if (auto *notes = qobject_cast<QPlainTextEdit *>(box)) notes->setPlainText(text);
        else qobject_cast<QComboBox *>(box)->setEditText(text);
        seams->clear();
        Record()->finishCbt_Click();
        EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
        EXPECT_EQ(Record(), nullptr);
        // Checks the one column against its stored form and the rest of the row against the copy
        // taken before.
        TestRows::ExpectOnly(before, Row(QStringLiteral("ACMECUSTOMER")), {c.after});
        // After a good save there is nothing left to close. If a round fails, its window would
        // otherwise still be open when the next contact is loaded.
        Forms::UnloadFormByName(QStringLiteral("contactDetailsFrm"));
    }
}

// A contact whose type changed on another workstation since the fill is no longer the
// record the window shows: nothing is written over it, and the window says it is gone.
TEST_F(ContactsWindowTest, AContactWhoseTypeChangedElsewhereIsNotWrittenOver)
{
    SignIn(OstrevanBas::Right::Customer);
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME LTD"), Contacts::Customer,
               {{QStringLiteral("Email"), QStringLiteral("old@acme.example")}, {QStringLiteral("Credit_Limit"), QStringLiteral("500")},
                {QStringLiteral("Balance"), QStringLiteral("100")}});
    ASSERT_NE(contactDetailsFrm::OpenExisting(QStringLiteral("ACMECUSTOMER"), Contacts::Customer), nullptr);
    // Only Status changes; the key stays ACMECUSTOMER. A save that looked for the key alone would
    // still find the row, so the type has to be compared as well.
    Db::Exec(QStringLiteral("UPDATE Contacts SET Status = 'Prospect' WHERE IDREF = 'ACMECUSTOMER'"), {}, secondWorkstation());
    const QVariantMap before = Row(QStringLiteral("ACMECUSTOMER"));
    Control<QLineEdit>(Record(), "txtEmail")->setText(QStringLiteral("new@acme.example"));
    seams->clear();
    Record()->finishCbt_Click();
    // The whole row is compared, so neither the new email nor the old type may have been written.
    EXPECT_EQ(Row(QStringLiteral("ACMECUSTOMER")), before);
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QLatin1String("For some reason this account does not exist!!")))
        << seams->lastMessage().toStdString();
    ASSERT_NE(Record(), nullptr); // still open, as typed
    EXPECT_EQ(Box("txtEmail"), QStringLiteral("new@acme.example"));
}

// A Save that changes nothing only reads: beside another workstation's open write it
// does not wait for the lock, writes nothing and closes the window as a save does.
TEST_F(ContactsWindowTest, ASaveOfNothingTakesNoWriteLock)
{
    SignIn(OstrevanBas::Right::Customer);
    AddContact(QStringLiteral("ACME"), QStringLiteral("ACME LTD"), Contacts::Customer,
               {{QStringLiteral("Credit_Limit"), QStringLiteral("500")}, {QStringLiteral("Balance"), QStringLiteral("100")}});
    ASSERT_NE(contactDetailsFrm::OpenExisting(QStringLiteral("ACMECUSTOMER"), Contacts::Customer), nullptr);
    // Every table the dump covers is compared, not just this contact's row, so that a write made
    // elsewhere by the save would be noticed too.
    const QStringList before = TestRows::DumpAll();
    seams->clear();
    // No box was changed since the fill, so the save has nothing to write. It runs while the
    // second connection has its write open, where a save that asked for the write lock would be
    // held up.
    ExpectNoWriteBeside(secondWorkstation(), [&] { Record()->finishCbt_Click(); });
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    EXPECT_EQ(Record(), nullptr);
    EXPECT_EQ(TestRows::DumpAll(), before);
}
