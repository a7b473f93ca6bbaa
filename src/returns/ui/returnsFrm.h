#pragma once
// The return notes of one status a tab: open one, start a new one, delete one.
#include "returns/ui/ReturnsOpeners.h"

#include <QWidget>

class QPushButton;
class QTabBar;
class QTableWidget;

class returnsFrm : public QWidget {
    Q_OBJECT
public:
    explicit returnsFrm(QWidget *parent = nullptr);
    // Loads the window (once), shows it at the top left and fills it.
    static returnsFrm *Show();

    void RefreshList();
    void OpenSelected();
    void cbtDelete_Click();

    QTabBar *returnsTab;
    QPushButton *cbtClose, *cbtNewReturn, *cbtDelete;
    QTableWidget *returnsListGrd;

private:
    void GetPriority();
    int m_sortedCol = -1;
    bool m_ascending = true;
};

