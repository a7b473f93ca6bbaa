#include "PurchasingFixture.h"

#include "data/AppError.h"
#include "core/ui/Forms.h"
#include "core/ui/WindowEntries.h"
#include "labels/ui/frmLabelDesigner.h"
#include "core/ui/Openers.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/SalesOrderLink.h"
#include "purchasing/ui/BookInFrm.h"
#include "reports/Document.h"
#include "reports/ui/ReportPreview.h"
#include "stock/UnitAdd.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/specFrm.h"
#include "support/HeldEvents.h"
#include "support/PdfReading.h"
#include "support/StockRows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class BookingInWindow : public PurchasingTest {
protected:
    void SetUp() override
    {
        PurchasingTest::SetUp();
        m_showModal = specFrm::ShowModal;
        specFrm::ShowModal = [](specFrm *) {};
        po = Purchasing::CreateOrder(QStringLiteral("stores1"));
        Db::Exec(QStringLiteral("UPDATE purchase_order SET Supplier_No = 'ACME01', Delivery_Date = '2026-12-20' WHERE PO_No = ?"),
                 {po});
        addLine(po, "MEMORY", "Kingston", "K1", "1GB", 1, "10");
        addLine(po, "LAPTOP", "ACME", "X100", "8GB", 1, "12.5");
        addLine(po, "LAPTOP", "acme", "X200", "16GB", 1, "20");
        addLine(po, "MEMORY", "ACME ", "M9", "2GB", 1, "5");
        reloadLists();
    }
    void TearDown() override
    {
        specFrm::UnloadBuilder();
        specFrm::ShowModal = m_showModal;
        OstrevanBas::CanSell = false;
        PurchasingTest::TearDown();
    }
    BookInFrm *openOnOrder()
    {
        Openers::Open(QStringLiteral("Single Barcoded Item"));
        BookInFrm *w = Forms::Find<BookInFrm>(QStringLiteral("BookInFrm"));
        w->lstPONum->setCurrentRow(0);
        w->lstPONum_DblClick();
        return w;
    }
    // The window on the order, a laptop of the model chosen, the unit filled.
    BookInFrm *openOnLaptop(const char *model, const QString &serial)
    {
        BookInFrm *w = openOnOrder();
        w->categoryCbo->setCurrentText(QStringLiteral("LAPTOP"));
        w->modelTxt->setCurrentText(QString::fromLatin1(model));
        fillUnit(w, serial.toLatin1().constData());
        return w;
    }
    static void fillUnit(BookInFrm *w, const char *serial)
    {
        w->serialTxt->setText(QString::fromLatin1(serial));
        w->locationTxt->setText(QStringLiteral("A1"));
        w->gradeCbo->setCurrentText(QStringLiteral("A"));
        w->conditionCbo->setCurrentText(QStringLiteral("NEW"));
    }
    static QStringList entries(QComboBox *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
        return out;
    }
    int po = 0;

private:
    std::function<void(specFrm *)> m_showModal;
};

} // namespace

