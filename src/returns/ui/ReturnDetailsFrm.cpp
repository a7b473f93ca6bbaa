/*
 * Edits one return in a window: its header boxes, the grid of returned items and the buttons that
 * act on them. OpenReturn fills a fresh window from the stored row, NewReturn creates a return
 * first; both end in keepAsFilled, which records the row and the boxes as m_loaded. Save, Set and
 * the date correction hand m_loaded to Returns beside the new values, and a successful write then
 * moves m_loaded on. The hidden txtReturnNo carries the return number, which SetupForm copies to
 * m_returnNo.
 */
#include "returns/ui/ReturnDetailsFrm.h"
#include "core/Twips.h"

#include "data/Dates.h"
#include "core/Helpers.h"
#include "data/Database.h"
#include <QSqlError>
#include <cmath>
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Openers.h"
#include "returns/Returns.h"
#include "returns/ui/CreditNoteReports.h"
#include "returns/ui/retItemFrm.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;

namespace {

const QString FormName = QStringLiteral("ReturnDetailsFrm");
const QString NotesPlaceholder = QStringLiteral("(Click Save button after editing Notes)");

// Reads a whole number from a box, spaces around it allowed. Text such as 12a or an empty box
// gives 0, so a caller that must tell this from a typed 0 passes ok.
qint64 wholeNumber(const QString &t, bool *ok = nullptr)
{
    bool good = false;
    const qint64 n = t.trimmed().toLongLong(&good);
    if (ok) *ok = good;
    return good ? n : 0;
}

QLineEdit *box(QWidget *parent, const char *name, bool readOnly = true)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

// The fault report dialog: one box and OK, the only way out.
QString AskFaultReport(QWidget *parent)
{
    QDialog dlg(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlg.setObjectName(QStringLiteral("frmFault"));
    dlg.setWindowTitle(QStringLiteral("Fault Report"));
    auto *text = new QPlainTextEdit(&dlg);
    text->setObjectName(QStringLiteral("txtFaultReport"));
    auto *ok = new QPushButton(QStringLiteral("OK"), &dlg);
    ok->setObjectName(QStringLiteral("OKButton"));
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(text);
    lay->addWidget(ok, 0, Qt::AlignRight);
    dlg.resize(402, 213);
    QObject::connect(ok, &QPushButton::clicked, &dlg, [&] {
        if (text->toPlainText().isEmpty()) Seams::MsgBox(QStringLiteral("This machine will not be marked as Faulty"));
        dlg.accept();
    });
    dlg.exec();
    return text->toPlainText();
}

} // namespace

// Tests replace the dialog.
std::function<QString(QWidget *)> ReturnFaultReportDialog = &AskFaultReport;

ReturnDetailsFrm::ReturnDetailsFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Returns Record"));
    txtRMA = box(this, "txtRMA", false);
    cbtUpdate = new QPushButton(QStringLiteral("Set"), this);
    txtSalesPerson = box(this, "txtSalesPerson", false);
    txtCustomerNo = box(this, "txtCustomerNo");
    txtCustomer = box(this, "txtCustomer");
    cboCust = new QComboBox(this);
    txtReturnDate = box(this, "txtReturnDate");
    txtEngineer = box(this, "txtEngineer");
    txtInvoiceNo = box(this, "txtInvoiceNo");
    txtReturnNo = box(this, "txtReturnNo");
    // Hidden and in no layout: it holds the return number as text for SetupForm, Set, Print, the
    // date correction and a double click on an item.
    txtReturnNo->hide();
    txtRetAddress = new QPlainTextEdit(this);
    txtRetAddress->setToolTip(QStringLiteral("Please input your return address here."));
    txtFault = new QPlainTextEdit(this);
    txtFault->setReadOnly(true);
    txtNotes = new QPlainTextEdit(this);
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtSave = new QPushButton(QStringLiteral("Save"), this);
    cbtSave->setDefault(true);
    cbtScan = new QPushButton(QStringLiteral("Scan Barcode"), this);
    cbtCredit = new QPushButton(QStringLiteral("Credit"), this);
    cbtComplete = new QPushButton(QStringLiteral("Complete"), this);
    cmdPrint = new QPushButton(QStringLiteral("Print"), this);
    ItemsGrd = new QTableWidget(this);
    ItemsGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemsGrd->setSelectionMode(QAbstractItemView::SingleSelection);

