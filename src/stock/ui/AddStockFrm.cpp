#include "stock/ui/AddStockFrm.h"

#include "data/AppError.h"
#include "core/ControlUser.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "labels/ui/PrintBas.h"
#include "reports/ProgramPrinter.h"
#include "stock/QuantityLine.h"
#include "stock/StockValues.h"
#include "core/ui/StockUiHelpers.h"
#include "core/ui/StockUiHooks.h"
#include "stock/ui/specFrm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <optional>

using namespace OstrevanBas;
using StockUi::CellText;
using StockUi::SetLocked;

namespace {

const QString FormName = QStringLiteral("AddStockFrm");

int px(int twips) { return (twips + TwipsPerPixel / 2) / TwipsPerPixel; }

template <class T>
T *placed(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    T *w = StockUi::Named<T>(parent, name);
    w->setGeometry(px(left), px(top), px(width), px(height));
    return w;
}

void caption(QWidget *parent, const QString &text, int left, int top, int width = 2055)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(px(left), px(top), px(width), px(240));
}

QLabel *boxedLabel(QWidget *parent, const char *name, int left, int top, int width = 2055, int height = 315)
{
    QLabel *l = placed<QLabel>(parent, name, left, top, width, height);
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

QComboBox *combo(QWidget *parent, const char *name, int left, int top, bool editable)
{
    QComboBox *c = placed<QComboBox>(parent, name, left, top, 2055, 315);
    c->setEditable(editable);
    if (editable) c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QFont boldLarge(QWidget *w)
{
    QFont f = w->font();
    f.setPointSize(12);
    f.setBold(true);
    return f;
}

// Sets a combo box's text without running its handlers.
void setComboText(QComboBox *c, const QString &text)
{
    const QSignalBlocker block(c);
    c->setEditText(text);
}

void setLine(QLineEdit *e, const QString &text)
{
    const QSignalBlocker block(e);
    e->setText(text);
}

// Adds an entry to a list kept in alphabetical order, letter case ignored.
void addSorted(QComboBox *c, const QString &text)
{
    int i = 0;
    while (i < c->count() && c->itemText(i).compare(text, Qt::CaseInsensitive) <= 0) ++i;
    c->insertItem(i, text);
}

// Selects the first entry equal to the text (exact); none when there is none.
void selectExact(QComboBox *c, const QString &text)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(text.isEmpty() ? -1 : c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString moneyBox(const QVariant &v)
{
    return Stock::IsMissing(v) ? QStringLiteral("0.00") : Currency::fromVariant(v).toString(2);
}

// Every flag of a line the window shows must read as true or false.
bool requiredFlag(const QVariantMap &row, const char *column)
{
    const auto f = Stock::FlagValue(row, QString::fromLatin1(column));
    if (!f) Stock::ThrowMissing(QString::fromLatin1(column));
    return *f;
}

} // namespace

AddStockFrm::AddStockFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Stock"));
    StockUi::UseWindowFont(this);
    setFixedSize(px(9630), px(5850));

    fraBatchAdd = placed<QGroupBox>(this, "fraBatchAdd", 120, 240, 9375, 3735);
    fraBatchAdd->setTitle(QStringLiteral("Batch Properties"));
    QWidget *f = fraBatchAdd;
    const int c1 = 240, c2 = 2520, c3 = 4800, c4 = 7080;

    caption(f, QStringLiteral("Category:"), c1, 360);
    cboCategory = combo(f, "cboCategory", c1, 600, true);
    caption(f, QStringLiteral("PO Number:"), c2, 360);
    cboPONo = combo(f, "cboPONo", c2, 600, false);
    lblPONo = boxedLabel(f, "lblPONo", c2, 600);
    lblPONo->lower();
    caption(f, QStringLiteral("Supplier"), c3, 360);
    lblSupplier2 = boxedLabel(f, "lblSupplier2", c3, 600);
    caption(f, QStringLiteral("PO Date"), c4, 360);
    lblPODate2 = boxedLabel(f, "lblPODate2", c4, 600);

    caption(f, QStringLiteral("Stock Code:"), c1, 960);
    cboStockCode = combo(f, "cboStockCode", c1, 1200, true);
    caption(f, QStringLiteral("Manufacturer:"), c2, 960);
    cboManufacturer = combo(f, "cboManufacturer", c2, 1200, true);
    caption(f, QStringLiteral("Model Name:"), c3, 960);
    cboModelName = combo(f, "cboModelName", c3, 1200, true);
    caption(f, QStringLiteral("Serial No:"), c4, 960);
    txtInterface = placed<QLineEdit>(f, "txtInterface", c4, 1200, 2055, 315);

    caption(f, QStringLiteral("Sub Category:"), c1, 1560);
    cboSubCategory = combo(f, "cboSubCategory", c1, 1800, true);
    caption(f, QStringLiteral("P/N:"), c2, 1560);
    txtPartNumber = placed<QLineEdit>(f, "txtPartNumber", c2, 1800, 2055, 315);
    caption(f, QStringLiteral("Location:"), c3, 1560);
    txtLocation2 = placed<QLineEdit>(f, "txtLocation2", c3, 1800, 2055, 315);
    caption(f, QStringLiteral("Cost Price:"), c4, 1560);
    txtCostPrice2 = placed<QLineEdit>(f, "txtCostPrice2", c4, 1800, 2055, 315);

    caption(f, QStringLiteral("Specification:"), c1, 2160);
    specTxt = placed<QPlainTextEdit>(f, "specTxt", c1, 2400, 4335, 1170);
    specTxt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    caption(f, QStringLiteral("Condition:"), c3, 2160);
    cboCondition = combo(f, "cboCondition", c3, 2400, false);
    caption(f, QStringLiteral("Sell Price:"), c4, 2160);
    txtSellPrice2 = placed<QLineEdit>(f, "txtSellPrice2", c4, 2400, 2055, 315);

    caption(f, QStringLiteral("Batch Code:"), c3, 2760);
    txtBatchCode = placed<QLineEdit>(f, "txtBatchCode", c3, 3000, 2055, 315);
    chkReorder2 = placed<QCheckBox>(f, "chkReorder2", c4, 2760, 2055, 240);
    chkReorder2->setText(QStringLiteral("Reorder Level:"));
    txtReorderLevel2 = placed<QLineEdit>(f, "txtReorderLevel2", c4, 3000, 2055, 315);
    chkMulti = placed<QCheckBox>(f, "chkMulti", c3, 3360, 2055, 240);
    chkMulti->setText(QStringLiteral("Multi Item"));
    chkDirect = placed<QCheckBox>(f, "chkDirect", c4, 3360, 2055, 240);
    chkDirect->setText(QStringLiteral("Supplied Direct"));
    // Hidden state: the line's two flags. No code ever shows them.
    for (QCheckBox *c : {chkMulti, chkDirect}) {
        c->setVisible(false);
        c->setEnabled(false);
    }

    Frame2 = placed<QGroupBox>(this, "Frame2", 120, 3960, 4815, 1095);
    Frame2->setTitle(QStringLiteral("Stock Level:"));
    caption(Frame2, QStringLiteral("Available:"), 240, 240);
    lblAvailable = boxedLabel(Frame2, "lblAvailable", 240, 480, 2055, 375);
    caption(Frame2, QStringLiteral("Allocated:"), 2520, 240);
    lblAllocated = boxedLabel(Frame2, "lblAllocated", 2520, 480, 2055, 375);
    for (QLabel *l : {lblAvailable, lblAllocated}) l->setFont(boldLarge(l));

    fraAdjustStock = placed<QGroupBox>(this, "fraAdjustStock", 5040, 3960, 4455, 1095);
    fraAdjustStock->setTitle(QStringLiteral("Adjust Stock"));
    caption(fraAdjustStock, QStringLiteral("Quantity:"), 240, 240);
    txtAddQty = placed<QLineEdit>(fraAdjustStock, "txtAddQty", 240, 480, 2295, 375);
    txtAddQty->setFont(boldLarge(txtAddQty));
    cbtAdd = placed<QPushButton>(fraAdjustStock, "cbtAdd", 2880, 480, 1335, 375);
    cbtAdd->setText(QStringLiteral("Add to Stock"));

    fraOrder = placed<QGroupBox>(this, "fraOrder", 5040, 3960, 4455, 1095);
    fraOrder->setTitle(QStringLiteral("Add to Order"));
    caption(fraOrder, QStringLiteral("Quantity:"), 240, 240);
    txtOrderQty = placed<QLineEdit>(fraOrder, "txtOrderQty", 240, 480, 2295, 375);
    txtOrderQty->setFont(boldLarge(txtOrderQty));
    cbtOrderAdd = placed<QPushButton>(fraOrder, "cbtOrderAdd", 2880, 480, 1335, 375);
    cbtOrderAdd->setText(QStringLiteral("Add to Order"));

    cbtClose = placed<QPushButton>(this, "cbtClose", 120, 5280, 1335, 375);
    cbtClose->setText(QStringLiteral("Close"));
    cbtUpdate = placed<QPushButton>(this, "cbtUpdate", 1680, 5280, 1335, 375);
    cbtPrint = placed<QPushButton>(this, "cbtPrint", 3240, 5280, 1335, 375);
    cbtPrint->setText(QStringLiteral("Print Barcode"));
    cboTemplate = placed<QComboBox>(this, "cboTemplate", 4680, 5280, 1935, 315);
    cbtRemove = placed<QPushButton>(this, "cbtRemove", 8160, 5280, 1335, 375);
    cbtRemove->setText(QStringLiteral("Remove"));
    lblid = placed<QLabel>(this, "lblid", 8880, 5160, 600, 240);
    lblid->setVisible(false);
    for (QGroupBox *g : {fraBatchAdd, Frame2, fraAdjustStock, fraOrder})
        g->setStyleSheet(QStringLiteral("QGroupBox { color: darkblue; }"));

    connect(cbtClose, &QPushButton::clicked, this, &AddStockFrm::cbtClose_Click);
    connect(cbtAdd, &QPushButton::clicked, this, &AddStockFrm::cbtAdd_Click);
    connect(cbtUpdate, &QPushButton::clicked, this, &AddStockFrm::cbtUpdate_Click);
    connect(cbtRemove, &QPushButton::clicked, this, &AddStockFrm::cbtRemove_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &AddStockFrm::cbtPrint_Click);
    connect(cbtOrderAdd, &QPushButton::clicked, this, &AddStockFrm::cbtOrderAdd_Click);
    connect(cboPONo, &QComboBox::activated, this, &AddStockFrm::cboPONo_Click);
    connect(cboCategory, &QComboBox::editTextChanged, this, &AddStockFrm::cboCategory_Change);
    connect(cboCategory, &QComboBox::activated, this, &AddStockFrm::cboCategory_Change);
    connect(cboManufacturer, &QComboBox::activated, this, &AddStockFrm::cboManufacturer_Click);
    connect(cboModelName, &QComboBox::activated, this, &AddStockFrm::cboModelName_Click);
    connect(txtCostPrice2, &QLineEdit::textChanged, this, &AddStockFrm::txtCostPrice2_Change);
    connect(txtSellPrice2, &QLineEdit::textChanged, this, &AddStockFrm::txtSellPrice2_Change);
    connect(chkDirect, &QCheckBox::toggled, this, &AddStockFrm::chkDirect_Click);
    connect(chkMulti, &QCheckBox::toggled, this, &AddStockFrm::chkMulti_Click);
    txtCostPrice2->installEventFilter(this);
    txtSellPrice2->installEventFilter(this);
    specTxt->viewport()->installEventFilter(this);

    // Loading.
    SetStatusText(StockUi::DayNumberText(Seams::Now()));
    Guarded(FormName, QStringLiteral("PopTemplates"), [&] { PopTemplates(); });
    Reset();
}

void AddStockFrm::Reset()
{
    const QSignalBlocker b1(cboCategory), b2(cboPONo), b3(txtCostPrice2), b4(txtSellPrice2), b5(chkDirect),
        b6(chkMulti);
    newStock = false;
    currentBatchCode = 0;
    m_opening = Opening::None;
    m_directItems = false;
    m_adminPassedFor = -1;
    setWindowTitle(QStringLiteral("Stock"));
    for (QComboBox *c : {cboCategory, cboPONo, cboStockCode, cboManufacturer, cboModelName, cboSubCategory, cboCondition}) {
        const QSignalBlocker block(c);
        c->clear();
        if (c->isEditable()) c->setEditText(QString());
    }
    {
        const QSignalBlocker block(cboTemplate);
        cboTemplate->setCurrentIndex(-1);
    }
    for (QLineEdit *e : {txtInterface, txtPartNumber, txtLocation2, txtCostPrice2, txtSellPrice2, txtBatchCode,
                         txtReorderLevel2, txtAddQty, txtOrderQty}) {
        const QSignalBlocker block(e);
        e->clear();
    }
    specTxt->clear();
    for (QLabel *l : {lblPONo, lblSupplier2, lblPODate2, lblAvailable, lblAllocated, lblid}) l->clear();
    chkReorder2->setChecked(false);
    chkReorder2->setEnabled(true);
    chkMulti->setChecked(true);
    chkDirect->setChecked(false);
    chkMulti->setEnabled(false);
    chkDirect->setEnabled(false);
    QFont normal = txtLocation2->font();
    normal.setBold(false);
    txtLocation2->setFont(normal);

    setLineLocked(false);
    SetLocked(specTxt, true);
    SetLocked(cboCondition, true);
    SetLocked(txtBatchCode, true);
    SetLocked(txtSellPrice2, !IsAdmin);
    SetLocked(txtCostPrice2, false);
    SetLocked(txtAddQty, false);
    cboPONo->setVisible(true);
    cboPONo->setEnabled(true);
    cbtPrint->setVisible(true);
    cboTemplate->setVisible(true);
    cbtRemove->setVisible(IsAdmin);
    cbtUpdate->setText(QStringLiteral("Unlock"));
    cbtUpdate->setEnabled(true);
    cbtAdd->setEnabled(true);
    fraAdjustStock->setVisible(true);
    fraOrder->setVisible(false);
}

void AddStockFrm::setLineLocked(bool locked)
{
    for (QComboBox *c : {cboCategory, cboManufacturer, cboModelName, cboPONo, cboSubCategory}) SetLocked(c, locked);
    for (QLineEdit *e : {txtBatchCode, txtInterface, txtLocation2, txtPartNumber, txtReorderLevel2}) SetLocked(e, locked);
}

void AddStockFrm::InitForm(qint64 batchCode)
{
    Guarded(FormName, QStringLiteral("InitForm"), [&] {
        currentBatchCode = batchCode;
        if (newStock) GetPONums();
        if (IsAdmin || CanBookIn) {
            cbtAdd->setEnabled(true);
            SetLocked(txtCostPrice2, false);
            SetLocked(txtSellPrice2, false);
            cbtUpdate->setEnabled(true);
            setDirect(false);
        } else {
            cbtAdd->setEnabled(false);
        }
        const bool sales = BookForSalesOrder;
        if (sales && !newStock) {
            setWindowTitle(QStringLiteral("Stock Entry"));
            fraAdjustStock->setVisible(false);
            fraOrder->setVisible(true);
            txtOrderQty->setText(QStringLiteral("1"));
        } else {
            setWindowTitle(newStock ? (sales ? QStringLiteral("Add Stock and Sales Item") : QStringLiteral("Add Stock"))
                                    : QStringLiteral("Stock View"));
            fraAdjustStock->setVisible(true);
            fraOrder->setVisible(false);
            if (newStock) SetLocked(cboCondition, false);
        }
        GetConditions();
        PopLists();
    });
}

void AddStockFrm::PopLists()
{
    {
        const QSignalBlocker block(cboCategory);
        const QString keep = cboCategory->currentText();
        cboCategory->clear();
        for (int i = 0; i < CategoryList.rowCount(); ++i) cboCategory->addItem(CategoryList.text(0, i));
        cboCategory->setCurrentIndex(-1);
        cboCategory->setEditText(keep);
    }
    {
        const QSignalBlocker block(cboPONo);
        cboPONo->clear();
        for (int i = 0; i < PONumberList.rowCount(); ++i) cboPONo->addItem(PONumberList.text(0, i));
        cboPONo->setCurrentIndex(-1);
    }
    StockUi::FillCombo(cboCondition, ConditionList);
}

void AddStockFrm::PopTemplates()
{
    const QSignalBlocker block(cboTemplate);
    cboTemplate->clear();
    cboTemplate->addItems(QuantityLine::TemplateNames());
    cboTemplate->setCurrentIndex(-1);
}

void AddStockFrm::ClearFields()
{
    for (QLineEdit *e : {txtAddQty, txtBatchCode, txtCostPrice2, txtInterface, txtLocation2, txtOrderQty, txtPartNumber,
                         txtReorderLevel2, txtSellPrice2})
        setLine(e, QString());
    for (QComboBox *c : {cboSubCategory, cboCategory, cboManufacturer, cboModelName}) setComboText(c, QString());
    specTxt->clear();
    lblSupplier2->clear();
    chkReorder2->setChecked(false);
    const QSignalBlocker block(cboPONo);
    cboPONo->clear();
}

void AddStockFrm::SetPONo(const QString &poNo)
{
    Guarded(FormName, QStringLiteral("SetPONo"), [&] {
        OstrevanBas::HourGlass wait;
        bool ok = false;
        const qint64 wanted = poNo.trimmed().toLongLong(&ok);
        if (!ok) return;
        for (int i = 0; i < PONumberList.rowCount(); ++i) {
            bool isNumber = false;
            const qint64 n = PONumberList.text(0, i).trimmed().toLongLong(&isNumber);
            if (!isNumber || n != wanted) continue;
            lblPODate2->setText(Dates::ShowDate(PONumberList.value(1, i)));
            lblSupplier2->setText(PONumberList.text(2, i));
            return;
        }
    });
}

void AddStockFrm::SetDirectItem() { setDirect(true); }

// The ticks hold the line's flags for the window only; they are written when a
// line is created, never by setting them.
void AddStockFrm::setDirect(bool ticked)
{
    if (chkDirect->isChecked() == ticked) return;
    {
        const QSignalBlocker block(chkDirect);
        chkDirect->setChecked(ticked);
    }
    chkDirect_Click();
}

void AddStockFrm::setMulti(bool ticked)
{
    if (chkMulti->isChecked() == ticked) return;
    {
        const QSignalBlocker block(chkMulti);
        chkMulti->setChecked(ticked);
    }
    chkMulti_Click();
}

void AddStockFrm::chkDirect_Click()
{
    Guarded(FormName, QStringLiteral("chkDirect"), [&] {
        const bool ticked = chkDirect->isChecked();
        QFont font = txtLocation2->font();
        font.setBold(ticked);
        txtLocation2->setFont(font);
        if (ticked) {
            if (txtLocation2->text().isEmpty()) txtLocation2->setText(QStringLiteral("DIRECT"));
        } else if (txtLocation2->text() == QLatin1String("DIRECT")) {
            txtLocation2->clear();
        }
        chkReorder2->setEnabled(!ticked);
        SetLocked(txtReorderLevel2, ticked);
        cboPONo->setEnabled(!ticked);
    });
}

void AddStockFrm::chkMulti_Click()
{
    // Nothing follows from the tick in the window; the line's flag is written at its creation.
}

void AddStockFrm::FillExistingLine(const QVariantMap &row)
{
    auto present = [&](const char *column) { return !Stock::IsMissing(row.value(QString::fromLatin1(column))); };
    auto text = [&](const char *column) { return CellText(row.value(QString::fromLatin1(column)), false); };
    auto trimmed = [&](const char *column) { return CellText(row.value(QString::fromLatin1(column)), true); };

    setMulti(requiredFlag(row, "Multi_Item"));
    setDirect(requiredFlag(row, "Direct"));
    if (present("Category")) setCategoryText(trimmed("Category"));
    cboPONo->setVisible(false);
    if (present("PO_No")) lblPONo->setText(trimmed("PO_No"));
    if (present("Supplier")) lblSupplier2->setText(trimmed("Supplier"));
    setLine(txtBatchCode, text("Batch_Code"));
    if (present("Manufacturer")) setComboText(cboManufacturer, trimmed("Manufacturer"));
    if (present("Model_Name")) setComboText(cboModelName, trimmed("Model_Name"));
    if (present("Model_Specification")) specTxt->setPlainText(trimmed("Model_Specification"));
    if (present("Quantity_available")) lblAvailable->setText(text("Quantity_available"));
    if (present("Allocated")) lblAllocated->setText(text("Allocated"));
    if (present("Part_Number")) setLine(txtPartNumber, text("Part_Number"));
    if (present("Sub_Category")) setComboText(cboSubCategory, text("Sub_Category"));
    if (present("Serial_No")) setLine(txtInterface, text("Serial_No"));
    setLine(txtCostPrice2, moneyBox(row.value(QStringLiteral("Cost_Price"))));
    setLine(txtSellPrice2, moneyBox(row.value(QStringLiteral("Sales_Price"))));
    if (present("Location")) setLine(txtLocation2, text("Location"));
    const bool reorder = Db::Flag(row.value(QStringLiteral("Reorder")));
    chkReorder2->setChecked(reorder);
    if (reorder) setLine(txtReorderLevel2, text("Reorder_Level"));
    selectExact(cboCondition, trimmed("Condition"));
    lblid->setText(text("id"));
    {
        const QSignalBlocker block(cboStockCode);
        const QString code = text("Stock_Code");
        if (!code.isEmpty() && cboStockCode->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            cboStockCode->addItem(code);
        cboStockCode->setEditText(code);
    }
    selectExact(cboTemplate, text("Template"));

    if (!lblPONo->text().isEmpty()) SetPONo(lblPONo->text());
    setLineLocked(true);
}

void AddStockFrm::setCategoryText(const QString &text)
{
    if (cboCategory->currentText() == text) return;
    setComboText(cboCategory, text);
    cboCategory_Change();
}

qint64 AddStockFrm::chosenPONo() const
{
    bool ok = false;
    const qint64 n = cboPONo->currentText().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

void AddStockFrm::cboPONo_Click()
{
    Guarded(FormName, QStringLiteral("cboPONo"), [&] {
        setCategoryText(QString());
        for (QComboBox *c : {cboModelName, cboManufacturer, cboStockCode}) {
            const QSignalBlocker block(c);
            c->clear();
        }
        specTxt->clear();
        setLine(txtCostPrice2, QString());
        SetPONo(cboPONo->currentText());
        PopCategory();
    });
}

void AddStockFrm::PopCategory()
{
    const qint64 po = chosenPONo();
    if (cboPONo->currentText().trimmed().isEmpty()) return;
    const QList<QVariantMap> rows = QuantityLine::OrderLines(po);
    if (rows.isEmpty()) return;
    const QString first = Stock::TrimmedText(rows.first(), QStringLiteral("Category"));
    const int at = cboCategory->findText(first, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0 && !first.isEmpty()) {
        {
            const QSignalBlocker block(cboCategory);
            cboCategory->setCurrentIndex(at);
        }
        cboCategory_Change();
    }
    if (cboCategory->count() == 1) {
        {
            const QSignalBlocker block(cboCategory);
            cboCategory->setCurrentIndex(0);
        }
        cboCategory_Change();
    }
    PopManufacturer();
}

void AddStockFrm::cboCategory_Change()
{
    Guarded(FormName, QStringLiteral("cboCategory"), [&] {
        PopSubCat();
        PopManufacturer();
    });
}

void AddStockFrm::PopSubCat()
{
    const QString category = cboCategory->currentText();
    if (category.isEmpty()) return;
    const QSignalBlocker block(cboSubCategory);
    const QString keep = cboSubCategory->currentText();
    cboSubCategory->clear();
    for (int i = 0; i < SubCategoryList.rowCount(); ++i)
        if (SubCategoryList.text(0, i) == category) cboSubCategory->addItem(SubCategoryList.text(1, i));
    cboSubCategory->setCurrentIndex(-1);
    cboSubCategory->setEditText(keep);
}

void AddStockFrm::PopManufacturer()
{
    {
        const QSignalBlocker b1(cboManufacturer), b2(cboModelName);
        cboManufacturer->clear();
        cboModelName->clear();
    }
    setLine(txtCostPrice2, QStringLiteral("0.00"));
    if (!m_directItems) setLine(txtAddQty, QStringLiteral("0"));
    const QString category = cboCategory->currentText();
    const bool withOrder = !cboPONo->currentText().trimmed().isEmpty();
    const QList<QVariantMap> rows = withOrder ? QuantityLine::OrderLinesInCategory(chosenPONo(), category)
                                              : QuantityLine::CategoryLineMakers(category);
    if (rows.isEmpty()) return;
    {
        const QSignalBlocker block(cboManufacturer);
        for (const QVariantMap &r : rows) {
            if (Stock::IsMissing(r.value(QStringLiteral("Manufacturer")))) continue;
            const QString maker = Stock::TrimmedText(r, QStringLiteral("Manufacturer"));
            if (cboManufacturer->findText(maker, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                addSorted(cboManufacturer, maker);
        }
        if (cboManufacturer->count() == 1) cboManufacturer->setCurrentIndex(0);
        cboManufacturer->setEditText(cboManufacturer->count() > 0 ? cboManufacturer->itemText(0) : QString());
    }
    PopModel();
}

void AddStockFrm::cboManufacturer_Click() { PopModel(); }

void AddStockFrm::PopModel()
{
    Guarded(FormName, QStringLiteral("PopModel"), [&] {
        const QString maker = cboManufacturer->currentText();
        if (maker.isEmpty() || cboPONo->currentText().trimmed().isEmpty()) return;
        {
            const QSignalBlocker block(cboModelName);
            cboModelName->clear();
        }
        const QList<QVariantMap> rows = QuantityLine::OrderLinesInCategory(chosenPONo(), cboCategory->currentText());
        if (rows.isEmpty()) return;
        {
            const QSignalBlocker block(cboModelName);
            for (const QVariantMap &r : rows) {
                if (Stock::TrimmedText(r, QStringLiteral("Manufacturer")) != maker.trimmed()) continue;
                if (Stock::IsMissing(r.value(QStringLiteral("Model_No")))) continue;
                const QString model = Stock::TrimmedText(r, QStringLiteral("Model_No"));
                if (cboModelName->findText(model, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                    addSorted(cboModelName, model);
            }
            if (cboModelName->count() == 1) cboModelName->setCurrentIndex(0);
            cboModelName->setEditText(cboModelName->count() > 0 ? cboModelName->itemText(0) : QString());
        }
        PopCostPrice();
    });
}

void AddStockFrm::cboModelName_Click() { PopCostPrice(); }

void AddStockFrm::PopCostPrice()
{
    Guarded(FormName, QStringLiteral("PopCostPrice"), [&] {
        if (cboModelName->currentText().isEmpty() || cboManufacturer->currentText().isEmpty() ||
            cboPONo->currentText().trimmed().isEmpty())
            return;
        setLine(txtCostPrice2, QString());
        const auto line = QuantityLine::OrderLineFor(chosenPONo(), cboManufacturer->currentText(),
                                                     cboCategory->currentText(), cboModelName->currentText());
        if (!line) {
            setLine(txtCostPrice2, QStringLiteral("0.00"));
            if (!m_directItems) setLine(txtAddQty, QStringLiteral("0"));
            specTxt->clear();
            const QSignalBlocker block(cboStockCode);
            cboStockCode->clear();
            return;
        }
        const QVariant price = line->value(QStringLiteral("Unit_Price"));
        if (!Stock::IsMissing(price)) setLine(txtCostPrice2, Currency::fromVariant(price).toDbText());
        if (!Stock::IsMissing(line->value(QStringLiteral("Specification"))))
            specTxt->setPlainText(Stock::TrimmedText(*line, QStringLiteral("Specification")));
        if (!Stock::IsMissing(line->value(QStringLiteral("Quantity"))))
            setLine(txtAddQty, CellText(line->value(QStringLiteral("Quantity")), true));
        const QString code = CellText(line->value(QStringLiteral("Stock_Code")), false);
        if (!code.isEmpty()) {
            const QSignalBlocker block(cboStockCode);
            if (cboStockCode->findText(code, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) cboStockCode->addItem(code);
            cboStockCode->setEditText(code);
        }
    });
}

void AddStockFrm::txtCostPrice2_Change() { priceCheck(txtCostPrice2, QStringLiteral("Cost Price has to be numerical")); }

void AddStockFrm::txtSellPrice2_Change() { priceCheck(txtSellPrice2, QStringLiteral("Sales Price has to be numerical")); }

void AddStockFrm::priceCheck(QLineEdit *box, const QString &message)
{
    // The message box takes the focus from the price box: that loss runs no second check.
    if (m_inPriceCheck) return;
    const QString t = box->text();
    if (t.trimmed().isEmpty() || QuantityLine::IsPriceText(t)) return;
    m_inPriceCheck = true;
    Seams::MsgBox(message);
    box->setFocus();
    box->selectAll();
    m_inPriceCheck = false;
}

bool AddStockFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtCostPrice2) txtCostPrice2_Change();
        else if (watched == txtSellPrice2) txtSellPrice2_Change();
    } else if (event->type() == QEvent::MouseButtonPress && watched == specTxt->viewport()) {
        specTxt_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void AddStockFrm::specTxt_Click()
{
    Guarded(FormName, QStringLiteral("specTxt"), [&] {
        if (specFrm::Loaded()) {
            specFrm::Open(this, cboCategory->currentText());
            return;
        }
        if (cboCategory->currentText().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Please select a Stock Category first"), Seams::Icon::None, Seams::Buttons::OK,
                          QStringLiteral("Empty Category"));
            return;
        }
        specFrm::Open(this, cboCategory->currentText());
    });
}

void AddStockFrm::closeEvent(QCloseEvent *event)
{
    specFrm::UnloadBuilder();
    QWidget::closeEvent(event);
}

void AddStockFrm::cbtClose_Click()
{
    Guarded(FormName, QStringLiteral("cbtClose"), [&] { Forms::Unload(this); });
}

// Administrators, booking-in users, and whoever passed the administrator prompt at
// Unlock for the line this window shows.
bool AddStockFrm::mayAddStock() const
{
    return IsAdmin || CanBookIn || (m_adminPassedFor >= 0 && m_adminPassedFor == currentBatchCode);
}

void AddStockFrm::finishWith(bool closeWindow)
{
    BookForSalesOrder = false;
    if (closeWindow) Forms::Unload(this);
}

bool AddStockFrm::newLineChecksPass()
{
    std::optional<OstrevanBas::HourGlass> wait(std::in_place);
    auto refuse = [&](const QString &message, QWidget *focus) {
        wait.reset();
        Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
        if (focus) {
            focus->setFocus();
            OstrevanBas::SelectAllText(focus);
        }
        return false;
    };
    const bool direct = chkDirect->isChecked();
    if (txtLocation2->text().isEmpty() && !direct)
        return refuse(QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item."),
                      txtLocation2);
    if (cboModelName->currentText().isEmpty()) return refuse(QStringLiteral("Model has not been entered."), cboModelName);
    if (cboManufacturer->currentText().isEmpty())
        return refuse(QStringLiteral("Manufacturer has not been entered."), cboManufacturer);
    if (!txtCostPrice2->text().isEmpty() && !QuantityLine::IsPriceText(txtCostPrice2->text()))
        return refuse(QStringLiteral("Unit Price should be numeric in currency format"), txtCostPrice2);
    if (!txtSellPrice2->text().isEmpty() && !QuantityLine::IsPriceText(txtSellPrice2->text()))
        return refuse(QStringLiteral("Sales Price should be numeric in currency format"), txtSellPrice2);
    if (lblPONo->text().isEmpty() && cboPONo->currentText().isEmpty() && !direct)
        return refuse(QStringLiteral("You have not selected a PO Number!"), nullptr);
    if (specTxt->toPlainText().isEmpty()) {
        refuse(QStringLiteral("Specification has not been entered."), nullptr);
        specTxt_Click();
        return false;
    }
    return true;
}

bool AddStockFrm::saver()
{
    qint64 batch = 0;
    const bool ok = Guarded(FormName, QStringLiteral("Saver"), [&] {
        QuantityLine::NewLine l;
        l.modelName = cboModelName->currentText();
        l.manufacturer = cboManufacturer->currentText();
        l.specification = specTxt->toPlainText();
        l.category = cboCategory->currentText();
        l.quantity = QuantityLine::ReadQuantity(txtAddQty->text()).value_or(0);
        l.supplier = lblSupplier2->text();
        l.poNo = cboPONo->currentText();
        l.location = txtLocation2->text();
        l.subCategory = cboSubCategory->currentText();
        l.partNumber = txtPartNumber->text();
        l.serialNo = txtInterface->text();
        l.salesPrice = txtSellPrice2->text();
        l.costPrice = txtCostPrice2->text();
        l.stockCode = cboStockCode->currentText();
        l.batchCodeText = txtBatchCode->text();
        l.reorder = chkReorder2->isChecked();
        l.reorderLevel = txtReorderLevel2->text();
        l.condition = cboCondition->currentText();
        l.direct = chkDirect->isChecked();
        OstrevanBas::HourGlass wait;
        batch = QuantityLine::SaveNewLine(l);
    });
    if (!ok) return false;
    showSavedLine(batch);
    return true;
}

// After a save that leaves the window open it shows the saved line as an existing
// one, its quantity box empty, so that nothing is booked twice.
void AddStockFrm::showSavedLine(qint64 batchCode)
{
    const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ?"), {batchCode});
    if (!row) throw AppError(ErrorNumber::Generic, QStringLiteral("The new stock line could not be found"));
    const bool direct = m_directItems;
    const bool printHidden = cbtPrint->isHidden();
    Reset();
    m_opening = Opening::ExistingLine;
    newStock = false;
    InitForm(batchCode);
    FillExistingLine(*row);
    setLine(txtAddQty, QString());
    m_directItems = direct;
    cbtPrint->setVisible(!printHidden);
    cboTemplate->setVisible(!printHidden);
}

namespace {

// Runs a handler whose error box names the step it had reached ("cbtAdd (addQty) ").
template <class F>
bool SteppedHandler(const QString &procedure, const QString &step, F &&body)
{
    try {
        body();
        return true;
    } catch (const AppError &e) {
        ReportError(FormName, procedure + step, e.number(), e.description());
    } catch (const std::exception &e) {
        ReportError(FormName, procedure + step, ErrorNumber::Generic, QString::fromUtf8(e.what()));
    }
    return false;
}

AppError typeMismatch() { return AppError(13, QStringLiteral("Type mismatch")); }

qint64 wholeNumberOf(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) throw typeMismatch();
    return n;
}

} // namespace

void AddStockFrm::cbtAdd_Click()
{
    QString step;
    bool closeAfter = false;
    const bool ok = SteppedHandler(QStringLiteral("cbtAdd"), step, [&] {
        if (txtAddQty->text().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Quantity cannot be zero!"));
            txtAddQty->setFocus();
            return;
        }
        if (!mayAddStock()) {
            Seams::MsgBox(QStringLiteral("You do not have privileges to add stock"), Seams::Icon::Information,
                          Seams::Buttons::OK, QStringLiteral("Access Restricted"));
            return;
        }
        step = QStringLiteral(" (addQty) ");
        const auto quantity = QuantityLine::ReadQuantity(txtAddQty->text());
        if (!quantity) throw typeMismatch();
        if (*quantity == 0) {
            Seams::MsgBox(QStringLiteral("Quantity cannot be zero!"));
            txtAddQty->setFocus();
            return;
        }

        if (!newStock) {
            // A serialised line's counts come from its units; the next recount would drop an added count.
            if (!chkMulti->isChecked()) {
                Seams::MsgBox(QStringLiteral("This stock line holds serialised units: add its units instead."),
                              Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
                return;
            }
            std::optional<OstrevanBas::HourGlass> wait(std::in_place);
            const qint64 batch = wholeNumberOf(txtBatchCode->text());
            step = QStringLiteral(" (sqlStmt) ");
            if (!QuantityLine::AdjustAvailable(batch, *quantity)) {
                wait.reset();
                Seams::MsgBox(QStringLiteral("The quantity available cannot fall below zero."),
                              Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
                return;
            }
            StockUiHooks::CallRefreshStockBrowser();
            wait.reset();
            finishWith(true);
            return;
        }

        specFrm::UnloadBuilder();
        if (!newLineChecksPass()) return;
        if (!saver()) return;
        if (BookForSalesOrder) {
            lblAvailable->setText(QString::number(*quantity));
            const auto answer = Seams::InputBox(QStringLiteral("Enter number of items required for Sales Order:"),
                                                QStringLiteral("Add to Sales Order"), QStringLiteral("0"));
            const auto items = answer ? QuantityLine::ReadQuantity(*answer) : std::nullopt;
            if (!items) throw typeMismatch();
            if (*items == 0) return;
            txtOrderQty->setText(QString::number(*items));
            if (StockUiHooks::HandOverNewLine) StockUiHooks::HandOverNewLine(this);
            else cbtOrderAdd_Click();
            return;
        }
        if (Seams::MsgBox(QStringLiteral("Do you wish to continue adding Stock?"), Seams::Icon::None,
                          Seams::Buttons::YesNo) == Seams::Answer::Yes) {
            reopenAsNew();
            return;
        }
        closeAfter = true;
    });
    if (!ok || closeAfter) finishWith(true);
}

void AddStockFrm::unlockEditing()
{
    for (QLineEdit *e : {txtCostPrice2, txtSellPrice2, txtLocation2, txtInterface, txtPartNumber, txtReorderLevel2})
        SetLocked(e, false);
    SetLocked(specTxt, false);
    for (QComboBox *c : {cboSubCategory, cboManufacturer, cboModelName, cboCategory, cboCondition}) SetLocked(c, false);
    cbtAdd->setEnabled(true);
}

void AddStockFrm::cbtUpdate_Click()
{
    QString step;
    const bool ok = SteppedHandler(QStringLiteral("cbtUpdate"), step, [&] {
        if (newStock) return;
        if (!IsAdmin && !ControlUser::AdminLogin()) return;
        if (cbtUpdate->text() == QLatin1String("Unlock")) {
            unlockEditing();
            cbtUpdate->setText(QStringLiteral("Update"));
            if (!IsAdmin) m_adminPassedFor = currentBatchCode;
            return;
        }
        auto refuse = [](const QString &message, QWidget *focus, const QString &title) {
            Seams::MsgBox(message, Seams::Icon::Exclamation, Seams::Buttons::OK, title);
            focus->setFocus();
            OstrevanBas::SelectAllText(focus);
        };
        const QString invalid = QStringLiteral("Invalid Entry");
        if (specTxt->toPlainText().isEmpty())
            return refuse(QStringLiteral("Specification must not be empty."), specTxt, QString());
        if (txtLocation2->text().isEmpty())
            return refuse(QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item."),
                          txtLocation2, invalid);
        if (!txtCostPrice2->text().isEmpty() && !QuantityLine::IsPriceText(txtCostPrice2->text()))
            return refuse(QStringLiteral("Unit Price should be numeric in currency format"), txtCostPrice2, invalid);
        if (!txtSellPrice2->text().isEmpty() && !QuantityLine::IsPriceText(txtSellPrice2->text()))
            return refuse(QStringLiteral("Sales Price should be numeric in currency format"), txtSellPrice2, invalid);
        const qint64 batch = wholeNumberOf(txtBatchCode->text());
        {
            OstrevanBas::WindowLock freeze(this);
            QuantityLine::LineEdits e;
            e.specification = specTxt->toPlainText();
            e.location = txtLocation2->text();
            e.manufacturer = cboManufacturer->currentText();
            e.modelName = cboModelName->currentText();
            e.category = cboCategory->currentText();
            e.costPrice = txtCostPrice2->text();
            e.salesPrice = txtSellPrice2->text();
            e.reorder = chkReorder2->isChecked();
            e.reorderLevel = txtReorderLevel2->text();
            e.serialNo = txtInterface->text();
            e.subCategory = cboSubCategory->currentText();
            e.stockCode = cboStockCode->currentText();
            e.partNumber = txtPartNumber->text();
            e.templateName = cboTemplate->currentIndex() >= 0 ? cboTemplate->currentText() : QString();
            e.condition = cboCondition->currentText();
            if (QuantityLine::UpdateLine(batch, e, step) != 1)
                throw AppError(ErrorNumber::Generic, QStringLiteral("The stock line no longer exists"));
            unlockEditing();
            cbtUpdate->setText(QStringLiteral("Unlock"));
        }
        Seams::MsgBox(QStringLiteral("Update successful"));
        StockUiHooks::CallRefreshStockBrowser();
        if (QWidget *frame = parentWidget()) frame->raise();
        raise();
    });
    if (!ok) finishWith(true);
}

void AddStockFrm::cbtRemove_Click()
{
    Guarded(FormName, QStringLiteral("cbtRemove"), [&] {
        if (!IsAdmin) return;
        bool idOk = false, codeOk = false;
        const qint64 id = lblid->text().trimmed().toLongLong(&idOk);
        const qint64 batch = txtBatchCode->text().trimmed().toLongLong(&codeOk);
        if (!idOk || !codeOk) {
            Seams::MsgBox(QStringLiteral("There is no saved stock line to remove."), Seams::Icon::Information,
                          Seams::Buttons::OK, QStringLiteral("Invalid Request"));
            return;
        }
        if (Seams::MsgBox(QStringLiteral("Do you wish to delete this Stock Line?\n\nThis action is unrecoverable\n"
                                         "Do you wish to continue?"),
                          Seams::Icon::None, Seams::Buttons::YesNo) != Seams::Answer::Yes)
            return;
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        if (!QuantityLine::RemoveLine(id, batch)) {
            wait.reset();
            Seams::MsgBox(QStringLiteral("The stock line could not be found; nothing has been removed."),
                          Seams::Icon::Information, Seams::Buttons::OK, QStringLiteral("Invalid Request"));
            return;
        }
        StockUiHooks::CallRefreshStockBrowser();
        wait.reset();
        finishWith(true);
    });
}

void AddStockFrm::cbtPrint_Click()
{
    Guarded(FormName, QStringLiteral("cbtPrint"), [&] {
        const QString chosen = cboTemplate->currentIndex() >= 0 ? cboTemplate->currentText() : QString();
        if (txtBatchCode->text().isEmpty()) {
            // An unsaved line is saved only as Add to Stock would save it.
            if (!mayAddStock()) {
                Seams::MsgBox(QStringLiteral("You do not have privileges to add stock"), Seams::Icon::Information,
                              Seams::Buttons::OK, QStringLiteral("Access Restricted"));
                return;
            }
            const auto quantity = QuantityLine::ReadQuantity(txtAddQty->text());
            if (!quantity || *quantity == 0) {
                Seams::MsgBox(QStringLiteral("Quantity cannot be zero!"));
                txtAddQty->setFocus();
                return;
            }
            specFrm::UnloadBuilder();
            if (!newLineChecksPass() || !saver()) return;
            selectExact(cboTemplate, chosen);
        }
        if (chosen.isEmpty()) {
            Seams::MsgBox(QStringLiteral("Please select a Label Template"), Seams::Icon::Information, Seams::Buttons::OK,
                          QStringLiteral("Print Template"));
            return;
        }
        {
            OstrevanBas::HourGlass wait;
            QuantityLine::SetTemplate(wholeNumberOf(txtBatchCode->text()), chosen);
        }
        if (!Reports::ChooseProgramPrinter()) return;
        PrintBas::PrintLargeSheetLabels(chosen, txtBatchCode->text(), true);
    });
}

void AddStockFrm::cbtOrderAdd_Click()
{
    Guarded(FormName, QStringLiteral("cbtOrderAdd"), [&] {
        if (!StockUiHooks::AddQuantityToOrder) {
            SetStatusText(StockUiHooks::AddToOrderNotAvailable);
            return;
        }
        StockUiHooks::AddQuantityToOrder(this);
    });
}

AddStockFrm *AddStockFrm::loadForOpening()
{
    auto *w = Forms::Load<AddStockFrm>(FormName);
    w->Reset();
    if (QWidget *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget())) frame->hide();
    w->hide();
    return w;
}

// The openings of a new line, shared by the main window and "continue adding".
static void prepareNew(AddStockFrm *w, bool direct)
{
    w->newStock = true;
    w->InitForm(0);
    w->chkMulti->setChecked(true);
    w->chkMulti->setEnabled(false);
    w->chkDirect->setEnabled(false);
    if (!direct) return;
    w->cbtPrint->setVisible(false);
    w->cboTemplate->setVisible(false);
    w->SetDirectItem();
    w->chkDirect->setEnabled(false);
    w->cboPONo->setEnabled(false);
    w->txtAddQty->setText(QStringLiteral("999999"));
    SetLocked(w->txtAddQty, true);
}

AddStockFrm *AddStockFrm::OpenMultipleItems()
{
    AddStockFrm *w = loadForOpening();
    w->m_opening = Opening::MultipleItems;
    prepareNew(w, false);
    Forms::ShowChild(w);
    return w;
}

AddStockFrm *AddStockFrm::OpenDirectItems()
{
    AddStockFrm *w = loadForOpening();
    w->m_opening = Opening::DirectItems;
    w->m_directItems = true;
    prepareNew(w, true);
    Forms::ShowChild(w);
    return w;
}

void AddStockFrm::reopenAsNew()
{
    const bool direct = m_opening == Opening::DirectItems || m_directItems;
    Reset();
    m_opening = direct ? Opening::DirectItems : Opening::MultipleItems;
    m_directItems = direct;
    prepareNew(this, direct);
}

AddStockFrm *AddStockFrm::OpenExistingLine(const QVariantMap &row)
{
    // Everything the fill needs is read before a window opens.
    requiredFlag(row, "Multi_Item");
    requiredFlag(row, "Direct");
    const qint64 batch = Stock::RequiredWholeNumber(row, QStringLiteral("Batch_Code"));
    Stock::RequiredWholeNumber(row, QStringLiteral("id"));
    AddStockFrm *w = loadForOpening();
    w->m_opening = Opening::ExistingLine;
    w->newStock = false;
    w->InitForm(batch);
    w->FillExistingLine(row);
    Forms::ShowChild(w);
    return w;
}