TEST_F(BookingInWindow, TheOrderDrivesCategoryManufacturersModelsAndCost)
{
    BookInFrm *w = openOnOrder();
    EXPECT_EQ(w->poNumTxt->text(), QString::number(po));
    EXPECT_EQ(w->dateTxt->text(), QStringLiteral("20/12/2026"));
    // The first line's category; its manufacturers trimmed, once each, case kept apart.
    EXPECT_EQ(w->categoryCbo->currentText(), QStringLiteral("MEMORY"));
    EXPECT_EQ(entries(w->manufacturerTxt), (QStringList{QStringLiteral("ACME"), QStringLiteral("Kingston")}));
    w->categoryCbo->setCurrentText(QStringLiteral("LAPTOP"));
    EXPECT_EQ(entries(w->manufacturerTxt), (QStringList{QStringLiteral("ACME"), QStringLiteral("acme")}));
    EXPECT_EQ(w->manufacturerTxt->currentText(), QStringLiteral("ACME"));
    // Models of the manufacturer across the order's categories.
    EXPECT_EQ(entries(w->modelTxt), (QStringList{QStringLiteral("M9"), QStringLiteral("X100")}));
    w->modelTxt->setCurrentText(QStringLiteral("X100"));
    EXPECT_EQ(w->costTxt->text(), QStringLiteral("12.5"));
    EXPECT_EQ(w->specTxt->toPlainText(), QStringLiteral("8GB"));
    EXPECT_EQ(w->txtStockCode->text(), QStringLiteral("SC1"));
    // A model of another category matches no line: the boxes keep what they hold.
    w->modelTxt->setCurrentText(QStringLiteral("M9"));
    EXPECT_EQ(w->costTxt->text(), QStringLiteral("12.5"));
    EXPECT_EQ(w->specTxt->toPlainText(), QStringLiteral("8GB"));

    // "Print Barcodes" opens the label designer on the model shown.
    w->cbtPrint_Click();
    auto *designer = Forms::Find<frmLabelDesigner>(QStringLiteral("frmLabelDesigner"));
    ASSERT_TRUE(designer);
    EXPECT_TRUE(designer->singleItem);
    EXPECT_EQ(designer->modelStr, QStringLiteral("M9"));
    EXPECT_EQ(designer->stockCodeStr, QStringLiteral("SC1"));
    Forms::Unload(designer);

    // Typing rules.
    w->locationTxt->setText(QStringLiteral("shelf b"));
    EXPECT_EQ(w->locationTxt->text(), QStringLiteral("SHELF B"));
    w->faultTxt->setPlainText(QStringLiteral("it's cracked/\"bad\""));
    EXPECT_EQ(w->faultTxt->toPlainText(), QStringLiteral("ITS CRACKEDBAD"));
}

TEST_F(BookingInWindow, ReservedNumberStaysForTheOpeningAndFinishUsesIt)
{
    nextNumber("barcode", 1000);
    BookInFrm *w = openOnOrder();
    w->cbtBarcode_Click();
    EXPECT_EQ(w->barcodeTxt->text(), QStringLiteral("3E8"));
    w->barcodeTxt->clear();
    w->cbtBarcode_Click();
    EXPECT_EQ(w->barcodeTxt->text(), QStringLiteral("3E8"));
    w->cancelCbt_Click();
    w = openOnOrder();
    w->cbtBarcode_Click();
    EXPECT_EQ(w->barcodeTxt->text(), QStringLiteral("3E9"));
    w->categoryCbo->setCurrentText(QStringLiteral("LAPTOP"));
    w->modelTxt->setCurrentText(QStringLiteral("X100"));
    fillUnit(w, "SN7");
    seams->clear();
    w->finCbt_Click();
    EXPECT_TRUE(seams->prompts.isEmpty()); // no barcode prompt
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Unit has been successfully entered into database\n"
                                                   "The barcode number is: 3E9"));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM barcode")).toInt(), 2);
}

TEST_F(BookingInWindow, RefusalsWriteNothing)
{
    const qint64 batch = StockRows::AddLine(QStringLiteral("OLD"));
    StockRows::AddUnit(QStringLiteral("released_items"), batch, QStringLiteral("HELD-1"), QStringLiteral("Q1"));
    BookInFrm *w = openOnLaptop("X100", QStringLiteral("SN1"));

    // A scanned barcode a sold unit holds.
    seams->inputs.enqueue(QStringLiteral("held-1"));
    w->finCbt_Click();
    EXPECT_EQ(seams->lastMessage(), Stock::BarcodeHeldMessage());
    // No right to book in.
    OstrevanBas::IsAdmin = false;
    OstrevanBas::CanBookIn = false;
    seams->clear();
    w->finCbt_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("You do not have privileges to add stock"));
    EXPECT_EQ(seams->messages.last().title, QStringLiteral("Access Restricted"));
    EXPECT_TRUE(seams->prompts.isEmpty());
    // No description: the check's message, then the builder for the category.
    OstrevanBas::CanBookIn = true;
    w->specTxt->clear();
    seams->clear();
    w->finCbt_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Specification has not been entered."));
    ASSERT_TRUE(specFrm::Loaded());
    EXPECT_EQ(specFrm::Loaded()->ownerFrm, w);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), 0);
    EXPECT_TRUE(Forms::Find(QStringLiteral("BookInFrm")));
}

