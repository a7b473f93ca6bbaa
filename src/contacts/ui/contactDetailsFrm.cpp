/*
 * Builds and drives the window for one contact record, from opening through editing to saving or
 * deleting. OpenNew and OpenExisting unload the previous window, set the shared flag
 * Contacts::NewContact, load a new window and call InitForm, which copies the flag. LoadByKey
 * fills the boxes from a row and keeps its key and a snapshot of the form. Saving hands the
 * current form and that snapshot to Contacts::SaveContact, while deleting needs only the key and
 * the type. An empty key means that no row is held, which stops both updating and deleting.
 */
#include "contacts/ui/contactDetailsFrm.h"
#include "core/Twips.h"

#include "contacts/ui/ContactsFrm.h"
#include "core/Currency.h"
#include "data/Dates.h"
#include "core/Handler.h"
#include "core/Lookups.h"
#include "core/Seams.h"
#include "core/ui/FixedChild.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "data/Database.h"
#include "invoicing/Invoicing.h"
#include "core/ui/ToolbarPictures.h"
#include "core/ui/WindowEntries.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// One name serves for finding the window through Forms, as the widget's object name and as the
// source given to Guarded.
const QString FormName = QStringLiteral("contactDetailsFrm");

// The fixed credit terms each type offers.
QStringList CreditTermsFor(const QString &type)
{
    // Only "Agreed", "30 days" and "COD" are spelled alike in all three lists. PopCreditTerms
    // matches case-sensitively, so just these survive every change of type.
    if (type == Contacts::Customer)
        return {QStringLiteral("Upfront"), QStringLiteral("Agreed"), QStringLiteral("7 Days"),
                QStringLiteral("10 Days"), QStringLiteral("21 Days"), QStringLiteral("30 days"),
                QStringLiteral("COD")};
    if (type == Contacts::Supplier)
        return {QStringLiteral("Wire"), QStringLiteral("TT"), QStringLiteral("COD"), QStringLiteral("30 days"),
                QStringLiteral("Agreed")};
    if (type == Contacts::Prospect) return {QStringLiteral("COD"), QStringLiteral("30 days"), QStringLiteral("Agreed")};
    // No type chosen, as while InitForm resets the type box, means no terms to offer.
    return {};
}

// Rewrites a box's text by a rule, keeping the caret where it was.
void ApplyTypingRule(QLineEdit *edit, QString (*rule)(const QString &))
{
    const QString ruled = rule(edit->text());
    // setText below emits textChanged, which calls this function again. The recursion stops here,
    // provided that the rule leaves its own result unchanged.
    if (ruled == edit->text()) return;
    const int caret = edit->cursorPosition();
    edit->setText(ruled);
    // setText moves the caret to the end, so the old position is put back, limited to the new
    // length: caret 5 in a text cut to 4 characters becomes 4.
    edit->setCursorPosition(qMin(caret, ruled.size()));
}

QString CellText(const QVariantMap &row, const char *column) { return Db::Text(row.value(QString::fromLatin1(column))); }

} // namespace

