/*
 * Drives the label designer window as a user would, by choosing a size, adding and dragging field
 * boxes, saving, deleting and test printing, and checks the stored settings, the issued barcode
 * numbers and the PDF. DesignerTest holds the small steps the tests share; TestPrintTest builds on
 * it with a designer ready to print, a fixed clock and a fixed random draw, so that the rows of a
 * run can be found by a known tag. Answers to prompts, questions and the printer dialog are queued
 * in seams before the click that asks for them. What was asked and shown is read from seams
 * afterwards.
 */
#include "LabelFixture.h"
#include "core/ui/Forms.h"
#include "labels/LabelSheet.h"
#include "labels/ui/LabelsOpeners.h"
#include "labels/ui/PrintBas.h"
#include "labels/ui/frmLabelDesigner.h"
#include "core/ui/Openers.h"
#include "support/PdfReading.h"
#include "support/WindowTest.h"

#include <QComboBox>
#include <QPointer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Labels;

namespace {

class DesignerTest : public WindowTest {
protected:
    // With unit values the designer's own opener does the work. Without them the window is created
    // here and has to be registered by hand.
    frmLabelDesigner *open(const frmLabelDesigner::UnitValues *unit = nullptr)
    {
        if (unit) return frmLabelDesigner::OpenForUnit(*unit);
        auto *d = new frmLabelDesigner();
        Forms::Register(d);
        return d;
    }
    void add(frmLabelDesigner *d, const QString &field)
    {
        d->cboField->setCurrentText(field);
        d->cbtAdd->click();
    }
    // The fields in list order. This is not the order of the boxes, as a field added later can
    // take over a lower box that was freed.
    QStringList listed(frmLabelDesigner *d)
    {
        QStringList out;
        for (int i = 0; i < d->lstFields->count(); ++i) out << d->lstFields->item(i)->text();
        return out;
    }
    void choose(frmLabelDesigner *d, const QString &name)
    {
        // Setting the text from code does not emit the combo box's activated signal, so the
        // handler for the user's choice is called directly afterwards.
        d->cboTemplate->setCurrentText(name);
        d->cboTemplate_Click();
    }
    void select(frmLabelDesigner *d, const QString &field)
    {
        // Without a match value(0) is a null pointer, which leaves the list with no current item.
        d->lstFields->setCurrentItem(d->lstFields->findItems(field, Qt::MatchExactly).value(0));
    }
};

} // namespace