// A scanned or typed barcode is stored only when a label can carry it: no control
// characters, none Code 128 has no symbol for, and, where the two-across label is
// printed, a symbol it holds.
TEST_F(BookingInWindow, ABarcodeNoLabelCanCarryIsRefused)
{
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'Intermec', 'TRUE')"));
    BookInFrm *w = openOnLaptop("X100", QStringLiteral("SN1"));
    const QString control = QStringLiteral("The barcode holds a control character, which no label can carry. Scan or type it again.");
    const QString outside = QStringLiteral("The barcode holds a character that no label can carry. Scan or type it again.");
    const QString tooLong = QStringLiteral("The barcode is too long for a label. Scan or type it again.");
    const QList<QPair<QString, QString>> refused = {
        {QStringLiteral("AB\x01" "CD"), control},
        {QStringLiteral("A") + QChar(0) + QStringLiteral("B"), control},
        {QStringLiteral("A\tB"), control},
        {QStringLiteral("AB\x7F"), control},
        {QStringLiteral("caf\u00e9\u4e2d"), outside},
        {QString(100000, QLatin1Char('7')), tooLong},
    };
    for (const auto &[barcode, message] : refused) {
        SCOPED_TRACE(barcode.left(30).toStdString());
        seams->clear();
        seams->inputs.enqueue(barcode);
        w->finCbt_Click();
        EXPECT_EQ(seams->lastMessage(), message);
        EXPECT_EQ(seams->messages.last().title, QStringLiteral("Invalid Entry"));
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), 0);
        ASSERT_TRUE(Forms::Find(QStringLiteral("BookInFrm")));
    }
}

// The label printer prints 203 dots an inch; its two-across label carries a code only
// as far as the code's symbol, at two dots a module, fits with its quiet zones: 0.4 inch
// high before the location, or else 3 mm high above it across the label. The longest
// code of each kind is booked and its label scans at the printer's resolution; one
// character more is refused before anything is written.
TEST_F(BookingInWindow, TheLongestBarcodeOfEachKindScansOffItsLabelAndOneMoreIsRefused)
{
    PdfPrinterScope pdf;
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'Intermec', 'TRUE')"));
    const auto cycled = [](const QString &alphabet, int n) {
        QString out;
        for (int i = 0; i < n; ++i) out += alphabet.at(i % alphabet.size());
        return out;
    };
    // Code 128 packs digit pairs into one symbol character; accented letters take a shift
    // into the upper half of Latin-1.
    const struct Kind {
        const char *name;
        QString alphabet;
        int longest;
    } kinds[] = {
        {"digits", QStringLiteral("0123456789"), 28},
        {"upper", QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM"), 14},
        {"lower", QStringLiteral("mnbvcxzlkjhgfdsapoiuytrewq"), 14},
        {"mixed", QStringLiteral("aB3-x/Z9.q"), 14},
        {"accented", QStringLiteral("\u00e9\u00c0\u00fc\u00e7\u00d1"), 12},
    };
    // zbar reads an accented letter's symbol characters but ignores the FNC4 that lifts
    // the letter into the upper half of Latin-1.
    const auto asZbarReads = [](QString code) {
        for (QChar &c : code)
            if (c.unicode() > 0x7F) c = QChar(c.unicode() - 0x80);
        return code;
    };
    const QList<QRectF> labels = {QRectF(0, 0, 2990, 700), QRectF(2990, 0, 2990, 700)};
    int booked = 0;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.name);
        BookInFrm *w = openOnLaptop("X100", QString::fromLatin1(kind.name));
        seams->clear();
        seams->inputs.enqueue(cycled(kind.alphabet, kind.longest + 1));
        w->finCbt_Click();
        EXPECT_EQ(seams->lastMessage(), QStringLiteral("The barcode is too long for a label. Scan or type it again."));
        EXPECT_TRUE(seams->printerDialogs.isEmpty());
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items")).toInt(), booked);
        ASSERT_EQ(Forms::Find(QStringLiteral("BookInFrm")), w);

        const QString code = cycled(kind.alphabet, kind.longest);
        seams->clear();
        seams->inputs.enqueue(code);
        seams->printerAnswers.enqueue(true);
        w->finCbt_Click();
        EXPECT_EQ(seams->messages.value(0).text,
                  QStringLiteral("Unit has been successfully entered into database\nThe barcode number is: ") + code);
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Barcode_No = ?"), {code}).toInt(), 1);
        ++booked;
        const QStringList read = {QStringLiteral("CODE-128:") + asZbarReads(code)};
        const QList<QStringList> found = DecodeBarcodesEach(pdf.path(), 0, labels, 203);
        EXPECT_EQ(found.value(0), read) << "left label";
        EXPECT_EQ(found.value(1), read) << "right label";
        // Read whole, accents and all.
        EXPECT_EQ(ReadCode128Each(pdf.path(), 0, labels, 203), (QStringList{code, code}));
    }
}

