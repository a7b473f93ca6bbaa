/*
 * Lists the account names of one ledger at a time and imports the chosen one. The window opens
 * with an empty list; each click on the switch button loads the other ledger and records it in
 * m_listed, which the import later reads to know where the chosen name belongs.
 */
#include "accountslink/ui/frmSageContacts.h"

#include "accountslink/SageImport.h"
#include "core/Handler.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace AccountsLink;

namespace {
const QString Module = QStringLiteral("frmSageContacts");
}

frmSageContacts::frmSageContacts(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Import Sage Contacts"));
    Label1 = new QLabel(QStringLiteral("Sage Contact:"), this);
    lstContacts = new QListWidget(this);
    lstContacts->setObjectName(QStringLiteral("lstContacts"));
    cbtSwitch = new QPushButton(QStringLiteral("Customer"), this);
    cbtImport = new QPushButton(QStringLiteral("Import"), this);
    cbtClose = new QPushButton(QStringLiteral("Close"), this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lstContacts, 1, 0, 4, 1);
    grid->setRowStretch(1, 1);
    grid->addWidget(cbtSwitch, 2, 1);
    grid->addWidget(cbtImport, 3, 1);
    grid->addWidget(cbtClose, 4, 1);
    resize(420, 320);
    connect(cbtSwitch, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtSwitch"), [this] { cbtSwitch_Click(); }); });
    connect(cbtImport, &QPushButton::clicked, this, [this] { Guarded(Module, QStringLiteral("cbtImport"), [this] { cbtImport_Click(); }); });
    connect(cbtClose, &QPushButton::clicked, this, [this] { Forms::Unload(this); });
}

frmSageContacts *frmSageContacts::Show()
{
    Forms::UnloadByName(QStringLiteral("frmSageContacts"));
    auto *form = Forms::Load<frmSageContacts>(QStringLiteral("frmSageContacts"));
    Forms::ShowChild(form);
    return form;
}

void frmSageContacts::cbtSwitch_Click()
{
    Ledger ledger;
    // The caption names the ledger the next click will load, not the one on show. The first click
    // finds "Customer", lists the customers and turns the caption to "Supplier"; the second does
    // the reverse.
    if (cbtSwitch->text() == QLatin1String("Customer")) {
        cbtSwitch->setText(QStringLiteral("Supplier"));
        m_listed = QStringLiteral("Customer");
        ledger = Ledger::Customers;
    } else {
        cbtSwitch->setText(QStringLiteral("Customer"));
        m_listed = QStringLiteral("Supplier");
        ledger = Ledger::Suppliers;
    }
    lstContacts->clear();
    lstContacts->addItems(LedgerNames(ledger));
    Label1->setText(m_listed);
}

void frmSageContacts::cbtImport_Click()
{
    OstrevanBas::HourGlass wait;
    // Before the first switch no ledger has been listed, so there is nothing to import from.
    if (m_listed.isEmpty()) return;
    const QListWidgetItem *item = lstContacts->currentItem();
    // With no current entry the name stays empty and is still passed on to ImportAccountByName.
    const QString chosen = item ? item->text().trimmed() : QString();
    // The ledger comes from m_listed because the button's caption already names the other one.
    ImportAccountByName(m_listed == QLatin1String("Customer") ? Ledger::Customers : Ledger::Suppliers, chosen);
}
