// The quantity stock line window for a saved line ("Stock View", "Stock Entry"):
// its opening and fill, the line's two flags, adjusting its count, "Unlock"/"Update",
// "Remove", "Print Barcode" and "Add to Order".
#include "stock/ui/AddStockFrm.h"

#include "core/ControlUser.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/WindowEntries.h"
#include "data/Database.h"
#include "reports/ProgramPrinter.h"
#include "stock/QuantityLine.h"
#include "stock/unitplace/UnitPlace.h"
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
#include <QSignalBlocker>
#include <optional>

using namespace OstrevanBas;
using namespace AddStockParts;
using StockUi::CellText;
using StockUi::SetLocked;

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
    setLine(txtCostPrice2, QuantityLine::PriceBoxText(row.value(QStringLiteral("Cost_Price"))));
    setLine(txtSellPrice2, QuantityLine::PriceBoxText(row.value(QStringLiteral("Sales_Price"))));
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
    m_loaded = {row, lineEdits()};
}

// After its update the window holds the line as stored: a box its user left alone takes
// what another workstation stored there since. The category is not put back (its change
// would empty other boxes): the window keeps holding it as filled, so that a change of it
// over the other one is refused.
void AddStockFrm::showStoredLine(const QVariantMap &row)
{
    const QuantityLine::LineEdits now = lineEdits(), &was = m_loaded.edits;
    QVariantMap held = row;
    auto elsewhere = [&](bool untouched, const char *column) {
        const QString c = QString::fromLatin1(column);
        return untouched && !SameStoredValue(m_loaded.row.value(c), row.value(c));
    };
    auto text = [&](const char *column) { return CellText(row.value(QString::fromLatin1(column)), false); };
    auto trimmed = [&](const char *column) { return CellText(row.value(QString::fromLatin1(column)), true); };
    if (elsewhere(now.specification == was.specification, "Model_Specification"))
        specTxt->setPlainText(trimmed("Model_Specification"));
    if (elsewhere(now.location == was.location, "Location")) setLine(txtLocation2, text("Location"));
    if (elsewhere(now.manufacturer == was.manufacturer, "Manufacturer"))
        setComboText(cboManufacturer, trimmed("Manufacturer"));
    if (elsewhere(now.modelName == was.modelName, "Model_Name")) setComboText(cboModelName, trimmed("Model_Name"));
    if (elsewhere(now.category == was.category, "Category"))
        held.insert(QStringLiteral("Category"), m_loaded.row.value(QStringLiteral("Category")));
    if (elsewhere(now.costPrice == was.costPrice, "Cost_Price"))
        setLine(txtCostPrice2, QuantityLine::PriceBoxText(row.value(QStringLiteral("Cost_Price"))));
    if (elsewhere(now.salesPrice == was.salesPrice, "Sales_Price"))
        setLine(txtSellPrice2, QuantityLine::PriceBoxText(row.value(QStringLiteral("Sales_Price"))));
    const bool reorderAlone = now.reorder == was.reorder && now.reorderLevel == was.reorderLevel;
    if (elsewhere(reorderAlone, "Reorder") || elsewhere(reorderAlone, "Reorder_Level")) {
        const bool reorder = Db::Flag(row.value(QStringLiteral("Reorder")));
        chkReorder2->setChecked(reorder);
        setLine(txtReorderLevel2, reorder ? text("Reorder_Level") : QString());
    }
    if (elsewhere(now.serialNo == was.serialNo, "Serial_No")) setLine(txtInterface, text("Serial_No"));
    if (elsewhere(now.subCategory == was.subCategory, "Sub_Category"))
        setComboText(cboSubCategory, text("Sub_Category"));
    if (elsewhere(now.stockCode == was.stockCode, "Stock_Code")) setComboText(cboStockCode, text("Stock_Code"));
    if (elsewhere(now.partNumber == was.partNumber, "Part_Number")) setLine(txtPartNumber, text("Part_Number"));
    if (elsewhere(now.templateName == was.templateName, "Template")) selectExact(cboTemplate, text("Template"));
    if (elsewhere(now.condition == was.condition, "Condition")) selectExact(cboCondition, trimmed("Condition"));
    m_loaded = {held, lineEdits()};
}

void AddStockFrm::setCategoryText(const QString &text)
{
    if (cboCategory->currentText() == text) return;
    setComboText(cboCategory, text);
    cboCategory_Change();
}

