/*
 * Drives the specification builder window against test rows and a plain owner widget that carries
 * one text box. The fixture seeds three attributes and one known value; a test then opens the
 * builder, fills its rows and ends with Done or Cancel. Done joins the row values into the owner's
 * box and stores new ones in category_attributes, so the checks read both places. A loaded builder
 * is kept and shown again, so a test that wants fresh rows must unload it and deliver the deferred
 * deletion first.
 */
#include "core/Lookups.h"
#include "core/ui/Forms.h"
#include "data/Database.h"
#include "stock/SpecBuilder.h"
#include "stock/ui/specFrm.h"
#include "support/WindowTest.h"
#include "ModelessBuilder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SpecBuilderWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        for (const char *a : {"cpu", "ram", "wifi"})
            Db::Exec(QStringLiteral("INSERT INTO Stock_Attributes (category, attribute) VALUES ('PC', ?)"),
                     {QString::fromLatin1(a)});
        // The category ends in a blank on purpose: the value must still be offered for "PC". This
        // is the row with rowid 1, which the tests keep and skip over with mid(1).
        Db::Exec(QStringLiteral("INSERT INTO category_attributes VALUES ('PC ', 'cpu', 'P4 2.4GHZ')"));
        // Loads the attributes just inserted; rows added later need another call before a builder
        // sees them.
        OstrevanBas::GetStockAttributes();
        owner = new QWidget;
        spec = new QPlainTextEdit(owner);
        spec->setObjectName(QStringLiteral("specTxt"));
        // A marker text: a test that finds it unchanged knows nothing was written to the owner.
        spec->setPlainText(QStringLiteral("old text"));
    }
    void TearDown() override
    {
        // Takes the spec box with it, as its child, while the base fixture is still set up.
        delete owner;
        WindowTest::TearDown();
    }

    // Returns the loaded builder, which need not be a new one: if one is already loaded, the
    // category given here has no effect.
    specFrm *open(const QString &category = QStringLiteral("PC"))
    {
        specFrm::Open(owner, category);
        return specFrm::Loaded();
    }
    // Types into a row's box and leaves it, as the user does.
    static void enter(specFrm *w, int row, const QString &text)
    {
        // Boxes count from 0, the handler from 1. Setting the text from code is not typing, so the
        // upper-casing of typed keys does not happen and "p4 2.4ghz" stays in lower case.
        w->cboValue.at(row - 1)->setEditText(text);
        w->cboValue_LostFocus(row);
    }
    // Insertion order matters to the callers, which cut off the seeded first row and compare the
    // rest with what Done added.
    QStringList stored()
    {
        QStringList out;
        for (const auto &r : Db::Rows(QStringLiteral("SELECT category, attribute, value FROM category_attributes "
                                                     "ORDER BY rowid")))
            out << r.value(QStringLiteral("category")).toString() + QLatin1Char('/') +
                       r.value(QStringLiteral("attribute")).toString() + QLatin1Char('/') +
                       r.value(QStringLiteral("value")).toString();
        return out;
    }

    ModelessBuilder modeless;
    QWidget *owner = nullptr;
    QPlainTextEdit *spec = nullptr;
};

} // namespace

