/*
 * Shows one stock unit in a window, lets a permitted user unlock and save it, and starts release,
 * restock, order, goods-out, label and same-model actions from it. An opener gets a blank hidden
 * window from LoadUnitWindowForFill, fills it, then calls ShowUnitWindow. Filling from a row also
 * keeps that row and the resulting box contents in m_loaded, which Update passes to the save
 * together with the current boxes. The captions of the Unlock/Update and Release/Restock buttons
 * are state as well as text, because the click handlers branch on them. Reset must run between two
 * units, since a first fill skips null columns.
 */
#include "stock/ui/StockItemFrm.h"
#include "core/Twips.h"

#include "data/Dates.h"
#include "core/Currency.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "core/ui/Shell.h"
#include "labels/LabelTemplates.h"
#include "stock/GoodsOut.h"
#include "stock/QuantityLine.h"
#include "stock/StockItemEdit.h"
#include "stock/StockCount.h"
#include "stock/UnitAdd.h"
#include "stock/UnitRelease.h"
#include "stock/ui/StockItemListFrm.h"
#include "core/ui/StockUiHelpers.h"
#include "core/ui/StockUiHooks.h"
#include "core/ui/WindowEntries.h"
#include "stock/ui/frmAnotherModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <optional>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::CellText;
using StockUi::SetLocked;

namespace {

const QString FormName = QStringLiteral("StockItemFrm");

QLabel *boxedLabel(QWidget *parent, const char *name)
{
    QLabel *l = StockUi::Named<QLabel>(parent, name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(120);
    return l;
}

// Money typed by a user: the locale's thousands separators and a pound sign are accepted.
bool IsMoneyText(const QString &text)
{
    // Trimming comes first so that a pound sign after leading spaces is still found: " £12.50"
    // becomes "12.50" before it is parsed. MoneyOf strips the text in the same way, so what passes
    // here is read as the same amount there.
    QString t = text.trimmed();
    if (t.startsWith(QChar(0x00A3))) t = t.mid(1);
    return Currency::parse(t).has_value();
}

// "None" in the engineer report, as the update reads it, is no report at all.
bool IsNoReport(const QString &text)
{
    // The comparison is exact, so "None." or "nONE" still counts as a report. Both
    // validateForUpdate and boxEdits use this test, which makes a stored "None" and an empty box
    // the same report when edits are gathered.
    return text == QLatin1String("None") || text == QLatin1String("none") || text == QLatin1String("NONE");
}

// Finds the kind of box by cast so that fillFrom can compare line edits, text areas, combos and
// labels through one call. A widget of another kind reads as empty text.
QString BoxText(const QWidget *box)
{
    if (auto *e = qobject_cast<const QLineEdit *>(box)) return e->text();
    if (auto *p = qobject_cast<const QPlainTextEdit *>(box)) return p->toPlainText();
    if (auto *c = qobject_cast<const QComboBox *>(box)) return c->currentText();
    if (auto *l = qobject_cast<const QLabel *>(box)) return l->text();
    return QString();
}

// The writing counterpart of BoxText; a new kind of box has to be added to both. A combo gets its
// edit text rather than a selected entry, so a stored value that is missing from its list is still
// shown.
void ShowText(QWidget *box, const QString &text)
{
    if (auto *e = qobject_cast<QLineEdit *>(box)) e->setText(text);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(box)) p->setPlainText(text);
    else if (auto *c = qobject_cast<QComboBox *>(box)) c->setEditText(text);
    else if (auto *l = qobject_cast<QLabel *>(box)) l->setText(text);
}

// Text that cannot be parsed gives a default Currency instead of an error. That matters because
// boxEdits also runs straight after a fill, when validateForUpdate has not looked at the prices.
Currency MoneyOf(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QChar(0x00A3))) t = t.mid(1);
    return Currency::parse(t).value_or(Currency());
}

} // namespace

