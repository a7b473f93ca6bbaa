/*
 * Adds, changes or deletes one line of a purchase order. The constructor reads POStatus to pick
 * drop-down lists or plain text boxes, so the status must be set before Load. FillFromLine then
 * turns the window from adding to updating by filling the boxes, storing the row id in lblID and
 * changing the caption of cbtAdd. On saving, the boxes pass through ReadLineInput and boxLine to
 * AddLine or UpdateLine, after which an open POrderFrm is refreshed and this window unloads.
 */
#include "purchasing/ui/POItemFrm.h"

#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/WindowEntries.h"
#include "purchasing/PurchaseOrders.h"
#include "purchasing/ui/POrderFrm.h"
#include "purchasing/ui/PurchasingUi.h"
#include "core/ui/StockUiHelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::CellText;
using StockUi::Named;
using PurchasingUi::UpperCaseKeepingCaret;

namespace {

const QString FormName = QStringLiteral("POItemFrm");

} // namespace

POItemFrm::POItemFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Purchase Order Item"));
    StockUi::UseWindowFont(this);
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout();
    // Also the source of the order number when saving. FillFromLine sets it for a stored line; for
    // a new line the opener has to set it, since empty text would be read as order 0.
    lblPONo = Named<QLabel>(this, "lblPONo");
    lblPONo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Hidden carrier of the stored line's id, read back by the update and delete paths. It stays
    // empty for a new line.
    lblID = Named<QLabel>(this, "lblID");
    lblID->hide();
    cboCategory = Named<QComboBox>(this, "cboCategory");
    txtCategory = Named<QLineEdit>(this, "txtCategory");
    txtCategory->setReadOnly(true);
    cboSubCat = Named<QComboBox>(this, "cboSubCat");
    cboSubCat->setEditable(true);
    txtSubCat = Named<QLineEdit>(this, "txtSubCat");
    txtStockCode = Named<QLineEdit>(this, "txtStockCode");
    txtManu = Named<QLineEdit>(this, "txtManu");
    txtModelNo = Named<QLineEdit>(this, "txtModelNo");
    SpecTxt = Named<QPlainTextEdit>(this, "specTxt"); // the specification builder writes into "specTxt"
    SpecTxt->setMaximumHeight(90);
    txtQty = Named<QLineEdit>(this, "txtQty");
    txtUnitPrice = Named<QLineEdit>(this, "txtUnitPrice");

    int row = 0;
    // Two widgets given for one row share the same grid cell, so one of them has to be hidden. The
    // mode chosen below decides which.
    auto add = [&](const QString &label, QWidget *a, QWidget *b = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(a, row, 1);
        if (b) grid->addWidget(b, row, 1);
        ++row;
    };
    add(QStringLiteral("Purchase Order No:"), lblPONo);
    add(QStringLiteral("Category:"), cboCategory, txtCategory);
    add(QStringLiteral("Sub Category:"), cboSubCat, txtSubCat);
    add(QStringLiteral("Stock Code:"), txtStockCode);
    add(QStringLiteral("Manufacturer:"), txtManu);
    add(QStringLiteral("Model No:"), txtModelNo);
    add(QStringLiteral("Description:"), SpecTxt);
    add(QStringLiteral("Quantity:"), txtQty);
    add(QStringLiteral("Unit Price:"), txtUnitPrice);
    outer->addLayout(grid);
    auto *buttons = new QHBoxLayout();
    cancelCbt = Named<QPushButton>(this, "cancelCbt");
    cancelCbt->setText(QStringLiteral("Close"));
    cbtDelete = Named<QPushButton>(this, "cbtDelete");
    cbtDelete->setText(QStringLiteral("Delete"));
    cbtDelete->hide();
    cbtAdd = Named<QPushButton>(this, "cbtAdd");
    cbtAdd->setText(QStringLiteral("Add"));
    QFont bold = cbtAdd->font();
    bold.setBold(true);
    cbtAdd->setFont(bold);
    buttons->addWidget(cancelCbt);
    buttons->addWidget(cbtDelete);
    buttons->addStretch();
    buttons->addWidget(cbtAdd);
    outer->addLayout(buttons);

    // The load step: the status read once decides list or text mode.
    m_listMode = POStatus == QLatin1String("Pending");
    // Even while hidden in list mode this box holds the stored sub-category, which
    // cboCategory_Click looks up whenever it rebuilds the list.
    txtSubCat->hide();
    if (m_listMode) {
        txtCategory->hide();
        for (int i = 0; i < CategoryList.rowCount(); ++i) cboCategory->addItem(CategoryList.text(0, i));
        // Adding the first item selects it, so the selection is cleared to make the user choose.
        // This happens before the signals are connected and so does not run cboCategory_Click.
        cboCategory->setCurrentIndex(-1);
    } else {
        // The hidden category list stays empty in this mode, so boxLine takes the category from
        // txtCategory instead.
        cboCategory->hide();
        cboSubCat->hide();
        txtCategory->show();
        txtSubCat->show();
    }

    // Fires on changes made by code too, which is how filling txtCategory ends up loading the
    // sub-categories.
    connect(cboCategory, &QComboBox::currentIndexChanged, this, &POItemFrm::cboCategory_Click);
    // Carries a stored category over to the list. The match is exact and case-sensitive, and text
    // that is not listed leaves the current selection alone.
    connect(txtCategory, &QLineEdit::textChanged, this, [this](const QString &t) {
        const int at = cboCategory->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0) cboCategory->setCurrentIndex(at);
    });
    connect(txtSubCat, &QLineEdit::textChanged, this, [this](const QString &t) {
        const int at = cboSubCat->findText(t, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0) cboSubCat->setCurrentIndex(at);
    });
    for (QLineEdit *e : {txtStockCode, txtManu, txtModelNo})
        connect(e, &QLineEdit::textChanged, this, [e] { UpperCaseKeepingCaret(e); });
    // Mouse events of a QPlainTextEdit arrive at its viewport, so a filter on the edit itself
    // would not see the double click.
    SpecTxt->viewport()->installEventFilter(this);
    connect(cbtAdd, &QPushButton::clicked, this, &POItemFrm::cbtAdd_Click);
    connect(cbtDelete, &QPushButton::clicked, this, &POItemFrm::cbtDelete_Click);
    connect(cancelCbt, &QPushButton::clicked, this, &POItemFrm::cancelCbt_Click);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &POItemFrm::cancelCbt_Click);
}