// With the label printer off no two-across label is printed, so a serial number of any
// length may be scanned as the barcode; with it on, the longest code the program
// generates (line 99999, unit 16^6) is booked and its label printed.
TEST_F(BookingInWindow, LongCodesAreRefusedOnlyWhereTheLabelIsPrinted)
{
    const QStringList serials = {QStringLiteral("5CG1234XYZ"), QStringLiteral("C02XK0ABJGH5"),
                                 QStringLiteral("SN4CE0460D0G"), QStringLiteral("12345678901234567"),
                                 QStringLiteral("SN4CE0460D0G-5CG1234XYZ-C02XK0ABJGH5")};
    for (const QString &serial : serials) {
        SCOPED_TRACE(serial.toStdString());
        BookInFrm *w = openOnLaptop("X100", serial);
        seams->clear();
        seams->inputs.enqueue(serial);
        w->finCbt_Click();
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{QStringLiteral("Unit has been successfully entered into database\nThe barcode number is: ") +
                              serial});
        EXPECT_TRUE(seams->printerDialogs.isEmpty());
        EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Barcode_No = ?"), {serial}).toInt(), 1);
    }

    PdfPrinterScope pdf;
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'Intermec', 'TRUE')"));
    nextNumber("stock_batch", 99999);
    nextNumber("stock_items", 0x1000000);
    BookInFrm *w = openOnLaptop("X200", QStringLiteral("GEN1"));
    seams->clear();
    seams->printerAnswers.enqueue(true);
    w->finCbt_Click(); // no answer in the barcode box: generated
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Unit has been successfully entered into database\n"
                                                                "The barcode number is: 99999-1000000")});
    EXPECT_EQ(seams->printerDialogs.size(), 1);
    EXPECT_TRUE(pdf.written());
}

// A barcode scanned into the box and refused leaves it: the next Finish asks for another
// instead of refusing the same one again.
TEST_F(BookingInWindow, ARefusedBarcodeInTheBoxIsAskedForAgainAtTheNextFinish)
{
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'Intermec', 'TRUE')"));
    const qint64 batch = StockRows::AddLine(QStringLiteral("OLD"));
    StockRows::AddUnit(QStringLiteral("released_items"), batch, QStringLiteral("HELD-1"), QStringLiteral("Q1"));
    const struct Case {
        const char *scanned;
        QString refusal;
    } cases[] = {
        {"QWERTYUIOPASDFG", QStringLiteral("The barcode is too long for a label. Scan or type it again.")},
        {"HELD-1", Stock::BarcodeHeldMessage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scanned);
        BookInFrm *w = openOnLaptop("X100", QString::fromLatin1(c.scanned));
        seams->inputs.enqueue(QString::fromLatin1(c.scanned));
        w->barcodeTxt_Click();
        seams->clear();
        w->finCbt_Click();
        EXPECT_EQ(seams->messageTexts(), QStringList{c.refusal});
        EXPECT_TRUE(seams->prompts.isEmpty());
        EXPECT_TRUE(w->barcodeTxt->text().isEmpty());

        seams->clear();
        const QString next = QStringLiteral("NEXT-") + QString::fromLatin1(c.scanned).left(4);
        seams->inputs.enqueue(next);
        seams->printerAnswers.enqueue(false);
        w->finCbt_Click();
        ASSERT_EQ(seams->prompts.size(), 1);
        EXPECT_EQ(seams->prompts[0].prompt, QStringLiteral("Please scan the barcode here"));
        EXPECT_EQ(seams->messageTexts(),
                  QStringList{QStringLiteral("Unit has been successfully entered into database\nThe barcode number is: ") +
                              next});
    }
}