TEST_F(DesignerTest, TheMainRoadSavesShelf)
{
    frmLabelDesigner *d = open();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Label Designer"));
    EXPECT_EQ(d->cboLabelSize->currentIndex(), -1);
    EXPECT_EQ(d->txtLeftBorder->text(), QStringLiteral("0"));
    // Index 1 is the L7654 size. Choosing it fills in the label's measures and its default counts,
    // which the test leaves as they are.
    d->cboLabelSize->setCurrentIndex(1);
    EXPECT_EQ(d->txtLabelW->text(), QStringLiteral("45.7"));
    EXPECT_EQ(d->txtLabelH->text(), QStringLiteral("25.5"));
    EXPECT_EQ(d->txtAcross->text(), QStringLiteral("4"));
    EXPECT_EQ(d->txtDown->text(), QStringLiteral("10"));
    add(d, QStringLiteral("Barcode"));
    add(d, QStringLiteral("Stock Code"));
    add(d, QStringLiteral("Barcode"));  // listed once
    EXPECT_EQ(listed(d), (QStringList{"Barcode", "Stock Code"}));
    // Grabbed 30, 45 twips into the box, dropped so its corner lands on 120,240 and 120,900.
    d->dragBox(d->boxOf(QStringLiteral("Barcode")), {30, 45}, {150, 285});
    d->dragBox(d->boxOf(QStringLiteral("Stock Code")), {0, 0}, {120, 900});
    d->dragBox(d->boxOf(QStringLiteral("Stock Code")), {0, 0}, {9000, 900});  // off the preview: stays
    d->txtLeftBorder->setText(QStringLiteral("5"));
    d->txtTopBorder->setText(QStringLiteral("12.5"));
    // The name has to be waiting before the click, because the save asks for it while the click is
    // being handled.
    seams->inputs.enqueue(QStringLiteral("SHELF"));
    d->cbtSave->click();
    ASSERT_EQ(seams->prompts.size(), 1);
    EXPECT_EQ(seams->prompts[0].prompt, QStringLiteral("Please enter a name for this template:"));
    EXPECT_EQ(seams->prompts[0].title, QStringLiteral("Template Name"));
    // Compares every stored row, so a surplus row, for example from the second "Barcode" or the
    // drop off the preview, would show as well.
    EXPECT_EQ(AllSettingRows(), kShelfRows);
    EXPECT_EQ(d->cboTemplate->currentText(), QStringLiteral("SHELF"));
    EXPECT_EQ(d->cboTemplate->count(), 1);
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(DesignerTest, SizesShowTheirBoxesAndStoredCountsWinOnATemplate)
{
    frmLabelDesigner *d = open();
    for (int i = 0; i < frmLabelDesigner::kBoxes; ++i) EXPECT_TRUE(d->txtText[i]->isHidden()) << i;
    EXPECT_EQ(d->boxPlace(0), QPointF(120, 2400));
    EXPECT_EQ(d->boxPlace(3), QPointF(2280, 2040));
    EXPECT_EQ(d->boxPlace(5), QPointF(1200, 2400));
    // Nine tenths of the label's width in twips: 3600, 2591 and 1440 give 3240, 2331.9 and 1296.
    const double widths[] = {3240, 2331.9, 1296};
    for (int size = 0; size < 3; ++size) {
        d->cboLabelSize->setCurrentIndex(size);
        // The list and the boxes are emptied together, so that the field added next lands in box 0
        // again, the one measured below.
        d->lstFields->clear();
        d->HideFields();
        add(d, QStringLiteral("Model Name"));
        EXPECT_NEAR(d->boxWidth(0), widths[size], 0.01) << size;
    }
    // 5 x 12 stored for the size: choosing it by hand shows the defaults, a template the stored counts.
    SaveTemplate(ShelfDesign());
    SetSetting(kL7654, QStringLiteral("Across"), QStringLiteral("5"));
    SetSetting(kL7654, QStringLiteral("Down"), QStringLiteral("12"));
    d->cboLabelSize->setCurrentIndex(1);
    EXPECT_EQ(d->txtAcross->text() + "x" + d->txtDown->text(), QStringLiteral("4x10"));
    // The borders do come from the stored layout, even when the size is chosen by hand; only the
    // counts fall back to the defaults.
    EXPECT_EQ(d->txtLeftBorder->text(), QStringLiteral("5.0"));
    EXPECT_EQ(d->txtTopBorder->text(), QStringLiteral("12.5"));
    // Moves away from the template's size first, so that the check below proves the template
    // itself brings its size back.
    d->cboLabelSize->setCurrentIndex(0);
    choose(d, QStringLiteral("SHELF"));
    EXPECT_EQ(d->cboLabelSize->currentIndex(), 1);
    EXPECT_EQ(d->txtAcross->text() + "x" + d->txtDown->text(), QStringLiteral("5x12"));
    EXPECT_EQ(listed(d), (QStringList{"Barcode", "Stock Code"}));
    EXPECT_EQ(d->boxPlace(d->boxOf(QStringLiteral("Stock Code"))), QPointF(120, 900));
    EXPECT_EQ(d->txtText[d->boxOf(QStringLiteral("Barcode"))]->text(), QStringLiteral("Barcode"));
}

TEST_F(DesignerTest, SingleItemBoxesShowTheUnitAndRemovingFreesABox)
{
    const frmLabelDesigner::UnitValues unit{QStringLiteral("Dell"), QStringLiteral("E7450"), QStringLiteral("i5 8GB"),
                                            QStringLiteral("LAP-01")};
    frmLabelDesigner *d = open(&unit);
    EXPECT_TRUE(d->singleItem);
    d->cboLabelSize->setCurrentIndex(0);
    for (const char *f : {"Barcode", "Stock Code", "Manufacturer"}) add(d, QString::fromLatin1(f));
    // The barcode box keeps its caption even for a single unit, while the other boxes show the
    // unit's values.
    EXPECT_EQ(d->txtText[0]->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(d->txtText[1]->text(), QStringLiteral("LAP-01"));
    EXPECT_EQ(d->txtText[2]->text(), QStringLiteral("Dell"));
    d->dragBox(0, {0, 0}, {100, 100});
    d->dragBox(2, {0, 0}, {300, 50});
    select(d, QStringLiteral("Stock Code"));
    d->cbtRemove->click();
    // Box 1 was freed by the removal and is taken again, although the new field goes to the end of
    // the list. The boxes around it must keep their fields and places.
    add(d, QStringLiteral("Model Name"));
    EXPECT_EQ(listed(d), (QStringList{"Barcode", "Manufacturer", "Model Name"}));
    EXPECT_EQ(d->boxOf(QStringLiteral("Model Name")), 1);
    EXPECT_EQ(d->txtText[1]->text(), QStringLiteral("E7450"));
    EXPECT_EQ(d->boxPlace(0), QPointF(100, 100));
    EXPECT_EQ(d->boxPlace(2), QPointF(300, 50));
    // A box dropped partly off the label keeps a negative place, saved as it is.
    d->dragBox(2, {200, 100}, {50, 20});
    d->cboTemplate->setEditText(QStringLiteral("UNIT"));
    d->cbtSave->click();
    EXPECT_TRUE(seams->prompts.isEmpty());  // a typed name needs no prompt
    const auto stored = ReadTemplate(QStringLiteral("UNIT"));
    // Stops here when nothing was saved, since the lines below read through the optional.
    ASSERT_TRUE(stored);
    // Fields are stored in list order, so Manufacturer comes second although it sits in box 2.
    EXPECT_EQ(stored->fields[1].name, QStringLiteral("Manufacturer"));
    EXPECT_EQ(stored->fields[1].x.value_or(QString()) + "," + stored->fields[1].y.value_or(QString()),
              QStringLiteral("-150,-80"));
}

TEST_F(DesignerTest, SaveAsksForANameAndRefusesWhatItCannotStore)
{
    frmLabelDesigner *d = open();
    d->cbtSave->click();  // no size, no fields: nothing at all
    EXPECT_TRUE(seams->prompts.isEmpty());
    d->cboLabelSize->setCurrentIndex(2);
    add(d, QStringLiteral("Specification"));
    for (const std::optional<QString> &answer : {std::optional<QString>(), std::optional<QString>(QString()),
                                                  std::optional<QString>(QStringLiteral("0")),
                                                  std::optional<QString>(QStringLiteral("-1"))}) {
        // A cancelled prompt, an empty name, "0" and "-1" all end the save without a message. Each
        // round asks again, which makes four prompts.
        seams->inputs.enqueue(answer);
        d->cbtSave->click();
    }
    EXPECT_EQ(seams->prompts.size(), 4);
    EXPECT_TRUE(AllSettingRows().isEmpty());
    EXPECT_TRUE(seams->messages.isEmpty());

    // Refusals: a reserved name (any user reaches this through a unit's designer), counts.
    for (const char *name : {"Intermec", "labelfield", "Avery L4731REV 25.4 x 10mm"}) {
        // A typed name skips the prompt, so the refusal has to come from the save itself. Type
        // values such as LabelField and the size texts already mark other settings; the lower-case
        // spelling shows that the check ignores case.
        d->cboTemplate->setEditText(QString::fromLatin1(name));
        d->cbtSave->click();
    }
    d->cboTemplate->setEditText(QStringLiteral("TINY"));
    d->txtAcross->setText(QStringLiteral("2.5"));
    d->cbtSave->click();
    // Three names and one count that is not whole, one message each.
    EXPECT_EQ(seams->messages.size(), 4);
    EXPECT_TRUE(AllSettingRows().isEmpty());
    // Only the count is put right; the name TINY is still in the box, so the save now goes through
    // without a prompt.
    d->txtAcross->setText(QStringLiteral("7"));
    d->cbtSave->click();
    EXPECT_TRUE(ReadTemplate(QStringLiteral("TINY")));
}

TEST_F(DesignerTest, DeleteAsksThenRemovesTheTemplateButNotTheLayout)
{
    SaveTemplate(ShelfDesign());
    frmLabelDesigner *d = open();
    choose(d, QStringLiteral("SHELF"));
    // The first answer is No and must leave the template readable; only the Yes queued further
    // down removes it.
    seams->answers.enqueue(Seams::Answer::No);
    d->cbtDelete->click();
    ASSERT_EQ(seams->messages.size(), 1);
    EXPECT_EQ(seams->messages[0].buttons, Seams::Buttons::YesNo);
    EXPECT_TRUE(ReadTemplate(QStringLiteral("SHELF")));
    seams->answers.enqueue(Seams::Answer::Yes);
    d->cbtDelete->click();
    EXPECT_FALSE(ReadTemplate(QStringLiteral("SHELF")));
    // The first eight rows are the template's own. The rest describe the label size's layout and
    // stay after the template is gone.
    EXPECT_EQ(AllSettingRows(), kShelfRows.mid(8));
    EXPECT_EQ(d->cboTemplate->count(), 0);
}

TEST_F(DesignerTest, TheMainWindowOpensAFreshOrdinaryDesignerModally)
{
    LabelsUi::RegisterLabelsOpeners();
    // Stands in for a unit's window. The opener finds the values by object name, so these names
    // have to match the ones it looks for.
    QWidget *unitWindow = new QWidget();
    for (const char *name : {"manufacturerTxt", "modelTxt", "txtStockCode"}) {
        auto *e = new QLineEdit(QStringLiteral("v-") + QString::fromLatin1(name), unitWindow);
        e->setObjectName(QString::fromLatin1(name));
    }
    // The specification comes from an editable combo box rather than a line edit, so its typed
    // text is what must arrive.
    auto *spec = new QComboBox(unitWindow);
    spec->setObjectName(QStringLiteral("specTxt"));
    spec->setEditable(true);
    spec->setEditText(QStringLiteral("i7"));
    OstrevanBas::OpenItemLabelDesigner(unitWindow);
    frmLabelDesigner *forUnit = frmLabelDesigner::Find();
    ASSERT_NE(forUnit, nullptr);
    EXPECT_FALSE(forUnit->isModal());
    EXPECT_EQ(forUnit->manuStr, QStringLiteral("v-manufacturerTxt"));
    EXPECT_EQ(forUnit->specStr, QStringLiteral("i7"));
    EXPECT_EQ(forUnit->stockCodeStr, QStringLiteral("v-txtStockCode"));
    // The designer has to outlive the window it was opened from, as the pointer to it is still
    // used below.
    delete unitWindow;

    bool checked = false;
    // Turns null when the designer is destroyed, which lets the callback tell that the old window
    // is gone without touching it.
    QPointer<frmLabelDesigner> old(forUnit);
    // Open does not return while the modal window is up, so the checks are queued beforehand and
    // run inside that window's event loop.
    QTimer::singleShot(0, [&] {
        frmLabelDesigner *d = frmLabelDesigner::Find();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(old.isNull());  // the unit's designer was closed
        EXPECT_TRUE(d->isModal());
        EXPECT_FALSE(d->singleItem);
        d->cboLabelSize->setCurrentIndex(0);
        add(d, QStringLiteral("Manufacturer"));
        EXPECT_EQ(d->txtText[0]->text(), QStringLiteral("Manufacturer"));
        // A failed ASSERT leaves only the callback, not the test. This flag, checked at the end,
        // shows that the callback ran through.
        checked = true;
        // Closing comes last because it ends the modal loop and lets Open return.
        d->close();
    });
    EXPECT_TRUE(Openers::Open(QStringLiteral("Label Designer")));
    EXPECT_TRUE(checked);
}

namespace {

// The designer's Print on L7159, offsets 0, 3 x 8, with one "Barcode" field at 120, 240.
class TestPrintTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        // Together with the draw of 57 this time makes the tag 57143059 that numbers() looks for,
        // 57 followed by 14:30:59. The date gives the numbers their leading 1403, day and month.
        seams->clock = QDateTime(QDate(2026, 3, 14), QTime(14, 30, 59));
        d = open();
        d->cboTemplate->setEditText(QStringLiteral("SHEET"));
        d->cboLabelSize->setCurrentIndex(0);
        add(d, QStringLiteral("Barcode"));
        d->dragBox(0, {0, 0}, {120, 240});
    }
    // The numbers under the fixed tag in the order they were issued. Rows of another workstation
    // or an earlier run with the same tag are included, so a test has to count those too.
    QStringList numbers()
    {
        QStringList out;
        for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT Barcode FROM barcode WHERE Time = '57143059' "
                                                            "ORDER BY ID")))
            out << Db::Text(r.value("Barcode"));
        return out;
    }
    frmLabelDesigner *d = nullptr;
    PdfPrinterScope pdf;
    // Without a fixed draw the tag would change from run to run and numbers() would find nothing.
    RandomDrawScope draw{[] { return 57; }};
};

} // namespace

