#pragma once
// The top of the purchase order editor: the order's dates, numbers and buyer, and the
// supplier list and delivery calendar that open below them.
#include <QWidget>

class QCalendarWidget;
class QDate;
class QLineEdit;
class QListWidget;
class QPushButton;

class POrderHeaderPanel : public QWidget {
    Q_OBJECT
public:
    explicit POrderHeaderPanel(QWidget *parent);

    QLineEdit *txtPODate, *txtPONo, *txtSalesOrder, *supplierTxt, *txtDeliveryDate, *txtBuyer;
    QPushButton *cbtSupplier, *cbtDelDate;
    QListWidget *lstSupplier;
    QCalendarWidget *delCal;

    void PopSuppliers();
    void cbtSupplier_Click();
    void lstSupplier_DblClick();
    void cbtDelDate_Click();
    void delCal_Click(const QDate &day);
};
