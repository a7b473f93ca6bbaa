#pragma once
// Registers the main window's "Stock" opener and the stock windows' browser refresh.
void RegisterBrowserOpeners();
