#pragma once
// The despatch record window: one despatch's header, its order's delivery address and
// notes, its invoice's delivery reference and the grid of its lines, the lines not yet
// picked marked red. It exists once; the despatch list fills and shows it.
#include "despatch/Completion.h"
#include "despatch/DespatchRecords.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class DespatchItemsFrm : public QWidget {
    Q_OBJECT
public:
    explicit DespatchItemsFrm(QWidget *parent = nullptr);

    static inline const QString FormName = QStringLiteral("DespatchItemsFrm");
    static DespatchItemsFrm *Instance();

    // Opens a despatch from the list (the pending list takes the hold). The window is
    // put back to its loaded state first, giving up the despatch it showed. A refused
    // or missing despatch shows its message and leaves no window behind; false then.
    static bool OpenDespatch(qint64 despatchNo, bool fromPendingList);

    // True while the despatch shown is a return despatch.
    bool returnTrue = false;
    qint64 CurrentDespatchNo() const { return m_despatchNo; }
    Despatch::Layout CurrentLayout() const;

    // Reloads the item grid from the database.
    void RefreshList();
    // The window as loaded: every box empty, every button back, no despatch.
    void ResetFields();
    // The despatch as the window shows it, for Complete, Override and Cancel Order.
    Despatch::DespatchView View() const;

    QLabel *lblFieldLabel6, *lblDelRef;
    QLineEdit *txtDespatchNo, *txtInvoiceNo, *txtCustomerNo, *txtStatus, *txtDespatcher, *txtDespatchDate,
        *txtSalesOrderNo, *txtRetNum, *txtSalesPerson, *txtDelRef;
    QPlainTextEdit *txtDeliveryAddress, *txtNotes, *txtItemNotes;
    QPushButton *cbtClose, *cbtScanItems, *cbtPrint, *cbtComplete, *cbtCancel, *cbtOverride, *cbtRefresh, *cbtSetDelRef;
    QTableWidget *DesBatchItemsGrd;

public Q_SLOTS:
    void cbtClose_Click();
    void cbtScanItems_Click();
    void cbtPrint_Click();
    void cbtComplete_Click();
    void cbtOverride_Click();
    void cbtCancel_Click();
    void cbtRefresh_Click();
    void cbtSetDelRef_Click();
    void txtDelRef_Enter();
    void DesBatchItemsGrd_Click(int row);
    void DesBatchItemsGrd_DblClick(int row);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fill(const QVariantMap &row, bool fromPendingList);
    void releaseHold();
    void afterAction(const Despatch::ActionResult &r);
    template <class F>
    Despatch::ActionResult busy(F &&action);
    void colourMarks(int statusColumn);
    qint64 number(QLineEdit *box) const;

    qint64 m_despatchNo = 0;
    // The delivery reference the window was filled with, as stored.
    QVariant m_loadedDelRef;
};
