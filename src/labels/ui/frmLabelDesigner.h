#pragma once
// The label designer: a label template laid out on a preview of one label at print
// scale (15 twips to the pixel), saved as settings rows, and printed as a test sheet
// with newly issued barcode numbers.
#include <QDialog>
#include <QPointF>

class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmLabelDesigner : public QDialog {
    Q_OBJECT
public:
    struct UnitValues {
        QString manufacturer, model, specification, stockCode;
    };

    explicit frmLabelDesigner(QWidget *parent = nullptr);

    // The main window's "Label Designer": a fresh designer, modal, in ordinary mode (one
    // open for a unit is closed first).
    static void OpenOrdinary();
    // A fresh designer for one unit, not modal: newly added fields show the unit's values.
    static frmLabelDesigner *OpenForUnit(const UnitValues &unit);
    static frmLabelDesigner *Find();

    static constexpr int kBoxes = 6;

    // Public members the opener sets.
    bool singleItem = false;
    QString manuStr, modelStr, specStr, stockCodeStr;

    // Operations of the window.
    void InitForm();
    void HideFields();
    void ShowLabelSize();
    void SetDefaultLayout();
    void LoadSheetLayout();

    // The handlers (also run by the controls).
    void cboLabelSize_Click();
    void cboTemplate_Click();
    void cbtAdd_Click();
    void cbtRemove_Click();
    void cbtSave_Click();
    void cbtDelete_Click();
    void cbtTestPrint_Click();

    // A field box's place in the preview area, twips.
    QPointF boxPlace(int index) const { return m_place[index]; }
    double boxWidth(int index) const;
    // A drag of a box: grabbed at `grab` within the box, dropped at `drop` in the preview
    // area's twips; a drop outside the preview area leaves the box where it was.
    void dragBox(int index, const QPointF &grab, const QPointF &drop);
    // The box in use for a listed field, or -1.
    int boxOf(const QString &field) const;

    QComboBox *cboTemplate = nullptr;
    QPushButton *cbtSave = nullptr;
    QPushButton *cbtDelete = nullptr;
    QGroupBox *Frame1 = nullptr;
    QComboBox *cboField = nullptr;
    QPushButton *cbtAdd = nullptr;
    QPushButton *cbtRemove = nullptr;
    QListWidget *lstFields = nullptr;
    QGroupBox *Frame2 = nullptr;
    QLineEdit *txtLeftBorder = nullptr;
    QLineEdit *txtTopBorder = nullptr;
    QLineEdit *txtLabelW = nullptr;
    QLineEdit *txtLabelH = nullptr;
    QLineEdit *txtAcross = nullptr;
    QLineEdit *txtDown = nullptr;
    QComboBox *cboLabelSize = nullptr;
    QFrame *fraContainer = nullptr;
    QFrame *fraLabel[3] = {};
    QLineEdit *txtText[kBoxes] = {};
    QPushButton *cbtTestPrint = nullptr;
    QPushButton *cbtClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int shownLabel() const;
    void placeBox(int index, const QPointF &twips);
    void showBox(int index, const QString &text, const QString &field);
    QString boxField(int index) const;

    QPointF m_place[kBoxes];
    double m_width[kBoxes] = {};  // twips
    QPointF m_grab;  // where the pointer took hold of the box being dragged
};
