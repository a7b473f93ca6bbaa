#pragma once
// The despatch list: the pending and the completed despatches, filtered by customer,
// from which one is opened into the record window.
#include <QWidget>

class QComboBox;
class QPushButton;
class QTabBar;
class QTableWidget;

class DespatchFrm : public QWidget {
    Q_OBJECT
public:
    explicit DespatchFrm(QWidget *parent = nullptr);

    static inline const QString FormName = QStringLiteral("DespatchFrm");
    static DespatchFrm *Instance();
    // Loads (once) and shows the list at the top left, in front.
    static DespatchFrm *Open();
    // Shows the list on a tab (0 "Pending", 1 "Complete"), reloading it.
    static void ShowTab(int index);

    // Reloads the list of the selected tab's status, for all customers.
    void LoadList();
    // The list of the chosen customer.
    void Searcher();
    void LoadDespatchCustomers();
    // Opens the despatch of the selected row.
    void OpenSelected();

    QTabBar *DespatchTab;
    QTableWidget *DespatchListGrd;
    QComboBox *cboCustomer;
    QPushButton *cbtRefresh, *cbtClose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void shareColumns();

    int m_sortedCol = -1;
    bool m_ascending = true;
};
