#pragma once
// How other windows reach the stock browser.
namespace StockBrowser {

// Loads the browser when it is not open, brings it to the front and selects the tab
// of the category at that index of CategoryList (the first tab when there is none),
// which lists it in the view the user's state gives at this moment.
void OpenOnTab(int categoryIndex);

// Reloads the open browser's list; a closed browser stays closed (it reads afresh
// when it opens).
void RefreshIfOpen();

} // namespace StockBrowser
