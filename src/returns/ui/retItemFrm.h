#pragma once
// One returned item: its repair sheet and its four disposals.
#include "returns/Disposals.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

class retItemFrm : public QWidget {
    Q_OBJECT
public:
    explicit retItemFrm(QWidget *parent = nullptr);
    // Opens the item of the return (an open window is reset first). False, with the
    // message, when the item is not on the return.
    static bool OpenItem(qint64 returnNo, const QString &barcode, const QString &customerNo);

    bool cmdUpdate_Click();
    void cbtRepair_Click();
    void cbtRestock_Click();
    void cbtReturnCustomer_Click();
    void cbtSupplier_Click();

    QLineEdit *txtReturnNo, *txtCustnum, *txtBarcodeNo, *txtStatus, *txtLenofTime, *txtCostofTime, *txtWarranty, *txtPartsUsed,
        *txtCostofParts, *txtLabour;
    QPushButton *cbtClose, *cmdUpdate, *cbtOpen, *cbtRestock, *cbtRepair, *cbtReturnCustomer, *cbtSupplier;

private:
    qint64 returnNo() const;
    QString barcode() const;
    Returns::RepairSheet sheet() const;
    // Fills the boxes from the item's row; the customer box shows the customer given.
    void fill(const QVariantMap &item, const QString &customerNo);
    // True for a sheet the number check passed; else says so at the refused box.
    bool sheetAccepted(const Outcome &checked);
    void done(bool refreshReturn);
    Loaded<Returns::RepairSheet> m_loaded; // the item's row the sheet was filled from
};
