#include "purchasing/SalesOrderLink.h"

namespace Purchasing {

namespace {
SalesOrderLink &Link()
{
    static SalesOrderLink link;
    return link;
}
} // namespace

void SetSalesOrderLink(SalesOrderLink link) { Link() = std::move(link); }
const SalesOrderLink &CurrentSalesOrderLink() { return Link(); }

int OpenSalesOrderNumber() { return Link().openOrderNumber ? Link().openOrderNumber() : 0; }
bool SalesOrderAskedForNewItem() { return Link().newSalesItem && Link().newSalesItem(); }
void ReloadSalesOrderItems()
{
    if (Link().reloadItems) Link().reloadItems();
}

} // namespace Purchasing