TEST_F(SpecBuilderWindow, DoneJoinsTheValuesAndStoresOnlyWhatIsNew)
{
    struct Case {
        QStringList typed;
        QString result;
        QStringList added;
    };
    const QString none = SpecBuilder::NoSpecification;
    // YES becomes the attribute's name and NONE becomes NO plus the name. The known "P4 2.4GHZ" is
    // not stored again, but another letter case or surrounding blanks make it count as new, even
    // though the blanks are trimmed from what is stored. A box of blanks stores an empty value; in
    // front it adds no comma, while between two values it leaves ", ,".
    const Case cases[] = {
        {{"P4 2.4GHZ", "512MB", "YES"}, "P4 2.4GHZ, 512MB, WIFI", {"PC/ram/512MB", "PC/wifi/WIFI"}},
        {{"P4 2.4GHZ", "512MB", "NONE"}, "P4 2.4GHZ, 512MB, NO WIFI", {"PC/ram/512MB", "PC/wifi/NO WIFI"}},
        {{"", "", ""}, none, {}},
        {{"p4 2.4ghz", "", ""}, "p4 2.4ghz", {"PC/cpu/p4 2.4ghz"}},
        {{" P4 2.4GHZ ", "", ""}, "P4 2.4GHZ", {"PC/cpu/P4 2.4GHZ"}},
        {{"  ", "1GB", ""}, "1GB", {"PC/cpu/", "PC/ram/1GB"}},
        {{"A", "  ", "B"}, "A, , B", {"PC/cpu/A", "PC/ram/", "PC/wifi/B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.join(QLatin1Char('|')).toStdString());
        // Back to the seeded row, so that values stored by one case are not known to the next.
        Db::Exec(QStringLiteral("DELETE FROM category_attributes WHERE rowid > 1"));
        specFrm *w = open();
        ASSERT_EQ(w->rowCount(), 3);
        for (int i = 0; i < 3; ++i) enter(w, i + 1, c.typed.at(i));
        w->cbtDone_Click();
        EXPECT_EQ(spec->toPlainText(), c.result);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(stored().mid(1), c.added);
        // Done merely hides the builder. Unloading defers the deletion, and no event loop runs
        // here to carry it out, so the event is sent by hand before the next case opens a fresh
        // builder.
        specFrm::UnloadBuilder();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SpecBuilderWindow, RowsFollowTheAttributesWithTheirKnownValues)
{
    specFrm *w = open(QStringLiteral(" PC "));
    ASSERT_EQ(w->rowCount(), 3);
    EXPECT_EQ(w->lblAttribute.at(0)->text(), QStringLiteral("cpu"));
    EXPECT_EQ(w->lblAttribute.at(2)->text(), QStringLiteral("wifi"));
    ASSERT_EQ(w->cboValue.at(0)->count(), 1);
    EXPECT_EQ(w->cboValue.at(0)->itemText(0), QStringLiteral("P4 2.4GHZ"));
    // The known value is offered but not chosen; otherwise Done would add it without the user
    // picking it.
    EXPECT_EQ(w->cboValue.at(0)->currentText(), QString());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Specification"));
    specFrm::UnloadBuilder();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Another letter case names another category: no rows, and Done says so.
    w = open(QStringLiteral("pc"));
    EXPECT_EQ(w->rowCount(), 0);
    w->cbtDone_Click();
    EXPECT_EQ(spec->toPlainText(), SpecBuilder::NoSpecification);
}

TEST_F(SpecBuilderWindow, TypedTextTurnsUpperCaseAndYesBecomesTheAttributeOnLeaving)
{
    specFrm *w = open();
    QLineEdit *box = w->cboValue.at(2)->lineEdit();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("yes"));
    EXPECT_EQ(box->text(), QStringLiteral("YES"));
    // The cursor must stay behind the last letter when the text is rewritten, or the next key
    // would land in the wrong place.
    EXPECT_EQ(box->cursorPosition(), 3);
    w->cboValue_LostFocus(3);
    EXPECT_EQ(w->cboValue.at(2)->currentText(), QStringLiteral("WIFI"));
}

TEST_F(SpecBuilderWindow, DoneTwiceStoresTwiceAndReopeningShowsTheSameBuilder)
{
    specFrm *w = open();
    enter(w, 2, QStringLiteral("2GB"));
    w->cbtDone_Click();
    spec->setPlainText(QStringLiteral("changed"));
    specFrm *again = open(QStringLiteral("OTHER"));
    EXPECT_EQ(again, w);
    EXPECT_EQ(modeless.shown, 2);
    EXPECT_EQ(again->fraCategory->title(), QStringLiteral("PC"));
    EXPECT_EQ(again->cboValue.at(1)->currentText(), QStringLiteral("2GB"));
    again->cbtDone_Click();
    // The second Done does not know the value the first one stored, so the same row is written
    // twice.
    EXPECT_EQ(stored().mid(1), (QStringList{"PC/ram/2GB", "PC/ram/2GB"}));
    EXPECT_EQ(spec->toPlainText(), QStringLiteral("2GB"));

    // Only a fresh loading offers the new value.
    specFrm::UnloadBuilder();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open();
    EXPECT_GE(w->cboValue.at(1)->findText(QStringLiteral("2GB")), 0);
}

TEST_F(SpecBuilderWindow, CancelUnloadsAndLeavesTheOwnerAlone)
{
    specFrm *w = open();
    enter(w, 1, QStringLiteral("X"));
    w->cancelCbt->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(specFrm::Loaded(), nullptr);
    EXPECT_EQ(spec->toPlainText(), QStringLiteral("old text"));
    EXPECT_EQ(stored().size(), 1);
    w = open();
    EXPECT_EQ(w->cboValue.at(0)->currentText(), QString());
}

TEST_F(SpecBuilderWindow, TenAttributesSizeTheWindowAndPlaceTheButtons)
{
    for (int i = 0; i < 10; ++i)
        Db::Exec(QStringLiteral("INSERT INTO Stock_Attributes (category, attribute) VALUES ('TEN', ?)"),
                 {QStringLiteral("a%1").arg(i)});
    OstrevanBas::GetStockAttributes();
    specFrm *w = open(QStringLiteral("TEN"));
    ASSERT_EQ(w->rowCount(), 10);
    // Sizes are compared in fifteenths of a pixel: 4725 is a window 315 pixels high, 3780 puts the
    // buttons at 252, and the frame is 21 pixels for each of ten rows plus 21 more, 231.
    EXPECT_EQ(w->height() * 15, 4725);
    EXPECT_EQ(w->cbtDone->y() * 15, 3780);
    EXPECT_EQ(w->cancelCbt->y() * 15, 3780);
    EXPECT_EQ(w->fraCategory->height() * 15, 10 * 315 + 315);
}

TEST_F(SpecBuilderWindow, AFailingStoreIsReportedAndTheOwnerKeepsItsText)
{
    Db::Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON category_attributes "
                            "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    specFrm *w = open();
    enter(w, 1, QStringLiteral("NEW1"));
    enter(w, 2, QStringLiteral("NEW2"));
    w->cbtDone_Click();
    EXPECT_EQ(spec->toPlainText(), QStringLiteral("old text"));
    // Two new values were typed, yet one box appears, and the window stays open with the entries.
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_TRUE(seams->lastMessage().startsWith(QStringLiteral("Error in specFrm.cbtDone : ")));
    EXPECT_TRUE(w->isVisible());
    Db::Exec(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(stored().size(), 1);
}
