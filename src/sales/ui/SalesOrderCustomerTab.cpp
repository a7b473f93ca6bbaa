/*
 * Builds the page with the customer, address, payment and card boxes, and holds the order window's
 * code that fills and reads them. A customer picked from the list or handed over by the contact
 * editor goes into custName, and CustDetailsInit then finds it in ContactList and refills the
 * boxes of both tabs. In the other direction, Edits() gathers the boxes into the values to be
 * stored. Whether the card frame is enabled is shared state: the payment type sets it, and
 * Header() reads card details only while it is on.
 */
#include "sales/ui/SalesOrderFrm.h"

#include "sales/ui/SalesOrderParts.h"
#include "sales/ui/SalesOrderTabs.h"
#include "sales/OrderEntry.h"
#include "core/ui/WindowEntries.h"
#include "core/ui/GridHelpers.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "core/Seams.h"
#include "sales/CardDetails.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace OstrevanBas;
using namespace SalesOrderUi;

// The "Customer Details" tab: the customer, the addresses, the payment and card details and
// the notes.
SalesOrderCustomerTab::SalesOrderCustomerTab(QWidget *parent) : QWidget(parent)
{
    QWidget *p = this;
    auto *g = new QGridLayout(p);
    // The names ending in (1) belong to the second of a pair whose (0) half is on the Order
    // Details tab; the click handlers take the same index.
    txtCustomerNo1 = line(p, QStringLiteral("txtCustomerNo1(1)"), true);
    findCustCbt = button(p, QStringLiteral("findCustCbt(1)"), QStringLiteral("..."));
    // Gets no place in the grid, because findCustCbt_Click lays it over the page.
    custLst = Named<QListWidget>(p, QStringLiteral("custLst(1)"));
    txtContactName = line(p, QStringLiteral("txtContactName"), true);
    txtCustPhoneNo = line(p, QStringLiteral("txtCustPhoneNo"), true);
    txtFaxNo = line(p, QStringLiteral("txtFaxNo"), true);
    txtEmail = line(p, QStringLiteral("txtEmail"));
    txtMobile = line(p, QStringLiteral("txtMobile"));
    txtSalesOrderNo2 = line(p, QStringLiteral("txtSalesOrderNo2"));
    txtSalesOrderNo2->setMaxLength(30);
    txtAddress = Named<QPlainTextEdit>(p, QStringLiteral("txtAddress"));
    txtAddress2 = Named<QPlainTextEdit>(p, QStringLiteral("txtAddress2"));
    txtCustNotes = Named<QPlainTextEdit>(p, QStringLiteral("txtCustNotes"));
    txtNotes = Named<QPlainTextEdit>(p, QStringLiteral("txtNotes"));
    cboPaymentType = Named<QComboBox>(p, QStringLiteral("cboPaymentType"));
    cboPaymentType->setEditable(true);
    int r = 0;
    // Puts a label in column col of the current row and its box in the next one. It sees r by
    // reference, so ++r moves later calls down. With col 3 the pair takes columns 3 and 4, which
    // leaves column 2 for the find button.
    auto add = [&](const QString &label, QWidget *w, int col = 0) {
        g->addWidget(new QLabel(label, p), r, col);
        g->addWidget(w, r, col + 1);
    };
    add(QStringLiteral("Customer A/C No:"), txtCustomerNo1);
    g->addWidget(findCustCbt, r, 2);
    ++r;
    add(QStringLiteral("Contact:"), txtContactName);
    add(QStringLiteral("Phone No:"), txtCustPhoneNo, 3);
    ++r;
    add(QStringLiteral("Email:"), txtEmail);
    add(QStringLiteral("Mobile:"), txtMobile, 3);
    ++r;
    add(QStringLiteral("Fax Number:"), txtFaxNo);
    add(QStringLiteral("Ref No:"), txtSalesOrderNo2, 3);
    ++r;
    add(QStringLiteral("Invoice Address:"), txtAddress);
    add(QStringLiteral("Delivery Address:"), txtAddress2, 3);
    ++r;
    add(QStringLiteral("Payment Type:"), cboPaymentType);
    ++r;
    fraCard = Named<QGroupBox>(p, QStringLiteral("fraCard"));
    fraCard->setTitle(QStringLiteral("Card Details"));
    auto *cg = new QGridLayout(fraCard);
    cboCardType = Named<QComboBox>(fraCard, QStringLiteral("cboCardType"));
    cboCardType->setEditable(true);
    cg->addWidget(new QLabel(QStringLiteral("Card Type:"), fraCard), 0, 0);
    cg->addWidget(cboCardType, 0, 1, 1, 2);
    cg->addWidget(new QLabel(QStringLiteral("Card Number:"), fraCard), 1, 0);
    // The card number is spread over five boxes in columns 1 to 5; showCardNumber decides whether
    // the fifth is visible.
    for (int i = 0; i < 5; ++i) {
        txtCardNo[i] = line(fraCard, QStringLiteral("txtCardNo(%1)").arg(i));
        cg->addWidget(txtCardNo[i], 1, 1 + i);
    }
    txtCardHolder = line(fraCard, QStringLiteral("txtCardHolder"));
    txtSwitch = line(fraCard, QStringLiteral("txtSwitch"));
    txtSwitch->setMaxLength(2);
    txtSecurityCode = line(fraCard, QStringLiteral("txtSecurityCode"));
    txtSecurityCode->setMaxLength(4);
    txtValid = line(fraCard, QStringLiteral("txtValid"));
    txtValid->setMaxLength(5);
    txtExpires = line(fraCard, QStringLiteral("txtExpires"));
    txtExpires->setMaxLength(5);
    txtIssuingBank = line(fraCard, QStringLiteral("txtIssuingBank"));
    txtIssuingBank->setMaxLength(50);
    const std::pair<const char *, QLineEdit *> cardBoxes[] = {
        {"Card Holder:", txtCardHolder}, {"Issue No (Debit):", txtSwitch}, {"Security Code:", txtSecurityCode},
        {"Valid From:", txtValid},       {"Expires:", txtExpires},         {"Issuing Bank:", txtIssuingBank}};
    // Rows 0 and 1 are taken by the card type and number. The row is raised only when the box is
    // added, so a label and its box share one row.
    int cr = 2;
    for (const auto &[label, box] : cardBoxes) {
        cg->addWidget(new QLabel(QString::fromLatin1(label), fraCard), cr, 0);
        cg->addWidget(box, cr++, 1, 1, 3);
    }
    // Stays off until a payment type containing CARD is chosen or loaded.
    fraCard->setEnabled(false);
    g->addWidget(fraCard, r++, 0, 1, 5);
    add(QStringLiteral("Customer Notes:"), txtCustNotes);
    add(QStringLiteral("Invoice Notes:"), txtNotes, 3);
    ++r;
    cbtSave2 = button(p, QStringLiteral("cbtSave2"), QStringLiteral("Save"));
    QFont bold = cbtSave2->font();
    bold.setBold(true);
    cbtSave2->setFont(bold);
    g->addWidget(cbtSave2, r, 4);
}

