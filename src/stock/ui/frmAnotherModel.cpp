/*
 * Collects what is needed to add units to a stock line: labels carry the line's settings, filled
 * in by whoever opens the window, and the boxes take the unit's own. Both add buttons turn labels
 * and boxes into one Stock::NewUnitEntry and hand it to the stock code; a refusal can name a
 * field, which gets the focus while the window stays open. A single add then shows the new unit in
 * the unit window before unloading, whereas a multiple add runs behind a progress window and just
 * unloads.
 */
#include "stock/ui/frmAnotherModel.h"
#include "core/Twips.h"

#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/WindowEntries.h"
#include "stock/StockCount.h"
#include "stock/StockItemEdit.h"
#include "stock/UnitAdd.h"
#include "stock/UnitRelease.h"
#include "stock/ui/StockItemFrm.h"
#include "stock/ui/StockProgress.h"
#include "core/ui/StockUiHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <optional>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OstrevanBas;

namespace {

const QString FormName = QStringLiteral("frmAnotherModel");

// Holds a window (with its frame, so its close box too) disabled for the length of a
// run, so that a second click cannot re-enter it.
class DisabledWhileRunning {
public:
    // Disabling the parent frame disables the form inside it as well, so isEnabled() on the form
    // is false during the run. A form without a parent is disabled itself.
    explicit DisabledWhileRunning(QWidget *w) : m_w(w->parentWidget() ? w->parentWidget() : w) { m_w->setEnabled(false); }
    ~DisabledWhileRunning()
    {
        if (m_w) m_w->setEnabled(true);
    }
    DisabledWhileRunning(const DisabledWhileRunning &) = delete;
    DisabledWhileRunning &operator=(const DisabledWhileRunning &) = delete;

private:
    // Becomes null if the window is destroyed during the run, and the destructor then has nothing
    // to enable.
    QPointer<QWidget> m_w;
};

} // namespace

