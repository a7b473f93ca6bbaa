#include "purchasing/ui/BookInFrm.h"

#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/WindowEntries.h"
#include "purchasing/BookIn.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/SalesOrderLink.h"
#include "purchasing/ui/PurchasingUi.h"
#include "labels/LabelTemplates.h"
#include "labels/UnitBarcode.h"
#include "stock/UnitAdd.h"
#include "core/ui/StockUiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::CellText;
using StockUi::Named;
using PurchasingUi::AddButton;
using PurchasingUi::UpperCaseKeepingCaret;

namespace {

const QString FormName = QStringLiteral("BookInFrm");
const QString InvalidEntry = QStringLiteral("Invalid Entry");
const QString InitialSpec = QStringLiteral("Double Click to Enter Specification\n");

// Entries added once each, in alphabetical order.
void fillSorted(QComboBox *c, QStringList entries)
{
    entries.removeDuplicates();
    entries.sort(Qt::CaseSensitive);
    c->addItems(entries);
}

void setPressed(QPushButton *b, bool pressed)
{
    b->setProperty("pressed", pressed);
    b->setDown(pressed);
}

// The unit window receives the booking-in texts as typed.
StockUi::BookedUnit bookedUnit(const BookInFrm *f, const Purchasing::BookResult &r, const QString &poUsed)
{
    StockUi::BookedUnit u;
    u.date = f->dateTxt->text();
    u.poNo = poUsed;
    u.supplier = f->supplierTxt->text();
    u.engineer = f->engineerLbl->text();
    u.category = f->categoryCbo->currentText();
    u.subCategory = f->cboSubCategory->currentText();
    u.manufacturer = f->manufacturerTxt->currentText();
    u.model = f->modelTxt->currentText();
    u.stockCode = f->txtStockCode->text();
    u.partNumber = f->txtPartNumber->text();
    u.interface_ = f->txtInterface->text();
    u.specification = f->specTxt->toPlainText();
    u.cost = f->costTxt->text();
    u.sell = f->sellTxt->text();
    u.batchCode = QString::number(r.batchCode);
    u.serial = f->serialTxt->text();
    u.location = f->locationTxt->text();
    u.barcode = r.barcode;
    u.fault = f->faultTxt->toPlainText();
    u.grade = f->gradeCbo->currentText();
    u.condition = f->conditionCbo->currentText();
    u.extras = {f->txtBattSerial->text(), f->txtFddSerial->text(), f->txtHddSerial->text(), f->txtCdSerial->text(),
                f->txtPsuSerial->text()};
    return u;
}

} // namespace