TEST_F(TestPrintTest, IssuesOneNumberPerLabelAndPrintsEachOnce)
{
    add(d, QStringLiteral("Stock Code"));  // a text at the label's corner shows where the label sits
    d->dragBox(1, {0, 0}, {0, 0});
    // The text is changed in the box itself, so finding it on the sheet shows that the print takes
    // what the box shows and not the field's name.
    d->txtText[1]->setText(QStringLiteral("EDITED"));
    seams->printerAnswers.enqueue(true);
    d->cbtTestPrint->click();
    EXPECT_TRUE(seams->messages.isEmpty());
    const QStringList issued = numbers();
    // 3 across times 8 down. It stops the test when the count is wrong, because issued[5] is read
    // below.
    ASSERT_EQ(issued.size(), 24);
    // Each number is made from the date and its own row's ID, which keeps numbers from one day
    // apart.
    for (const QVariantMap &r : Db::Rows(QStringLiteral("SELECT ID, Barcode FROM barcode")))
        EXPECT_EQ(Db::Text(r.value("Barcode")), BarcodeNumber(QDate(2026, 3, 14), r.value("ID").toLongLong()));
    const PdfText text = ReadPdfText(pdf.path());
    EXPECT_EQ(text.find(QStringLiteral("EDITED")).size(), 24);
    bool corner = false;
    // Row 1, column 2 starts at 2 x (3600 + 142) = 7484 and 1922 twips, the borders being 0. The
    // word's points are turned into twips by 20 before comparing.
    for (const PdfWord &w : text.find(QStringLiteral("EDITED")))
        corner |= qAbs(w.box.left() * 20 - 7484) < 20 && qAbs(w.box.top() * 20 - 1922) < 30;
    EXPECT_TRUE(corner);
    // Row 1, column 2 carries the sixth number; the whole sheet holds 24 different symbols.
    EXPECT_EQ(DecodeBarcodes(pdf.path(), 0, QRectF(7484, 1922, 3600, 1922)),
              QStringList{QStringLiteral("CODE-39:") + issued[5]});
    QStringList all = DecodeBarcodes(pdf.path(), 0, QRectF(0, 0, 11500, 16000));
    // Both lists are sorted because decoding need not follow the order of issue. Equal lists then
    // mean that each number is on the sheet once and none is missing.
    all.sort();
    QStringList expected;
    for (const QString &n : issued) expected << QStringLiteral("CODE-39:") + n;
    expected.sort();
    EXPECT_EQ(all, expected);
}