StockItemFrm::StockItemFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Stock Item"));
    StockUi::UseWindowFont(this);
    resize(OstrevanBas::px(10455), OstrevanBas::px(6990));

    auto *outer = new QVBoxLayout(this);

    auto *delivery = new QGroupBox(QStringLiteral("Delivery"), this);
    auto *dg = new QGridLayout(delivery);
    dateTxt = StockUi::Named<QLineEdit>(delivery, "dateTxt");
    poNumTxt = StockUi::Named<QLineEdit>(delivery, "poNumTxt");
    supplierTxt = StockUi::Named<QLineEdit>(delivery, "supplierTxt");
    engineerLbl = boxedLabel(delivery, "engineerLbl");
    dg->addWidget(new QLabel(QStringLiteral("Delivery Date:")), 0, 0);
    dg->addWidget(dateTxt, 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("PO Number:")), 0, 2);
    dg->addWidget(poNumTxt, 0, 3);
    dg->addWidget(new QLabel(QStringLiteral("Supplier Name:")), 0, 4);
    dg->addWidget(supplierTxt, 0, 5);
    dg->addWidget(new QLabel(QStringLiteral("Engineer:")), 0, 6);
    dg->addWidget(engineerLbl, 0, 7);

    auto *model = new QGroupBox(QStringLiteral("Model Details"), this);
    auto *mg = new QGridLayout(model);
    categoryLbl = boxedLabel(model, "categoryLbl");
    manufacturerTxt = StockUi::Named<QLineEdit>(model, "manufacturerTxt");
    modelTxt = StockUi::Named<QLineEdit>(model, "modelTxt");
    sellTxt = StockUi::Named<QLineEdit>(model, "sellTxt");
    costTxt = StockUi::Named<QLineEdit>(model, "costTxt");
    cboSubCategory = StockUi::Named<QComboBox>(model, "cboSubCategory");
    txtStockCode = StockUi::Named<QLineEdit>(model, "txtStockCode");
    txtPartNumber = StockUi::Named<QLineEdit>(model, "txtPartNumber");
    txtInterface = StockUi::Named<QLineEdit>(model, "txtInterface");
    specTxt = StockUi::Named<QPlainTextEdit>(model, "specTxt");
    txtBatchCode = StockUi::Named<QLineEdit>(model, "txtBatchCode");
    lblBatchCode = StockUi::Named<QLabel>(model, "lblBatchCode");
    lblBatchCode->setText(QStringLiteral("Batch Code:"));
    specTxt->setMaximumHeight(60);
    int r = 0;
    // Takes two grid columns, the label in col and its box in col + 1, so calls on one row use
    // columns 0, 2 and 4. The last call of a row passes r++ to move on to the next one.
    auto add = [&](QGridLayout *g, int row, int col, const QString &label, QWidget *w) {
        g->addWidget(new QLabel(label), row, col);
        g->addWidget(w, row, col + 1);
    };
    add(mg, r, 0, QStringLiteral("Category:"), categoryLbl);
    add(mg, r, 2, QStringLiteral("Manufacturer:"), manufacturerTxt);
    add(mg, r++, 4, QStringLiteral("Model Name:"), modelTxt);
    add(mg, r, 0, QStringLiteral("Sell price:"), sellTxt);
    add(mg, r, 2, QStringLiteral("Unit Cost:"), costTxt);
    add(mg, r++, 4, QStringLiteral("Sub Category:"), cboSubCategory);
    add(mg, r, 0, QStringLiteral("Stock Code:"), txtStockCode);
    add(mg, r, 2, QStringLiteral("P/N:"), txtPartNumber);
    add(mg, r++, 4, QStringLiteral("Interface:"), txtInterface);
    mg->addWidget(new QLabel(QStringLiteral("Specification:")), r, 0);
    mg->addWidget(specTxt, r, 1, 1, 3);
    mg->addWidget(lblBatchCode, r, 4);
    mg->addWidget(txtBatchCode, r++, 5);

    auto *item = new QGroupBox(QStringLiteral("Item Details"), this);
    auto *ig = new QGridLayout(item);
    faultTxt = StockUi::Named<QPlainTextEdit>(item, "faultTxt");
    faultTxt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    faultTxt->setMaximumHeight(60);
    gradeCbo = StockUi::Named<QComboBox>(item, "gradeCbo");
    conditionCbo = StockUi::Named<QComboBox>(item, "conditionCbo");
    // The combos must be editable because values are written with setEditText, which has no effect
    // on a combo without a line edit. It also gives each of them an inner QLineEdit, which Reset
    // has to step over.
    for (QComboBox *c : {gradeCbo, conditionCbo, cboSubCategory}) c->setEditable(true);
    lblStatus = boxedLabel(item, "lblStatus");
    serialTxt = StockUi::Named<QLineEdit>(item, "serialTxt");
    locationTxt = StockUi::Named<QLineEdit>(item, "locationTxt");
    barcodeTxt = StockUi::Named<QLineEdit>(item, "barcodeTxt");
    txtBattSerial = StockUi::Named<QLineEdit>(item, "txtBattSerial");
    txtFDDSerial = StockUi::Named<QLineEdit>(item, "txtFDDSerial");
    txtHDDSerial = StockUi::Named<QLineEdit>(item, "txtHDDSerial");
    txtCDSerial = StockUi::Named<QLineEdit>(item, "txtCDSerial");
    txtPSUSerial = StockUi::Named<QLineEdit>(item, "txtPSUSerial");
    r = 0;
    ig->addWidget(new QLabel(QStringLiteral("Engineer Report:")), r, 0);
    ig->addWidget(faultTxt, r++, 1, 1, 3);
    add(ig, r, 0, QStringLiteral("Grade:"), gradeCbo);
    add(ig, r++, 2, QStringLiteral("Condition:"), conditionCbo);
    add(ig, r, 0, QStringLiteral("Status:"), lblStatus);
    add(ig, r++, 2, QStringLiteral("Serial Number:"), serialTxt);
    add(ig, r, 0, QStringLiteral("Location:"), locationTxt);
    add(ig, r++, 2, QStringLiteral("Barcode Number:"), barcodeTxt);
    ig->addWidget(new QLabel(QStringLiteral("Accessories Serial Nos:")), r++, 0);
    const QList<QLineEdit *> extras{txtBattSerial, txtFDDSerial, txtHDDSerial, txtCDSerial, txtPSUSerial};
    // Lays the accessory boxes out three to a row. Index 4 lands on row r + 1 with its label in
    // column 2 and its box in column 3, captioned "5:".
    for (int i = 0; i < extras.size(); ++i)
        add(ig, r + i / 3, (i % 3) * 2, QStringLiteral("%1:").arg(i + 1), extras[i]);

    for (QGroupBox *g : {delivery, model, item}) {
        g->setStyleSheet(QStringLiteral("QGroupBox { color: darkblue; }"));
        outer->addWidget(g);
    }

    auto *buttons = new QHBoxLayout();
    auto button = [&](const char *name, const QString &caption) {
        QPushButton *b = StockUi::Named<QPushButton>(this, name);
        b->setText(caption);
        buttons->addWidget(b);
        return b;
    };
    cancelCbt = button("cancelCbt", QStringLiteral("Close"));
    cbtDespatch = button("cbtDespatch", QStringLiteral("Goods Out"));
    cbtUpdate = button("cbtUpdate", QStringLiteral("Unlock"));
    cbtPrint = button("cbtPrint", QStringLiteral("Print Label"));
    cbtAddSame = button("cbtAddSame", QStringLiteral("Add Same Model"));
    cbtRelease = button("cbtRelease", QStringLiteral("Release"));
    cbtAddOrder = button("cbtAddOrder", QStringLiteral("Add to Order"));
    QFont bold = cbtAddOrder->font();
    bold.setBold(true);
    cbtAddOrder->setFont(bold);
    // Each button is as wide as its caption needs at the font in use, at least its designed width.
    for (QPushButton *b : {cancelCbt, cbtDespatch, cbtUpdate, cbtPrint, cbtAddSame, cbtRelease, cbtAddOrder})
        b->setFixedSize(std::max(OstrevanBas::px(1335), b->sizeHint().width()), OstrevanBas::px(375));
    outer->addLayout(buttons);

    connect(cancelCbt, &QPushButton::clicked, this, &StockItemFrm::cancelCbt_Click);
    connect(cbtUpdate, &QPushButton::clicked, this, &StockItemFrm::cbtUpdate_Click);
    connect(cbtRelease, &QPushButton::clicked, this, &StockItemFrm::cbtRelease_Click);
    connect(cbtAddOrder, &QPushButton::clicked, this, &StockItemFrm::cbtAddOrder_Click);
    connect(cbtDespatch, &QPushButton::clicked, this, &StockItemFrm::cbtDespatch_Click);
    connect(cbtAddSame, &QPushButton::clicked, this, &StockItemFrm::cbtAddSame_Click);
    connect(cbtPrint, &QPushButton::clicked, this, &StockItemFrm::cbtPrint_Click);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &StockItemFrm::cancelCbt_Click);

    // Has to come last: load() calls Reset, which uses the boxes, combos and buttons created
    // above.
    load();
}

