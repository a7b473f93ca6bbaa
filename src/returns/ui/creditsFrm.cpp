/*
 * Lists credits by status, opens one for viewing and changing, and takes in miscellaneous ones.
 * The list window leads to the other two: a double click opens a CreditDetailsFrm, while New
 * creates a credit and opens a frmNewCredit for it. The details window keeps the stored row and
 * the boxes as first shown in m_loaded and passes it with the present boxes when an edit is
 * stored; keepStored then moves m_loaded on for the columns written. Complete, Delete and Add
 * finish by bringing an open list to the matching tab and closing their own window.
 */
#include "returns/ui/creditsFrm.h"
#include "core/Twips.h"

#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "core/ui/Openers.h"
#include "core/ui/WindowEntries.h"
#include "returns/Credits.h"
#include "returns/ui/CreditNoteReports.h"
#include "stock/CreditReturns.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace OstrevanBas;

namespace {

const QString ListName = QStringLiteral("creditsFrm");
const QString DetailsName = QStringLiteral("CreditDetailsFrm");
const QString EntryName = QStringLiteral("frmNewCredit");

// The outcome's text, done or not, with its own icon or else the given one.
void tell(const Outcome &o, Seams::Icon icon = Seams::Icon::None)
{
    if (!o.text.isEmpty())
        Seams::MsgBox(o.text, o.icon != Seams::Icon::None ? o.icon : icon, Seams::Buttons::OK, o.title);
}

// Brings an open list to the given tab, 0 for Pending and 1 for Complete, with fresh rows.
// setCurrentIndex on the tab already shown emits no currentChanged, so that case has to refresh by
// itself; on a change of tab the signal does it. Without an open list nothing happens.
void showPendingTab(int tab)
{
    if (auto *list = Forms::Find<creditsFrm>(ListName)) {
        if (list->TabStrip1->currentIndex() == tab) Guarded(ListName, QStringLiteral("RefreshList"), [list] { list->RefreshList(); });
        else list->TabStrip1->setCurrentIndex(tab);
    }
}

// Null gives an empty text, so an amount that is not set can be told from 0.00.
QString money(const QVariant &v) { return v.isNull() ? QString() : Currency::fromVariant(v).toString(2); }

// Passed to keepStored after amounts are stored; it takes Net in the list as the sign that the
// amount boxes must be shown anew.
const QStringList AmountColumns = {QStringLiteral("Net"), QStringLiteral("Tax"), QStringLiteral("Carriage_Net"),
                                   QStringLiteral("Carriage_Tax"), QStringLiteral("Gross")};

} // namespace

// ---- The list ---------------------------------------------------------------------

creditsFrm::creditsFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Credits"));
    TabStrip1 = new QTabBar(this);
    // The captions double as data: RefreshList compares credits.Status with the text of the
    // current tab.
    for (const char *t : {"Pending", "Complete", "Uploaded"}) TabStrip1->addTab(QString::fromLatin1(t));
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtNew = new QPushButton(QStringLiteral("New"), this);
    creditsListGrd = new QTableWidget(this);
    creditsListGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    creditsListGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cbtNew);
    buttons->addWidget(cbtClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(TabStrip1);
    lay->addWidget(creditsListGrd, 1);
    lay->addLayout(buttons);
    resize(OstrevanBas::px(11835), OstrevanBas::px(6180));
    // Connected after the tabs are added, since adding the first one emits currentChanged. The
    // first filling is left to Show().
    connect(TabStrip1, &QTabBar::currentChanged, this, [this] { Guarded(ListName, QStringLiteral("RefreshList"), [this] { RefreshList(); }); });
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    connect(cbtNew, &QPushButton::clicked, this, [this] { Guarded(ListName, QStringLiteral("cbtNew"), [this] { cbtNew_Click(); }); });
    connect(creditsListGrd->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        WindowLock lock(this);
        SortGrid(creditsListGrd, col, m_sortedCol, m_ascending);
    });
    connect(creditsListGrd, &QTableWidget::cellDoubleClicked, this,
            [this] { Guarded(ListName, QStringLiteral("creditsListGrd"), [this] { OpenSelected(); }); });
}

