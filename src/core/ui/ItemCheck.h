#pragma once
// The item check: finds any unit or stock line from one typed or scanned text and
// opens it. Any window calls it from here; it is defined with the stock windows it
// opens (stock/ui/ItemCheck.cpp).
#include <QString>

// Searches for the text (an empty text asks for one first) and shows the unit in
// the unit window, the stock line in the stock line window, or the not-found message.
void ItemCheck(const QString &text);
// The "Item Check" command: asks for the text and checks it.
void OpenItemCheck();