BookInFrm::BookInFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Booking In"));
    StockUi::UseWindowFont(this);
    auto *outer = new QVBoxLayout(this);
    auto frame = [&](const QString &caption) {
        auto *g = new QGroupBox(caption, this);
        g->setStyleSheet(QStringLiteral("QGroupBox { color: darkblue; }"));
        outer->addWidget(g);
        return new QGridLayout(g);
    };
    auto line = [&](const char *name) { return Named<QLineEdit>(this, name); };
    auto combo = [&](const char *name) {
        auto *c = Named<QComboBox>(this, name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };

    QGridLayout *delivery = frame(QStringLiteral("Delivery"));
    dateTxt = line("dateTxt");
    poNumTxt = line("poNumTxt");
    poNumTxt->setReadOnly(true);
    cbtPONum = Named<QPushButton>(this, "cbtPONum");
    cbtPONum->setText(QStringLiteral("..."));
    cbtPONum->setFixedWidth(28);
    lstPONum = Named<QListWidget>(this, "lstPONum");
    lstPONum->hide();
    supplierTxt = line("supplierTxt");
    supplierTxt->setReadOnly(true);
    engineerLbl = Named<QLabel>(this, "engineerLbl");
    engineerLbl->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Two rows of two, the boxes stretching evenly, so that the entry date shows with its
    // time; the PO list drops over the window (cbtPONum_Click) and takes no room here.
    delivery->addWidget(new QLabel(QStringLiteral("Entry Date:")), 0, 0);
    delivery->addWidget(dateTxt, 0, 1);
    delivery->addWidget(new QLabel(QStringLiteral("PO Number:")), 0, 2);
    auto *po = new QHBoxLayout();
    po->addWidget(poNumTxt);
    po->addWidget(cbtPONum);
    delivery->addLayout(po, 0, 3);
    delivery->addWidget(new QLabel(QStringLiteral("Supplier Name:")), 1, 0);
    delivery->addWidget(supplierTxt, 1, 1);
    delivery->addWidget(new QLabel(QStringLiteral("User:")), 1, 2);
    delivery->addWidget(engineerLbl, 1, 3);
    delivery->setColumnStretch(1, 1);
    delivery->setColumnStretch(3, 1);

    QGridLayout *model = frame(QStringLiteral("Model Details"));
    categoryCbo = combo("categoryCbo");
    manufacturerTxt = combo("manufacturerTxt");
    modelTxt = combo("modelTxt");
    costTxt = line("costTxt");
    sellTxt = line("sellTxt");
    for (QLineEdit *e : {costTxt, sellTxt}) {
        e->setText(QStringLiteral("0.00"));
        e->setEnabled(false);
    }
    cboSubCategory = combo("cboSubCategory");
    txtStockCode = line("txtStockCode");
    txtPartNumber = line("txtPartNumber");
    txtInterface = line("txtInterface");
    chkDirect = Named<QCheckBox>(this, "chkDirect");
    chkDirect->setText(QStringLiteral("Direct from Supplier"));
    chkDirect->hide();
    specTxt = Named<QPlainTextEdit>(this, "specTxt");
    specTxt->setPlainText(InitialSpec);
    specTxt->setMaximumHeight(70);
    specTxt->viewport()->setMouseTracking(true);
    const QList<QPair<QString, QWidget *>> modelFields = {
        {QStringLiteral("Category:"), categoryCbo},         {QStringLiteral("Manufacturer:"), manufacturerTxt},
        {QStringLiteral("Model Name:"), modelTxt},          {QStringLiteral("Unit Cost:"), costTxt},
        {QStringLiteral("Sell price:"), sellTxt},           {QStringLiteral("Sub Category:"), cboSubCategory},
        {QStringLiteral("Stock Code:"), txtStockCode},      {QStringLiteral("P/N:"), txtPartNumber},
        {QStringLiteral("Fitting:"), txtInterface}};
    for (int i = 0; i < modelFields.size(); ++i) {
        model->addWidget(new QLabel(modelFields[i].first), i / 3, (i % 3) * 2);
        model->addWidget(modelFields[i].second, i / 3, (i % 3) * 2 + 1);
    }
    model->addWidget(chkDirect, 3, 0, 1, 2);
    model->addWidget(new QLabel(QStringLiteral("Description:")), 4, 0);
    model->addWidget(specTxt, 4, 1, 1, 5);

    QGridLayout *item = frame(QStringLiteral("Item Details"));
    faultTxt = Named<QPlainTextEdit>(this, "faultTxt");
    faultTxt->setMaximumHeight(60);
    conditionCbo = combo("conditionCbo");
    gradeCbo = combo("gradeCbo");
    serialTxt = line("serialTxt");
    serialTxt->setText(QStringLiteral("0"));
    locationTxt = line("locationTxt");
    barcodeTxt = line("barcodeTxt");
    barcodeTxt->setReadOnly(true);
    cbtBarcode = Named<QPushButton>(this, "cbtBarcode");
    cbtBarcode->setText(QStringLiteral("#"));
    cbtBarcode->setFixedWidth(28);
    cbtBarcode->setProperty("Tag", QStringLiteral("False"));
    txtBattSerial = line("txtBattSerial");
    txtFddSerial = line("txtFddSerial");
    txtHddSerial = line("txtHddSerial");
    txtCdSerial = line("txtCdSerial");
    txtPsuSerial = line("txtPsuSerial");
    item->addWidget(new QLabel(QStringLiteral("Report:")), 0, 0);
    item->addWidget(faultTxt, 0, 1, 2, 3);
    item->addWidget(new QLabel(QStringLiteral("Condition:")), 2, 0);
    item->addWidget(conditionCbo, 2, 1);
    item->addWidget(new QLabel(QStringLiteral("Grade:")), 2, 2);
    item->addWidget(gradeCbo, 2, 3);
    item->addWidget(new QLabel(QStringLiteral("Serial Number:")), 3, 0);
    item->addWidget(serialTxt, 3, 1);
    item->addWidget(new QLabel(QStringLiteral("Location:")), 3, 2);
    item->addWidget(locationTxt, 3, 3);
    item->addWidget(new QLabel(QStringLiteral("Barcode Number:")), 4, 0);
    auto *bc = new QHBoxLayout();
    bc->addWidget(barcodeTxt);
    bc->addWidget(cbtBarcode);
    item->addLayout(bc, 4, 1);
    item->addWidget(new QLabel(QStringLiteral("Extra Fields:")), 0, 4);
    const QList<QLineEdit *> extras = {txtBattSerial, txtFddSerial, txtHddSerial, txtCdSerial, txtPsuSerial};
    for (int i = 0; i < extras.size(); ++i) {
        item->addWidget(new QLabel(QStringLiteral("%1:").arg(i + 1)), i, 5);
        item->addWidget(extras[i], i, 6);
    }

    auto *buttons = new QHBoxLayout();
    auto button = [&](const char *name, const QString &caption) { return AddButton(this, buttons, name, caption); };
    cancelCbt = button("cancelCbt", QStringLiteral("Close"));
    despatchCbt = button("despatchCbt", QStringLiteral("Goods Out Use"));
    cbtMultiAdd = button("cbtMultiAdd", QStringLiteral("Multiple Add"));
    cbtMultiAdd->hide();
    cbtMultiAdd->setEnabled(false);
    buttons->addStretch();
    cbtPrint = button("cbtPrint", QStringLiteral("Print Barcodes"));
    finCbt = button("finCbt", QStringLiteral("Finish"));
    QFont bold = finCbt->font();
    bold.setBold(true);
    finCbt->setFont(bold);
    outer->addLayout(buttons);

    connect(cbtPONum, &QPushButton::clicked, this, &BookInFrm::cbtPONum_Click);
    connect(lstPONum, &QListWidget::itemDoubleClicked, this, &BookInFrm::lstPONum_DblClick);
    connect(poNumTxt, &QLineEdit::textChanged, this, &BookInFrm::poNumTxt_Change);
    connect(categoryCbo, &QComboBox::currentTextChanged, this, &BookInFrm::categoryCbo_Change);
    connect(manufacturerTxt, &QComboBox::currentTextChanged, this, &BookInFrm::manufacturerTxt_Change);
    connect(modelTxt, &QComboBox::currentTextChanged, this, &BookInFrm::modelTxt_Change);
    connect(cbtBarcode, &QPushButton::clicked, this, &BookInFrm::cbtBarcode_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &BookInFrm::cbtPrint_Click);
    connect(finCbt, &QPushButton::clicked, this, &BookInFrm::finCbt_Click);
    connect(cbtMultiAdd, &QPushButton::clicked, this, &BookInFrm::cbtMultiAdd_Click);
    connect(cancelCbt, &QPushButton::clicked, this, &BookInFrm::cancelCbt_Click);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &BookInFrm::cancelCbt_Click);
    connect(locationTxt, &QLineEdit::textChanged, this, [this] { UpperCaseKeepingCaret(locationTxt); });
    connect(faultTxt, &QPlainTextEdit::textChanged, this, [this] {
        const QString cleaned = StripQuotes(faultTxt->toPlainText()).toUpper();
        if (cleaned == faultTxt->toPlainText()) return;
        const QSignalBlocker block(faultTxt);
        faultTxt->setPlainText(cleaned);
        faultTxt->moveCursor(QTextCursor::End);
    });
    for (QObject *o : {static_cast<QObject *>(serialTxt), static_cast<QObject *>(barcodeTxt),
                       static_cast<QObject *>(supplierTxt), static_cast<QObject *>(specTxt->viewport()),
                       static_cast<QObject *>(manufacturerTxt)})
        o->installEventFilter(this);
}

