#pragma once
// The sales order window: the list of pending orders, one open order with its lines
// and totals, and its customer. It exists once; other windows reach it by name. Each tab
// is an object of its own (SalesOrderTabs.h) holding its controls, built and handled in
// a file of its own; this class keeps the names others call.
#include "sales/SalesOrders.h"

#include <QHash>
#include <QSqlQuery>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class SalesOrderCustomerTab;
class SalesOrderDetailsTab;
class SalesOrderListTab;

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
    // Another window's opening of an order (the unit's despatch details): shown on
    // "Order Details" whatever its owner; changes still ask the owner rule.
    void ShowOrder(qint64 orderNo);
    void SetSOList();
    void SetSOItems();
    void CustDetailsInit();
    void AddItemValues();
    // The contact editor's new customer becomes the open order's.
    void TakeNewCustomer(const QString &accountNo, const QString &accountName);

    // What the totals take from the window besides the lines.
    Sales::OrderCharges Charges() const;
    // What Save and Despatch store of the order's header, from the boxes.
    Sales::OrderHeader Header() const;
    // Everything the boxes store: the header and the charges.
    Sales::OrderEdits Edits() const;
    // The open order's stored status ("" when none is open or it is gone).
    QString OrderStatus() const;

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
    void SetCombos();
    void ClearFields();
    void SalesOrderView();
    void PopCustList();
    // Fills the list from the query (null: empties it); returns the number of rows.
    int fillOrderList(QSqlQuery *rows);
    void movetextbox(QLineEdit *box, int row, int column);
    bool customerMayChange() const;
    void selectTaxCode(QComboBox *combo, const QString &code, bool sales);
    void showAfter(const QString &message, const QString &title = QString());
    void showAfter(const Outcome &out);
    void storeCellEdit(QLineEdit *box);
    void UpdateItemPrice();
    void UpdateItemSpec();
    // What the window was filled with: the order's row and the boxes as they then stood,
    // each line of the grid as read, and the unit notes shown with their barcode.
    void markLoaded(const QVariantMap &row);
    // True when the window knows what it holds of the open order; otherwise it is
    // filled from the order again, and nothing is to be written this time.
    bool loadedForWriting();
    // The open order's boxes and its customer's filled from what is stored now.
    void fillOrder();
    // After a save: the boxes filled again from what is stored now.
    void refill();
    // The charges a write left stored, in their boxes.
    void showCharges(const Sales::OrderCharges &charges);
    QVariantMap loadedLine(int row) const;

    Sales::LoadedOrder m_loaded;
    QHash<QString, QVariantMap> m_loadedLines;
    QString m_notesBarcode;
    QVariant m_loadedNotes;
    bool m_orderSaved = false;
    QString m_salesTaxCode = QStringLiteral("T1"), m_carrTaxCode = QStringLiteral("T1");
    Currency m_salesTaxPercent = Currency::fromRaw(175000), m_carrTaxPercent = Currency::fromRaw(175000);
    QString m_orderCurrency;
    bool m_cardTyped = false;
    int m_listSortCol = -1, m_itemsSortCol = -1;
    bool m_listAscending = true, m_itemsAscending = true;

    SalesOrderListTab *m_list;
    SalesOrderDetailsTab *m_details;
    SalesOrderCustomerTab *m_customer;
    QPushButton *findCustCbt[2];
    QListWidget *custLst[2];

public:
    // The tab strip, and the boxes the despatch hand-over reads (the order's header is
    // also Header()); every other control is its tab's own.
    QTabWidget *salesOrderTab;
    QLineEdit *txtCustomerNo1[2];
    QLineEdit *txtSalesPerson, *txtSecurityCode;
    QComboBox *cboPaymentType;
};
