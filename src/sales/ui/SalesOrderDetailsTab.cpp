/*
 * Builds the page with the order's header, lines and totals, and holds the order window's code
 * that loads an order and edits its lines. SalesOrderView brings the stored totals up to date,
 * reads the order's row into the boxes of both tabs, and has SetSOItems load the lines into the
 * grid and, keyed by barcode, into m_loadedLines. Price, specification and supplier edits send
 * that loaded copy of the line along with the new value. Prices and specifications are typed into
 * two line edits that float over the grid, whose "row" property names the line being edited, or -1
 * for none.
 */
#include "sales/ui/SalesOrderFrm.h"

#include "sales/ui/SalesOrderParts.h"
#include "sales/ui/SalesOrderTabs.h"
#include "sales/OrderEntry.h"
#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Helpers.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/ItemCheck.h"
#include "core/ui/Openers.h"
#include "stock/QuantityLine.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;
using namespace SalesOrderUi;

namespace {

QString MoneyOrZero(const QVariant &v)
{
    // Null, empty and blank values all become "0.00", so the carriage boxes always hold an amount.
    return Text(v).trimmed().isEmpty() ? QStringLiteral("0.00") : FormatMoney(Currency::fromVariant(v));
}

// The supplier box of a line: a list of the suppliers' names that stores a choice only
// when one is made (never a partly typed text).
class SupplierDelegate : public QStyledItemDelegate {
public:
    // The form is both the Qt parent, which deletes the delegate, and the receiver of the choice.
    explicit SupplierDelegate(SalesOrderFrm *form) : QStyledItemDelegate(form), m_form(form) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CombSupplier"));
        SetComboDropWidth(box, 200);
        for (int r = 0; r < ContactList.rowCount(); ++r)
            if (ContactList.text(0, r) == QLatin1String("Supplier")) box->addItem(ContactList.text(1, r), ContactList.text(2, r));
        const int row = index.row();
        // The activated signal comes only from a choice by the user, so setting the current entry
        // in setEditorData stores nothing.
        QObject::connect(box, &QComboBox::activated, box, [this, box, row](int i) {
            const QString name = box->itemText(i);
            // Queued, so that the handler runs after the box has finished its own signal; by then
            // the editor may be gone, which is why row and name are copied. With the form as
            // context, the call is dropped if the form is destroyed first.
            QMetaObject::invokeMethod(m_form, [form = m_form, row, name] { form->CombSupplier_Chosen(row, name); },
                                      Qt::QueuedConnection);
        });
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        const QString supplier = index.data().toString().trimmed();
        // The cell holds an account number, so the entry is looked up by its data. An empty or
        // unknown number gives -1, which selects nothing.
        box->setCurrentIndex(supplier.isEmpty() ? -1 : box->findData(supplier));
    }
    // Left empty because the base class would write the box's text, a supplier's name, into a cell
    // that holds the account number. CombSupplier_Chosen updates the cell instead, once the choice
    // is stored.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    SalesOrderFrm *m_form;
};

} // namespace

