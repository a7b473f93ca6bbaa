#pragma once
// The list of purchase orders of one status, newest first.
#include <QWidget>

class QPushButton;
class QTabBar;
class QTableWidget;

class POMainFrm : public QWidget {
    Q_OBJECT
public:
    explicit POMainFrm(QWidget *parent = nullptr);
    // The list (loaded once), at the top left, to the front.
    static POMainFrm *Open();
    // The loaded list, or null.
    static POMainFrm *Loaded();

    void RefreshList();
    void SetColumns();
    QString selectedStatus() const;

    QTabBar *TabStrip1;
    QTableWidget *POGrd;
    QPushButton *cbtClose, *cbtNew;
    int sortedCol = -1;
    bool sortAscending = true;

public Q_SLOTS:
    void TabStrip1_Click(int index);
    void POGrd_HeaderClick(int column);
    void POGrd_DblClick(int row);
    void cbtNew_Click();
    void cbtClose_Click();

private:
    QString m_lastTab;
};
