/*
 * Shows one stock batch with its units in a grid, and lets the user edit the batch, add or remove
 * units, open a unit or put selected units on a sales order. Both OpenUnitsList overloads go
 * through showLineUnits, which needs a reset window before FillFromLine, because null columns
 * leave their boxes alone. FillFromLine also keeps what it loaded in m_loaded and m_loadedUnits,
 * and cbtUpdate_Click hands both to SaveLineEdits beside the boxes as they now stand. releaseCheck
 * records whether units are looked up among the released ones or those in stock, and the click
 * handlers depend on it.
 */
#include "stock/ui/StockItemListFrm.h"
#include "core/Twips.h"

#include "data/Dates.h"
#include "core/Currency.h"
#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Openers.h"
#include "data/Database.h"
#include "stock/StockItemEdit.h"
#include "stock/StockCount.h"
#include "stock/UnitAdd.h"
#include "stock/unitplace/UnitPlace.h"
#include "stock/UnitRelease.h"
#include "stock/ui/StockItemFrm.h"
#include "core/ui/StockUiHelpers.h"
#include "core/ui/StockUiHooks.h"
#include "stock/ui/frmAnotherModel.h"
#include "core/ui/Shell.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <optional>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;
using StockUi::CellText;

namespace {

// Serves both as the key under which Forms finds and loads the window and as the form name given
// to Guarded, so the two uses must stay the same text.
const QString FormName = QStringLiteral("StockItemListFrm");

// Each entry is a column heading and also the key bindRows looks up in a unit row. Other code uses
// fixed positions: 1 is the barcode, 5 the condition, 7 the allocated flag, and 8 onwards are
// money, so a reordering has to be carried through there too.
const QStringList GridColumns{QStringLiteral("id"),        QStringLiteral("Barcode_No"),
                              QStringLiteral("Serial_No"), QStringLiteral("Location"),
                              QStringLiteral("Grade"),     QStringLiteral("Condition"),
                              QStringLiteral("Cosmetic_Damage"), QStringLiteral("Allocated"),
                              QStringLiteral("Unit_Price"), QStringLiteral("Sales_Price")};

// Text for an editable price box: grouping commas are taken out, so an amount formatted as
// 1,234.50 goes in as 1234.50.
QString MoneyBoxText(const QVariant &v)
{
    return FormatMoney(Currency::fromVariant(v)).remove(QLatin1Char(','));
}

// Spaces around the word and its letter case are ignored, so " Faulty " counts, while an empty
// condition does not.
bool isFaulty(const QString &condition)
{
    return condition.trimmed().compare(QLatin1String("FAULTY"), Qt::CaseInsensitive) == 0;
}

// Only the exact word is painted; the counts take it in any letter case.
bool paintedFaulty(const QString &condition) { return condition.trimmed() == QLatin1String("FAULTY"); }

// Gives no value for text that does not parse. cbtUpdate_Click refuses such an entry, whereas
// boxEdits turns it into a zero amount, so the check has to come before the save.
std::optional<Currency> MoneyEntry(const QString &text)
{
    return Currency::parse(text.trimmed());
}

} // namespace

