#pragma once
// The direct database query window: one of eleven tables, the columns wanted,
// condition rows, and the matching rows written to a comma-separated file that
// opens in the report viewer.
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Report2frm : public QWidget {
    Q_OBJECT
public:
    explicit Report2frm(QWidget *parent = nullptr);

    struct Row {
        QComboBox *field;
        QComboBox *op;
        QLineEdit *value;
    };
    const QList<Row> &rows() const { return m_rows; }
    const QList<QCheckBox *> &fields() const { return m_fields; }
    int rowCount() const { return m_rowCount; }
    QSize sizeHint() const override { return size(); }

    // The geometry rules (twips) the window follows.
    static int conditionFrameHeight(int rows) { return (RowHeight + 100) * rows + 800; }
    static int rowTop(int i) { return (RowHeight + 100) * (i - 1) + 240; }

    static constexpr int RowHeight = 315;
    static constexpr int BoxHeight = 255;

    QTimer tmrRemove, tmrClick;

public slots:
    void cboTables_Click();
    void lblMore_Click();
    void lblLess_Click();
    void cbtGenerate_Click();
    void cmdClose_Click();
    void tmrRemove_Timer();
    void tmrClick_Timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PopTables();
    void AddControls();
    void RefreshControls();
    void FillFields();
    void RemoveControls(bool removeAll);
    QStringList columnNames();
    int roomInArea() const;
    void frames(int fieldsHeight, bool windowToo);
    void labels();

    int m_rowCount = 1;
    QString m_currentTable;
    QList<Row> m_rows;
    QList<QCheckBox *> m_fields;
    int m_fieldsHeight = 735;
    QWidget *m_fieldBoxes = nullptr, *m_conditionRows = nullptr; // the frames' scrolling parts

public:
    QComboBox *cboTables;
    QPushButton *cmdClose, *cbtGenerate;
    QGroupBox *fraFields, *fraCondition;
    QLabel *lblMore, *lblLess;
};

namespace QueryWindow {
// The toolbar's "Reports": the viewer's path read (or asked for), then the window
// at the top left of the main window, in front.
void Open();
} // namespace QueryWindow