void SalesOrderCustomerTab::showCardNumber(const QString &stored)
{
    // All five boxes are written on each call, so no digits of a card shown earlier stay behind.
    const Sales::CardBoxes shown = Sales::CardGroups(stored);
    for (int i = 0; i < 5; ++i) txtCardNo[i]->setText(shown.boxes[size_t(i)]);
    txtCardNo[4]->setVisible(shown.fifthVisible);
}

bool SalesOrderFrm::customerMayChange() const
{
    // An administrator or the order's own sales person. The comparison is case-sensitive, and only
    // the box's text is trimmed.
    return IsAdmin || CurrentUser == m_details->txtSalesPerson->text().trimmed();
}

// Qt also reports a widget as disabled while one of its parents is, so this is false when the
// whole tab is switched off, too.
bool SalesOrderCustomerTab::cardFrameEnabled() const { return fraCard->isEnabled(); }

void SalesOrderFrm::PopCustList()
{
    HourGlass wait;
    // Refills the lists of both tabs. They are cleared first, as opening a list calls this again
    // and would otherwise double the names. Column 0 of ContactList is the kind of contact, column
    // 1 the name.
    for (QListWidget *l : custLst) {
        l->clear();
        for (int r = 0; r < ContactList.rowCount(); ++r)
            if (ContactList.text(0, r) == QLatin1String("Customer")) l->addItem(ContactList.text(1, r));
    }
}