// Builds the controls in code, wires them up and calls load() last, since the reset in it touches
// nearly every control created here.
StockItemListFrm::StockItemListFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Stock Items List"));
    StockUi::UseWindowFont(this);
    setMinimumSize(OstrevanBas::px(11950), OstrevanBas::px(6400));

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout();
    auto *header = new QGridLayout();
    // Puts a caption in the given column and its control in the next one, which is why the pairs
    // below start at columns 0, 2 and 4. The span widens the control alone.
    auto add = [&](int row, int col, const QString &label, QWidget *w, int span = 1) {
        header->addWidget(new QLabel(label, this), row, col);
        header->addWidget(w, row, col + 1, 1, span);
    };
    txtBatchCode = StockUi::Named<QLineEdit>(this, "txtBatchCode");
    txtStockCode = StockUi::Named<QLineEdit>(this, "txtStockCode");
    txtPartNo = StockUi::Named<QLineEdit>(this, "txtPartNo");
    lblSupplier = StockUi::Named<QLabel>(this, "lblSupplier");
    lblPoNo = StockUi::Named<QLabel>(this, "lblPoNo");
    txtManufacturer = StockUi::Named<QLineEdit>(this, "txtManufacturer");
    txtModelName = StockUi::Named<QLineEdit>(this, "txtModelName");
    txtCostPrice = StockUi::Named<QLineEdit>(this, "txtCostPrice");
    txtSalesPrice = StockUi::Named<QLineEdit>(this, "txtSalesPrice");
    txtModelSpecification = StockUi::Named<QPlainTextEdit>(this, "txtModelSpecification");
    txtFault = StockUi::Named<QPlainTextEdit>(this, "txtFault");
    txtQuantityavailable = StockUi::Named<QLineEdit>(this, "txtQuantityavailable");
    txtAllocated = StockUi::Named<QLineEdit>(this, "txtAllocated");
    txtFaulty = StockUi::Named<QLineEdit>(this, "txtFaulty");
    chkReorder = StockUi::Named<QCheckBox>(this, "chkReorder");
    chkReorder->setText(QStringLiteral("Re-Order"));
    txtReorder = StockUi::Named<QLineEdit>(this, "txtReorder");
    chkMulti = StockUi::Named<QCheckBox>(this, "chkMulti");
    chkMulti->setText(QStringLiteral("Multi Item"));
    // Hidden and disabled, so the user cannot change it. FillFromLine sets it from the line and
    // boxEdits leaves it out of what is saved.
    chkMulti->setVisible(false);
    chkMulti->setEnabled(false);
    for (QPlainTextEdit *e : {txtModelSpecification, txtFault}) e->setMaximumHeight(60);

    add(0, 0, QStringLiteral("Batch Code:"), txtBatchCode);
    add(0, 2, QStringLiteral("Stock Code:"), txtStockCode);
    add(0, 4, QStringLiteral("Part No:"), txtPartNo);
    add(1, 0, QStringLiteral("Supplier:"), lblSupplier);
    add(1, 2, QStringLiteral("PO Number:"), lblPoNo);
    add(2, 0, QStringLiteral("Manufacturer:"), txtManufacturer);
    add(2, 2, QStringLiteral("Model Name:"), txtModelName);
    add(3, 0, QStringLiteral("Cost Price:"), txtCostPrice);
    add(3, 2, QStringLiteral("Sales Price:"), txtSalesPrice);
    add(4, 0, QStringLiteral("Model Specification:"), txtModelSpecification, 3);
    add(5, 0, QStringLiteral("Engineer's Report:"), txtFault, 3);
    header->addWidget(chkReorder, 1, 4);
    header->addWidget(txtReorder, 2, 4);
    header->addWidget(chkMulti, 3, 4);
    auto *counts = new QGroupBox(this);
    auto *cg = new QGridLayout(counts);
    cg->addWidget(new QLabel(QStringLiteral("Qty available:")), 0, 0);
    cg->addWidget(txtQuantityavailable, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("Allocated:")), 1, 0);
    cg->addWidget(txtAllocated, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("Faulty:")), 2, 0);
    cg->addWidget(txtFaulty, 2, 1);
    // Takes rows 4 and 5 in columns 4 and 5, to the right of the two tall text boxes, which cover
    // columns 1 to 3 of those rows.
    header->addWidget(counts, 4, 4, 2, 2);
    top->addLayout(header, 1);

    auto *buttons = new QVBoxLayout();
    auto button = [&](const char *name, const QString &caption) {
        QPushButton *b = StockUi::Named<QPushButton>(this, name);
        b->setText(caption);
        buttons->addWidget(b);
        return b;
    };
    cbtClose = button("cbtClose", QStringLiteral("Close"));
    cbtUpdate = button("cbtUpdate", QStringLiteral("Update"));
    cbtAddItem = button("cbtAddItem", QStringLiteral("Add Item"));
    cbtRemove = button("cbtRemove", QStringLiteral("Remove All"));
    buttons->addStretch();
    top->addLayout(buttons);
    outer->addLayout(top);

    ItemListGrd = StockUi::Named<QTableWidget>(this, "ItemListGrd");
    ItemListGrd->setColumnCount(GridColumns.size());
    ItemListGrd->setHorizontalHeaderLabels(GridColumns);
    ItemListGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemListGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A selection is one unbroken run of rows, and mnuAdd_Click takes its barcodes from that run.
    ItemListGrd->setSelectionMode(QAbstractItemView::ContiguousSelection);
    outer->addWidget(ItemListGrd, 1);

    connect(cbtClose, &QPushButton::clicked, this, &StockItemListFrm::cbtClose_Click);
    connect(cbtUpdate, &QPushButton::clicked, this, &StockItemListFrm::cbtUpdate_Click);
    connect(cbtAddItem, &QPushButton::clicked, this, &StockItemListFrm::cbtAddItem_Click);
    connect(cbtRemove, &QPushButton::clicked, this, &StockItemListFrm::cbtRemove_Click);
    // toggled also fires when code changes the tick, not just on a user's click, so FillFromLine
    // and showStoredLine reach this slot too. Reset blocks the signal and disables the level box
    // itself.
    connect(chkReorder, &QCheckBox::toggled, this, &StockItemListFrm::chkReorder_Click);
    connect(ItemListGrd, &QTableWidget::cellClicked, this, [this](int row, int) { ItemListGrd_Click(row); });
    connect(ItemListGrd, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { ItemListGrd_DblClick(row); });
    connect(ItemListGrd->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &StockItemListFrm::ItemListGrd_HeaderClick);
    ItemListGrd->setContextMenuPolicy(Qt::CustomContextMenu);
    // The table receives its mouse events through the viewport, so a filter on the table itself
    // would not see the right clicks that eventFilter holds back.
    ItemListGrd->viewport()->installEventFilter(this);
    connect(ItemListGrd, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Only over the selection's end row (the grid's current row).
        const int row = ItemListGrd->rowAt(pos.y());
        // The menu appears only while BookForSalesOrder is set. rowAt gives -1 below the last row,
        // and any row other than the current one is ignored.
        if (!BookForSalesOrder || row < 0 || row != ItemListGrd->currentRow()) return;
        QMenu popup(this);
        popup.setObjectName(QStringLiteral("mnuAddStock"));
        QAction *add = popup.addAction(QStringLiteral("Add to Sales Order"));
        add->setObjectName(QStringLiteral("mnuAdd"));
        connect(add, &QAction::triggered, this, &StockItemListFrm::mnuAdd_Click);
        Openers::PopupMenu(&popup, ItemListGrd->viewport()->mapToGlobal(pos));
    });

    load();
}

