#pragma once
// What other windows call to open the contacts windows.
#include "core/ui/WindowEntries.h"

#include <QString>

namespace Contacts {

// The toolbar's "Customer", "Supplier" and "Prospect": replaces any open contacts
// list with a fresh one listing that type.
void OpenContacts(const QString &type);

// OpenNewCustomerForSales (core/ui/WindowEntries.h) is defined here too.

// Fills the main window's "Customer", "Supplier" and "Prospect".
void RegisterContactsOpeners();

} // namespace Contacts
