#include "contacts/ui/ContactsFrm.h"

#include "contacts/ContactsBas.h"
#include "contacts/ui/contactDetailsFrm.h"
#include "core/Currency.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "core/ui/Forms.h"
#include "data/Database.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int BalanceColumn = 7;
constexpr int LastPaymentColumn = 6;

QString HeaderText(QTableWidget *grid, int column)
{
    QTableWidgetItem *h = grid->horizontalHeaderItem(column);
    return h ? h->text() : QString();
}

void SetHeaderText(QTableWidget *grid, int column, const QString &text)
{
    grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

} // namespace

ContactsFrm::ContactsFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactsFrm"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(11835 / 15, 6090 / 15);

    closeCbt = new QPushButton(QStringLiteral("Close"), this);
    closeCbt->setObjectName(QStringLiteral("closeCbt"));
    newCbt = new QPushButton(QStringLiteral("New"), this);
    newCbt->setObjectName(QStringLiteral("newCbt"));
    cboCustomer = new QComboBox(this);
    cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
    cboCustomer->setEditable(true);
    cboCustomer->setInsertPolicy(QComboBox::NoInsert);
    cboCustomer->setMinimumWidth(200);
    contactsGrd = new QTableWidget(this);
    contactsGrd->setObjectName(QStringLiteral("contactsGrd"));
    contactsGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    contactsGrd->setSelectionBehavior(QAbstractItemView::SelectRows);
    contactsGrd->verticalHeader()->hide();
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
    Guarded(QStringLiteral("ContactsFrm"), QStringLiteral("RefreshList"), [&] {
        const QList<QVariantMap> rows = Contacts::ListContacts(windowTitle(), cboCustomer->currentText());
        contactsGrd->clear();
        contactsGrd->setRowCount(0);
        contactsGrd->setColumnCount(0);
        contactsSortCol = -1;
        if (rows.isEmpty()) return;
        const QStringList &columns = Contacts::ListColumns;
        contactsGrd->setColumnCount(columns.size());
        contactsGrd->setHorizontalHeaderLabels(columns);
        contactsGrd->setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant v = rows.at(r).value(columns.at(c));
                QString text = Db::Text(v);
                if (c == BalanceColumn && !text.trimmed().isEmpty()) text = FormatMoney(Currency::fromVariant(v));
                if (c == LastPaymentColumn) {
                    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
                    if (d.isValid()) text = QLocale().toString(d, QLocale::ShortFormat);
                }
                contactsGrd->setItem(r, c, new QTableWidgetItem(text));
            }
        }
        const int width = contactsGrd->viewport()->width() / columns.size() - 2;
        for (int c = 0; c < columns.size(); ++c) contactsGrd->setColumnWidth(c, qMax(width, 40));
    });
}

void ContactsFrm::PopContactCombo()
{
    cboCustomer->clear();
    cboCustomer->setEditText(QString());
    QStringList names;
    for (const QVariantList &row : OstrevanBas::ContactList.rows())
        if (row.value(0).toString().compare(windowTitle(), Qt::CaseInsensitive) == 0)
            names << row.value(1).toString();
    names.sort();
    cboCustomer->addItems(names);
    cboCustomer->setCurrentIndex(-1);
    cboCustomer->setEditText(QString());
}

void ContactsFrm::ClearFilterAndRefresh()
{
    cboCustomer->setCurrentIndex(-1);
    cboCustomer->setEditText(QString());
    RefreshList();
}

void ContactsFrm::contactsGrd_HeaderClick(int column)
{
    const int rowCount = contactsGrd->rowCount();
    if (rowCount < 2 || column < 0 || column >= contactsGrd->columnCount()) return;
    if (column == contactsSortCol) {
        contactsSortAsc = !contactsSortAsc;
        SetHeaderText(contactsGrd, column, (contactsSortAsc ? QStringLiteral("> ") : QStringLiteral("< ")) +
                                               HeaderText(contactsGrd, column).mid(2));
    } else {
        if (contactsSortCol >= 0)
            SetHeaderText(contactsGrd, contactsSortCol, HeaderText(contactsGrd, contactsSortCol).mid(2));
        contactsSortCol = column;
        contactsSortAsc = true;
        SetHeaderText(contactsGrd, column, QStringLiteral("> ") + HeaderText(contactsGrd, column));
    }
    // Numbers sort as numbers when the column's first cell reads as one.
    auto cell = [&](int r) { return contactsGrd->item(r, column) ? contactsGrd->item(r, column)->text() : QString(); };
    const bool numeric = Currency::parse(cell(0)).has_value();
    QList<QStringList> rows;
    for (int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (int c = 0; c < contactsGrd->columnCount(); ++c)
            cells << (contactsGrd->item(r, c) ? contactsGrd->item(r, c)->text() : QString());
        rows << cells;
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList &a, const QStringList &b) {
        const QString &x = contactsSortAsc ? a.at(column) : b.at(column);
        const QString &y = contactsSortAsc ? b.at(column) : a.at(column);
        if (numeric) return Currency::parse(x).value_or(Currency()) < Currency::parse(y).value_or(Currency());
        return x.compare(y, Qt::CaseSensitive) < 0;
    });
    for (int r = 0; r < rowCount; ++r)
        for (int c = 0; c < contactsGrd->columnCount(); ++c)
            contactsGrd->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
}

void ContactsFrm::contactsGrd_DblClick(int row)
{
    if (row < 0 || row >= contactsGrd->rowCount()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Guarded(QStringLiteral("ContactsFrm"), QStringLiteral("contactsGrd"), [&] {
        const QString accountNo = contactsGrd->item(row, 0) ? contactsGrd->item(row, 0)->text().trimmed() : QString();
        const QString key = accountNo + contactType.toUpper();
        if (!Contacts::LoadContact(key)) {
            QApplication::restoreOverrideCursor();
            Seams::MsgBox(QStringLiteral("This account cannot be found: ") + key, Seams::Icon::Exclamation);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return;
        }
        contactDetailsFrm::OpenExisting(key, windowTitle());
    });
    QApplication::restoreOverrideCursor();
}

void ContactsFrm::newCbt_Click()
{
    contactType = windowTitle();
    contactDetailsFrm::OpenNew(contactType, false);
}

void ContactsFrm::closeCbt_Click() { Forms::Unload(this); }