TEST_F(BookingInWindow, ASalesUserBooksOntoTheOpenSalesOrder)
{
    int reloads = 0;
    Purchasing::ScopedSalesOrderLink link({[] { return 42; }, [] { return true; }, [&] { ++reloads; }});
    OstrevanBas::IsAdmin = false;
    OstrevanBas::CanBookIn = false;
    OstrevanBas::CanSell = true;
    Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Status, Sales_Person) VALUES (42, 'Pending', 'stores1')"));
    Db::Exec(QStringLiteral("INSERT INTO Global_Constants (Type, Name, Value) VALUES ('Intermec', 'Intermec', 'TRUE')"));
    seams->printerAnswers.enqueue(false); // the label's printer dialog is cancelled: booking goes on
    Openers::Open(QStringLiteral("Single Barcoded Item"));
    EXPECT_TRUE(OstrevanBas::BookForSalesOrder);
    BookInFrm *w = Forms::Find<BookInFrm>(QStringLiteral("BookInFrm"));
    EXPECT_FALSE(w->costTxt->isEnabled());
    EXPECT_TRUE(w->despatchCbt->isVisibleTo(w));
    w->categoryCbo->setCurrentText(QStringLiteral("LAPTOP"));
    w->manufacturerTxt->setEditText(QStringLiteral("ACME"));
    w->modelTxt->setEditText(QStringLiteral("Z1"));
    w->specTxt->setPlainText(QStringLiteral("A description longer than thirty characters"));
    fillUnit(w, "S-42");
    w->finCbt_Click();
    const auto unit = Db::FirstRow(QStringLiteral("SELECT * FROM stock_items WHERE Serial_No = 'S-42'"));
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->value(QStringLiteral("Sales_Order_No")).toInt(), 42);
    EXPECT_EQ(unit->value(QStringLiteral("Allocated")).toString(), QStringLiteral("FALSE"));
    EXPECT_EQ(unit->value(QStringLiteral("PO_No")).toInt(), 0);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(OstrevanBas::BookForSalesOrder);
    EXPECT_EQ(seams->printerDialogs.size(), 1);
    StockItemFrm *u = Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm"));
    ASSERT_TRUE(u);
    EXPECT_EQ(u->poNumTxt->text(), QStringLiteral("0"));
}