POItemFrm *POItemFrm::Load()
{
    // The status is read while the window loads, so a line of another order starts afresh.
    Forms::UnloadFormByName(FormName);
    return Forms::Load<POItemFrm>(FormName);
}

// The order of the boxes matters: setting txtCategory selects the category and fills cboSubCat,
// and only then can the sub-category set further down find its entry there.
bool POItemFrm::FillFromLine(qint64 id, bool orderComplete)
{
    const auto row = Db::FirstRow(QStringLiteral("SELECT * FROM purchase_order_items WHERE id = ?"), {id});
    if (!row) return false;
    auto text = [&](const char *c) { return CellText(row->value(QString::fromLatin1(c)), true); };
    lblPONo->setText(text("PO_No"));
    txtCategory->setText(text("Category"));
    txtStockCode->setText(text("Stock_Code"));
    txtModelNo->setText(text("Model_No"));
    txtManu->setText(text("Manufacturer"));
    SpecTxt->setPlainText(text("Specification"));
    txtQty->setText(text("Quantity"));
    txtUnitPrice->setText(text("Unit_Price"));
    txtSubCat->setText(CellText(row->value(QStringLiteral("SubCategory")), false));
    // A stored sub-category that is no longer in the list is put in as typed text; otherwise
    // saving would take a different or empty value from the combo box.
    if (m_listMode && cboSubCat->findText(txtSubCat->text()) < 0) cboSubCat->setEditText(txtSubCat->text());
    lblID->setText(QString::number(id));
    for (QLineEdit *e : {txtCategory, txtManu, txtModelNo, txtStockCode}) e->setReadOnly(false);
    // The caption is also the mode switch: cbtAdd_Click inserts when it reads "Add" and updates
    // otherwise, so rewording it changes what saving does.
    cbtAdd->setText(QStringLiteral("Update"));
    cbtDelete->show();
    if (orderComplete) {
        cboCategory->hide();
        cboSubCat->hide();
        cbtDelete->setEnabled(false);
    }
    // Without the list the sub-category box is not the user's to change: keep the stored one.
    m_keepSubCategory = !m_listMode;
    // Must come after every box is filled. It pairs the raw row with what boxLine gives for the
    // untouched boxes, so changes the boxes make themselves, such as upper-casing, are already in
    // the baseline handed to UpdateLine.
    m_loaded = {*row, boxLine(Purchasing::ReadLineInput(txtQty->text(), txtUnitPrice->text()))};
    return true;
}

