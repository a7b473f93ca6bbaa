#pragma once
// A card number as orders and invoices keep and show it: only the last four digits
// are ever stored, the rest masked, and a window shows the number by its last group.
#include <QString>
#include <array>

namespace Sales {

// The stored form of a typed card number: "*" for every character but the last four,
// then the last four ("1234567812345678" -> "************1234"). Blanks are dropped first.
QString MaskCardNumber(const QString &digits);

// The five card-number boxes (groups of four from the start) as a window shows a stored
// number: only the last group of the first twenty characters is filled, the others empty;
// the fifth box is hidden for a number of exactly sixteen characters.
struct CardBoxes {
    std::array<QString, 5> boxes;
    bool fifthVisible = true;
};
CardBoxes CardGroups(const QString &stored);

} // namespace Sales
