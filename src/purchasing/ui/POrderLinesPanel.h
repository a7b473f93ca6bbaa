#pragma once
// The purchase order editor's lines: the grid with its receipt ticks and the
// "Add New Item" button, both opening the line editor.
#include <QWidget>

class POrderFrm;
class QPushButton;
class QTableWidget;

class POrderLinesPanel : public QWidget {
    Q_OBJECT
public:
    explicit POrderLinesPanel(POrderFrm *owner);

    QTableWidget *POItemsGrd;
    QPushButton *addItemCbt;

    void RefreshList();
    void POItemsGrd_Click(int row, int column);
    void POItemsGrd_HeaderClick(int column);
    void POItemsGrd_DblClick(int row);
    void addItemCbt_Click();

private:
    POrderFrm *m_owner;
};