// The "Order Details" tab: the header, the lines with their notes, the totals and the
// order's buttons.
SalesOrderDetailsTab::SalesOrderDetailsTab(SalesOrderFrm *owner, QWidget *parent) : QWidget(parent)
{
    QWidget *p = this;
    auto *v = new QVBoxLayout(p);
    auto *head = new QGridLayout();
    txtSODate = line(p, QStringLiteral("txtSODate"), true);
    txtSalesPerson = line(p, QStringLiteral("txtSalesPerson"), true);
    txtSalesOrderNo = line(p, QStringLiteral("txtSalesOrderNo"), true);
    txtCustomer = line(p, QStringLiteral("txtCustomer"), true);
    head->addWidget(new QLabel(QStringLiteral("Date:"), p), 0, 0);
    head->addWidget(txtSODate, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Sales Person:"), p), 0, 2);
    head->addWidget(txtSalesPerson, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("Sales Order No:"), p), 0, 4);
    head->addWidget(txtSalesOrderNo, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("Customer A/C No:"), p), 1, 0);
    v->addLayout(head);
    salesItemsGrd = Named<QTableWidget>(p, QStringLiteral("salesItemsGrd"));
    salesItemsGrd->setColumnCount(Sales::OrderItemColumns().size());
    salesItemsGrd->setHorizontalHeaderLabels(Sales::OrderItemColumns());
    salesItemsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    salesItemsGrd->setSelectionMode(QAbstractItemView::ContiguousSelection);
    salesItemsGrd->verticalHeader()->hide();
    // Moving to a cell opens its editor at once, but only where the item is editable; SetSOItems
    // leaves that flag on supplier cells alone.
    salesItemsGrd->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::CurrentChanged);
    salesItemsGrd->setItemDelegateForColumn(SupplierColumn, new SupplierDelegate(owner));
    v->addWidget(salesItemsGrd, 1);
    // Both editors are children of the viewport, because visualItemRect gives positions in
    // viewport coordinates and movetextbox uses them unchanged.
    txtCell = line(salesItemsGrd->viewport(), QStringLiteral("txtCell"));
    txtCell->setAlignment(Qt::AlignRight);
    txtSpecCell = line(salesItemsGrd->viewport(), QStringLiteral("txtSpecCell"));
    for (QLineEdit *e : {txtCell, txtSpecCell}) {
        e->setFrame(false);
        // No line is being edited yet. The update functions return on -1, and movetextbox finds
        // nothing to store.
        e->setProperty("row", -1);
        e->hide();
    }
    auto *items = new QHBoxLayout();
    lblItems = Named<QLabel>(p, QStringLiteral("lblItems"));
    addItemCbt = button(p, QStringLiteral("addItemCbt"), QStringLiteral("Add Item"));
    cbtScan = button(p, QStringLiteral("cbtScan"), QStringLiteral("Scan Item"));
    cbtNewItem = button(p, QStringLiteral("cbtNewItem"), QStringLiteral("New Item"));
    cbtDelItem = button(p, QStringLiteral("cbtDelItem"), QStringLiteral("Delete Item"));
    items->addWidget(lblItems);
    for (QPushButton *b : {addItemCbt, cbtScan, cbtNewItem, cbtDelItem}) items->addWidget(b);
    items->addStretch();
    v->addLayout(items);
    auto *notes = new QHBoxLayout();
    txtItemNotes = Named<QPlainTextEdit>(p, QStringLiteral("txtItemNotes"));
    txtItemNotes->setMaximumHeight(50);
    cbtUpdateNotes = button(p, QStringLiteral("cbtUpdateNotes"), QStringLiteral("Update"));
    notes->addWidget(new QLabel(QStringLiteral("Individual Item Notes:"), p));
    notes->addWidget(txtItemNotes, 1);
    notes->addWidget(cbtUpdateNotes);
    v->addLayout(notes);
    buildTotals(p, v);
    auto *buttons = new QHBoxLayout();
    cbtCloseOrder = button(p, QStringLiteral("cbtClose(0)"), QStringLiteral("Close"));
    cbtCancelSO = button(p, QStringLiteral("cbtCancelSO"), QStringLiteral("Cancel Order"));
    cbtNewCust = button(p, QStringLiteral("cbtNewCust"), QStringLiteral("New Customer"));
    cbtPrint = button(p, QStringLiteral("cbtPrint"), QStringLiteral("Pro Forma"));
    cbtSave = button(p, QStringLiteral("cbtSave"), QStringLiteral("Save"));
    cbtDespatch = button(p, QStringLiteral("cbtDespatch"), QStringLiteral("Despatch"));
    cbtRecalc = button(p, QStringLiteral("cbtRecalc"), QStringLiteral("Recalculate"));
    for (QPushButton *b : {cbtCloseOrder, cbtCancelSO, cbtNewCust, cbtPrint, cbtSave, cbtDespatch, cbtRecalc})
        buttons->addWidget(b);
    v->addLayout(buttons);
    txtCustomerNo1 = line(p, QStringLiteral("txtCustomerNo1(0)"), true);
    findCustCbt = button(p, QStringLiteral("findCustCbt(0)"), QStringLiteral("..."));
    // Like its twin on the customer tab, the list gets no place in the layout and is laid over the
    // page when it opens.
    custLst = Named<QListWidget>(p, QStringLiteral("custLst(0)"));
    head->addWidget(txtCustomerNo1, 1, 1);
    head->addWidget(findCustCbt, 1, 2);
    head->addWidget(txtCustomer, 1, 3, 1, 3);
}

