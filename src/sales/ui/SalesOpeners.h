#pragma once
// The sales windows' entries in the main window's openers, the contact editor's
// hand-over of a new customer, and the stock windows' allocation to the open order.
void RegisterSalesOpeners();
