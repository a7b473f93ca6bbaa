#pragma once
// The invoice window: the list of invoices, one invoice with its lines and money,
// and its customer, delivery and payment side. A child window of the main window
// that exists once; reached by its name "InvoiceFrm".
#include <QList>
#include <functional>
#include <optional>

namespace Reports {
struct Document;
}
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTimer;

class InvoiceFrm : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceFrm(QWidget *parent = nullptr);
    ~InvoiceFrm() override;

    static inline const QString FormName = QStringLiteral("InvoiceFrm");
    // The pause between two invoices of a batch (tests shorten it).
    static inline int BatchIntervalMs = 2000;

    // Shows one invoice: a zero argument is taken from the other; both zero shows the
    // current invoice again from fresh rows.
    void InvoiceView(int invNum, int soNum);
    void ClearInvoiceDetails();
    void SetInvList();
    void SetSOItems();
    void CustDetailsInit();
    void GetReturnItem();
    void SelectTab(int index);

    int currentInvNum = 0;
    int currentInvSONum = 0;
    QString invStatus;
    bool paidRecorded = false;
    QVariant loadedDate; // the invoice date as stored when the window was filled
    int itemSortCol = -1, listSortCol = -1;
    bool itemSortAsc = true, listSortAsc = true;
    QString htmlPath, emailAddress;

    // The list selection as the mouse left it: the row where it began and where it ended.
    int listRow = -1, listRowSel = -1;
    void SetListSelection(int row, int rowSel);
    bool BatchRunning() const;
    // Prints the invoice of an order: with `preview`, in portrait after the printer dialog
    // and shown; else straight to the batch's printer. False when it has no lines (after
    // its message) or, previewed, when its order or invoice is missing.
    bool PrintInvoice(int salesOrderNo, bool preview);
    // Where a batch sends each laid-out invoice (tests record it); empty: the program's printer.
    static inline std::function<void(int salesOrderNo, const Reports::Document &)> SendBatchInvoice;

    QTabBar *InvoiceTab;
    QWidget *SOFrames[4];
    // All Invoices
    QComboBox *cboCustomer;
    QPushButton *cbtRefresh, *cbtPrintPending;
    QPushButton *cbtClose[2];
    QTableWidget *InvoiceGrd;
    // Invoice Details
    QLineEdit *txtSODate, *txtSalesPerson, *txtInvoiceNo, *txtSalesOrderNo, *txtCustomerNo1, *txtCustomerName, *txtDelRef;
    QPlainTextEdit *txtAddress;
    QTableWidget *InvoiceItemsGrd;
    QComboBox *CboRetItem;
    QPushButton *CmdOpen;
    QLineEdit *txtTotalsNet, *txtTotalsVAT, *txtCarriageNet, *txtCarriageVAT, *txtSurcharge, *txtSurVat, *txtGross,
        *txtTotalTax;
    QLabel *lblTaxCode, *lblCarrTaxCode;
    QPushButton *cbtPrint, *cbtEmail, *cbtUpload;
    QCheckBox *chkPaid, *chkUpload;
    // Customer Details
    QPlainTextEdit *txtAddress2, *txtNotes;
    QLineEdit *txtSalesOrderNo2, *txtCustPhoneNo, *txtContactName, *txtInvoiceStatus, *txtDespatchStatus, *txtDueDate;
    QLabel *lblPaymentType, *lblDueDate;
    QGroupBox *fraCard;
    QComboBox *cboCardType;
    QLineEdit *txtCardNo[5];
    QLineEdit *txtCardHolder, *txtSwitch, *txtSecurityCode, *txtValid, *txtExpires, *txtIssuingBank;
    QTimer *printTimer, *printSelTimer;

public slots:
    void InvoiceTab_Click(int index);
    void InvoiceGrd_DblClick(int row);
    void InvoiceGrd_HeaderClick(int column);
    void InvoiceItemsGrd_HeaderClick(int column);
    void cboCustomer_Click(int index);
    void cbtUpload_Click();
    void chkUpload_Click(bool checked);
    void chkPaid_Click(bool checked);
    void cbtClose_Click(int index);
    void cbtRefresh_Click();
    void cbtPrint_Click();
    void cbtPrintPending_Click();
    void printTimer_Timer();
    void printSelTimer_Timer();
    void cbtEmail_Click();
    void txtSODate_DblClick();
    void CmdOpen_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildWindow();
    void InvoiceInit();
    void FillCompanyNames();
    void SetCustCombo();
    void Searcher();
    // Everything a view fills, back to its loaded state.
    void ResetView();
    void ShowCardNumber(const QString &number);
    void SetBoxState(QCheckBox *box, bool checked, std::optional<bool> enabled);
    void FillList(class QSqlQuery &query);
    void EndBatch();
    // Writes the HTML invoice where the user chooses; true once this call wrote the file.
    bool CreateEmail();

    int m_pressRow = -1;
    QList<int> m_batchOrders;
    int m_batchIndex = 0;
    bool m_printing = false;
    bool m_pendingBatch = false;
};