void StockItemFrm::load()
{
    SetStatusText(StockUi::DayNumberText(Seams::Now()));
    move(0, 0);
    Reset();
}

// Puts the window back to a blank, locked state so that nothing of the previous unit remains. The
// constructor reaches it through load(), and LoadUnitWindowForFill calls it for a window that is
// already open.
void StockItemFrm::Reset()
{
    for (QLineEdit *e : findChildren<QLineEdit *>()) {
        // findChildren also returns the line edits inside the editable combos. They are skipped
        // here because the combos are reset through their own calls below.
        if (e->parent() == gradeCbo || e->parent() == conditionCbo || e->parent() == cboSubCategory) continue;
        e->clear();
    }
    // The serial number starts as "0", not empty. A first fill leaves a box alone when its column
    // is null, so a unit without a stored serial number keeps showing "0".
    serialTxt->setText(QStringLiteral("0"));
    for (QLabel *l : {engineerLbl, categoryLbl, lblStatus}) l->clear();
    specTxt->clear();
    faultTxt->clear();
    cboSubCategory->clear();
    cboSubCategory->setEditText(QString());
    StockUi::FillCombo(gradeCbo, GradeList);
    StockUi::FillCombo(conditionCbo, ConditionList);

    m_released = false;
    m_capturedBarcode.clear();
    // An empty m_loaded tells Unlock that no row was remembered and that it has to read the unit
    // itself, so a row left over from the previous unit would be taken for this one.
    m_loaded = {};
    // The caption is what cbtUpdate_Click tests to choose between unlocking and saving, so it must
    // go back to exactly this text.
    cbtUpdate->setText(QStringLiteral("Unlock"));
    QFont plain = cbtUpdate->font();
    plain.setBold(false);
    cbtUpdate->setFont(plain);
    lockDetails(true);
    // These boxes are kept out of lockDetails because Unlock opens them for an admin but not for a
    // user who merely has CanBookIn. The barcode is locked apart from the rest too, and Unlock
    // does not open it.
    for (QLineEdit *e : {dateTxt, poNumTxt, supplierTxt}) SetLocked(e, true);
    SetLocked(barcodeTxt, true);
    // The price boxes have an enabled state besides their lock. It is turned on below for an admin
    // in the ordinary mode, or by Unlock, which lifts the lock as well.
    sellTxt->setEnabled(false);
    costTxt->setEnabled(false);

    cbtRelease->setText(QStringLiteral("Release"));
    cbtRelease->setEnabled(true);
    cbtRelease->setVisible(false);
    cbtAddOrder->setVisible(false);
    // Booking for a sales order comes first and offers Add to Order without Release. Otherwise
    // Release appears for an admin, unless the window was opened from a credit note: an admin with
    // StockItemFromCredit set sees neither button.
    if (BookForSalesOrder) {
        cbtAddOrder->setVisible(true);
    } else if (!StockItemFromCredit && IsAdmin) {
        cbtRelease->setVisible(true);
        sellTxt->setEnabled(true);
        costTxt->setEnabled(true);
    }
    // The credit note window's mark applies to the one opening it preceded.
    StockItemFromCredit = false;
}

