// The quantity stock line window for a new line ("Add Stock", "Add Stock and Sales
// Item"): its openings, its checks and its save by "Add to Stock".
#include "stock/ui/AddStockFrm.h"

#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "stock/QuantityLine.h"
#include "stock/ui/AddStockShared.h"
#include "core/ui/StockUiHelpers.h"
#include "core/ui/StockUiHooks.h"
#include "stock/ui/specFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

using namespace OstrevanBas;
using namespace AddStockParts;
using StockUi::SetLocked;

// Asks for a refusal of the entries as they stand. If there is one, it shows the message, puts the
// user in the box concerned and returns false, so that cbtAdd_Click stops with the window open and
// nothing saved.
bool AddStockFrm::newLineChecksPass()
{
    // Held in an optional so that the wait can be ended before the message box opens, not only
    // when the method returns.
    std::optional<OstrevanBas::HourGlass> wait(std::in_place);
    const auto refusal = QuantityLine::NewLineRefusal(newLineEntries(), lblPONo->text());
    if (!refusal) return true;
    wait.reset();
    Seams::MsgBox(refusal->message, Seams::Icon::Exclamation, Seams::Buttons::OK, refusal->title);
    // A missing specification opens the builder instead.
    if (refusal->box == QuantityLine::EntryBox::Specification) {
        specTxt_Click();
    } else if (QWidget *focus = entryBox(refusal->box)) {
        focus->setFocus();
        OstrevanBas::SelectAllText(focus);
    }
    return false;
}

// A new line as the window shows it.
QuantityLine::NewLine AddStockFrm::newLineEntries() const
{
    QuantityLine::NewLine l;
    l.modelName = cboModelName->currentText();
    l.manufacturer = cboManufacturer->currentText();
    l.specification = specTxt->toPlainText();
    l.category = cboCategory->currentText();
    // Unreadable text would count as 0 here, but cbtAdd_Click has turned away both unreadable and
    // zero quantities before it uses these entries.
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
    return l;
}

// A failed save returns false and leaves the entries in the window. The saved line is shown
// outside the guard, so an error there reaches cbtAdd_Click's handler instead of being taken for a
// failed save.
bool AddStockFrm::saver()
{
    qint64 batch = 0;
    const bool ok = Guarded(FormName, QStringLiteral("Saver"), [&] {
        const QuantityLine::NewLine l = newLineEntries();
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
    // Read before the reset, so that a missing row throws while the window still holds its
    // entries.
    const auto row = QuantityLine::LineRow(batchCode);
    if (!row) throw AppError(ErrorNumber::Generic, QStringLiteral("The new stock line could not be found"));
    // Reset returns the window to its loaded state, so the drop-ship flag and the hidden print
    // controls are noted first and put back at the end. isHidden tells a button hidden on purpose
    // from one whose window is merely not showing.
    const bool direct = m_directItems;
    const bool printHidden = cbtPrint->isHidden();
    Reset();
    m_opening = Opening::ExistingLine;
    // Must precede InitForm, which chooses its mode from it. From here on "Add to Stock" adjusts
    // the available count of this line instead of saving a second one.
    newStock = false;
    InitForm(batchCode);
    FillExistingLine(*row);
    setLine(txtAddQty, QString());
    m_directItems = direct;
    cbtPrint->setVisible(!printHidden);
    cboTemplate->setVisible(!printHidden);
}

// Checks the quantity and the right to add, then either adjusts an existing line or checks and
// saves a new one. A plain return inside the body leaves the window open; a thrown error, or a No
// to "continue adding", ends in finishWith.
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
            adjustAvailable(*quantity, step);
            return;
        }

        specFrm::UnloadBuilder();
        if (!newLineChecksPass()) return;
        if (!saver()) return;
        if (BookForSalesOrder) {
            // Uses the quantity read at the start, since saver has already emptied the box by
            // showing the saved line.
            lblAvailable->setText(QString::number(*quantity));
            const auto answer = Seams::InputBox(QStringLiteral("Enter number of items required for Sales Order:"),
                                                QStringLiteral("Add to Sales Order"), QStringLiteral("0"));
            const auto items = answer ? QuantityLine::ReadQuantity(*answer) : std::nullopt;
            // The line is already saved at this point. Cancelling the prompt or typing something
            // unreadable raises the error and closes the window; 0 just leaves the saved line on
            // show.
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

// The openings of a new line, shared by the main window and "continue adding".
static void prepareNew(AddStockFrm *w, bool direct)
{
    // Set before InitForm, which prepares the new-line mode from it.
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
    // The quantity is fixed and locked for a drop-shipped line. PopManufacturer would set it to 0
    // if m_directItems were not set, so callers set that flag before coming here.
    w->txtAddQty->setText(QStringLiteral("999999"));
    SetLocked(w->txtAddQty, true);
}

AddStockFrm *AddStockFrm::OpenMultipleItems()
{
    AddStockFrm *w = loadForOpening();
    w->m_opening = Opening::MultipleItems;
    prepareNew(w, false);
    // Shown last, so the window appears already prepared.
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
    // Worked out before Reset. After a save m_opening is ExistingLine, so only m_directItems,
    // which showSavedLine carried over, still tells that the line began as a drop-shipped one.
    const bool direct = m_opening == Opening::DirectItems || m_directItems;
    Reset();
    m_opening = direct ? Opening::DirectItems : Opening::MultipleItems;
    m_directItems = direct;
    prepareNew(this, direct);
}
