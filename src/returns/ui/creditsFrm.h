#pragma once
// The credit notes of one status a tab; the way into every credit.
#include "core/ui/GridHelpers.h"
#include "returns/Credits.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

class creditsFrm : public QWidget {
    Q_OBJECT
public:
    explicit creditsFrm(QWidget *parent = nullptr);
    static creditsFrm *Show();
    void RefreshList();
    void cbtNew_Click();
    void OpenSelected();

    QTabBar *TabStrip1;
    QPushButton *cbtClose, *cbtNew;
    QTableWidget *creditsListGrd;
    qint64 currentCreditNum = 0;

private:
    int m_sortedCol = -1;
    bool m_ascending = true;
};

// One credit note: its amounts, lines or description; Complete, Delete, Recalculate.
class CreditDetailsFrm : public QWidget {
    Q_OBJECT
public:
    explicit CreditDetailsFrm(QWidget *parent = nullptr);
    // Fills the window for the credit (its stored tax code and currency shown). False
    // when the credit does not exist.
    static bool OpenCredit(qint64 creditNo);

    void cbtRecalculate_Click();
    void cbtComplete_Click();
    void cbtDelete_Click();
    void NetEnter();
    void DescriptionEnter();
    // The unit of a line in the unit window, without the administrator's extras.
    void ItemsGrd_DblClick(int row);
    // A line's fault report into the fault box.
    void ItemsGrd_Click(int row);
    // Return to Stock / Return as Faulty over the line at the point.
    void ItemsGrd_RightClick(const QPoint &pos);
    // The credit's return's units in stock, in place of its lines.
    void ShowReturnUnitsInStock(qint64 returnNo);

    QLineEdit *txtCreditNo, *txtRMANo, *txtStatus, *txtSalesOrderNo, *txtCreditDate, *txtReturnDate, *txtEngineer, *txtDespatchNo,
        *txtCustomerName, *txtCustomerNo, *txtReturnNo, *txtSalesPerson, *txtNet, *txtCarriage, *txtTax, *txtGross;
    QPlainTextEdit *txtDescrip, *txtFault;
    QComboBox *cboTax, *cboCurrency;
    QTableWidget *ItemsGrd;
    QPushButton *cbtClose, *cbtPrint, *cbtComplete, *cbtDelete, *cbtRecalculate;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The line grid's unreadable cells are the caller's to report.
    OstrevanBas::UnreadableCells fill(const QVariantMap &credit);
    qint64 creditNo() const;
    bool pending() const;
    QString rate() const;
    // The boxes a write-back reads.
    Returns::CreditBoxes boxes() const;
    void showAmounts(const QVariantMap &credit);
    // After a write of some columns: the window shows them as stored and takes them as filled.
    void keepStored(const QStringList &columns);
    // A write of the boxes: told when refused, else kept as filled.
    void saved(const Outcome &o, const QStringList &columns);
    Loaded<Returns::CreditBoxes> m_loaded; // the credit's row the boxes were filled from
    bool m_filling = false;
    int m_sortedCol = -1;
    bool m_ascending = true;
};

// "Credit Note": the customer, amount and description of a miscellaneous credit.
class frmNewCredit : public QWidget {
    Q_OBJECT
public:
    explicit frmNewCredit(QWidget *parent = nullptr);
    void cbtAdd_Click();
    QLabel *lblCreditNo;
    QComboBox *cboCust;
    QLineEdit *txtAmount, *txtDescrip;
    QPushButton *cbtClose, *cbtAdd;
};

namespace ReturnsUi {
void RegisterCreditsOpeners();
}