void SalesOrderFrm::SalesOrderView()
{
    // The steps depend on each other: the row fills the boxes, the payment type then decides about
    // the card frame, and the totals come last. Many boxes are written only when their column has
    // a value, so a box whose column is null keeps the text it had before the call.
    Guarded(Module, QStringLiteral("SalesOrderView"), [&] {
        HourGlass wait;
        m_orderSaved = true;
        m_orderCurrency.clear();
        // The stored totals brought up to date first (a missing tax code becomes "T1"),
        // so that the row read is what the boxes show.
        Sales::RecomputeTotals(currentSONum, Sales::OrderCharges{});
        const auto found = Sales::OrderRow(currentSONum);
        // The order may have been removed since it was listed, so the list is refreshed and the
        // boxes are left alone.
        if (!found) {
            Seams::MsgBox(QStringLiteral("This record does not exist!"));
            SetSOList();
            return;
        }
        const QVariantMap &row = *found;
        auto v = [&](const char *c) { return row.value(QString::fromLatin1(c)); };
        auto has = [&](const char *c) { return !v(c).isNull(); };
        if (has("Order_Date")) m_details->txtSODate->setText(Dates::ShowDateTime(v("Order_Date")));
        if (has("Surcharge")) {
            // The percent is looked at only when a surcharge amount is stored.
            m_details->txtSurcharge->setText(Text(v("Surcharge")));
            if (has("Surcharge_Percent")) m_details->txtSurchargePercent->setText(Text(v("Surcharge_Percent")));
        }
        m_details->txtCarriageNet->setText(MoneyOrZero(v("Carriage_Net")));
        m_details->txtCarriageVAT->setText(MoneyOrZero(v("Carriage_Tax")));
        const QString customer = Text(v("Customer_No")).trimmed();
        for (QLineEdit *e : txtCustomerNo1) e->setText(customer);
        m_details->txtGross->setText(Text(v("Gross")).isEmpty() ? QStringLiteral("0.00") : Text(v("Gross")));
        const QString payment = Text(v("Payment_Type")).trimmed().toUpper();
        QString card;
        // Card columns are read only for a payment type that contains CARD; otherwise card stays
        // empty.
        if (payment.contains(QLatin1String("CARD"))) {
            if (has("Card_Type")) m_customer->cboCardType->setEditText(Text(v("Card_Type")));
            card = Text(v("Card_Details")).trimmed();
            if (has("Card_Holder")) m_customer->txtCardHolder->setText(Text(v("Card_Holder")).trimmed());
            if (has("Issue_No")) m_customer->txtSwitch->setText(Text(v("Issue_No")));
            // The code is not read from the order, so one typed for an earlier order is removed.
            m_customer->txtSecurityCode->clear();
            if (has("Valid_Date")) m_customer->txtValid->setText(Text(v("Valid_Date")));
            if (has("Expire_Date")) m_customer->txtExpires->setText(Text(v("Expire_Date")));
            if (has("Issuing_Bank")) m_customer->txtIssuingBank->setText(Text(v("Issuing_Bank")));
        }
        m_details->txtSalesOrderNo->setText(Text(v("Sales_Order_No")));
        if (has("Ref_No")) m_customer->txtSalesOrderNo2->setText(Text(v("Ref_No")));
        if (!Text(v("Delivery_Address")).trimmed().isEmpty()) m_customer->txtAddress2->setPlainText(Text(v("Delivery_Address")).trimmed());
        if (!Text(v("Sales_Person")).isEmpty()) m_details->txtSalesPerson->setText(Text(v("Sales_Person")).trimmed());
        if (!Text(v("Notes")).trimmed().isEmpty()) m_customer->txtNotes->setPlainText(Text(v("Notes")).trimmed());
        if (has("Currency")) m_orderCurrency = Text(v("Currency"));
        m_details->txtTotalsNet->setText(Text(v("Net")).isEmpty() ? QStringLiteral("0.00") : Text(v("Net")));
        m_details->txtTotalTax->setText(Text(v("Tax")).isEmpty() ? QStringLiteral("0.00") : Text(v("Tax")));
        // A missing code shows as "T1"; it reaches the row only with the totals.
        m_salesTaxCode = has("Tax_Code") ? Text(v("Tax_Code")).trimmed() : QStringLiteral("T1");
        m_carrTaxCode = has("CarrTax_Code") ? Text(v("CarrTax_Code")).trimmed() : QStringLiteral("T1");

        // The payment text was upper-cased above and the match is case-sensitive, so only list
        // entries in capitals are found. No match gives -1, which empties the editable box, and
        // the next line then shows the stored type as free text.
        const int match = m_customer->cboPaymentType->findText(payment, Qt::MatchExactly | Qt::MatchCaseSensitive);
        m_customer->cboPaymentType->setCurrentIndex(match);
        if (m_customer->cboPaymentType->currentText().isEmpty()) m_customer->cboPaymentType->setEditText(payment);
        if (payment.contains(QLatin1String("CARD"))) {
            m_customer->fraCard->setEnabled(true);
            if (!card.isEmpty()) m_customer->showCardNumber(card);
            // A credit card order whose percent box is empty, unreadable or zero takes the general
            // surcharge, provided the constant SURCHARGE exists. A box with 2.50 keeps it, and
            // "DEBIT CARD" does not come here.
            if (payment.contains(QLatin1String("CREDIT")) &&
                Currency::parse(m_details->txtSurchargePercent->text()).value_or(Currency()).isZero()) {
                if (FindGlobalConstant(QStringLiteral("SURCHARGE"))) m_details->txtSurchargePercent->setText(GetSurcharge());
            }
        } else {
            m_customer->fraCard->setEnabled(false);
            for (QLineEdit *e : m_customer->txtCardNo) e->clear();
        }
        if (!m_orderCurrency.isEmpty()) {
            // A currency that is not in the list leaves the present choice standing.
            const int c = m_details->cboCurrency->findText(m_orderCurrency, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (c >= 0) m_details->cboCurrency->setCurrentIndex(c);
        }
        // Copies, so that the second call still gets the order's carriage code even if filling the
        // first box changes the members.
        const QString salesCode = m_salesTaxCode, carrCode = m_carrTaxCode;
        selectTaxCode(m_details->cboSalesTax, salesCode, true);
        selectTaxCode(m_details->cboCarrTax, carrCode, false);
        // Reset after the card boxes were filled, so that Header() does not take the stored number
        // for one the user typed.
        m_cardTyped = false;
        SetSOItems();
        // The loaded state is recorded once the boxes and lines are filled, and before
        // AddItemValues works on the totals.
        markLoaded(row);
        AddItemValues();
    });
}

void SalesOrderFrm::SetSOItems()
{
    Guarded(Module, QStringLiteral("SetSOItems"), [&] {
        HourGlass wait;
        // The floating editors are placed over cells that are about to be replaced.
        m_details->txtCell->hide();
        m_details->txtSpecCell->hide();
        // No order number on show means no order is open. The value is negative because
        // custLst_DblClick and the purchasing link treat anything below 1 as no order.
        if (m_details->txtSalesOrderNo->text().isEmpty()) currentSONum = -1000;
        const QList<QVariantMap> rows = Sales::OrderItems(currentSONum);
        // The list fixes the column order, and other code relies on the positions: 1 is the
        // barcode, 4 the specification, 6 the price. Moving a column means changing those numbers
        // as well.
        const QStringList &cols = Sales::OrderItemColumns();
        // The status is read only when there are lines, and it serves to lock the supplier cells
        // of a completed order.
        const bool complete =
            !rows.isEmpty() && OrderStatus().compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0;
        // With sorting on, setting a cell in the sorted column could move the row halfway through,
        // and the rest of its cells would land on another line.
        m_details->salesItemsGrd->setSortingEnabled(false);
        m_details->salesItemsGrd->clearContents();
        m_details->salesItemsGrd->setRowCount(rows.size());
        m_loadedLines.clear();
        // The key is the trimmed barcode, the same form that loadedLine and CombSupplier_Chosen
        // look up. Were a barcode to occur twice, the later row would replace the earlier one.
        for (const QVariantMap &line : rows) m_loadedLines.insert(Text(line.value(QStringLiteral("Barcode_No"))).trimmed(), line);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < cols.size(); ++c) {
                QString text = Text(rows[r].value(cols[c]));
                // Columns 5 and 6 hold money and are shown formatted, so a price editor starts
                // from the formatted text and is compared with it.
                if (c == 5 || c == 6) text = FormatMoneyText(text);
                auto *item = new QTableWidgetItem(text);
                // Prices and specifications are not edited in the cell itself but through txtCell
                // and txtSpecCell, so their items stay read-only.
                if (c != SupplierColumn || complete) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                m_details->salesItemsGrd->setItem(r, c, item);
            }
        }
        m_details->lblItems->setText(rows.isEmpty() ? QString() : QStringLiteral("Items: %1").arg(rows.size()));
        ShareColumns(m_details->salesItemsGrd, 5, 0.45f, 1, 0.01f);
        if (!rows.isEmpty()) SetRowHeights(m_details->salesItemsGrd, 315);
    });
}