    // Three rows of boxes, each under its caption. The customer's column is the widest,
    // for a name of thirty characters; the customer number's, of eight, the narrowest.
    auto *g = new QGridLayout;
    g->setVerticalSpacing(2);
    auto label = [this](const char *t) { return new QLabel(QString::fromLatin1(t), this); };
    // A logical row takes two grid rows, the caption above its box: row 2 puts the caption of
    // Notes in grid row 4 and the box in 5, which is why row 5 gets the stretch.
    auto place = [&](const char *caption, QWidget *w, int row, int col) {
        g->addWidget(label(caption), row * 2, col);
        g->addWidget(w, row * 2 + 1, col);
    };
    auto *rma = new QHBoxLayout;
    rma->addWidget(txtRMA, 1);
    rma->addWidget(cbtUpdate);
    g->addWidget(label("RMA No:"), 0, 0);
    g->addLayout(rma, 1, 0);
    place("Sales Person:", txtSalesPerson, 0, 1);
    place("Customer No:", txtCustomerNo, 0, 2);
    place("Customer:", txtCustomer, 0, 3);
    // Shares its cell with txtCustomer, so one of the two has to be hidden at a time.
    g->addWidget(cboCust, 1, 3);
    place("Return Date:", txtReturnDate, 1, 0);
    place("Engineer:", txtEngineer, 1, 1);
    place("Invoice No:", txtInvoiceNo, 1, 2);
    place("Return Address:", txtRetAddress, 2, 0);
    g->addWidget(label("Engineer Report:"), 4, 1);
    g->addWidget(txtFault, 5, 1, 1, 2);
    place("Notes:", txtNotes, 2, 3);
    g->setRowStretch(5, 1);
    const int shares[] = {3, 3, 2, 5};
    for (int c = 0; c < 4; ++c) g->setColumnStretch(c, shares[c]);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cbtClose, cbtSave, cbtScan, cbtCredit, cbtComplete, cmdPrint}) buttons->addWidget(b);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addLayout(g, 1);
    top->addLayout(buttons);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(ItemsGrd, 1);
    resize(OstrevanBas::px(11775), OstrevanBas::px(6585));

    txtCustomer->hide();
    cboCust->hide();
    cbtCredit->setEnabled(IsAdmin);
    loadCustomerCombo();
    txtNotes->installEventFilter(this);
    txtReturnDate->installEventFilter(this);

    // Wraps a member function so that it runs through Guarded under the form's name and the given
    // proc name. fn is captured by value, because the returned lambda outlives this constructor.
    auto guard = [this](const char *proc, auto fn) {
        return [this, proc, fn] { Guarded(FormName, QString::fromLatin1(proc), [&] { (this->*fn)(); }); };
    };
    connect(cbtScan, &QPushButton::clicked, this, guard("cbtScan", &ReturnDetailsFrm::cbtScan_Click));
    connect(cbtSave, &QPushButton::clicked, this, guard("cbtSave", &ReturnDetailsFrm::cbtSave_Click));
    connect(cbtUpdate, &QPushButton::clicked, this, guard("cbtUpdate", &ReturnDetailsFrm::cbtUpdate_Click));
    connect(cbtComplete, &QPushButton::clicked, this, guard("cbtComplete", &ReturnDetailsFrm::cbtComplete_Click));
    connect(cbtCredit, &QPushButton::clicked, this, guard("cbtCredit", &ReturnDetailsFrm::cbtCredit_Click));
    connect(cbtClose, &QPushButton::clicked, this, guard("cbtClose", &ReturnDetailsFrm::cbtClose_Click));
    connect(cmdPrint, &QPushButton::clicked, this, [this] { Openers::Open(QStringLiteral("Print Return"), wholeNumber(txtReturnNo->text())); });
    // activated comes when the user picks an entry, not when loadCustomerCombo fills the list, so
    // filling leaves the customer number alone.
    connect(cboCust, QOverload<int>::of(&QComboBox::activated), this, guard("cboCust", &ReturnDetailsFrm::cboCust_Click));
    connect(ItemsGrd->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        WindowLock lock(this);
        SortGrid(ItemsGrd, col, m_sortedCol, m_ascending);
    });
    connect(ItemsGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        Guarded(FormName, QStringLiteral("ItemsGrd"), [&] {
            // Column 2 is Barcode_No in the SELECT of RefreshLists, and the two must stay in step.
            // A cell without an item opens nothing.
            if (const QTableWidgetItem *cell = ItemsGrd->item(row, 2))
                retItemFrm::OpenItem(wholeNumber(txtReturnNo->text()), cell->text().trimmed(), txtCustomerNo->text());
        });
    });
    connect(ItemsGrd, &QTableWidget::cellClicked, this,
            [this](int row, int) { Guarded(FormName, QStringLiteral("ItemsGrd"), [&] { gridClicked(row); }); });
}

