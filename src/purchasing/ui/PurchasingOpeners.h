#pragma once
// What the main window and other windows call to open the purchasing windows.
#include <QString>

namespace Purchasing {

// Fills the main window's openers "Purchases", "Single Barcoded Item" and
// "Purchase Order Preview".
void RegisterPurchasingOpeners();

// The list of purchase orders.
void OpenPurchaseOrders();
// Booking in one unit; for the open sales order when its window asked for a new item.
void OpenSingleBarcodedItem();
// The printed purchase order, previewed maximised (print: also sent to the printer
// chosen in the main window's printer dialog). The number has been checked.
void PreviewPurchaseOrder(int poNo);
// The editor's Print: the printer dialog, then the preview, printed.
void PrintPurchaseOrder(int poNo);

} // namespace Purchasing