bool POItemFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the double click, so the editor does not also select the word under
    // the pointer.
    if (watched == SpecTxt->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        SpecTxt_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rebuilds the sub-category list for the chosen category, keeping a stored or typed value where it
// can. With no category selected it returns early and leaves the old list in place.
void POItemFrm::cboCategory_Click()
{
    const QString category = cboCategory->currentText();
    if (category.isEmpty()) return;
    // Read before clear(), which also empties the edit text of an editable combo box.
    const QString typed = cboSubCat->currentText();
    cboSubCat->clear();
    for (int i = 0; i < SubCategoryList.rowCount(); ++i)
        if (SubCategoryList.text(0, i) == category) cboSubCat->addItem(SubCategoryList.text(1, i));
    const int at = cboSubCat->findText(txtSubCat->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Also undoes the automatic selection of the first added item. With at = -1 the edit text
    // becomes blank, and the next line puts back the stored sub-category or, if there is none,
    // what the user had typed.
    cboSubCat->setCurrentIndex(at);
    if (at < 0) cboSubCat->setEditText(txtSubCat->text().isEmpty() ? typed : txtSubCat->text());
}

void POItemFrm::SpecTxt_DblClick()
{
    const QString procedure = QStringLiteral("specTxt_DblClick");
    const bool ok = GuardedTwice(FormName, procedure, procedure, [&] {
        // The category is required only when the builder is not loaded yet, and either box may
        // supply it because just one is in use per mode.
        if (!StockUi::SpecBuilderLoaded() && cboCategory->currentText().isEmpty() && txtCategory->text().isEmpty()) {
            Seams::MsgBox(QStringLiteral("Please select a Stock Category first"), Seams::Icon::None, Seams::Buttons::OK,
                          QStringLiteral("Empty Category"));
            return;
        }
        HourGlass wait;
        StockUi::OpenSpecBuilder(this, cboCategory->currentText().isEmpty() ? txtCategory->text() : cboCategory->currentText());
    });
    // A false result from the guard closes this window, so nothing may use its members afterwards.
    if (!ok) Forms::Unload(this);
}

void POItemFrm::cbtAdd_Click()
{
    Guarded(FormName, QStringLiteral("cbtAdd"), [&] {
        // Returns nothing, so "return refuse(...)" shows the message and leaves the guarded block
        // in one step, before anything is stored.
        auto refuse = [&](const QString &text, QLineEdit *focus) {
            Seams::MsgBox(text, Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
            if (focus) {
                focus->setFocus();
                SelectAllText(focus);
            }
        };
        if (cboCategory->currentText().isEmpty() && txtCategory->text().isEmpty())
            return refuse(QStringLiteral("No Category selected!"), nullptr);
        const Purchasing::LineInput in = Purchasing::ReadLineInput(txtQty->text(), txtUnitPrice->text());
        using P = Purchasing::LineInputProblem;
        switch (in.problem) {
        case P::NoQuantity: return refuse(QStringLiteral("No Quantity specified!"), txtQty);
        case P::QuantityNotNumber: return refuse(QStringLiteral("Only numbers should be entered in Quantity field!"), txtQty);
        case P::QuantityNotWhole: return refuse(QStringLiteral("The Quantity must be a whole number of 1 or more!"), txtQty);
        case P::NoPrice: return refuse(QStringLiteral("Unit Price field is empty!"), txtUnitPrice);
        case P::PriceNotNumber:
            return refuse(QStringLiteral("Use only numerical characters in the Unit Price field!\ne.g. 199.99"), txtUnitPrice);
        case P::None: break;
        }
        // Held in an optional so that the wait cursor can be ended early, before a refusal is
        // reported to the user.
        std::optional<HourGlass> wait(std::in_place);
        const Purchasing::OrderLine line = boxLine(in);
        const int order = lblPONo->text().trimmed().toInt();
        if (cbtAdd->text() == QLatin1String("Add")) {
            if (!Purchasing::AddLine(order, line)) {
                Seams::MsgBox(QStringLiteral("Very strange! This PO Number cannot be found!"), Seams::Icon::Stop,
                              Seams::Buttons::OK, QStringLiteral("System Error!"));
                return;
            }
        } else {
            // Only a failure that carries text keeps the window open. A result that is not ok but
            // has empty text falls through, so the order editor is reloaded and this window closes
            // as after a success.
            const Outcome updated = Purchasing::UpdateLine(lblID->text().trimmed().toLongLong(), m_loaded, line, m_keepSubCategory);
            // Refused: the window stays open with the boxes as typed.
            if (!updated.ok() && !updated.text.isEmpty()) {
                wait.reset();
                return Report(updated);
            }
        }
        // The order editor may not be open, in which case the line is still stored and there is
        // nothing to refresh.
        if (POrderFrm *editor = Forms::Find<POrderFrm>(QStringLiteral("POrderFrm"))) {
            editor->ReloadAfterLineChange(order);
            editor->AddItemValues();
        }
        Forms::Unload(this);
    });
}

// Serves both the baseline in FillFromLine and the line being saved, so the two stay comparable.
// Quantity and price come from the parsed input, not from the boxes. In text mode cboSubCat is
// empty, hence the empty sub-category here and the m_keepSubCategory flag passed to UpdateLine.
Purchasing::OrderLine POItemFrm::boxLine(const Purchasing::LineInput &in) const
{
    Purchasing::OrderLine line;
    line.category = m_listMode ? cboCategory->currentText() : txtCategory->text();
    line.subCategory = cboSubCat->currentText();
    line.stockCode = txtStockCode->text();
    line.manufacturer = txtManu->text();
    line.modelNo = txtModelNo->text();
    line.specification = SpecTxt->toPlainText();
    line.quantity = in.quantity;
    line.unitPrice = in.unitPrice;
    return line;
}

void POItemFrm::cbtDelete_Click()
{
    Guarded(FormName, QStringLiteral("cbtDelete"), [&] {
        if (Seams::MsgBox(QStringLiteral("Deleting this item is permanent and non-recoverable.\n"
                                         "Do you wish to delete this item line?"),
                          Seams::Icon::None, Seams::Buttons::YesNo, QStringLiteral("Confirm Delete")) != Seams::Answer::Yes)
            return;
        HourGlass wait;
        // The button is hidden until FillFromLine has run, so lblID holds a real id by the time a
        // click gets here.
        Purchasing::DeleteLine(lblID->text().trimmed().toLongLong());
        if (POrderFrm *editor = Forms::Find<POrderFrm>(QStringLiteral("POrderFrm"))) editor->RefreshList();
        Forms::Unload(this);
    });
}

void POItemFrm::cancelCbt_Click() { Forms::Unload(this); }
