#pragma once
// The contact record window: one customer, supplier or prospect, shown, typed in
// and edited. One window for every opening; each opening starts from a fresh one.
#include "contacts/ContactsBas.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class contactDetailsFrm : public QWidget {
    Q_OBJECT
public:
    explicit contactDetailsFrm(QWidget *parent = nullptr);

    // Set when the sales order window's New Customer opened the window.
    bool salesAdd = false;

    // Closes any open record window and loads a fresh one for a new contact of the
    // type ("Customer" when salesAdd), shown as a child window.
    static contactDetailsFrm *OpenNew(const QString &type, bool salesAdd);
    // Closes any open record window and opens a fresh one on the contact with that
    // key; nothing is opened when the key matches no row (null result).
    static contactDetailsFrm *OpenExisting(const QString &idref, const QString &title);

    // Reads the contacts row with that key into the boxes; false when there is none
    // (the boxes keep what they showed).
    bool LoadByKey(const QString &idref);
    QString loadedKey() const { return m_loadedKey; }
    // Lists the invoice numbers of the account number shown, the first chosen.
    void PopInvoiceCombo();

    Contacts::ContactForm form() const;

public slots:
    void finishCbt_Click();
    void deleteCbt_Click();
    void cancelCbt_Click();
    void cbtPayment_Click();
    // Opens the chosen invoice in the invoice window.
    void cbtInvoice_Click();
    void PaymentCal_DblClick(const QDate &date);
    void HideCalendar();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The load step: caption, locks, type, tax codes, credit terms.
    void InitForm(const QString &type);
    void PopCreditTerms();
    void SelectType(const QString &type);
    void ClearFields();
    void ProposeNumber();
    void AfterSave();
    void FillNameList(const QString &type);
    void SelectNameFor(const QString &idref);
    void ShowPaymentDate(const QDate &date);
    void CloseWindow();

    QLineEdit *box(const char *name, QWidget *parent);

    QPushButton *cancelCbt, *finishCbt, *deleteCbt, *cbtInvoice, *cbtPayment;
    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4;
    QLineEdit *txtContactType, *txtAccountName, *txtAccountNumber, *txtVATNumber;
    QLineEdit *txtContactName, *txtTelephone, *txtFax, *txtMobile, *txtEmail, *txtWebsite, *txtContactName2,
        *txtTelephone2;
    QLineEdit *txtStreet1, *txtStreet2, *txtTown, *txtCounty, *txtCountry, *txtPostCode;
    QLineEdit *txtCreditLimit, *txtAccountRefName, *txtDateLastPayment, *txtOutstandingBalance;
    QPlainTextEdit *txtAccountNotes;
    QComboBox *cmbContactType, *cboAccountName, *cmbCreditTerms, *cmbInvoices, *cboTaxCode;
    QCalendarWidget *PaymentCal;

    bool m_newContact = false;
    QString m_loadedKey;
    Loaded<Contacts::ContactForm> m_loaded; // the row the boxes were filled from
    QDate m_lastPayment;
    bool m_lastPaymentChanged = false;
};
