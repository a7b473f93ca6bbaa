#pragma once
// The advanced stock search: rows of field, operator and value handed to the stock
// browser as terms.
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace StockSearch {

inline const QString FormName = QStringLiteral("stockSearchfrm");

// Shows the window (loading it with one row) at a point of the main window's client
// area and brings it to the front; an open window keeps its rows.
void Open(const QPoint &at);

// The window's geometry in twips for n rows, with the row boxes H high.
struct Geometry {
    int rowTop(int i) const { return 240 + (rowHeight + 100) * (i - 1); }
    int frameHeight() const { return (rowHeight + 100) * rows + 800; }
    int labelsTop() const { return rowTop(rows) + 480; }
    int windowHeight() const { return frameHeight() + 1080; }
    int rows = 1;
    int rowHeight = 315;
};

} // namespace StockSearch

class stockSearchfrm : public QWidget {
    Q_OBJECT
public:
    explicit stockSearchfrm(QWidget *parent = nullptr);

    struct Row {
        QComboBox *field;
        QComboBox *op;
        QLineEdit *value;
    };
    const QList<Row> &rows() const { return m_rows; }
    QSize sizeHint() const override { return size(); }

public slots:
    void cbtGenerate_Click();
    void cbtClose_Click();
    void lblMore_Click();
    void lblLess_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AddControls();
    void applyGeometry();

    QList<Row> m_rows;

public:
    QPushButton *cbtGenerate, *cbtClose;
    QGroupBox *fraCondition;
    QLabel *lblMore, *lblLess;
};