void SalesOrderFrm::findCustCbt_Click(int i)
{
    if (!customerMayChange()) return;
    HourGlass wait;
    // The button works as a toggle: a hidden list is refilled and opened, an open one is closed
    // without a choice.
    if (!custLst[i]->isVisible()) {
        PopCustList();
        findCustCbt[i]->setDown(true);
        // Over its page below the account box, taking no room of the page's layout.
        ShowBelow(custLst[i], txtCustomerNo1[i]);
        custLst[i]->setFocus();
    } else {
        findCustCbt[i]->setDown(false);
        custLst[i]->hide();
    }
}

void SalesOrderFrm::custLst_DblClick(int i)
{
    Guarded(Module, QStringLiteral("custLst_DblClick"), [&] {
        // The right to change the customer is tested again here, since the choice is a separate
        // event from opening the list.
        if (!customerMayChange() || !custLst[i]->currentItem()) return;
        HourGlass wait;
        custLst[i]->hide();
        findCustCbt[i]->setDown(false);
        custName = custLst[i]->currentItem()->text().trimmed();
        CustDetailsInit();
        // The space is put in before Edits() is taken, so it travels with the order's header as
        // its notes.
        if (BoxText(m_customer->txtNotes).isEmpty()) m_customer->txtNotes->setPlainText(QStringLiteral(" "));
        // Without an order open for writing, the boxes keep the new customer and nothing is
        // stored.
        if (currentSONum < 1 || !loadedForWriting()) return;
        // Starts as a copy and is filled by the call; m_loaded is replaced only on success, so a
        // failed write leaves the loaded state as it was.
        Sales::LoadedOrder after = m_loaded;
        const Outcome out = Sales::SetOrderCustomer(currentSONum, m_loaded, Edits(), &after);
        if (out.ok()) {
            m_loaded = after;
            // Notes stored elsewhere where the space was not written are shown.
            if (BoxText(m_customer->txtNotes) != after.edits.header.notes)
                m_customer->txtNotes->setPlainText(after.edits.header.notes);
            // Recorded as the box returns the text, so comparing the box with m_loaded later finds
            // no difference that the user did not make.
            m_loaded.edits.header.notes = BoxText(m_customer->txtNotes);
        }
        showAfter(out.text, out.title);
    });
}

void SalesOrderFrm::CustDetailsInit()
{
    Guarded(Module, QStringLiteral("CustDetailsInit"), [&] {
        HourGlass wait;
        // Emptied before the search, so that a customer who is not found does not keep the details
        // of the one before.
        for (QPlainTextEdit *e : {m_customer->txtAddress, m_customer->txtAddress2, m_customer->txtCustNotes}) e->clear();
        for (QLineEdit *e : {m_customer->txtContactName, m_details->txtCustomer, txtCustomerNo1[0], txtCustomerNo1[1], m_customer->txtCustPhoneNo, m_customer->txtFaxNo,
                             m_customer->txtEmail, m_customer->txtMobile})
            e->clear();
        int found = -1;
        // Searches by name when custName is set and by account number otherwise. The loop stops at
        // the first match, so of two customers with the same name the upper row is used.
        for (int r = 0; r < ContactList.rowCount() && found < 0; ++r) {
            if (ContactList.text(0, r).trimmed() != QLatin1String("Customer")) continue;
            if (!custName.isEmpty() ? ContactList.text(1, r).trimmed() == custName.trimmed()
                                    : ContactList.text(2, r).trimmed() == custNo.trimmed())
                found = r;
        }
        QString block, contact, phone;
        if (found >= 0) {
            if (!custName.isEmpty()) {
                for (QLineEdit *e : txtCustomerNo1) e->setText(ContactList.text(2, found));
            } else {
                custName = ContactList.text(1, found);
            }
            std::array<QString, 6> lines;
            for (int c = 3; c <= 8; ++c) lines[size_t(c - 3)] = ContactList.text(c, found);
            block = Sales::AddressBlock(lines);
            m_customer->txtFaxNo->setText(ContactList.text(11, found));
            m_customer->txtMobile->setText(ContactList.text(13, found));
            m_customer->txtEmail->setText(ContactList.text(14, found));
            contact = ContactList.text(10, found);
            phone = ContactList.text(9, found);
            const QString tax = ContactList.text(12, found).trimmed();
            // A customer without a tax code gets "T1" selected in the boxes, while the two members
            // are assigned here only from a filled code.
            const QString code = tax.isEmpty() ? QStringLiteral("T1") : tax;
            if (!tax.isEmpty()) m_salesTaxCode = m_carrTaxCode = tax;
            selectTaxCode(m_details->cboSalesTax, code, true);
            selectTaxCode(m_details->cboCarrTax, code, false);
        }
        m_details->txtCustomer->setText(custName);
        // An empty address leaves both boxes blank; otherwise the delivery address also gets the
        // customer's name as its first line.
        if (!block.isEmpty()) {
            m_customer->txtAddress->setPlainText(block);
            m_customer->txtAddress2->setPlainText(custName + QStringLiteral("\r\n") + block);
        }
        m_customer->txtContactName->setText(contact);
        m_customer->txtCustPhoneNo->setText(phone);
    });
}