BookInFrm *BookInFrm::Open()
{
    if (BookInFrm *w = Forms::Find<BookInFrm>(FormName)) {
        ShowFixedChild(w, true);
        return w;
    }
    auto *w = Forms::Load<BookInFrm>(FormName);
    w->load();
    ShowFixedChild(w, true);
    return w;
}

void BookInFrm::load()
{
    Guarded(FormName, QStringLiteral("Form_Load"), [&] {
        GetPONums();
        GetStock();
        GetStockAttributes();
        if (IsAdmin || CanBookIn) {
            costTxt->setEnabled(true);
            sellTxt->setEnabled(true);
            despatchCbt->hide();
        }
        GetConditions();
        GetGrades();
        engineerLbl->setText(CurrentUser);
        dateTxt->setText(Dates::ShowDateTime(Dates::StoredDateTime(Seams::Now())));
        PopLists();
    });
}

void BookInFrm::PopLists()
{
    const QSignalBlocker b1(categoryCbo), b2(gradeCbo), b3(conditionCbo);
    categoryCbo->clear();
    QStringList categories;
    for (int i = 0; i < CategoryList.rowCount(); ++i) categories << CategoryList.text(0, i);
    categories.sort(Qt::CaseSensitive);
    categoryCbo->addItems(categories);
    StockUi::FillCombo(gradeCbo, GradeList);
    StockUi::FillCombo(conditionCbo, ConditionList);
    categoryCbo->setCurrentIndex(-1);
    categoryCbo->setEditText(QString());
    lstPONum->clear();
    for (int i = 0; i < PONumberList.rowCount(); ++i) lstPONum->addItem(PONumberList.text(0, i));
}

