#pragma once
// One line of the purchase order open in the editor: added, changed or deleted.
#include "core/WriteBack.h"
#include "purchasing/PurchaseOrders.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class POItemFrm : public QWidget {
    Q_OBJECT
public:
    explicit POItemFrm(QWidget *parent = nullptr);

    // Read once while the window loads: "Pending" lists the categories, any other
    // status shows them as text.
    static inline QString POStatus;
    // A fresh window for the order's new line, or the loaded one.
    static POItemFrm *Load();
    // Fills the window from a stored line (by its id) before it is shown; false when the line is gone.
    bool FillFromLine(qint64 id, bool orderComplete);

    QLabel *lblPONo, *lblID;
    QComboBox *cboCategory, *cboSubCat;
    QLineEdit *txtCategory, *txtSubCat, *txtStockCode, *txtManu, *txtModelNo, *txtQty, *txtUnitPrice;
    QPlainTextEdit *SpecTxt;
    QPushButton *cbtAdd, *cbtDelete, *cancelCbt;

public Q_SLOTS:
    void cboCategory_Click();
    void SpecTxt_DblClick();
    void cbtAdd_Click();
    void cbtDelete_Click();
    void cancelCbt_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The boxes as the line they would store.
    Purchasing::OrderLine boxLine(const Purchasing::LineInput &in) const;
    bool m_listMode = true;
    Loaded<Purchasing::OrderLine> m_loaded; // the stored line the boxes were filled from
    bool m_keepSubCategory = false;
};
