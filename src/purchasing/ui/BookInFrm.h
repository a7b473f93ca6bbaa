/*
 * Declares the booking-in form: public widget pointers, one slot per user action and a private
 * entry() that returns a BookInEntry by value. The Pop methods and the Change slots are public, so
 * other code can call them as well as the form's own signals.
 */
#pragma once
// Booking serialised units in, one at a time, against a purchase order or onto the
// open sales order.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace Purchasing {
// Declared only, which is enough for entry() to name it as a return type; code that calls or
// defines entry() needs the full struct.
struct BookInEntry;
}

class BookInFrm : public QWidget {
    Q_OBJECT
public:
    explicit BookInFrm(QWidget *parent = nullptr);
    // Loaded once and shown at the top left; an open window only comes forward.
    static BookInFrm *Open();

    void PopLists();
    void PopSubCat();
    void PopCategory();
    void PopManufacturer();
    void PopModel();
    void PopCost();

    // None of these pointers has an initialiser, so each is indeterminate until it is assigned and
    // must not be read before then.
    QLineEdit *dateTxt, *poNumTxt, *supplierTxt;
    QPushButton *cbtPONum;
    QListWidget *lstPONum;
    QLabel *engineerLbl;
    QComboBox *categoryCbo, *manufacturerTxt, *modelTxt, *cboSubCategory, *conditionCbo, *gradeCbo;
    QLineEdit *costTxt, *sellTxt, *txtStockCode, *txtPartNumber, *txtInterface;
    QCheckBox *chkDirect;
    QPlainTextEdit *specTxt, *faultTxt;
    QLineEdit *serialTxt, *locationTxt, *barcodeTxt;
    QPushButton *cbtBarcode;
    QLineEdit *txtBattSerial, *txtFddSerial, *txtHddSerial, *txtCdSerial, *txtPsuSerial;
    QPushButton *cancelCbt, *despatchCbt, *cbtMultiAdd, *cbtPrint, *finCbt;
    QString reservedNumber;

public Q_SLOTS:
    void cbtPONum_Click();
    void lstPONum_DblClick();
    void poNumTxt_Change();
    void categoryCbo_Change();
    void manufacturerTxt_Change();
    void modelTxt_Change();
    void barcodeTxt_Click();
    void cbtBarcode_Click();
    void cbtPrint_Click();
    void specTxt_DblClick();
    void finCbt_Click();
    void cbtMultiAdd_Click();
    void cancelCbt_Click();

protected:
    // Sees events only of objects on which this form has been installed as a filter.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Purchasing::BookInEntry entry() const;
    void load();
    void focusOn(const QString &name, bool select);
    void openSpecBuilder();
};
