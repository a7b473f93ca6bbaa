/*
 * Prepares window tests for the returns screens by seeding the database and replacing the global
 * state they run with: user, rights, tax codes, contacts and the fault report dialog. SetUp saves
 * each global before overwriting it, and TearDown puts the saved values back before the base class
 * cleans up. Tests derive from the class and set the fault text before the dialog is asked for.
 */
#pragma once
// A signed-in administrator with one customer, its sales order 1234 invoiced as 517,
// and unit 57-FF sold on it; the fault report dialog answers `fault`.
#include "core/Lookups.h"
#include "core/OstrevanBas.h"
#include "data/Database.h"
#include "returns/ui/ReturnDetailsFrm.h"
#include "returns/ui/ReturnsOpeners.h"
#include "support/TestRows.h"
#include "support/WindowTest.h"

#include <functional>

// Replaceable hook for the dialog, so a test gets an answer without a window waiting for input.
extern std::function<QString(QWidget *)> ReturnFaultReportDialog;

class ReturnsWindows : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        saved = {OstrevanBas::CurrentUser, OstrevanBas::IsAdmin};
        savedTax = OstrevanBas::TaxCodeList;
        savedContacts = OstrevanBas::ContactList;
        savedDialog = ReturnFaultReportDialog;
        OstrevanBas::CurrentUser = QStringLiteral("ann");
        OstrevanBas::IsAdmin = true;
        OstrevanBas::TaxCodeList = LookupList(2);
        OstrevanBas::TaxCodeList.appendRow({QStringLiteral("T1"), QStringLiteral("17.5")});
        OstrevanBas::ContactList = LookupList(15);
        OstrevanBas::ContactList.appendRow({QStringLiteral("Customer"), QStringLiteral("Acme Co"), QStringLiteral("ACC001")});
        // Reads `fault` when called, not now, so a test can change the answer after SetUp. It
        // holds this fixture's address, so TearDown must replace it before the fixture is
        // destroyed.
        ReturnFaultReportDialog = [this](QWidget *) { return fault; };
        ReturnsUi::RegisterReturnsOpeners();
        Db::Exec(QStringLiteral("INSERT INTO Contacts (IDREF, Account_No, Status, Balance) VALUES ('ACC001CUSTOMER', 'ACC001', 'Customer', '200')"));
        Db::Exec(QStringLiteral("INSERT INTO sales_order (Sales_Order_No, Customer_No, Tax_Code, Sales_Person) VALUES (1234, 'ACC001', 'T1', 'ann')"));
        Db::Exec(QStringLiteral("INSERT INTO invoice (Invoice_No, Sales_Order_No, Status) VALUES (517, 1234, 'Complete')"));
        TestRows::Write(QStringLiteral("INSERT INTO released_items (Barcode_No, Serial_No, Batch_Code, Manufacturer, Model_Name, Sales_Order_No, "
                                       "Despatch_No, Sales_Price, Unit_Price, Quantity, Multi_Item, Status) VALUES "
                                       "('57-FF', 'S1', 57, 'ACME', 'X100', 1234, 7, '100', '80', 1, 'FALSE', 'Sold')"));
    }
    void TearDown() override
    {
        OstrevanBas::CurrentUser = saved.first;
        OstrevanBas::IsAdmin = saved.second;
        OstrevanBas::TaxCodeList = savedTax;
        OstrevanBas::ContactList = savedContacts;
        ReturnFaultReportDialog = savedDialog;
        WindowTest::TearDown();
    }
    // User name first, then the administrator flag.
    QPair<QString, bool> saved;
    LookupList savedTax, savedContacts;
    std::function<QString(QWidget *)> savedDialog;
    QString fault;
};