// "Add to Stock" on a saved line: its available count changes by the quantity.
void AddStockFrm::adjustAvailable(int quantity, QString &step)
{
    // A serialised line's counts come from its units; the next recount would drop an added count.
    if (!chkMulti->isChecked()) {
        Seams::MsgBox(QStringLiteral("This stock line holds serialised units: add its units instead."),
                      Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
        return;
    }
    std::optional<OstrevanBas::HourGlass> wait(std::in_place);
    const qint64 batch = wholeNumberOf(txtBatchCode->text());
    step = QStringLiteral(" (sqlStmt) ");
    if (!QuantityLine::AdjustAvailable(batch, quantity)) {
        wait.reset();
        Seams::MsgBox(QStringLiteral("The quantity available cannot fall below zero."),
                      Seams::Icon::Exclamation, Seams::Buttons::OK, QStringLiteral("Invalid Entry"));
        return;
    }
    StockUiHooks::CallRefreshStockBrowser();
    wait.reset();
    finishWith(true);
}

void AddStockFrm::unlockEditing()
{
    for (QLineEdit *e : {txtCostPrice2, txtSellPrice2, txtLocation2, txtInterface, txtPartNumber, txtReorderLevel2})
        SetLocked(e, false);
    SetLocked(specTxt, false);
    for (QComboBox *c : {cboSubCategory, cboManufacturer, cboModelName, cboCategory, cboCondition}) SetLocked(c, false);
    cbtAdd->setEnabled(true);
}

// The correction "Update" writes, as the window shows it.
QuantityLine::LineEdits AddStockFrm::lineEdits() const
{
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
    return e;
}

// The box a refused entry goes back to; none for the purchase order.
QWidget *AddStockFrm::entryBox(QuantityLine::EntryBox box) const
{
    using QuantityLine::EntryBox;
    switch (box) {
    case EntryBox::Location: return txtLocation2;
    case EntryBox::ModelName: return cboModelName;
    case EntryBox::Manufacturer: return cboManufacturer;
    case EntryBox::CostPrice: return txtCostPrice2;
    case EntryBox::SalesPrice: return txtSellPrice2;
    case EntryBox::Specification: return specTxt;
    case EntryBox::None: break;
    }
    return nullptr;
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
        const QuantityLine::LineEdits e = lineEdits();
        if (const auto refusal = QuantityLine::UpdateRefusal(e)) {
            Seams::MsgBox(refusal->message, Seams::Icon::Exclamation, Seams::Buttons::OK, refusal->title);
            QWidget *focus = entryBox(refusal->box);
            focus->setFocus();
            OstrevanBas::SelectAllText(focus);
            return;
        }
        const qint64 batch = wholeNumberOf(txtBatchCode->text());
        // Filled from no saved line: the line as stored first, for the user to change.
        if (m_loaded.isEmpty()) {
            if (const auto row = QuantityLine::LineRow(batch)) {
                FillExistingLine(*row);
                unlockEditing();
            }
            return;
        }
        Outcome updated;
        {
            OstrevanBas::WindowLock freeze(this);
            updated = QuantityLine::UpdateLine(batch, m_loaded, e, step);
            if (updated.kind == Outcome::Kind::NotFound)
                throw AppError(ErrorNumber::Generic, QStringLiteral("The stock line no longer exists"));
            if (updated) {
                if (const auto row = QuantityLine::LineRow(batch)) showStoredLine(*row);
                unlockEditing();
                cbtUpdate->setText(QStringLiteral("Unlock"));
            }
        }
        // Changed elsewhere: nothing was written and the boxes stay as typed.
        if (!updated) {
            Report(updated);
            return;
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
        // Nothing is asked about a line whose rows an order or a return still holds.
        if (const auto kept = Stock::WhyLineKept(batch, Stock::LineRemoval::Line)) {
            Report(*kept);
            return;
        }
        if (Seams::MsgBox(QStringLiteral("Do you wish to delete this Stock Line?\n\nThis action is unrecoverable\n"
                                         "Do you wish to continue?"),
                          Seams::Icon::None, Seams::Buttons::YesNo) != Seams::Answer::Yes)
            return;
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        if (const Outcome removed = QuantityLine::RemoveLine(id, batch); !removed) {
            wait.reset();
            if (removed.kind == Outcome::Kind::NotFound)
                Seams::MsgBox(QStringLiteral("The stock line could not be found; nothing has been removed."),
                              Seams::Icon::Information, Seams::Buttons::OK, QStringLiteral("Invalid Request"));
            else
                Report(removed);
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
            // Stored by the window itself: no change of another workstation's.
            if (!m_loaded.isEmpty()) {
                m_loaded.row.insert(QStringLiteral("Template"), chosen);
                m_loaded.edits.templateName = chosen;
            }
        }
        if (!Reports::ChooseProgramPrinter(false, QStringLiteral("Labels ") + txtBatchCode->text().trimmed())) return;
        PrintBas::PrintLargeSheetLabels(chosen, txtBatchCode->text(), true);
    });
}

void AddStockFrm::cbtOrderAdd_Click()
{
    Guarded(FormName, QStringLiteral("cbtOrderAdd"), [&] {
        if (!StockUiHooks::AddToOrderReady(StockUiHooks::AddQuantityToOrder)) return;
        QuantityLine::OrderRequest req;
        req.batchCode = txtBatchCode->text().trimmed().toLongLong();
        req.availableText = lblAvailable->text();
        req.quantityText = txtOrderQty->text();
        req.suppliedDirect = chkDirect->isChecked();
        req.category = cboCategory->currentText();
        req.manufacturer = cboManufacturer->currentText();
        req.modelName = cboModelName->currentText();
        req.specification = specTxt->toPlainText();
        req.location = txtLocation2->text();
        req.poNo = lblPONo->text();
        req.supplier = lblSupplier2->text();
        req.sellPrice = txtSellPrice2->text();
        req.costPrice = txtCostPrice2->text();
        if (!StockUiHooks::AddQuantityToOrder(req)) return;
        if (!BookForSalesOrder) StockUiHooks::CallRefreshStockBrowser();
        Forms::Unload(this);
    });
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

bool StockUiHooks::CallOpenStockLine(qint64 batchCode)
{
    if (!OpenStockLine) return false;
    const auto row = QuantityLine::LineRow(batchCode);
    if (!row) return false;
    OpenStockLine(*row);
    return true;
}