void BookInFrm::PopSubCat()
{
    const QString category = categoryCbo->currentText();
    if (category.isEmpty()) return;
    const QSignalBlocker block(cboSubCategory);
    cboSubCategory->clear();
    for (int i = 0; i < SubCategoryList.rowCount(); ++i)
        if (SubCategoryList.text(0, i) == category) cboSubCategory->addItem(SubCategoryList.text(1, i));
    cboSubCategory->setCurrentIndex(-1);
}

// ---- choosing the purchase order and the lists it drives

void BookInFrm::cbtPONum_Click()
{
    const bool show = !cbtPONum->property("pressed").toBool();
    setPressed(cbtPONum, show);
    if (show) OstrevanBas::ShowBelow(lstPONum, poNumTxt);
    else lstPONum->hide();
}

void BookInFrm::mousePressEvent(QMouseEvent *event)
{
    lstPONum->hide();
    setPressed(cbtPONum, false);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) sub->move(0, 0);
    QWidget::mousePressEvent(event);
}

void BookInFrm::lstPONum_DblClick()
{
    HourGlass wait;
    lstPONum->hide();
    setPressed(cbtPONum, false);
    QListWidgetItem *chosen = lstPONum->currentItem();
    if (!chosen) return;
    for (int i = 0; i < PONumberList.rowCount(); ++i) {
        if (PONumberList.text(0, i) != chosen->text()) continue;
        poNumTxt->setText(PONumberList.text(0, i));
        if (!PONumberList.value(1, i).isNull()) {
            const QVariant day = PONumberList.value(1, i);
            const auto when = Dates::ReadStored(day);
            dateTxt->setText(when && when->time() != QTime(0, 0) ? Dates::ShowDateTime(day) : Dates::ShowDate(day));
        }
        if (!PONumberList.value(2, i).isNull()) supplierTxt->setText(PONumberList.text(2, i));
        return;
    }
}

void BookInFrm::poNumTxt_Change()
{
    Guarded(FormName, QStringLiteral("poNumTxt_Change"), [&] {
        bool numeric = false;
        poNumTxt->text().toLongLong(&numeric);
        if (!numeric) Seams::MsgBox(QStringLiteral("PO Number must be numeric to be valid"));
        costTxt->clear();
        {
            const QSignalBlocker block(modelTxt);
            modelTxt->clear();
        }
        PopCategory();
        PopManufacturer();
    });
}

namespace {
QList<QVariantMap> orderLines(const QString &poNo, const QString &where = QString(), const QVariantList &binds = {})
{
    return Db::Rows(QStringLiteral("SELECT Category, Manufacturer, Model_No, Unit_Price, Specification, Stock_Code "
                                   "FROM purchase_order_items WHERE PO_No = ?") + where,
                    QVariantList{poNo} + binds);
}
} // namespace

void BookInFrm::PopCategory()
{
    Guarded(FormName, QStringLiteral("PopCategory"), [&] {
        if (poNumTxt->text().isEmpty()) return;
        const auto lines = orderLines(poNumTxt->text());
        if (lines.isEmpty()) return;
        const QString first = CellText(lines.first().value(QStringLiteral("Category")), true);
        auto select = [&](int at) {
            {
                const QSignalBlocker block(categoryCbo);
                categoryCbo->setCurrentIndex(at);
            }
            PopSubCat();
            PopManufacturer();
        };
        const int at = categoryCbo->findText(first, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0) select(at);
        if (categoryCbo->count() == 1) select(0);
    });
}