void SalesOrderFrm::TakeNewCustomer(const QString &accountNo, const QString &accountName)
{
    custNo = accountNo;
    custName = accountName;
    m_details->txtCustomer->setText(accountName);
    // The lookup goes by the name just set, so ContactList must already hold the new account for
    // its address to appear.
    CustDetailsInit();
}

void SalesOrderFrm::cbtNewCust_Click()
{
    HourGlass wait;
    Contacts::OpenNewCustomerForSales();
}

void SalesOrderFrm::cboPaymentType_Click()
{
    SetStatusText(QString());
    // Matches in upper or lower case: "Debit Card" opens the card frame and loads the surcharge
    // percent, "Cash" closes the frame. The totals are worked out again in both cases.
    const bool card = m_customer->cboPaymentType->currentText().toUpper().contains(QLatin1String("CARD"));
    m_customer->fraCard->setEnabled(card);
    if (card) m_details->txtSurchargePercent->setText(GetSurcharge());
    AddItemValues();
}

Sales::OrderEdits SalesOrderFrm::Edits() const { return {Header(), Charges()}; }

Sales::OrderHeader SalesOrderFrm::Header() const
{
    Sales::OrderHeader h;
    h.deliveryAddress = BoxText(m_customer->txtAddress2);
    h.notes = BoxText(m_customer->txtNotes);
    h.currency = m_details->cboCurrency->currentText();
    h.salesPerson = m_details->txtSalesPerson->text();
    // One box is enough, as the code that loads a customer or an order writes the same number to
    // both.
    h.customerNo = txtCustomerNo1[0]->text();
    h.paymentType = m_customer->cboPaymentType->currentText();
    h.refNo = m_customer->txtSalesOrderNo2->text();
    h.customerNotes = BoxText(m_customer->txtCustNotes);
    // With the frame off, h.card is left unset. The security code box is not copied, so it never
    // leaves the window with the header.
    if (m_customer->cardFrameEnabled()) {
        Sales::CardEntry c;
        c.cardType = m_customer->cboCardType->currentText();
        c.holder = m_customer->txtCardHolder->text();
        c.issueNo = m_customer->txtSwitch->text();
        c.validFrom = m_customer->txtValid->text();
        c.expires = m_customer->txtExpires->text();
        c.bank = m_customer->txtIssuingBank->text();
        // The number is passed on only if the user typed it; boxes merely filled from the stored
        // order must not come back as a new number. The five boxes are joined in order, so "1234"
        // and "5678" give "12345678".
        if (m_cardTyped) {
            QString typed;
            for (QLineEdit *box : m_customer->txtCardNo) typed += box->text().trimmed();
            c.typedNumber = typed;
        }
        h.card = c;
    }
    return h;
}