// fresh must be taken before Load, after which a new window could not be told from an old one. A
// list already open is shown with its rows, tab and sorting as they are.
creditsFrm *creditsFrm::Show()
{
    const bool fresh = Forms::Find(ListName) == nullptr;
    auto *w = Forms::Load<creditsFrm>(ListName);
    if (fresh) Guarded(ListName, ListName, [w] { w->RefreshList(); });
    ShowFixedSizeChild(w, true);
    return w;
}

// Reads the credits of the current tab in number order and so forgets an earlier sort. Throws
// AppError when the query fails.
void creditsFrm::RefreshList()
{
    m_sortedCol = -1;
    m_ascending = true;
    QSqlQuery q(Db::ControlCN());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Credit_No, RMA_No, Return_No, Credit_Date, Net, Tax, Customer_No FROM credits WHERE Status = ? ORDER BY Credit_No"));
    q.addBindValue(TabStrip1->tabText(TabStrip1->currentIndex()));
    if (!q.exec()) throw AppError(ErrorNumber::Database, q.lastError().text());
    // The column numbers follow the SELECT above: 3 is Credit_Date, 4 and 5 are Net and Tax.
    // Column 0 must stay Credit_No, which OpenSelected reads.
    const UnreadableCells unreadable = FillGridFromQuery(creditsListGrd, q, [](int col, const QVariant &v) {
        if (col == 3) return Dates::ShowDate(v);
        if (col == 4 || col == 5) return v.isNull() ? QString() : FormatMoney(Currency::fromVariant(v));
        return Db::Text(v);
    });
    if (creditsListGrd->rowCount() > 0) SetColWidths(creditsListGrd, 0, 0, 0, 0, 0);
    unreadable.Report();
}

// The credit is created first, so that the entry window can show its number; Add later reads the
// number back from that label. An entry window still open is closed before the new one is loaded.
void creditsFrm::cbtNew_Click()
{
    currentCreditNum = Returns::NewMiscCredit(Seams::Today());
    Forms::UnloadByName(EntryName);
    auto *entry = Forms::Load<frmNewCredit>(EntryName);
    entry->lblCreditNo->setText(QString::number(currentCreditNum));
    ShowFixedSizeChild(entry, true);
}

void creditsFrm::OpenSelected()
{
    const int row = creditsListGrd->currentRow();
    if (row < 0) return;
    currentCreditNum = GridCellText(creditsListGrd, row, 0).toLongLong();
    // False means the credit was not found. OpenCredit has shown the message by then, and the list
    // closes.
    if (!CreditDetailsFrm::OpenCredit(currentCreditNum)) Forms::Unload(this);
}

// ---- The record window ------------------------------------------------------------