void BookInFrm::PopManufacturer()
{
    Guarded(FormName, QStringLiteral("PopManufacturer"), [&] {
        if (categoryCbo->currentText().isEmpty() || poNumTxt->text().isEmpty()) return;
        {
            const QSignalBlocker block(manufacturerTxt);
            manufacturerTxt->clear();
            const auto lines = orderLines(poNumTxt->text(), QStringLiteral(" AND Category = ?"), {categoryCbo->currentText()});
            if (lines.isEmpty()) return;
            QStringList names;
            for (const auto &l : lines) names << CellText(l.value(QStringLiteral("Manufacturer")), true);
            fillSorted(manufacturerTxt, names);
            if (manufacturerTxt->count() == 1) manufacturerTxt->setCurrentIndex(0);
            manufacturerTxt->setEditText(manufacturerTxt->itemText(0));
        }
        PopModel();
    });
}

void BookInFrm::PopModel()
{
    Guarded(FormName, QStringLiteral("PopModel"), [&] {
        const QString manufacturer = manufacturerTxt->currentText();
        if (poNumTxt->text().isEmpty() || manufacturer.isEmpty()) return;
        {
            const QSignalBlocker block(modelTxt);
            modelTxt->clear();
            const auto lines = orderLines(poNumTxt->text(), QStringLiteral(" AND TRIM(Manufacturer) = TRIM(?)"), {manufacturer});
            if (lines.isEmpty()) return;
            QStringList models;
            for (const auto &l : lines)
                if (CellText(l.value(QStringLiteral("Manufacturer")), true) == manufacturer.trimmed())
                    models << CellText(l.value(QStringLiteral("Model_No")), true);
            fillSorted(modelTxt, models);
            if (modelTxt->count() == 1) modelTxt->setCurrentIndex(0);
            modelTxt->setEditText(modelTxt->count() > 0 ? modelTxt->itemText(0) : QString());
        }
        PopCost();
    });
}

void BookInFrm::PopCost()
{
    Guarded(FormName, QStringLiteral("PopCost"), [&] {
        if (modelTxt->currentText().isEmpty() || manufacturerTxt->currentText().isEmpty() || poNumTxt->text().isEmpty())
            return;
        const auto lines = orderLines(poNumTxt->text(), QStringLiteral(" AND Manufacturer = ? AND Category = ? AND Model_No = ?"),
                                      {manufacturerTxt->currentText(), categoryCbo->currentText(), modelTxt->currentText()});
        if (lines.isEmpty()) return;
        const QVariantMap &l = lines.first();
        if (!l.value(QStringLiteral("Unit_Price")).isNull())
            costTxt->setText(Purchasing::PlainNumber(Currency::fromVariant(l.value(QStringLiteral("Unit_Price")))));
        if (!l.value(QStringLiteral("Specification")).isNull())
            specTxt->setPlainText(CellText(l.value(QStringLiteral("Specification")), true));
        if (!l.value(QStringLiteral("Stock_Code")).isNull())
            txtStockCode->setText(CellText(l.value(QStringLiteral("Stock_Code")), false));
    });
}

void BookInFrm::categoryCbo_Change()
{
    PopSubCat();
    PopManufacturer();
}

void BookInFrm::manufacturerTxt_Change() { PopModel(); }
void BookInFrm::modelTxt_Change() { PopCost(); }

// ---- typing rules, barcode, specification builder

bool BookInFrm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == serialTxt && (t == QEvent::FocusIn || t == QEvent::MouseButtonRelease)) {
        CaretToEnd(serialTxt);
        serialTxt->selectAll();
        return t == QEvent::MouseButtonRelease;
    }
    if (watched == barcodeTxt && t == QEvent::MouseButtonPress) {
        barcodeTxt_Click();
        return true;
    }
    if (watched == supplierTxt && t == QEvent::KeyPress) UpperCaseKeepingCaret(supplierTxt);
    if (watched == manufacturerTxt && t == QEvent::FocusOut) PopModel();
    if (watched == specTxt->viewport()) {
        if (t == QEvent::MouseButtonDblClick) {
            specTxt_DblClick();
            return true;
        }
        if (t == QEvent::MouseMove) SetStatusText(QStringLiteral("Double click to enter Specification"));
    }
    return QWidget::eventFilter(watched, event);
}