ReturnDetailsFrm *ReturnDetailsFrm::LoadFresh()
{
    // Closing the open window first keeps the boxes, hidden buttons and m_loaded of an earlier
    // return from carrying over.
    Forms::UnloadByName(FormName);
    return Forms::Load<ReturnDetailsFrm>(FormName);
}

ReturnDetailsFrm *ReturnDetailsFrm::NewReturn()
{
    ReturnDetailsFrm *w = LoadFresh();
    w->SetNewReturn();
    ShowFixedSizeChild(w, true);
    return w;
}

// Looks the row up before touching an open window, so an unknown number leaves that window as it
// was. Status is compared without regard to case, and the window is filled before it is shown.
bool ReturnDetailsFrm::OpenReturn(qint64 returnNo)
{
    const auto row = Returns::ReturnRow(returnNo);
    if (!row) {
        Seams::MsgBox(QStringLiteral("There is an error with this record. It does not seem to exist!"), Seams::Icon::Stop,
                      Seams::Buttons::OK, QStringLiteral("Invalid Record"));
        return false;
    }
    ReturnDetailsFrm *w = LoadFresh();
    w->fill(*row, Db::Text(row->value(QStringLiteral("Status"))).compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0);
    ShowFixedSizeChild(w, true);
    return true;
}

// Puts a stored row into the boxes; OpenReturn and a successful Save both come here. txtReturnNo
// must be set before SetupForm reads it, and m_returnNo before RefreshLists queries by it.
// keepAsFilled must come last, because it takes the boxes as they then stand for the unedited
// state.
void ReturnDetailsFrm::fill(const QVariantMap &row, bool complete)
{
    const QVariant customer = row.value(QStringLiteral("Customer_No"));
    if (customer.isNull()) {
        cboCust->show();
    } else {
        txtCustomerNo->setText(customer.toString().trimmed());
        showCustomerName(txtCustomerNo->text());
    }
    txtEngineer->setText(Db::Text(row.value(QStringLiteral("Engineer"))).trimmed());
    txtReturnDate->setText(Dates::ShowDateTime(row.value(QStringLiteral("Return_Date"))));
    txtRetAddress->setPlainText(Db::Text(row.value(QStringLiteral("return_address"))));
    const QString notes = Db::Text(row.value(QStringLiteral("Notes"))).trimmed();
    txtNotes->setPlainText(notes.isEmpty() ? NotesPlaceholder : notes);
    txtReturnNo->setText(row.value(QStringLiteral("Return_No")).toString());
    txtRMA->setText(Db::Text(row.value(QStringLiteral("RMA_No"))));
    txtInvoiceNo->setText(Db::Text(row.value(QStringLiteral("Invoice_No"))));
    SetupForm();
    // The working sales order is the stored one, so Save and Complete never lose it.
    m_salesOrderNo = row.value(QStringLiteral("Sales_Order_No")).toLongLong();
    // Replaces the Invoice_No put in above with the invoice found for the sales order, or empties
    // the box when there is none.
    GetInvoiceNo(m_salesOrderNo);
    const QVariant person = Db::Scalar(QStringLiteral("SELECT Sales_Person FROM sales_order WHERE Sales_Order_No = ?"), {m_salesOrderNo});
    txtSalesPerson->setText(Db::Text(person));
    // Hiding is one way: nothing in this class shows these buttons again, so the next return needs
    // the new window of LoadFresh.
    if (complete)
        for (QPushButton *b : {cbtComplete, cbtSave, cbtScan, cbtCredit, cbtUpdate}) {
            b->setEnabled(false);
            b->hide();
        }
    RefreshLists();
    keepAsFilled();
}

// Gives the boxes as typed, by position; five of the six values are text, so two swapped ones
// would still compile. An invoice box that holds no whole number gives no value rather than 0.
Returns::ReturnHeader ReturnDetailsFrm::header() const
{
    bool ok = false;
    const qint64 invoice = wholeNumber(txtInvoiceNo->text(), &ok);
    return {txtCustomerNo->text(), txtNotes->toPlainText(), txtRetAddress->toPlainText(), txtRMA->text(),
            txtReturnDate->text(), ok ? std::optional<qint64>(invoice) : std::nullopt};
}