CreditDetailsFrm::CreditDetailsFrm(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Credit Details"));
    auto *g = new QGridLayout;
    int cell = 0;
    // Adds a read-only box with its caption in the next place, five to a row, with two grid rows
    // for captions and boxes. The ninth, Customer, has cell 8: 8 / 5 is 1 and 8 % 5 is 3, so its
    // caption goes in grid row 2 and its box in row 3, both in column 3, the one with stretch 5.
    // The order of the calls below thus sets the layout.
    auto add = [&](const char *label, const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        g->addWidget(new QLabel(QString::fromLatin1(label), this), (cell / 5) * 2, cell % 5);
        g->addWidget(e, (cell / 5) * 2 + 1, cell % 5);
        ++cell;
        return e;
    };
    txtCreditNo = add("Credit No:", "txtCreditNo");
    txtRMANo = add("RMA No:", "txtRMANo");
    txtStatus = add("Status:", "txtStatus");
    txtSalesOrderNo = add("Sales Order No:", "txtSalesOrderNo");
    txtCreditDate = add("Credit Date:", "txtCreditDate");
    txtReturnDate = add("Return Date:", "txtReturnDate");
    txtEngineer = add("Engineer:", "txtEngineer");
    txtDespatchNo = add("Despatch No:", "txtDespatchNo");
    txtCustomerName = add("Customer:", "txtCustomerName");
    txtCustomerNo = add("Customer No:", "txtCustomerNo");
    txtReturnNo = add("Return No:", "txtReturnNo");
    txtSalesPerson = add("Sales Person:", "txtSalesPerson");
    // The customer's column is the widest, for a name of thirty characters; those of the
    // status, despatch number, credit date and customer number the narrowest.
    const int shares[] = {3, 3, 2, 5, 2};
    for (int c = 0; c < 5; ++c) g->setColumnStretch(c, shares[c]);
    ItemsGrd = new QTableWidget(this);
    ItemsGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemsGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy Qt emits customContextMenuRequested, which leads to ItemsGrd_RightClick.
    ItemsGrd->setContextMenuPolicy(Qt::CustomContextMenu);
    txtDescrip = new QPlainTextEdit(this);
    txtFault = new QPlainTextEdit(this);
    txtFault->setReadOnly(true);
    // Shown from the start, empty until a line is clicked, above the money boxes: beside
    // the header boxes in a window of fixed width it would squeeze them.
    txtFault->setFixedSize(OstrevanBas::px(4095), OstrevanBas::px(1455));
    auto *money = new QFormLayout;
    txtNet = new QLineEdit(this);
    txtCarriage = new QLineEdit(QStringLiteral("0.00"), this);
    txtTax = new QLineEdit(this);
    txtGross = new QLineEdit(this);
    cboTax = new QComboBox(this);
    cboCurrency = new QComboBox(this);
    cboCurrency->addItems({QStringLiteral("GBP"), QStringLiteral("USD"), QStringLiteral("EUR")});
    // The rate is the text the user sees and the tax code is the item data: rate() reads the one,
    // boxes() the other.
    for (int r = 0; r < TaxCodeList.rowCount(); ++r) cboTax->addItem(TaxCodeList.text(1, r), TaxCodeList.text(0, r));
    money->addRow(QStringLiteral("Net Total:"), txtNet);
    money->addRow(QStringLiteral("Carriage"), txtCarriage);
    auto *taxRow = new QHBoxLayout;
    taxRow->addWidget(cboTax);
    taxRow->addWidget(txtTax, 1);
    money->addRow(QStringLiteral("Tax:"), taxRow);
    auto *grossRow = new QHBoxLayout;
    grossRow->addWidget(cboCurrency);
    grossRow->addWidget(txtGross, 1);
    money->addRow(QStringLiteral("Gross"), grossRow);
    auto *middle = new QHBoxLayout;
    auto *body = new QVBoxLayout;
    body->addWidget(new QLabel(QStringLiteral("Description"), this));
    body->addWidget(txtDescrip);
    body->addWidget(ItemsGrd);
    middle->addLayout(body, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Fault Report:"), this));
    side->addWidget(txtFault);
    side->addLayout(money);
    side->addStretch();
    middle->addLayout(side);
    auto *buttons = new QHBoxLayout;
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtPrint = new QPushButton(QStringLiteral("Print"), this);
    cbtComplete = new QPushButton(QStringLiteral("Complete"), this);
    cbtDelete = new QPushButton(QStringLiteral("Delete"), this);
    cbtRecalculate = new QPushButton(QStringLiteral("Recalculate"), this);
    for (QPushButton *b : {cbtClose, cbtPrint, cbtComplete, cbtDelete, cbtRecalculate}) buttons->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(middle, 1);
    lay->addLayout(buttons);
    resize(OstrevanBas::px(11805), OstrevanBas::px(6015));

    txtNet->installEventFilter(this);
    txtDescrip->installEventFilter(this);
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    connect(cbtPrint, &QPushButton::clicked, this, [this] { Openers::Open(QStringLiteral("Print Credit Note"), creditNo()); });
    connect(cbtComplete, &QPushButton::clicked, this, [this] { Guarded(DetailsName, QStringLiteral("cbtComplete"), [this] { cbtComplete_Click(); }); });
    connect(cbtDelete, &QPushButton::clicked, this, [this] { Guarded(DetailsName, QStringLiteral("cbtDelete"), [this] { cbtDelete_Click(); }); });
    connect(cbtRecalculate, &QPushButton::clicked, this,
            [this] { Guarded(DetailsName, QStringLiteral("cbtRecalculate"), [this] { cbtRecalculate_Click(); }); });
    // Only the user's choice stores; filling the window stores nothing.
    connect(ItemsGrd->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int col) {
        WindowLock lock(this);
        SortGrid(ItemsGrd, col, m_sortedCol, m_ascending);
    });
    connect(ItemsGrd, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { Guarded(DetailsName, QStringLiteral("ItemsGrd"), [&] { ItemsGrd_DblClick(row); }); });
    connect(ItemsGrd, &QTableWidget::cellClicked, this,
            [this](int row) { Guarded(DetailsName, QStringLiteral("ItemsGrd"), [&] { ItemsGrd_Click(row); }); });
    connect(ItemsGrd, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { Guarded(DetailsName, QStringLiteral("ItemsGrd"), [&] { ItemsGrd_RightClick(pos); }); });
    // setCurrentIndex, which fill() uses on both combos, does not emit activated. saved() gets the
    // one column, so amounts typed but not stored remain edits.
    connect(cboTax, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Guarded(DetailsName, QStringLiteral("cboTax"), [this] {
            if (pending()) saved(Returns::SetPendingCreditColumn(creditNo(), QStringLiteral("Tax_Code"), m_loaded, boxes()), {QStringLiteral("Tax_Code")});
        });
    });
    connect(cboCurrency, QOverload<int>::of(&QComboBox::activated), this, [this] {
        Guarded(DetailsName, QStringLiteral("cboCurrency"), [this] {
            if (pending()) saved(Returns::SetPendingCreditColumn(creditNo(), QStringLiteral("Currency"), m_loaded, boxes()), {QStringLiteral("Currency")});
        });
    });
}