frmAnotherModel::frmAnotherModel(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Add Model"));
    StockUi::UseWindowFont(this);
    setFixedSize(OstrevanBas::px(8850), OstrevanBas::px(4335));

    auto *outer = new QVBoxLayout(this);
    auto *frames = new QHBoxLayout();
    auto *batch = StockUi::Named<QGroupBox>(this, "Frame2");
    batch->setTitle(QStringLiteral("Batch Settings:"));
    auto *bg = new QGridLayout(batch);
    // Makes one sunken label in the batch grid. Its object name matters beyond lookup: Reset
    // clears the labels that have one.
    auto label = [&](const char *name, int row, int col, int span = 1) {
        QLabel *l = StockUi::Named<QLabel>(batch, name);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bg->addWidget(l, row, col, 1, span);
        return l;
    };
    lblManufacturer = label("lblManufacturer", 0, 0);
    lblModelName = label("lblModelName", 0, 1);
    lblSpec = label("lblSpec", 1, 0, 2);
    lblSpec->setWordWrap(true);
    lblCategory = label("lblCategory", 2, 0);
    lblBatch = label("lblBatch", 2, 1);
    lblSupplier = label("lblSupplier", 3, 0);
    lblPONo = label("lblPONo", 3, 1);
    lblEngineer = label("lblEngineer", 4, 0);
    lblDate = label("lblDate", 4, 1);
    lblCost = label("lblCost", 5, 0);
    lblSales = label("lblSales", 5, 1);
    lblStockCode = label("lblStockCode", 6, 0);
    lblSubCategory = label("lblSubCategory", 6, 1);
    lblPartNumber = label("lblPartNumber", 7, 0);
    lblInterface = label("lblInterface", 7, 1);
    frames->addWidget(batch, 1);

    auto *unit = StockUi::Named<QGroupBox>(this, "Frame1");
    unit->setTitle(QStringLiteral("Unit Settings:"));
    auto *ug = new QGridLayout(unit);
    txtSerialNo = StockUi::Named<QLineEdit>(unit, "txtSerialNo");
    txtLocation = StockUi::Named<QLineEdit>(unit, "txtLocation");
    txtFault = StockUi::Named<QPlainTextEdit>(unit, "txtFault");
    // Three lines of the report at the window's font, more than the designed height
    // holds, taken from the rows' spacing below.
    txtFault->setFixedHeight(3 * txtFault->fontMetrics().lineSpacing() +
                             2 * int(txtFault->document()->documentMargin()) + 2 * txtFault->frameWidth());
    txtFault->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cboCondition = StockUi::Named<QComboBox>(unit, "cboCondition");
    cboGrade = StockUi::Named<QComboBox>(unit, "cboGrade");
    cboCondition->setEditable(true);
    cboGrade->setEditable(true);
    txtBattSerial = StockUi::Named<QLineEdit>(unit, "txtBattSerial");
    txtFddSerial = StockUi::Named<QLineEdit>(unit, "txtFddSerial");
    txtHddSerial = StockUi::Named<QLineEdit>(unit, "txtHddSerial");
    txtCdSerial = StockUi::Named<QLineEdit>(unit, "txtCdSerial");
    txtPsuSerial = StockUi::Named<QLineEdit>(unit, "txtPsuSerial");
    ug->addWidget(new QLabel(QStringLiteral("Serial No:")), 0, 0);
    ug->addWidget(new QLabel(QStringLiteral("Location:")), 0, 2);
    ug->addWidget(txtSerialNo, 1, 0, 1, 2);
    ug->addWidget(txtLocation, 1, 2, 1, 2);
    ug->addWidget(new QLabel(QStringLiteral("Engineer's Report:")), 2, 0);
    ug->addWidget(txtFault, 3, 0, 1, 4);
    ug->addWidget(new QLabel(QStringLiteral("Condition")), 4, 0);
    ug->addWidget(new QLabel(QStringLiteral("Grade")), 4, 2);
    ug->addWidget(cboCondition, 5, 0, 1, 2);
    ug->addWidget(cboGrade, 5, 2, 1, 2);
    // "Extra Fields:" stands beside "3:", above "1:" and "2:".
    ug->addWidget(new QLabel(QStringLiteral("Extra Fields:")), 6, 0, 1, 2);
    const QList<QLineEdit *> extras{txtBattSerial, txtFddSerial, txtHddSerial, txtCdSerial, txtPsuSerial};
    // The first two extras go under the heading in the left columns, the other three in the right
    // columns from the heading's row. So i = 0 and 1 give rows 7 and 8 in column 0, and i = 2, 3
    // and 4 give rows 6, 7 and 8 in column 2.
    for (int i = 0; i < extras.size(); ++i) {
        const int row = 6 + (i < 2 ? i + 1 : i - 2);
        const int col = i < 2 ? 0 : 2;
        ug->addWidget(new QLabel(QStringLiteral("%1:").arg(i + 1)), row, col);
        ug->addWidget(extras[i], row, col + 1);
    }
    frames->addWidget(unit, 1);
    ug->setVerticalSpacing(2);
    ug->setColumnStretch(1, 1);
    ug->setColumnStretch(3, 1);
    outer->addLayout(frames);

    auto *buttons = new QHBoxLayout();
    lblstatus = StockUi::Named<QLabel>(this, "lblstatus");
    lblstatus->setVisible(false);
    buttons->addWidget(lblstatus);
    buttons->addStretch();
    auto button = [&](const char *name, const QString &caption) {
        QPushButton *b = StockUi::Named<QPushButton>(this, name);
        b->setText(caption);
        b->setFixedSize(OstrevanBas::px(1215), OstrevanBas::px(375));
        buttons->addWidget(b);
        return b;
    };
    cbtCancel = button("cbtCancel", QStringLiteral("Cancel"));
    QFont bold = cbtCancel->font();
    bold.setBold(true);
    cbtCancel->setFont(bold);
    cbtMultiAdd = button("cbtMultiAdd", QStringLiteral("Multi Add"));
    cbtAdd = button("cbtAdd", QStringLiteral("Add"));
    outer->addLayout(buttons);

    connect(cbtCancel, &QPushButton::clicked, this, &frmAnotherModel::cbtCancel_Click);
    connect(cbtAdd, &QPushButton::clicked, this, &frmAnotherModel::cbtAdd_Click);
    connect(cbtMultiAdd, &QPushButton::clicked, this, &frmAnotherModel::cbtMultiAdd_Click);

    // Must come last: it walks the labels and writes to the boxes, which all have to exist by now.
    // It also fills the two combo lists for the first time.
    Reset();
}