// Pairs the stored row, read anew, with the boxes as they stand now. If the row is gone m_loaded
// stays empty, which keepStored tests for.
void ReturnDetailsFrm::keepAsFilled()
{
    m_loaded = {};
    if (const auto row = Returns::ReturnRow(m_returnNo)) m_loaded = {*row, header()};
}

// Brings m_loaded up to date for the columns just written and leaves the rest alone. If the user
// has typed new notes and then presses Set, the RMA number becomes the loaded value while the
// notes in the box still differ from the loaded ones, so they remain an unsaved edit. Taking the
// whole window with keepAsFilled would lose that difference.
void ReturnDetailsFrm::keepStored(const QStringList &columns)
{
    const auto row = Returns::ReturnRow(m_returnNo);
    if (!row || m_loaded.isEmpty()) return keepAsFilled();
    for (const QString &c : columns) m_loaded.row.insert(c, row->value(c));
    const Returns::ReturnHeader now = header();
    Returns::ReturnHeader &was = m_loaded.edits;
    if (columns.contains(QStringLiteral("Customer_No"))) was.customerNo = now.customerNo;
    if (columns.contains(QStringLiteral("RMA_No"))) was.rma = now.rma;
    if (columns.contains(QStringLiteral("Return_Date"))) was.returnDate = now.returnDate;
}

void ReturnDetailsFrm::loadCustomerCombo()
{
    cboCust->clear();
    // ContactList is read as text(column, row): column 0 tells customers from other contacts, 1 is
    // the name and 2 the customer number.
    for (int r = 0; r < ContactList.rowCount(); ++r)
        if (ContactList.text(0, r).trimmed() == QLatin1String("Customer")) cboCust->addItem(ContactList.text(1, r));
}

void ReturnDetailsFrm::showCustomerName(const QString &customerNo)
{
    // Cleared first, so a number that is not in the list shows an empty name rather than the
    // previous customer's.
    txtCustomer->clear();
    for (int r = 0; r < ContactList.rowCount(); ++r)
        if (ContactList.text(0, r).trimmed() == QLatin1String("Customer") &&
            ContactList.text(2, r).trimmed().compare(customerNo.trimmed(), Qt::CaseInsensitive) == 0) {
            txtCustomer->setText(ContactList.text(1, r).trimmed());
            break;
        }
    cboCust->hide();
    txtCustomer->show();
}

// Creates the return at once and takes its number. In a fresh window the RMA box is empty, so no
// RMA number is passed and the box then shows the return number, 512 for return 512. The boxes are
// filled before keepAsFilled, so these starting values do not count as the user's edits.
void ReturnDetailsFrm::SetNewReturn()
{
    HourGlass wait;
    bool ok = false;
    const qint64 rma = wholeNumber(txtRMA->text(), &ok);
    m_returnNo = Returns::NewReturn(CurrentUser, ok ? std::optional<qint64>(rma) : std::nullopt, Seams::Now());
    RefreshLists();
    txtReturnNo->setText(QString::number(m_returnNo));
    if (txtRMA->text().isEmpty()) txtRMA->setText(QString::number(m_returnNo));
    txtEngineer->setText(CurrentUser);
    txtReturnDate->setText(Seams::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    txtCustomer->hide();
    cboCust->show();
    loadCustomerCombo();
    keepAsFilled();
}

void ReturnDetailsFrm::SetupForm() { m_returnNo = wholeNumber(txtReturnNo->text()); }

// Reloads the items of m_returnNo and forgets the sort column, as the rows are back in rowid
// order. Throws AppError when the query fails.
void ReturnDetailsFrm::RefreshLists()
{
    QSqlQuery q(Db::ControlCN());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Manufacturer, Model_Name, Barcode_No, Specification, Quantity FROM returned_items "
                             "WHERE Return_No = ? ORDER BY rowid"));
    q.addBindValue(m_returnNo);
    if (!q.exec()) throw AppError(ErrorNumber::Database, q.lastError().text());
    FillGridFromQuery(ItemsGrd, q);
    if (ItemsGrd->rowCount() > 0) {
        SetColWidths(ItemsGrd, 4, 0.45f, 0, 0, 0);
        SetRowHeights(ItemsGrd, 500);
    }
    m_ascending = true;
    m_sortedCol = -1;
}

void ReturnDetailsFrm::GetInvoiceNo(qint64 salesOrderNo)
{
    const auto inv = Returns::InvoiceOfOrder(salesOrderNo);
    txtInvoiceNo->setText(inv ? QString::number(*inv) : QString());
}

