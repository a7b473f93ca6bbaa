/*
 * Shows one returned unit in a window, lets its repair details be edited and saved, and offers the
 * four ways to dispose of it: repaired, restocked, despatched to the customer or sent to the
 * supplier. OpenItem reads the item's row first, then builds the window and fills it. Filling also
 * takes a snapshot of the row and boxes, which the save, repair and restock handlers hand over
 * with the current text. The database changes are made by the Returns functions, whose Outcome
 * decides whether the window stays open or closes through done.
 */
#include "returns/ui/retItemFrm.h"

#include "core/Handler.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/ItemCheck.h"
#include "returns/Disposals.h"
#include "returns/ui/ReturnDetailsFrm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace OstrevanBas;

namespace {

// Loading, unloading and error guarding all use this one name; OpenItem relies on it to find and
// remove an earlier window.
const QString FormName = QStringLiteral("retItemFrm");

// A disposal's refusal, or its note once done; a plain note is information.
void tell(const Outcome &o)
{
    // An outcome without text shows nothing. A success with text but no icon gets Information,
    // while a refusal without an icon keeps None.
    if (o.text.isEmpty()) return;
    const Seams::Icon icon = o.icon == Seams::Icon::None && o.ok() ? Seams::Icon::Information : o.icon;
    Seams::MsgBox(o.text, icon, Seams::Buttons::OK, o.title);
}

std::optional<QVariantMap> itemRow(qint64 returnNo, const QString &barcode)
{
    // Both keys must match, so the same barcode under another return is not picked up. The bound
    // values follow the placeholders, barcode first, which is the reverse of the parameters.
    return Db::FirstRow(QStringLiteral("SELECT * FROM returned_items WHERE Barcode_No = ? AND Return_No = ?"), {barcode, returnNo});
}

} // namespace

retItemFrm::retItemFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Returned Item"));
    auto *form = new QFormLayout;
    // Adds one labelled row, so the order of the calls is the order on screen. Locked boxes hold
    // the keys and status, which the user may read but not type over.
    auto add = [&](const char *label, bool locked = false) {
        auto *e = new QLineEdit(this);
        e->setReadOnly(locked);
        form->addRow(QString::fromLatin1(label), e);
        return e;
    };
    txtReturnNo = add("Return No:", true);
    txtCustnum = add("Customer A/C:");
    txtBarcodeNo = add("Barcode No:", true);
    txtStatus = add("Status:", true);
    txtLenofTime = add("Length Of Time:");
    txtCostofTime = add("Cost Of Time:");
    txtWarranty = add("Warranty:");
    txtPartsUsed = add("Parts Used:");
    txtCostofParts = add("Cost Of Parts:");
    txtLabour = add("Labour:");
    auto *buttons = new QVBoxLayout;
    auto button = [&](const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), this);
        buttons->addWidget(b);
        return b;
    };
    cbtClose = button("Close");
    cmdUpdate = button("Save");
    cmdUpdate->setDefault(true);
    cbtOpen = button("Open Item");
    cbtRestock = button("Repair and Restock");
    cbtRepair = button("Unit Repaired");
    cbtReturnCustomer = button("Despatch to Customer");
    cbtSupplier = button("Send to Supplier");
    buttons->addStretch();
    auto *lay = new QHBoxLayout(this);
    lay->addLayout(form, 1);
    lay->addLayout(buttons);

    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { Guarded(FormName, QStringLiteral("cmdUpdate"), [this] { cmdUpdate_Click(); }); });
    connect(cbtOpen, &QPushButton::clicked, this, [this] { ItemCheck(txtBarcodeNo->text()); });
    connect(cbtRepair, &QPushButton::clicked, this, [this] { Guarded(FormName, QStringLiteral("cbtRepair"), [this] { cbtRepair_Click(); }); });
    connect(cbtRestock, &QPushButton::clicked, this, [this] { Guarded(FormName, QStringLiteral("cbtRestock"), [this] { cbtRestock_Click(); }); });
    connect(cbtReturnCustomer, &QPushButton::clicked, this,
            [this] { Guarded(FormName, QStringLiteral("cbtReturnCustomer"), [this] { cbtReturnCustomer_Click(); }); });
    connect(cbtSupplier, &QPushButton::clicked, this, [this] { Guarded(FormName, QStringLiteral("cbtSupplier"), [this] { cbtSupplier_Click(); }); });
}

// Returns false, leaving any window already open untouched, when the return has no such barcode.
// The customer number comes from the caller, not from the item's row.
bool retItemFrm::OpenItem(qint64 returnNo, const QString &barcode, const QString &customerNo)
{
    const auto item = itemRow(returnNo, barcode);
    if (!item) {
        Seams::MsgBox(QStringLiteral("Item could not be found in Returned Items database!"), Seams::Icon::Stop);
        return false;
    }
    const bool complete = Db::Text(Db::Scalar(QStringLiteral("SELECT Status FROM return_s WHERE Return_No = ?"), {returnNo})) ==
                          QLatin1String("Complete");
    Forms::UnloadByName(FormName);
    auto *w = Forms::Load<retItemFrm>(FormName);
    w->txtBarcodeNo->setText(barcode);
    w->txtReturnNo->setText(QString::number(returnNo));
    w->fill(*item, customerNo.trimmed());
    // An item of a completed return can only be viewed: Close and Open Item stay, while saving and
    // the four disposals are hidden.
    for (QPushButton *b : {w->cbtRepair, w->cbtRestock, w->cbtReturnCustomer, w->cbtSupplier, w->cmdUpdate}) b->setVisible(!complete);
    ShowFixedSizeChild(w, true);
    return true;
}

