#pragma once
// The quantity stock line window: enters a new quantity or drop-shipped line (its
// lists driven by a purchase order), shows an existing one, adjusts its available
// count, corrects, removes and labels it, and hands it to the open sales order.
// The window (its layout, rights and modes) is in AddStockFrm.cpp; a new line's
// handling in AddStockNewLine.cpp, a saved line's in AddStockExistingLine.cpp, and
// the lists driven by the purchase order in AddStockLists.cpp.
#include "stock/QuantityLine.h"

#include <QVariantMap>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace QuantityLine {
struct NewLine;
struct LineEdits;
enum class EntryBox;
}

class AddStockFrm : public QWidget {
    Q_OBJECT
public:
    explicit AddStockFrm(QWidget *parent = nullptr);

    // True while the window holds a line being created. Openers set it before InitForm.
    bool newStock = false;
    // The batch code InitForm was given; 0 for a line not saved yet.
    qint64 currentBatchCode = 0;

    // Back to the state the window had when it was loaded.
    void Reset();
    // Prepares the mode that newStock and the sales-order booking give, applies the
    // rights and refills the category, purchase order and condition lists.
    void InitForm(qint64 batchCode);
    // Shows the purchase order's delivery date and supplier; an order not in the
    // list changes neither.
    void SetPONo(const QString &poNo);
    void SetDirectItem();
    // Fills the controls from an existing line's row, then locks the identifying boxes.
    void FillExistingLine(const QVariantMap &row);

    // The openers: a new quantity line ("Multiple Items"), a new drop-shipped line
    // ("Direct Items"), and an existing line from its stock_batch row. An existing
    // row whose flags or numbers cannot be read throws before any window opens.
    static AddStockFrm *OpenMultipleItems();
    static AddStockFrm *OpenDirectItems();
    static AddStockFrm *OpenExistingLine(const QVariantMap &row);

public Q_SLOTS:
    void cbtClose_Click();
    void cbtAdd_Click();
    void cbtUpdate_Click();
    void cbtRemove_Click();
    void cbtPrint_Click();
    void cbtOrderAdd_Click();
    void cboPONo_Click();
    void cboCategory_Change();
    void cboManufacturer_Click();
    void cboModelName_Click();
    void txtCostPrice2_Change();
    void txtSellPrice2_Change();
    void specTxt_Click();
    void chkDirect_Click();
    void chkMulti_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Opening { None, MultipleItems, DirectItems, ExistingLine };
    static AddStockFrm *loadForOpening();
    void reopenAsNew();
    void showSavedLine(qint64 batchCode);
    void finishWith(bool closeWindow);
    void ClearFields();
    void PopLists();
    void PopTemplates();
    void PopCategory();
    void PopSubCat();
    void PopManufacturer();
    void PopModel();
    void PopCostPrice();
    void priceCheck(QLineEdit *box, const QString &message);
    void setDirect(bool ticked);
    void setMulti(bool ticked);
    void setCategoryText(const QString &text);
    void setLineLocked(bool locked);
    void unlockEditing();
    bool newLineChecksPass();
    QuantityLine::NewLine newLineEntries() const;
    QWidget *entryBox(QuantityLine::EntryBox box) const;
    bool saver();
    QuantityLine::LineEdits lineEdits() const;
    void showStoredLine(const QVariantMap &row);
    void adjustAvailable(int quantity, QString &step);
    bool mayAddStock() const;
    qint64 chosenPONo() const;

    Opening m_opening = Opening::None;
    bool m_directItems = false;
    qint64 m_adminPassedFor = -1; // the line an administrator prompt at Unlock was passed for
    bool m_inPriceCheck = false;
    Loaded<QuantityLine::LineEdits> m_loaded; // the saved line the window was filled from

public:
    QGroupBox *fraBatchAdd, *Frame2, *fraAdjustStock, *fraOrder;
    QComboBox *cboCategory, *cboPONo, *cboStockCode, *cboManufacturer, *cboModelName, *cboSubCategory, *cboCondition,
        *cboTemplate;
    QLabel *lblPONo, *lblSupplier2, *lblPODate2, *lblAvailable, *lblAllocated, *lblid;
    QLineEdit *txtInterface, *txtPartNumber, *txtLocation2, *txtCostPrice2, *txtSellPrice2, *txtBatchCode,
        *txtReorderLevel2, *txtAddQty, *txtOrderQty;
    QPlainTextEdit *specTxt;
    QCheckBox *chkReorder2, *chkMulti, *chkDirect;
    QPushButton *cbtAdd, *cbtOrderAdd, *cbtClose, *cbtUpdate, *cbtPrint, *cbtRemove;
};