// Swallows right-button presses, releases and double clicks over the grid, so a right click cannot
// alter the selection. With rows 3 to 5 selected, they stay selected while the menu opens, because
// the context menu request arrives as a separate event that is let through.
bool StockItemListFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ItemListGrd->viewport()) {
        const QEvent::Type t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) &&
            static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StockItemListFrm::load()
{
    // Fills the MDI area but takes the larger of the two widths and of the two heights, so a small
    // area cannot push the window below its minimum. Without an area the size is left alone.
    if (QMdiArea *area = Forms::MdiArea()) resize(area->viewport()->size().expandedTo(minimumSize()));
    Reset();
}

// Returns the window to the state of holding no line. It must run before each FillFromLine, which
// skips null columns and would otherwise leave the previous line's values in their boxes.
void StockItemListFrm::Reset()
{
    releaseCheck = false;
    // -1 means that no column has been sorted yet; the header click passes this and the direction
    // on to SortGrid.
    m_sortColumn = -1;
    m_ascending = true;
    ItemListGrd->setHorizontalHeaderLabels(GridColumns);
    // The search goes down through nested widgets, so it also reaches the count boxes inside the
    // group box. It has to come before the two prices get their 0.00, or it would wipe them again.
    for (QLineEdit *e : findChildren<QLineEdit *>()) e->clear();
    txtCostPrice->setText(QStringLiteral("0.00"));
    txtSalesPrice->setText(QStringLiteral("0.00"));
    // Just these two labels are cleared by name, because the field captions are QLabel children as
    // well and must keep their text.
    for (QLabel *l : {lblSupplier, lblPoNo}) l->clear();
    txtModelSpecification->clear();
    txtFault->clear();
    {
        const QSignalBlocker block(chkReorder);
        chkReorder->setChecked(false);
    }
    chkMulti->setChecked(false);
    txtReorder->setEnabled(false);
    // Prices can be typed by an administrator alone, matching the Update button, which is hidden
    // from everyone else.
    for (QLineEdit *e : {txtCostPrice, txtSalesPrice}) e->setReadOnly(!IsAdmin);
    for (QLineEdit *e : {txtQuantityavailable, txtAllocated, txtFaulty}) e->setReadOnly(true);
    cbtUpdate->setVisible(IsAdmin);
    ItemListGrd->setRowCount(0);
    // An empty m_loaded tells cbtUpdate_Click that the boxes were not filled from a line, and
    // makes HeaderSetFromLine do nothing.
    m_loaded = {};
    m_loadedUnits.clear();
}

// Quiet reading of the batch code: an empty or non-numeric box gives 0. Commands that write use
// lineCode instead, which tells the user.
qint64 StockItemListFrm::shownBatchCode() const
{
    bool ok = false;
    const qint64 code = txtBatchCode->text().trimmed().toLongLong(&ok);
    return ok ? code : 0;
}

// On failure code is left at 0 and a message is shown, so callers must test the result before
// using the code.
bool StockItemListFrm::lineCode(qint64 &code)
{
    bool ok = false;
    code = txtBatchCode->text().trimmed().toLongLong(&ok);
    if (!ok)
        Seams::MsgBox(QStringLiteral("The Batch Code is not a number."), Seams::Icon::Exclamation, Seams::Buttons::OK,
                      QStringLiteral("Invalid Entry"));
    return ok;
}