// Reads the number from the box, so fill() must set that box before its query for the lines binds
// it.
qint64 CreditDetailsFrm::creditNo() const { return txtCreditNo->text().toLongLong(); }
// Goes by the status shown when the window was filled; the store is not asked again here.
bool CreditDetailsFrm::pending() const { return txtStatus->text().trimmed() == QLatin1String("Pending"); }
QString CreditDetailsFrm::rate() const { return cboTax->currentText(); }

// Finds the row before closing an open window, so a missing credit leaves that window alone.
// Unreadable cells in the lines are reported once the window is shown, while an exception from
// fill() closes it and goes on to the caller.
bool CreditDetailsFrm::OpenCredit(qint64 no)
{
    const auto credit = Returns::CreditRow(no);
    if (!credit) {
        Seams::MsgBox(QStringLiteral("Record does not exist!"), Seams::Icon::Stop, Seams::Buttons::OK, QStringLiteral("Invalid Request"));
        return false;
    }
    Forms::UnloadByName(DetailsName);
    auto *w = Forms::Load<CreditDetailsFrm>(DetailsName);
    UnreadableCells lines;
    try {
        lines = w->fill(*credit);
    } catch (...) {
        // A credit whose own amounts cannot be read is not left open for Complete or Delete.
        Forms::Unload(w);
        throw;
    }
    ShowFixedSizeChild(w, true);
    lines.Report();
    return true;
}

