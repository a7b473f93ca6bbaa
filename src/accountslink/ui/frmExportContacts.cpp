/*
 * Lets the user sort accounts between an exclude list and an export list, then passes both to the
 * export generator. Show loads a new window and fills it from an ExportChoice; after that the two
 * list widgets themselves hold the choice, and entries reads them back when Generate is clicked.
 * Clicking an entry decides which arrow button is enabled, while the arrows and double clicks all
 * end in move.
 */
#include "accountslink/ui/frmExportContacts.h"

#include "core/Handler.h"
#include "core/ui/Forms.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
const QString Module = QStringLiteral("frmExportContacts");

QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}
} // namespace

frmExportContacts::frmExportContacts(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Export Contacts"));
    lstKeep = new QListWidget(this);
    // Both lists keep themselves sorted, so an entry that is moved lands at its place in the order
    // and not at the end.
    lstKeep->setSortingEnabled(true);
    lstOut = new QListWidget(this);
    lstOut->setSortingEnabled(true);
    cbtOut = new QPushButton(QStringLiteral(">"), this);
    cbtIn = new QPushButton(QStringLiteral("<"), this);
    cbtClose = new QPushButton(QStringLiteral("Cancel"), this);
    cbtExport = new QPushButton(QStringLiteral("Generate"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Exclude:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Export:"), this), 0, 2);
    grid->addWidget(lstKeep, 1, 0, 4, 1);
    grid->addWidget(cbtOut, 2, 1);
    grid->addWidget(cbtIn, 3, 1);
    grid->addWidget(lstOut, 1, 2, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cbtClose);
    buttons->addWidget(cbtExport);
    grid->addLayout(buttons, 5, 0, 1, 3);
    resize(480, 360);
    cbtOut->setEnabled(false);
    cbtIn->setEnabled(false);

    connect(lstKeep, &QListWidget::itemClicked, this, [this] { keepClicked(); });
    connect(lstOut, &QListWidget::itemClicked, this, [this] { outClicked(); });
    connect(lstKeep, &QListWidget::itemDoubleClicked, this, [this] { move(lstKeep, lstOut, false); });
    connect(lstOut, &QListWidget::itemDoubleClicked, this, [this] { move(lstOut, lstKeep, false); });
    connect(cbtOut, &QPushButton::clicked, this, [this] { cbtOut_Click(); });
    connect(cbtIn, &QPushButton::clicked, this, [this] { cbtIn_Click(); });
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
    connect(cbtExport, &QPushButton::clicked, this,
            [this] { Guarded(Module, QStringLiteral("cbtExport"), [this] { cbtExport_Click(); }); });
}

frmExportContacts *frmExportContacts::Show(const AccountsLink::ExportChoice &choice)
{
    // A fresh window each time: the lists are never added to twice.
    Forms::UnloadByName(QStringLiteral("frmExportContacts"));
    auto *form = Forms::Load<frmExportContacts>(QStringLiteral("frmExportContacts"));
    form->fill(choice);
    Forms::ShowChild(form);
    return form;
}

void frmExportContacts::fill(const AccountsLink::ExportChoice &choice)
{
    lstKeep->clear();
    lstOut->clear();
    lstKeep->addItems(choice.exclude);
    lstOut->addItems(choice.exportList);
    if (lstOut->count() == 0) cbtExport->setEnabled(false);
}

void frmExportContacts::keepClicked()
{
    cbtOut->setEnabled(true);
    cbtIn->setEnabled(false);
}

void frmExportContacts::outClicked()
{
    cbtOut->setEnabled(false);
    cbtIn->setEnabled(true);
}

// Moves the current entry by adding its text to the other list and deleting the old item. Without
// a current entry, or with one that has no text, nothing changes.
void frmExportContacts::move(QListWidget *from, QListWidget *to, bool chooseLast)
{
    QListWidgetItem *item = from->currentItem();
    if (!item || item->text().isEmpty()) return;
    to->addItem(item->text());
    // takeItem only detaches the item and leaves its ownership with the caller, so without the
    // delete it would leak. The text has to be copied before this point.
    delete from->takeItem(from->row(item));
    if (chooseLast && from->count() > 0) {
        // After an arrow click the last remaining entry becomes current, so repeated clicks empty
        // the list: of three entries two remain, and row 1 is chosen. Setting the row in code does
        // not raise itemClicked, hence the direct call that updates the arrows.
        from->setCurrentRow(from->count() - 1);
        from == lstOut ? outClicked() : keepClicked();
    }
}

void frmExportContacts::cbtOut_Click() { move(lstKeep, lstOut, true); }
void frmExportContacts::cbtIn_Click() { move(lstOut, lstKeep, true); }

void frmExportContacts::cbtExport_Click()
{
    // The window closes only when the generator returns true; on false it stays open with both
    // lists as the user arranged them.
    if (AccountsLink::GenerateSelectedExport(entries(lstKeep), entries(lstOut))) Forms::Unload(this);
}
