#pragma once
// The stock part's commands of the main window: the recount and the repairs.
void RegisterStockOpeners();