// Fills the window from one credits row and returns the line cells that could not be read.
// m_loaded is taken at the end, once the combos, description and amounts are set; taken earlier,
// the filling itself would look like the user's edits.
UnreadableCells CreditDetailsFrm::fill(const QVariantMap &c)
{
    auto text = [&](const char *col) { return Db::Text(c.value(QString::fromLatin1(col))); };
    txtCreditNo->setText(text("Credit_No"));
    txtCreditDate->setText(Dates::ShowDate(c.value(QStringLiteral("Credit_Date"))));
    txtCustomerNo->setText(text("Customer_No"));
    txtDespatchNo->setText(text("Despatch_No"));
    txtStatus->setText(text("Status"));
    // A null Return_No becomes 0. The return is looked up for numbers from 1 up; otherwise
    // engineer and return date stay empty.
    const qint64 returnNo = c.value(QStringLiteral("Return_No")).toLongLong();
    txtReturnNo->setText(QString::number(returnNo));
    txtRMANo->setText(text("RMA_No"));
    txtDescrip->setPlainText(text("Description").trimmed());
    txtSalesOrderNo->setText(text("Sales_Order_No"));
    showAmounts(c);
    txtSalesPerson->setText(text("Sales_Person"));
    txtCustomerName->setText(Db::Text(Db::Scalar(QStringLiteral("SELECT Account_Name FROM Contacts WHERE Account_No = ? ORDER BY rowid LIMIT 1"),
                                                 {text("Customer_No")})));
    if (returnNo >= 1)
        if (const auto r = Db::FirstRow(QStringLiteral("SELECT Engineer, Return_Date FROM return_s WHERE Return_No = ?"), {returnNo})) {
            txtEngineer->setText(Db::Text(r->value(QStringLiteral("Engineer"))));
            txtReturnDate->setText(Dates::ShowDateTime(r->value(QStringLiteral("Return_Date"))));
        }
    // The stored choices are shown; a credit without them shows the usual 17.5 % and GBP.
    const int tax = cboTax->findData(text("Tax_Code"));
    // findData gives -1 for a code that is not in the list. If the text 17.5 is missing as well,
    // nothing is selected and rate() is empty, which cbtRecalculate_Click refuses.
    cboTax->setCurrentIndex(tax >= 0 ? tax : cboTax->findText(QStringLiteral("17.5")));
    const int currency = cboCurrency->findText(text("Currency").trimmed());
    cboCurrency->setCurrentIndex(currency >= 0 ? currency : 0);

    QSqlQuery q(Db::ControlCN());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Manufacturer, Model_Name, Barcode_No, Unit_Price, Sales_Price, Quantity, [Value] FROM credit_items "
                             "WHERE Credit_No = ? ORDER BY rowid"));
    q.addBindValue(creditNo());
    if (!q.exec()) throw AppError(ErrorNumber::Database, q.lastError().text());
    const UnreadableCells unreadable = FillGridFromQuery(ItemsGrd, q, [](int col, const QVariant &v) {
        // Columns 3, 4 and 6 are Unit_Price, Sales_Price and Value; 5, the quantity, stays plain
        // text.
        return (col == 3 || col == 4 || col == 6) && !v.isNull() ? FormatMoney(Currency::fromVariant(v)) : Db::Text(v);
    });
    const bool lines = ItemsGrd->rowCount() > 0;
    ItemsGrd->setVisible(lines);
    txtDescrip->setVisible(!lines);
    if (lines) {
        SetColWidths(ItemsGrd, 0, 0, 0, 0, 0);
        SetRowHeights(ItemsGrd, 500);
    }
    // pending() reads the status box, so this has to come after that box is filled.
    for (QWidget *edit : std::initializer_list<QWidget *>{cboTax, cboCurrency, txtNet, txtCarriage, cbtRecalculate, cbtDelete})
        edit->setEnabled(pending());
    m_loaded = {c, boxes()};
    return unreadable;
}