// Fills the boxes, picks the units to list and then records the loaded state. With an opening, the
// counts come from it and the texts are trimmed; without one, the counts come from the line and
// the texts are kept as stored.
void StockItemListFrm::FillFromLine(const QVariantMap &line, const std::optional<UnitsOpening> &opening)
{
    auto has = [&](const char *c) { return !line.value(QString::fromLatin1(c)).isNull(); };
    auto text = [&](const char *c) { return CellText(line.value(QString::fromLatin1(c)), false); };
    // Filling never writes: the Multi Item tick only shows the line's flag.
    if (has("Multi_Item")) chkMulti->setChecked(Db::Flag(line.value(QStringLiteral("Multi_Item"))));
    if (has("Part_Number")) txtPartNo->setText(text("Part_Number"));
    if (has("Stock_Code")) txtStockCode->setText(text("Stock_Code"));
    if (has("Reorder")) chkReorder->setChecked(Db::Flag(line.value(QStringLiteral("Reorder"))));
    // Set directly as well as through the toggled signal, because no signal comes when the flag is
    // null or the tick does not change.
    txtReorder->setEnabled(chkReorder->isChecked());
    if (has("Reorder_Level")) txtReorder->setText(text("Reorder_Level"));
    if (has("Cost_Price")) txtCostPrice->setText(MoneyBoxText(line.value(QStringLiteral("Cost_Price"))));
    if (has("Sales_Price")) txtSalesPrice->setText(MoneyBoxText(line.value(QStringLiteral("Sales_Price"))));
    if (has("PO_No")) lblPoNo->setText(text("PO_No"));
    if (has("Supplier")) lblSupplier->setText(text("Supplier"));
    // Must be set before shownBatchCode() is read further down, as that code selects the units to
    // list.
    txtBatchCode->setText(text("Batch_Code"));
    const bool trim = opening.has_value();
    txtManufacturer->setText(CellText(line.value(QStringLiteral("Manufacturer")), trim));
    txtModelName->setText(CellText(line.value(QStringLiteral("Model_Name")), trim));
    txtModelSpecification->setPlainText(CellText(line.value(QStringLiteral("Model_Specification")), trim));
    // A null count column reads as 0, so it counts as no units in the test below.
    const int available = opening ? opening->available : line.value(QStringLiteral("Quantity_available")).toInt();
    const int allocated = opening ? opening->allocated : line.value(QStringLiteral("Allocated")).toInt();
    const int faulty = opening ? opening->faulty : line.value(QStringLiteral("Faulty")).toInt();
    txtQuantityavailable->setText(QString::number(available));
    txtFaulty->setText(QString::number(faulty));
    // Other users see the box as Reset left it, empty. The number still takes part in the choice
    // of list below, whoever is looking.
    if (IsAdmin) txtAllocated->setText(QString::number(allocated));

    const qint64 code = shownBatchCode();
    // A line with nothing left in stock shows its released units instead. Counts of 0, 0 and 0
    // lead here, while 0 available, 2 allocated and 0 faulty still list units in stock.
    if (available < 1 && allocated < 1 && faulty < 1) {
        releaseCheck = true;
        bindRows(StockItemEdit::LineReleasedUnits(code, opening ? opening->everyReleasedUnit : IsAdmin));
    } else if (opening) {
        releaseCheck = false;
        bindRows(StockItemEdit::LineUnitsForBrowser(code, opening->everyUnitInStock));
    } else {
        releaseCheck = false;
        QList<QVariantMap> rows = StockItemEdit::LineUnitsInStock(code, IsAdmin || CanBookIn);
        // Highest barcode first, compared as text and not as numbers, so "9" comes before "10".
        // The stable sort keeps units with equal barcodes in the order they were read.
        std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return a.value(QStringLiteral("Barcode_No")).toString() > b.value(QStringLiteral("Barcode_No")).toString();
        });
        bindRows(rows);
    }
    // Has to follow bindRows, which replaces each cell and with it any colour set earlier.
    paintFaulty();
    // The edits are read back from the filled boxes, not from the line, so a null price shown as
    // 0.00 and texts that were trimmed do not look like changes made by the user.
    m_loaded = {line, boxEdits()};
    m_loadedUnits = StockItemEdit::LineUnitsAsFilled(code);
}

// Reads the boxes without complaint: a price that does not parse becomes zero and a level that
// does not parse becomes 0. cbtUpdate_Click therefore checks the entries before it passes the
// result to the save.
StockItemEdit::LineEdits StockItemListFrm::boxEdits() const
{
    StockItemEdit::LineEdits e;
    e.manufacturer = txtManufacturer->text();
    e.modelName = txtModelName->text();
    e.specification = txtModelSpecification->toPlainText();
    e.reorder = chkReorder->isChecked();
    // With Re-Order unticked the level keeps its default value, whatever text is still in the
    // disabled box.
    if (e.reorder) e.reorderLevel = txtReorder->text().trimmed().toInt();
    e.partNumber = txtPartNo->text();
    e.costPrice = MoneyEntry(txtCostPrice->text()).value_or(Currency());
    e.salesPrice = MoneyEntry(txtSalesPrice->text()).value_or(Currency());
    return e;
}

// Moves the remembered state for four columns to the given line without touching the boxes.
// Everything else in m_loaded stays, so a price typed but not yet saved still counts as an edit.
void StockItemListFrm::HeaderSetFromLine(const QVariantMap &line)
{
    if (m_loaded.isEmpty()) return;
    for (const char *c : {"Manufacturer", "Model_Name", "Model_Specification", "Part_Number"})
        m_loaded.row.insert(QString::fromLatin1(c), line.value(QString::fromLatin1(c)));
    m_loaded.edits.manufacturer = txtManufacturer->text();
    m_loaded.edits.modelName = txtModelName->text();
    m_loaded.edits.specification = txtModelSpecification->toPlainText();
    // Taken from the line and not from the box, unlike the three texts above, so a part number
    // typed differently in the box still counts as an edit.
    m_loaded.edits.partNumber = CellText(line.value(QStringLiteral("Part_Number")), false);
}