// The unit window a booking opens shows every button inside the main window's area:
// maximised where another window is (a preview), else over the booking window, as far
// as the area lets it.
TEST_F(BookingInWindow, TheBookedUnitsWindowShowsEveryButtonInsideTheMainWindow)
{
    enum class Case { BesideAPreview, OverTheBookingWindow, BookingInTheFarCorner };
    addLine(po, "LAPTOP", "ACME", "X300", "8GB", 10, "30");
    main->showNormal();
    int serial = 0;
    for (const QSize desktop : {QSize(1280, 800), QSize(1920, 1080)}) {
        main->resize(desktop);
        for (const Case c : {Case::BesideAPreview, Case::OverTheBookingWindow, Case::BookingInTheFarCorner}) {
            const std::string what = QStringLiteral("%1x%2 case %3").arg(desktop.width()).arg(desktop.height()).arg(int(c)).toStdString();
            QWidget *area = Forms::MdiArea()->viewport();
            if (c == Case::BesideAPreview) {
                Reports::Document d;
                d.title = QStringLiteral("Sample");
                d.pageSize = QSizeF(11906, 16838);
                d.pages.append(Reports::Page{});
                ASSERT_TRUE(ReportPreview::Show(d)->parentWidget()->isMaximized()) << what;
            }
            BookInFrm *in = openOnLaptop("X300", QStringLiteral("SN-%1").arg(++serial));
            QWidget *booking = in->parentWidget();
            if (c == Case::BookingInTheFarCorner) booking->move(area->width() - booking->width(), area->height() - booking->height());
            const QPoint bookedAt = booking->pos();
            in->finCbt_Click();
            StockItemFrm *u = Forms::Find<StockItemFrm>(QStringLiteral("StockItemFrm"));
            ASSERT_TRUE(u) << what << " " << seams->lastMessage().toStdString();
            QWidget *frame = u->parentWidget();
            EXPECT_EQ(frame->isMaximized(), c == Case::BesideAPreview) << what;
            if (c == Case::OverTheBookingWindow) {
                EXPECT_EQ(frame->pos(), bookedAt) << what;
            }
            int buttons = 0;
            for (QPushButton *b : u->findChildren<QPushButton *>()) {
                if (!b->isVisibleTo(u)) continue;
                ++buttons;
                EXPECT_TRUE(area->rect().contains(QRect(b->mapTo(area, QPoint(0, 0)), b->size())))
                    << what << " " << b->text().toStdString() << " at " << b->mapTo(area, QPoint(0, 0)).x() << ","
                    << b->mapTo(area, QPoint(0, 0)).y() << " in " << area->width() << "x" << area->height();
            }
            EXPECT_GE(buttons, 5) << what;
            EXPECT_TRUE(area->rect().contains(frame->geometry())) << what;
            Forms::UnloadAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(BookingInWindow, MultipleAddRunsNoOtherEventWhileItWrites)
{
    BookInFrm *w = openOnOrder();
    w->categoryCbo->setCurrentText(QStringLiteral("MEMORY"));
    w->manufacturerTxt->setEditText(QStringLiteral("KINGSTON"));
    w->modelTxt->setEditText(QStringLiteral("K1"));
    fillUnit(w, "");
    seams->inputs.enqueue(QStringLiteral("250"));
    HeldEvents held(main);
    w->cbtMultiAdd_Click();
    held.expectHeldUntilNow();
    EXPECT_GT(held.barPaints, 0);
    EXPECT_LT(held.barPaints, 125); // painted by the hundredth, not at every unit
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Model_Name = 'K1'")).toInt(), 250);
}

TEST_F(BookingInWindow, MultipleAddIsAnAdministratorsAndRefusesMachines)
{
    BookInFrm *w = openOnOrder();
    EXPECT_FALSE(w->cbtMultiAdd->isVisibleTo(w));
    w->categoryCbo->setCurrentText(QStringLiteral("LAPTOP"));
    w->categoryCbo->setEditText(QStringLiteral("LAPTOP"));
    w->cbtMultiAdd_Click();
    EXPECT_EQ(seams->lastMessage(), QStringLiteral("Operation is not available for LAPTOP"));
    w->categoryCbo->setCurrentText(QStringLiteral("MEMORY"));
    w->manufacturerTxt->setEditText(QStringLiteral("KINGSTON"));
    w->modelTxt->setEditText(QStringLiteral("K1"));
    fillUnit(w, "");
    seams->inputs.enqueue(QStringLiteral("3"));
    w->cbtMultiAdd_Click();
    EXPECT_FALSE(Forms::Find(QStringLiteral("BookInFrm")));
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM stock_items WHERE Model_Name = 'K1'")).toInt(), 3);
    EXPECT_EQ(Db::Scalar(QStringLiteral("SELECT count(*) FROM barcode")).toInt(), 3);

    OstrevanBas::IsAdmin = false;
    w = openOnOrder();
    seams->clear();
    w->cbtMultiAdd_Click();
    EXPECT_TRUE(seams->prompts.isEmpty());
}

TEST_F(BookingInWindow, AFailingBuilderIsSaidAndClosesTheWindow)
{
    BookInFrm *w = openOnOrder();
    w->categoryCbo->setCurrentText(QStringLiteral("LAPTOP"));
    specFrm::ShowModal = [](specFrm *) { throw AppError(ErrorNumber::Generic, QStringLiteral("Invalid procedure call")); };
    seams->clear();
    w->specTxt_DblClick();
    EXPECT_EQ(seams->messageTexts(), QStringList{QStringLiteral("Error in specTxt_DblClick : 5 : Invalid procedure call")});
    EXPECT_FALSE(Forms::Find(QStringLiteral("BookInFrm")));
}
