#pragma once
// The sales order window's three tabs, each the page of its tab holding its controls.
// Only the window's own files include this; other parts ask the window itself.
#include <QStringList>
#include <QWidget>

class SalesOrderFrm;
namespace Sales {
struct Totals;
}
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// "All Orders": the pending orders, their search and the buttons below them.
class SalesOrderListTab : public QWidget {
    Q_OBJECT
public:
    explicit SalesOrderListTab(QWidget *parent);

    QComboBox *cboSalesPerson, *CboFieldName, *CboOperator;
    QLineEdit *txtCondition;
    QPushButton *CmdSearch, *CmdShowAll, *cbtCloseWindow, *cbtNewSO, *cbtRefresh, *cbtDelete;
    QTableWidget *SalesOrderGrd;

    // The open order's row stands out in the list (0: none open).
    void MarkOpenOrder(qint64 currentSONum);
};

// "Order Details": the header, the lines with their notes, the totals and the order's
// buttons. The lines' supplier boxes hand a choice to the window.
class SalesOrderDetailsTab : public QWidget {
    Q_OBJECT
public:
    SalesOrderDetailsTab(SalesOrderFrm *owner, QWidget *parent);

    QLineEdit *txtSODate, *txtSalesPerson, *txtSalesOrderNo, *txtCustomer;
    QLineEdit *txtCustomerNo1;
    QPushButton *findCustCbt;
    QListWidget *custLst;
    QTableWidget *salesItemsGrd;
    QLineEdit *txtCell, *txtSpecCell;
    QLabel *lblItems;
    QPlainTextEdit *txtItemNotes;
    QPushButton *addItemCbt, *cbtScan, *cbtNewItem, *cbtDelItem, *cbtUpdateNotes, *cbtRecalc;
    QLineEdit *txtTotalsNet, *txtTotalsVAT, *txtCarriageNet, *txtCarriageVAT, *txtSurcharge, *txtSurVat,
        *txtTotalTax, *txtTotalGross, *txtGross, *txtSurchargePercent;
    QComboBox *cboSalesTax, *cboCarrTax, *cboCurrency;
    QPushButton *cbtCloseOrder, *cbtCancelSO, *cbtNewCust, *cbtPrint, *cbtSave, *cbtDespatch;

    // The order's totals as computed, in the money boxes below the lines.
    void showTotals(const Sales::Totals &t);
    // The barcodes of the lines selected (or the current one), top to bottom.
    QStringList selectedBarcodes() const;

private:
    // The totals, VAT codes, currency and surcharge below the lines.
    void buildTotals(QWidget *p, QVBoxLayout *v);
};

// "Customer Details": the customer, the addresses, the payment and card details and
// the notes.
class SalesOrderCustomerTab : public QWidget {
    Q_OBJECT
public:
    explicit SalesOrderCustomerTab(QWidget *parent);

    QLineEdit *txtCustomerNo1;
    QPushButton *findCustCbt;
    QListWidget *custLst;
    QLineEdit *txtContactName, *txtCustPhoneNo, *txtFaxNo, *txtEmail, *txtMobile, *txtSalesOrderNo2;
    QPlainTextEdit *txtAddress, *txtAddress2, *txtCustNotes, *txtNotes;
    QComboBox *cboPaymentType, *cboCardType;
    QGroupBox *fraCard;
    QLineEdit *txtCardNo[5];
    QLineEdit *txtCardHolder, *txtSwitch, *txtSecurityCode, *txtValid, *txtExpires, *txtIssuingBank;
    QPushButton *cbtSave2;

    // A stored (masked) card number in the five boxes, as Sales::CardGroups shares it out.
    void showCardNumber(const QString &stored);
    // Card details are read and saved only while the frame is enabled (a card payment).
    bool cardFrameEnabled() const;
};
