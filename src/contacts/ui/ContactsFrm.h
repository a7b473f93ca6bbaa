#pragma once
// The contacts list window: the contacts of one type, narrowed by name.
#include <QWidget>

class QComboBox;
class QPushButton;
class QTableWidget;

class ContactsFrm : public QWidget {
    Q_OBJECT
public:
    explicit ContactsFrm(QWidget *parent = nullptr);

    // "Customer", "Supplier" or "Prospect"; always equal to the title.
    QString contactType;

    void RefreshList();
    void PopContactCombo();
    // After a save: the name filter emptied, the grid refilled.
    void ClearFilterAndRefresh();
    // Once shown: wide enough for every column's header, as far as the child area allows.
    void WidenToColumns();

public slots:
    void newCbt_Click();
    void closeCbt_Click();
    void contactsGrd_DblClick(int row);
    void contactsGrd_HeaderClick(int column);

private:
    QPushButton *closeCbt, *newCbt;
    QComboBox *cboCustomer;
    QTableWidget *contactsGrd;
    int contactsSortCol = -1;
    bool contactsSortAsc = true;
};
