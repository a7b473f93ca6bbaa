#pragma once
// What booking in needs of the sales order window. The sales order window installs
// it (SetSalesOrderLink); while it is not installed there is no open order, no new
// item was asked for and nothing is reloaded.
#include <functional>

namespace Purchasing {

struct SalesOrderLink {
    std::function<int()> openOrderNumber;  // the open order's number (0: none)
    std::function<bool()> newSalesItem;    // the window asked for a new item ("New Item")
    std::function<void()> reloadItems;     // SetSOItems: reload the open order's items
};

void SetSalesOrderLink(SalesOrderLink link);
const SalesOrderLink &CurrentSalesOrderLink();

// Short forms that answer "none" while nothing is installed.
int OpenSalesOrderNumber();
bool SalesOrderAskedForNewItem();
void ReloadSalesOrderItems();

// Installs a link for its lifetime and puts the previous one back (tests).
class ScopedSalesOrderLink {
public:
    explicit ScopedSalesOrderLink(SalesOrderLink link) : m_previous(CurrentSalesOrderLink())
    {
        SetSalesOrderLink(std::move(link));
    }
    ~ScopedSalesOrderLink() { SetSalesOrderLink(std::move(m_previous)); }
    ScopedSalesOrderLink(const ScopedSalesOrderLink &) = delete;
    ScopedSalesOrderLink &operator=(const ScopedSalesOrderLink &) = delete;

private:
    SalesOrderLink m_previous;
};

} // namespace Purchasing
