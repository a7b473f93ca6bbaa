#pragma once
// The unit window: one unit of stock_items or released_items, its details and the
// commands that act on it.
#include "core/WriteBack.h"
#include "data/Cells.h"
#include "stock/StockItemEdit.h"

#include <QVariantMap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;

class StockItemFrm : public QWidget {
    Q_OBJECT
public:
    explicit StockItemFrm(QWidget *parent = nullptr);

    // Set by the credit note window before it opens a credited unit; the next
    // load reads and clears it.
    static inline bool StockItemFromCredit = false;

    // Puts the window back into its freshly loaded state: every box empty, the
    // serial box "0", locked, "Release" and the buttons the user's rights allow.
    void Reset();

    // Fills the controls from a unit row (a null column leaves its control as the
    // reset left it). A row of released_items turns the release button to "Restock".
    // Returns the unit's despatch number (0 for none).
    int FillFromUnit(const QVariantMap &row, bool released);
    int FillFromUnit(const Db::Row &row, bool released);
    // Fills the delivery date and supplier from the purchase order named in the PO
    // number box; false when the box holds no number or the order does not exist.
    bool FillPurchaseDetails();

    void PopSubCat();
    void GetDespatchDate(int desno);

    // Keeps the row the boxes were just filled from, as what Update changes and guards.
    void rememberFill(const QVariantMap &row);
    // What Update writes, as the boxes stand.
    StockItemEdit::UnitEdits boxEdits() const;

    // True when the shown unit was taken from released_items.
    bool showsReleasedUnit() const { return m_released; }

public slots:
    void cancelCbt_Click();
    void cbtUpdate_Click();
    void cbtRelease_Click();
    void cbtAddOrder_Click();
    void cbtDespatch_Click();
    void cbtAddSame_Click();
    void cbtPrint_Click();

private:
    template <class UnitRow> int fillFrom(const UnitRow &row, bool released, const QVariantMap *filled = nullptr);
    void load();
    void lockDetails(bool locked);
    bool validateForUpdate();
    void refreshUnitsList(qint64 batchCode);

    bool m_released = false;
    QString m_capturedBarcode;
    Loaded<StockItemEdit::UnitEdits> m_loaded;

public:
    // Controls, named as other windows and the tests reach them.
    QLineEdit *dateTxt, *poNumTxt, *supplierTxt;
    QLabel *engineerLbl, *categoryLbl, *lblStatus, *lblBatchCode;
    QLineEdit *manufacturerTxt, *modelTxt, *sellTxt, *costTxt;
    QComboBox *cboSubCategory, *gradeCbo, *conditionCbo;
    QLineEdit *txtStockCode, *txtPartNumber, *txtInterface, *txtBatchCode;
    QPlainTextEdit *specTxt, *faultTxt;
    QLineEdit *serialTxt, *locationTxt, *barcodeTxt;
    QLineEdit *txtBattSerial, *txtFDDSerial, *txtHDDSerial, *txtCDSerial, *txtPSUSerial;
    QPushButton *cancelCbt, *cbtDespatch, *cbtUpdate, *cbtPrint, *cbtAddSame, *cbtRelease, *cbtAddOrder;
};

// Loads the unit window (once), resets it and hides it for a filler.
StockItemFrm *LoadUnitWindowForFill();
// Shows the filled unit window as a child window and brings it to the front.
void ShowUnitWindow(StockItemFrm *w);