// Brings in values stored differently from what was loaded, but just in boxes the user left alone.
// Say cost 10 and sales 20 were loaded, the user typed sales 25, and the line now holds cost 12:
// the cost box changes to 12 and the sales box keeps 25.
void StockItemListFrm::showStoredLine(const QVariantMap &line)
{
    // now is a snapshot taken before any box is changed, while was refers into m_loaded itself.
    // That is why m_loaded may be replaced only after the last comparison.
    const StockItemEdit::LineEdits now = boxEdits(), &was = m_loaded.edits;
    // Stored otherwise than the list was filled with, where its user left the box alone.
    auto elsewhere = [&](bool untouched, const char *column) {
        const QString c = QString::fromLatin1(column);
        return untouched && !SameStoredValue(m_loaded.row.value(c), line.value(c));
    };
    auto text = [&](const char *c) { return CellText(line.value(QString::fromLatin1(c)), false); };
    if (elsewhere(now.manufacturer == was.manufacturer, "Manufacturer")) txtManufacturer->setText(text("Manufacturer"));
    if (elsewhere(now.modelName == was.modelName, "Model_Name")) txtModelName->setText(text("Model_Name"));
    if (elsewhere(now.specification == was.specification, "Model_Specification"))
        txtModelSpecification->setPlainText(text("Model_Specification"));
    // Changing the tick here fires toggled, which also enables or disables the level box.
    if (elsewhere(now.reorder == was.reorder, "Reorder"))
        chkReorder->setChecked(Db::Flag(line.value(QStringLiteral("Reorder"))));
    if (elsewhere(now.reorderLevel == was.reorderLevel, "Reorder_Level")) txtReorder->setText(text("Reorder_Level"));
    if (elsewhere(now.partNumber == was.partNumber, "Part_Number")) txtPartNo->setText(text("Part_Number"));
    if (elsewhere(now.costPrice == was.costPrice, "Cost_Price"))
        txtCostPrice->setText(MoneyBoxText(line.value(QStringLiteral("Cost_Price"))));
    if (elsewhere(now.salesPrice == was.salesPrice, "Sales_Price"))
        txtSalesPrice->setText(MoneyBoxText(line.value(QStringLiteral("Sales_Price"))));
    // The stored line and the boxes as they now stand become the starting point for the next
    // Update.
    m_loaded = {line, boxEdits()};
}

// Rebuilds the grid from nothing, giving each position an item even when its text is empty.
// RefreshList and the click handlers rely on that when they read cells without a null check.
void StockItemListFrm::bindRows(const QList<QVariantMap> &rows)
{
    // With sorting on, the table could move a row as soon as one of its cells is set, and the
    // remaining cells would land in other rows.
    ItemListGrd->setSortingEnabled(false);
    ItemListGrd->setRowCount(0);
    ItemListGrd->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < GridColumns.size(); ++c) {
            QString text = CellText(rows[r].value(GridColumns[c]), false);
            // Columns 8 and 9, the unit price and the sales price, are shown as money.
            if (c >= 8) text = FormatMoneyText(text);
            ItemListGrd->setItem(r, c, new QTableWidgetItem(text));
        }
    }
}

// Colours the condition cell alone. Cells that are not faulty get the normal colours back, so it
// can be run again on the same rows.
void StockItemListFrm::paintFaulty()
{
    for (int r = 0; r < ItemListGrd->rowCount(); ++r) {
        QTableWidgetItem *cell = ItemListGrd->item(r, 5);
        if (!cell) continue;
        const bool faulty = paintedFaulty(cell->text());
        cell->setBackground(faulty ? QBrush(Qt::red) : palette().base());
        cell->setForeground(faulty ? palette().highlightedText() : palette().text());
    }
}

// Sends the selected barcodes to the order hook, then refreshes the counts, the unit list and the
// stock browser to match. If the hook is not ready or returns nothing, the window stays as it was.
void StockItemListFrm::mnuAdd_Click()
{
    Guarded(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuAdd"), [&] {
        if (!StockUiHooks::AddToOrderReady(StockUiHooks::AddSelectionToOrder)) return;
        QStringList barcodes;
        // Rows without a barcode are left out, since there is nothing to identify the unit by.
        for (int r : SelectedRows(ItemListGrd)) {
            const QTableWidgetItem *cell = ItemListGrd->item(r, 1);
            const QString barcode = cell ? cell->text().trimmed() : QString();
            if (!barcode.isEmpty()) barcodes << barcode;
        }
        // Read before the hook runs and used as the batch to list if the hook returns 0.
        const qint64 shown = shownBatchCode();
        const auto allocated = StockUiHooks::AddSelectionToOrder(barcodes, ItemListGrd->rowCount() >= 2);
        if (!allocated) return;
        // A returned number of 0 names no batch, so the query is skipped and the count boxes keep
        // their values.
        if (const auto line = *allocated ? Db::FirstRow(QStringLiteral("SELECT Quantity_available, Allocated, Faulty "
                                                                       "FROM stock_batch WHERE Batch_Code = ?"),
                                                        {*allocated})
                                         : std::nullopt) {
            txtQuantityavailable->setText(Db::Text(line->value(QStringLiteral("Quantity_available"))));
            txtAllocated->setText(Db::Text(line->value(QStringLiteral("Allocated"))));
            txtFaulty->setText(Db::Text(line->value(QStringLiteral("Faulty"))));
        }
        ListEveryUnitInStock(*allocated ? *allocated : shown);
        StockUiHooks::CallRefreshStockBrowser();
        if (QWidget *frame = parentWidget()) frame->raise();
    });
}