void BookInFrm::barcodeTxt_Click()
{
    barcodeTxt->setText(Seams::InputBox(QStringLiteral("Please scan the barcode here:"), QStringLiteral("Info")).value_or(QString()));
}

void BookInFrm::cbtBarcode_Click()
{
    Guarded(FormName, QStringLiteral("cbtBarcode"), [&] {
        if (cbtBarcode->property("Tag").toString() == QLatin1String("1")) {
            barcodeTxt->setText(reservedNumber);
            return;
        }
        reservedNumber = Purchasing::ReserveBarcodeNumber(CurrentUser);
        barcodeTxt->setText(reservedNumber);
        if (!reservedNumber.isEmpty()) cbtBarcode->setProperty("Tag", QStringLiteral("1"));
    });
}

void BookInFrm::cbtPrint_Click()
{
    Guarded(FormName, QStringLiteral("cbtPrint"), [&] { OstrevanBas::OpenItemLabelDesigner(this); });
}

void BookInFrm::openSpecBuilder()
{
    const bool ok = Caught(
        [&] {
            if (!StockUi::SpecBuilderLoaded() && categoryCbo->currentText().isEmpty()) {
                Seams::MsgBox(QStringLiteral("Please select a Stock Category first"), Seams::Icon::None,
                              Seams::Buttons::OK, QStringLiteral("Empty Category"));
                return;
            }
            HourGlass wait;
            StockUi::OpenSpecBuilder(this, categoryCbo->currentText());
        },
        [](int number, const QString &description) {
            OwnErrorBox(QStringLiteral("specTxt_DblClick"), number, description);
        });
    if (!ok) Forms::Unload(this);
}

void BookInFrm::specTxt_DblClick() { openSpecBuilder(); }

void BookInFrm::focusOn(const QString &name, bool select)
{
    if (name.isEmpty()) return;
    QWidget *w = findChild<QWidget *>(name);
    if (!w) return;
    w->setFocus();
    if (select) SelectAllText(w);
}

// ---- Finish

Purchasing::BookInEntry BookInFrm::entry() const
{
    Purchasing::BookInEntry e;
    e.poNo = poNumTxt->text();
    e.supplier = supplierTxt->text();
    e.user = engineerLbl->text();
    e.category = categoryCbo->currentText();
    e.manufacturer = manufacturerTxt->currentText();
    e.model = modelTxt->currentText();
    e.cost = costTxt->text();
    e.sell = sellTxt->text();
    e.subCategory = cboSubCategory->currentText();
    e.stockCode = txtStockCode->text();
    e.partNumber = txtPartNumber->text();
    e.interface_ = txtInterface->text();
    e.specification = specTxt->toPlainText();
    e.fault = faultTxt->toPlainText();
    e.condition = conditionCbo->currentText();
    e.grade = gradeCbo->currentText();
    e.serial = serialTxt->text();
    e.location = locationTxt->text();
    e.barcode = barcodeTxt->text();
    e.extras = {txtBattSerial->text(), txtFddSerial->text(), txtHddSerial->text(), txtCdSerial->text(), txtPsuSerial->text()};
    if (BookForSalesOrder) e.salesOrderNo = Purchasing::OpenSalesOrderNumber();
    return e;
}

