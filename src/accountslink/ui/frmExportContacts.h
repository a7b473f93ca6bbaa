#pragma once
// The selective customer export: accounts moved between the kept-out list and the
// export list, then "Generate".
#include "accountslink/Exports.h"

#include <QWidget>

class QListWidget;
class QPushButton;

class frmExportContacts : public QWidget {
    Q_OBJECT
public:
    explicit frmExportContacts(QWidget *parent = nullptr);
    // Opens the window afresh with the two lists.
    static frmExportContacts *Show(const AccountsLink::ExportChoice &choice);

    void cbtOut_Click();
    void cbtIn_Click();
    void cbtExport_Click();

    QListWidget *lstKeep = nullptr;
    QListWidget *lstOut = nullptr;
    QPushButton *cbtOut = nullptr;
    QPushButton *cbtIn = nullptr;
    QPushButton *cbtClose = nullptr;
    QPushButton *cbtExport = nullptr;

private:
    void fill(const AccountsLink::ExportChoice &choice);
    void move(QListWidget *from, QListWidget *to, bool chooseLast);
    void keepClicked();
    void outClicked();
};