// Covers the boxes that Unlock opens to every permitted user. Reset calls it with true and Unlock
// with false, so an editable field added to the window belongs in these lists.
void StockItemFrm::lockDetails(bool locked)
{
    for (QLineEdit *e : {manufacturerTxt, modelTxt, locationTxt, txtStockCode, txtPartNumber, txtInterface, serialTxt,
                         sellTxt, costTxt})
        SetLocked(e, locked);
    SetLocked(faultTxt, locked);
    SetLocked(specTxt, locked);
    for (QComboBox *c : {gradeCbo, conditionCbo, cboSubCategory}) SetLocked(c, locked);
    // The accessory serials are always open.
    for (QLineEdit *e : {txtBattSerial, txtFDDSerial, txtHDDSerial, txtCDSerial, txtPSUSerial}) SetLocked(e, false);
}

// Fills first and remembers second, because rememberFill reads the boxes as the fill left them.
// The result is the despatch number, or 0 when the column is null.
int StockItemFrm::FillFromUnit(const QVariantMap &row, bool released)
{
    const int despatchNo = fillFrom(row, released);
    rememberFill(row);
    return despatchNo;
}

// The same steps for a row as read from the database, which is turned into a map for remembering.
int StockItemFrm::FillFromUnit(const Db::Row &row, bool released)
{
    const int despatchNo = fillFrom(row, released);
    rememberFill(row.toMap());
    return despatchNo;
}

// Keeps the stored row and the box contents it produced side by side. Called before the boxes are
// filled, it would record blank or old text as the starting point, and untouched boxes would then
// look edited.
void StockItemFrm::rememberFill(const QVariantMap &row) { m_loaded = {row, boxEdits()}; }

// A unit's row read by name, from a map or from a row as read. Given the row the window
// was filled with, only the boxes whose column is stored otherwise now, and that the
// user left as filled, take the new value.
template <class UnitRow> int StockItemFrm::fillFrom(const UnitRow &row, bool released, const QVariantMap *filled)
{
    // Writes one column to its box and tells whether it did. Suppose Location was "A1" at the fill
    // and is stored as "B2" now: a box still reading "A1" changes to "B2", while one where the
    // user typed "C3" keeps it. Without an earlier row, a null column leaves the box untouched;
    // with one, a column that has become null is passed on like any other change.
    auto set = [&](const char *column, QWidget *box, bool trimmed) {
        const QString name = QString::fromLatin1(column);
        const QVariant v = row.value(name);
        if (filled) {
            const QVariant was = filled->value(name);
            // The old value is formatted with the same trim flag that the fill used. With a
            // different one, an untouched box could differ from it by spaces alone and be taken
            // for a user's edit.
            if (SameStoredValue(was, v) || BoxText(box) != CellText(was, trimmed)) return false;
        } else if (v.isNull()) {
            return false;
        }
        ShowText(box, CellText(v, trimmed));
        return true;
    };
    set("PO_No", poNumTxt, false);
    set("Engineer", engineerLbl, true);
    // The sub category list is built before Sub_Category is written further down, so the unit's
    // own value is the last text put in the combo. On a refresh the list is rebuilt when the
    // category box has changed.
    if (set("Category", categoryLbl, true) || !filled) PopSubCat();
    set("Manufacturer", manufacturerTxt, true);
    set("Model_Name", modelTxt, true);
    set("Serial_No", serialTxt, true);
    set("Specification", specTxt, true);
    set("Barcode_No", barcodeTxt, true);
    set("Location", locationTxt, true);
    set("Fault_Report", faultTxt, true);
    set("Unit_Price", costTxt, false);
    set("Sales_Price", sellTxt, false);
    set("Grade", gradeCbo, false);
    set("Condition", conditionCbo, true);
    set("Batch_Code", txtBatchCode, false);
    set("Status", lblStatus, true);
    // The flag makes Update refuse to save and keeps Unlock from looking the unit up in stock, and
    // the caption sends cbtRelease_Click to the restock branch. Passing false does not undo either
    // of them; Reset does.
    if (released) {
        cbtRelease->setText(QStringLiteral("Restock"));
        m_released = true;
    }
    set("Stock_Code", txtStockCode, false);
    set("Sub_Category", cboSubCategory, false);
    set("Part_Number", txtPartNumber, false);
    set("Interface", txtInterface, false);
    const QVariant des = row.value(QStringLiteral("Despatch_No"));
    const int despatchNo = des.isNull() ? 0 : des.toInt();
    set("Extra1", txtBattSerial, false);
    set("Extra2", txtFDDSerial, false);
    set("Extra3", txtHDDSerial, false);
    set("Extra4", txtCDSerial, false);
    set("Extra5", txtPSUSerial, false);
    return despatchNo;
}

