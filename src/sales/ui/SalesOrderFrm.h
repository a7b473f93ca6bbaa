#pragma once
// The sales order window: the list of pending orders, one open order with its lines
// and totals, and its customer. It exists once; other windows reach it by name. Each tab
// is built and handled in a file of its own; this class keeps the names others call.
#include "sales/SalesOrders.h"

#include <QSqlQuery>
#include <QWidget>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

class SalesOrderFrm : public QWidget {
    Q_OBJECT
public:
    explicit SalesOrderFrm(QWidget *parent = nullptr);
    ~SalesOrderFrm() override;

    static inline const QString FormName = QStringLiteral("SalesOrderFrm");
    // The loaded window, or nothing.
    static SalesOrderFrm *Instance();
    // Loads (once) and shows the window at the top left, in front.
    static SalesOrderFrm *Open();

    // The open order (0: none), its customer, and whether "New Item" asked for stock.
    qint64 currentSONum = 0;
    QString custNo, custName;
    bool newSalesItem = false;
    // The despatch record the order's "Despatch" made (0: none); DirectInvoice writes it.
    qint64 despatchNo = 0;

    void CallSOView();
    void SetSOList();
    void SetSOItems();
    void CustDetailsInit();
    void AddItemValues();

    // What the totals take from the window besides the lines.
    Sales::OrderCharges Charges() const;
    // What Save and Despatch store of the order's header, from the boxes.
    Sales::OrderHeader Header() const;
    // The open order's stored status ("" when none is open or it is gone).
    QString OrderStatus() const;
    // The invoice of an order whose lines were supplied direct (in the caller's transaction).
    bool DirectInvoice();

    // "Despatch": the hand-over of the order with the boxes' header and charges, filled
    // by the despatch part; the window shows what it returns.
    static inline std::function<Sales::HandOverResult(qint64 orderNo, const Sales::OrderHeader &header,
                                                      const Sales::OrderCharges &charges)>
        DespatchHandOver;

public slots:
    void cbtNewSO_Click();
    void findCustCbt_Click(int index);
    void custLst_DblClick(int index);
    void cbtNewCust_Click();
    void cboPaymentType_Click();
    void cboSalesTax_Click();
    void cboCarrTax_Click();
    void cbtSave_Click();
    void cbtCancelSO_Click();
    void cbtDelete_Click();
    void CmdSearch_Click();
    void cbtRefresh_Click();
    void SalesOrderGrd_DblClick(int row);
    void cbtCloseOrder_Click();
    void cbtCloseWindow_Click();
    void salesOrderTab_Click(int index);
    void addItemCbt_Click();
    void cbtScan_Click();
    void cbtNewItem_Click();
    void cbtDelItem_Click();
    void cbtRecalc_Click();
    void cbtUpdateNotes_Click();
    void cbtPrint_Click();
    void cbtDespatch_Click();
    void txtSurchargePercent_Change();
    // The items grid: a click shows the line's notes (Ctrl: edits its specification),
    // a double click edits its price; Enter in the cell box stores the edit.
    void salesItemsGrd_Click(int row, bool ctrl);
    void salesItemsGrd_DblClick(int row);
    void txtCell_Enter();
    void txtSpecCell_Enter();
    // A committed choice in a line's supplier box.
    void CombSupplier_Chosen(int row, const QString &supplierName);
    // The toolbar's "Booking In" ends a "New Item" request.
    void ClearNewSalesItem() { newSalesItem = false; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Each tab's controls, built in the tab's own file.
    void buildListTab();
    void buildDetailsTab();
    void buildTotals(QWidget *p, QVBoxLayout *v);
    void buildCustomerTab();
    void SetCombos();
    void ClearFields();
    void SalesOrderView();
    void PopCustList();
    void MarkOpenOrder();
    // Fills the list from the query (null: empties it); returns the number of rows.
    int fillOrderList(QSqlQuery *rows);
    void showTotals(const Sales::Totals &t);
    void movetextbox(QLineEdit *box, int row, int column);
    void showCardNumber(const QString &stored);
    bool customerMayChange() const;
    bool cardFrameEnabled() const;
    void selectTaxCode(QComboBox *combo, const QString &code, bool sales);
    QStringList selectedBarcodes() const;
    void showAfter(const QString &message, const QString &title = QString());
    void showAfter(const Outcome &out);
    void storeCellEdit(QLineEdit *box);
    void UpdateItemPrice();
    void UpdateItemSpec();

    bool m_orderSaved = false;
    QString m_salesTaxCode = QStringLiteral("T1"), m_carrTaxCode = QStringLiteral("T1");
    Currency m_salesTaxPercent = Currency::fromRaw(175000), m_carrTaxPercent = Currency::fromRaw(175000);
    QString m_orderCurrency;
    bool m_cardTyped = false;
    int m_listSortCol = -1, m_itemsSortCol = -1;
    bool m_listAscending = true, m_itemsAscending = true;

public:
    QTabWidget *salesOrderTab;
    QWidget *SOFrames[3];
    // All Orders
    QComboBox *cboSalesPerson, *CboFieldName, *CboOperator;
    QLineEdit *txtCondition;
    QPushButton *CmdSearch, *CmdShowAll, *cbtCloseWindow, *cbtNewSO, *cbtRefresh, *cbtDelete;
    QTableWidget *SalesOrderGrd;
    // Order Details
    QLineEdit *txtSODate, *txtSalesPerson, *txtSalesOrderNo, *txtCustomer;
    QLineEdit *txtCustomerNo1[2];
    QPushButton *findCustCbt[2];
    QListWidget *custLst[2];
    QTableWidget *salesItemsGrd;
    QLineEdit *txtCell, *txtSpecCell;
    QLabel *lblItems;
    QPlainTextEdit *txtItemNotes;
    QPushButton *addItemCbt, *cbtScan, *cbtNewItem, *cbtDelItem, *cbtUpdateNotes, *cbtRecalc;
    QLineEdit *txtTotalsNet, *txtTotalsVAT, *txtCarriageNet, *txtCarriageVAT, *txtSurcharge, *txtSurVat,
        *txtTotalTax, *txtTotalGross, *txtGross, *txtSurchargePercent;
    QComboBox *cboSalesTax, *cboCarrTax, *cboCurrency;
    QPushButton *cbtCloseOrder, *cbtCancelSO, *cbtNewCust, *cbtPrint, *cbtSave, *cbtDespatch;
    // Customer Details
    QLineEdit *txtContactName, *txtCustPhoneNo, *txtFaxNo, *txtEmail, *txtMobile, *txtSalesOrderNo2;
    QPlainTextEdit *txtAddress, *txtAddress2, *txtCustNotes, *txtNotes;
    QComboBox *cboPaymentType, *cboCardType;
    QGroupBox *fraCard;
    QLineEdit *txtCardNo[5];
    QLineEdit *txtCardHolder, *txtSwitch, *txtSecurityCode, *txtValid, *txtExpires, *txtIssuingBank;
    QPushButton *cbtSave2;
};
