/*
 * Connects the rest of the program to the stock browser through two registered callbacks, one
 * opening it on a category's tab and one refreshing it. Both look the window up by form name on
 * each call, so no pointer to it is kept here.
 */
#include "browser/ui/BrowserOpeners.h"

#include "browser/ui/StockBrowser.h"
#include "browser/ui/stockMainFrm.h"
#include "core/ui/Forms.h"
#include "core/ui/GridHelpers.h"
#include "core/ui/Openers.h"
#include "core/ui/StockUiHooks.h"

namespace StockBrowser {

namespace {
const QString FormName = QStringLiteral("stockMainFrm");
}

void OpenOnTab(int categoryIndex)
{
    OstrevanBas::HourGlass wait;
    auto *browser = Forms::Load<stockMainFrm>(FormName);
    Forms::ShowChild(browser, true);
    browser->SelectTab(categoryIndex);
    Forms::ShowChild(browser, true);
}

void RefreshIfOpen()
{
    if (auto *browser = Forms::Find<stockMainFrm>(FormName)) browser->RefreshList();
}

} // namespace StockBrowser

void RegisterBrowserOpeners()
{
    // An index that does not convert to a number becomes 0, the first tab.
    Openers::Register(QStringLiteral("Stock"), [](const QVariant &index) { StockBrowser::OpenOnTab(index.toInt()); });
    StockUiHooks::RefreshStockBrowser = [] { StockBrowser::RefreshIfOpen(); };
}
