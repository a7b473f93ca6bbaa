#pragma once
// The returns and credits windows' entries in the main window's openers ("Returns",
// "Credits", "Open Return", "Print Return", "Print Credit Note" and the returns
// list's refresh). Defined with the returns list (returnsFrm.cpp).
namespace ReturnsUi {

void RegisterReturnsOpeners();

} // namespace ReturnsUi
