#pragma once
// What other windows call to open the contacts windows.
#include <QString>

namespace Contacts {

// The toolbar's "Customer", "Supplier" and "Prospect": replaces any open contacts
// list with a fresh one listing that type.
void OpenContacts(const QString &type);
inline void OpenCustomers() { OpenContacts(QStringLiteral("Customer")); }
inline void OpenSuppliers() { OpenContacts(QStringLiteral("Supplier")); }
inline void OpenProspects() { OpenContacts(QStringLiteral("Prospect")); }

// The sales order window's New Customer: a fresh record window for a new customer
// whose Save hands the customer to the sales order (see SetSalesHandOver).
void OpenNewCustomerForSales();

// Fills the main window's "Customer", "Supplier" and "Prospect".
void RegisterContactsOpeners();

} // namespace Contacts