QString SalesOrderFrm::OrderStatus() const
{
    return Sales::StoredOrderStatus(currentSONum);
}

QStringList SalesOrderDetailsTab::selectedBarcodes() const
{
    QStringList out;
    // Rows whose first cell is empty are passed over; the barcode comes from column 1.
    for (int r : SelectedRows(salesItemsGrd))
        if (!Cell(salesItemsGrd, r, 0).isEmpty()) out << Cell(salesItemsGrd, r, 1).trimmed();
    return out;
}

void SalesOrderFrm::cbtDelItem_Click()
{
    Guarded(Module, QStringLiteral("cbtDelItem"), [&] {
        HourGlass wait;
        const QStringList barcodes = m_details->selectedBarcodes();
        Outcome out;
        if (!barcodes.isEmpty()) out = Sales::DeleteItems(currentSONum, barcodes, Charges());
        // The reload comes before the message and also after a failed deletion, so the user reads
        // the message with the stored lines in view.
        SetSOItems();
        AddItemValues();
        showAfter(out);
    });
}

void SalesOrderFrm::addItemCbt_Click()
{
    if (currentSONum == 0) return;
    // AddUnitToOrder in SalesAllocation.cpp accepts a unit only while this is set, so it has to be
    // raised before the stock window opens.
    BookForSalesOrder = true;
    // The stock window opens on the category named LAPTOPS, or on the first tab if there is none.
    int tab = 0;
    for (int i = 0; i < CategoryList.rowCount(); ++i)
        if (CategoryList.text(0, i) == QLatin1String("LAPTOPS")) tab = i;
    Openers::Open(QStringLiteral("Stock"), tab);
}

