#pragma once
// The main window's words for the accounts link.
#include "accountslink/Ledger.h"

namespace AccountsLinkUi {

void RegisterAccountsLinkOpeners();

// A whole-ledger import behind the progress window; reports its own failures and
// returns normally, so "Sage Connection" goes on with the next step.
void RunLedgerImport(AccountsLink::Ledger ledger);
// The selective export's preparation: the window with its two lists. Throws on failure.
void PrepareCustomerExport();

} // namespace AccountsLinkUi