// The values go into CreditBoxes by position and all five are text, so a swapped pair would still
// compile. Net and carriage are passed as typed, not parsed.
Returns::CreditBoxes CreditDetailsFrm::boxes() const
{
    return {cboTax->currentData().toString(), cboCurrency->currentText().trimmed(), txtDescrip->toPlainText(), txtNet->text(),
            txtCarriage->text()};
}

void CreditDetailsFrm::showAmounts(const QVariantMap &c)
{
    txtNet->setText(money(c.value(QStringLiteral("Net"))));
    // A null carriage shows 0.00, as the box does from the start, while the other three amounts
    // stay empty when null.
    txtCarriage->setText(c.value(QStringLiteral("Carriage_Net")).isNull() ? QStringLiteral("0.00") : money(c.value(QStringLiteral("Carriage_Net"))));
    txtTax->setText(money(c.value(QStringLiteral("Tax"))));
    txtGross->setText(money(c.value(QStringLiteral("Gross"))));
}

// Takes the columns just written as the new loaded state. Amount boxes are first shown from the
// store, because boxes() is read after that and must give the stored figures, not the typed ones.
// If the user has typed a net of 100.00 and then changes the currency, the currency alone moves on
// and the net remains an unsaved edit.
void CreditDetailsFrm::keepStored(const QStringList &columns)
{
    const auto c = Returns::CreditRow(creditNo());
    if (!c) return;
    const bool amounts = columns.contains(QStringLiteral("Net"));
    if (amounts) showAmounts(*c);
    for (const QString &column : columns) m_loaded.row.insert(column, c->value(column));
    const Returns::CreditBoxes now = boxes();
    Returns::CreditBoxes &was = m_loaded.edits;
    if (columns.contains(QStringLiteral("Tax_Code"))) was.taxCode = now.taxCode;
    if (columns.contains(QStringLiteral("Currency"))) was.currency = now.currency;
    if (columns.contains(QStringLiteral("Description"))) was.description = now.description;
    if (amounts) {
        was.net = now.net;
        was.carriage = now.carriage;
    }
}

// Ends an attempt to store. A failure is told and m_loaded is left alone, so the edit still counts
// as one; a success moves m_loaded on for the given columns.
void CreditDetailsFrm::saved(const Outcome &o, const QStringList &columns)
{
    if (!o) return tell(o); // the boxes stay as typed
    keepStored(columns);
}

// Net, carriage and rate are parsed here to refuse bad input; what goes to the store comes from
// boxes(). An empty carriage becomes 0.00 beforehand, and a net of zero ends the call without a
// message.
void CreditDetailsFrm::cbtRecalculate_Click()
{
    if (!pending()) return;
    if (txtCarriage->text().trimmed().isEmpty()) txtCarriage->setText(QStringLiteral("0.00"));
    const auto net = Currency::parse(txtNet->text());
    const auto carriage = Currency::parse(txtCarriage->text());
    const auto r = Currency::parse(rate());
    if (!net || !carriage || !r) {
        Seams::MsgBox(QStringLiteral("Net, carriage and tax rate must be numbers."), Seams::Icon::Exclamation);
        return;
    }
    if (net->isZero()) return;
    saved(Returns::StorePendingAmounts(creditNo(), m_loaded, boxes(), true), AmountColumns);
}

// Runs on Enter in the net box. NotFound from StoreAmountsFromLines leads on to the typed net,
// which is ignored without a message when it is no number or zero. Another failure passes to
// saved(), which reports it.
void CreditDetailsFrm::NetEnter()
{
    if (!pending()) return;
    // A credit with lines takes its amounts from them; else from the net typed.
    Outcome o = Returns::StoreAmountsFromLines(creditNo());
    if (o.kind == Outcome::Kind::NotFound) {
        const auto net = Currency::parse(txtNet->text());
        if (!net || net->isZero()) return;
        o = Returns::StorePendingAmounts(creditNo(), m_loaded, boxes(), false);
    }
    saved(o, AmountColumns);
}

