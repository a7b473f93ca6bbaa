#pragma once
// Where one unit went: its picker or despatcher, customer, invoice, despatch and
// sales order. The unit window's "Goods Out" fills it.
#include <QWidget>

class QLineEdit;
class QPushButton;

class despatchDetailsFrm : public QWidget {
    Q_OBJECT
public:
    explicit despatchDetailsFrm(QWidget *parent = nullptr);

    // The loaded window (loading it when needed) with its boxes as they stand.
    static despatchDetailsFrm *Load();

    QLineEdit *txtPicker, *txtCustomer, *txtInvoiceNo, *txtDespatchNo, *txtDespatchDate, *txtSalesOrderNo;
    QPushButton *cbtClose, *cbtInvoice, *cbtSalesOrder;

public Q_SLOTS:
    void cbtClose_Click();
    void cbtInvoice_Click();
    void cbtSalesOrder_Click();
};
