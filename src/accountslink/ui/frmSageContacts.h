#pragma once
// One account of either ledger, chosen by name, copied into the contacts.
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

class frmSageContacts : public QWidget {
    Q_OBJECT
public:
    explicit frmSageContacts(QWidget *parent = nullptr);
    // Opens the window afresh as a child window of the main window.
    static frmSageContacts *Show();

    void cbtSwitch_Click();
    void cbtImport_Click();

    QLabel *Label1 = nullptr;
    QListWidget *lstContacts = nullptr;
    QPushButton *cbtSwitch = nullptr;
    QPushButton *cbtImport = nullptr;
    QPushButton *cbtClose = nullptr;

private:
    QString m_listed; // "Customer", "Supplier" or empty before the first switch
};