void CreditDetailsFrm::DescriptionEnter()
{
    if (pending()) saved(Returns::SetPendingCreditColumn(creditNo(), QStringLiteral("Description"), m_loaded, boxes()), {QStringLiteral("Description")});
    // The key goes on to the box: its line break lands after the stored text.
    txtDescrip->moveCursor(QTextCursor::End);
}

namespace {
// Column 2 holds the barcode both in the credit's lines and in the units listed by
// ShowReturnUnitsInStock, so the three mouse handlers work on either. Row -1 or a missing cell
// gives an empty text, on which they do nothing.
QString lineBarcode(const QTableWidget *grid, int row)
{
    const QTableWidgetItem *cell = row >= 0 ? grid->item(row, 2) : nullptr;
    return cell ? cell->text().trimmed() : QString();
}
} // namespace

void CreditDetailsFrm::ItemsGrd_DblClick(int row)
{
    const QString barcode = lineBarcode(ItemsGrd, row);
    if (barcode.isEmpty()) return;
    HourGlass wait;
    StockUi::ShowCreditedUnit(barcode);
}

void CreditDetailsFrm::ItemsGrd_Click(int row)
{
    const QString barcode = lineBarcode(ItemsGrd, row);
    if (barcode.isEmpty()) return;
    if (const auto fault = Returns::UnitFaultReport(barcode)) txtFault->setPlainText(*fault);
    else Seams::MsgBox(QStringLiteral("Item was not found in the entire database!"));
}

void CreditDetailsFrm::ItemsGrd_RightClick(const QPoint &pos)
{
    // The position is in viewport coordinates, as rowAt expects. Below the last row it gives -1,
    // and no popup appears.
    const int row = ItemsGrd->rowAt(pos.y());
    const QString barcode = lineBarcode(ItemsGrd, row);
    if (barcode.isEmpty()) return;
    ItemsGrd->selectRow(row);
    StockUi::ShowCreditsPopup(this, ItemsGrd->viewport()->mapToGlobal(pos), barcode, txtReturnNo->text().toLongLong(),
                              [this](qint64 returnNo) { ShowReturnUnitsInStock(returnNo); });
}

// Puts the units of a return in the grid in place of the credit's lines; the lines come back when
// the credit is opened again. The column names serve both as headings and as keys into the rows,
// and the sort state starts over with the new content.
void CreditDetailsFrm::ShowReturnUnitsInStock(qint64 returnNo)
{
    static const QStringList columns = {QStringLiteral("Manufacturer"), QStringLiteral("Model_Name"), QStringLiteral("Barcode_No"),
                                        QStringLiteral("Specification"), QStringLiteral("Status"), QStringLiteral("Location")};
    const QList<QVariantMap> units = Stock::ReturnUnitsInStock(returnNo);
    if (units.isEmpty()) return EmptyGrid(ItemsGrd);
    ItemsGrd->clear();
    ItemsGrd->setColumnCount(int(columns.size()));
    ItemsGrd->setRowCount(int(units.size()));
    ItemsGrd->setHorizontalHeaderLabels(columns);
    ItemsGrd->horizontalHeader()->show();
    for (int r = 0; r < units.size(); ++r)
        for (int c = 0; c < columns.size(); ++c) ItemsGrd->setItem(r, c, new QTableWidgetItem(Db::Text(units[r].value(columns[c]))));
    SetColWidths(ItemsGrd, 0, 0, 0, 0, 0);
    SetRowHeights(ItemsGrd, 500);
    m_sortedCol = -1;
    m_ascending = true;
}

// The outcome is told whether it succeeded or not, and on failure the window stays open. The inner
// block ends the HourGlass before the message comes up.
void CreditDetailsFrm::cbtComplete_Click()
{
    Outcome o;
    {
        HourGlass wait;
        o = Returns::CompleteCredit(creditNo());
    }
    tell(o, Seams::Icon::Information);
    if (!o.ok()) return;
    showPendingTab(1);
    Forms::Unload(this);
}