void BookInFrm::finCbt_Click()
{
    Guarded(FormName, QStringLiteral("finCbt"), [&] {
        HourGlass wait;
        Purchasing::BookInEntry e = entry();
        if (!Purchasing::MayBookIn(e.salesOrderNo >= 1)) {
            Seams::MsgBox(Purchasing::NoBookInRight, Seams::Icon::Exclamation, Seams::Buttons::OK,
                          QStringLiteral("Access Restricted"));
            return;
        }
        if (const auto refusal = Purchasing::CheckEntry(e)) {
            Seams::MsgBox(refusal->text, refusal->icon, Seams::Buttons::OK, InvalidEntry);
            if (refusal->focus == QLatin1String("specTxt"))
                openSpecBuilder();
            else
                focusOn(refusal->focus, refusal->select);
            return;
        }
        if (Purchasing::CleanedReport(e.fault).isEmpty() && !e.fault.isEmpty()) {
            faultTxt->clear();
            e.fault.clear();
        }
        auto serialRefused = [&] {
            Seams::MsgBox(Purchasing::SerialBookedMessage, Seams::Icon::Exclamation, Seams::Buttons::OK, InvalidEntry);
            focusOn(QStringLiteral("serialTxt"), true);
        };
        // A refused barcode leaves the box, so that the next Finish asks for another
        // instead of refusing the same one again.
        auto refuseBarcode = [&](const QString &message) {
            if (!e.barcode.isEmpty()) barcodeTxt->clear();
            Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, InvalidEntry);
        };
        auto barcodeRefused = [&] { refuseBarcode(Stock::BarcodeHeldMessage()); };
        if (Purchasing::SerialBooked(e.manufacturer, e.model, e.serial)) return serialRefused();
        QString barcode = e.barcode;
        if (barcode.isEmpty())
            barcode = Seams::InputBox(QStringLiteral("Please scan the barcode here"), QStringLiteral("Barcode")).value_or(QString());
        if (const auto refusal = Labels::BarcodeRefusal(barcode, OstrevanBas::DoubleLabelCarries))
            return refuseBarcode(*refusal);
        if (!barcode.isEmpty() && Purchasing::BarcodeHeld(barcode)) return barcodeRefused();

        const Purchasing::BookResult r = Purchasing::BookUnit(e, barcode);
        switch (r.outcome) {
        case Purchasing::BookOutcome::SerialBooked: return serialRefused();
        case Purchasing::BookOutcome::BarcodeHeld: return barcodeRefused();
        case Purchasing::BookOutcome::RecountFailed: return Report(r.recount);
        case Purchasing::BookOutcome::OrderRefused:
            Seams::MsgBox(r.orderRefusal, Seams::Icon::Exclamation, Seams::Buttons::OK, InvalidEntry);
            return;
        case Purchasing::BookOutcome::Booked: break;
        }
        if (OstrevanBas::IsIntermecPrinter())
            OstrevanBas::PrintDoubleLabel(r.barcode, manufacturerTxt->currentText(), modelTxt->currentText(),
                                                 locationTxt->text(), specTxt->toPlainText().left(30));
        Seams::MsgBox(QStringLiteral("Unit has been successfully entered into database\nThe barcode number is: ") + r.barcode,
                      Seams::Icon::Information);
        const QString poUsed = e.poNo.trimmed().isEmpty() ? QStringLiteral("0") : e.poNo.trimmed();
        StockUi::ShowBookedUnit(bookedUnit(this, r, poUsed), this);
        if (e.salesOrderNo >= 1) Purchasing::ReloadSalesOrderItems();
        StockUi::UnloadSpecBuilder();
        Forms::Unload(this);
    });
}

// ---- Multiple Add (hidden)

void BookInFrm::cbtMultiAdd_Click()
{
    Guarded(FormName, QStringLiteral("cbtMultiAdd"), [&] {
        if (!IsAdmin) return;
        const QString category = categoryCbo->currentText();
        if (Purchasing::MultiAddRefusedCategory(category)) {
            Seams::MsgBox(QStringLiteral("Operation is not available for ") + category, Seams::Icon::Exclamation);
            return;
        }
        const auto answer = Seams::InputBox(QStringLiteral("Enter Quantity of same model. Serial numbers and Barcodes will "
                                                           "not be required for these items"),
                                            QStringLiteral("Multiple Entry"));
        bool whole = false;
        const int quantity = answer ? answer->trimmed().toInt(&whole) : 0;
        if (!whole || quantity < 1) return;
        Purchasing::BookInEntry e = entry();
        bool numeric = true;
        if (!e.poNo.trimmed().isEmpty()) e.poNo.trimmed().toLongLong(&numeric);
        if (!numeric) {
            Seams::MsgBox(QStringLiteral("PO Number must be numeric to be valid"));
            return;
        }
        if (!e.sell.isEmpty() && !Purchasing::NumberOf(e.sell)) {
            Seams::MsgBox(QStringLiteral("Sales Price should be numeric in currency format"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, InvalidEntry);
            return;
        }
        Purchasing::MultiResult r;
        const QPointer<BookInFrm> self(this);
        StockUi::RunShowingProgress(
            [&](const Stock::Progress &progress) { r = Purchasing::BookSeveralUnits(e, quantity, progress); },
            [self](const QString &serial) {
                if (self) self->serialTxt->setText(serial);
            });
        if (r.outcome == Purchasing::MultiOutcome::RecountFailed) return Report(r.recount);
        Forms::Unload(this);
    });
}

void BookInFrm::cancelCbt_Click() { Forms::Unload(this); }
