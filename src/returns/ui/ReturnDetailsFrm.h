#pragma once
// One return note: its header, its returned items, and the actions on it (scan,
// save, complete, credit).
#include "returns/Returns.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class ReturnDetailsFrm : public QWidget {
    Q_OBJECT
public:
    explicit ReturnDetailsFrm(QWidget *parent = nullptr);

    // The window afresh (an open one is closed first), hidden.
    static ReturnDetailsFrm *LoadFresh();
    // Opens a stored return; a complete one keeps only Close and Print. False (and a
    // message) when the return does not exist.
    static bool OpenReturn(qint64 returnNo);
    // A new pending return, shown.
    static ReturnDetailsFrm *NewReturn();

    void SetNewReturn();
    void SetupForm();
    void RefreshLists();
    void GetInvoiceNo(qint64 salesOrderNo);

    void cbtScan_Click();
    void cbtSave_Click();
    void cbtUpdate_Click();
    void cbtComplete_Click();
    void cbtCredit_Click();
    void cbtClose_Click();
    void cboCust_Click();
    void txtReturnDate_DblClick();

    qint64 returnNo() const { return m_returnNo; }
    qint64 salesOrderNo() const { return m_salesOrderNo; }

    QLineEdit *txtRMA, *txtSalesPerson, *txtCustomerNo, *txtCustomer, *txtReturnDate, *txtEngineer, *txtInvoiceNo, *txtReturnNo;
    QComboBox *cboCust;
    QPlainTextEdit *txtRetAddress, *txtFault, *txtNotes;
    QPushButton *cbtUpdate, *cbtClose, *cbtSave, *cbtScan, *cbtCredit, *cbtComplete, *cmdPrint;
    QTableWidget *ItemsGrd;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill(const QVariantMap &row, bool complete);
    void loadCustomerCombo();
    void showCustomerName(const QString &customerNo);
    void gridClicked(int row);
    void refreshReturnsList();
    // The boxes a write-back reads, and what they held once filled from the row.
    Returns::ReturnHeader header() const;
    void keepAsFilled();
    // After a write of some columns: the window takes them as filled from what is stored.
    void keepStored(const QStringList &columns);

    qint64 m_returnNo = 0;
    qint64 m_salesOrderNo = 0;
    int m_sortedCol = -1;
    bool m_ascending = true;
    Loaded<Returns::ReturnHeader> m_loaded;
};