// Lists the units in stock again and recounts them from the grid. With no rows left it returns
// before the counting, so the count boxes stay as they were.
void StockItemListFrm::RefreshList()
{
    Guarded(FormName, QStringLiteral("RefreshList"), [&] {
        // Reset empties this box, so empty text means the window holds no line, and it closes.
        if (txtBatchCode->text().isEmpty()) {
            Forms::Unload(this);
            return;
        }
        const qint64 code = shownBatchCode();
        bindRows(StockItemEdit::LineUnitsInStock(code, IsAdmin || CanBookIn));
        // Renewed together with the rows, so the next Update compares against the units as they
        // are stored now and not as they were when the window opened.
        m_loadedUnits = StockItemEdit::LineUnitsAsFilled(code);
        const int rows = ItemListGrd->rowCount();
        if (rows < 1) return;
        int allocated = 0, faulty = 0, available = 0;
        // Counted by the recount's rules: a flag or condition in any letter case.
        for (int r = 0; r < rows; ++r) {
            // Each unit falls into one count, with allocated tested first. Of 5 units with 2
            // allocated, one of those also faulty, and 1 other faulty, the result is 2 allocated,
            // 1 faulty and 2 available.
            if (Db::Flag(ItemListGrd->item(r, 7)->text())) ++allocated;
            else if (isFaulty(ItemListGrd->item(r, 5)->text())) ++faulty;
            else ++available;
        }
        txtAllocated->setText(QString::number(allocated));
        txtQuantityavailable->setText(QString::number(available));
        txtFaulty->setText(QString::number(faulty));
    });
}

// Passes true where RefreshList passes the user's rights, so the list after adding to an order
// does not depend on who is logged in.
void StockItemListFrm::ListEveryUnitInStock(qint64 batchCode)
{
    bindRows(StockItemEdit::LineUnitsInStock(batchCode, true));
    if (ItemListGrd->width() > 0) OstrevanBas::SetColWidths(ItemListGrd, 1, 0.05f, 0, 0.0f, 0);
}

void StockItemListFrm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The widths are worked out again whenever the window changes size; a grid that has no width
    // yet is skipped.
    if (ItemListGrd->width() > 0) OstrevanBas::SetColWidths(ItemListGrd, 1, 0.05f, 0, 0.0f, 0);
}

void StockItemListFrm::cbtClose_Click()
{
    Guarded(FormName, QStringLiteral("cbtClose"), [&] { Forms::Unload(this); });
}

// Unticking disables the level box but keeps its text, so ticking again brings the same number
// back.
void StockItemListFrm::chkReorder_Click()
{
    txtReorder->setEnabled(chkReorder->isChecked());
}

// The sorted column and direction live in members between clicks, and Reset clears them, so a
// newly filled list starts without a sort.
void StockItemListFrm::ItemListGrd_HeaderClick(int column)
{
    Guarded(FormName, QStringLiteral("ItemListGrd"), [&] {
        OstrevanBas::WindowLock freeze(this);
        OstrevanBas::SortGrid(ItemListGrd, column, m_sortColumn, m_ascending);
    });
}

// The specification box shows the line's text after filling and the clicked unit's own text from
// here on.
void StockItemListFrm::showUnitText(const QVariantMap &unit)
{
    txtModelSpecification->setPlainText(CellText(unit.value(QStringLiteral("Specification")), true));
    txtFault->setPlainText(CellText(unit.value(QStringLiteral("Fault_Report")), true));
}

// Looks for the unit in stock first. A miss turns releaseCheck on, and the unit is then looked up
// among the released ones in the same click.
void StockItemListFrm::ItemListGrd_Click(int row)
{
    Guarded(FormName, QStringLiteral("ItemListGrd"), [&] {
        if (row < 0 || row >= ItemListGrd->rowCount()) return;
        const QString barcode = ItemListGrd->item(row, 1)->text();
        if (const auto unit = StockItemEdit::StockUnit(barcode)) showUnitText(*unit);
        else releaseCheck = true;
        // Also true for a list filled with released units. If the barcode is found in both places,
        // the released unit's texts are the ones left showing.
        if (releaseCheck)
            if (const auto unit = StockItemEdit::ReleasedUnit(barcode)) showUnitText(*unit);
    });
}

