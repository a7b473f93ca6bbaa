/*
 * Shows the contacts of one type in a grid, with a combo box that filters by the start of the
 * name. The window title is the type: it selects the rows of the query, the names in the combo and
 * the type handed to the record window. Whoever opens the window must therefore set the title
 * before filling the combo or the grid. Double-clicking a row opens that contact, and New opens an
 * empty record of the same type.
 */
#include "contacts/ui/ContactsFrm.h"
#include "core/Twips.h"

#include "contacts/ContactsBas.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString FormName = QStringLiteral("ContactsFrm");
// These two are positions in Contacts::ListColumns and must be changed along with the order of
// that list.
constexpr int BalanceColumn = 7;
constexpr int LastPaymentColumn = 6;

} // namespace

ContactsFrm::ContactsFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(FormName);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(OstrevanBas::px(11835), OstrevanBas::px(6090));

    closeCbt = new QPushButton(QStringLiteral("Close"), this);
    closeCbt->setObjectName(QStringLiteral("closeCbt"));
    newCbt = new QPushButton(QStringLiteral("New"), this);
    newCbt->setObjectName(QStringLiteral("newCbt"));
    cboCustomer = new QComboBox(this);
    cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
    cboCustomer->setEditable(true);
    // Without this, pressing Enter in the editable combo would add the typed filter to the list of
    // names.
    cboCustomer->setInsertPolicy(QComboBox::NoInsert);
    cboCustomer->setMinimumWidth(200);
    contactsGrd = new QTableWidget(this);
    contactsGrd->setObjectName(QStringLiteral("contactsGrd"));
    // Cells cannot be edited in place, which leaves the double-click free to open the record.
    contactsGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    contactsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    contactsGrd->verticalHeader()->hide();
    // The header emits sectionPressed only while its sections are clickable, and sorting hangs on
    // that signal.
    contactsGrd->horizontalHeader()->setSectionsClickable(true);

    auto *top = new QHBoxLayout;
    top->addWidget(closeCbt);
    top->addWidget(newCbt);
    top->addWidget(cboCustomer);
    top->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(contactsGrd);

    connect(closeCbt, &QPushButton::clicked, this, &ContactsFrm::closeCbt_Click);
    connect(newCbt, &QPushButton::clicked, this, &ContactsFrm::newCbt_Click);
    // Typing alone does not refill the grid: choosing a name or Enter does.
    connect(cboCustomer, &QComboBox::activated, this, [this] { RefreshList(); });
    connect(cboCustomer->lineEdit(), &QLineEdit::returnPressed, this, [this] { RefreshList(); });
    connect(contactsGrd, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { contactsGrd_DblClick(row); });
    connect(contactsGrd->horizontalHeader(), &QHeaderView::sectionPressed, this, &ContactsFrm::contactsGrd_HeaderClick);
}

void ContactsFrm::RefreshList()
{
    Guarded(FormName, QStringLiteral("RefreshList"), [&] {
        // The query runs before the grid is cleared, so if it throws, the previous list is still
        // on show.
        const QList<QVariantMap> rows = Contacts::ListContacts(windowTitle(), cboCustomer->currentText());
        contactsGrd->clear();
        contactsGrd->setRowCount(0);
        contactsGrd->setColumnCount(0);
        // Fresh rows arrive in account number order, so the column sorted before no longer
        // describes the grid.
        contactsSortCol = -1;
        // With no match the grid stays without rows, columns and headings.
        if (rows.isEmpty()) return;
        const QStringList &columns = Contacts::ListColumns;
        contactsGrd->setColumnCount(columns.size());
        contactsGrd->setHorizontalHeaderLabels(columns);
        contactsGrd->setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant value = rows.at(r).value(columns.at(c));
                // The payment date needs its own conversion, because the date stored for no
                // payment has to appear as an empty cell.
                const QString text = c == LastPaymentColumn ? Contacts::ShownPaymentDate(value) : Db::Text(value);
                contactsGrd->setItem(r, c, new QTableWidgetItem(text));
            }
        }
        // Works on cells that exist, so it has to follow the fill.
        OstrevanBas::FormatMoneyColumn(contactsGrd, BalanceColumn);
        OstrevanBas::SetColWidths(contactsGrd, 0, 0, 0, 0, 0);
    });
}