void ReturnDetailsFrm::gridClicked(int row)
{
    const QTableWidgetItem *cell = ItemsGrd->item(row, 2);
    if (!cell) return;
    if (const auto fault = Returns::UnitFaultReport(cell->text().trimmed())) txtFault->setPlainText(*fault);
}

// Turns the chosen name back into a customer number and puts it in the box. A later Save picks it
// up there through header().
void ReturnDetailsFrm::cboCust_Click()
{
    const QString name = cboCust->currentText().trimmed();
    if (name.isEmpty()) return;
    for (int r = 0; r < ContactList.rowCount(); ++r)
        if (ContactList.text(0, r).trimmed() == QLatin1String("Customer") && ContactList.text(1, r).trimmed() == name) {
            txtCustomerNo->setText(ContactList.text(2, r).trimmed());
            return;
        }
}

// Takes in one returned unit: the checks and questions come first, the write last. A refusal is
// reported and ends the scan before RecordScan is called. An empty invoice box is passed on as 0,
// and the invoice is then looked up from the sales order once the scan is recorded.
void ReturnDetailsFrm::cbtScan_Click()
{
    SetupForm();
    const auto answer = Seams::InputBox(QStringLiteral("Scan Unit's Barcode now:"), QStringLiteral("Barcode Entry"));
    // Cancel, an empty entry and a lone 0 end the scan without a message.
    if (!answer || answer->isEmpty() || *answer == QLatin1String("0")) return;
    const QString barcode = *answer;
    const qint64 invoice = wholeNumber(txtInvoiceNo->text());
    Returns::ScanCandidate c;
    {
        HourGlass wait;
        c = Returns::CheckScan(m_returnNo, barcode, invoice);
    }
    if (!c.refusal.ok()) return Report(c.refusal);
    qint64 quantity = c.soldQuantity;
    if (c.quantityLine) {
        // Asks until a number is entered; Cancel brings the question back as well.
        for (;;) {
            const auto q = Seams::InputBox(QStringLiteral("Enter Returned Quantity:"));
            const auto n = q ? NumberFromText(*q) : std::nullopt;
            if (!n) continue;
            // A positive half is rounded up here: 2.5 becomes 3, which is odd, so the next line
            // makes it 2, while 3.5 becomes 4 and stays. 2.4 is no half and is simply 2.
            quantity = qRound64(*n);
            if (*n - std::floor(*n) == 0.5 && (quantity % 2) != 0) --quantity; // an exact half goes to the even neighbour
            break;
        }
    }
    const Outcome q = Returns::CheckReturnedQuantity(quantity, c.soldQuantity);
    if (!q.ok()) return Report(q);
    if (const Outcome sale = Returns::CheckScanSale(m_returnNo, c); !sale.ok()) return Report(sale);
    // Asked before the transaction: no write lock while the dialog is up.
    const QString fault = ReturnFaultReportDialog(this);
    Returns::ScanResult r;
    {
        HourGlass wait;
        r = Returns::RecordScan(m_returnNo, barcode, invoice, quantity, fault);
    }
    if (!r.outcome.ok()) return Report(r.outcome);
    m_salesOrderNo = r.salesOrderNo;
    txtSalesPerson->setText(r.salesPerson);
    txtCustomerNo->setText(r.customerNo);
    showCustomerName(r.customerNo);
    if (invoice == 0) GetInvoiceNo(m_salesOrderNo);
    RefreshLists();
    // The scan's own header write is not another workstation's change.
    keepStored({QStringLiteral("Customer_No"), QStringLiteral("Despatch_No"), QStringLiteral("Sales_Order_No"),
                QStringLiteral("Invoice_No")});
}

// Sends m_loaded beside the present boxes to SaveHeader. On success the whole window is filled
// again from the store, which renews m_loaded too.
void ReturnDetailsFrm::cbtSave_Click()
{
    Outcome saved;
    {
        HourGlass wait;
        saved = Returns::SaveHeader(m_returnNo, m_loaded, header());
    }
    if (!saved.ok()) return Report(saved); // the boxes stay as typed
    // The window shows what is stored now, another workstation's changes with these.
    if (const auto row = Returns::ReturnRow(m_returnNo))
        fill(*row, Db::Text(row->value(QStringLiteral("Status"))).compare(QLatin1String("Complete"), Qt::CaseInsensitive) == 0);
}

// Stores the RMA number alone. keepStored is given that one column, so unsaved text in the other
// boxes remains an edit.
void ReturnDetailsFrm::cbtUpdate_Click()
{
    const Outcome set = Returns::SetRma(wholeNumber(txtReturnNo->text()), m_loaded, header());
    if (!set.ok()) return Report(set);
    keepStored({QStringLiteral("RMA_No")});
}