TEST_F(TestPrintTest, OnlyItsOwnRowsUnderASharedTagAreNumberedAndPrinted)
{
    QSqlDatabase second = secondWorkstation();
    // A row from another connection under the very same tag, put there before the print, so that
    // the tag alone cannot tell whose rows are whose.
    Db::Exec(QStringLiteral("INSERT INTO barcode (Time, Barcode) VALUES ('57143059', 'THEIRS')"), {}, second);
    seams->printerAnswers.enqueue(true);
    d->cbtTestPrint->click();
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM barcode WHERE Barcode = 'THEIRS'")).toInt(), 1);
    // The 24 new numbers and the foreign one, since numbers() selects by tag only. The sheet below
    // must carry just the 24.
    EXPECT_EQ(numbers().size(), 25);
    const QStringList all = DecodeBarcodes(pdf.path(), 0, QRectF(0, 0, 11500, 16000));
    EXPECT_EQ(all.size(), 24);
    EXPECT_FALSE(all.contains(QStringLiteral("CODE-39:THEIRS")));
}

TEST_F(TestPrintTest, WithoutABarcodeFieldOrOnCancelTheNumbersStay)
{
    d->lstFields->setCurrentRow(0);
    // The numbers are issued even though no field shows them, and the sheet prints its texts as
    // usual.
    d->cbtRemove->click();
    add(d, QStringLiteral("Manufacturer"));
    seams->printerAnswers.enqueue(true);
    d->cbtTestPrint->click();
    EXPECT_EQ(numbers().size(), 24);
    EXPECT_TRUE(DecodeBarcodes(pdf.path(), 0, QRectF(0, 0, 11500, 16000)).isEmpty());
    EXPECT_EQ(ReadPdfText(pdf.path()).find(QStringLiteral("Manufacturer")).size(), 24);

    QFile::remove(pdf.path());
    d->cbtTestPrint->click();  // the printer dialog cancelled
    // Cancelling comes after the numbers are issued, so 24 more join the first 24. They share the
    // tag because clock and draw have not moved.
    EXPECT_EQ(numbers().size(), 48);
    // The cancelled run must not leave rows behind that were inserted but not yet numbered.
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM barcode WHERE Barcode IS NULL")).toInt(), 0);
    EXPECT_FALSE(pdf.written());
    EXPECT_TRUE(seams->messages.isEmpty());
}