void frmAnotherModel::PopCombos()
{
    StockUi::FillCombo(cboGrade, GradeList);
    StockUi::FillCombo(cboCondition, ConditionList);
}

void frmAnotherModel::Reset()
{
    // The fixed captions such as "Serial No:" are created without an object name, which is what
    // spares them here. A caption given a name would be blanked at the next reset.
    for (QLabel *l : findChildren<QLabel *>())
        if (!l->objectName().isEmpty()) l->clear();
    for (QLineEdit *e : {txtSerialNo, txtLocation, txtBattSerial, txtFddSerial, txtHddSerial, txtCdSerial,
                         txtPsuSerial})
        e->clear();
    txtFault->clear();
    PopCombos();
    cbtMultiAdd->setVisible(true);
    setEnabled(true);
}

// The one place where the window becomes an entry, so Add and Multi Add submit the same fields.
// Texts are passed as they stand, without trimming or conversion, and lblDate is not among them.
// The extras are positional: battery, FDD, HDD, CD and PSU boxes, in the order of their numbers 1
// to 5 on the window.
struct frmAnotherModel::EntryFields {
    static Stock::NewUnitEntry from(const frmAnotherModel &w)
    {
        Stock::NewUnitEntry e;
        e.batchCode = w.lblBatch->text();
        e.category = w.lblCategory->text();
        e.subCategory = w.lblSubCategory->text();
        e.manufacturer = w.lblManufacturer->text();
        e.modelName = w.lblModelName->text();
        e.specification = w.lblSpec->text();
        e.stockCode = w.lblStockCode->text();
        e.partNumber = w.lblPartNumber->text();
        e.interface_ = w.lblInterface->text();
        e.supplier = w.lblSupplier->text();
        e.poNo = w.lblPONo->text();
        e.engineer = w.lblEngineer->text();
        e.cost = w.lblCost->text();
        e.sales = w.lblSales->text();
        e.serialNo = w.txtSerialNo->text();
        e.location = w.txtLocation->text();
        e.fault = w.txtFault->toPlainText();
        e.condition = w.cboCondition->currentText();
        e.grade = w.cboGrade->currentText();
        e.extras = {w.txtBattSerial->text(), w.txtFddSerial->text(), w.txtHddSerial->text(), w.txtCdSerial->text(),
                    w.txtPsuSerial->text()};
        return e;
    }
};

// The field is the object name of a widget in this window, so renaming a box here breaks the link
// with the names the add reports. An empty or unknown name leaves the focus where it is. A line
// edit also gets its text selected, so that typing replaces the refused value.
void frmAnotherModel::focusRefused(const QString &field)
{
    if (field.isEmpty()) return;
    QWidget *w = findChild<QWidget *>(field);
    if (!w) return;
    w->setFocus();
    if (auto *e = qobject_cast<QLineEdit *>(w)) e->selectAll();
}

void frmAnotherModel::cbtCancel_Click()
{
    Guarded(FormName, QStringLiteral("cbtCancel"), [&] { Forms::Unload(this); });
}

void frmAnotherModel::cbtAdd_Click()
{
    Guarded(FormName, QStringLiteral("cbtAdd"), [&] {
        const Stock::AddResult result = Stock::AddUnit(EntryFields::from(*this), OstrevanBas::DoubleLabelCarries);
        // A refusal leaves the window open with everything typed still in it, ready for another
        // try.
        if (!result.added) {
            focusRefused(result.refusedField);
            return;
        }
        showNewUnit(result.barcode, result.unitId);
        // Unloading has to follow showNewUnit, which still reads this window's labels and boxes
        // and its frame's position.
        Forms::Unload(this);
    });
}