void retItemFrm::fill(const QVariantMap &item, const QString &customerNo)
{
    auto text = [&](const char *c) { return Db::Text(item.value(QString::fromLatin1(c))); };
    txtCustnum->setText(customerNo);
    txtStatus->setText(text("Status").trimmed());
    txtLenofTime->setText(text("Length_Of_Time"));
    txtCostofTime->setText(text("Cost_Of_Time"));
    txtWarranty->setText(text("Warranty"));
    txtCostofParts->setText(text("Cost_Of_Parts"));
    txtPartsUsed->setText(text("Parts_Used"));
    txtLabour->setText(text("Labour"));
    // Must stay last: the snapshot is read back from the boxes, so it has to follow every setText
    // to hold the text the user starts from.
    m_loaded = {item, sheet()};
}

// The handlers take their keys from the two locked boxes, so OpenItem must set these; text that is
// not a number would give 0.
qint64 retItemFrm::returnNo() const { return txtReturnNo->text().toLongLong(); }
QString retItemFrm::barcode() const { return txtBarcodeNo->text().trimmed(); }

void retItemFrm::done(bool refreshReturn)
{
    if (refreshReturn)
        if (auto *r = Forms::Find<ReturnDetailsFrm>(QStringLiteral("ReturnDetailsFrm"))) r->RefreshLists();
    Forms::Unload(this);
}

// The values are matched by position and are all strings, so two swapped boxes would still compile
// and end up in the wrong fields. Cost of parts comes before parts used here, unlike on screen.
Returns::RepairSheet retItemFrm::sheet() const
{
    return Returns::RepairSheet{txtCustnum->text(), txtLenofTime->text(), txtCostofTime->text(), txtWarranty->text(),
                                txtCostofParts->text(), txtPartsUsed->text(), txtLabour->text()};
}

// A failed check carries a column name as its text, not a message for the user. "Cost_Of_Time"
// puts the cursor in that box; any other text leads to the cost of parts.
bool retItemFrm::sheetAccepted(const Outcome &checked)
{
    if (checked.ok()) return true;
    QLineEdit *box = checked.text == QLatin1String("Cost_Of_Time") ? txtCostofTime : txtCostofParts;
    Seams::MsgBox(QStringLiteral("Please input a number here!"), Seams::Icon::None, Seams::Buttons::OK, QStringLiteral("Info"));
    box->setFocus();
    box->selectAll();
    return false;
}

// True means the sheet was accepted. When the sheet itself fails its check, the outcome of the
// save picks the box to correct; other failures are reported. After a save the row is read again,
// and refilling renews the snapshot for the next save. The customer number is passed back in
// because fill does not take it from the row.
bool retItemFrm::cmdUpdate_Click()
{
    const Returns::RepairSheet s = sheet();
    const Outcome saved = Returns::SaveRepairSheet(returnNo(), barcode(), m_loaded, s);
    if (!Returns::CheckRepairSheet(s)) return sheetAccepted(saved);
    if (!saved) {
        Report(saved); // the boxes stay as typed
        return false;
    }
    // The sheet now shows what is stored, another workstation's changes with these.
    if (const auto item = itemRow(returnNo(), barcode())) fill(*item, s.customerNo);
    return true;
}

void retItemFrm::cbtRepair_Click()
{
    // The sheet is stored with the disposal; its refusal and the success are told after.
    const Returns::RepairSheet s = sheet();
    const Outcome o = Returns::UnitRepaired(returnNo(), barcode(), m_loaded, s);
    if (!o.ok()) return tell(o);
    // The disposal has already gone through, so the result is not used: a bad cost brings up the
    // prompt, but the window still closes.
    sheetAccepted(Returns::CheckRepairSheet(s));
    tell(o);
    done(true);
}

void retItemFrm::cbtRestock_Click()
{
    if (Seams::MsgBox(QStringLiteral("Do you wish to continue?\r\nThis item will be returned into Stock."), Seams::Icon::None,
                      Seams::Buttons::YesNo, QStringLiteral("Confirm Restock")) != Seams::Answer::Yes)
        return;
    const Returns::RepairSheet s = sheet();
    // A refusal is told and leaves the window open with the text as typed.
    const Outcome o = Returns::RepairAndRestock(returnNo(), barcode(), m_loaded, s);
    tell(o);
    if (!o.ok()) return;
    sheetAccepted(Returns::CheckRepairSheet(s));
    done(false);
}

void retItemFrm::cbtReturnCustomer_Click()
{
    // Answering No does not stop the despatch; it only passes raise as false.
    const bool raise = Seams::MsgBox(QStringLiteral("Do you wish to raise a Despatch note?\r\nThis item will be sent back to the customer."),
                                     Seams::Icon::None, Seams::Buttons::YesNo, QStringLiteral("Confirm Restock")) == Seams::Answer::Yes;
    // Cancelling the input box gives an empty location, and the call below is still made.
    const QString location = Seams::InputBox(QStringLiteral("Please set a Location for this item to await Despatch")).value_or(QString());
    const Outcome o = Returns::DespatchToCustomer(returnNo(), barcode(), location, raise, txtCustnum->text(), CurrentUser, Seams::Now());
    tell(o);
    if (o.ok()) done(true);
}

void retItemFrm::cbtSupplier_Click()
{
    if (Seams::MsgBox(QStringLiteral("Do you wish to continue?\r\nThis item will be marked returned to Supplier"), Seams::Icon::None,
                      Seams::Buttons::YesNo, QStringLiteral("Confirm Restock")) != Seams::Answer::Yes)
        return;
    // Only the keys are passed, so unlike repair and restock this step takes nothing from the
    // edited sheet.
    const Outcome o = Returns::SendToSupplier(returnNo(), barcode());
    tell(o);
    if (o.ok()) done(true);
}