void SalesOrderFrm::cbtScan_Click()
{
    Guarded(Module, QStringLiteral("cbtScan"), [&] {
        const auto answer = Seams::InputBox(QStringLiteral("Scan or Type in Barcode, Serial No or Stockcode:"),
                                            QStringLiteral("Scan Item"), QStringLiteral("0"));
        // Cancelling, an empty answer and the preset "0" all mean that nothing was scanned.
        if (!answer || answer->isEmpty() || *answer == QLatin1String("0")) return;
        ItemCheck(*answer);
        SetSOItems();
        AddItemValues();
    });
}

void SalesOrderFrm::cbtNewItem_Click()
{
    // Purchasing reads this request through the link set in RegisterSalesOpeners, so it is raised
    // before the menu offers the booking windows.
    newSalesItem = true;
    BookForSalesOrder = true;
    QWidget *main = Forms::MdiArea() ? Forms::MdiArea()->window() : nullptr;
    // The menu belongs to the main window and is found by its object name; if either is absent,
    // nothing pops up.
    if (QMenu *menu = main ? main->findChild<QMenu *>(QStringLiteral("mnuBookStockPop")) : nullptr)
        Openers::PopupMenu(menu, QCursor::pos());
}

void SalesOrderFrm::salesItemsGrd_Click(int row, bool ctrl)
{
    Guarded(Module, QStringLiteral("salesItemsGrd_MouseDown"), [&] {
        if (row < 0) return;
        // Hiding leaves the "row" property and the text as they are, so a changed text left behind
        // is still stored when movetextbox next takes the box to another line.
        m_details->txtCell->hide();
        m_details->txtSpecCell->hide();
        // With Ctrl the click edits the specification in column 4; without it, the click shows the
        // unit's notes.
        if (ctrl) {
            movetextbox(m_details->txtSpecCell, row, 4);
            return;
        }
        const QString b = Cell(m_details->salesItemsGrd, row, 1).trimmed();
        if (b.isEmpty()) return;
        // The text, its barcode and the loaded value change together. If the unit is gone, the old
        // notes stay in the box and m_notesBarcode no longer equals the button's tag, which makes
        // cbtUpdateNotes_Click return.
        if (const auto notes = Sales::StoredUnitNotes(b)) {
            m_details->txtItemNotes->setPlainText(Text(*notes));
            m_notesBarcode = b;
            m_loadedNotes = *notes;
        }
        m_details->cbtUpdateNotes->setProperty("tag", b);
    });
}

