#pragma once
// Registers the main window's "Stock" and "Reports" openers and the stock windows'
// browser refresh.
void RegisterBrowserOpeners();