void ContactsFrm::WidenToColumns()
{
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // The total width of the columns less the visible width: positive when some of them are cut
    // off.
    const int shortBy = contactsGrd->horizontalHeader()->length() - contactsGrd->viewport()->width();
    if (!sub || !sub->mdiArea() || shortBy <= 0) return;
    // Widens by the missing amount but not past the right edge of the MDI area. At x 40 and width
    // 600 in an area 700 wide, a shortfall of 150 gives min(750, 660) = 660.
    sub->resize(qMin(sub->width() + shortBy, sub->mdiArea()->viewport()->width() - sub->x()), sub->height());
}

void ContactsFrm::PopContactCombo()
{
    cboCustomer->clear();
    cboCustomer->setEditText(QString());
    QStringList names;
    // Cell 0 of a ContactList row holds the type and cell 1 the name.
    for (const QVariantList &row : OstrevanBas::ContactList.rows())
        if (row.value(0).toString().compare(windowTitle(), Qt::CaseInsensitive) == 0)
            names << row.value(1).toString();
    names.sort();
    cboCustomer->addItems(names);
    // Adding items to an empty combo selects the first one and puts its name in the edit box,
    // where RefreshList would read it as a filter. Both the selection and the text are therefore
    // cleared again.
    cboCustomer->setCurrentIndex(-1);
    cboCustomer->setEditText(QString());
}

void ContactsFrm::ClearFilterAndRefresh()
{
    cboCustomer->setCurrentIndex(-1);
    cboCustomer->setEditText(QString());
    // Changing the combo from code does not emit activated, so the grid has to be refilled
    // explicitly.
    RefreshList();
}

void ContactsFrm::contactsGrd_HeaderClick(int column)
{
    Guarded(FormName, QStringLiteral("contactsGrd"), [&] {
        OstrevanBas::WindowLock freeze(this);
        OstrevanBas::SortGrid(contactsGrd, column, contactsSortCol, contactsSortAsc);
    });
}

void ContactsFrm::contactsGrd_DblClick(int row)
{
    Guarded(FormName, QStringLiteral("contactsGrd"), [&] {
        if (row < 0 || row >= contactsGrd->rowCount()) return;
        // Held in optionals so that they can be ended early, before a message appears; on the
        // other paths they end with the block.
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        std::optional<OstrevanBas::WindowLock> freeze(std::in_place, this);
        Contacts::NewContact = false;
        // A cell without an item gives an empty number instead of a null pointer access.
        const QString accountNo = contactsGrd->item(row, 0) ? contactsGrd->item(row, 0)->text().trimmed() : QString();
        const QString key = accountNo + contactType.toUpper();
        // The grid shows the table as it was at the last refresh, so the row may have been deleted
        // since.
        if (!Contacts::LoadContact(key)) {
            // The freeze and the wait cursor are lifted first, because the message box waits for
            // the user and the window must be able to repaint behind it.
            freeze.reset();
            wait.reset();
            Seams::MsgBox(QStringLiteral("This account cannot be found: ") + key, Seams::Icon::Exclamation);
            return;
        }
        contactDetailsFrm::OpenExisting(key, windowTitle());
    });
}

void ContactsFrm::newCbt_Click()
{
    Guarded(FormName, QStringLiteral("newCbt"), [&] {
        // The type is set from the title before the record window opens, and the double-click
        // handler builds its key from the same member.
        contactType = windowTitle();
        contactDetailsFrm::OpenNew(contactType, false);
    });
}

void ContactsFrm::closeCbt_Click()
{
    Guarded(FormName, QStringLiteral("closeCbt"), [&] { Forms::Unload(this); });
}
