#include "stock/ui/AddStockFrm.h"

#include "core/ControlUser.h"
#include "data/Dates.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "stock/QuantityLine.h"
#include "stock/ui/AddStockShared.h"
#include "core/ui/StockUiHelpers.h"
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

using namespace OstrevanBas;
using namespace AddStockParts;
using StockUi::SetLocked;

namespace {

using OstrevanBas::px;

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
    m_loaded = {};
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
        const auto i = QuantityLine::FindOrder(PONumberList, poNo);
        if (!i) return;
        lblPODate2->setText(Dates::ShowDate(PONumberList.value(1, *i)));
        lblSupplier2->setText(PONumberList.text(2, *i));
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

AddStockFrm *AddStockFrm::loadForOpening()
{
    auto *w = Forms::Load<AddStockFrm>(FormName);
    w->Reset();
    if (QWidget *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget())) frame->hide();
    w->hide();
    return w;
}