// Fills the unit window in two passes: first the texts copied from this window, then the stored
// row on top of them. Called after a successful add, with the barcode and id which that add
// returned.
void frmAnotherModel::showNewUnit(const QString &barcode, qint64 unitId)
{
    StockItemFrm *w = LoadUnitWindowForFill();
    OstrevanBas::WindowLock freeze(w);
    // The unit window takes the place of this one on screen. The move applies to the frames, so it
    // is skipped when either window has no parent.
    if (QWidget *frame = parentWidget()) {
        if (QWidget *target = w->parentWidget()) target->move(frame->pos());
    }
    w->dateTxt->setText(lblDate->text());
    w->poNumTxt->setText(lblPONo->text());
    w->supplierTxt->setText(lblSupplier->text());
    w->engineerLbl->setText(lblEngineer->text());
    w->categoryLbl->setText(lblCategory->text());
    w->manufacturerTxt->setText(lblManufacturer->text());
    w->modelTxt->setText(lblModelName->text());
    w->serialTxt->setText(txtSerialNo->text());
    w->specTxt->setPlainText(lblSpec->text());
    w->barcodeTxt->setText(barcode);
    w->locationTxt->setText(txtLocation->text());
    w->faultTxt->setPlainText(txtFault->toPlainText());
    w->costTxt->setText(lblCost->text());
    // Set as edit text and not by index, because both boxes here are editable and may hold a value
    // that is in neither list.
    w->gradeCbo->setEditText(cboGrade->currentText());
    w->conditionCbo->setEditText(cboCondition->currentText());
    w->txtBatchCode->setText(lblBatch->text());
    w->lblStatus->setText(QStringLiteral("In Stock"));
    w->txtBattSerial->setText(txtBattSerial->text());
    w->txtFDDSerial->setText(txtFddSerial->text());
    w->txtHDDSerial->setText(txtHddSerial->text());
    w->txtCDSerial->setText(txtCdSerial->text());
    w->txtPSUSerial->setText(txtPsuSerial->text());
    // The window shows the unit as stored (its sell price, its values as the add
    // wrote them), not only the boxes as typed.
    if (const auto row = StockItemEdit::StockUnitById(unitId)) w->FillFromUnit(*row, false);
    ShowUnitWindow(w);
}

void frmAnotherModel::cbtMultiAdd_Click()
{
    Guarded(FormName, QStringLiteral("cbtMultiAdd"), [&] {
        // Stops a second call made while a run is under way, when DisabledWhileRunning has the
        // window or its frame disabled.
        if (!isEnabled()) return;
        // Declared outside the block because it is read after the guards in there have ended.
        Stock::AddResult result;
        {
            // The block ends before the result is looked at, and its order matters: the progress
            // window closes first, then this guard enables the form again. Without that,
            // focusRefused would call setFocus on a disabled box, which Qt does not focus.
            DisabledWhileRunning disabled(this);
            StockUi::ProgressWindow progress;
            const QPointer<frmAnotherModel> self(this);
            // Each note is written to the serial box as the run goes on. The QPointer makes the
            // callback harmless once the form has been destroyed.
            const Stock::Progress report = progress.callbacks([self](const QString &serial) {
                if (self) self->txtSerialNo->setText(serial);
            });
            // The entry is a copy taken before the run starts, so the serials written into
            // txtSerialNo by the callback do not change what is being added.
            result = Stock::AddSeveralUnits(EntryFields::from(*this), report);
        }
        if (!result.added) {
            focusRefused(result.refusedField);
            return;
        }
        Forms::Unload(this);
    });
}

frmAnotherModel *LoadAddUnitWindowForFill()
{
    // Has to be asked before Load, after which the form would be found in either case. A new
    // window was already reset by its constructor, so only one that was open before is reset here,
    // losing whatever was typed in it.
    const bool fresh = !Forms::Find(FormName);
    auto *w = Forms::Load<frmAnotherModel>(FormName);
    if (!fresh) w->Reset();
    return w;
}