// Reads the order number from poNumTxt, so the unit must be filled in first. It returns false when
// that text is not a whole number or the order is not found. An order with a null date or supplier
// still counts as found and leaves that box as it was.
bool StockItemFrm::FillPurchaseDetails()
{
    bool ok = false;
    const int po = poNumTxt->text().trimmed().toInt(&ok);
    if (!ok) return false;
    const auto order = StockItemEdit::PurchaseOrder(po);
    if (!order) return false;
    const QVariant date = order->value(QStringLiteral("Delivery_Date"));
    if (!date.isNull()) dateTxt->setText(Dates::ShowDate(date));
    const QVariant supplier = order->value(QStringLiteral("Supplier_No"));
    if (!supplier.isNull()) supplierTxt->setText(supplier.toString());
    return true;
}

// Takes the category from its label, which therefore has to be set before the call. With an empty
// category the combo is left as it stands.
void StockItemFrm::PopSubCat()
{
    const QString category = categoryLbl->text();
    if (category.isEmpty()) return;
    StockUi::FillSubCategories(cboSubCategory, SubCategoryList, category);
}

void StockItemFrm::GetDespatchDate(int desno)
{
    // The despatch date is not shown on this window; the goods-out view reads it.
    Q_UNUSED(desno);
}

void StockItemFrm::cancelCbt_Click()
{
    Guarded(FormName, QStringLiteral("cancelCbt"), [&] { Forms::Unload(this); });
}