void SalesOrderFrm::salesItemsGrd_DblClick(int row)
{
    Guarded(Module, QStringLiteral("SalesItemsGrd_DblClick"), [&] {
        if (row < 0) return;
        movetextbox(m_details->txtCell, row, 6);
    });
}

void SalesOrderFrm::movetextbox(QLineEdit *box, int row, int column)
{
    QTableWidgetItem *item = m_details->salesItemsGrd->item(row, column);
    if (!item) return;
    m_details->salesItemsGrd->setCurrentCell(row, column);
    const QRect rect = m_details->salesItemsGrd->visualItemRect(item);
    box->setGeometry(rect.adjusted(0, 0, -1, -1));
    const int tagRow = box->property("row").toInt();
    // Three cases follow. A box last used on row 2 and now wanted on row 5 stores the text of row
    // 2 if it changed, then opens on row 5. A box already open on row 5 closes and stores.
    // Otherwise the box opens with the cell's text.
    if (tagRow >= 0 && tagRow < m_details->salesItemsGrd->rowCount() && tagRow != row) {
        // Has to run before "row" is changed, since the update functions take the line from that
        // property. Comparing within the same column works because a box serves only one: txtCell
        // column 6, txtSpecCell column 4.
        if (box->text() != Cell(m_details->salesItemsGrd, tagRow, column)) storeCellEdit(box);
        // Storing can reload the grid, which deletes the items, so item may no longer be valid and
        // the cell is fetched again. The reload also hides the box, hence the full set-up below.
        QTableWidgetItem *now = m_details->salesItemsGrd->item(row, column);
        box->setText(now ? now->text() : QString());
        box->setProperty("row", row);
        box->show();
        box->raise();
        box->setFocus();
    } else if (box->isVisible()) {
        box->hide();
        // The comparison needs item while it still exists; after a store it must not be touched,
        // and the return sees to that.
        if (box->text() != item->text()) storeCellEdit(box);
        return;
    } else {
        box->setText(item->text());
        box->setProperty("row", row);
        box->show();
        box->raise();
        box->setFocus();
    }
    box->selectAll();
}

void SalesOrderFrm::storeCellEdit(QLineEdit *box)
{
    if (box == m_details->txtCell) UpdateItemPrice();
    else UpdateItemSpec();
}

void SalesOrderFrm::UpdateItemPrice()
{
    Guarded(Module, QStringLiteral("UpdateItemPrice"), [&] {
        const int row = m_details->txtCell->property("row").toInt();
        if (row < 0 || row >= m_details->salesItemsGrd->rowCount()) return;
        const QString typed = m_details->txtCell->text();
        // Text that is unchanged or not a price returns early and leaves the box and its row as
        // they are, so the user can correct it.
        if (Cell(m_details->salesItemsGrd, row, 6) == typed || !QuantityLine::IsPriceText(typed)) return;
        // The loaded line has to be taken before SetSOItems, which rebuilds m_loadedLines and may
        // change which line the row number means.
        const Outcome out = Sales::UpdateItemPrice(currentSONum, loadedLine(row), typed);
        m_details->txtCell->clear();
        m_details->txtCell->hide();
        // Marks the edit as finished; otherwise movetextbox would compare the emptied box with the
        // old row and try to store it.
        m_details->txtCell->setProperty("row", -1);
        // Also done after a failure, so the grid goes back to the stored price.
        SetSOItems();
        showAfter(out.text, out.title);
    });
}