// Fills the unit window while it is hidden and shows it when complete. Qt reports the first click
// of a double click before this, so ItemListGrd_Click has already run and may have switched
// releaseCheck for this unit.
void StockItemListFrm::ItemListGrd_DblClick(int row)
{
    Guarded(FormName, QStringLiteral("ItemListGrd"), [&] {
        if (row < 0 || row >= ItemListGrd->rowCount()) return;
        const QString barcode = ItemListGrd->item(row, 1)->text().trimmed();
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        const auto unit = releaseCheck ? StockItemEdit::ReleasedUnit(barcode) : StockItemEdit::StockUnit(barcode);
        if (!unit) return;
        StockItemFrm *w = LoadUnitWindowForFill();
        const int despatchNo = w->FillFromUnit(*unit, releaseCheck);
        // FillFromUnit returns 0 when the unit has no despatch number, and then there is no date
        // to fetch.
        if (despatchNo != 0) w->GetDespatchDate(despatchNo);
        const bool found = w->FillPurchaseDetails();
        // Ends the hourglass before the message box, which waits for the user. A missing purchase
        // order is reported, but the unit window still opens.
        wait.reset();
        if (!found)
            Seams::MsgBox(QStringLiteral("Purchase Order could not located."), Seams::Icon::Exclamation);
        ShowUnitWindow(w);
    });
}

// Opens the add-unit window with this batch's details copied into its labels, then closes the
// list. If the batch cannot be read, the window still opens, with its labels as they were loaded.
void StockItemListFrm::cbtAddItem_Click()
{
    Guarded(FormName, QStringLiteral("cbtAddItem"), [&] {
        if (!CanBookIn && !IsAdmin) {
            Seams::MsgBox(QStringLiteral("You do not have privileges to add stock"), Seams::Icon::Information,
                          Seams::Buttons::OK, QStringLiteral("Access Restricted"));
            return;
        }
        const auto line = StockItemEdit::StockBatchRow(shownBatchCode());
        frmAnotherModel *add = LoadAddUnitWindowForFill();
        if (line) {
            OstrevanBas::WindowLock freeze(add);
            auto set = [&](QLabel *l, const char *c) {
                const QVariant v = line->value(QString::fromLatin1(c));
                // A null column leaves the label with the text it had when the window was loaded.
                if (!v.isNull()) l->setText(v.toString());
            };
            auto money = [&](QLabel *l, const char *c) {
                const QVariant v = line->value(QString::fromLatin1(c));
                if (!v.isNull()) l->setText(MoneyBoxText(v));
            };
            set(add->lblBatch, "Batch_Code");
            set(add->lblSpec, "Model_Specification");
            set(add->lblCategory, "Category");
            set(add->lblSubCategory, "Sub_Category");
            set(add->lblPartNumber, "Part_Number");
            money(add->lblCost, "Cost_Price");
            money(add->lblSales, "Sales_Price");
            add->lblEngineer->setText(CurrentUser);
            set(add->lblManufacturer, "Manufacturer");
            set(add->lblModelName, "Model_Name");
            set(add->lblPONo, "PO_No");
            set(add->lblSupplier, "Supplier");
            add->lblstatus->setText(QStringLiteral("In Stock"));
            set(add->lblStockCode, "Stock_Code");
        }
        // Reads the number back from the label set above. Blank or non-numeric text becomes order
        // 0, and when no order is found the date label is left alone.
        if (const auto po = StockItemEdit::PurchaseOrder(add->lblPONo->text().trimmed().toInt()))
            add->lblDate->setText(Dates::ShowDate(po->value(QStringLiteral("Delivery_Date"))));
        Forms::ShowChild(add);
        // Comes last because nothing after it needs this window any more.
        Forms::Unload(this);
    });
}

// Checks the entries, asks how far the change should reach, saves, and then brings the window into
// line with the outcome. The checks come first because boxEdits would silently turn bad numbers
// into zeros.
void StockItemListFrm::cbtUpdate_Click()
{
    Guarded(FormName, QStringLiteral("cbtUpdate"), [&] {
        if (!IsAdmin) return;
        // Returns nothing, so each check below can report the problem and leave the handler in a
        // single return statement.
        auto refuse = [](QLineEdit *box, const QString &reason) {
            Seams::MsgBox(reason + QStringLiteral("\nNo changes recorded"));
            box->setText(QStringLiteral("0.00"));
        };
        if (txtCostPrice->text().isEmpty()) return refuse(txtCostPrice, QStringLiteral("Cost Price is empty!"));
        if (!MoneyEntry(txtCostPrice->text())) return refuse(txtCostPrice, QStringLiteral("Cost Price is not a number!"));
        if (txtSalesPrice->text().isEmpty()) return refuse(txtSalesPrice, QStringLiteral("Sales Price is empty!"));
        if (!MoneyEntry(txtSalesPrice->text())) return refuse(txtSalesPrice, QStringLiteral("Sales Price is not a number!"));
        // The level matters only while Re-Order is ticked. An empty box passes and is saved as 0,
        // "5" is saved as 5, and "2.5" or "12a" is refused.
        if (chkReorder->isChecked() && !txtReorder->text().trimmed().isEmpty()) {
            bool ok = false;
            txtReorder->text().trimmed().toInt(&ok);
            if (!ok) {
                Seams::MsgBox(QStringLiteral("Re-Order level is not a whole number!\nNo changes recorded"));
                return;
            }
        }
        qint64 code = 0;
        if (!lineCode(code)) return;
        // Filled from no line it can name: the line as stored first, for the user to change.
        if (m_loaded.isEmpty()) {
            if (const auto line = StockItemEdit::StockBatchRow(code)) {
                Reset();
                FillFromLine(*line, std::nullopt);
                return;
            }
        }
        // Answering No does not cancel: the save still runs, with allUnits false.
        const bool allUnits = Seams::MsgBox(QStringLiteral("Do you wish to set the changes for all items in this Batch?"),
                                            Seams::Icon::None, Seams::Buttons::YesNo) == Seams::Answer::Yes;
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        // Gets both the state as loaded and the boxes as they are now, along with the units as
        // they were listed, so what the user changed can be told apart from what was already
        // there.
        const Outcome saved = StockItemEdit::SaveLineEdits(code, m_loaded, boxEdits(), m_loadedUnits, allUnits, IsAdmin);
        wait.reset();
        if (saved.kind == Outcome::Kind::NotFound) {
            Seams::MsgBox(QStringLiteral("Batch was not found!"), Seams::Icon::Stop);
        } else if (saved.number == WriteBack::ChangedElsewhere) {
            // The boxes stay as typed: the user opens the line again to see the other change.
            Report(saved);
            return;
        } else if (!saved) {
            Report(saved);
            // Nothing was saved: the list shows the line as the file keeps it.
            if (const auto line = StockItemEdit::StockBatchRow(code)) {
                // Reset comes first so that columns which are null in the stored line do not keep
                // the rejected entries.
                Reset();
                FillFromLine(*line, std::nullopt);
                return;
            }
        } else {
            Report(saved);
            if (const auto line = StockItemEdit::StockBatchRow(code)) showStoredLine(*line);
        }
        // Reached after a successful save, when the batch was not found, and when a failed save is
        // followed by a line that cannot be read. The other outcomes have returned by now.
        RefreshList();
    });
}