// Stops at the first failed check, shows its message and puts the focus on the box concerned. It
// also changes boxes: empty prices become "0.00" and a "None" report is cleared. For that reason
// cbtUpdate_Click gathers the edits after this has returned true.
bool StockItemFrm::validateForUpdate()
{
    struct Check {
        bool failed;
        QString message;
        Seams::Icon icon;
        QWidget *control;
        bool select;
    };
    const auto warn = Seams::Icon::Exclamation;
    const auto info = Seams::Icon::Information;
    // Returns false so that a check can report and leave in one statement. Selecting the text
    // works for line edits; the rows for the text area and the combos pass false.
    auto fail = [](const QString &message, Seams::Icon icon, QWidget *control, bool select) {
        Seams::MsgBox(message, icon, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
        control->setFocus();
        if (select) {
            if (auto *e = qobject_cast<QLineEdit *>(control)) e->selectAll();
        }
        return false;
    };
    const Check first[] = {
        {locationTxt->text().isEmpty(),
         QStringLiteral("Location has not been provided.\nPlease make sure a location exists for this item."), warn,
         locationTxt, true},
        {modelTxt->text().isEmpty(), QStringLiteral("Model has not been entered."), warn, modelTxt, true},
        {manufacturerTxt->text().isEmpty(), QStringLiteral("Manufacturer has not been entered."), warn,
         manufacturerTxt, true},
        {specTxt->toPlainText().isEmpty(), QStringLiteral("Specification has not been entered."), warn, specTxt, false},
        {gradeCbo->currentText().isEmpty(), QStringLiteral("Grade has not been specified."), info, gradeCbo, false},
        {conditionCbo->currentText().isEmpty(), QStringLiteral("Condition has not been specified."), info,
         conditionCbo, false},
    };
    // All the conditions were worked out when the table was built, but the order of its rows
    // decides which one is reported. With both location and grade empty, the user hears about the
    // location first.
    for (const Check &c : first)
        if (c.failed) return fail(c.message, c.icon, c.control, c.select);
    if (!costTxt->text().isEmpty() && !IsMoneyText(costTxt->text()))
        return fail(QStringLiteral("Unit Price should be numeric in currency format"), warn, costTxt, true);
    if (costTxt->text().isEmpty()) costTxt->setText(QStringLiteral("0.00"));
    if (!sellTxt->text().isEmpty() && !IsMoneyText(sellTxt->text()))
        return fail(QStringLiteral("Sales Price should be numeric in currency format"), warn, sellTxt, true);
    if (sellTxt->text().isEmpty()) sellTxt->setText(QStringLiteral("0.00"));
    if (IsNoReport(faultTxt->toPlainText())) faultTxt->clear();
    return true;
}

// Used twice for one save: rememberFill stores the result as the starting point, and Update calls
// it again for the current contents. Both pass through the same conversions, so a field the user
// did not touch comes out equal on both sides.
StockItemEdit::UnitEdits StockItemFrm::boxEdits() const
{
    StockItemEdit::UnitEdits e;
    e.manufacturer = manufacturerTxt->text();
    e.modelName = modelTxt->text();
    const QString fault = faultTxt->toPlainText();
    e.faultReport = IsNoReport(fault) ? QString() : fault;
    e.grade = gradeCbo->currentText();
    e.subCategory = cboSubCategory->currentText();
    e.partNumber = txtPartNumber->text();
    e.interfaceText = txtInterface->text();
    e.extras = {txtBattSerial->text(), txtFDDSerial->text(), txtHDDSerial->text(), txtCDSerial->text(),
                txtPSUSerial->text()};
    e.condition = conditionCbo->currentText();
    e.location = locationTxt->text();
    e.serialNo = serialTxt->text();
    e.specification = specTxt->toPlainText();
    e.stockCode = txtStockCode->text();
    e.salesPrice = MoneyOf(sellTxt->text());
    e.unitPrice = MoneyOf(costTxt->text());
    return e;
}

void StockItemFrm::cbtUpdate_Click()
{
    Guarded(FormName, QStringLiteral("cbtUpdate"), [&] {
        // Tested before the caption is looked at, so the right is needed for unlocking and again
        // for saving.
        if (!IsAdmin && !CanBookIn) {
            Seams::MsgBox(QStringLiteral("You do not have permission to make changes to items"),
                          Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Access"));
            return;
        }
        if (cbtUpdate->text() == QLatin1String("Unlock")) {
            cbtUpdate->setText(QStringLiteral("Update"));
            QFont bold = cbtUpdate->font();
            bold.setBold(true);
            cbtUpdate->setFont(bold);
            // The barcode is captured at the moment of unlocking, and the save uses this copy
            // instead of reading the box again.
            m_capturedBarcode = barcodeTxt->text().trimmed();
            // Filled from no row it can name: the unit as stored, so that Update knows what it changes.
            if (m_loaded.isEmpty() && !m_released)
                if (const auto stored = StockItemEdit::StockUnit(m_capturedBarcode)) FillFromUnit(*stored, false);
            lockDetails(false);
            sellTxt->setEnabled(true);
            costTxt->setEnabled(true);
            if (IsAdmin)
                for (QLineEdit *e : {poNumTxt, dateTxt, supplierTxt}) SetLocked(e, false);
            return;
        }
        // Comes after the unlock branch, so a sold or released unit can still be unlocked on
        // screen, but the second click ends here.
        if (m_released) {
            // A sold or released unit is not kept in stock_items: there is nothing to save it onto.
            Seams::MsgBox(QStringLiteral("This Unit is not in the Stock Database; no changes have been saved."),
                          Seams::Icon::Information, Seams::Buttons::OK, QStringLiteral("Invalid Request"));
            return;
        }
        if (!validateForUpdate()) return;

        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        qint64 batch = 0;
        // The save receives the barcode, the row and boxes as they were filled, and the boxes as
        // they are now, so it has both sides of each edit. The batch variable is then used to pick
        // the list line to refresh.
        const Outcome saved = StockItemEdit::SaveUnitEdits(m_capturedBarcode, m_loaded, boxEdits(), batch);
        if (!saved) {
            // The wait ends before a message opens, so it does not last while the user reads; the
            // success path does the same.
            wait.reset();
            if (saved.kind == Outcome::Kind::NotFound)
                Seams::MsgBox(QStringLiteral("This Unit is not in the Stock Database; no changes have been saved."),
                              Seams::Icon::Information, Seams::Buttons::OK, QStringLiteral("Invalid Request"));
            else
                Report(saved);
            return;
        }
        // The window holds what is stored now: its own changes and those made elsewhere.
        if (const auto stored = StockItemEdit::StockUnitById(m_loaded.row.value(QStringLiteral("id")).toLongLong())) {
            // m_loaded must still hold the earlier row here, as fillFrom needs it to tell the
            // user's text from values changed elsewhere. Remembering the new row afterwards gives
            // the next save a fresh starting point, which is needed because the caption stays
            // "Update" and the window stays unlocked.
            fillFrom(*stored, false, &m_loaded.row);
            rememberFill(*stored);
        }
        refreshUnitsList(batch);
        wait.reset();
        Seams::MsgBox(QStringLiteral("Update successful!"), Seams::Icon::None, Seams::Buttons::OK,
                      QStringLiteral("Confirm"));
    });
}

// Brings an open unit list up to date after a save. It does nothing when no list is open, when the
// list shows another batch, or when the line cannot be read.
void StockItemFrm::refreshUnitsList(qint64 batchCode)
{
    auto *list = Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"));
    if (!list) return;
    // Only a list that shows this unit's line is refreshed; another line stays as it was.
    if (list->shownBatchCode() != batchCode) return;
    const auto line = StockItemEdit::StockBatchRow(batchCode);
    if (!line) return;
    auto text = [&](const char *c) { return CellText(line->value(QString::fromLatin1(c)), false); };
    list->txtBatchCode->setText(text("Batch_Code"));
    list->txtManufacturer->setText(text("Manufacturer"));
    list->txtModelName->setText(text("Model_Name"));
    list->txtModelSpecification->setPlainText(text("Model_Specification"));
    list->txtQuantityavailable->setText(text("Quantity_available"));
    list->txtAllocated->setText(text("Allocated"));
    list->txtFaulty->setText(text("Faulty"));
    if (line->value(QStringLiteral("Part_Number")).isNull())
        StockItemEdit::SetLinePartNumberIfEmpty(batchCode, txtPartNumber->text());
    list->txtPartNo->setText(txtPartNumber->text());
    // Read a second time because the part number may just have been written to the line; the first
    // copy would still have it as null.
    if (const auto stored = StockItemEdit::StockBatchRow(batchCode)) list->HeaderSetFromLine(*stored);
    list->RefreshList();
}

void StockItemFrm::cbtRelease_Click()
{
    const bool ok = Guarded(FormName, QStringLiteral("cbtRelease"), [&] {
        Stock::UnitAction result;
        // The caption set by fillFrom or Reset decides the direction of the move: "Restock" for a
        // released unit, anything else for one in stock.
        if (cbtRelease->text() == QLatin1String("Restock")) {
            result = Stock::RestockUnit(barcodeTxt->text());
        } else {
            // The callback looks for the list when it runs, not before, since the list may not be
            // open at that moment.
            result = Stock::ReleaseUnit(barcodeTxt->text().trimmed(), lblStatus->text(), conditionCbo->currentText(),
                                        [] {
                                            if (auto *list = Forms::Find<StockItemListFrm>(
                                                    QStringLiteral("StockItemListFrm")))
                                                list->RefreshList();
                                            StockUiHooks::CallRefreshStockBrowser();
                                        });
        }
        // A unit that was not found leaves the window open with the button disabled until the next
        // Reset. Results other than NotFound, Done and Failed change nothing here.
        if (result == Stock::UnitAction::NotFound) cbtRelease->setEnabled(false);
        // A failed move has been reported; like any other failure it closes the window.
        if (result == Stock::UnitAction::Done || result == Stock::UnitAction::Failed) Forms::Unload(this);
    });
    // Runs after Guarded has returned, so the window also closes when the handler's own steps did
    // not complete.
    if (!ok) Forms::Unload(this);
}

void StockItemFrm::cbtAddOrder_Click()
{
    Guarded(FormName, QStringLiteral("cbtAddOrder"), [&] {
        // Either hook answering false ends the click with the window still open and no message
        // from here. Once the unit is added, the list is refreshed before the confirmation and the
        // window closes last.
        if (!StockUiHooks::AddToOrderReady(StockUiHooks::AddUnitToOrder)) return;
        if (!StockUiHooks::AddUnitToOrder(barcodeTxt->text().trimmed())) return;
        if (auto *list = Forms::Find<StockItemListFrm>(QStringLiteral("StockItemListFrm"))) list->RefreshList();
        Seams::MsgBox(QStringLiteral("Unit added successfully"), Seams::Icon::Information);
        Forms::Unload(this);
    });
}

void StockItemFrm::cbtDespatch_Click()
{
    Guarded(FormName, QStringLiteral("cbtDespatch"), [&] {
        OstrevanBas::HourGlass wait;
        DespatchUi::ShowGoodsOut(barcodeTxt->text());
    });
}

void StockItemFrm::cbtAddSame_Click()
{
    Guarded(FormName, QStringLiteral("cbtAddSame"), [&] {
        if (!CanBookIn && !IsAdmin) {
            Seams::MsgBox(QStringLiteral("You do not have privileges to add stock"), Seams::Icon::Information,
                          Seams::Buttons::OK, QStringLiteral("Access Restricted"));
            return;
        }
        // A number shows with two decimals; empty text stays empty and other text as it is.
        auto money = [](const QString &text) {
            const auto c = QuantityLine::ReadPrice(text);
            return c ? c->toString(2) : text;
        };
        frmAnotherModel *add = LoadAddUnitWindowForFill();
        {
            // The inner block ends the lock before the add window is shown.
            OstrevanBas::WindowLock freeze(add);
            add->lblBatch->setText(txtBatchCode->text().trimmed());
            add->lblCategory->setText(categoryLbl->text().trimmed());
            add->lblCost->setText(money(costTxt->text()));
            add->lblSales->setText(money(sellTxt->text()));
            // The current user goes in as engineer, not the engineer of the unit on display, while
            // the other labels are copied from this window.
            add->lblEngineer->setText(CurrentUser);
            add->lblManufacturer->setText(manufacturerTxt->text());
            add->lblModelName->setText(modelTxt->text());
            add->lblPONo->setText(poNumTxt->text());
            add->lblSpec->setText(specTxt->toPlainText());
            add->lblSupplier->setText(supplierTxt->text());
            add->lblDate->setText(dateTxt->text());
            add->lblstatus->setText(lblStatus->text().trimmed());
        }
        Forms::ShowChild(add);
        // Unloading comes after the copying because the labels above are filled from this window's
        // boxes.
        Forms::Unload(this);
    });
}

void StockItemFrm::cbtPrint_Click()
{
    Guarded(FormName, QStringLiteral("cbtPrint"), [&] {
        OstrevanBas::HourGlass wait;
        // On the one kind of printer the label is printed directly, with the specification cut to
        // its first 30 characters. Otherwise the label designer opens with this window as its
        // argument.
        if (IsIntermecPrinter())
            PrintDoubleLabel(barcodeTxt->text(), manufacturerTxt->text(), modelTxt->text(), locationTxt->text(),
                             specTxt->toPlainText().left(30));
        else
            OpenItemLabelDesigner(this);
    });
}

StockItemFrm *LoadUnitWindowForFill()
{
    // Must be asked before Load, after which the window exists either way. A new window has
    // already been reset by its constructor, and a second Reset would do harm: the first one
    // clears StockItemFromCredit, so the second would show Release to an admin in a window opened
    // from a credit note.
    const bool fresh = !Forms::Find(QStringLiteral("StockItemFrm"));
    auto *w = Forms::Load<StockItemFrm>(QStringLiteral("StockItemFrm"));
    if (!fresh) w->Reset();
    // The frame around the window and the window itself are both hidden, so the user does not
    // watch it being filled. A caller has to follow up with ShowUnitWindow.
    if (QWidget *frame = w->parentWidget()) frame->hide();
    w->hide();
    return w;
}

void ShowUnitWindow(StockItemFrm *w)
{
    Forms::ShowChild(w);
}

// Shows a unit that has just been booked, using the booking's own texts instead of a stored row.
// The row is looked up afterwards for rememberFill; if it is not found, m_loaded stays empty and
// Unlock tries to read the unit again.
void StockUi::ShowBookedUnit(const BookedUnit &unit, const QWidget *over)
{
    StockItemFrm *w = LoadUnitWindowForFill();
    w->dateTxt->setText(unit.date);
    w->poNumTxt->setText(unit.poNo);
    w->supplierTxt->setText(unit.supplier);
    w->engineerLbl->setText(unit.engineer);
    w->categoryLbl->setText(unit.category);
    w->manufacturerTxt->setText(unit.manufacturer);
    w->modelTxt->setText(unit.model);
    w->serialTxt->setText(unit.serial);
    w->specTxt->setPlainText(unit.specification);
    w->locationTxt->setText(unit.location);
    w->faultTxt->setPlainText(unit.fault);
    w->barcodeTxt->setText(unit.barcode);
    w->costTxt->setText(unit.cost);
    w->sellTxt->setText(unit.sell);
    w->gradeCbo->setEditText(unit.grade);
    w->conditionCbo->setEditText(unit.condition);
    w->txtBatchCode->setText(unit.batchCode);
    w->lblStatus->setText(QStringLiteral("In Stock"));
    w->txtPartNumber->setText(unit.partNumber);
    w->txtStockCode->setText(unit.stockCode);
    w->txtInterface->setText(unit.interface_);
    w->cboSubCategory->setEditText(unit.subCategory);
    // The order matches Extra1 to Extra5 in fillFrom. The loop runs to the size of unit.extras,
    // which must not exceed the five boxes listed here.
    QLineEdit *const extras[] = {w->txtBattSerial, w->txtFDDSerial, w->txtHDDSerial, w->txtCDSerial, w->txtPSUSerial};
    for (std::size_t i = 0; i < unit.extras.size(); ++i) extras[i]->setText(unit.extras[i]);
    // What the booking stored is what the boxes were filled with.
    if (const auto stored = StockItemEdit::StockUnit(unit.barcode.trimmed())) w->rememberFill(*stored);
    ShowUnitWindow(w);
    // Over the booking window as far as the area holds it whole, its buttons with it: a
    // maximised window, which fills the area, stays where it is.
    QWidget *unitFrame = w->parentWidget();
    // With no booking window given, or one without a parent frame, the unit window stays where
    // ShowUnitWindow left it.
    QWidget *frame = over ? over->parentWidget() : nullptr;
    if (!frame || !unitFrame) return;
    QPoint at = frame->pos();
    // An area not yet on the screen has no size of its own to keep to.
    if (const QWidget *area = unitFrame->parentWidget(); area && area->isVisible()) {
        // In an area 1000 wide, a 700 wide frame wanted at x = 450 is moved back to 300 so that
        // its right edge fits. The outer qMax settles the case of a frame larger than the area: a
        // width of 1200 would give -200, and 0 keeps its left edge in view.
        at.setX(qMax(0, qMin(at.x(), area->width() - unitFrame->width())));
        at.setY(qMax(0, qMin(at.y(), area->height() - unitFrame->height())));
    }
    unitFrame->move(at);
}

void StockUi::ShowCreditedUnit(const QString &barcode)
{
    const auto unit = StockItemEdit::StockUnit(barcode);
    if (!unit) return;
    // Set only for the opening it belongs to, so a unit not found leaves later openings alone.
    StockItemFrm::StockItemFromCredit = true;
    // The mark has to be set before this call, because the Reset that runs inside it reads the
    // mark and clears it.
    StockItemFrm *w = LoadUnitWindowForFill();
    w->FillFromUnit(*unit, false);
    // The purchase details depend on the order number that FillFromUnit has just put in its box.
    // When they cannot be found, the window is not shown.
    if (w->FillPurchaseDetails()) ShowUnitWindow(w);
}
