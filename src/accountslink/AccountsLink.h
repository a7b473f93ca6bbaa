#pragma once
// The parts of the accounts link the main window's menus use.
#include <QString>

namespace AccountsLink {

// The accounts package's data-source name (the Global_Constants row of Type
// "SageODBC"); empty when the link is not set up. Failures are reported, result empty.
QString GetSageODBC();

// The external link program, in the data folder.
QString AccountsLinkProgram();
// Starts the link program without waiting and shows "Process Completed". Throws
// AppError when the program could not be started.
void RunAccountsLink();

} // namespace AccountsLink
