#pragma once
// The purchase order editor: one order's header, its lines with their receipt
// ticks, its totals, and Save, Complete, Close, Delete, Print and Email. The header,
// the lines and the totals are panels of their own; the window keeps the buttons
// along its foot and gives its callers every control by its name.
#include "core/Currency.h"
#include "core/WriteBack.h"
#include "core/ui/WindowEntries.h"
#include "purchasing/PurchaseOrders.h"

#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class POrderHeaderPanel;
class POrderLinesPanel;
class POrderTotalsPanel;
namespace Purchasing {
struct OrderForm;
}

class POrderFrm : public QWidget {
    Q_OBJECT
public:
    explicit POrderFrm(QWidget *parent = nullptr);

    // The editor (loaded and shown once); a fresh one runs the opening steps.
    static POrderFrm *Open();

    // Kept from one opening to the next.
    static inline QString POStatus;
    static inline bool ready = false;

    int poNo = 0;
    Currency salesTaxRate, carrTaxRate; // percent
    bool isDirectOrder = false;
    QString emailFile;
    int sortedCol = -1;
    bool sortAscending = true;

    void POView(int number);
    // After a line changed: the order shown keeps the header as typed and reloads its
    // lines; another order is loaded whole.
    void ReloadAfterLineChange(int number);
    void AddItemValues();
    void RefreshList();

public Q_SLOTS:
    bool finishCbt_Click(); // Save; true when stored
    void cbtComplete_Click();
    void cbtCancel_Click();
    void cbtDelete_Click();
    void cbtPrint_Click();
    void cmdEmail_Click();
    void cbtCalc_Click();
    void cboPaymentType_Change();
    void addItemCbt_Click();
    void POItemsGrd_Click(int row, int column);
    void POItemsGrd_DblClick(int row);
    void cbtSupplier_Click();
    void lstSupplier_DblClick();
    void delCal_Click(const QDate &day);

public:
    // Writes the HTML document; true when a file was written.
    bool CreateEmail();

    // The panels' controls, under the names the rest of the program uses.
    QLineEdit *txtPODate, *txtPONo, *txtSalesOrder, *supplierTxt, *txtDeliveryDate, *txtBuyer;
    QPushButton *cbtSupplier, *cbtDelDate;
    QListWidget *lstSupplier;
    QCalendarWidget *delCal;
    QTableWidget *POItemsGrd;
    QPushButton *addItemCbt;
    QPlainTextEdit *txtNotes;
    QComboBox *cboPaymentType, *cboPaymentTerm, *cboSalesTax, *cboCarrTax, *cboCurrency;
    QCheckBox *chkSurcharge;
    QLineEdit *txtSurcharge;
    QLineEdit *txtNet, *txtTax, *txtCarriageNet, *txtCarriageTax, *txtSurchargeAmount, *txtGross;
    QPushButton *cbtCalc, *cbtCancel, *cbtDelete, *cbtPrint, *cmdEmail, *finishCbt, *cbtComplete;

private:
    void load();
    void POrderInit();
    void ClearHeader();
    void DeletePO();
    void closeEditor();
    bool save(); // the checks and the write, without the guard
    Purchasing::OrderForm form() const; // the boxes as Save reads them
    // What the boxes hold now is what the editor was filled with from the row.
    void keepAsFilled(const std::optional<QVariantMap> &row);
    void refreshOrderList(bool withColumns);

    POrderHeaderPanel *m_header;
    POrderLinesPanel *m_lines;
    POrderTotalsPanel *m_totals;
    Loaded<Purchasing::OrderHeader> m_loaded;
};

// Purchasing::ShowPurchaseOrder, for other parts' windows: core/ui/WindowEntries.h.
