#pragma once
// The "Add Model" window: adds one unit, or several identical units, to a stock line.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QPushButton;

class frmAnotherModel : public QWidget {
    Q_OBJECT
public:
    explicit frmAnotherModel(QWidget *parent = nullptr);

    // Back to the freshly loaded state: every label and entry empty.
    void Reset();

public slots:
    void cbtAdd_Click();
    void cbtCancel_Click();
    void cbtMultiAdd_Click();

private:
    void PopCombos();
    struct EntryFields;
    void focusRefused(const QString &field);
    void showNewUnit(const QString &barcode, qint64 unitId);

public:
    QLabel *lblManufacturer, *lblModelName, *lblSpec, *lblCategory, *lblBatch, *lblSupplier, *lblPONo,
        *lblEngineer, *lblDate, *lblCost, *lblSales, *lblStockCode, *lblSubCategory, *lblPartNumber, *lblInterface,
        *lblstatus;
    QLineEdit *txtSerialNo, *txtLocation;
    QPlainTextEdit *txtFault;
    QComboBox *cboCondition, *cboGrade;
    QLineEdit *txtBattSerial, *txtFddSerial, *txtHddSerial, *txtCdSerial, *txtPsuSerial;
    QPushButton *cbtCancel, *cbtMultiAdd, *cbtAdd;
};

// Loads the add-unit window (once) and resets it for an opener to fill.
frmAnotherModel *LoadAddUnitWindowForFill();