void SalesOrderFrm::UpdateItemSpec()
{
    Guarded(Module, QStringLiteral("UpdateItemSpec"), [&] {
        const int row = m_details->txtSpecCell->property("row").toInt();
        if (row < 0 || row >= m_details->salesItemsGrd->rowCount()) return;
        // Unlike the price, the text has no required form; an emptied box is stored as an empty
        // specification.
        if (Cell(m_details->salesItemsGrd, row, 4) == m_details->txtSpecCell->text()) return;
        const Outcome out = Sales::UpdateItemSpec(currentSONum, loadedLine(row), m_details->txtSpecCell->text());
        m_details->txtSpecCell->clear();
        m_details->txtSpecCell->hide();
        m_details->txtSpecCell->setProperty("row", -1);
        SetSOItems();
        showAfter(out.text, out.title);
    });
}

QVariantMap SalesOrderFrm::loadedLine(int row) const
{
    const QString barcode = Cell(m_details->salesItemsGrd, row, 1).trimmed();
    // A barcode missing from the loaded lines gives a map with the barcode alone, so the update
    // call still knows which unit is meant.
    return m_loadedLines.value(barcode, {{QStringLiteral("Barcode_No"), barcode}});
}

void SalesOrderFrm::txtCell_Enter()
{
    UpdateItemPrice();
    // A new price changes the order's sums, so they are worked out again; the specification has no
    // such effect, and its Enter handler leaves this out.
    AddItemValues();
}

void SalesOrderFrm::txtSpecCell_Enter() { UpdateItemSpec(); }

void SalesOrderFrm::cbtUpdateNotes_Click()
{
    Guarded(Module, QStringLiteral("cbtUpdateNotes"), [&] {
        const QString b = m_details->cbtUpdateNotes->property("tag").toString();
        // Notes that were never shown (the unit had gone) are not written over.
        if (b.isEmpty() || b != m_notesBarcode) return;
        const Outcome out = Sales::UpdateItemNotes(currentSONum, b, m_loadedNotes, BoxText(m_details->txtItemNotes));
        // The stored notes are read back as the starting point for the next update, so a second
        // press compares with what the first one wrote. If the unit has gone meanwhile, the value
        // becomes an empty QVariant.
        if (out.ok()) m_loadedNotes = Sales::StoredUnitNotes(b).value_or(QVariant());
        showAfter(out.text, out.title);
    });
}

void SalesOrderFrm::CombSupplier_Chosen(int row, const QString &supplierName)
{
    Guarded(Module, QStringLiteral("CombSupplier_Click"), [&] {
        if (row < 0 || row >= m_details->salesItemsGrd->rowCount()) return;
        QString account;
        // Turns the chosen name back into an account number. The loop runs to the end, so with two
        // suppliers of one name the lower row counts, and an unknown name leaves the account
        // empty.
        for (int r = 0; r < ContactList.rowCount(); ++r)
            if (ContactList.text(0, r) == QLatin1String("Supplier") && !supplierName.isEmpty() &&
                ContactList.text(1, r) == supplierName)
                account = ContactList.text(2, r);
        const QString barcode = Cell(m_details->salesItemsGrd, row, 1).trimmed();
        const Outcome out = Sales::UpdateItemSupplier(currentSONum, loadedLine(row), account);
        // The grid is not reloaded here, so the cell and the loaded copy are both brought up to
        // date by hand; without the second, the next edit of this line would send the old supplier
        // along. After a failure the cell still shows the old account, because the delegate never
        // writes to it.
        if (out.ok()) {
            if (QTableWidgetItem *cell = m_details->salesItemsGrd->item(row, SupplierColumn)) cell->setText(account);
            if (m_loadedLines.contains(barcode)) m_loadedLines[barcode].insert(QStringLiteral("Supplier_No"), account);
        }
        showAfter(out.text, out.title);
    });
}