// The object name is more than a label: finishCbt_Click looks up the box to focus by it.
QLineEdit *contactDetailsFrm::box(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Creates the widgets, their layout and their connections. The type, the locks and the lists
// depend on how the window is opened and are left to InitForm.
contactDetailsFrm::contactDetailsFrm(QWidget *parent) : QWidget(parent)
{
    setObjectName(FormName);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(OstrevanBas::px(11565), OstrevanBas::px(6495));

    Frame1 = new QGroupBox(QStringLiteral("Account Details"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *f1 = new QFormLayout(Frame1);
    txtContactType = box("txtContactType", Frame1);
    txtContactType->setReadOnly(true);
    cmbContactType = new QComboBox(Frame1);
    cmbContactType->setObjectName(QStringLiteral("cmbContactType"));
    // This hidden combo holds the type that form() and the credit terms use. txtContactType only
    // mirrors it, through the currentTextChanged connection below.
    cmbContactType->hide();
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(txtContactType);
    typeRow->addWidget(cmbContactType);
    f1->addRow(QStringLiteral("Contact Type:"), typeRow);
    txtAccountName = box("txtAccountName", Frame1);
    cboAccountName = new QComboBox(Frame1);
    cboAccountName->setObjectName(QStringLiteral("cboAccountName"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(txtAccountName);
    nameRow->addWidget(cboAccountName);
    f1->addRow(QStringLiteral("Account Name:"), nameRow);
    txtAccountNumber = box("txtAccountNumber", Frame1);
    txtAccountNumber->setMaxLength(Contacts::AccountNumberMaxLength);
    f1->addRow(QStringLiteral("Account Number:"), txtAccountNumber);
    txtVATNumber = box("txtVATNumber", Frame1);
    // This default lasts only for a new contact, because LoadByKey clears the box before filling
    // it.
    txtVATNumber->setText(QStringLiteral("none"));
    f1->addRow(QStringLiteral("VAT Number:"), txtVATNumber);

    Frame4 = new QGroupBox(QStringLiteral("Details"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto *f4 = new QFormLayout(Frame4);
    f4->addRow(QStringLiteral("Contact Name:"), txtContactName = box("txtContactName", Frame4));
    f4->addRow(QStringLiteral("Tel:"), txtTelephone = box("txtTelephone", Frame4));
    f4->addRow(QStringLiteral("Fax:"), txtFax = box("txtFax", Frame4));
    f4->addRow(QStringLiteral("Mobile:"), txtMobile = box("txtMobile", Frame4));
    f4->addRow(QStringLiteral("Email:"), txtEmail = box("txtEmail", Frame4));
    f4->addRow(QStringLiteral("Web:"), txtWebsite = box("txtWebsite", Frame4));
    f4->addRow(QStringLiteral("Alternate Contact:"), txtContactName2 = box("txtContactName2", Frame4));
    f4->addRow(QStringLiteral("Tel:"), txtTelephone2 = box("txtTelephone2", Frame4));

    Frame2 = new QGroupBox(QStringLiteral("Address"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *f2 = new QFormLayout(Frame2);
    f2->addRow(QStringLiteral("Street 1:"), txtStreet1 = box("txtStreet1", Frame2));
    f2->addRow(QStringLiteral("Street 2:"), txtStreet2 = box("txtStreet2", Frame2));
    f2->addRow(QStringLiteral("Town:"), txtTown = box("txtTown", Frame2));
    f2->addRow(QStringLiteral("County:"), txtCounty = box("txtCounty", Frame2));
    f2->addRow(QStringLiteral("Country:"), txtCountry = box("txtCountry", Frame2));
    f2->addRow(QStringLiteral("Post Code:"), txtPostCode = box("txtPostCode", Frame2));

    Frame3 = new QGroupBox(QStringLiteral("Payment Details"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *f3 = new QFormLayout(Frame3);
    cmbCreditTerms = new QComboBox(Frame3);
    cmbCreditTerms->setObjectName(QStringLiteral("cmbCreditTerms"));
    cmbCreditTerms->setEditable(true);
    // Pressing Enter on typed terms does not add them to the list, yet form() still picks them up
    // through currentText.
    cmbCreditTerms->setInsertPolicy(QComboBox::NoInsert);
    f3->addRow(QStringLiteral("Credit Terms:"), cmbCreditTerms);
    cmbInvoices = new QComboBox(Frame3);
    cmbInvoices->setObjectName(QStringLiteral("cmbInvoices"));
    cmbInvoices->setEditable(true);
    f3->addRow(QStringLiteral("Invoices:"), cmbInvoices);
    f3->addRow(QStringLiteral("Credit Limit:"), txtCreditLimit = box("txtCreditLimit", Frame3));
    txtCreditLimit->setText(QStringLiteral("0.00"));
    f3->addRow(QStringLiteral("Account Ref Name:"), txtAccountRefName = box("txtAccountRefName", Frame3));
    txtAccountNotes = new QPlainTextEdit(Frame3);
    txtAccountNotes->setObjectName(QStringLiteral("txtAccountNotes"));
    txtAccountNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f3->addRow(QStringLiteral("Account Notes:"), txtAccountNotes);
    txtDateLastPayment = box("txtDateLastPayment", Frame3);
    txtDateLastPayment->setReadOnly(true);
    cbtPayment = new QPushButton(QStringLiteral("..."), Frame3);
    cbtPayment->setObjectName(QStringLiteral("cbtPayment"));
    cbtPayment->setCheckable(true); // pressed-in while the calendar is open
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    cbtPayment->setFont(bold);
    auto *payRow = new QHBoxLayout;
    payRow->addWidget(txtDateLastPayment);
    payRow->addWidget(cbtPayment);
    f3->addRow(QStringLiteral("Date Last Payment:"), payRow);
    txtOutstandingBalance = box("txtOutstandingBalance", Frame3);
    txtOutstandingBalance->setReadOnly(true);
    txtOutstandingBalance->setText(QStringLiteral("0.00"));
    f3->addRow(QStringLiteral("Outstanding Balance:"), txtOutstandingBalance);
    cboTaxCode = new QComboBox(Frame3);
    cboTaxCode->setObjectName(QStringLiteral("cboTaxCode"));
    cboTaxCode->setEditable(true);
    cboTaxCode->setInsertPolicy(QComboBox::NoInsert);
    f3->addRow(QStringLiteral("Tax Code:"), cboTaxCode);
    // The calendar belongs to the window and to no layout, so that it can float over the frames
    // where cbtPayment_Click puts it.
    PaymentCal = new QCalendarWidget(this);
    PaymentCal->setObjectName(QStringLiteral("PaymentCal"));
    PaymentCal->hide();

    auto button = [this](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
    };
    button(cancelCbt, "cancelCbt", QStringLiteral("Cancel"));
    button(finishCbt, "finishCbt", QStringLiteral("Save"));
    QFont f = finishCbt->font();
    f.setBold(true);
    finishCbt->setFont(f);
    button(deleteCbt, "deleteCbt", QStringLiteral("Delete"));
    button(cbtInvoice, "cbtInvoice", QStringLiteral("Get Invoice"));

    // Three columns of even width, the details and payment frames the whole height;
    // their captions stand above the boxes, so that each box has its frame's width.
    auto *grid = new QGridLayout;
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame2, 1, 0);
    grid->addWidget(Frame4, 0, 1, 2, 1);
    grid->addWidget(Frame3, 0, 2, 2, 1);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    for (QFormLayout *f : {f3, f4}) {
        f->setRowWrapPolicy(QFormLayout::WrapAllRows);
        f->setVerticalSpacing(2);
    }
    // Measured with the button's own font, so this has to come after setFont.
    cbtPayment->setFixedWidth(cbtPayment->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cancelCbt, finishCbt, deleteCbt, cbtInvoice}) buttons->addWidget(b);
    buttons->addStretch();
    auto *top = new QHBoxLayout(this);
    top->addLayout(grid, 1);
    top->addLayout(buttons);

    // textChanged also fires for text set by code, so a proposed account number passes its rule
    // too. LoadByKey blocks the signals where stored text must stay as it is.
    connect(txtAccountName, &QLineEdit::textChanged, this, [this] {
        Guarded(FormName, QStringLiteral("txtAccountName"),
                [&] { ApplyTypingRule(txtAccountName, &Contacts::AccountNameTyped); });
    });
    connect(txtAccountNumber, &QLineEdit::textChanged, this, [this] {
        Guarded(FormName, QStringLiteral("txtAccountNumber"),
                [&] { ApplyTypingRule(txtAccountNumber, &Contacts::AccountNumberTyped); });
    });
    // eventFilter sees these widgets' events first: entering the number box may propose a number,
    // and pressing the mouse on a frame closes the calendar.
    txtAccountNumber->installEventFilter(this);
    for (QGroupBox *frame : {Frame1, Frame2, Frame3, Frame4}) frame->installEventFilter(this);
    // This fires for changes made by code as well, so SelectType needs no calls of its own to
    // update the mirror box and the credit terms.
    connect(cmbContactType, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        Guarded(FormName, QStringLiteral("cmbContactType"), [&] {
            txtContactType->setText(t);
            PopCreditTerms();
        });
    });
    // activated fires only when the user picks an entry, so SelectNameFor and FillNameList cannot
    // start another load from here.
    connect(cboAccountName, &QComboBox::activated, this, [this](int index) {
        Guarded(FormName, QStringLiteral("cboAccountName"), [&] {
            if (!LoadByKey(cboAccountName->itemData(index).toString())) {
                Seams::MsgBox(cboAccountName->itemData(index).toString() + QStringLiteral(" account does not exist!"),
                              Seams::Icon::Exclamation);
                // The failed load left the boxes alone, so the name goes back to the contact they
                // still show.
                SelectNameFor(m_loadedKey);
            }
        });
    });
    connect(cancelCbt, &QPushButton::clicked, this, &contactDetailsFrm::cancelCbt_Click);
    connect(finishCbt, &QPushButton::clicked, this, &contactDetailsFrm::finishCbt_Click);
    connect(deleteCbt, &QPushButton::clicked, this, &contactDetailsFrm::deleteCbt_Click);
    connect(cbtPayment, &QPushButton::clicked, this, &contactDetailsFrm::cbtPayment_Click);
    connect(cbtInvoice, &QPushButton::clicked, this, &contactDetailsFrm::cbtInvoice_Click);
    connect(PaymentCal, &QCalendarWidget::activated, this, &contactDetailsFrm::PaymentCal_DblClick);
}

// Reads Contacts::NewContact once into the window, so the flag must be set before this call.
// salesAdd must be set before it too, since it forces the type to Customer.
void contactDetailsFrm::InitForm(const QString &type)
{
    m_newContact = Contacts::NewContact;
    if (m_newContact) {
        finishCbt->setText(QStringLiteral("Finish"));
    } else {
        finishCbt->setText(QStringLiteral("Update"));
        // Name and number are fixed for an existing contact. The read-only state of the number box
        // also keeps eventFilter from proposing a number.
        txtAccountName->setReadOnly(true);
        txtAccountNumber->setReadOnly(true);
    }
    // An existing contact can be saved or deleted only once its row has been read.
    finishCbt->setEnabled(m_newContact);
    // Deleting stays off for a new contact as well, since it has no row.
    deleteCbt->setEnabled(false);
    HideCalendar();
    PaymentCal->setSelectedDate(Seams::Today());

    cmbContactType->clear();
    cmbContactType->addItems(Contacts::Types);
    // Adding entries to an empty combo selects the first one. Undoing that leaves the type blank,
    // rather than wrongly the first, when SelectType does not find the wanted one.
    cmbContactType->setCurrentIndex(-1);
    SelectType(salesAdd ? Contacts::Customer : type);
    cboTaxCode->clear();
    // The list of an empty table holds one blank row, which is no code.
    for (int i = 0; i < OstrevanBas::TaxCodeList.rowCount(); ++i)
        if (!OstrevanBas::TaxCodeList.text(0, i).isEmpty()) cboTaxCode->addItem(OstrevanBas::TaxCodeList.text(0, i));
    // The same applies here: without this, the first tax code would be preselected for a new
    // contact.
    cboTaxCode->setCurrentIndex(-1);
    PopCreditTerms();
}

// A type that is not in the list leaves the selection as it was. The title is taken from the combo
// and not from the argument, so it shows the type really selected.
void contactDetailsFrm::SelectType(const QString &type)
{
    const int i = cmbContactType->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) cmbContactType->setCurrentIndex(i);
    setWindowTitle(cmbContactType->currentText());
}

// Swaps the list for the current type's terms and keeps the chosen text if the new list has it.
// Going from Customer to Supplier, "30 days" is found at index 3 and stays, while "21 Days" is not
// found and the box ends up empty.
void contactDetailsFrm::PopCreditTerms()
{
    // Must be read before clear(), which empties the text as well.
    const QString remembered = cmbCreditTerms->currentText();
    cmbCreditTerms->clear();
    cmbCreditTerms->addItems(CreditTermsFor(cmbContactType->currentText()));
    cmbCreditTerms->setCurrentIndex(
        cmbCreditTerms->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (cmbCreditTerms->currentIndex() < 0) cmbCreditTerms->setEditText(QString());
}

contactDetailsFrm *contactDetailsFrm::OpenNew(const QString &type, bool salesAdd)
{
    Forms::UnloadFormByName(FormName);
    Contacts::NewContact = true;
    auto *w = Forms::Load<contactDetailsFrm>(FormName);
    w->salesAdd = salesAdd;
    w->InitForm(type);
    // A new contact's name is typed into the box. OpenExisting does the reverse and shows the
    // combo, which switches from one contact to another.
    w->cboAccountName->hide();
    w->txtAccountName->show();
    // The type's picture from the main window's toolbar.
    if (const QIcon icon = ToolbarPicture(type); !icon.isNull()) w->setWindowIcon(icon);
    // The subwindow has an icon of its own, so it is given the same one whenever ShowFixedChild
    // returns a subwindow.
    if (QMdiSubWindow *sub = ShowFixedChild(w, true)) sub->setWindowIcon(w->windowIcon());
    return w;
}

contactDetailsFrm *contactDetailsFrm::OpenExisting(const QString &idref, const QString &title)
{
    Forms::UnloadFormByName(FormName);
    Contacts::NewContact = false;
    auto *w = Forms::Load<contactDetailsFrm>(FormName);
    // The title serves as the type until LoadByKey finds a non-blank Status in the row.
    w->InitForm(title);
    w->txtAccountName->hide();
    w->cboAccountName->show();
    try {
        // The row is read before the window is shown, so a key without a row never puts an empty
        // window on screen.
        if (!w->LoadByKey(idref)) {
            Forms::Unload(w);
            return nullptr;
        }
    } catch (...) {
        // A row read part-way is shown as far as it was read, with nothing to save or delete.
        ShowFixedChild(w, true);
        // Passed on so that the caller still learns of the failure.
        throw;
    }
    ShowFixedChild(w, true);
    return w;
}

// Fills the name combo from the cached contact list: column 0 is compared with the type, column 1
// is the name shown, and column 2 goes into the key stored as the entry's data. Rows without a
// name are left out.
void contactDetailsFrm::FillNameList(const QString &type)
{
    QList<QPair<QString, QString>> names; // name, key
    for (const QVariantList &row : OstrevanBas::ContactList.rows()) {
        const QString name = row.value(1).toString().trimmed();
        if (row.value(0).toString().trimmed() == type && !name.isEmpty())
            names.append({name, Contacts::ContactKey(row.value(2).toString(), type)});
    }
    // The order is by character code, so "Zed" comes before "abel". Contacts with equal names keep
    // their order from the list.
    std::stable_sort(names.begin(), names.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QSignalBlocker block(cboAccountName);
    cboAccountName->clear();
    for (const auto &n : names) cboAccountName->addItem(n.first, n.second);
}

// findData gives -1 for a key that is not in the combo, which leaves no name selected.
void contactDetailsFrm::SelectNameFor(const QString &idref)
{
    QSignalBlocker block(cboAccountName);
    cboAccountName->setCurrentIndex(cboAccountName->findData(idref));
}

// Empties what the previous contact left behind. This matters most for the credit limit, balance
// and tax code, which LoadByKey fills only when the row has a value. The account name is left out
// because LoadByKey overwrites it unconditionally.
void contactDetailsFrm::ClearFields()
{
    for (QLineEdit *e : {txtAccountNumber, txtVATNumber, txtStreet1, txtStreet2, txtTown, txtCounty, txtCountry,
                         txtPostCode, txtContactName, txtTelephone, txtMobile, txtFax, txtEmail, txtWebsite,
                         txtContactName2, txtTelephone2, txtCreditLimit, txtAccountRefName, txtDateLastPayment,
                         txtOutstandingBalance}) {
        QSignalBlocker block(e);
        e->clear();
    }
    cmbCreditTerms->setEditText(QString());
    txtAccountNotes->clear();
    // A contact without a tax code must not inherit the previous one's.
    cboTaxCode->setCurrentIndex(-1);
    cboTaxCode->setEditText(QString());
    // Without this reset, a payment date picked for the previous contact but not saved would go
    // into the next one's form.
    m_lastPayment = QDate();
    m_lastPaymentChanged = false;
}

bool contactDetailsFrm::LoadByKey(const QString &idref)
{
    OstrevanBas::HourGlass wait;
    const std::optional<QVariantMap> found = Contacts::LoadContact(idref);
    // Nothing has been touched yet, so the key and the boxes still belong to the contact shown
    // before. The name combo's handler relies on that.
    if (!found) return false;
    const QVariantMap &row = *found;
    // Until the whole row has been read the boxes belong to no contact: a read that
    // fails part-way must leave nothing that Update or Delete could take for the
    // contact shown before.
    m_loadedKey.clear();
    m_loaded = {};
    finishCbt->setEnabled(m_newContact);
    deleteCbt->setEnabled(false);
    ClearFields();

    const QString type = CellText(row, "Status").trimmed();
    // The type comes before the terms, because changing it rebuilds the credit terms list. A blank
    // Status keeps the type set by InitForm.
    if (!type.isEmpty()) SelectType(type);
    // Filled on the first load only, and after the type is known, since the list is narrowed by
    // it. Later picks from the combo reuse the list.
    if (cboAccountName->count() == 0) FillNameList(cmbContactType->currentText());
    // A contact added at another workstation is not in this workstation's list yet.
    if (cboAccountName->findData(idref) < 0) cboAccountName->addItem(CellText(row, "Account_Name").trimmed(), idref);
    SelectNameFor(idref);

    // The boxes show what is stored; the typing rules are for what the user types.
    auto show = [&](QLineEdit *e, const char *column) {
        QSignalBlocker block(e);
        e->setText(CellText(row, column));
    };
    show(txtAccountName, "Account_Name");
    show(txtAccountNumber, "Account_No");
    show(txtVATNumber, "VAT_Number");
    show(txtStreet1, "Street");
    show(txtStreet2, "Street_1");
    show(txtTown, "Town");
    show(txtCounty, "County");
    show(txtCountry, "Country");
    show(txtPostCode, "Post_Code");
    show(txtContactName, "Contact_Name");
    show(txtTelephone, "Phone_No");
    show(txtMobile, "Mobile");
    show(txtFax, "Fax");
    show(txtEmail, "Email");
    show(txtWebsite, "www");
    show(txtContactName2, "Contact_Name_2");
    show(txtTelephone2, "Phone_No_2");
    show(txtAccountRefName, "Account_Ref_Name");
    // Set as text and not by index, so stored terms that are missing from the type's list are
    // still shown and saved.
    cmbCreditTerms->setEditText(CellText(row, "Credit_Terms").trimmed());
    const QVariant limit = row.value(QStringLiteral("Credit_Limit"));
    // A blank limit stays blank instead of turning into a zero amount; the balance below is
    // treated the same way.
    if (!Db::Text(limit).trimmed().isEmpty()) txtCreditLimit->setText(Currency::fromVariant(limit).toDbText());
    txtAccountNotes->setPlainText(CellText(row, "Notes"));
    m_lastPayment = Contacts::PaymentDay(row.value(QStringLiteral("Last_Payment")));
    ShowPaymentDate(m_lastPayment);
    const QVariant balance = row.value(QStringLiteral("Balance"));
    if (!Db::Text(balance).trimmed().isEmpty()) txtOutstandingBalance->setText(FormatMoney(Currency::fromVariant(balance)));
    const QString tax = CellText(row, "Tax_Code").trimmed();
    if (!tax.isEmpty()) {
        // Both sides are compared trimmed, so an entry padded with blanks still matches, which
        // findText with an exact match would miss. A code that is not in the list leaves the box
        // empty.
        for (int i = 0; i < cboTaxCode->count(); ++i)
            if (cboTaxCode->itemText(i).trimmed() == tax) {
                cboTaxCode->setCurrentIndex(i);
                break;
            }
    }

    // The key comes first, because form() copies it into the snapshot made on the next line.
    m_loadedKey = idref;
    // The snapshot is read back from the boxes, so it holds each value as displayed, in the same
    // shape as the form that finishCbt_Click collects later.
    m_loaded = {row, form()};
    finishCbt->setEnabled(true);
    deleteCbt->setEnabled(true);
    // Needs the account number already in its box. The contact counts as loaded by now, so a
    // failure while listing invoices leaves the key, the snapshot and the enabled buttons in
    // place.
    PopInvoiceCombo();
    return true;
}

void contactDetailsFrm::PopInvoiceCombo()
{
    cmbInvoices->clear();
    const QStringList invoices = Invoicing::AccountInvoices(txtAccountNumber->text());
    cmbInvoices->addItems(invoices);
    // value(0) gives an empty string for an empty list, so an account without invoices shows an
    // empty box.
    cmbInvoices->setEditText(invoices.value(0));
}

// The box is editable, so a number that is not in the list can be typed. Blank text, or text that
// WholeNumber cannot turn into a number, is ignored without a message.
void contactDetailsFrm::cbtInvoice_Click()
{
    Guarded(FormName, QStringLiteral("cbtInvoice"), [&] {
        const QString typed = cmbInvoices->currentText().trimmed();
        if (typed.isEmpty()) return;
        const auto invoiceNo = Invoicing::WholeNumber(typed);
        if (!invoiceNo) return;
        Invoicing::OpenInvoiceWindow(*invoiceNo, Invoicing::InvoiceOrder(*invoiceNo));
    });
}

// Changes only the display, and an invalid date empties the box. The date to be saved is
// m_lastPayment, which callers set themselves.
void contactDetailsFrm::ShowPaymentDate(const QDate &date)
{
    txtDateLastPayment->setText(date.isValid() ? Dates::ShowDate(Dates::StoredDate(date)) : QString());
}

// Collects the boxes as they stand, without trimming or checking. The last payment comes from the
// member and not from the displayed text, so it need not be parsed back; idref is empty for a new
// contact.
Contacts::ContactForm contactDetailsFrm::form() const
{
    Contacts::ContactForm f;
    f.type = cmbContactType->currentText();
    f.accountName = txtAccountName->text();
    f.accountNo = txtAccountNumber->text();
    f.vatNumber = txtVATNumber->text();
    f.street1 = txtStreet1->text();
    f.street2 = txtStreet2->text();
    f.town = txtTown->text();
    f.county = txtCounty->text();
    f.country = txtCountry->text();
    f.postCode = txtPostCode->text();
    f.contactName = txtContactName->text();
    f.telephone = txtTelephone->text();
    f.mobile = txtMobile->text();
    f.fax = txtFax->text();
    f.contactName2 = txtContactName2->text();
    f.telephone2 = txtTelephone2->text();
    f.email = txtEmail->text();
    f.website = txtWebsite->text();
    f.notes = txtAccountNotes->toPlainText();
    f.creditTerms = cmbCreditTerms->currentText();
    f.creditLimit = txtCreditLimit->text();
    f.accountRefName = txtAccountRefName->text();
    f.taxCode = cboTaxCode->currentText();
    f.balance = txtOutstandingBalance->text();
    f.lastPayment = m_lastPayment;
    f.lastPaymentChanged = m_lastPaymentChanged;
    f.idref = m_loadedKey;
    return f;
}

void contactDetailsFrm::finishCbt_Click()
{
    // An existing contact is saved only over the row it was read from.
    if (!m_newContact && m_loadedKey.isEmpty()) return;
    const bool ok = Guarded(FormName, QStringLiteral("finishCbt"), [&] {
        // Held in an optional so that it can be ended before the message box opens, rather than at
        // the end of the block.
        std::optional<OstrevanBas::HourGlass> wait(std::in_place);
        const Contacts::ContactForm now = form();
        const Contacts::SaveOutcome outcome = Contacts::SaveContact(now, m_newContact, m_loaded);
        wait.reset();
        const auto message = Contacts::MessageFor(outcome, txtContactType->text(), Contacts::RecordName(now));
        const bool saved = outcome == Contacts::SaveOutcome::Inserted || outcome == Contacts::SaveOutcome::Updated;
        if (message)
            Seams::MsgBox(message->text, saved ? Seams::Icon::Information : Seams::Icon::Exclamation,
                          Seams::Buttons::OK, message->title);
        // Every outcome other than Inserted and Updated keeps the window open, so the input can be
        // corrected. This branch relies on MessageFor giving a message for each of them.
        if (!saved) {
            // focus is the object name of the line edit to correct. If it is empty or names no
            // line edit, the focus stays where it is.
            if (auto *e = message->focus.isEmpty() ? nullptr : findChild<QLineEdit *>(message->focus)) {
                e->setFocus();
                OstrevanBas::SelectAllText(e);
            }
            return;
        }
        // AfterSave reads the name and number boxes, so it has to run before the window is
        // unloaded.
        AfterSave();
        CloseWindow();
    });
    // A false result from Guarded closes the window too, and whatever was typed goes with it.
    if (!ok) CloseWindow();
}

// Tells the window that needs to know about the saved contact: the sales order window if it asked
// for the customer, otherwise the contacts list if it is open.
void contactDetailsFrm::AfterSave()
{
    const QString accountNo = txtAccountNumber->text().trimmed();
    const QString accountName = txtAccountName->text().trimmed();
    // The sales order window takes a new customer only while it is open.
    if (salesAdd && Forms::Find(QStringLiteral("SalesOrderFrm")) && Contacts::SalesHandOver()) {
        Contacts::SalesHandOver()(accountNo, accountName);
        // The contacts list is not refreshed on this path. If the sales order window has been
        // closed in the meantime, the code goes on to the list as for any other contact.
        return;
    }
    // The filter is emptied because it could hide the contact just saved. After a deletion there
    // is nothing to reveal, so deleteCbt_Click calls RefreshList instead.
    if (auto *list = Forms::Find<ContactsFrm>(QStringLiteral("ContactsFrm"))) list->ClearFilterAndRefresh();
}

void contactDetailsFrm::deleteCbt_Click()
{
    if (m_loadedKey.isEmpty()) return;
    Guarded(FormName, QStringLiteral("deleteCbt"), [&] {
        const QString title = QStringLiteral("Confirm Delete");
        const QString type = cmbContactType->currentText();
        // The right is checked before the question, so a user without it is never asked to
        // confirm.
        if (!Contacts::MayDelete(type)) {
            Seams::MsgBox(QStringLiteral("You do not have the right to delete a ") + type, Seams::Icon::Exclamation,
                          Seams::Buttons::OK, title);
            return;
        }
        if (Seams::MsgBox(QStringLiteral("Are you sure you wish to remove this entry\r\n"
                                         "This is permanent and non-recoverable"),
                          Seams::Icon::None, Seams::Buttons::YesNo, title) != Seams::Answer::Yes)
            return;
        // Deletes by the key of the row that was read, not by the name or number in the boxes.
        const Contacts::DeleteOutcome outcome = Contacts::DeleteContact(m_loadedKey, type);
        if (outcome == Contacts::DeleteOutcome::Deleted)
            Seams::MsgBox(QStringLiteral("This entry has been deleted"), Seams::Icon::Information, Seams::Buttons::OK,
                          title);
        else
            Seams::MsgBox(QStringLiteral("This entry was not found, so nothing has been deleted"),
                          Seams::Icon::Exclamation, Seams::Buttons::OK, title);
        // Runs for a row that was not found as well, since the list may still show it and this
        // window has nothing left to edit.
        if (auto *list = Forms::Find<ContactsFrm>(QStringLiteral("ContactsFrm"))) list->RefreshList();
        CloseWindow();
    });
}

void contactDetailsFrm::cancelCbt_Click()
{
    Guarded(FormName, QStringLiteral("cancelCbt"), [&] { CloseWindow(); });
}

// The handlers make this their last step, because the window must not be used once it is unloaded.
void contactDetailsFrm::CloseWindow() { Forms::Unload(this); }

void contactDetailsFrm::cbtPayment_Click()
{
    Guarded(FormName, QStringLiteral("cbtPayment"), [&] {
        // Opens on the contact's last payment day, or on today when there is none.
        PaymentCal->setSelectedDate(m_lastPayment.isValid() ? m_lastPayment : Seams::Today());
        if (PaymentCal->isHidden()) {
            // A click has already toggled the checkable button. Setting the state outright ties it
            // to the calendar, whatever it was before.
            cbtPayment->setChecked(true);
            // Calendar and frame share the window as parent, so the frame's geometry can be used
            // without converting coordinates.
            PaymentCal->move(Frame3->geometry().topLeft());
            PaymentCal->resize(PaymentCal->sizeHint());
            PaymentCal->show();
            PaymentCal->raise();
        } else {
            HideCalendar();
        }
    });
}

// Connected to the calendar's activated signal, so Enter picks a date as well as a double-click.
// The changed flag is set even if the same day is picked again.
void contactDetailsFrm::PaymentCal_DblClick(const QDate &date)
{
    Guarded(FormName, QStringLiteral("PaymentCal"), [&] {
        m_lastPayment = date;
        m_lastPaymentChanged = true;
        ShowPaymentDate(date);
        HideCalendar();
    });
}

// Hides the calendar and releases its button together, so the two cannot disagree. Calling it
// while the calendar is hidden does no harm, which lets any mouse press on the window or a frame
// use it.
void contactDetailsFrm::HideCalendar()
{
    PaymentCal->hide();
    cbtPayment->setChecked(false);
}

// Proposes a number only when there is a name to build it from and the number box is empty, so a
// typed or earlier proposed number is never replaced.
void contactDetailsFrm::ProposeNumber()
{
    if (txtAccountName->text().isEmpty() || !txtAccountNumber->text().isEmpty()) return;
    txtAccountNumber->setText(Contacts::ProposeAccountNumber(txtAccountName->text(), Contacts::KnownAccountNumbers(),
                                                             Contacts::DefaultRandom()));
}

// A click into the unfocused number box brings both events; the second finds the number filled in
// and changes nothing. The mouse press is needed for a box that already has the focus but is still
// empty. The event is passed on afterwards, so the box and the frames react as usual.
bool contactDetailsFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtAccountNumber && !txtAccountNumber->isReadOnly() &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        Guarded(FormName, QStringLiteral("txtAccountNumber"), [&] { ProposeNumber(); });
    else if (event->type() == QEvent::MouseButtonPress && qobject_cast<QGroupBox *>(watched))
        Guarded(FormName, watched->objectName(), [&] { HideCalendar(); });
    return QWidget::eventFilter(watched, event);
}

// Closes the calendar for presses that reach the window itself, such as those between the frames.
void contactDetailsFrm::mousePressEvent(QMouseEvent *event)
{
    Guarded(FormName, QStringLiteral("Form"), [&] { HideCalendar(); });
    QWidget::mousePressEvent(event);
}