// An answer other than Yes keeps the credit. fill() enables the button for a pending credit alone,
// and the list goes to the Pending tab afterwards.
void CreditDetailsFrm::cbtDelete_Click()
{
    if (Seams::MsgBox(QStringLiteral("Are you sure you wish to delete this credit note?\r\nThis action cannot be reversed"), Seams::Icon::None,
                      Seams::Buttons::YesNo, QStringLiteral("Confirm Delete")) != Seams::Answer::Yes)
        return;
    const Outcome o = Returns::DeleteCredit(creditNo());
    tell(o);
    if (!o.ok()) return;
    showPendingTab(0);
    Forms::Unload(this);
}

// Key_Return is the main key and Key_Enter the one on the keypad. The handlers run before the box
// sees the key, and the event is then passed on to it.
bool CreditDetailsFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == txtNet) Guarded(DetailsName, QStringLiteral("txtNet"), [this] { NetEnter(); });
            if (watched == txtDescrip) Guarded(DetailsName, QStringLiteral("txtDescrip"), [this] { DescriptionEnter(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The miscellaneous credit -----------------------------------------------------

frmNewCredit::frmNewCredit(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Credit Note"));
    lblCreditNo = new QLabel(this);
    lblCreditNo->setFrameShape(QFrame::Box);
    cboCust = new QComboBox(this);
    cboCust->setEditable(true);
    // Offers customer numbers, not names. The box is editable, so a number that is not in the list
    // can be typed, and cbtAdd_Click passes on whatever text stands there.
    for (int r = 0; r < ContactList.rowCount(); ++r)
        if (ContactList.text(0, r) == QLatin1String("Customer")) cboCust->addItem(ContactList.text(2, r));
    // Adding entries selects the first one, so the choice is cleared to make the user name a
    // customer.
    cboCust->setCurrentIndex(-1);
    cboCust->setEditText(QString());
    txtAmount = new QLineEdit(this);
    txtDescrip = new QLineEdit(this);
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtAdd = new QPushButton(QStringLiteral("Add"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Credit No:"), lblCreditNo);
    form->addRow(QStringLiteral("Customer:"), cboCust);
    form->addRow(QStringLiteral("Amount:"), txtAmount);
    form->addRow(QStringLiteral("Description:"), txtDescrip);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cbtClose);
    buttons->addWidget(cbtAdd);
    buttons->addStretch();
    auto *lay = new QHBoxLayout(this);
    lay->addLayout(form, 1);
    lay->addLayout(buttons);
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    connect(cbtAdd, &QPushButton::clicked, this, [this] { Guarded(EntryName, QStringLiteral("cbtAdd"), [this] { cbtAdd_Click(); }); });
}

// Passes the texts unparsed to AddMiscCredit. A refusal is told and the window stays with what was
// typed; a success shows the Pending tab of an open list and closes the window.
void frmNewCredit::cbtAdd_Click()
{
    const Outcome o = Returns::AddMiscCredit(lblCreditNo->text().trimmed().toLongLong(), cboCust->currentText(), txtAmount->text(),
                                             txtDescrip->text());
    if (!o.ok()) {
        tell(o, Seams::Icon::Information);
        return;
    }
    showPendingTab(0);
    Forms::Unload(this);
}

namespace ReturnsUi {

// Makes the list and the printing reachable by name. The details window's Print button comes in
// through Print Credit Note with creditNo() as the value, and printing is guarded here under that
// window's name.
void RegisterCreditsOpeners()
{
    Openers::Register(QStringLiteral("Credits"), [](const QVariant &) { creditsFrm::Show(); });
    Openers::Register(QStringLiteral("Print Credit Note"), [](const QVariant &no) {
        Guarded(DetailsName, QStringLiteral("cbtPrint"), [&] { PrintCreditNote(no.toLongLong()); });
    });
}

} // namespace ReturnsUi