TEST_F(TestPrintTest, CountsThatAreNoWholeNumbersAreRefusedBeforeAnyRow)
{
    for (const char *across : {"2.5", "0", "", "x"}) {
        d->txtAcross->setText(QString::fromLatin1(across));
        d->cbtTestPrint->click();
    }
    EXPECT_EQ(seams->messages.size(), 4);
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
    // The count is made valid again, so the missing template name is the only thing left to stop
    // the print.
    d->txtAcross->setText(QStringLiteral("3"));
    d->cboTemplate->setEditText(QString());
    d->cbtTestPrint->click();  // no template name: nothing
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM barcode")).toInt(), 0);
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
}

TEST_F(TestPrintTest, CountsAboveOneSheetAreRefusedBeforeAnyNumberIsIssued)
{
    // The L7159 sheet holds 3 across and 8 down.
    const std::pair<const char *, const char *> tooMany[] = {{"4", "8"}, {"3", "9"}, {"300", "300"}, {"99999", "99999"}};
    for (const auto &[across, down] : tooMany) {
        seams->clear();
        d->txtAcross->setText(QString::fromLatin1(across));
        d->txtDown->setText(QString::fromLatin1(down));
        d->cbtTestPrint->click();
        // Stops at the first count let through, before a larger one issues for hours.
        ASSERT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM barcode")).toInt(), 0) << across << " x " << down;
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{"One sheet of Avery L7159 64 x 33.86mm holds 3 across and 8 down.\r\n"
                              "No. Across and No. Down cannot be more."})
            << across << " x " << down;
        EXPECT_TRUE(seams->printerDialogs.isEmpty());
    }

    // Part of a sheet prints.
    d->txtAcross->setText(QStringLiteral("2"));
    d->txtDown->setText(QStringLiteral("1"));
    seams->clear();
    seams->printerAnswers.enqueue(true);
    d->cbtTestPrint->click();
    EXPECT_TRUE(seams->messages.isEmpty());
    // Only 2 x 1 numbers are issued, one for each label printed and not for the whole sheet.
    EXPECT_EQ(numbers().size(), 2);
}