// Removes the batch's units once the held-unit check has passed and the user has confirmed.
// Leaving early keeps the window open, while success refreshes the stock browser and closes it.
void StockItemListFrm::cbtRemove_Click()
{
    const bool ok = Guarded(FormName, QStringLiteral("cbtRemove"), [&] {
        if (!IsAdmin) return;
        qint64 code = 0;
        if (!lineCode(code)) return;
        // Looked at first: nothing is asked about units an order or a return still holds.
        if (const auto kept = Stock::WhyLineKept(code, Stock::LineRemoval::Units)) {
            Report(*kept);
            return;
        }
        if (Seams::MsgBox(QStringLiteral("This will remove all items under this Stock Batch.\n"
                                         "This action is irreversible.\nDo you wish to continue?"),
                          Seams::Icon::None, Seams::Buttons::YesNo,
                          QStringLiteral("Confirm Delete")) != Seams::Answer::Yes)
            return;
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        const Outcome removed = StockItemEdit::RemoveAllUnits(code);
        // The hourglass ends here so that it does not stay up behind the messages that follow.
        wait.reset();
        if (!removed) {
            Report(removed);
            return;
        }
        Seams::MsgBox(QStringLiteral("Successfully deleted"));
        StockUiHooks::CallRefreshStockBrowser();
        Forms::Unload(this);
    });
    // Closes the window when Guarded reports failure. The result is held in a local, so this test
    // reads no member of a window the body may already have unloaded.
    if (!ok) Forms::Unload(this);
}

namespace {

// Hides the list while it is refilled; closes it when the line is missing or the
// filling fails.
bool showLineUnits(qint64 batchCode, const std::optional<UnitsOpening> &opening)
{
    // Must be asked before Load, which would make the window exist either way. A new window has
    // just been reset by its constructor, so only one that was already open needs a Reset.
    const bool fresh = !Forms::Find(FormName);
    auto *list = Forms::Load<StockItemListFrm>(FormName);
    if (!fresh) list->Reset();
    // Hidden only when an opening is given. Without one, a list that is already open stays visible
    // while it is refilled.
    if (QWidget *frame = list->parentWidget(); frame && opening) frame->hide();
    try {
        const auto line = StockItemEdit::StockBatchRow(batchCode);
        if (!line) {
            Seams::MsgBox(QStringLiteral("There are no units available"), Seams::Icon::Exclamation,
                          Seams::Buttons::OK, QStringLiteral("Stock Check"));
            Forms::Unload(list);
            return false;
        }
        list->FillFromLine(*line, opening);
    } catch (...) {
        // Closes the half-filled list and passes the exception on, so the caller still learns of
        // the failure.
        Forms::Unload(list);
        throw;
    }
    Forms::ShowChild(list);
    return true;
}

} // namespace

// opened starts as false and is set only when the filling finishes, so a failure caught by Guarded
// is returned as not opened.
bool OpenUnitsList(qint64 batchCode)
{
    bool opened = false;
    Guarded(FormName, QStringLiteral("OpenUnitsList"), [&] { opened = showLineUnits(batchCode, std::nullopt); });
    return opened;
}

// Runs without Guarded, so an exception from the filling reaches the caller once the list has been
// closed.
bool OpenUnitsList(qint64 batchCode, const UnitsOpening &opening) { return showLineUnits(batchCode, opening); }