void ReturnDetailsFrm::cbtComplete_Click()
{
    Returns::CompleteReturn(m_returnNo);
    refreshReturnsList();
}

void ReturnDetailsFrm::txtReturnDate_DblClick()
{
    const auto answer = Seams::InputBox(QStringLiteral("Enter the corrected date"), QStringLiteral("Return Date"));
    if (!answer || answer->trimmed().isEmpty()) return;
    HourGlass wait;
    const Outcome o = Returns::CorrectReturnDate(wholeNumber(txtReturnNo->text()), m_loaded, answer->trimmed());
    if (!o.ok()) return Report(o);
    // The box must hold the new date before keepStored, which copies it from there through
    // header().
    txtReturnDate->setText(*answer);
    keepStored({QStringLiteral("Return_Date")});
}

// Checks administrator, items, RMA number and carriage in that order; a failed check ends before
// CreditReturn. The administrator test repeats what the disabled button ensures, because this
// method is public and can be called without the button.
void ReturnDetailsFrm::cbtCredit_Click()
{
    if (!IsAdmin) {
        Seams::MsgBox(QStringLiteral("Only an administrator can credit a return."), Seams::Icon::Exclamation);
        return;
    }
    if (ItemsGrd->rowCount() == 0) {
        Seams::MsgBox(QStringLiteral("There are no Items returned to Credit against!"), Seams::Icon::Exclamation, Seams::Buttons::OK,
                      QStringLiteral("Invalid Request"));
        return;
    }
    bool rmaOk = false;
    const qint64 rma = wholeNumber(txtRMA->text(), &rmaOk);
    if (!rmaOk) {
        Seams::MsgBox(QStringLiteral("The RMA number must be a whole number."), Seams::Icon::Exclamation);
        return;
    }
    // Stays empty when carriage is not to be credited, which is distinct from an amount of zero.
    // Cancelling the amount box gives no value either: it meets the message below and the credit
    // is not made.
    std::optional<Currency> carriage;
    if (Seams::MsgBox(QStringLiteral("Do you wish to credit Carriage?"), Seams::Icon::None, Seams::Buttons::YesNo,
                      QStringLiteral("Confirm Credit")) == Seams::Answer::Yes) {
        const auto typed = Seams::InputBox(QStringLiteral("Enter the net Carriage amount:"), QStringLiteral("Carriage Amount"));
        carriage = typed ? Currency::parse(*typed) : std::nullopt;
        if (!carriage) {
            Seams::MsgBox(QStringLiteral("The carriage amount must be a number."), Seams::Icon::Exclamation);
            return;
        }
    }
    Returns::CreditResult r;
    {
        HourGlass wait;
        WindowLock lock(this);
        r = Returns::CreditReturn(m_returnNo, rma, carriage, Seams::Today());
    }
    if (!r.outcome.ok()) return Report(r.outcome);
    // The list first, so that the credit note's preview stays in front of it, a list
    // that opens now included.
    refreshReturnsList();
    // The credit of a return prints its description body, one line per returned item.
    Guarded(FormName, QStringLiteral("cbtCredit"), [&] {
        ReturnsUi::PrintPortrait(ReturnsUi::MiscCreditReport(r.creditNo), QStringLiteral("Credit Note %1").arg(r.creditNo));
    });
    Forms::Unload(this);
}

void ReturnDetailsFrm::cbtClose_Click()
{
    refreshReturnsList();
    Forms::Unload(this);
}

void ReturnDetailsFrm::refreshReturnsList()
{
    // Does nothing when no such opener is found, so this window does not depend on the returns
    // list.
    if (Openers::Find(QStringLiteral("Refresh Returns List"))) Openers::Open(QStringLiteral("Refresh Returns List"));
}

// Watches the two boxes the constructor registers. Notes are cleared on focus just while they hold
// exactly the placeholder, so real notes stay. The event goes on to the base class afterwards, so
// focus and double click keep their normal effect.
bool ReturnDetailsFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtNotes && event->type() == QEvent::FocusIn && txtNotes->toPlainText() == NotesPlaceholder) txtNotes->clear();
    if (watched == txtReturnDate && event->type() == QEvent::MouseButtonDblClick)
        Guarded(FormName, QStringLiteral("txtReturnDate"), [this] { txtReturnDate_DblClick(); });
    return QWidget::eventFilter(watched, event);
}