TEST_F(TestPrintTest, ACodeTooLongForItsLabelIsRefusedBeforeAnyNumberIsIssued)
{
    // Near the label's right edge no module a scanner reads leaves the symbol room.
    d->dragBox(0, {0, 0}, {3300, 240});
    seams->printerAnswers.enqueue(true);
    d->cbtTestPrint->click();
    ASSERT_EQ(seams->messages.size(), 1);
    // The number in the message starts with day and month although no row exists yet, so the
    // length is checked before anything is stored.
    EXPECT_TRUE(seams->messages[0].text.startsWith(QLatin1String("The barcode 1403"))) << seams->lastMessage().toStdString();
    EXPECT_TRUE(seams->messages[0].text.contains(QLatin1String("is too long"))) << seams->lastMessage().toStdString();
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT COUNT(*) FROM barcode")).toInt(), 0);
    EXPECT_TRUE(seams->printerDialogs.isEmpty());
    EXPECT_FALSE(pdf.written());

    // Moved back within reach, the same sheet issues and prints its numbers, from the first.
    d->dragBox(0, {0, 0}, {120, 240});
    seams->clear();
    seams->printerAnswers.enqueue(true);
    d->cbtTestPrint->click();
    EXPECT_TRUE(seams->messages.isEmpty()) << seams->lastMessage().toStdString();
    ASSERT_EQ(numbers().size(), 24);
    // The first number is the one for ID 1, so the refused attempt used up no ID.
    EXPECT_EQ(numbers().first(), BarcodeNumber(QDate(2026, 3, 14), 1));
    EXPECT_TRUE(pdf.written());
}
